// Seeded fuzzing of everything that reads bytes from other machines: the value decoder, both message
// decoders and the room core's entry point. Random bytes, mutations of valid messages and well-formed
// but random requests from several peers; the run must end without a crash and with a sound room state.
#include "platform/net/NetTestSupport.h"
#include "server/core/RoomCore.h"

#include <gtest/gtest.h>

#include <random>

namespace zt::net {
namespace {

using Rng = std::mt19937_64;

// Gives a number from 0 to n - 1 at the cost of one draw. `n` must be positive: zero would divide
// by zero, and a negative one would turn into a huge unsigned divisor.
int pick(Rng& rng, int n) {
    return static_cast<int>(rng() % static_cast<uint64_t>(n));
}

// Containers are cases 8 and 9, and past depth 3 only cases 0 to 7 can come up, which ends the
// recursion. A value therefore nests at most four containers, with plain values at depth 4.
Value randomValue(Rng& rng, int depth = 0) {
    switch (pick(rng, depth > 3 ? 8 : 10)) {
        case 0:
            return Value();
        case 1:
            return Value(pick(rng, 2) == 1);
        case 2:
            return Value::byte(static_cast<uint8_t>(rng()));
        case 3:
            return Value(static_cast<int32_t>(rng()));
        case 4:
            return Value(static_cast<float>(pick(rng, 1000)) / 7);
        case 5:
            return Value(static_cast<double>(rng() % 100000));
        case 6:
            // Up to 11 copies of one letter, the empty string included.
            return Value(
                std::string(static_cast<std::size_t>(pick(rng, 12)), static_cast<char>('a' + pick(rng, 3))));
        case 7:
            return Value(Vec3{1, 2, static_cast<float>(pick(rng, 5))});
        case 8: {
            ValueArray a;
            for (int i = pick(rng, 4); i > 0; --i)
                a.push_back(randomValue(rng, depth + 1));
            return Value(std::move(a));
        }
        default: {
            // Two possible keys for up to three entries, so a third entry must repeat a key and
            // `set` is also tried on a key already there.
            ValueTable t;
            for (int i = pick(rng, 4); i > 0; --i)
                t.set(pick(rng, 2) ? "id" : "data", randomValue(rng, depth + 1));
            return Value(std::move(t));
        }
    }
}

// Starting at depth 3 keeps the table flat, or one plain array deep, since whatever a container
// holds is drawn at depth 4. One draw in ten is a table already, perhaps an empty one; anything
// else is wrapped under "k".
ValueTable randomTable(Rng& rng) {
    Value v = randomValue(rng, 3);
    if (auto* t = v.as<ValueTable>()) return *t;
    return ValueTable{{"k", v}};
}

/// A well-formed request with random contents, aimed at actors 1 to 6 and their views.
Request randomRequest(Rng& rng) {
    const int32_t actor = pick(rng, 7);
    // One id in four is an arbitrary 32-bit number, negative ones included. The rest are the first
    // three ids of an actor's block; actor 0 gives 0, 1 or 2.
    const int32_t viewId =
        pick(rng, 4) == 0 ? static_cast<int32_t>(rng()) : actor * kViewIdsPerActor + pick(rng, 3);
    // The bound is the number of cases with `default` counted, so a new case is reached only when
    // the bound grows too.
    switch (pick(rng, 15)) {
        case 0:
            // Half of these carry the next protocol version and, independently, half another game
            // version, so about a quarter match what the room core test's peers said first.
            return HelloRequest{kProtocolVersion + pick(rng, 2), "zintar", pick(rng, 2) ? "1" : "2", "x"};
        case 1:
            return PingRequest{static_cast<double>(rng() % 1000)};
        case 2:
            return JoinRandomRoomRequest{};
        case 3:
            // "named" is also the room that the room core test opens and that the join request
            // below asks for, so creating meets a name in use. The member limit runs from 0 to 3.
            return CreateRoomRequest{pick(rng, 2) ? "" : "named", static_cast<uint8_t>(pick(rng, 4)),
                                     pick(rng, 4) != 0, pick(rng, 4) != 0, randomTable(rng)};
        case 4:
            return JoinRoomRequest{"named"};
        case 5:
            return LeaveRoomRequest{};
        case 6:
            return SetNicknameRequest{"n" + std::to_string(pick(rng, 9))};
        case 7:
            return SetRoomPropertiesRequest{randomTable(rng), pick(rng, 2) ? ValueTable{} : randomTable(rng)};
        case 8:
            return SetMemberPropertiesRequest{randomTable(rng)};
        case 9:
            return SetRoomFlagsRequest{pick(rng, 2) == 1, std::nullopt};
        case 10:
            // Codes run from 100 to 109. The second draw is zero one time in five and cancels the
            // first: 7 and 3 give 107, 7 and 0 give 100. Code 100 thus comes up about 28 times in
            // 100, the others 8 times each.
            return RaiseEventRequest{static_cast<uint8_t>(100 + pick(rng, 10) * (pick(rng, 5) != 0)),
                                     randomValue(rng), static_cast<Receivers>(pick(rng, 3)),
                                     static_cast<EventCaching>(pick(rng, 3))};
        case 11:
            return ViewRecordsRequest{{ViewRecord{viewId, {randomValue(rng)}}}};
        case 12:
            return RpcRequest{viewId, "getDamage", {randomValue(rng)}, static_cast<RpcTarget>(pick(rng, 2))};
        case 13:
            return JoinOrCreateRoomRequest{pick(rng, 2) ? "" : "named", static_cast<uint8_t>(pick(rng, 4)),
                                           randomTable(rng), pick(rng, 3) ? "" : "node/ticket"};
        default:
            return DisconnectMemberRequest{actor};
    }
}

// Makes one to four edits, each on the result of the one before. `bytes` is a copy, so the corpus
// keeps its entries intact; `corpus` must not be empty, because the splice picks from it.
Bytes mutate(Bytes bytes, Rng& rng, const std::vector<Bytes>& corpus) {
    static const uint8_t interesting[] = {0x00, 0x7f, 0x80, 0xc0, 0xc1, 0xc4, 0xc7, 0xca, 0xcb, 0xcf, 0xd3,
                                          0xd4, 0xd6, 0xd8, 0xdb, 0xdc, 0xdd, 0xde, 0xdf, 0xff, 0x91, 0x81};
    for (int edits = 1 + pick(rng, 4); edits > 0; --edits) {
        // Always below the size, or 0 when an earlier edit left nothing. Inserting at 0 works on
        // an empty buffer, while the edits that touch an existing byte check first.
        const std::size_t at = bytes.empty() ? 0 : static_cast<std::size_t>(rng() % bytes.size());
        switch (pick(rng, 7)) {
            case 0:
                if (!bytes.empty()) bytes[at] ^= static_cast<uint8_t>(1u << pick(rng, 8));
                break;
            case 1:
                // `sizeof` equals the number of entries only because each is a single byte.
                if (!bytes.empty()) bytes[at] = interesting[pick(rng, sizeof interesting)];
                break;
            case 2:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng()));
                break;
            case 3:
                if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 4:
                // Cuts off at least the last byte, and everything when `at` is 0.
                bytes.resize(at);
                break;
            case 5: {  // splice in part of another message
                const Bytes& other =
                    corpus[static_cast<std::size_t>(pick(rng, static_cast<int>(corpus.size())))];
                const std::size_t from = other.empty() ? 0 : rng() % other.size();
                // Takes the other message's tail. `other` lives in the corpus and never in
                // `bytes`, which matters because a vector may not insert a range of itself.
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
            default: {  // a huge big-endian length somewhere
                const uint8_t huge[] = {0xdd, 0x7f, 0xff, 0xff, 0xff};
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::begin(huge),
                             std::end(huge));
                break;
            }
        }
    }
    return bytes;
}

// A failed ASSERT leaves only this function; the test is marked failed but its loop runs on.
void expectSoundRooms(const RoomCore& core) {
    for (const RoomCore::RoomSummary& room : core.rooms()) {
        ASSERT_FALSE(room.actors.empty()) << "an empty room was kept";
        // Strictly ascending order also rules out an actor listed twice.
        for (std::size_t i = 1; i < room.actors.size(); ++i)
            ASSERT_LT(room.actors[i - 1], room.actors[i]);
        ASSERT_NE(std::find(room.actors.begin(), room.actors.end(), room.masterActor), room.actors.end())
            << "the master is not a member";
    }
}

TEST(HostileInput, DecodersSurviveRandomAndMutatedBytes) {
    zt::test::LogCapture logs;
    Rng rng(20260101);
    std::vector<Bytes> corpus;
    for (int i = 0; i < 64; ++i)
        corpus.push_back(encodeRequest(randomRequest(rng)));
    // Bare values join the requests so that the value decoder, too, starts from input that was
    // once valid.
    for (int i = 0; i < 16; ++i)
        corpus.push_back(encodeValue(randomValue(rng)));
    int decoded = 0;
    for (int i = 0; i < 40000; ++i) {
        Bytes input;
        // A quarter of the inputs are pure noise of 0 to 63 bytes, the rest mutated corpus
        // entries.
        if (i % 4 == 0) {
            input.resize(static_cast<std::size_t>(pick(rng, 64)));
            for (uint8_t& b : input)
                b = static_cast<uint8_t>(rng());
        } else {
            input = mutate(corpus[static_cast<std::size_t>(pick(rng, static_cast<int>(corpus.size())))], rng,
                           corpus);
        }
        // Every input goes to all three decoders, whichever it was made for, so one input can add
        // up to 3.
        decoded += decodeValue(input).ok();
        decoded += decodeRequest(input).ok();
        decoded += decodeServerMessage(input).ok();
    }
    EXPECT_GT(decoded, 0) << "some mutations stay valid, so the decoders were reached beyond the first byte";
}

TEST(HostileInput, TheRoomCoreSurvivesAnythingFromItsPeers) {
    zt::test::LogCapture logs;
    Rng rng(7);
    RoomCore core;
    double now = 0;
    // Four honest members in one room and two more peers that only say hello.
    for (PeerId p = 1; p <= 6; ++p) {
        core.peerConnected(p, now);
        core.handle(p, HelloRequest{kProtocolVersion, "zintar", "1", "p"}, now);
    }
    // The room has to exist before the others ask for a random one.
    core.handle(1, CreateRoomRequest{"named", 8, true, true, {}}, now);
    for (PeerId p = 2; p <= 4; ++p)
        core.handle(p, JoinRandomRoomRequest{}, now);
    // Drops the setup's messages so that `delivered` counts the run alone.
    core.takeOutgoing();

    std::vector<Bytes> corpus;
    for (int i = 0; i < 64; ++i)
        corpus.push_back(encodeRequest(randomRequest(rng)));
    std::size_t delivered = 0;
    for (int i = 0; i < 30000; ++i) {
        now += 1;
        const PeerId peer = 1 + static_cast<PeerId>(pick(rng, 7));  // peer 7 is never connected
        Bytes input;
        // A third each: intact requests that get past the decoder, mutated ones, and noise of 0 to
        // 31 bytes.
        switch (pick(rng, 3)) {
            case 0:
                input = encodeRequest(randomRequest(rng));
                break;
            case 1:
                input = mutate(corpus[static_cast<std::size_t>(pick(rng, static_cast<int>(corpus.size())))],
                               rng, corpus);
                break;
            default:
                input.resize(static_cast<std::size_t>(pick(rng, 32)));
                for (uint8_t& b : input)
                    b = static_cast<uint8_t>(rng());
        }
        core.receive(peer, input, now);
        // About 60 times in the run, and the peer may already be gone.
        if (pick(rng, 500) == 0) core.peerDisconnected(peer, now);
        // Drawn apart from the disconnect above, so it can bring a peer back, greet one that is
        // still connected, or connect peer 7 for the first time.
        if (pick(rng, 500) == 0) {
            core.peerConnected(peer, now);
            core.handle(peer, HelloRequest{kProtocolVersion, "zintar", "1", "again"}, now);
        }
        for (Outgoing& out : core.takeOutgoing()) {
            // Counts receivers, not messages: one message to three peers adds 3.
            delivered += out.to.size();
            // Whatever the core sends must itself decode.
            ASSERT_TRUE(decodeServerMessage(encodeServerMessage(out.message)).ok()) << nameOf(out.message);
        }
        if (i % 100 == 0) expectSoundRooms(core);
    }
    // The last step is 29999, which the check every hundred steps does not cover.
    expectSoundRooms(core);
    EXPECT_GT(delivered, 1000u) << "the run reached the room logic";
}

}  // namespace
}  // namespace zt::net
