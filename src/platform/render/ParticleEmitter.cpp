/*
 * Spawns particles at the emitter's drawn pose and moves them in world space, so those in flight
 * don't follow the object. emit() appends particles with random directions, speeds and lifetimes;
 * onFrame() ages and moves them and drops the expired ones. Disabling the emitter discards
 * whatever is still in flight. The presets start from the default settings and change only some of
 * them.
 */
#include "platform/render/ParticleEmitter.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderRegistry.h"

namespace zt {

void ParticleEmitter::onEnable() {
    RenderRegistry::instance().emitters.add(this);
}
void ParticleEmitter::onDisable() {
    RenderRegistry::instance().emitters.remove(this);
    _particles.clear();
}

void ParticleEmitter::emit(int count) {
    const GameObject* o = gameObject();
    if (!o || count <= 0) return;
    // From where the emitter is drawn, so a flash leaves the muzzle of the gun as the player sees it.
    const glm::vec3 origin = o->drawnPosition();
    const glm::quat rot = o->drawnRotation();
    const float cone = glm::radians(_settings.coneAngle);
    for (int i = 0; i < count; ++i) {
        // Particles stay in emission order, so the front one is the oldest. With a limit of 16,
        // the 17th particle displaces the first.
        if (_particles.size() >= _settings.maxParticles) _particles.erase(_particles.begin());
        // A direction inside the cone: uniform azimuth, polar angle up to `cone`.
        const float azimuth = _random.range(0.0f, 6.2831853f);
        // The square root spreads directions evenly over the cone instead of crowding them at its
        // axis: a random value of 0.25 gives half the cone angle, not a quarter.
        const float polar = cone * std::sqrt(_random.value());
        const glm::vec3 local(std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                              std::cos(polar));
        const glm::vec3 dir = rot * local;
        Particle p;
        p.position = origin + dir * _settings.startOffset;
        p.velocity = dir * _random.range(_settings.speedMin, _settings.speedMax);
        // The floor keeps age / lifetime from dividing by zero when the settings allow a zero
        // lifetime.
        p.lifetime = std::max(0.01f, _random.range(_settings.lifetimeMin, _settings.lifetimeMax));
        _particles.push_back(p);
    }
}

void ParticleEmitter::onFrame() {
    const float dt = Time::current().deltaTime();
    // Clamped at zero because a long frame with strong drag would otherwise reverse the motion. A
    // drag of 1.5 over 0.1 s keeps 0.85 of the velocity.
    const float keep = std::max(0.0f, 1.0f - _settings.drag * dt);
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity = p.velocity * keep + _settings.gravity * dt;
        // Uses the velocity just updated, so drag and gravity already act on this frame's
        // movement.
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

ParticleSettings ParticleEmitter::muzzleFlash() {
    ParticleSettings s;
    s.lifetimeMin = 0.04f;
    s.lifetimeMax = 0.07f;
    s.speedMin = 0.2f;
    s.speedMax = 0.5f;
    s.coneAngle = 10.0f;
    s.sizeStart = 0.22f;
    s.sizeEnd = 0.12f;
    s.colorStart = {1.0f, 0.85f, 0.4f, 1.0f};
    s.colorEnd = {1.0f, 0.45f, 0.1f, 0.0f};
    s.additive = true;
    s.startOffset = 0.05f;
    s.maxParticles = 16;
    return s;
}

ParticleSettings ParticleEmitter::sparks() {
    ParticleSettings s;
    s.lifetimeMin = 0.15f;
    s.lifetimeMax = 0.4f;
    s.speedMin = 2.0f;
    s.speedMax = 5.0f;
    s.coneAngle = 60.0f;
    s.sizeStart = 0.04f;
    s.sizeEnd = 0.01f;
    s.colorStart = {1.0f, 0.9f, 0.5f, 1.0f};
    s.colorEnd = {1.0f, 0.4f, 0.1f, 0.0f};
    s.gravity = {0, -9.81f, 0};
    s.additive = true;
    s.maxParticles = 64;
    return s;
}

ParticleSettings ParticleEmitter::smoke() {
    ParticleSettings s;
    s.lifetimeMin = 0.8f;
    s.lifetimeMax = 1.5f;
    s.speedMin = 0.3f;
    s.speedMax = 0.8f;
    s.coneAngle = 35.0f;
    s.sizeStart = 0.08f;
    s.sizeEnd = 0.4f;
    s.colorStart = {0.55f, 0.55f, 0.55f, 0.6f};
    s.colorEnd = {0.7f, 0.7f, 0.7f, 0.0f};
    // The upward pull makes smoke rise, while the drag below slows its initial burst.
    s.gravity = {0, 0.4f, 0};
    s.drag = 1.5f;
    s.maxParticles = 64;
    return s;
}

}  // namespace zt
