/*
 * Translates values to MessagePack bytes and back without losing their exact type. Encoding walks
 * the value recursively and appends to one byte vector, partly through msgpack's packer and partly
 * by hand, so both must write in strict sequence. Decoding first lets msgpack parse the input
 * under size limits into a per-thread zone, then copies that tree into values that own their data.
 * Failures come back as a Result with a message, including the exceptions msgpack throws.
 */
#include "platform/wire/ValueCodec.h"

#include <fmt/format.h>
#include <msgpack.hpp>

#include <exception>
#include <new>
#include <type_traits>
#include "platform/core/BitCast.h"

namespace zt::net {

namespace {

// Extension type numbers. Plain MessagePack has no fixed-width integers or vectors: a byte and an int
// would decode alike, so the byte travels as an extension too.
constexpr int8_t kExtVec3 = 1;
// Both numbers are part of the wire format: encoder and decoder must agree on them, so changing
// one makes bytes from a peer with the old number undecodable.
constexpr int8_t kExtByte = 2;

/// The output stream msgpack's packer writes to.
struct ByteSink {
    // Refers to the same vector the hand-written parts append to, which is how packer output and
    // direct writes end up in one sequence.
    Bytes& out;
    void write(const char* data, std::size_t size) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
};

// Writes the highest byte first, as MessagePack requires, whatever the machine's own byte order:
// 0x40200000 becomes 40 20 00 00.
void putBigEndian32(Bytes& out, uint32_t bits) {
    out.push_back(static_cast<uint8_t>(bits >> 24));
    out.push_back(static_cast<uint8_t>(bits >> 16));
    out.push_back(static_cast<uint8_t>(bits >> 8));
    out.push_back(static_cast<uint8_t>(bits));
}

// Reading through uint8_t keeps bytes from 0x80 up from being sign-extended, and widening before
// the shift keeps the top byte out of a signed int's sign bit. The caller must have checked that
// four bytes are there.
uint32_t getBigEndian32(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

// msgpack's own float packing turns integral floats into integers, which would change the type a
// receiver sees, so floats are written in their fixed-width forms here.
void putFloat(Bytes& out, float f) {
    // The MessagePack tag for a 32-bit float, followed by its bits: 2.5f is written as ca 40 20 00
    // 00.
    out.push_back(0xca);
    putBigEndian32(out, bitCast<uint32_t>(f));
}

void putDouble(Bytes& out, double d) {
    out.push_back(0xcb);
    const auto bits = bitCast<uint64_t>(d);
    // The high half goes first, so the two 32-bit writes together form one big-endian 64-bit
    // number.
    putBigEndian32(out, static_cast<uint32_t>(bits >> 32));
    putBigEndian32(out, static_cast<uint32_t>(bits));
}

// Takes both the vector and the packer that writes into it. Mixing them works because the packer
// hands its bytes to the sink at once and holds none back.
void encode(const Value& value, Bytes& out, msgpack::packer<ByteSink>& pk) {
    value.visit([&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
            pk.pack_nil();
        } else if constexpr (std::is_same_v<T, bool>) {
            v ? pk.pack_true() : pk.pack_false();
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            // The header announces one byte of payload, so exactly one must follow. Byte 5 becomes
            // d4 02 05, while an int 5 is just 05.
            pk.pack_ext(1, kExtByte);
            const auto b = static_cast<char>(v);
            pk.pack_ext_body(&b, 1);
        } else if constexpr (std::is_same_v<T, int32_t>) {
            // The packer picks the shortest integer form that fits, so the width is not kept on
            // the wire; convert turns every integer back into an int32_t.
            pk.pack_int32(v);
        } else if constexpr (std::is_same_v<T, float>) {
            putFloat(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
            putDouble(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            pk.pack_str(static_cast<uint32_t>(v.size()));
            pk.pack_str_body(v.data(), static_cast<uint32_t>(v.size()));
        } else if constexpr (std::is_same_v<T, Vec3>) {
            // The 12 announced here must equal the three 4-byte floats written below, or the
            // decoder would read whatever follows at the wrong place.
            pk.pack_ext(12, kExtVec3);
            putBigEndian32(out, bitCast<uint32_t>(v.x));
            putBigEndian32(out, bitCast<uint32_t>(v.y));
            putBigEndian32(out, bitCast<uint32_t>(v.z));
        } else if constexpr (std::is_same_v<T, ValueArray>) {
            // Only the element count is written here; the elements follow with no end marker, so
            // each must encode to exactly one MessagePack object.
            pk.pack_array(static_cast<uint32_t>(v.size()));
            for (const Value& element : v)
                encode(element, out, pk);
        } else {
            static_assert(std::is_same_v<T, ValueTable>);
            pk.pack_map(static_cast<uint32_t>(v.size()));
            for (const auto& [key, element] : v) {
                pk.pack_str(static_cast<uint32_t>(key.size()));
                pk.pack_str_body(key.data(), static_cast<uint32_t>(key.size()));
                encode(element, out, pk);
            }
        }
    });
}

/// Converts a parsed object. Depth is already bounded by the parser's limit; it is checked again here
/// so this recursion stays bounded whatever the parser does.
Result<Value> convert(const msgpack::object& o, std::size_t depth, const DecodeLimits& limits) {
    using Fail = Result<Value>;
    // The outermost value has depth 0, so with a limit of 16 an int inside 16 nested arrays
    // passes, and inside 17 it is refused.
    if (depth > limits.maxDepth) return Fail::failure("nesting too deep");
    switch (o.type) {
        case msgpack::type::NIL:
            return Value();
        case msgpack::type::BOOLEAN:
            return Value(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            // Checked before the cast, which would otherwise wrap: 2147483647 passes, 2147483648
            // is refused.
            if (o.via.u64 > static_cast<uint64_t>(INT32_MAX)) {
                return Fail::failure(fmt::format("integer {} does not fit 32 bits", o.via.u64));
            }
            return Value(static_cast<int32_t>(o.via.u64));
        case msgpack::type::NEGATIVE_INTEGER:
            if (o.via.i64 < INT32_MIN) {
                return Fail::failure(fmt::format("integer {} does not fit 32 bits", o.via.i64));
            }
            return Value(static_cast<int32_t>(o.via.i64));
        case msgpack::type::FLOAT32:
            // msgpack holds both float widths in a double. Narrowing one that arrived as 32 bits
            // gives back the same number.
            return Value(static_cast<float>(o.via.f64));
        case msgpack::type::FLOAT64:
            return Value(o.via.f64);
        case msgpack::type::STR:
            // The copy is needed because the parsed object only points at its characters, and the
            // zone is cleared by the next decode. Passing the size keeps embedded zero bytes.
            return Value(std::string(o.via.str.ptr, o.via.str.size));
        case msgpack::type::EXT: {
            const msgpack::object_ext& ext = o.via.ext;
            // The size test guards the read of the payload. A known type with the wrong size falls
            // through to the unknown extension failure.
            if (ext.type() == kExtByte && ext.size == 1) {
                return Value::byte(static_cast<uint8_t>(ext.data()[0]));
            }
            if (ext.type() == kExtVec3 && ext.size == 12) {
                const char* p = ext.data();
                return Value(Vec3{bitCast<float>(getBigEndian32(p)), bitCast<float>(getBigEndian32(p + 4)),
                                  bitCast<float>(getBigEndian32(p + 8))});
            }
            return Fail::failure(fmt::format("unknown extension type {} of {} bytes", ext.type(), ext.size));
        }
        case msgpack::type::ARRAY: {
            ValueArray array;
            // The parser has already refused counts above maxElements, so a forged count cannot
            // make this reserve more than that.
            array.reserve(o.via.array.size);
            for (uint32_t i = 0; i < o.via.array.size; ++i) {
                Result<Value> element = convert(o.via.array.ptr[i], depth + 1, limits);
                if (!element) return element;
                array.push_back(std::move(element).value());
            }
            return Value(std::move(array));
        }
        case msgpack::type::MAP: {
            ValueTable table;
            for (uint32_t i = 0; i < o.via.map.size; ++i) {
                const msgpack::object_kv& kv = o.via.map.ptr[i];
                // The key's type must be known before its string fields are read, since they share
                // a union with the other kinds.
                if (kv.key.type != msgpack::type::STR) return Fail::failure("table key is not a string");
                std::string key(kv.key.via.str.ptr, kv.key.via.str.size);
                // Without this test set would quietly let the last duplicate win. Incoming keys
                // may be in any order, as set sorts them.
                if (table.contains(key)) return Fail::failure(fmt::format("duplicate table key \"{}\"", key));
                Result<Value> element = convert(kv.val, depth + 1, limits);
                if (!element) return element;
                table.set(std::move(key), std::move(element).value());
            }
            return Value(std::move(table));
        }
        case msgpack::type::BIN:
            return Fail::failure("binary data is not a value type");
    }
    return Fail::failure("unknown type");
}

}  // namespace

void encodeValue(const Value& value, Bytes& out) {
    // Declared before the packer, which keeps a reference to it. Existing contents of the output
    // stay, so a caller can write a header first.
    ByteSink sink{out};
    msgpack::packer<ByteSink> pk(sink);
    encode(value, out, pk);
}

Bytes encodeValue(const Value& value) {
    Bytes out;
    encodeValue(value, out);
    return out;
}

Result<Value> decodeValue(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
    using Fail = Result<Value>;
    if (bytes.empty()) return Fail::failure("empty input");
    if (bytes.size() > limits.maxBytes) {
        return Fail::failure(
            fmt::format("input of {} bytes is over the limit of {}", bytes.size(), limits.maxBytes));
    }
    // Extension payloads are at most 12 bytes; binary data is never valid.
    const msgpack::unpack_limit unpackLimit(limits.maxElements, limits.maxElements, limits.maxStringBytes, 0,
                                            16, limits.maxDepth);
    // The parsed tree lives in a zone that each call reuses: its first chunk stays allocated, so a
    // message of a few kilobytes, which is every message of a match, costs the parser no allocation.
    // Cleared before use rather than after, so a parse that threw leaves nothing behind for long.
    thread_local msgpack::zone zone;
    // Ends the life of the previous call's tree. Values returned earlier are unaffected, because
    // convert copied everything out of it.
    zone.clear();
    try {
        std::size_t offset = 0;
        const msgpack::object parsed = msgpack::unpack(zone, reinterpret_cast<const char*>(bytes.data()),
                                                       bytes.size(), offset, nullptr, nullptr, unpackLimit);
        // The parser stops after the first complete value and leaves the offset there: for the
        // bytes 05 06 it is 1, so one byte is left and the input is refused.
        if (offset != bytes.size()) {
            return Fail::failure(fmt::format("{} bytes left after the value", bytes.size() - offset));
        }
        // Converting inside the try block means that running out of memory while copying also ends
        // as a failure.
        return convert(parsed, 0, limits);
    } catch (const msgpack::insufficient_bytes&) {
        return Fail::failure("truncated input");
    } catch (const msgpack::size_overflow& e) {
        return Fail::failure(fmt::format("over a size limit ({})", e.what()));
    } catch (const msgpack::parse_error& e) {
        return Fail::failure(fmt::format("malformed input ({})", e.what()));
    } catch (const std::bad_alloc&) {
        return Fail::failure("out of memory while decoding");
    } catch (const std::exception& e) {
        // This handler has to stay last: the exceptions above derive from std::exception too and
        // would lose their own messages.
        return Fail::failure(fmt::format("cannot decode ({})", e.what()));
    }
}

}  // namespace zt::net
