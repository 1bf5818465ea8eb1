#pragma once
// Camera-facing particles emitted in bursts (muzzle flash, sparks, smoke). Particles live in world space
// and are simulated in the emitter's frame tick, so counts and positions are the same with or without a
// display. Each emitter draws from its own random source and leaves the game's random stream alone.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Random.h"

namespace zt {

struct ParticleSettings {
    float lifetimeMin = 0.3f, lifetimeMax = 0.6f;  ///< seconds
    float speedMin = 1.0f, speedMax = 2.0f;        ///< metres per second along the emission direction
    float coneAngle = 25.0f;                       ///< degrees around the object's forward
    float sizeStart = 0.1f, sizeEnd = 0.05f;       ///< metres
    glm::vec4 colorStart{1}, colorEnd{1, 1, 1, 0};
    glm::vec3 gravity{0};      ///< metres per second squared
    float drag = 0.0f;         ///< fraction of speed lost per second
    bool additive = false;     ///< additive blending (flashes, sparks)
    float startOffset = 0.0f;  ///< metres ahead of the object a particle starts
    std::size_t maxParticles = 256;
};

struct Particle {
    glm::vec3 position{0};
    glm::vec3 velocity{0};
    float age = 0, lifetime = 1;
    float size(const ParticleSettings& s) const {
        return s.sizeStart + (s.sizeEnd - s.sizeStart) * (age / lifetime);
    }
    glm::vec4 color(const ParticleSettings& s) const {
        return glm::mix(s.colorStart, s.colorEnd, age / lifetime);
    }
};

class ParticleEmitter : public Component {
  public:
    ParticleEmitter() = default;
    explicit ParticleEmitter(ParticleSettings settings) : _settings(settings) {}

    ParticleSettings& settings() { return _settings; }
    const ParticleSettings& settings() const { return _settings; }
    void settings(const ParticleSettings& value) { _settings = value; }

    /// Emits `count` particles at once from the object's drawn pose (GameObject::drawnToWorld), along its
    /// forward within the cone.
    void emit(int count);
    void clear() { _particles.clear(); }
    std::size_t particleCount() const { return _particles.size(); }
    const std::vector<Particle>& particles() const { return _particles; }

    /// Presets for the game's effects.
    static ParticleSettings muzzleFlash();
    static ParticleSettings sparks();
    static ParticleSettings smoke();

  protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

  private:
    ParticleSettings _settings;
    std::vector<Particle> _particles;
    Random _random{0x9e3779b97f4a7c15ull};
};

}  // namespace zt
