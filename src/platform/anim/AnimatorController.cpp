/*
 * Builds up the shared animator description and looks things up in it: parameter() and clip()
 * return the controller for chaining, while the look-ups scan in order and return the first match.
 */
#include "platform/anim/AnimatorController.h"

namespace zt {

int AnimatorLayerDef::stateIndex(const std::string& state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

AnimatorController& AnimatorController::parameter(std::string name, ParameterType type, float defaultValue) {
    parameters.push_back({std::move(name), type, defaultValue});
    return *this;
}

// The reference points into the layers vector, so finish one layer before adding the next, which
// may reallocate.
AnimatorLayerDef& AnimatorController::layer(std::string name, float weight, std::vector<std::string> mask) {
    layers.push_back({std::move(name), weight, std::move(mask), {}, {}, {}});
    return layers.back();
}

AnimatorController& AnimatorController::clip(ClipPtr c) {
    if (c) clips[c->name()] = std::move(c);
    return *this;
}

const AnimatorParameter* AnimatorController::findParameter(const std::string& name) const {
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace zt
