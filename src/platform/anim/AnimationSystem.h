#pragma once
// The animation service: in the engine's animation pass it updates every enabled Animator on an active
// object, in the order they were enabled, by the frame's (scaled) delta time. Add it to the engine once:
//   engine.addSubsystem<AnimationSystem>();
// It needs no window or GL, so headless runs animate exactly like windowed ones.
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Subsystem.h"
#include "platform/render/RenderRegistry.h"

namespace zt {

class Animator;

class AnimationSystem : public Subsystem {
  public:
    void animationPass(float deltaTime) override;
    /// Animators that are enabled on active objects.
    static ComponentList<Animator>& registry();
};

}  // namespace zt
