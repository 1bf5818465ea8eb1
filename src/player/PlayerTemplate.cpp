/*
 * Assembles the local fighter as a tree of objects and components and registers the recipe as a
 * template. definePlayerTemplate does the root, camera, arms and guns itself, calls buildHud and
 * buildSpotPoints for the rest, and copies the tuning values into the components that use them.
 * Order matters in several places, because later components receive pointers to earlier ones: the
 * health manager goes to the HUD, the arms' hand and animator go to the weapons manager, and the
 * HUD's wait indicator goes to the player. The hit-direction marker is a template of its own,
 * which the health display gets by reference.
 */
#include "player/PlayerTemplate.h"

#include <memory>

#include "match/HealthManager.h"
#include "match/NetworkView.h"
#include "network/events/PlayerOnlineSync.h"
#include "network/events/TransformSync.h"
#include "platform/anim/Animator.h"
#include "platform/anim/models/CharacterModels.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/CharacterMover.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "player/CrosshairBinder.h"
#include "player/FirstPersonController.h"
#include "player/HitDirectionUI.h"
#include "player/PlayFootstep.h"
#include "player/PlayerHealthUI.h"
#include "player/PlayerManager.h"
#include "player/WaitIndicatorView.h"
#include "player/WeaponSway.h"
#include "ui/WaitAnimation.h"
#include "weapons/HudTextures.h"
#include "weapons/ReloadState.h"
#include "weapons/WeaponUIBuilder.h"
#include "weapons/WeaponsManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

namespace {

constexpr int kHudSortingOrder =
    4;  // over the guns' own widgets (the scope's mask), under the touch controls

// Adds a plain tinted rectangle: the white texture leaves the colour unchanged, and callers that
// need a shape, the ring and the arrow, replace the texture afterwards. It ignores raycasts, so a
// HUD picture does not catch a touch.
ui::Image* image(GameObject* o, ui::Color color) {
    auto* img = o->addComponent<ui::Image>();
    img->texture(ui::Texture::white());
    img->color(color);
    img->raycastTarget(false);
    return img;
}

/// A marker's fade: its initial state, so a new marker starts fading at once; fading to it again restarts it.
ControllerPtr hitDirectionController() {
    // The controller is built on the first call and then shared by the markers, so nothing in it
    // may depend on a single marker.
    static const ControllerPtr c = [] {
        auto clip = std::make_shared<AnimationClip>("GoInFadeOut", 2.0f, false);
        // The keys keep alpha at 1 from 0 to 0.6 s and bring it to 0 at 2 s, so a hit stays fully
        // visible for a moment before it fades.
        clip->curve("alpha", 0.0f, 1.0f).curve("alpha", 0.6f, 1.0f).curve("alpha", 2.0f, 0.0f);
        auto controller = std::make_shared<AnimatorController>();
        controller->clip(clip);
        AnimatorLayerDef& layer = controller->layer("Base");
        layer.defaultState = "GoInFadeOut";
        // The state finds its clip by name and the layer finds its default state by name, so these
        // strings must stay equal to the clip's name and to defaultState.
        AnimatorStateDef fade;
        fade.name = "GoInFadeOut";
        fade.clip = "GoInFadeOut";
        layer.states.push_back(fade);
        return ControllerPtr(controller);
    }();
    return c;
}

// Picks the guns for a setup that names none. Slots follow the push order: with both kinds present
// the rifle is slot 0 and the SMG slot 1, but with no rifles the SMG moves to slot 0. The list of
// all weapons is used only when both kinds are missing, and the result is empty without a
// catalogue or with an empty one.
std::vector<WeaponTemplate> defaultWeapons() {
    std::vector<WeaponTemplate> guns;
    if (const WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get()) {
        if (!catalogue->assaultRifles.empty()) guns.push_back(catalogue->assaultRifles.front());
        if (!catalogue->smg.empty()) guns.push_back(catalogue->smg.front());
        if (guns.empty() && !catalogue->allWeapons.empty()) guns.push_back(catalogue->allWeapons.front());
    }
    return guns;
}

/// The aim points: head first (head shots and aim assistance), then chest and hips.
GameObject* buildSpotPoints(GameObject& root, const PlayerTuning& t) {
    // Heights count from the root's origin at the feet. For a height of 1.8 the points lie at 1.65
    // (head), 1.26 (chest) and 0.9 (hips). The head keeps a fixed 0.15 below the top, while the
    // other two scale with the height.
    GameObject* points = GameObject::create("SpotPoints", &root);
    const float head = t.height - 0.15f;
    GameObject::create("Head", points)->localPosition({0, head, 0});
    GameObject::create("Chest", points)->localPosition({0, t.height * 0.7f, 0});
    GameObject::create("Hips", points)->localPosition({0, t.height * 0.5f, 0});
    return points;
}

// Pointers to components that live on the HUD's objects, handed back so that the caller can
// connect them; the struct owns nothing.
struct Hud {
    PlayerHealthUI* health = nullptr;
    WaitAnimation* wait = nullptr;
};

// Builds the HUD under the fighter's root, so it belongs to the fighter's object tree. The health
// manager must already be on the root, because the health display keeps a pointer to it.
Hud buildHud(GameObject& root, HealthManager& healthManager) {
    GameObject* canvasObject = GameObject::create("HUD", &root);
    auto* canvas = canvasObject->addComponent<ui::Canvas>();
    canvas->sortingOrder(kHudSortingOrder);
    auto* group = canvasObject->addComponent<ui::CanvasGroup>();
    group->blocksRaycasts(false);  // the HUD never takes a touch

    // The red flash, under everything else of the HUD.
    GameObject* red = ui::createStretchedElement(canvasObject, "RedScreen");
    // The tint's own alpha of 0.45 limits the flash: even at a group alpha of 1 the view shows
    // through.
    image(red, {0.85f, 0.0f, 0.0f, 0.45f});
    // Starts invisible; without this the screen would be tinted before the first hit.
    red->addComponent<ui::CanvasGroup>()->alpha(0);
    red->addComponent<Animator>(hitMarkerController());
    red->addComponent<AnimatedAlpha>();

    // Hit-direction markers turn about the screen's centre.
    GameObject* markers = ui::createStretchedElement(canvasObject, "HitDirections");

    // Health, top left, clear of the match's score bars (which start a quarter of the width in): the
    // bar with the number on it.
    GameObject* panel = ui::createElement(canvasObject, "Health", {0, 1}, {260, -66}, {440, 56});
    image(ui::createStretchedElement(panel, "Back"), {0, 0, 0, 0.45f});
    GameObject* barObject = ui::createStretchedElement(panel, "Bar");
    ui::Image* bar = image(barObject, {1, 0, 0, 1});
    bar->type(ui::ImageType::filled);
    bar->fillMethod(ui::FillMethod::horizontal);
    // The bar starts empty and is filled by the health display, which receives it below.
    bar->fillAmount(0);
    auto* text = ui::createStretchedElement(panel, "Value")->addComponent<ui::Text>();
    text->fontSize(36);
    text->alignment(ui::TextAnchor::middleCenter);
    text->color({1, 1, 1, 1});
    text->raycastTarget(false);

    // Added after the widgets, since it is given the bar, the text, the flash and the parent for
    // new markers.
    auto* health = canvasObject->addComponent<PlayerHealthUI>();
    health->healthManager = &healthManager;
    health->healthBar = bar;
    health->healthText = text;
    health->redScreen = red;
    health->HitDirectionPrefab = hitDirectionTemplate();
    health->HitDirectionCollection = markers;

    // The reload and weapon-change indicator: a ring below the crosshair, filling clockwise.
    GameObject* waitObject = ui::createElement(canvasObject, "Wait", {0.5f, 0.5f}, {0, -150}, {110, 110});
    ui::Image* ring = image(waitObject, {1, 1, 1, 0.85f});
    ring->texture(hud::ringTexture());
    ring->type(ui::ImageType::filled);
    ring->fillMethod(ui::FillMethod::radial360);
    ring->fillOrigin(ui::FillOrigin::origin2);
    // Empty and disabled from the start, so no ring shows until WaitIndicatorView finds its
    // animator in the waiting state.
    ring->fillAmount(0);
    ring->enabled(false);
    waitObject->addComponent<Animator>(WaitIndicatorView::controller());
    auto* view = waitObject->addComponent<WaitIndicatorView>();
    view->ring = ring;
    auto* wait = waitObject->addComponent<WaitAnimation>();
    return {health, wait};
}

}  // namespace

// Defined once, on the first call; later calls return the same reference.
TemplateRef hitDirectionTemplate() {
    static const TemplateRef t = Templates::define("Player/HitDirection", [](GameObject& root) {
        ui::RectTransform* rect = ui::RectTransform::of(&root);
        // A zero-size rectangle at the screen's centre serves as the pivot. The arrow hangs 310
        // units from it, so rotating this root moves the arrow along a circle of that radius.
        rect->anchors(glm::vec2(0.5f), glm::vec2(0.5f));
        rect->sizeDelta({0, 0});
        root.addComponent<ui::CanvasGroup>()->alpha(0);
        root.addComponent<Animator>(hitDirectionController());
        root.addComponent<AnimatedAlpha>();
        root.addComponent<HitDirectionUI>();
        // The arrowhead sits above the centre, pointing away from it, so turning the marker swings it
        // round the crosshair towards the shooter.
        image(ui::createElement(&root, "Arrow", {0.5f, 0.5f}, {0, 310}, {130, 110}), {1, 0.15f, 0.1f, 0.9f})
            ->texture(hud::arrowTexture());
    });
    return t;
}

// Registers the builder under the fixed name "Player". The setup is captured by value, so the
// builder does not depend on the lifetime of the argument, which for the default `{}` is a
// temporary that ends with the call.
TemplateRef definePlayerTemplate(const PlayerTemplateSetup& setup) {
    return Templates::define("Player", [setup](GameObject& root) {
        const PlayerTuning& t = setup.tuning;
        root.layer(layers::player);

        auto* mover = root.addComponent<CharacterMover>(t.radius, t.height);
        // Half the height puts the capsule's base at the root's origin: 1.8 gives a centre at 0.9.
        // The eye height and the aim points are therefore measured from the ground.
        mover->center({0, t.height * 0.5f, 0});
        mover->stepOffset(t.stepOffset);
        mover->slopeLimit(t.slopeLimit);
        auto* audio = root.addComponent<AudioSource>();
        auto* healthManager = root.addComponent<HealthManager>();
        root.addComponent<NetworkView>();
        root.addComponent<TransformSync>();  // before PlayerOnlineSync: the record starts with the pose

        // The camera at the eyes, the arms under it, the guns in the arms' hand.
        GameObject* eyes = GameObject::create("FirstPersonCharacter", &root);
        eyes->localPosition({0, t.eyeHeight, 0});
        eyes->tag = "MainCamera";
        auto* camera = eyes->addComponent<Camera>();
        camera->fieldOfView(t.fieldOfView);
        // The arms and guns hang right in front of the eye, so the near plane must be very close
        // or it would cut into them.
        camera->nearClipPlane(0.02f);
        eyes->addComponent<AudioListener>();

        GameObject* arms = GameObject::create("Arms", eyes);
        const ArmsRig rig = ArmsModel::build(*arms);
        // Has to follow ArmsModel::build, because only then do the model's parts exist to receive
        // the layer.
        arms->setLayerRecursively(layers::player);  // the local fighter's own: no other view draws them
        WeaponsManager::showInOwnView(*arms);
        // The ratio is a share of the animation: at 0.75 a reload lasting 2 s refills the magazine
        // after 1.5 s.
        rig.animator->addBehaviour("Reload", ReloadState::make(t.reloadTimeRatio));
        // On the arms and not on the eyes, so the sway moves the gun while the camera stays still.
        auto* sway = arms->addComponent<WeaponSway>();
        sway->amount = t.swayAmount;
        sway->smoothAmount = t.swaySmoothAmount;
        sway->maxAmount = t.swayMaxAmount;
        auto* footsteps = arms->addComponent<PlayFootstep>();  // on the animator's object: gets its events
        // The sound source and the mover sit on the root, not on the arms, so both are passed in.
        footsteps->audioSource = audio;
        footsteps->footstepSounds = {SoundBank::get("footstep_0"), SoundBank::get("footstep_1"),
                                     SoundBank::get("footstep_2"), SoundBank::get("footstep_3")};
        footsteps->characterController = mover;

        auto* weapons = root.addComponent<WeaponsManager>();
        // The defaults are looked up when the builder runs, not when the template is defined, so
        // the catalogue must be live by then or the fighter gets no guns.
        weapons->weaponsPrefabs = setup.weapons.empty() ? defaultWeapons() : setup.weapons;
        weapons->weaponBone = rig.hand;
        weapons->anim = rig.animator;
        weapons->animTP = false;
        weapons->noUI = false;

        auto* fp = root.addComponent<FirstPersonController>();
        fp->m_RunSpeed = t.runSpeed;
        fp->aiming_slowdown_factor = t.aimingSlowdownFactor;
        fp->m_JumpSpeed = t.jumpSpeed;
        fp->m_JumpSound = SoundBank::get("jump");
        fp->m_LandSound = SoundBank::get("land");
        fp->m_MouseLook.smooth = t.smooth;
        fp->m_MouseLook.MinimumX = t.minimumX;
        fp->m_MouseLook.MaximumX = t.maximumX;
        fp->m_MouseLook.recoilDampingSpeed = t.recoilDampingSpeed;

        const Hud hud = buildHud(root, *healthManager);

        auto* player = root.addComponent<PlayerManager>();
        player->type = CharacterType::player;
        player->spotPoints = buildSpotPoints(root, t);
        // This is a bit mask, not a layer number. The fighter's own root and arms are on
        // layers::player and so stay outside it.
        player->autoShotLayers = layers::bit(layers::character);
        player->autoShotEnabled = t.autoShotEnabled;
        player->assistedAim = t.assistedAim;
        player->assistedAimStrength = t.assistedAimStrength;
        player->assistedAimRadius = t.assistedAimRadius;
        player->aimWhileShoot = t.aimWhileShoot;
        player->waitAnimation = hud.wait;
        player->ouch = SoundBank::get("hurt");

        root.addComponent<PlayerOnlineSync>();
        root.addComponent<CrosshairBinder>();
    });
}

}  // namespace zt
