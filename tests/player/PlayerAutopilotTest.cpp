// The sim's autopilot plays the local player through the touch controls only: in an offline match on a
// shipped arena against the real bots, its virtual fingers walk the stick, drag the view, hold the fire
// button and tap aim and reload, and the whole local-player path turns that into movement, turning, hits
// and kills. Its drags turn the view by exactly what it wants, net of what the look adds by itself.
#include <gtest/gtest.h>

#include <map>

#include "bots/AIHuman.h"
#include "bots/BotTemplate.h"
#include "match/MatchStats.h"
#include "match/MatchTestWorld.h"
#include "match/PlayerStat.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "player/MouseLook.h"
#include "player/PlayerAutopilot.h"
#include "player/PlayerTestWorld.h"
#include "weapons/GunTemplates.h"
#include "weapons/WeaponHitManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt::test {
namespace {

/// A control canvas laid out like the game's: the stick area on the lower left, five buttons on the
/// lower right, the look field.
MobileInputSwitch* buildControls() {
    GameObject* canvas = ui::createCanvas("Controls", ui::RenderMode::screenSpaceOverlay, 10);
    GameObject* stickArea = ui::createImage(canvas, "StickArea", {1, 1, 1, 0})->gameObject();
    ui::placeAt(stickArea, {0, 0}, {0, 0}, {1100, 900}, {0, 0});
    ui::Image* bg = ui::createImage(stickArea, "Background", {1, 1, 1, 0.3f});
    ui::placeAt(bg->gameObject(), {0, 0}, {0, 0}, {400, 400});
    ui::Image* handle = ui::createImage(bg->gameObject(), "Handle", {1, 1, 1, 0.8f});
    ui::placeAt(handle->gameObject(), {0.5f, 0.5f}, {0, 0}, {150, 150});
    auto* stick = stickArea->addComponent<FloatingJoystick>();
    stick->background = bg->rectTransform();
    stick->handle = handle->rectTransform();
    stick->handleRange = 0.5f;
    auto button = [&](const char* name, glm::vec2 pos) {
        ui::Image* img = ui::createImage(canvas, name, {1, 1, 1, 0.5f});
        ui::placeAt(img->gameObject(), {1, 0}, pos, {180, 180});
        return img->gameObject()->addComponent<FixedButton>();
    };
    auto* hub = canvas->addComponent<MobileInputSwitch>();
    hub->desktopControls = false;
    hub->joystick = stick;
    hub->fixedTouchfield = GameObject::create("Look", canvas)->addComponent<FixedTouchField>();
    hub->shotButton = button("Shot", {-300, 350});
    hub->jumpButton = button("Jump", {-130, 170});
    hub->reloadButton = button("Reload", {-520, 200});
    hub->changeWeaponButton = button("Change", {-130, 560});
    hub->aimButton = button("Aim", {-500, 480});
    return hub;
}

// The drag the brain lays down, plus what the next look update adds by itself (vertical recoil, aim
// assistance), turns the view by exactly the angles it wanted, on any screen, sensitivity and zoom.
TEST(PlayerAutopilotTest, TheDragPlusWhatTheLookAddsTurnsByTheWantedAngles) {
    Engine engine{{.headless = true, .seed = 7, .memoryPrefs = true}};
    GameObject* body = GameObject::create("body");
    GameObject* eyes = GameObject::create("eyes", body);
    struct Case {
        glm::vec2 want;  // yaw right, pitch up (degrees)
        float sensitivity, aimFactor;
        int width, height;
        float verticalRecoil;
        glm::vec2 assisted;  // pitch (x) and yaw (y) added per frame
    };
    const Case cases[] = {
        {{10, -3}, 1.5f, 1.0f, 1280, 720, 0.0f, {0, 0}},
        {{-4, 2}, 0.6f, 1.0f / 1.5f, 2340, 1080, 0.6f, {0, 0}},
        {{0.5f, 0.25f}, 3.0f, 0.25f, 1170, 540, 0.1f, {0.2f, -0.3f}},
        {{0, 0}, 1.5f, 1.0f, 1280, 720, 1.4f, {-0.05f, 0.02f}},
    };
    for (const Case& c : cases) {
        MouseLook look;
        look.lookAimSensitivity = c.aimFactor;
        look.verticalRecoil = c.verticalRecoil;
        look.setAssistedAim(c.assisted.x, c.assisted.y);
        look.Init(*body, *eyes);
        const glm::vec2 turn = c.want - AutopilotBrain::pendingTurn(look);
        MouseLook::Inputs in;
        in.drag = AutopilotBrain::dragFor(turn.x, turn.y, c.sensitivity, c.aimFactor, c.width, c.height);
        in.sensitivity = c.sensitivity;
        in.screenWidth = c.width;
        in.screenHeight = c.height;
        in.deltaTime = 1.0f / 30;
        const MouseLook::Turn got = look.LookRotation(*body, *eyes, in);
        EXPECT_NEAR(got.yaw, c.want.x, 1e-4f) << c.width << "x" << c.height;
        EXPECT_NEAR(got.pitch, c.want.y, 1e-4f) << c.width << "x" << c.height;
    }
}

TEST(PlayerAutopilotTest, PlaysTheLocalPlayerThroughTheTouchControls) {
    MatchTestOptions options;
    options.arena = 1;
    MatchTestWorld world(options);
    world.engine.addSubsystem<AnimationSystem>();
    world.engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);
    ui::installUi(world.engine);
    ASSERT_NE(loadWeaponsPrefabs(), nullptr);
    world.prefabs->playerPrefab = definePlayerTemplate();  // the catalogue's first rifle and SMG
    world.prefabs->characterAIprefab = defineBotTemplate();
    PlayerAutopilot* pilot = nullptr;
    world.extraSceneContent = [&](Scene&) {
        WeaponHitManager::create({});
        buildControls();
        pilot = GameObject::create("Autopilot")->addComponent<PlayerAutopilot>();
    };
    world.loadMatch();
    world.step();

    auto* player = dynamic_cast<PlayerManager*>(world.localPlayer());
    ASSERT_NE(player, nullptr);
    ASSERT_NE(pilot, nullptr);
    MobileInputSwitch* hub = MobileInputSwitch::instance();
    ASSERT_NE(hub, nullptr);

    int walking = 0, dragging = 0, firing = 0, aimTaps = 0, reloadTaps = 0, damageByPlayer = 0;
    std::map<const Character*, int> healthOf;
    float walked = 0;
    glm::vec3 last = player->gameObject()->position();
    float startYaw = eulerFromQuat(player->gameObject()->rotation()).y;
    float turned = 0;
    // Two minutes of match: long enough for the autopilot to meet Red bots wherever their roaming takes them.
    for (int frame = 0; frame < 120 * 30; ++frame) {
        world.step();
        if (glm::length(hub->leftScreenAxis) > 0.1f) ++walking;
        if (glm::length(hub->rightScreenAxis) > 0.0f) ++dragging;
        if (hub->shotButtonPressed) ++firing;
        if (hub->aimButtonDown) ++aimTaps;
        if (hub->reloadButtonDown) ++reloadTaps;
        const glm::vec3 p = player->gameObject()->position();
        walked += glm::length(glm::vec2(p.x - last.x, p.z - last.z));
        last = p;
        const float yaw = eulerFromQuat(player->gameObject()->rotation()).y;
        turned += std::abs(deltaAngle(startYaw, yaw));
        startYaw = yaw;
        // Damage to a Red bot whose last attacker is the player.
        for (Character* c : world.fighters(CharacterType::humanAI)) {
            const int h = c->healthManager->health();
            auto* bot = dynamic_cast<AIHuman*>(c);
            if (c->team() == 1 && healthOf.count(c) && h < healthOf[c] && bot &&
                bot->underShotCharacter == player)
                damageByPlayer += healthOf[c] - h;
            healthOf[c] = h;
        }
    }
    const std::string summary = "walking " + std::to_string(walking) + ", dragging " +
                                std::to_string(dragging) + ", firing " + std::to_string(firing) +
                                ", walked " + std::to_string(walked) + ", turned " + std::to_string(turned) +
                                ", aim taps " + std::to_string(aimTaps) + ", reload taps " +
                                std::to_string(reloadTaps) + ", damage " + std::to_string(damageByPlayer);
    SCOPED_TRACE(summary);
    EXPECT_GT(pilot->framesDriven(), 1000u);
    EXPECT_GT(walking, 60);
    EXPECT_GT(dragging, 100);
    EXPECT_GT(walked, 10.0f);
    EXPECT_GT(turned, 30.0f);
    EXPECT_GT(firing, 10);

    EXPECT_GT(aimTaps, 0);
    EXPECT_GT(reloadTaps, 0);

    // The player's shots hit the Red fighters, and kill them.
    EXPECT_GT(damageByPlayer, 0);
    const PlayerStat* stat = world.match()->matchStats->findPlayerStat(player);
    ASSERT_NE(stat, nullptr);
    EXPECT_GE(stat->kills(), 3);
    WeaponsPrefabs::instance.reset();
}

}  // namespace
}  // namespace zt::test
