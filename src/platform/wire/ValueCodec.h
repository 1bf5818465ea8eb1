#pragma once
// The compact binary form of Value (MessagePack with two extension types for vectors and bytes).
// Decoding is meant for bytes from outside: every malformed, truncated, oversized or too deeply nested
// input gives an error message; nothing throws and nothing crashes.
#include "platform/core/Result.h"
#include "platform/wire/Value.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zt::net {

using Bytes = std::vector<uint8_t>;

/// Bounds for decoding untrusted input. The defaults are generous for room traffic and keep the memory
/// that one message can make the decoder allocate to a few megabytes.
/// Bounds on one input; an input over any of them is refused with a message. Each is an upper bound,
/// inclusive; 0 allows none of that thing.
struct DecodeLimits {
    std::size_t maxBytes = 512 * 1024;       ///< the whole input, in bytes
    std::size_t maxDepth = 16;               ///< nesting of arrays and tables, in levels
    std::size_t maxElements = 4096;          ///< one array's elements or one table's entries, in items
    std::size_t maxStringBytes = 64 * 1024;  ///< one string, in bytes
};

/// Appends the encoding of `value` to `out`.
void encodeValue(const Value& value, Bytes& out);
Bytes encodeValue(const Value& value);

/// Decodes exactly one value filling all of `bytes`.
Result<Value> decodeValue(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

}  // namespace zt::net
