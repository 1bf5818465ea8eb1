// Real GL: aiming any gun of the shipped catalogue leaves the crosshair and what is under it in view. The
// player from the game's template aims at a bright wall; the middle of the screen is read back once with
// its arms and gun drawn and once without them, and must not differ.
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Image.h"
#include "platform/render/Lighting.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerManager.h"
#include "player/PlayerTemplate.h"
#include "settings/SettingsManager.h"
#include "support/GlWindow.h"
#include "support/LogCapture.h"
#include "support/Skip.h"
#include "support/SmallArena.h"
#include "weapons/GunTemplates.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
/// Half the side of the square kept clear, in the HUD's units (1080 to the screen's height): the
/// crosshair's lines reach 43 from the centre at rest and stay within that while aiming and walking.
constexpr float kClearHalfSide = 90;

/// Pixels of the square about the screen's centre that differ between the two pictures.
int differingPixels(const Image& a, const Image& b) {
    const int half = static_cast<int>(kClearHalfSide * static_cast<float>(kHeight) / 1080.0f);
    int differing = 0;
    for (int y = kHeight / 2 - half; y < kHeight / 2 + half; ++y)
        for (int x = kWidth / 2 - half; x < kWidth / 2 + half; ++x) {
            const glm::ivec4 d = glm::ivec4(a.at(x, y)) - glm::ivec4(b.at(x, y));
            if (std::abs(d.r) + std::abs(d.g) + std::abs(d.b) > 12) ++differing;
        }
    return differing;
}

TEST(AimPoseFrameTest, EveryGunLeavesTheCrosshairAndTheTargetInView) {
    test::LogCapture quiet;
    Window* window = nullptr;
    std::string why;
    auto engine = test::engineWithWindow(kWidth, kHeight, window, why);
    if (!engine) ZT_SKIP_FOR(Lack::gl) << "no GL window can be made here: " << why;
    auto& renderer = engine->addSubsystem<Renderer>(window);
    renderer.swapEachFrame(false);
    engine->addSubsystem<PhysicsWorld>();
    engine->addSubsystem<AnimationSystem>();
    engine->addSubsystem<AudioSystem>(AudioSystem::Output::null);
    ui::installUi(*engine);
    RenderSettings::current().fog = false;
    SettingsManager::pauseInput = true;  // no look or walk from the devices

    Handle<GameObject> catalogue(loadWeaponsPrefabs());
    ASSERT_TRUE(WeaponsPrefabs::instance);
    test::addFloor(40, 40);
    // The wall the player aims at: flat bright green, so any part of the gun in front of it shows.
    auto mesh = std::make_shared<Mesh>("wall");
    MeshBuilder(*mesh).box(glm::vec3(0), glm::vec3(30, 20, 0.5f));
    auto material = makeLitMaterial("wall", {0.2f, 0.9f, 0.3f, 1});
    material->setFloat("_Emission", 1.0f);
    GameObject::create("Wall")->position({0, 2, 12});
    World::findObject("Wall")->addComponent<MeshRenderer>(mesh, material);

    const std::vector<WeaponTemplate> guns = WeaponsPrefabs::instance->allWeapons;
    ASSERT_EQ(guns.size(), 8u);
    for (const WeaponTemplate& gun : guns) {
        SCOPED_TRACE(gun.weapon->weaponName);
        PlayerTemplateSetup setup;
        setup.weapons = {gun};
        GameObject* root = definePlayerTemplate(setup).instantiate(glm::vec3(0), glm::quat(1, 0, 0, 0));
        engine->run(10);
        auto* player = root->getComponent<PlayerManager>();
        ASSERT_TRUE(player);
        player->isAiming(true);
        engine->runFor(1.5);  // the zoom and the cross-fade into the aim pose

        Image aiming, bare;
        renderer.captureNextFrame(&aiming);
        engine->step();
        for (MeshRenderer* r : root->getComponentsInChildren<MeshRenderer>())
            r->enabled(false);
        renderer.captureNextFrame(&bare);
        engine->step();
        ASSERT_FALSE(aiming.empty());
        EXPECT_EQ(differingPixels(aiming, bare), 0);
        GameObject::destroy(root);
        engine->step();
    }
    SettingsManager::pauseInput = false;
    WeaponsPrefabs::instance.reset();
    GameObject::destroy(catalogue.get());
}

}  // namespace
}  // namespace zt
