/*
 * Checks the byte encoding of values and, above it, the requests and server messages built from
 * values. Valid data goes out through an encoder and back through the matching decoder, and must
 * return with the same type and content; bad data must give an error whose text names the reason.
 * Hand-written bytes exercise the value decoder, while malformed requests are built as values and
 * enter one step later, at requestFromValue. The bytes are MessagePack, which puts lengths and
 * counts ahead of their contents.
 */
#include "platform/wire/Protocol.h"
#include "platform/wire/ValueCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace zt::net {
namespace {

using namespace std::literals;

// A failed decode is reported here and then replaced by a nil Value, so the caller can go on to
// its next case. The report matters for the nil case itself, where the substitute would compare
// equal.
Value roundTrip(const Value& v) {
    Result<Value> back = decodeValue(encodeValue(v));
    EXPECT_TRUE(back.ok()) << back.error();
    return back ? back.value() : Value();
}

TEST(ValueCodec, EveryTypeRoundTripsWithItsExactType) {
    // A table around an array around a vector, so that element types are checked inside containers
    // as well as at the top.
    const ValueTable spawn{{"id", Value(7)},
                           {"data", Value(ValueArray{Value(Vec3{1.5f, 0, -2}), Value(1), Value(1001),
                                                     Value(100), Value("Tornik"), Value(7)})}};
    const std::vector<Value> cases = {
        Value(),
        Value(true),
        Value(false),
        Value::byte(0),
        Value::byte(255),
        Value(0),
        Value(-1),
        Value(std::numeric_limits<int32_t>::min()),
        Value(std::numeric_limits<int32_t>::max()),
        Value(3.0f),  // integral floats stay floats
        Value(-0.0f),
        Value(0.1f),
        Value(std::numeric_limits<float>::infinity()),
        Value(12345.0),  // and integral doubles stay doubles
        Value(1e300),
        Value(""),
        Value(std::string("nul\0inside ünïcode"s)),
        Value(Vec3{1, -2, 3.25f}),
        Value(ValueArray{}),
        Value(ValueTable{}),
        Value(ValueArray{Value(1), Value(1.0f), Value(1.0), Value::byte(1), Value(true)}),
        Value(spawn),
    };
    for (const Value& v : cases) {
        const Value back = roundTrip(v);
        // The type is compared on its own so that a number that changes type on the way, such as
        // 3.0f returning as the int 3, is reported as just that.
        EXPECT_EQ(back.type(), v.type()) << toString(v);
        EXPECT_EQ(back, v) << toString(v);
    }
    // -0.0 keeps its sign.
    EXPECT_TRUE(std::signbit(*roundTrip(Value(-0.0f)).as<float>()));
}

TEST(ValueCodec, NaNKeepsItsBits) {
    // A NaN is unequal even to itself, so the check compares bit patterns. The low bits 0x123 are
    // a payload that a decoder making a fresh NaN would lose.
    const float nan = std::bit_cast<float>(0x7fc00123u);
    const Value back = roundTrip(Value(nan));
    // as<float>() gives null when the value holds another type, so this must stop the test before
    // the dereference below.
    ASSERT_NE(back.as<float>(), nullptr);
    EXPECT_EQ(std::bit_cast<uint32_t>(*back.as<float>()), 0x7fc00123u);
}

TEST(ValueTable, MergeReplacesAndNilRemoves) {
    ValueTable t{{"a", Value(1)}, {"b", Value(2)}};
    // Covers the three outcomes in one call: b is dropped because its new value is nil, c is
    // added, and a goes from 1 to 5.
    t.merge(ValueTable{{"b", Value()}, {"c", Value("x")}, {"a", Value(5)}});
    EXPECT_EQ(t, (ValueTable{{"a", Value(5)}, {"c", Value("x")}}));
}

// Takes ints so that a row can mix hex bytes with characters such as 'a'; each is cut to its low 8
// bits.
Bytes raw(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

TEST(ValueCodec, HostileInputsGiveErrorsNotCrashes) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* errorPart;
    };
    Bytes deep(200, 0x91);                                   // 200 nested one-element arrays...
    deep.push_back(0xc0);                                    // ...around a nil
    // The length is big-endian: 0x00011170 is 65536 + 4464 = 70000. All the announced characters
    // are appended next, so the refusal has to come from the size limit and not from missing data.
    Bytes longString = raw({0xdb, 0x00, 0x01, 0x11, 0x70});  // 70000 bytes
    longString.resize(longString.size() + 70000, 'a');
    Bytes wideNesting;
    // Seventeen array headers around the int 1. The count is written out, so if the default
    // maxDepth were raised to 17 or more this input would decode and its row would fail.
    for (int i = 0; i < 17; ++i)
        wideNesting.push_back(0x91);
    wideNesting.push_back(0x01);
    // The rows also fix which check answers first. A string announcing 4 GiB with one byte behind
    // it is "truncated", yet an array announcing 2^32-1 elements with nothing behind it is over
    // the "limit".
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"array of 2^32-1 elements announced", raw({0xdd, 0xff, 0xff, 0xff, 0xff}), "limit"},
        {"map of 2^32-1 entries announced", raw({0xdf, 0xff, 0xff, 0xff, 0xff}), "limit"},
        {"string of 4 GiB announced", raw({0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}), "truncated"},
        {"string over the limit", longString, "limit"},
        {"truncated string", raw({0xa5, 'a', 'b'}), "truncated"},
        {"truncated float", raw({0xca, 0x40}), "truncated"},
        {"truncated array", raw({0x93, 0x01, 0x02}), "truncated"},
        {"too deep", deep, "limit"},
        {"one level deeper than the limit", wideNesting, "limit"},
        {"64-bit integer", raw({0xcf, 0, 0, 0, 1, 0, 0, 0, 0}), "32 bits"},
        {"negative 64-bit integer", raw({0xd3, 0x80, 0, 0, 0, 0, 0, 0, 0}), "32 bits"},
        {"binary data", raw({0xc4, 0x01, 0x00}), ""},
        {"unknown extension", raw({0xd4, 0x07, 0x00}), "extension"},
        {"vector of the wrong size", raw({0xd6, 0x01, 0, 0, 0, 0}), "extension"},
        {"integer table key", raw({0x81, 0x01, 0x02}), "key"},
        {"duplicate table key", raw({0x82, 0xa1, 'k', 0x01, 0xa1, 'k', 0x02}), "duplicate"},
        {"trailing bytes", raw({0x01, 0x02}), "left after"},
        {"reserved byte 0xc1", raw({0xc1}), ""},
    };
    for (const Case& c : cases) {
        Result<Value> r = decodeValue(c.bytes);
        EXPECT_FALSE(r.ok()) << c.what;
        // An empty errorPart is found in every string, so the rows for binary data and for 0xc1
        // ask for a refusal without fixing its wording.
        EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << c.what << ": " << r.error();
    }
}

TEST(ValueCodec, EveryTruncationOfAValidMessageIsRefused) {
    // Mixes a table, an array, a vector, a string, a double and a byte, so that the cuts fall
    // inside several kinds of encoding.
    const Bytes full = encodeValue(Value(ValueTable{
        {"id", Value(3)},
        {"data", Value(ValueArray{Value(Vec3{1, 2, 3}), Value("name"), Value(2.5), Value::byte(9)})}}));
    // n runs from 0, the empty input, to one byte short of the whole, so the complete message is
    // never expected to fail.
    for (std::size_t n = 0; n < full.size(); ++n) {
        EXPECT_FALSE(decodeValue(std::span(full.data(), n)).ok()) << n << " of " << full.size() << " bytes";
    }
}

TEST(ValueCodec, LimitsAreTheCallersChoice) {
    const Bytes big = encodeValue(Value(std::string(100, 'x')));
    DecodeLimits tight;
    // The string has 100 characters: a limit of 99 refuses it and 100 lets it through, so the
    // limit itself is still allowed.
    tight.maxStringBytes = 99;
    EXPECT_FALSE(decodeValue(big, tight).ok());
    tight.maxStringBytes = 100;
    EXPECT_TRUE(decodeValue(big, tight).ok());
    // The string limit stays at 100, which has just passed, so it is the total length that refuses
    // the message now.
    tight.maxBytes = big.size() - 1;
    EXPECT_FALSE(decodeValue(big, tight).ok());

    Value nested(1);
    // Each turn wraps the last value in one more array, giving maxDepth arrays around an int. The
    // int inside does not count as a level.
    for (std::size_t i = 0; i < DecodeLimits{}.maxDepth; ++i)
        nested = Value(ValueArray{nested});
    EXPECT_TRUE(decodeValue(encodeValue(nested)).ok()) << "exactly the limit of nesting is fine";
}

// ---- Wire messages ----

TEST(Protocol, EveryRequestRoundTrips) {
    // Some kinds appear twice, with and without their later fields, so defaults must survive the
    // trip too. A nil inside a property table has to arrive as an entry, because a merge reads it
    // as a removal.
    const std::vector<Request> requests = {
        HelloRequest{kProtocolVersion, "zintar", "1", "nick"},
        PingRequest{1234.5},
        JoinRandomRoomRequest{},
        CreateRoomRequest{"", 8, true, false, ValueTable{{"sceneIndex", Value(2)}}},
        JoinRoomRequest{"abc"},
        JoinRoomRequest{"abc", "node/ticket"},
        JoinOrCreateRoomRequest{"", 8, ValueTable{{"sceneIndex", Value(1)}}, {}},
        JoinOrCreateRoomRequest{"arena", 0, {}, "node/ticket"},
        LeaveRoomRequest{},
        SetNicknameRequest{"x"},
        SetRoomPropertiesRequest{ValueTable{{"score", Value(ValueArray{Value(1), Value(0)})}},
                                 ValueTable{{"score", Value()}}},
        SetMemberPropertiesRequest{ValueTable{{"k", Value(1.0f)}}},
        SetRoomFlagsRequest{false, std::nullopt},
        RaiseEventRequest{101, Value(ValueTable{{"id", Value(3)}}), Receivers::others,
                          EventCaching::addToRoomCache},
        ViewRecordsRequest{{ViewRecord{1001, {Value(0.5f), Value(true), Value(100)}}, ViewRecord{1002, {}}}},
        RpcRequest{1001, "getDamage", {Value(10), Value(3)}, RpcTarget::owner},
        DisconnectMemberRequest{4},
    };
    for (const Request& r : requests) {
        Result<Request> back = decodeRequest(encodeRequest(r));
        // Stops the test on failure, since the lines below read back.value().
        ASSERT_TRUE(back.ok()) << nameOf(r) << ": " << back.error();
        // The index tells which message type came back; the contents are then compared in their
        // Value form.
        EXPECT_EQ(back.value().index(), r.index());
        EXPECT_EQ(toValue(back.value()), toValue(r)) << nameOf(r);
    }
}

TEST(Protocol, EveryServerMessageRoundTrips) {
    // MemberChangedMessage is sent once with only a name and once with only properties, so an
    // absent name must stay distinct from a present one.
    const std::vector<ServerMessage> messages = {
        WelcomeMessage{5},
        PongMessage{1, 2},
        OperationFailedMessage{Operation::joinRandomRoom, "none"},
        JoinedMessage{"room",
                      8,
                      true,
                      true,
                      ValueTable{{"a", Value(1)}},
                      {MemberInfo{1, "a", {}}, MemberInfo{2, "b", ValueTable{{"k", Value(true)}}}},
                      2,
                      1,
                      99},
        LeftRoomMessage{},
        MemberEnteredMessage{MemberInfo{3, "c", {}}},
        MemberLeftMessage{1, 2},
        RoomPropertiesChangedMessage{ValueTable{{"score", Value(ValueArray{Value(1), Value(2)})}}, 2},
        RoomFlagsChangedMessage{false, true},
        MemberChangedMessage{2, std::string("new"), {}},
        MemberChangedMessage{2, std::nullopt, ValueTable{{"k", Value()}}},
        EventMessage{104, Value(ValueArray{Value(1), Value(2)}), 3},
        ViewRecordsMessage{2, 1000, {ViewRecord{2001, {Value(1.0f)}}}},
        RpcMessage{2001, "dieReceived", {}, 3},
        DisconnectMessage{DisconnectCause::kickedByMaster},
        RedirectMessage{Operation::joinRoom, "127.0.0.2:27015", "room", "node/ticket"},
        RedirectMessage{Operation::joinOrCreateRoom, "127.0.0.2:27015", "room", "node/ticket"},
    };
    for (const ServerMessage& m : messages) {
        Result<ServerMessage> back = decodeServerMessage(encodeServerMessage(m));
        ASSERT_TRUE(back.ok()) << nameOf(m) << ": " << back.error();
        EXPECT_EQ(back.value().index(), m.index());
        EXPECT_EQ(toValue(back.value()), toValue(m)) << nameOf(m);
    }
}

TEST(Protocol, MalformedMessagesAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        Value value;
        const char* errorPart;
    };
    // A message is an array with its int kind first and its fields after it, and the field counts
    // in the errors leave the kind out: a SetNicknameRequest holding the kind alone has "0 fields
    // where 1 belong". An int is not narrowed to a byte even when it would fit, as 101 does, and a
    // proper byte can still be refused for its range, as receivers 3 is.
    const std::vector<Case> cases = {
        {"not an array", Value(5), "non-empty array"},
        {"empty array", Value(ValueArray{}), "non-empty array"},
        {"kind not an int", Value(ValueArray{Value("hello")}), "kind"},
        {"unknown kind", Value(ValueArray{Value(77)}), "unknown message kind 77"},
        {"too few fields", Value(ValueArray{Value(SetNicknameRequest::kind)}), "0 fields where 1 belong"},
        {"too many fields", Value(ValueArray{Value(LeaveRoomRequest::kind), Value(1)}), "1 fields where 0"},
        {"wrong field type", Value(ValueArray{Value(JoinRoomRequest::kind), Value(3)}),
         "expected string, got int"},
        {"int where a byte belongs",
         Value(
             ValueArray{Value(RaiseEventRequest::kind), Value(101), Value(), Value::byte(0), Value::byte(0)}),
         "expected byte"},
        {"receivers out of range",
         Value(ValueArray{Value(RaiseEventRequest::kind), Value::byte(1), Value(), Value::byte(3),
                          Value::byte(0)}),
         "out of range"},
        {"record not an array",
         Value(ValueArray{Value(ViewRecordsRequest::kind), Value(ValueArray{Value(1)})}), "element 0"},
    };
    for (const Case& c : cases) {
        // Starts from a Value, so the byte decoder has no part in these refusals.
        Result<Request> r = requestFromValue(c.value);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << c.what << ": " << r.error();
    }
}

}  // namespace
}  // namespace zt::net
