// The corner radar in a running match, headless: where it places the marks as the view turns, that an
// enemy appears only for a moment after each shot while team-mates always show, and that the settings'
// overhead-map mode gives the square back to the old camera.
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameEngine.h"
#include "app/GameScenes.h"
#include "match/Character.h"
#include "match/OnlineDeathmatchManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerManager.h"
#include "settings/SettingsManager.h"
#include "support/LogCapture.h"
#include "ui/Radar.h"
#include "ui/SelectWeaponUI.h"

namespace zt {
namespace {

using Mode = SettingsManager::MinimapMode;

// Feeds `Radar::toDisc` fixed points, with no engine or scene, so a wrong axis or sign shows up
// here before the match tests below rely on the same function. +z is north and +x is east. The
// result is in disc units, with the player at the centre and a point at full range one unit away.
TEST(RadarDiscTest, TurningPutsTheViewUpAndNorthUpKeepsPlusZUp) {
    const glm::vec3 origin(0), north(0, 0, 1), east(1, 0, 0);
    // Every case lies at half the range, so each expected offset has length 0.5 whatever value
    // `Radar::range` has.
    const float half = Radar::range * 0.5f;
    struct Case {
        const char* name;
        glm::vec3 point, facing;
        bool turning;
        glm::vec2 expected;
    };
    // The second case also stands 3 units higher, which must not change its place: only x and z
    // count. In the third, the view faces +x, so a point on +z is to the left: (0, 0, half)
    // becomes (-0.5, 0).
    for (const Case& c : {Case{"ahead, facing north", {0, 0, half}, north, true, {0, 0.5f}},
                          Case{"ahead, facing east", {half, 3, 0}, east, true, {0, 0.5f}},
                          Case{"north while facing east: on the left", {0, 0, half}, east, true, {-0.5f, 0}},
                          Case{"behind", {0, 0, -half}, north, true, {0, -0.5f}},
                          Case{"north-up ignores the facing", {0, 0, half}, east, false, {0, 0.5f}},
                          Case{"north-up, east is right", {half, 0, 0}, north, false, {0.5f, 0}}}) {
        SCOPED_TRACE(c.name);
        const glm::vec2 at = Radar::toDisc(c.point, origin, c.facing, c.turning);
        EXPECT_NEAR(at.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-5f);
    }
}

// Runs the real game scenes on a headless engine with a fixed seed and preferences kept in memory.
// The minimap mode is static and outlives each engine, so it is set on the way in and again on the
// way out.
class RadarTest : public ::testing::Test {
  protected:
    RadarTest() : engine({.headless = true, .seed = 5, .memoryPrefs = true}) {
        app::addGameServices(engine, nullptr, true);
        const app::GameSceneOptions options = app::GameSceneOptions::standard();
        app::registerGameScenes(engine.world(), options);
        app::ensureGlobals(options);
        SettingsManager::minimapMode = Mode::radarTurning;
    }
    ~RadarTest() override { SettingsManager::minimapMode = Mode::radarTurning; }

    // Loads the match scene, steps up to 120 frames until a player exists, then confirms the
    // weapon choice. Returns null when the selection screen or the player is missing, so callers
    // must assert on the result.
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
    static Camera* overheadCamera() {
        GameObject* object = World::findObject("Minimap Camera");
        return object ? object->getComponent<Camera>() : nullptr;
    }

    // Declared before the engine, so it is constructed first and destroyed last, and covers the
    // engine's start and shutdown.
    test::LogCapture quiet;
    Engine engine;
};

TEST_F(RadarTest, MarksFollowTheViewTeamMatesAlwaysEnemiesOnlyAfterFiring) {
    PlayerManager* player = startMatch();
    ASSERT_NE(player, nullptr);
    Radar* radar = World::findObjectOfType<Radar>();
    ASSERT_NE(radar, nullptr);
    ASSERT_NE(overheadCamera(), nullptr);
    EXPECT_FALSE(overheadCamera()->isActiveAndEnabled()) << "the radar has the square";
    const auto* match = World::findObjectOfType<OnlineDeathmatchManager>();
    ASSERT_NE(match, nullptr);

    int enemiesShown = 0, enemiesHidden = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Turn the view a little every frame: the marks must turn with it.
        player->gameObject()->rotate(glm::vec3(0, 3, 0));
        engine.step();
        // Frames in which the player is dead are skipped, not counted as failures.
        if (player->isDead) continue;
        const std::vector<Radar::Mark>& marks = radar->marks();
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.front().kind, Radar::Mark::Kind::self);
        EXPECT_EQ(marks.front().at, glm::vec2(0));
        EXPECT_EQ(marks.front().heading, 0.0f) << "turning: the own arrow points up";

        // Every mark where the fighter stands as seen from the player, and one per fighter shown.
        const double now = engine.time().time();
        const GameObject* self = player->gameObject();
        // Starts at one for the player's own mark, which the loop below leaves out.
        std::size_t expected = 1;
        for (const Handle<Character>& handle : match->allCharacters) {
            const Character* c = handle.get();
            if (!c || c == player || c->isDead) continue;
            const bool enemy = c->team() != player->team();
            // Uses the engine's clock after the step. The comparison is strict, so an enemy whose
            // shot is exactly `shotShownSeconds` old is already expected to be hidden.
            const bool recentlyFired = now - c->lastShotTime < Radar::shotShownSeconds;
            if (enemy && !recentlyFired) {
                ++enemiesHidden;
                continue;
            }
            if (enemy) ++enemiesShown;
            ++expected;
            glm::vec2 at =
                Radar::toDisc(c->gameObject()->drawnPosition(), self->drawnPosition(), self->forward(), true);
            // Distant fighters are held at the rim, keeping their direction: (1.2, 1.6) has length
            // 2 and becomes (0.552, 0.736).
            if (glm::length(at) > 0.92f) at = glm::normalize(at) * 0.92f;
            bool found = false;
            // Searches all marks, since only the first one's position in the list is relied on.
            for (const Radar::Mark& m : marks)
                found |= m.team == c->team() && glm::distance(m.at, at) < 1e-4f &&
                         m.kind == (enemy ? Radar::Mark::Kind::enemy : Radar::Mark::Kind::teamMate);
            EXPECT_TRUE(found) << c->nickname() << " at " << at.x << ", " << at.y;
        }
        // The search above only proves that expected marks exist; the count also catches extra
        // ones, such as an enemy still drawn after its time is up.
        EXPECT_EQ(marks.size(), expected);
    }
    // Without these two, the test could pass with no enemy ever shown, or none ever hidden.
    EXPECT_GT(enemiesShown, 0) << "no enemy fired within ten seconds";
    EXPECT_GT(enemiesHidden, 0);
}

TEST_F(RadarTest, NorthUpTurnsTheArrowAndTheMapModeGivesTheSquareBackToTheCamera) {
    PlayerManager* player = startMatch();
    ASSERT_NE(player, nullptr);
    Radar* radar = World::findObjectOfType<Radar>();
    ASSERT_NE(radar, nullptr);

    // Goes through the setter, which also stores the choice in the preferences, unlike the
    // fixture's plain assignment. The step that follows gives the scene a frame to take up the new
    // mode.
    SettingsManager::setMinimapMode(Mode::radarNorthUp);
    EXPECT_EQ(Prefs::global().getString(SettingsManager::minimapKey), "northUp");
    engine.step();
    ASSERT_FALSE(radar->marks().empty());
    // Clockwise from up (north) by the player's heading: east would point it right.
    const glm::vec3 facing = player->gameObject()->forward();
    // With x first, `atan2` measures from +z towards +x: facing north gives 0, east about 1.571,
    // west about -1.571.
    EXPECT_NEAR(radar->marks().front().heading, std::atan2(facing.x, facing.z), 1e-4f);

    // Floating labels keep out of the radar's square, or of the camera's in the map mode.
    const auto insetCount = [] { return ui::UiSystem::insetViews().size(); };
    EXPECT_EQ(insetCount(), 1u);
    SettingsManager::setMinimapMode(Mode::overheadMap);
    engine.step();
    EXPECT_TRUE(overheadCamera()->isActiveAndEnabled());
    EXPECT_FALSE(radar->image->enabled());
    ASSERT_EQ(insetCount(), 1u);
    // Both rectangles are x, y, width, height in pixels, so z is a width. Corner 0 is the image's
    // lower left and is still laid out although the image is disabled.
    const glm::vec4 camera = overheadCamera()->pixelRect(), square = ui::UiSystem::insetViews().front();
    glm::vec3 corners[4];
    radar->image->rectTransform()->worldCorners(corners);
    EXPECT_NEAR(square.x, corners[0].x, 1.0f);
    EXPECT_NEAR(square.y, corners[0].y, 1.0f);
    EXPECT_NEAR(camera.z, square.z, 1.0f) << "the camera's viewport is the radar's square";
    // Switches back within the same match, so that leaving the map mode is checked as well as
    // entering it.
    SettingsManager::setMinimapMode(Mode::radarTurning);
    engine.step();
    EXPECT_FALSE(overheadCamera()->isActiveAndEnabled());
    EXPECT_TRUE(radar->image->enabled());
}

}  // namespace
}  // namespace zt
