/*
 * Converts match events to and from the value trees sent over the network. Spawn travels as a
 * table with an "id" and a "data" array; the other events are flat int arrays whose element order
 * is their only schema. The int decoders pass through decodeInts() and leadingInts(), which check
 * shape, length and element types before a struct is built. Malformed content comes back as a
 * failed Result with a reason. Each encode() and its decoder must keep the same element order.
 */
#include "network/contract/MatchEventCodec.h"

#include <fmt/format.h>
#include <array>
#include <cmath>
#include <optional>

namespace zt::matchevents {

using net::Value;
using net::ValueArray;
using net::ValueTable;

namespace {

template <typename T>
Result<T> refuse(std::string error) {
    return Result<T>::failure(std::move(error));
}

/// The first N elements of an array content as ints; extra elements are allowed.
template <std::size_t N>
std::optional<std::array<int32_t, N>> leadingInts(const Value& content, std::string& error) {
    // `error` is written only on failure, and names the first thing found wrong. With N = 2, [5]
    // gives "1 elements, 2 needed", while [5, 6, 7] yields {5, 6}.
    const ValueArray* array = content.as<ValueArray>();
    if (!array) {
        error = fmt::format("content is {}, not a value array", net::toString(content.type()));
        return std::nullopt;
    }
    if (array->size() < N) {
        error = fmt::format("{} elements, {} needed", array->size(), N);
        return std::nullopt;
    }
    std::array<int32_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const int32_t* v = (*array)[i].as<int32_t>();
        if (!v) {
            error = fmt::format("element {} is {}, not an int", i, net::toString((*array)[i].type()));
            return std::nullopt;
        }
        out[i] = *v;
    }
    return out;
}

// `make` runs only once all N ints are present, so the callers' lambdas can index up to N - 1
// without checks.
template <typename T, std::size_t N, typename Make>
Result<T> decodeInts(const Value& content, Make make) {
    std::string error;
    auto ints = leadingInts<N>(content, error);
    if (!ints) return refuse<T>(std::move(error));
    return make(*ints);
}

ValueArray ints(std::initializer_list<int32_t> values) {
    ValueArray out;
    out.reserve(values.size());
    for (int32_t v : values)
        out.emplace_back(v);
    return out;
}

}  // namespace

// The id is written twice: under "id", the entry spawnFilter() also builds, and as the last data
// element, the one decodeSpawn() reads. A new data element belongs at the end, since the decoder
// reads by position and accepts extra ones.
Value encode(const Spawn& e) {
    ValueArray data;
    data.emplace_back(net::Vec3{e.position.x, e.position.y, e.position.z});
    data.emplace_back(e.team);
    data.emplace_back(e.viewId);
    data.emplace_back(e.maxHealth);
    data.emplace_back(e.nickname);
    data.emplace_back(e.id);
    return Value(ValueTable{{"id", Value(e.id)}, {"data", Value(std::move(data))}});
}

Value encode(const SetTeam& e) {
    return Value(ints({e.team, e.actor}));
}
Value encode(const KillerInfo& e) {
    return Value(ints({e.shooterId, e.deathId}));
}
Value encode(const GetKD& e) {
    return Value(ints({e.characterId}));
}
Value encode(const SetKD& e) {
    return Value(ints({e.askerActor, e.characterId, e.kills, e.deaths}));
}
Value encode(const Destroy& e) {
    return Value(ints({e.viewId}));
}
Value encode(const InitializeWeapon& e) {
    return Value(ints({e.weaponIndex, e.characterId}));
}

// Must use the same key and int type as the "id" entry of an encoded Spawn.
Value spawnFilter(int32_t characterId) {
    return Value(ValueTable{{"id", Value(characterId)}});
}

Result<Spawn> decodeSpawn(const Value& content) {
    const ValueTable* table = content.as<ValueTable>();
    if (!table)
        return refuse<Spawn>(fmt::format("content is {}, not a table", net::toString(content.type())));
    const Value* dataValue = table->find("data");
    if (!dataValue) return refuse<Spawn>("no \"data\" entry");
    const ValueArray* data = dataValue->as<ValueArray>();
    if (!data) return refuse<Spawn>("\"data\" is not a value array");
    // Checked before the indexing below, which reaches element 5.
    if (data->size() < 6)
        return refuse<Spawn>(fmt::format("\"data\" has {} elements, 6 needed", data->size()));
    const net::Vec3* position = (*data)[0].as<net::Vec3>();
    const int32_t* team = (*data)[1].as<int32_t>();
    const int32_t* viewId = (*data)[2].as<int32_t>();
    const int32_t* maxHealth = (*data)[3].as<int32_t>();
    const std::string* nickname = (*data)[4].as<std::string>();
    const int32_t* id = (*data)[5].as<int32_t>();
    // as() gives null for an element of another type, so one test covers all six before they are
    // dereferenced.
    if (!position || !team || !viewId || !maxHealth || !nickname || !id)
        return refuse<Spawn>("\"data\" elements are not vector, int, int, int, string, int");
    // A NaN or infinite coordinate has the right type and would pass the check above.
    if (!std::isfinite(position->x) || !std::isfinite(position->y) || !std::isfinite(position->z))
        return refuse<Spawn>("the position is not finite");
    // The id comes first in the struct but last in the data.
    return Spawn{*id, {position->x, position->y, position->z}, *team, *viewId, *maxHealth, *nickname};
}

// The braces fill the struct by position, so its fields have to be declared in the order encode()
// writes them; the same holds for the decoders below.
Result<SetTeam> decodeSetTeam(const Value& content) {
    return decodeInts<SetTeam, 2>(content, [](const auto& v) { return SetTeam{v[0], v[1]}; });
}
Result<KillerInfo> decodeKillerInfo(const Value& content) {
    return decodeInts<KillerInfo, 2>(content, [](const auto& v) { return KillerInfo{v[0], v[1]}; });
}
Result<GetKD> decodeGetKD(const Value& content) {
    return decodeInts<GetKD, 1>(content, [](const auto& v) { return GetKD{v[0]}; });
}
// [2, 15, 3, 1] reads as asker 2, character 15, 3 kills and 1 death.
Result<SetKD> decodeSetKD(const Value& content) {
    return decodeInts<SetKD, 4>(content, [](const auto& v) { return SetKD{v[0], v[1], v[2], v[3]}; });
}
Result<Destroy> decodeDestroy(const Value& content) {
    return decodeInts<Destroy, 1>(content, [](const auto& v) { return Destroy{v[0]}; });
}
Result<InitializeWeapon> decodeInitializeWeapon(const Value& content) {
    // The weapon index comes before the character id; swapping two ints would go unnoticed by the
    // type checks.
    return decodeInts<InitializeWeapon, 2>(content, [](const auto& v) {
        return InitializeWeapon{v[0], v[1]};
    });
}

}  // namespace zt::matchevents
