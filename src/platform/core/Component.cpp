/*
 * Passes a component's enabling, routines and destruction on to the current World, and keeps the
 * flags that World's work depends on.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace zt {

Component::~Component() = default;

void Component::enabled(bool value) {
    // Setting the same value again ends here, so the component is not activated or deactivated
    // twice.
    if (_enabled == value) return;
    _enabled = value;
    // Without an object or a World only the flag is stored.
    if (!_gameObject || !World::exists()) return;
    if (value)
        World::current().activate(this);
    else
        World::current().deactivate(this);
}

bool Component::isActiveAndEnabled() const { return _enabled && _gameObject && _gameObject->activeInHierarchy(); }

RoutineId Component::startRoutine(Routine routine) { return World::current().startRoutine(this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { World::current().stopRoutine(id); }
void Component::stopAllRoutines() { World::current().stopRoutinesOf(this); }

void Component::destroy(float delay) { World::current().queueDestroy(this, delay); }

// The base hooks only run for components that did not override them: take them off the list.
void Component::onPhysicsStep() { _tickMask &= static_cast<uint8_t>(~tickPhysics); }
// An override that calls this base version clears its own tick bit too.
void Component::onFrame() { _tickMask &= static_cast<uint8_t>(~tickFrame); }
void Component::onAfterAnimation() { _tickMask &= static_cast<uint8_t>(~tickAfterAnimation); }

}  // namespace zt
