/*
 * Runs the lifecycle of objects and components for one persistent and one active scene. A new
 * object goes live at once or waits in _constructed until the outermost ConstructionScope ends;
 * activate() runs onCreate and onEnable, and flushStarts() runs onStart and admits components to
 * their tick lists. Two phases resume routines through resumeDue(), and stopping a routine only
 * marks it dead until a later sweep. Destruction is queued by id and carried out in
 * processDestruction(), which a scene change runs both before and after emptying the active scene.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace zt {

namespace {
World* gWorld = nullptr;
constexpr double kTimeEpsilon = 1e-7;  // absorbs rounding when 1/30 s frames add up to a wait
}  // namespace

ConstructionScope::ConstructionScope() { ++World::current()._constructionDepth; }

ConstructionScope::~ConstructionScope() {
    World& world = World::current();
    if (--world._constructionDepth > 0) return;
    // The depth is already 0 here, so objects that hooks create from now on go live at once
    // instead of joining the batch being finished.
    world.finishConstruction();
}

World::World(const Time& time) : _time(time) {
    assert(!gWorld && "only one World may exist at a time");
    gWorld = this;
    _persistent = std::make_unique<Scene>(-1, "Persistent", true);
    _active = std::make_unique<Scene>(-1, "Empty");
}

World::~World() {
    unloadActive();
    while (!_persistent->_roots.empty()) destroyNow(_persistent->_roots.back().get());
    for (auto& r : _routines) r->dead = true;
    _routines.clear();
    _active.reset();
    _persistent.reset();
    // Cleared last, so hooks that run during the teardown above can still reach World::current().
    gWorld = nullptr;
}

World& World::current() {
    assert(gWorld && "no Engine is running");
    return *gWorld;
}

bool World::exists() { return gWorld != nullptr; }

// --- scenes -----------------------------------------------------------------------------------------

void World::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    _builders[buildIndex] = {std::move(name), std::move(builder)};
}

void World::loadScene(int buildIndex) {
    // An unknown index is refused here and leaves an earlier valid request of the same frame in
    // place.
    if (!hasScene(buildIndex)) {
        log::error("no scene with build index {} is registered", buildIndex);
        return;
    }
    _pendingLoad = buildIndex;
}

bool World::performPendingLoad() {
    if (_pendingLoad < 0) return false;
    const int index = _pendingLoad;
    // Cleared before loading, so that a load requested by the new scene's own hooks is kept for
    // the next call rather than wiped.
    _pendingLoad = -1;
    loadSceneNow(index);
    return true;
}

void World::loadSceneNow(int buildIndex) {
    auto it = _builders.find(buildIndex);
    if (it == _builders.end()) {
        log::error("no scene with build index {} is registered", buildIndex);
        return;
    }
    sceneUnloading.emit(*_active);
    unloadActive();
    _active = std::make_unique<Scene>(buildIndex, it->second.first);
    {
        // The inner block ends this scope before sceneLoaded fires, so listeners meet objects that
        // have already gone live.
        ConstructionScope scope;
        it->second.second(*_active);
    }
    sceneLoaded.emit(*_active);
}

void World::unloadActive() {
    // Requests queued earlier are handled first, then the remaining roots are destroyed from the
    // last to the first. The final pass picks up whatever the hooks queued meanwhile.
    processDestruction();
    while (!_active->_roots.empty()) destroyNow(_active->_roots.back().get());
    processDestruction();
}

// --- look-ups ---------------------------------------------------------------------------------------

void World::forEachActiveObject(const std::function<bool(GameObject&)>& visit) {
    bool go = true;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // An inactive object hides its whole subtree, because the walk returns before reaching the
        // children.
        if (!go || !o.activeInHierarchy()) return;
        if (!visit(o)) {
            go = false;
            return;
        }
        // The index and the size are read afresh each round, so a visit that adds children does
        // not invalidate the loop; the added ones are visited too.
        for (std::size_t i = 0; i < o._children.size() && go; ++i) walk(*o._children[i]);
    };
    for (Scene* scene : {_persistent.get(), _active.get()})
        for (std::size_t i = 0; i < scene->_roots.size() && go; ++i) walk(*scene->_roots[i]);
}

GameObject* World::findObject(std::string_view name) {
    GameObject* found = nullptr;
    current().forEachActiveObject([&](GameObject& o) {
        if (o.name() == name) found = &o;
        return found == nullptr;
    });
    return found;
}

// --- lifecycle --------------------------------------------------------------------------------------

void World::objectCreated(GameObject* object) {
    if (_constructionDepth > 0) {
        object->_live = false;
        _constructed.emplace_back(object);
        return;
    }
    object->_live = true;
    object->refreshActiveInHierarchy();
}

void World::finishConstruction() {
    std::vector<Handle<GameObject>> built;
    // Taking the batch out first leaves _constructed empty for any new scope that a hook opens.
    // Handles are used because an object may be gone by its turn, and one already made live
    // through its parent is skipped.
    built.swap(_constructed);
    for (const auto& handle : built)
        if (GameObject* object = handle.get(); object && !object->_live) goLive(object);
}

void World::goLive(GameObject* object) {
    // The whole subtree is marked before any activity is refreshed, so a parent's hooks do not run
    // while its children still count as not live.
    std::function<void(GameObject*)> mark = [&](GameObject* o) {
        o->_live = true;
        for (auto& c : o->_children)
            if (!c->_live) mark(c.get());
    };
    mark(object);
    object->refreshActiveInHierarchy();
}

void World::componentAttached(Component* component) {
    // This number fixes the component's place in every tick list, however late it is enabled.
    component->_sequence = _nextSequence++;
    activate(component);
}

// Brings a component up as far as its state allows, and may be called repeatedly: onCreate runs
// once, while onEnable runs on each change from not live to live.
void World::activate(Component* c) {
    GameObject* object = c->_gameObject;
    if (c->_destroyedCalled || !object->activeInHierarchy()) return;
    if (!c->_created) {
        c->_created = true;
        c->onCreate();
    }
    // Everything is tested again because onCreate may have disabled the component or deactivated
    // its object.
    if (!c->_enabled || c->_live || c->_destroyedCalled || !object->activeInHierarchy()) return;
    c->_live = true;
    c->onEnable();
    if (!c->_live) return;  // disabled itself in onEnable
    // A component that has started before rejoins its tick lists directly. A new one must wait for
    // flushStarts(), so it gets no tick before onStart.
    if (c->_started) {
        if (c->_tickMask & Component::tickPhysics) _physicsList.add(c);
        if (c->_tickMask & Component::tickFrame) _frameList.add(c);
        if (c->_tickMask & Component::tickAfterAnimation) _afterAnimationList.add(c);
    } else {
        _pendingStart.emplace_back(c);
    }
}

void World::deactivate(Component* c) {
    // Routines belong to the object's activity: an inactive object's routines stop, while a component
    // that is only disabled keeps its routines running.
    if (!c->_gameObject->activeInHierarchy()) stopRoutinesOf(c);
    if (!c->_live) return;
    // Cleared before onDisable runs, so a nested deactivate() from that hook returns early instead
    // of calling it twice.
    c->_live = false;
    _physicsList.remove(c);
    _frameList.remove(c);
    _afterAnimationList.remove(c);
    c->onDisable();
}

void World::flushStarts() {
    // Repeats until nothing is waiting, so components enabled by an onStart are started in this
    // same call.
    while (!_pendingStart.empty()) {
        std::vector<Handle<Component>> batch;
        batch.swap(_pendingStart);
        for (const auto& handle : batch) {
            Component* c = handle.get();
            // A component enabled, disabled and enabled again before its start is queued twice;
            // the _started test drops the second entry.
            if (!c || !c->_live || c->_started) continue;
            c->_started = true;
            c->onStart();
            // onStart may have disabled the component, which must then stay out of the tick lists.
            // If it was disabled and re-enabled, activate() has already added it, and
            // TickList::add ignores the repeat.
            if (!c->_live) continue;
            if (c->_tickMask & Component::tickPhysics) _physicsList.add(c);
            if (c->_tickMask & Component::tickFrame) _frameList.add(c);
            if (c->_tickMask & Component::tickAfterAnimation) _afterAnimationList.add(c);
        }
    }
}

void World::physicsTick() {
    _physicsList.forEach([this](Component* c) {
        c->onPhysicsStep();
        // A component that gave up this tick during its own call is dropped here. The walk is
        // still running, so the removal leaves a hole and the remaining order is unaffected.
        if (!(c->_tickMask & Component::tickPhysics)) _physicsList.remove(c);
    });
}

void World::frameTick() {
    _frameList.forEach([this](Component* c) {
        c->onFrame();
        if (!(c->_tickMask & Component::tickFrame)) _frameList.remove(c);
    });
}

void World::afterAnimationTick() {
    _afterAnimationList.forEach([this](Component* c) {
        c->onAfterAnimation();
        if (!(c->_tickMask & Component::tickAfterAnimation)) _afterAnimationList.remove(c);
    });
}

// --- routines ---------------------------------------------------------------------------------------

RoutineId World::startRoutine(Component* owner, Routine routine) {
    // Ids begin at 1, so 0 tells the caller that nothing was started.
    if (!routine.valid()) return 0;
    if (!owner->_gameObject || !owner->_gameObject->activeInHierarchy() || owner->_destroyedCalled) {
        log::warn("routine not started: '{}' is inactive", owner->_gameObject ? owner->_gameObject->name() : "?");
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = _nextRoutineId++;
    entry->owner = owner;
    entry->routine = std::move(routine);
    // The entry lives on the heap, so this pointer survives growth of _routines when the first run
    // starts further routines. It is stored before resuming so that a stop issued during that run
    // can find it.
    RoutineEntry* raw = entry.get();
    _routines.push_back(std::move(entry));
    const WaitRequest& wait = raw->routine.resume();
    if (raw->routine.done() || !raw->owner || !owner->_gameObject->activeInHierarchy())
        raw->dead = true;
    else
        place(*raw, wait, _inEndPhase);
    return raw->id;
}

void World::stopRoutine(RoutineId id) {
    // Only marks the entry, because a routine may stop itself and its coroutine frame cannot be
    // destroyed while it is executing.
    for (auto& r : _routines)
        if (r->id == id) r->dead = true;
}

void World::stopRoutinesOf(const Component* owner) {
    // Entries whose owner no longer exists are marked along the way.
    for (auto& r : _routines)
        if (r->owner.get() == owner || !r->owner) r->dead = true;
}

void World::place(RoutineEntry& entry, const WaitRequest& wait, bool inEndPhase) {
    entry.suspendedFrame = _time.frameCount();
    entry.suspendedAtEnd = inEndPhase;
    // At game time 10.0 a wait of 0.05 s sets 10.05; with frames of 1/30 s it is missed at 10.033
    // and met at 10.067. Inside a physics step, time() is the step's time, so the wait counts from
    // there.
    if (wait.kind == WaitKind::gameSeconds) entry.deadline = _time.time() + wait.seconds;
    if (wait.kind == WaitKind::realSeconds) entry.deadline = _time.realtimeSinceStartup() + wait.seconds;
}

bool World::ready(const RoutineEntry& entry, bool endPhase) const {
    if (entry.dead) return false;
    const WaitRequest& wait = entry.routine.pendingWait();
    const uint64_t frame = _time.frameCount();
    // Entered in frame 10's routine phase, this wait ends in frame 10's end phase; entered in that
    // end phase, it ends in frame 11's.
    if (wait.kind == WaitKind::endOfFrame) return endPhase && !(entry.suspendedFrame == frame && entry.suspendedAtEnd);
    if (endPhase || frame <= entry.suspendedFrame) return false;
    switch (wait.kind) {
        case WaitKind::gameSeconds: return _time.time() + kTimeEpsilon >= entry.deadline;
        case WaitKind::realSeconds: return _time.realtimeSinceStartup() + kTimeEpsilon >= entry.deadline;
        // An empty condition counts as met, since calling an empty std::function would throw.
        case WaitKind::until: return !wait.condition || wait.condition();
        default: return true;
    }
}

void World::runRoutines() { resumeDue(false); }

void World::runEndOfFrameRoutines() {
    // Lets startRoutine() record that a routine begun during this phase was suspended in it, which
    // keeps ready() from resuming it in the same phase.
    _inEndPhase = true;
    resumeDue(true);
    _inEndPhase = false;
}

void World::resumeDue(bool endPhase) {
    // New routines are appended during the walk; they are never ready in the phase that started them.
    for (std::size_t i = 0; i < _routines.size(); ++i) {
        RoutineEntry* r = _routines[i].get();
        if (!ready(*r, endPhase)) continue;
        Component* owner = r->owner.get();
        if (!owner || !owner->_gameObject->activeInHierarchy()) {
            r->dead = true;
            continue;
        }
        const WaitRequest& wait = r->routine.resume();
        if (r->routine.done())
            r->dead = true;
        else
            place(*r, wait, endPhase);
    }
    // Erasing waits until the walk is over, so the indexes used above stay valid.
    std::erase_if(_routines, [](const auto& r) { return r->dead; });
}

// --- destruction ------------------------------------------------------------------------------------

void World::queueDestroy(Object* target, float delay) {
    if (delay > 0) {
        // Stores the id rather than the pointer, since the target may be destroyed in the
        // meantime. The pending flag stays unset, so an immediate request can still overtake this
        // one.
        _delayedDestroy.push_back({target->id(), _time.time() + delay});
        return;
    }
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        // The flag keeps an object from entering the queue twice.
        if (object->_destroyPending) return;
        object->_destroyPending = true;
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        if (component->_destroyPending) return;
        component->_destroyPending = true;
    }
    _destroyQueue.push_back(target->id());
}

void World::processDestruction() {
    if (!_delayedDestroy.empty()) {
        const double now = _time.time() + kTimeEpsilon;
        std::vector<DelayedDestroy> due;
        std::erase_if(_delayedDestroy, [&](const DelayedDestroy& d) {
            if (d.due > now) return false;
            due.push_back(d);
            return true;
        });
        for (const auto& d : due)
            if (Object* o = Object::resolve(d.target)) queueDestroy(o, 0);
    }
    // Hooks run here may destroy more; keep going until the queue is empty.
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) {
        Object* o = Object::resolve(_destroyQueue[i]);
        // The id no longer resolves when an earlier entry already took the target with it, such as
        // a child queued after its parent.
        if (!o) continue;
        if (auto* object = dynamic_cast<GameObject*>(o))
            destroyNow(object);
        else if (auto* component = dynamic_cast<Component*>(o))
            destroyNow(component);
    }
    _destroyQueue.clear();
}

void World::destroyCallbacks(GameObject* object) {
    // Children get their onDestroy before their parent does, and nothing in the subtree has been
    // freed yet, so hooks can still reach their relatives.
    for (std::size_t i = 0; i < object->_children.size(); ++i) destroyCallbacks(object->_children[i].get());
    for (std::size_t i = 0; i < object->_components.size(); ++i) {
        Component* c = object->_components[i].get();
        stopRoutinesOf(c);
        if (c->_created && !c->_destroyedCalled) {
            c->_destroyedCalled = true;
            c->onDestroy();
        } else {
            // A component that never ran onCreate gets no onDestroy, but the flag still stops
            // activate() from bringing it up later.
            c->_destroyedCalled = true;
        }
    }
}

void World::destroyNow(GameObject* object) {
    object->_destroyPending = true;
    if (object->_live) {
        object->_live = false;
        object->refreshActiveInHierarchy();  // onDisable for everything that was enabled
    }
    destroyCallbacks(object);
    // Dead coroutine frames, along with their locals, are released while the objects they may
    // refer to still exist.
    std::erase_if(_routines, [](const auto& r) { return r->dead; });
    std::unique_ptr<GameObject> owned = object->detachFromOwner();
    owned.reset();
}

void World::destroyNow(Component* c) {
    deactivate(c);
    // deactivate() stops routines only when the object itself is inactive, so a component removed
    // from an active object needs this call.
    stopRoutinesOf(c);
    if (c->_created && !c->_destroyedCalled) {
        c->_destroyedCalled = true;
        c->onDestroy();
    }
    c->_destroyedCalled = true;
    std::erase_if(_routines, [](const auto& r) { return r->dead; });
    auto& list = c->_gameObject->_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    // Erasing the owning pointer frees the component, so this must come after every other use of
    // it.
    if (it != list.end()) list.erase(it);
}

}  // namespace zt
