/*
 * Lists enabled decals in the render registry and ages them by each frame's delta time.
 */
#include "platform/render/Decal.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/render/RenderRegistry.h"

namespace zt {

void Decal::onEnable() {
    RenderRegistry::instance().decals.add(this);
}
void Decal::onDisable() {
    RenderRegistry::instance().decals.remove(this);
}
void Decal::onFrame() {
    _age += Time::current().deltaTime();
}

float Decal::opacity() const {
    if (_lifetime <= 0 || _fadeTime <= 0) return 1.0f;
    // With lifetime 3 and fade time 0.5, age 2.75 gives 0.25 / 0.5 = 0.5.
    return std::clamp((_lifetime - _age) / _fadeTime, 0.0f, 1.0f);
}

}  // namespace zt
