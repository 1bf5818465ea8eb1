/*
 * Registers enabled directional lights and holds the shared render settings.
 */
#include "platform/render/Lighting.h"

#include "platform/render/RenderRegistry.h"

namespace zt {

DirectionalLight* DirectionalLight::main() {
    const auto& items = RenderRegistry::instance().lights.items();
    // The front of the registry's list is the main light; later ones do not replace it.
    return items.empty() ? nullptr : items.front();
}

void DirectionalLight::onEnable() {
    RenderRegistry::instance().lights.add(this);
}
void DirectionalLight::onDisable() {
    RenderRegistry::instance().lights.remove(this);
}

RenderSettings& RenderSettings::current() {
    // Created on first use and shared by all callers.
    static RenderSettings settings;
    return settings;
}

}  // namespace zt
