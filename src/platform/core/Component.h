#pragma once
// Behaviour attached to a GameObject. Override the hooks you need; the engine calls them on the main
// thread in the order written down in Engine.h.
//
//   onCreate      once, when the component first becomes part of an active object (after the template or
//                 scene that made it is fully built, so its fields are set and siblings exist)
//   onEnable      each time it becomes enabled and its object active in the hierarchy
//   onStart       once, before its first physics step or frame tick
//   onPhysicsStep every fixed step (0.02 s of game time) while enabled
//   onFrame       every frame while enabled
//   onAfterAnimation every frame, after the animation pass has applied the poses
//   onDisable     each time it stops being enabled and active
//   onDestroy     once, when it is destroyed, if onCreate ran
//
// A hook that is not overridden costs one call: the base version takes the component off that tick list.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace zt {

class GameObject;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }

    bool enabled() const { return _enabled; }
    /// Enabling or disabling runs onEnable/onDisable at once when the object is active.
    void enabled(bool value);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Starts a timed routine owned by this component. It runs at once up to its first wait; it stops
    /// when the component is destroyed or its object becomes inactive. Ignored (with a warning) when the
    /// object is inactive.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    /// Destroys this component at the end of the frame (or after `delay` game seconds).
    void destroy(float delay = 0.0f);
    bool isDestroyPending() const { return _destroyPending; }

    /// Shortcuts to the owning object's look-ups.
    template <typename T>
    T* getComponent() const;

protected:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep();
    virtual void onFrame();
    virtual void onAfterAnimation();
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class World;
    friend class TickList;

    enum TickBit : uint8_t { tickPhysics = 1, tickFrame = 2, tickAfterAnimation = 4 };

    GameObject* _gameObject = nullptr;
    uint64_t _sequence = 0;        // creation order, for deterministic tick order
    uint8_t _tickMask = tickPhysics | tickFrame | tickAfterAnimation;  // hooks still believed overridden
    int32_t _tickSlot[3] = {-1, -1, -1};                               // index in each tick list
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _live = false;            // onEnable ran and onDisable did not since
    bool _destroyPending = false;
    bool _destroyedCalled = false;
};

}  // namespace zt
