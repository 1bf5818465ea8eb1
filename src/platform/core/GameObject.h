#pragma once
// A scene object: a name, a layer, an active flag, a place in the transform hierarchy and the
// components attached to it. A Scene owns its root objects; an object owns its children and components.
// Everything else refers to objects through Handle<GameObject>.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Object.h"

namespace zt {

class Scene;
class Time;
class World;

class GameObject : public Object {
  public:
    /// Creates an object in the active scene (or under `parent`, in its scene). Outside a
    /// ConstructionScope it is live at once: components added later get onCreate/onEnable immediately.
    static GameObject* create(std::string name = "GameObject", GameObject* parent = nullptr);
    /// Destroys the object, its children and components at the end of the frame, or after `delay`
    /// seconds of game time. Until then it still exists and handles to it resolve.
    static void destroy(GameObject* object, float delay = 0.0f);
    /// Keeps a root object (and its subtree) alive across scene loads; a child is first made a root.
    static void dontDestroyOnLoad(GameObject* object);

    ~GameObject() override;

    // --- identity -----------------------------------------------------------------------------------
    const std::string& name() const { return _name; }
    void name(std::string value) { _name = std::move(value); }
    int layer() const { return _layer; }
    void layer(int value) { _layer = value; }
    /// Sets the layer of this object and every descendant.
    void setLayerRecursively(int value);
    std::string tag;  ///< free-form label (e.g. "MainCamera")
    Scene* scene() const { return _scene; }
    bool isDestroyPending() const { return _destroyPending; }

    // --- activity -----------------------------------------------------------------------------------
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    /// Activating runs onCreate/onEnable on components that become active; deactivating runs onDisable
    /// and stops their routines.
    void setActive(bool value);

    // --- hierarchy ----------------------------------------------------------------------------------
    GameObject* parent() const { return _parent; }
    /// Moves the object under `newParent` (nullptr: a root of its scene). With `worldPositionStays` the
    /// world pose is kept, otherwise the local pose.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    std::size_t childCount() const { return _children.size(); }
    GameObject* child(std::size_t index) const { return _children[index].get(); }
    /// The first direct child with this name, or a path "a/b/c" of names.
    GameObject* find(std::string_view path) const;
    int siblingIndex() const;
    void siblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling();
    GameObject* root();
    bool isChildOf(const GameObject* ancestor) const;

    // --- transform ----------------------------------------------------------------------------------
    glm::vec3 localPosition() const { return _localPosition; }
    void localPosition(glm::vec3 value);
    glm::quat localRotation() const { return _localRotation; }
    void localRotation(glm::quat value);
    glm::vec3 localScale() const { return _localScale; }
    void localScale(glm::vec3 value);
    glm::vec3 localEulerAngles() const { return eulerFromQuat(_localRotation); }
    void localEulerAngles(glm::vec3 degrees) { localRotation(quatFromEuler(degrees)); }

    glm::vec3 position() const;
    void position(glm::vec3 value);
    glm::quat rotation() const;
    void rotation(glm::quat value);
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void eulerAngles(glm::vec3 degrees) { rotation(quatFromEuler(degrees)); }
    /// World scale, ignoring any shear from rotated, non-uniformly scaled parents.
    glm::vec3 lossyScale() const;
    void setPositionAndRotation(glm::vec3 worldPosition, glm::quat worldRotation);

    glm::vec3 forward() const { return rotation() * kForward; }
    glm::vec3 right() const { return rotation() * kRight; }
    glm::vec3 up() const { return rotation() * kUp; }
    /// Turns the object so that its forward points at `target` (world space).
    void lookAt(glm::vec3 target, glm::vec3 worldUp = kUp);
    /// Rotates by Euler angles in degrees, in local space (applied after the current rotation).
    void rotate(glm::vec3 eulerDegrees);
    void translate(glm::vec3 worldDelta) { position(position() + worldDelta); }

    const glm::mat4& localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(glm::vec3 local) const;
    glm::vec3 inverseTransformPoint(glm::vec3 world) const;
    glm::vec3 transformDirection(glm::vec3 local) const { return rotation() * local; }
    glm::vec3 inverseTransformDirection(glm::vec3 world) const { return glm::inverse(rotation()) * world; }
    /// Grows whenever the world pose of this object changes (including through an ancestor). Lets
    /// other systems (physics, rendering) sync only what moved.
    uint32_t transformVersion() const { return _transformVersion; }

    // --- drawn pose ---------------------------------------------------------------------------------
    // Physics steps (0.02 s) and frames do not line up, so a body moved by the steps would be drawn
    // 0, 1 or 2 steps further on each frame. The renderer draws instead where the object was
    // Time::physicsBlend() of the way between its local poses before and after the last step (position
    // blended linearly, rotation along the arc), under its parent's drawn pose: a child follows its
    // parent smoothly even when only the parent is stepped. Game code keeps the real pose above; the
    // drawn pose is for drawing only.
    //
    // What the last step did not move draws where it is. A change made outside a physics step (a
    // respawn, a look turn, a frame-driven copy) is drawn at once, for that part (position, rotation) of
    // the pose. Inside a step, objects created there and moves after snapDrawnPose() are drawn at once.

    /// This object's drawn pose, local to world. Inside a physics step, the real pose.
    const glm::mat4& drawnToWorld() const;
    glm::vec3 drawnPosition() const { return glm::vec3(drawnToWorld()[3]); }
    glm::quat drawnRotation() const;
    /// Draws the object where it is now, with no blend from where the last step found it (a teleport
    /// inside a physics step); later moves in the same step are drawn at once too.
    void snapDrawnPose();

    // --- components ---------------------------------------------------------------------------------
    template <typename T, typename... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        attach(std::move(owned));
        return raw;
    }
    /// The first component of type T on this object, or nullptr.
    template <typename T>
    T* getComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyedCalled) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyedCalled) out.push_back(t);
        return out;
    }
    /// Depth-first over this object and its descendants, in child order. Inactive objects are skipped
    /// unless `includeInactive`.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const auto& child : _children)
            if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren(out, includeInactive);
        return out;
    }
    /// This object first, then each ancestor in turn.
    template <typename T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  private:
    friend class World;
    friend class Scene;
    friend class Component;

    explicit GameObject(std::string name);
    void attach(std::unique_ptr<Component> component);
    template <typename T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyedCalled) out.push_back(t);
        for (const auto& child : _children)
            child->collectInChildren(out, includeInactive);
    }
    void markTransformDirty();
    void poseChanging();
    void poseChanged(bool position, bool rotation);
    void markDrawnStale();
    void refreshDrawn(const Time& time) const;
    void refreshActiveInHierarchy();
    void setSceneRecursive(Scene* scene);
    std::unique_ptr<GameObject> detachFromOwner();

    std::string _name;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;  // becomes true when the object goes live
    bool _live = false;               // false while a ConstructionScope defers its start
    bool _destroyPending = false;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;

    glm::vec3 _localPosition{0};
    glm::quat _localRotation{1, 0, 0, 0};
    glm::vec3 _localScale{1};
    mutable glm::mat4 _localToWorld{1};
    mutable glm::quat _worldRotation{1, 0, 0, 0};
    mutable bool _worldDirty = true;
    uint32_t _transformVersion = 0;

    // The local pose at the start of the last physics step that moved it, and that step (0: none yet).
    glm::vec3 _stepStartPosition{0};
    glm::quat _stepStartRotation{1, 0, 0, 0};
    uint64_t _movedInStep = 0;
    uint64_t _snappedInStep = 0;  // moves in this step are drawn at once
    mutable glm::mat4 _drawnToWorld{1};
    mutable glm::quat _drawnRotation{1, 0, 0, 0};
    mutable uint64_t _drawnSerial = 0;  // Time::clockSerial() of the cached drawn pose; 0: stale
    mutable bool _drawnIsReal = true;   // the drawn pose is the real one (nothing blends up the tree)
};

template <typename T>
T* Component::getComponent() const {
    return _gameObject ? _gameObject->getComponent<T>() : nullptr;
}

}  // namespace zt
