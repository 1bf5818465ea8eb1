// Reading map files: the shipped maps, and malformed files that must stop with a message naming the
// file and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "match/ArenaData.h"
#include "match/ArenaScene.h"

namespace zt {
namespace {

TEST(ArenaData, TheShippedMapsReadCleanly) {
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        const Result<ArenaData> loaded = loadArenaFile(arenaFile(index));
        ASSERT_TRUE(loaded) << loaded.error();
        const ArenaData& data = loaded.value();
        EXPECT_FALSE(data.blocks.empty());
        EXPECT_NE(data.contentHash, 0u);
        if (index == 0) {
            EXPECT_EQ(data.kind, ArenaData::Kind::backdrop);
            continue;
        }
        EXPECT_EQ(data.kind, ArenaData::Kind::arena);
        for (const auto& team : data.spawnPoints)
            EXPECT_GE(team.size(), 5u);
        EXPECT_GE(data.mainWaypoints.size(), 3u) << "child 0 is never drawn: two usable ones and more";
        EXPECT_GE(data.rareWaypoints.size(), 3u);
        EXPECT_FALSE(data.crates.empty());
        bool hasRamp = false;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& b : data.blocks) {
            hasRamp = hasRamp || b.shape == ArenaBlock::Shape::ramp;
            lo = glm::min(lo, b.position - b.size * 0.5f);
            hi = glm::max(hi, b.position + b.size * 0.5f);
        }
        EXPECT_TRUE(hasRamp);
        const glm::vec3 extent = hi - lo;
        EXPECT_GE(std::min(extent.x, extent.z), 50.0f);
        EXPECT_LE(std::max(extent.x, extent.z), 70.0f);
        // The two teams start at opposite ends.
        EXPECT_LT(data.spawnPoints[0][0].z * data.spawnPoints[1][0].z, 0.0f);
    }
}

TEST(ArenaData, MalformedFilesNameTheFileAndTheField) {
    const std::string good = R"({"format": 1, "name": "T",
        "blocks": [{"shape": "box", "position": [0, -0.5, 0], "size": [10, 1, 10], "color": [1, 1, 1]}],
        "spawnPoints": {"blue": [[0, 1, -4]], "red": [[0, 1, 4]]},
        "waypoints": {"main": [[1, 0, 0], [2, 0, 0]], "rare": [[3, 0, 0], [4, 0, 0]]},
        "camera": {"position": [0, 10, -10], "lookAt": [0, 0, 0]}})";
    const Result<ArenaData> parsed = parseArena(good, "maps/t.json");
    ASSERT_TRUE(parsed) << parsed.error();

    struct Case {
        std::string from, to;  // a replacement in `good`
        std::string field;     // what the message must name
    };
    const Case cases[] = {
        {R"("format": 1)", R"("format": 2)", "format"},
        {R"("name": "T",)", "", "name: missing"},
        {R"("shape": "box")", R"("shape": "cone")", "blocks[0].shape"},
        {R"("size": [10, 1, 10])", R"("size": [10, -1, 10])", "blocks[0].size[1]"},
        {R"("size": [10, 1, 10])", R"("size": [10, 1])", "blocks[0].size"},
        {R"("color": [1, 1, 1])", R"("color": [1, 2, 1])", "blocks[0].color[1]"},
        {R"("position": [0, -0.5, 0])", R"("position": [0, "x", 0])", "blocks[0].position[1]"},
        {R"("color": [1, 1, 1]})", R"("color": [1, 1, 1], "colour": 3})", "blocks[0].colour: unknown field"},
        {R"("red": [[0, 1, 4]])", R"("red": [])", "spawnPoints.red"},
        {R"("main": [[1, 0, 0], [2, 0, 0]])", R"("main": [[1, 0, 0]])", "waypoints.main"},
        {R"("lookAt": [0, 0, 0])", R"("lookAt": [0, 10, -10])", "camera.lookAt"},
        {R"("blocks": [)", R"("blocks": 7, "crates": [)", "blocks: must be"},
        {R"({"format")", R"({{"format")", "not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        const Result<ArenaData> refused = parseArena(text, "maps/t.json");
        EXPECT_FALSE(refused) << c.to;
        const std::string& error = refused.error();
        EXPECT_EQ(error.rfind("maps/t.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << "wanted '" << c.field << "' in: " << error;
    }

    const Result<ArenaData> missing = loadArenaFile("/nonexistent/arena9.json");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("/nonexistent/arena9.json"), std::string::npos) << missing.error();
}

/// The ground plan (x, z) of a box or ramp: its four corners in order around it.
using Footprint = std::array<glm::vec2, 4>;

Footprint footprint(glm::vec3 position, glm::vec3 size, float yawDegrees) {
    // A turn about +Y in the engine's left-handed frame: 90 degrees takes local +Z onto world +X.
    const float c = std::cos(glm::radians(yawDegrees)), s = std::sin(glm::radians(yawDegrees));
    Footprint f;
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 local = corners[i] * glm::vec2(size.x, size.z) * 0.5f;
        f[i] = {position.x + local.x * c + local.y * s, position.z - local.x * s + local.y * c};
    }
    return f;
}

float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::distance(p, a + t * ab);
}

/// The shortest distance between two footprints on the floor; 0 where they touch or overlap.
float gapBetween(const Footprint& a, const Footprint& b) {
    // Convex outlines overlap unless an edge's normal separates them.
    bool separated = false;
    for (const Footprint* f : {&a, &b})
        for (std::size_t i = 0; i < 4 && !separated; ++i) {
            const glm::vec2 edge = (*f)[(i + 1) % 4] - (*f)[i];
            const glm::vec2 axis(-edge.y, edge.x);
            float loA = 1e9f, hiA = -1e9f, loB = 1e9f, hiB = -1e9f;
            for (std::size_t k = 0; k < 4; ++k) {
                loA = std::min(loA, glm::dot(a[k], axis));
                hiA = std::max(hiA, glm::dot(a[k], axis));
                loB = std::min(loB, glm::dot(b[k], axis));
                hiB = std::max(hiB, glm::dot(b[k], axis));
            }
            separated = hiA < loB || hiB < loA;
        }
    if (!separated) return 0;
    float gap = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t k = 0; k < 4; ++k) {
            gap = std::min(gap, segmentDistance(a[i], b[k], b[(k + 1) % 4]));
            gap = std::min(gap, segmentDistance(b[i], a[k], a[(k + 1) % 4]));
        }
    return gap;
}

TEST(ArenaData, BothArenasLeaveEveryPassageWideEnoughForTwoFighters) {
    // Two obstacles standing on the floor (taller than a step) are either joined or at least 2.4 m
    // apart: the navigation mesh keeps 0.4 m from each side, and what is left must let a bot pass
    // another or steer round it. A squeeze between them holds bots up and traps them in a fight.
    // Crates are pushed about during a match; what the map decides is where they start.
    constexpr float kPassage = 2.4f;
    constexpr float kJoined = 0.05f;
    struct Obstacle {
        std::string name;
        Footprint plan;
    };
    auto standsOnTheFloor = [](glm::vec3 position, glm::vec3 size) {
        return position.y - size.y / 2 < kJoined && position.y + size.y / 2 > 0.3f;
    };
    for (int index : {1, 2}) {
        const Result<ArenaData> loaded = loadArenaFile(arenaFile(index));
        ASSERT_TRUE(loaded) << loaded.error();
        const ArenaData& data = loaded.value();
        SCOPED_TRACE(data.name);
        std::vector<Obstacle> obstacles;
        for (const ArenaBlockData& b : data.blocks)
            if (standsOnTheFloor(b.position, b.size))
                obstacles.push_back({b.name, footprint(b.position, b.size, b.yaw)});
        for (std::size_t i = 0; i < data.crates.size(); ++i) {
            const ArenaCrateData& c = data.crates[i];
            if (standsOnTheFloor(c.position, c.size))
                obstacles.push_back({"crate " + std::to_string(i), footprint(c.position, c.size, c.yaw)});
        }
        ASSERT_GT(obstacles.size(), 20u);
        for (std::size_t i = 0; i < obstacles.size(); ++i)
            for (std::size_t k = i + 1; k < obstacles.size(); ++k) {
                const float gap = gapBetween(obstacles[i].plan, obstacles[k].plan);
                EXPECT_TRUE(gap < kJoined || gap >= kPassage)
                    << obstacles[i].name << " and " << obstacles[k].name << " are " << gap << " m apart";
            }
    }

    // The measure itself: side by side, corner to corner, touching, crossing.
    const Footprint unit = footprint({0, 0, 0}, {2, 1, 2}, 0);
    EXPECT_NEAR(gapBetween(unit, footprint({3.6f, 0, 0}, {2, 1, 2}, 0)), 1.6f, 1e-4f);
    EXPECT_NEAR(gapBetween(unit, footprint({5, 0, 6}, {2, 1, 2}, 0)), 5.0f, 1e-4f);
    EXPECT_EQ(gapBetween(unit, footprint({2, 0, 0}, {2, 1, 2}, 0)), 0.0f);
    EXPECT_EQ(gapBetween(unit, footprint({0, 0, 0}, {6, 1, 0.5f}, 90)), 0.0f);
}

TEST(ArenaData, ABackdropNeedsNoSpawnPointsOrWaypoints) {
    const Result<ArenaData> parsed = parseArena(R"({"format": 1, "kind": "backdrop", "name": "L",
        "blocks": [{"shape": "ramp", "position": [0, 0, 0], "size": [1, 1, 1], "yaw": 90, "color": [0, 0, 0, 0.5]}],
        "camera": {"position": [0, 1, -5], "lookAt": [0, 0, 0]}})",
                                                "l.json");
    ASSERT_TRUE(parsed) << parsed.error();
    const ArenaData& data = parsed.value();
    EXPECT_EQ(data.blocks[0].shape, ArenaBlock::Shape::ramp);
    EXPECT_FLOAT_EQ(data.blocks[0].yaw, 90.0f);
    EXPECT_FLOAT_EQ(data.blocks[0].color.a, 0.5f);
    EXPECT_TRUE(data.spawnPoints[0].empty());
}

}  // namespace
}  // namespace zt
