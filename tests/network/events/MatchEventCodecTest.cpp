// The match events' contents: what goes on the wire for each code, and what a receiver refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "network/contract/MatchEventCodec.h"

namespace zt::matchevents {
namespace {

using net::Value;
using net::ValueArray;
using net::ValueTable;

// Checks the codec on plain values, with no room or client involved. The first test compares
// encoded events with the exact values expected on the wire and decodes some of them back; the
// second gives the decoders contents of the wrong shape, type or length and expects a failed
// result.
TEST(MatchEventCodec, EveryEventSurvivesTheRoundTripWithItsWireLayout) {
    const Spawn spawn{992, {1.5f, 0.25f, -3}, 1, 2001, 500, "Zembo"};
    const Value wire = encode(spawn);
    const ValueTable* table = wire.as<ValueTable>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), 2u);
    // The id also stands outside the data array, where the table from spawnFilter, which has only
    // this key, can match it.
    EXPECT_EQ(*table->find("id"), Value(992));
    const ValueArray& data = *table->find("data")->as<ValueArray>();
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data[0], Value(net::Vec3{1.5f, 0.25f, -3}));
    EXPECT_EQ(data[4], Value("Zembo"));
    auto back = decodeSpawn(wire);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 992);
    EXPECT_EQ(back->position, glm::vec3(1.5f, 0.25f, -3));
    EXPECT_EQ(back->viewId, 2001);
    EXPECT_EQ(back->nickname, "Zembo");

    EXPECT_EQ(encode(KillerInfo{3, 1000}), Value(ValueArray{Value(3), Value(1000)}));
    // Position alone carries the meaning: addressed actor, fighter, kills, deaths. A swapped pair
    // would still be four integers.
    EXPECT_EQ(encode(SetKD{2, 995, 4, 1}), Value(ValueArray{Value(2), Value(995), Value(4), Value(1)}));
    EXPECT_EQ(decodeSetTeam(encode(SetTeam{1, 4}))->actor, 4);
    EXPECT_EQ(decodeGetKD(encode(GetKD{7}))->characterId, 7);
    EXPECT_EQ(decodeDestroy(encode(Destroy{3002}))->viewId, 3002);
    EXPECT_EQ(decodeInitializeWeapon(encode(InitializeWeapon{5, 999}))->weaponIndex, 5);
    EXPECT_EQ(spawnFilter(996), Value(ValueTable{{"id", Value(996)}}));
}

TEST(MatchEventCodec, ContentsWithoutTheirCodesLayoutAreRefused) {
    const Value nothing;
    const Value text("hello");
    const Value oneInt(ValueArray{Value(1)});
    const Value floats(ValueArray{Value(1.0f), Value(2.0f)});
    const Value withExtra(ValueArray{Value(1), Value(2), Value("extra")});
    EXPECT_FALSE(decodeKillerInfo(nothing));
    EXPECT_FALSE(decodeKillerInfo(text));
    EXPECT_FALSE(decodeKillerInfo(oneInt));
    // Two elements are enough for this layout, so it is their type that is refused.
    EXPECT_FALSE(decodeKillerInfo(floats));
    EXPECT_TRUE(decodeKillerInfo(withExtra)) << "elements past the layout are not read";
    EXPECT_FALSE(decodeSetKD(withExtra));
    EXPECT_EQ(decodeSetKD(oneInt).error(), "1 elements, 4 needed");

    // A complete spawn; the variants below each spoil one thing in a copy of it.
    ValueArray data{Value(net::Vec3{0, 0, 0}), Value(0), Value(1001), Value(500), Value("A"), Value(1)};
    EXPECT_TRUE(decodeSpawn(Value(ValueTable{{"data", Value(data)}}))) << "the outer id is not read";
    EXPECT_FALSE(decodeSpawn(Value(data))) << "not a table";
    ValueArray wrongType = data;
    wrongType[4] = Value(4);
    EXPECT_FALSE(decodeSpawn(Value(ValueTable{{"data", Value(wrongType)}})));
    ValueArray shortData(data.begin(), data.begin() + 5);
    EXPECT_FALSE(decodeSpawn(Value(ValueTable{{"data", Value(shortData)}})));
    ValueArray badPosition = data;
    // NaN has the right type and passes a layout check, so the exact error text shows that the
    // value itself was examined.
    badPosition[0] = Value(net::Vec3{std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_EQ(decodeSpawn(Value(ValueTable{{"data", Value(badPosition)}})).error(),
              "the position is not finite");
}

}  // namespace
}  // namespace zt::matchevents
