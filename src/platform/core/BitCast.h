#pragma once
// std::bit_cast where the standard library has it; the same by a byte copy where it does not yet (the
// WebAssembly toolchain's library).
#include <bit>
#include <cstring>
#include <type_traits>

namespace zt {

template <typename To, typename From>
To bitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
#ifdef __cpp_lib_bit_cast
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

}  // namespace zt
