#pragma once
// The live object model of one Engine: the active and persistent scenes, the tick lists, the pending
// starts, the routine scheduler, deferred destruction and scene loading. Game code reaches it through
// the static look-ups below and through GameObject/Component; the Engine drives its phases.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Signal.h"
#include "platform/core/TickList.h"

namespace zt {

class Time;

/// Builds a scene's objects. Runs inside a ConstructionScope: components start after it returns.
using SceneBuilder = std::function<void(Scene&)>;

/// While one exists, new objects and components do not start their lifecycle; when the outermost
/// scope ends, everything created under it goes live (onCreate, onEnable) in creation order. Templates
/// and scene builders use it so that hooks see fully built objects with their fields set.
class ConstructionScope {
public:
    ConstructionScope();
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
};

class World {
public:
    explicit World(const Time& time);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world of the running Engine. Exactly one exists at a time.
    static World& current();
    static bool exists();

    Scene& activeScene() { return *_active; }
    Scene& persistentScene() { return *_persistent; }

    // --- scenes -------------------------------------------------------------------------------------
    void registerScene(int buildIndex, std::string name, SceneBuilder builder);
    bool hasScene(int buildIndex) const { return _builders.count(buildIndex) != 0; }
    /// Loads the scene at the end of the current frame: every object of the active scene is destroyed,
    /// the builder runs, then `sceneLoaded` fires. The last request of a frame wins.
    void loadScene(int buildIndex);
    /// Loads at once (start-up, tests). Not allowed from inside a tick.
    void loadSceneNow(int buildIndex);
    bool hasPendingLoad() const { return _pendingLoad >= 0; }
    /// Fires after each load, once the new scene's objects exist and have run onCreate/onEnable.
    Signal<Scene&> sceneLoaded;
    /// Fires just before the active scene's objects are destroyed for a load.
    Signal<Scene&> sceneUnloading;

    // --- look-ups over the loaded scenes (persistent first, then active; creation order) ------------
    template <typename T>
    static T* findObjectOfType() {
        T* found = nullptr;
        current().forEachActiveObject([&](GameObject& o) {
            if (!found) found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    static std::vector<T*> findObjectsOfType() {
        std::vector<T*> out;
        current().forEachActiveObject([&](GameObject& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    /// The first active object with this name.
    static GameObject* findObject(std::string_view name);
    /// Visits every object active in the hierarchy, depth first; stop by returning false.
    void forEachActiveObject(const std::function<bool(GameObject&)>& visit);

    // --- phases driven by the Engine ----------------------------------------------------------------
    void flushStarts();
    void physicsTick();
    void frameTick();
    void afterAnimationTick();
    void runRoutines();
    void runEndOfFrameRoutines();
    void processDestruction();
    /// Performs a pending scene load. Returns true when one happened.
    bool performPendingLoad();

    std::size_t routineCount() const { return _routines.size(); }
    std::size_t tickCount() const { return _frameList.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend class ConstructionScope;

    struct RoutineEntry {
        RoutineId id;
        Handle<Component> owner;
        Routine routine;
        double deadline = 0;
        uint64_t suspendedFrame = 0;
        bool suspendedAtEnd = false;
        bool dead = false;
    };

    // lifecycle plumbing used by GameObject/Component
    void objectCreated(GameObject* object);
    void goLive(GameObject* object);
    void finishConstruction();
    void componentAttached(Component* component);
    void activate(Component* component);
    void deactivate(Component* component);
    void queueDestroy(Object* target, float delay);
    void destroyNow(GameObject* object);
    void destroyNow(Component* component);
    void disableSubtree(GameObject* object);
    void destroyCallbacks(GameObject* object);
    RoutineId startRoutine(Component* owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutinesOf(const Component* owner);
    void place(RoutineEntry& entry, const WaitRequest& wait, bool inEndPhase);
    bool ready(const RoutineEntry& entry, bool endPhase) const;
    void resumeDue(bool endPhase);
    void unloadActive();

    const Time& _time;
    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _active;
    std::map<int, std::pair<std::string, SceneBuilder>> _builders;
    int _pendingLoad = -1;

    uint64_t _nextSequence = 1;
    int _constructionDepth = 0;
    std::vector<Handle<GameObject>> _constructed;

    TickList _physicsList{0};
    TickList _frameList{1};
    TickList _afterAnimationList{2};
    std::vector<Handle<Component>> _pendingStart;

    std::deque<std::unique_ptr<RoutineEntry>> _routines;
    RoutineId _nextRoutineId = 1;
    bool _inEndPhase = false;

    struct DelayedDestroy {
        ObjectId target;
        double due;
    };
    std::vector<DelayedDestroy> _delayedDestroy;
    std::vector<ObjectId> _destroyQueue;
};

}  // namespace zt
