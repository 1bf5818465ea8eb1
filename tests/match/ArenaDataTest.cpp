// Reading map files: the shipped maps, and malformed files that must stop with a message naming the
// file and the field.
#include <gtest/gtest.h>

#include "match/ArenaData.h"
#include "match/ArenaScene.h"

namespace zt {
namespace {

TEST(ArenaData, TheShippedMapsReadCleanly) {
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        ArenaData data;
        std::string error;
        ASSERT_TRUE(loadArenaFile(arenaFile(index), data, &error)) << error;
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
    ArenaData data;
    std::string error;
    ASSERT_TRUE(parseArena(good, "maps/t.json", data, &error)) << error;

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
        {R"("blocks": [)", R"("blocks": 7, "crates": [)", "blocks: expected"},
        {R"({"format")", R"({{"format")", "not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        error.clear();
        EXPECT_FALSE(parseArena(text, "maps/t.json", data, &error)) << c.to;
        EXPECT_EQ(error.rfind("maps/t.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << "wanted '" << c.field << "' in: " << error;
    }

    EXPECT_FALSE(loadArenaFile("/nonexistent/arena9.json", data, &error));
    EXPECT_NE(error.find("/nonexistent/arena9.json"), std::string::npos) << error;
}

TEST(ArenaData, ABackdropNeedsNoSpawnPointsOrWaypoints) {
    ArenaData data;
    std::string error;
    EXPECT_TRUE(parseArena(R"({"format": 1, "kind": "backdrop", "name": "L",
        "blocks": [{"shape": "ramp", "position": [0, 0, 0], "size": [1, 1, 1], "yaw": 90, "color": [0, 0, 0, 0.5]}],
        "camera": {"position": [0, 1, -5], "lookAt": [0, 0, 0]}})",
                           "l.json", data, &error))
        << error;
    EXPECT_EQ(data.blocks[0].shape, ArenaBlock::Shape::ramp);
    EXPECT_FLOAT_EQ(data.blocks[0].yaw, 90.0f);
    EXPECT_FLOAT_EQ(data.blocks[0].color.a, 0.5f);
    EXPECT_TRUE(data.spawnPoints[0].empty());
}

}  // namespace
}  // namespace zt
