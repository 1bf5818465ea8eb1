#pragma once
// The seedable random source. One lives in the Engine (seeded from its config) and game code draws from
// Random::global(); tests seed it for repeatable runs. PCG32: small, fast and identical on every machine.
#include <cstdint>
#include <glm/glm.hpp>

namespace zt {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { this->seed(seed); }
    void seed(uint64_t seed);
    /// A seed from the system's entropy, for runs that must differ from machine to machine and start to
    /// start (a player's game); sims and tests pass a fixed seed instead.
    static uint64_t entropySeed();

    /// The Engine's random source.
    static Random& global();

    uint32_t nextU32();
    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive] (both ends can come out).
    float range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1].
    float value();
    /// Uniform point inside the unit circle (radius <= 1).
    glm::vec2 insideUnitCircle();
    /// Uniform point inside the unit sphere (radius <= 1).
    glm::vec3 insideUnitSphere();
    /// Uniform direction on the unit sphere.
    glm::vec3 onUnitSphere();

  private:
    uint64_t _state = 0;
    uint64_t _inc = 0;
};

}  // namespace zt
