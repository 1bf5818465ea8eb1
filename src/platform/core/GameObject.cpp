/*
 * Builds and edits the tree of scene objects and derives what follows from it: effective activity,
 * world poses and the poses used for drawing. Ownership moves as unique pointers between a scene's
 * root list and a parent's child list, while the raw parent and scene pointers are kept in step.
 * Pose setters store local values and mark the subtree dirty; world matrices are rebuilt when next
 * read, parent first. Setters of position and rotation also bracket the write with poseChanging()
 * and poseChanged(), which record what refreshDrawn() later blends. Activity changes and new
 * components are passed to the World.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace zt {

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

// Popping one at a time fixes the order, which a vector's own destructor leaves unspecified. Each
// popped child runs this same destructor, so a whole subtree is gone before the components above
// it.
GameObject::~GameObject() {
    // Children first, then components, each in reverse order of creation.
    while (!_children.empty())
        _children.pop_back();
    while (!_components.empty())
        _components.pop_back();
}

GameObject* GameObject::create(std::string name, GameObject* parent) {
    World& world = World::current();
    // The constructor is private, so std::make_unique cannot reach it.
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = owned.get();
    if (parent) {
        raw->_parent = parent;
        raw->_scene = parent->_scene;
        parent->_children.push_back(std::move(owned));
    } else {
        raw->_scene = &world.activeScene();
        world.activeScene()._roots.push_back(std::move(owned));
    }
    // Made inside a physics step: wherever the step puts it is where it appears.
    if (const Time* time = Time::currentOrNull(); time && time->inPhysicsStep())
        raw->_snappedInStep = time->physicsStepCount();
    // Comes last, so the World receives an object that already has its scene, its parent and its
    // place in an owning list.
    world.objectCreated(raw);
    return raw;
}

void GameObject::destroy(GameObject* object, float delay) {
    if (object) World::current().queueDestroy(object, delay);
}

void GameObject::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    World& world = World::current();
    // Only roots can change scene lists, so a child is detached first, keeping its world pose.
    // This happens even if the child is already in the persistent scene: it then stays there as a
    // root.
    if (object->_parent) object->setParent(nullptr, true);
    if (object->_scene == &world.persistentScene()) return;
    auto& roots = object->_scene->_roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == object; });
    if (it == roots.end()) return;
    // Ownership is taken out before the erase; the erase then destroys only an empty pointer, not
    // the object.
    auto owned = std::move(*it);
    roots.erase(it);
    world.persistentScene()._roots.push_back(std::move(owned));
    object->setSceneRecursive(&world.persistentScene());
}

void GameObject::setSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& c : _children)
        c->setSceneRecursive(scene);
}

void GameObject::setLayerRecursively(int value) {
    _layer = value;
    for (auto& c : _children)
        c->setLayerRecursively(value);
}

// --- activity ---------------------------------------------------------------------------------------

void GameObject::setActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    refreshActiveInHierarchy();
}

// Recomputes the effective state, which needs the object live, its own flag set and an active
// parent, and passes a change down the tree. An object that was and stays inactive ends the walk,
// since nothing below it can be active.
void GameObject::refreshActiveInHierarchy() {
    const bool now = _live && _activeSelf && (!_parent || _parent->_activeInHierarchy);
    if (now == _activeInHierarchy) {
        if (!now) return;
        // Already active: children may still need to catch up (e.g. a child that just went live).
        for (std::size_t i = 0; i < _children.size(); ++i)
            _children[i]->refreshActiveInHierarchy();
        return;
    }
    World& world = World::current();
    // Set before the hooks run, because children read it through their parent pointer when they
    // refresh.
    _activeInHierarchy = now;
    if (now) {
        // Own components first, then children, each in order. Hooks may add components or children:
        // walk by index so that additions are seen.
        for (std::size_t i = 0; i < _components.size(); ++i)
            world.activate(_components[i].get());
        for (std::size_t i = 0; i < _children.size(); ++i)
            _children[i]->refreshActiveInHierarchy();
    } else {
        // Reverse of activation between levels: the children shut down while this object's
        // components are still enabled.
        for (std::size_t i = 0; i < _children.size(); ++i)
            _children[i]->refreshActiveInHierarchy();
        for (std::size_t i = 0; i < _components.size(); ++i)
            world.deactivate(_components[i].get());
    }
}

// --- hierarchy --------------------------------------------------------------------------------------

std::unique_ptr<GameObject> GameObject::detachFromOwner() {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
    assert(it != list.end());
    auto owned = std::move(*it);
    list.erase(it);
    return owned;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == _parent) return;
    // A cycle would cut the subtree off from its scene and make the walks up through _parent
    // endless.
    if (newParent && (newParent == this || newParent->isChildOf(this))) {
        log::warn("setParent: '{}' cannot become a child of its own descendant '{}'", _name,
                  newParent->_name);
        return;
    }
    // Read while the old parent is still in place, since lossyScale() goes through _parent each
    // time.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    auto owned = detachFromOwner();
    _parent = newParent;
    if (newParent) {
        newParent->_children.push_back(std::move(owned));
        setSceneRecursive(newParent->_scene);
    } else {
        _scene->_roots.push_back(std::move(owned));
    }
    if (worldPositionStays) {
        if (newParent) {
            _localPosition = newParent->inverseTransformPoint(worldPos);
            _localRotation = glm::inverse(newParent->rotation()) * worldRot;
            const glm::vec3 ps = newParent->lossyScale();
            // Divides by the parent's scale with its sign kept: world 6 under parent -2 gives 6 /
            // 2 * -1 = -3, and -2 * -3 is 6 again. A parent axis of 0 gives 0 instead of a
            // division by zero.
            _localScale = worldScale / glm::max(glm::abs(ps), glm::vec3(1e-12f)) * glm::sign(ps);
        } else {
            _localPosition = worldPos;
            _localRotation = worldRot;
            _localScale = worldScale;
        }
    }
    // The pose the last step began from was relative to the old parent.
    snapDrawnPose();
    markTransformDirty();
    // The new parent may differ in activity from the old one, so hooks can run before setParent()
    // returns.
    refreshActiveInHierarchy();
}

// Matches one name per level and backtracks: for "a/b", if the first child named "a" has no "b",
// the next child named "a" is tried. Inactive objects are found too.
GameObject* GameObject::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& c : _children) {
        if (c->_name != head) continue;
        if (slash == std::string_view::npos) return c.get();
        if (GameObject* deeper = c->find(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

int GameObject::siblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::siblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    auto owned = detachFromOwner();
    // Clamped after the detach, so the size no longer counts this object. With three siblings,
    // index 10 becomes 2, which is the end of the remaining two.
    const auto clamped = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(clamped), std::move(owned));
}

void GameObject::setAsLastSibling() {
    // Relies on the clamp in siblingIndex(int) to turn a huge index into the end of the list.
    siblingIndex(1 << 30);
}
void GameObject::setAsFirstSibling() {
    siblingIndex(0);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->_parent)
        o = o->_parent;
    return o;
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = _parent; o; o = o->_parent)
        if (o == ancestor) return true;
    return false;
}

// --- transform --------------------------------------------------------------------------------------

void GameObject::markTransformDirty() {
    ++_transformVersion;
    _drawnSerial = 0;
    if (_worldDirty) {
        // Descendants of a dirty object are dirty too, but their versions must still move.
        for (auto& c : _children)
            c->markTransformDirty();
        return;
    }
    _worldDirty = true;
    for (auto& c : _children)
        c->markTransformDirty();
}

void GameObject::localPosition(glm::vec3 value) {
    poseChanging();
    _localPosition = value;
    poseChanged(true, false);
    markTransformDirty();
}
void GameObject::localRotation(glm::quat value) {
    poseChanging();
    _localRotation = glm::normalize(value);
    poseChanged(false, true);
    markTransformDirty();
}
void GameObject::localScale(glm::vec3 value) {
    // Scale takes no part in step blending, so the pose bracket is not needed here.
    _localScale = value;
    markTransformDirty();
}

// Rebuilds the cached matrix and rotation if dirty. Asking the parent first cleans every dirty
// ancestor, which keeps the rule that a clean object has no dirty ancestor.
const glm::mat4& GameObject::localToWorld() const {
    if (_worldDirty) {
        const glm::mat4 local = glm::translate(glm::mat4(1), _localPosition) *
                                glm::mat4_cast(_localRotation) * glm::scale(glm::mat4(1), _localScale);
        if (_parent) {
            _localToWorld = _parent->localToWorld() * local;
            // Rotation is multiplied up separately because the matrix also carries scale, and
            // possibly shear, from which it could not be read directly.
            _worldRotation = glm::normalize(_parent->rotation() * _localRotation);
        } else {
            _localToWorld = local;
            _worldRotation = _localRotation;
        }
        _worldDirty = false;
    }
    return _localToWorld;
}

glm::vec3 GameObject::position() const {
    return glm::vec3(localToWorld()[3]);
}

void GameObject::position(glm::vec3 value) {
    poseChanging();
    _localPosition = _parent ? _parent->inverseTransformPoint(value) : value;
    poseChanged(true, false);
    markTransformDirty();
}

glm::quat GameObject::rotation() const {
    // Called for its side effect: it brings _worldRotation up to date.
    localToWorld();
    return _worldRotation;
}

void GameObject::rotation(glm::quat value) {
    value = glm::normalize(value);
    poseChanging();
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->rotation()) * value) : value;
    poseChanged(false, true);
    markTransformDirty();
}

// --- drawn pose -------------------------------------------------------------------------------------

void GameObject::poseChanging() {
    const Time* time = Time::currentOrNull();
    if (!time || !time->inPhysicsStep()) return;
    const uint64_t step = time->physicsStepCount();
    if (_movedInStep == step) return;
    _movedInStep = step;
    _stepStartPosition = _localPosition;
    _stepStartRotation = _localRotation;
}

// Call after the write. Outside a step, or in a step where the object was snapped, the saved start
// is pulled to the new value. If a step moved x from 0 to 1 and frame code then sets 5, the start
// becomes 5 and 5 is drawn.
void GameObject::poseChanged(bool position, bool rotation) {
    if (_movedInStep == 0) return;
    const Time* time = Time::currentOrNull();
    if (time && time->inPhysicsStep() && _snappedInStep != time->physicsStepCount()) return;
    // Not a simulated move: no blend from where the step began.
    if (position) _stepStartPosition = _localPosition;
    if (rotation) _stepStartRotation = _localRotation;
}

void GameObject::snapDrawnPose() {
    _stepStartPosition = _localPosition;
    _stepStartRotation = _localRotation;
    if (const Time* time = Time::currentOrNull(); time && time->inPhysicsStep())
        _snappedInStep = time->physicsStepCount();
    markDrawnStale();
}

// Children are included because their drawn poses are built on this one.
void GameObject::markDrawnStale() {
    _drawnSerial = 0;
    for (auto& c : _children)
        c->markDrawnStale();
}

void GameObject::refreshDrawn(const Time& time) const {
    _drawnSerial = time.clockSerial();
    // The comma runs drawnToWorld() first, so that the parent's _drawnIsReal is current when it is
    // read.
    const bool parentBlends = _parent && (_parent->drawnToWorld(), !_parent->_drawnIsReal);
    // Only a move made in the latest step blends: an object last moved in step 7 is drawn at rest
    // once step 8 has run.
    const bool blends = _movedInStep != 0 && _movedInStep == time.physicsStepCount() &&
                        (_stepStartPosition != _localPosition || _stepStartRotation != _localRotation);
    _drawnIsReal = !blends && !parentBlends;
    // The drawn matrix and rotation are left out of date here; the getters check _drawnIsReal
    // before using them.
    if (_drawnIsReal) return;
    glm::vec3 position = _localPosition;
    glm::quat rotation = _localRotation;
    if (blends) {
        // With a start of 2, a current value of 4 and a blend of 0.5, the position drawn is 3.
        const float t = time.physicsBlend();
        position = glm::mix(_stepStartPosition, _localPosition, t);
        rotation = glm::normalize(glm::slerp(_stepStartRotation, _localRotation, t));
    }
    const glm::mat4 local = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation) *
                            glm::scale(glm::mat4(1), _localScale);
    if (_parent) {
        _drawnToWorld = _parent->drawnToWorld() * local;
        _drawnRotation = glm::normalize(_parent->drawnRotation() * rotation);
    } else {
        _drawnToWorld = local;
        _drawnRotation = rotation;
    }
}

const glm::mat4& GameObject::drawnToWorld() const {
    const Time* time = Time::currentOrNull();
    if (!time || time->inPhysicsStep()) return localToWorld();
    if (_drawnSerial != time->clockSerial()) refreshDrawn(*time);
    return _drawnIsReal ? localToWorld() : _drawnToWorld;
}

glm::quat GameObject::drawnRotation() const {
    const Time* time = Time::currentOrNull();
    if (!time || time->inPhysicsStep()) return rotation();
    if (_drawnSerial != time->clockSerial()) refreshDrawn(*time);
    return _drawnIsReal ? rotation() : _drawnRotation;
}

glm::vec3 GameObject::lossyScale() const {
    return _parent ? _parent->lossyScale() * _localScale : _localScale;
}

void GameObject::setPositionAndRotation(glm::vec3 worldPosition, glm::quat worldRotation) {
    rotation(worldRotation);
    position(worldPosition);
}

void GameObject::lookAt(glm::vec3 target, glm::vec3 worldUp) {
    const glm::vec3 dir = target - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation is
    // kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    rotation(lookRotation(dir, worldUp));
}

void GameObject::rotate(glm::vec3 eulerDegrees) {
    localRotation(_localRotation * quatFromEuler(eulerDegrees));
}

glm::vec3 GameObject::transformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1));
}

glm::vec3 GameObject::inverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1));
}

// --- components -------------------------------------------------------------------------------------

void GameObject::attach(std::unique_ptr<Component> component) {
    // The pointer is taken before ownership moves into the list. The World is told last because
    // onCreate may run at once and must find its object and sibling components.
    Component* raw = component.get();
    raw->_gameObject = this;
    _components.push_back(std::move(component));
    World::current().componentAttached(raw);
}

}  // namespace zt
