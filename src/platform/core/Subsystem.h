#pragma once
// A platform service that the engine drives at fixed points of the frame (physics, animation, audio,
// rendering, network delivery). Services are owned by the Engine and looked up by type.
namespace zt {

class Engine;

class Subsystem {
public:
    virtual ~Subsystem() = default;

    /// Start of the frame, before any component runs: poll devices, deliver network messages.
    virtual void beginFrame() {}
    /// Once per fixed step (0.02 s), after the components' physics-step callbacks.
    virtual void physicsStep(float /*fixedDeltaTime*/) {}
    /// After the frame tick: advance animators and apply poses.
    virtual void animationPass(float /*deltaTime*/) {}
    /// After routines resumed and before end-of-frame routines: draw and mix.
    virtual void render() {}
    /// After deferred destruction, at the very end of the frame.
    virtual void endFrame() {}
    /// Called once before a scene is unloaded, and once after the new scene was built.
    virtual void sceneUnloading() {}
    virtual void sceneLoaded() {}
};

}  // namespace zt
