/*
 * Once per frame, turns the brain's intent into a touch list and hands it to the input service.
 * While the player can act, the stick, look, fire, aim and reload fingers are laid in that order.
 * Otherwise those five are lifted and only an open weapon panel is worked. Both lay and tap
 * compare what is wanted with the state remembered in each Finger, so the touch phases follow from
 * one frame to the next. Look comes before fire, aim and reload because those may start only while
 * it is down.
 */
#include "player/PlayerAutopilot.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerManager.h"
#include "settings/SettingsManager.h"
#include "ui/SelectWeaponUI.h"
#include "ui/WeaponCardUI.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt {

namespace {

struct ScreenRect {
    glm::vec2 min{0}, max{0};
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
};

// A null widget, or one without a RectTransform, gives a rectangle of zeros, so its centre is the
// screen origin and its size is 0. Corners 0 and 2 are taken as opposite ones, and min/max sorts
// them whichever way they lie.
ScreenRect screenRectOf(Component* widget) {
    ScreenRect r;
    if (!widget) return r;
    ui::RectTransform* rect = widget->getComponent<ui::RectTransform>();
    if (!rect) return r;
    glm::vec3 corners[4];
    rect->worldCorners(corners);
    r.min = glm::min(glm::vec2(corners[0]), glm::vec2(corners[2]));
    r.max = glm::max(glm::vec2(corners[0]), glm::vec2(corners[2]));
    return r;
}

/// The look finger stays this far inside the right half; beyond it the finger is lifted and put down again at
/// its spot.
constexpr float kLookMargin = 24.0f;

/// Frames between two taps.
constexpr uint64_t kTapPause = 10;

}  // namespace

// Sends an ended touch for each finger still down, so the input service is not left with a touch
// that began and never finished.
void PlayerAutopilot::onDisable() {
    if (InputSystem* input = InputSystem::current()) {
        std::vector<Touch> touches;
        liftAll(touches);
        input->injectTouches(std::move(touches));
    }
}

// Picks the phase from the wanted and remembered states. A finger already down reports its
// movement since the last list: from (100, 50) to (112, 50) is a moved touch with delta (12, 0),
// and the same point again is stationary.
void PlayerAutopilot::lay(std::vector<Touch>& touches, Finger& f, bool wantDown, glm::vec2 target) {
    Touch t;
    t.fingerId = f.id;
    if (wantDown && !f.down) {
        f.down = true;
        f.position = f.reported = target;
        t.position = target;
        t.phase = TouchPhase::began;
    } else if (wantDown) {
        t.position = target;
        t.deltaPosition = target - f.reported;
        t.phase = t.deltaPosition == glm::vec2(0) ? TouchPhase::stationary : TouchPhase::moved;
        f.position = f.reported = target;
    } else if (f.down) {
        // The touch ends where the finger last was; target is ignored here, so callers may pass a
        // point the finger never reaches.
        f.down = false;
        t.position = f.position;
        t.phase = TouchPhase::ended;
    } else {
        // A finger that is up and stays up adds no touch to the list.
        return;
    }
    touches.push_back(t);
}

void PlayerAutopilot::liftAll(std::vector<Touch>& touches) {
    for (Finger* f : {&_stick, &_look, &_fire, &_aim, &_reload, &_menu})
        lay(touches, *f, false, f->position);
}

// Lifting takes precedence over wanted, so two calls in a row with wanted set give a press and
// then a release. It has to be called in the frame after a press, even with wanted false, for the
// finger to come up.
void PlayerAutopilot::tap(std::vector<Touch>& touches, Finger& f, bool wanted, glm::vec2 at) {
    if (f.down)
        lay(touches, f, false, f.position);
    else if (wanted)
        lay(touches, f, true, at);
}

bool PlayerAutopilot::onControl(glm::vec2 point) const {
    const ui::UiSystem* system = ui::UiSystem::current();
    if (!system) return false;
    const std::optional<ui::UiHit> hit = system->raycast(point);
    if (!hit) return false;
    // The hit object may be a child of the control, so its parents are searched too.
    for (const GameObject* o = hit->object.get(); o; o = o->parent())
        if (o->getComponent<FixedButton>() || o->getComponent<FloatingJoystick>() ||
            o->getComponent<ui::Selectable>())
            return true;
    return false;
}

glm::vec2 PlayerAutopilot::lookSpot() const {
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // Fractions of the screen in order of preference, all with x above 0.5. On a 2340 x 1080
    // screen the first is (1638, 756). If a control covers each of them, the first is used anyway.
    static constexpr glm::vec2 candidates[] = {{0.70f, 0.70f}, {0.62f, 0.55f}, {0.80f, 0.82f}, {0.66f, 0.40f},
                                               {0.58f, 0.85f}, {0.75f, 0.55f}, {0.88f, 0.65f}};
    for (glm::vec2 c : candidates)
        if (!onControl(c * screen)) return c * screen;
    return candidates[0] * screen;
}

// True means the panel is open, even in a frame that taps nothing. On false the caller deals with
// the menu finger itself.
bool PlayerAutopilot::chooseWeapon(std::vector<Touch>& touches, const PlayerManager& player) {
    SelectWeaponUI* select = World::findObjectOfType<SelectWeaponUI>();
    const GameObject* panel = select ? select->selectWeaponPanel.get() : nullptr;
    if (!panel || !panel->activeInHierarchy()) return false;
    const uint64_t frame = Time::current().frameCount();
    // A press in frame 100 blocks the next one until frame 110; a call in between only lifts the
    // finger.
    if (_menu.down || frame < _nextTapFrame) {
        tap(touches, _menu, false, _menu.position);
        return true;
    }
    // The card of the gun in hand (the first card when none matches), then Confirm once it is selected.
    const Weapon* held = player.weaponsManager ? player.weaponsManager->currentWeapon.get() : nullptr;
    WeaponCardUI* card = nullptr;
    for (const Handle<WeaponCardUI>& c : select->weaponCards()) {
        WeaponCardUI* candidate = c.get();
        if (!candidate || !candidate->gameObject()->activeInHierarchy()) continue;
        if (!card) card = candidate;
        if (held && candidate->referencePrefab.weapon &&
            candidate->referencePrefab.weapon->weaponName == held->weaponName) {
            card = candidate;
            break;
        }
    }
    Component* target = nullptr;
    // The card is tapped until the panel reports it as selected, and only then does Confirm become
    // the target. With no active card, Confirm is the target at once.
    if (card && select->selectedCard() != card)
        target = card;
    else if (GameObject* confirm = select->confirmButton.get())
        target = confirm->getComponent<ui::RectTransform>();
    if (!target) return true;
    tap(touches, _menu, true, screenRectOf(target).centre());
    _nextTapFrame = frame + kTapPause;
    return true;
}

void PlayerAutopilot::onAfterAnimation() {
    InputSystem* input = InputSystem::current();
    if (!input) {
        if (!_warned) log::warn("autopilot: no input service; the player is not driven");
        _warned = true;
        return;
    }
    std::vector<Touch> touches;
    PlayerManager* player = World::findObjectOfType<PlayerManager>();
    MobileInputSwitch* hub = MobileInputSwitch::instance();
    if (!player || !hub || player->isDead || SettingsManager::pauseInput) {
        _intent = {};
        for (Finger* f : {&_stick, &_look, &_fire, &_aim, &_reload})
            lay(touches, *f, false, f->position);
        // The panel needs a player to match the held gun against; without a player or an open
        // panel, a menu finger still down is lifted.
        if (!player || !chooseWeapon(touches, *player)) tap(touches, _menu, false, _menu.position);
        input->injectTouches(std::move(touches));
        return;
    }

    _intent = brain.decide(*player, Time::current().time(), Time::current().deltaTime());
    ++_framesDriven;

    // The walking stick appears where the finger goes down and reaches full deflection a quarter of its
    // background's width away.
    const bool walk = glm::length(_intent.stick) > 0.05f;
    // The centre is read only at the press, so the drag keeps one origin until the finger lifts.
    if (walk && !_stick.down) _stickCentre = screenRectOf(hub->joystick.get()).centre();
    const ScreenRect background = screenRectOf(hub->joystick ? hub->joystick->background.get() : nullptr);
    // A background 240 pixels wide gives a reach of 60. The floor of 40 keeps a reach of 10 when
    // the background is missing or tiny.
    const float reach = std::max(background.size().x, 40.0f) * 0.25f;
    lay(touches, _stick, walk, _stickCentre + _intent.stick * reach);

    // The look drag: one finger on the right half, lifted and put back when it nears an edge.
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (!_look.down) {
        lay(touches, _look, true, lookSpot());
    } else {
        // On a 2340 pixel wide screen x must stay between 1194 and 2316. A step beyond that is
        // dropped: the finger ends at its old position, and the next driven frame puts it down at
        // lookSpot.
        const glm::vec2 next = _look.position + _intent.lookDrag;
        const bool inside = next.x > screen.x * 0.5f + kLookMargin && next.x < screen.x - kLookMargin &&
                            next.y > kLookMargin && next.y < screen.y - kLookMargin;
        lay(touches, _look, inside, next);
    }

    // Fire is held on the button; it only starts while the look finger is down, so the look area never takes
    // the fire finger for its own.
    const glm::vec2 fireAt = screenRectOf(hub->shotButton.get()).centre();
    // Once down, the fire finger stays down through the frames in which the look finger is lifted
    // and put back.
    lay(touches, _fire, _intent.fire && (_fire.down || _look.down), fireAt);

    // Aim and reload are one-frame taps, likewise only while the look finger holds the look area.
    const uint64_t frame = Time::current().frameCount();
    const bool canTap = _look.down && frame >= _nextTapFrame && !_aim.down && !_reload.down;
    // The aim button toggles, so it is tapped only when the wanted state differs from the
    // player's. Aim goes before reload when both are wanted, and the two share one pause.
    const bool wantAim = canTap && _intent.aim != player->isAiming();
    const bool wantReload = canTap && !wantAim && _intent.reload;
    if (wantAim || wantReload) _nextTapFrame = frame + kTapPause;
    tap(touches, _aim, wantAim, screenRectOf(hub->aimButton.get()).centre());
    tap(touches, _reload, wantReload, screenRectOf(hub->reloadButton.get()).centre());

    input->injectTouches(std::move(touches));
}

}  // namespace zt
