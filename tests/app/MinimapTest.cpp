// The match scene's minimap, headless: what its camera draws in a running match (the arena, the other
// fighters and the team-mates' markers, not the local player's own arms and gun) and that the end of the
// match takes it off the screen together with the other match controls.
#include <gtest/gtest.h>

#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "match/Character.h"
#include "match/OnlineDeathmatchManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/PlayerManager.h"
#include "settings/SettingsManager.h"
#include "support/LogCapture.h"
#include "ui/SelectWeaponUI.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"

namespace zt {
namespace {

Camera* minimapCamera() {
    GameObject* object = World::findObject("Minimap Camera");
    return object ? object->getComponent<Camera>() : nullptr;
}

/// The fighter whose object holds `o`, or null for the arena and everything else.
Character* fighterOf(GameObject* o) {
    for (; o; o = o->parent())
        if (auto* c = o->getComponent<Character>()) return c;
    return nullptr;
}

bool isUnder(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

class MinimapTest : public ::testing::Test {
  protected:
    MinimapTest() : engine({.headless = true, .seed = 3, .memoryPrefs = true}) {
        app::addGameServices(engine, nullptr, true);
        const app::GameSceneOptions options = app::GameSceneOptions::standard();
        app::registerGameScenes(engine.world(), options);
        app::ensureGlobals(options);
        SettingsManager::minimapMode = SettingsManager::MinimapMode::overheadMap;  // the camera's mode
    }
    ~MinimapTest() override { SettingsManager::minimapMode = SettingsManager::MinimapMode::radarTurning; }

    /// Loads a map and plays until the local player holds a gun among its team and the bots.
    PlayerManager* startMatch() {
        engine.world().loadSceneNow(1);
        for (int i = 0; i < 120 && !World::findObjectOfType<PlayerManager>(); ++i)
            engine.step();
        auto* select = World::findObjectOfType<SelectWeaponUI>();
        if (!select) return nullptr;
        select->confirm();
        engine.run(3);
        return World::findObjectOfType<PlayerManager>();
    }

    test::LogCapture quiet;
    Engine engine;
};

TEST_F(MinimapTest, DrawsTheArenaAndTheOtherFightersButNotTheLocalPlayersArmsAndGun) {
    PlayerManager* player = startMatch();
    ASSERT_NE(player, nullptr);
    Camera* camera = minimapCamera();
    ASSERT_NE(camera, nullptr);
    const auto drawn = [camera](const GameObject* o) {
        return (camera->cullingMask() & layers::bit(o->layer())) != 0;
    };

    int arena = 0, bodies = 0, markers = 0;
    for (MeshRenderer* r : World::findObjectsOfType<MeshRenderer>()) {
        GameObject* o = r->gameObject();
        Character* fighter = fighterOf(o);
        if (!fighter) {
            ++arena;
            EXPECT_TRUE(drawn(o)) << o->name() << " of the arena is missing from the map";
            continue;
        }
        if (fighter == player) continue;  // its own gun: below
        if (const GameObject* marker = fighter->checker.get(); marker && isUnder(o, marker)) {
            if (!marker->activeInHierarchy()) continue;
            ++markers;
            EXPECT_EQ(fighter->team(), player->team()) << "only team-mates carry a shown marker";
            EXPECT_TRUE(drawn(o)) << fighter->nickname() << "'s marker is missing from the map";
            continue;
        }
        ++bodies;
        EXPECT_TRUE(drawn(o)) << o->name() << " of " << fighter->nickname() << " is missing from the map";
    }
    EXPECT_GT(arena, 0);
    EXPECT_GT(bodies, 0);
    EXPECT_GT(markers, 0);

    // Its own arms and gun hang under the camera the map is centred on: from above they would only hide
    // the middle of the map.
    ASSERT_NE(player->weaponsManager.get(), nullptr);
    ASSERT_NE(player->weaponsManager->currentWeapon.get(), nullptr);
    int own = 0;
    for (MeshRenderer* r : player->gameObject()->getComponentsInChildren<MeshRenderer>()) {
        ++own;
        EXPECT_FALSE(drawn(r->gameObject()))
            << r->gameObject()->name() << " of the local player is on the map";
    }
    EXPECT_GT(own, 1) << "arms and gun";
}

TEST_F(MinimapTest, TheEndOfTheMatchTakesTheMapOffTheScreen) {
    ASSERT_NE(startMatch(), nullptr);
    Camera* camera = minimapCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->isActiveAndEnabled());
    auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
    ASSERT_NE(match, nullptr);

    match->endMatch();
    // At once, not a frame later: the first frame behind the end panel already goes without the map.
    EXPECT_FALSE(camera->isActiveAndEnabled());
    for (Camera* c : Camera::allCameras())
        EXPECT_NE(c, camera);
    engine.run(1);
    EXPECT_FALSE(camera->isActiveAndEnabled());
}

}  // namespace
}  // namespace zt
