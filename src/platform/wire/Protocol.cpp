/*
 * Converts messages between their C++ structs and the Value arrays that travel as bytes. Both
 * directions walk a struct's `fields` list: toField builds a Value from each member by its static
 * type, and fromField reverses that, checking the type that arrived. On the way in, the bytes
 * become a Value, the int in slot 0 picks the variant alternative, and readFields fills that
 * struct from slot 1 on. Bad input comes back as a failed Result, whose text gains a position
 * prefix as it passes up through elements and fields.
 */
#include "platform/wire/Protocol.h"

#include <fmt/format.h>

#include <array>
#include <type_traits>
#include <utility>

namespace zt::net {

namespace {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// True when T has a static `fields` that accepts an object and a visitor; toField and fromField
// then treat T as a nested array of its fields.
template <typename T>
constexpr bool isStruct = requires(T& t) {
    T::fields(t, [](auto&) {});
};

// Number of values of each enum on the wire, for range checks.
constexpr uint8_t enumCount(Receivers) {
    // The argument only selects the overload. The result is an exclusive bound in fromField, so 0
    // to 2 pass here and 3 is refused; an enumerator added without raising it would encode but
    // fail to decode.
    return 3;
}
constexpr uint8_t enumCount(EventCaching) {
    return 3;
}
constexpr uint8_t enumCount(RpcTarget) {
    return 2;
}
constexpr uint8_t enumCount(DisconnectCause) {
    return kDisconnectCauseCount;
}
constexpr uint8_t enumCount(Operation) {
    return kOperationCount;
}

// Declared ahead because structToArray and toField call each other for nested structs.
template <typename T>
Value toField(const T& field);

template <typename T>
ValueArray structToArray(const T& s) {
    ValueArray out;
    T::fields(s, [&out](const auto& f) { out.push_back(toField(f)); });
    return out;
}

template <typename T>
Value toField(const T& field) {
    if constexpr (std::is_same_v<T, uint8_t>) {
        return Value::byte(field);
    } else if constexpr (std::is_enum_v<T>) {
        return Value::byte(static_cast<uint8_t>(field));
    } else if constexpr (IsOptional<T>::value) {
        // An empty optional still takes its slot, as nil, because the reader finds fields by
        // position alone.
        return field ? toField(*field) : Value();
    } else if constexpr (isStruct<T>) {
        return Value(structToArray(field));
    } else if constexpr (IsVector<T>::value && !std::is_same_v<T, ValueArray>) {
        // Typed vectors convert element by element, so a list of ViewRecords becomes an array of
        // [viewId, values] arrays. A ValueArray falls through to the last branch and is wrapped
        // whole.
        ValueArray out;
        out.reserve(field.size());
        for (const auto& element : field)
            out.push_back(toField(element));
        return Value(std::move(out));
    } else {
        return Value(field);
    }
}

std::string typeMismatch(ValueType expected, const Value& got) {
    return fmt::format("expected {}, got {}", toString(expected), toString(got.type()));
}

template <typename T>
bool readStruct(Value& v, T& out, std::string& error);

/// Reads one field from its value, moving the contents out (the value is spent); on failure leaves a
/// message in `error`.
template <typename T>
bool fromField(Value& v, T& out, std::string& error) {
    // `held` is what `v.as` returned, null when `v` holds another type, so one test covers both
    // the type check and the read.
    auto take = [&](ValueType type, auto* held) {
        if (!held) {
            error = typeMismatch(type, v);
            return false;
        }
        out = std::move(*held);
        return true;
    };
    if constexpr (std::is_same_v<T, Value>) {
        out = std::move(v);
        return true;
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return take(ValueType::byte, v.as<uint8_t>());
    } else if constexpr (std::is_enum_v<T>) {
        const uint8_t* b = v.as<uint8_t>();
        if (!b) {
            error = typeMismatch(ValueType::byte, v);
            return false;
        }
        // Checked before the cast so that a number without an enumerator is never stored: a
        // Receivers byte of 3 meets a count of 3 and is refused.
        if (*b >= enumCount(T{})) {
            error = fmt::format("enumeration value {} out of range", *b);
            return false;
        }
        out = static_cast<T>(*b);
        return true;
    } else if constexpr (IsOptional<T>::value) {
        // Here nil means unset and is no type error: [10, nil, false] decodes to a
        // SetRoomFlagsRequest with `open` unset and `visible` false.
        if (v.isNil()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!fromField(v, inner, error)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (isStruct<T>) {
        return readStruct(v, out, error);
    } else if constexpr (IsVector<T>::value && !std::is_same_v<T, ValueArray>) {
        ValueArray* a = v.as<ValueArray>();
        if (!a) {
            error = typeMismatch(ValueType::array, v);
            return false;
        }
        out.clear();
        out.reserve(a->size());
        for (std::size_t i = 0; i < a->size(); ++i) {
            typename T::value_type element{};
            if (!fromField((*a)[i], element, error)) {
                error = fmt::format("element {}: {}", i, error);
                return false;
            }
            out.push_back(std::move(element));
        }
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        return take(ValueType::boolean, v.as<bool>());
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return take(ValueType::int32, v.as<int32_t>());
    } else if constexpr (std::is_same_v<T, double>) {
        return take(ValueType::float64, v.as<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
        return take(ValueType::string, v.as<std::string>());
    } else if constexpr (std::is_same_v<T, ValueArray>) {
        return take(ValueType::array, v.as<ValueArray>());
    } else if constexpr (std::is_same_v<T, ValueTable>) {
        return take(ValueType::table, v.as<ValueTable>());
    } else {
        // The condition depends on T, so it fires only when this branch is instantiated, turning
        // an unsupported field type into a compile error.
        static_assert(!sizeof(T), "field type without a wire form");
    }
}

/// Reads the fields of `out` from `a[first]`, `a[first + 1]`, ...; the array must hold exactly them.
template <typename T>
bool readFields(ValueArray& a, std::size_t first, T& out, std::string& error) {
    std::size_t index = first;
    T::fields(out, [&](auto& f) {
        // The visitor cannot break off the walk over `fields`, so after the first failure the
        // remaining calls do nothing. This makes an empty `error` a precondition: text left in it
        // by a caller would skip the fields and report failure.
        if (!error.empty()) return;
        // A missing slot is not read but is still counted, so without an error `index` ends at
        // `first` plus the number of declared fields, as the length check below needs.
        if (index < a.size() && !fromField(a[index], f, error)) {
            error = fmt::format("field {}: {}", index - first, error);
        }
        ++index;
    });
    if (!error.empty()) return false;
    // Catches arrays that are too short as well as too long. A JoinRoomRequest sent as [5, name]
    // has size 2 while `index` ends at 3, which gives "1 fields where 2 belong".
    if (index != a.size()) {
        error = fmt::format("{} fields where {} belong", a.size() - first, index - first);
        return false;
    }
    return true;
}

template <typename T>
bool readStruct(Value& v, T& out, std::string& error) {
    ValueArray* a = v.as<ValueArray>();
    if (!a) {
        error = typeMismatch(ValueType::array, v);
        return false;
    }
    // A nested struct carries no kind, so its fields start at slot 0, matching structToArray.
    return readFields(*a, 0, out, error);
}

template <typename Variant>
Value variantToValue(const Variant& message) {
    return std::visit(
        [](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            // The kind must come first, since parsing picks the struct from it before reading
            // anything else: a PingRequest becomes [2, clientTimeMs].
            ValueArray out{Value(M::kind)};
            M::fields(m, [&out](const auto& f) { out.push_back(toField(f)); });
            return Value(std::move(out));
        },
        message);
}

template <typename Variant, std::size_t... I>
Result<Variant> parseKind(int32_t kind, ValueArray& a, std::index_sequence<I...>) {
    std::optional<Result<Variant>> result;
    // The pointer argument only carries the type M and is never dereferenced. Returning true means
    // that the kind matched, even when the fields were bad; that ends the fold below and keeps the
    // specific error from being replaced by "unknown message kind".
    auto tryOne = [&]<typename M>(M*) {
        if (M::kind != kind) return false;
        M m;
        std::string error;
        if (readFields(a, 1, m, error)) {
            result.emplace(Variant(std::move(m)));
        } else {
            result.emplace(Result<Variant>::failure(fmt::format("message kind {}: {}", kind, error)));
        }
        return true;
    };
    (tryOne(static_cast<std::variant_alternative_t<I, Variant>*>(nullptr)) || ...);
    if (!result) return Result<Variant>::failure(fmt::format("unknown message kind {}", kind));
    return std::move(*result);
}

template <typename Variant>
Result<Variant> variantFromValue(Value& value) {
    ValueArray* a = value.as<ValueArray>();
    // The empty check guards the read of slot 0 and also keeps `a.size() - first` in readFields
    // from wrapping below zero.
    if (!a || a->empty()) return Result<Variant>::failure("a message is a non-empty array");
    const int32_t* kind = (*a)[0].as<int32_t>();
    if (!kind) return Result<Variant>::failure("the message kind is not an int");
    return parseKind<Variant>(*kind, *a, std::make_index_sequence<std::variant_size_v<Variant>>{});
}

template <typename Variant>
Result<Variant> decodeVariant(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    Result<Value> value = decodeValue(bytes, limits);
    if (!value) return Result<Variant>::failure(value.error());
    return variantFromValue<Variant>(value.value());  // the decoded value is ours to spend
}

// nameOf indexes this by the variant's index, not by kind, so the order must follow the
// alternatives in Request: JoinOrCreateRoomRequest has kind 15 but index 14. The compiler checks
// only that there are not too many names; a missing one would leave an empty name at the end.
constexpr std::array<std::string_view, std::variant_size_v<Request>> kRequestNames = {
    "HelloRequest",
    "PingRequest",
    "JoinRandomRoomRequest",
    "CreateRoomRequest",
    "JoinRoomRequest",
    "LeaveRoomRequest",
    "SetNicknameRequest",
    "SetRoomPropertiesRequest",
    "SetMemberPropertiesRequest",
    "SetRoomFlagsRequest",
    "RaiseEventRequest",
    "ViewRecordsRequest",
    "RpcRequest",
    "DisconnectMemberRequest",
    "JoinOrCreateRoomRequest",
    "CreatePrivateRoomRequest",
    "JoinByCodeRequest",
    "RemoveMemberRequest"};

// Follows the order of the ServerMessage alternatives in the same way.
constexpr std::array<std::string_view, std::variant_size_v<ServerMessage>> kServerMessageNames = {
    "WelcomeMessage",
    "PongMessage",
    "OperationFailedMessage",
    "JoinedMessage",
    "LeftRoomMessage",
    "MemberEnteredMessage",
    "MemberLeftMessage",
    "RoomPropertiesChangedMessage",
    "RoomFlagsChangedMessage",
    "MemberChangedMessage",
    "EventMessage",
    "ViewRecordsMessage",
    "RpcMessage",
    "DisconnectMessage",
    "RedirectMessage",
    "RoomCodeMessage"};

}  // namespace

Value toValue(const Request& request) {
    return variantToValue(request);
}
Value toValue(const ServerMessage& message) {
    return variantToValue(message);
}

Result<Request> requestFromValue(const Value& value) {
    // Parsing moves strings and containers out of its input, so it works on a copy and the
    // caller's value stays intact.
    Value copy = value;
    return variantFromValue<Request>(copy);
}
Result<ServerMessage> serverMessageFromValue(const Value& value) {
    Value copy = value;
    return variantFromValue<ServerMessage>(copy);
}

Bytes encodeRequest(const Request& request) {
    return encodeValue(toValue(request));
}
Bytes encodeServerMessage(const ServerMessage& message) {
    return encodeValue(toValue(message));
}

Result<Request> decodeRequest(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    return decodeVariant<Request>(bytes, limits);
}
Result<ServerMessage> decodeServerMessage(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    return decodeVariant<ServerMessage>(bytes, limits);
}

// Reliable is the default, so a newly added request is sent reliably unless it is named here.
Delivery deliveryOf(const Request& request) {
    return std::holds_alternative<ViewRecordsRequest>(request) ? Delivery::unreliableSequenced
                                                               : Delivery::reliable;
}
Delivery deliveryOf(const ServerMessage& message) {
    return std::holds_alternative<ViewRecordsMessage>(message) ? Delivery::unreliableSequenced
                                                               : Delivery::reliable;
}

std::string_view nameOf(const Request& request) {
    return kRequestNames[request.index()];
}
std::string_view nameOf(const ServerMessage& message) {
    return kServerMessageNames[message.index()];
}

}  // namespace zt::net
