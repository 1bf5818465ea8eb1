/*
 * Collects the walking stick, look field, buttons and, with desktop controls on, keys and mouse
 * into plain fields once per frame, so readers need not know which device was used. Mouse capture
 * is settled first, then touch input is copied, then the keyboard is added to the stick and the
 * mouse movement stored apart from the drag.
 */
#include "player/MobileInputSwitch.h"

#include "match/InputPause.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"

namespace zt {

namespace {
void bindIfFree(const Handle<FixedButton>& button, KeyCode key, MouseButton mouse) {
    FixedButton* b = button.get();
    // A template binding of either kind keeps the button as it is, so a default never adds a
    // second input to it.
    if (!b || b->key() != KeyCode::none || b->mouseButton() != MouseButton::none) return;
    b->key(key);
    b->mouseButton(mouse);
}
}  // namespace

void MobileInputSwitch::onCreate() {
    _instance = this;
}

void MobileInputSwitch::onStart() {
    // Default desktop bindings for buttons the template left unbound.
    if (desktopControls) {
        bindIfFree(jumpButton, KeyCode::space, MouseButton::none);
        bindIfFree(reloadButton, KeyCode::r, MouseButton::none);
        bindIfFree(changeWeaponButton, KeyCode::q, MouseButton::none);
        bindIfFree(shotButton, KeyCode::none, MouseButton::left);
        bindIfFree(aimButton, KeyCode::none, MouseButton::right);
    }
}

void MobileInputSwitch::onDisable() {
    // Otherwise the mouse would stay captured with no hub ticking to release it.
    if (Input::mouseLook()) Input::mouseLook(false);
}

void MobileInputSwitch::onDestroy() {
    // A newer hub may have taken the place already; the old one must not clear it.
    if (_instance.get() == this) _instance.reset();
}

glm::vec2 MobileInputSwitch::keyboardAxis() const {
    glm::vec2 v{0};
    if (Input::key(KeyCode::d)) v.x += 1;
    if (Input::key(KeyCode::a)) v.x -= 1;
    if (Input::key(KeyCode::w)) v.y += 1;
    if (Input::key(KeyCode::s)) v.y -= 1;
    return v;
}

void MobileInputSwitch::updateMouseCapture() {
    if (Input::mouseLook()) {
        if (Input::keyDown(KeyCode::escape) || InputPause::paused) Input::mouseLook(false);
        return;
    }
    // No capture while a modal screen has made the controls non-interactable or paused the input.
    if (!captureMouseOnClick || InputPause::paused || !ui::CanvasGroup::effectiveInteractable(gameObject()))
        return;
    for (const Touch& t : Input::touches()) {
        // Only a fresh mouse click captures; a finger on a touch screen does not.
        if (!t.fromMouse || t.phase != TouchPhase::began) continue;
        if (ui::UiSystem* ui = ui::UiSystem::current()) {
            if (ui->pressTarget(t.fingerId)) return;  // the click pressed a control
            // A click on nothing, or on this hub's own canvas, goes on to capture the mouse.
            if (const auto hit = ui->raycast(t.position))
                if (ui::Canvas::rootOf(hit->object.get()) != ui::Canvas::rootOf(gameObject()))
                    return;  // another screen
        }
        Input::mouseLook(true);
        return;
    }
}

void MobileInputSwitch::onFrame() {
    if (desktopControls) updateMouseCapture();
    leftScreenAxis = joystick ? joystick->input() : glm::vec2(0);
    // Reset first, so a missing or disabled field leaves no old drag turning the view.
    rightScreenAxis = glm::vec2(0);
    mouseLookCounts = glm::vec2(0);
    if (FixedTouchField* field = fixedTouchfield.get(); field && field->isActiveAndEnabled()) {
        field->refresh();  // this frame's drag, also when the field ticks after the hub
        rightScreenAxis = field->TouchDist;
    }
    jumpButtonDown = jumpButton && jumpButton->down();
    shotButtonPressed = shotButton && shotButton->pressed();
    reloadButtonDown = reloadButton && reloadButton->down();
    changeWeaponButtonDown = changeWeaponButton && changeWeaponButton->down();
    aimButtonDown = aimButton && aimButton->down();
    if (desktopControls) {
        glm::vec2 walk = leftScreenAxis + keyboardAxis();
        // W and D together give (1, 1), cut to about (0.71, 0.71); shorter vectors keep their
        // length.
        if (glm::length(walk) > 1.0f) walk = glm::normalize(walk);
        leftScreenAxis = walk;
        mouseLookCounts = Input::mouseLookDelta();  // zero unless the mouse is captured
    }
}

}  // namespace zt
