/*
 * Produces random numbers from a 64-bit state that nextU32() advances. The integer, float and
 * vector methods all draw from it, so one seed and the same order of calls give the same results.
 * Some methods retry until a draw fits, so the number of draws they use varies.
 */
#include "platform/core/Random.h"

#include <cassert>
#include <cmath>
#include <random>

namespace zt {

namespace {
Random* gRandom = nullptr;
}
void setGlobalRandom(Random* random) {
    gRandom = random;
}

Random& Random::global() {
    // The fixed seed makes runs repeatable while no generator is set.
    static Random fallback(12345);
    return gRandom ? *gRandom : fallback;
}

uint64_t Random::entropySeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32u) ^ device();
}

void Random::seed(uint64_t seed) {
    _state = 0;
    // The increment must be odd for the state to pass through all 2^64 values before repeating.
    _inc = (seed << 1u) | 1u;
    nextU32();
    _state += seed ^ 0x853c49e6748fea9bULL;
    nextU32();
}

uint32_t Random::nextU32() {
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // Rotates right by rot. The mask keeps the left shift under 32: rot 5 gives 27, and rot 0
    // gives 0 where 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((~rot + 1u) & 31u));
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the difference of two ints can overflow int.
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling: no modulo bias.
    const uint32_t threshold = (~span + 1u) % span;
    uint32_t r;
    // The threshold is 2^32 mod span. For span 6 it is 4, so draws 0 to 3 are rejected and the
    // rest divide evenly among six results.
    do {
        r = nextU32();
    } while (r < threshold);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::value() {
    // 24 bits over [0, 2^24] inclusive so that both 0 and 1 can come out.
    const uint32_t r = nextU32() % ((1u << 24) + 1u);
    return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        // Braces fix the evaluation order, so x is drawn before y with every compiler.
        const glm::vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        const glm::vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        const glm::vec3 p = insideUnitSphere();
        const float len2 = glm::dot(p, p);
        // Rejects points within 0.001 of the centre, where dividing by the length would be
        // inaccurate or impossible.
        if (len2 > 1e-6f) return p / std::sqrt(len2);
    }
}

}  // namespace zt
