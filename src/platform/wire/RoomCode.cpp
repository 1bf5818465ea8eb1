/*
 * Makes, checks and tidies private room codes; normalise and isCode share one alphabet test, and
 * generate feeds random bits to fromBits.
 */
#include "platform/wire/RoomCode.h"

#include <random>

namespace zt::net::room_code {

static_assert(kAlphabet.size() == 32, "five bits a character");

bool isCode(std::string_view code) {
    if (code.size() != kLength) return false;
    for (char c : code)
        if (kAlphabet.find(c) == std::string_view::npos) return false;
    return true;
}

std::optional<std::string> normalise(std::string_view typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-' || c == '\t') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        code.push_back(c);
        // Separators are skipped before counting, so "ab-cd 23" gives "ABCD23", while overlong
        // input stops at the seventh kept character.
        if (code.size() > kLength) return std::nullopt;
    }
    if (!isCode(code)) return std::nullopt;
    return code;
}

std::string fromBits(uint32_t bits) {
    std::string code(kLength, ' ');
    for (std::size_t i = 0; i < kLength; ++i) {
        // The lowest five bits give the first character: 33 spells "BBAAAA".
        code[i] = kAlphabet[bits & 31u];
        bits >>= 5;
    }
    return code;
}

std::string generate() {
    // std::random_device reads the kernel's source here: unpredictable, unlike the core's seeded names.
    static thread_local std::random_device device;
    // Of the 32 bits drawn, the top two go unused.
    return fromBits(device());
}

}  // namespace zt::net::room_code
