/*
 * Plays a controller's layered state machines onto the local transforms of named objects below
 * this one. Each update advances the layers, choosing transitions and queueing callbacks and clip
 * events, then builds one pose from the rest pose and the layers in order, writes it to the bound
 * objects and finally delivers what was queued. Playback times are normalised, so 1 is one full
 * pass of a state, and they keep counting past 1. Clips reach objects through bindings, whose
 * indices the poses and the layer masks share.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"

namespace zt {

namespace {

// Checks the direct children before going deeper, then searches each child's subtree in turn, so a
// direct child wins over a deeper object of the same name. Below that the order is by subtree and
// not by depth: A/B/Hand is found before C/Hand when A comes first. The root itself is not
// matched.
GameObject* findDescendant(GameObject* root, const std::string& name) {
    if (name.find('/') != std::string::npos) return root->find(name);
    for (std::size_t i = 0; i < root->childCount(); ++i) {
        GameObject* c = root->child(i);
        if (c->name() == name) return c;
    }
    for (std::size_t i = 0; i < root->childCount(); ++i)
        if (GameObject* found = findDescendant(root->child(i), name)) return found;
    return nullptr;
}

// q and -q are the same rotation, but they cancel in a weighted sum: half of (1,0,0,0) plus half
// of (-1,0,0,0) is zero. Flipping q to the reference's side prevents this. Only the sign of the
// dot product matters, so the reference need not be normalised.
glm::quat alignedTo(glm::quat q, glm::quat reference) {
    return glm::dot(q, reference) < 0 ? -q : q;
}

}  // namespace

Animator::~Animator() = default;

// animationPass finds animators through this registry, so leaving it in onDisable stops the
// per-frame updates.
void Animator::onEnable() {
    AnimationSystem::registry().add(this);
}
void Animator::onDisable() {
    AnimationSystem::registry().remove(this);
}

// Rebuilds what is indexed by the controller's parameters, layers and states. Bindings stay, as
// they depend on bone names and clips. Queued callbacks are dropped because their layer and state
// numbers belong to the old controller. With null the animator is left empty and update returns at
// once.
void Animator::controller(ControllerPtr value) {
    _controller = std::move(value);
    _values.clear();
    _layers.clear();
    _behaviours.clear();
    _pending.clear();
    _layerMasks.clear();
    if (!_controller) return;
    for (const auto& p : _controller->parameters)
        _values.push_back(p.defaultValue);
    for (std::size_t l = 0; l < _controller->layers.size(); ++l) {
        const AnimatorLayerDef& def = _controller->layers[l];
        LayerRuntime rt;
        rt.weight = def.weight;
        rt.current.state = def.stateIndex(def.defaultState);
        // An unknown default name falls back to the first state. A layer without states keeps a
        // negative index, which the playback code takes as nothing to play.
        if (rt.current.state < 0 && !def.states.empty()) rt.current.state = 0;
        _layers.push_back(rt);
        // The factories run once for each animator, so animators sharing a controller have
        // separate behaviour objects.
        for (std::size_t s = 0; s < def.states.size(); ++s)
            for (const auto& make : def.states[s].behaviours)
                _behaviours.push_back({static_cast<int>(l), static_cast<int>(s), make()});
    }
    // One empty mask per layer; update fills a mask when its size differs from the binding count.
    _layerMasks.resize(_layers.size());
}

// --- parameters ---------------------------------------------------------------------------------------

int Animator::parameterIndex(const std::string& name) const {
    if (_controller)
        for (std::size_t i = 0; i < _controller->parameters.size(); ++i)
            if (_controller->parameters[i].name == name) return static_cast<int>(i);
    // The list of warned names survives a change of controller, so a missing name asked for every
    // frame is logged once per animator.
    if (std::find(_warned.begin(), _warned.end(), name) == _warned.end()) {
        _warned.push_back(name);
        log::warn("animator on '{}' has no parameter '{}'", gameObject() ? gameObject()->name() : "?", name);
    }
    return -1;
}

// Asks without the warning that the getters and setters log for an unknown name.
bool Animator::hasParameter(const std::string& name) const {
    return _controller && _controller->findParameter(name);
}

// The other setters end here too, so every parameter type is held as a float, with bools and
// triggers as 1 or 0. Integers are exact only up to 16777216 in magnitude: 16777217 is stored as
// 16777216.
void Animator::setFloat(const std::string& name, float value) {
    if (int i = parameterIndex(name); i >= 0) _values[static_cast<std::size_t>(i)] = value;
}
float Animator::getFloat(const std::string& name) const {
    const int i = parameterIndex(name);
    return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}
void Animator::setInteger(const std::string& name, int value) {
    setFloat(name, static_cast<float>(value));
}
int Animator::getInteger(const std::string& name) const {
    // Rounds to the nearest integer, halves away from zero, so a value set as the float 2.5 reads
    // as 3.
    return static_cast<int>(std::lround(getFloat(name)));
}
void Animator::setBool(const std::string& name, bool value) {
    setFloat(name, value ? 1.0f : 0.0f);
}
bool Animator::getBool(const std::string& name) const {
    return getFloat(name) != 0.0f;
}
void Animator::setTrigger(const std::string& name) {
    // Stays set until a transition that tests it is taken or resetTrigger clears it. A trigger
    // raised during a fade therefore waits until the layer looks at its transitions again.
    setBool(name, true);
}
void Animator::resetTrigger(const std::string& name) {
    setBool(name, false);
}

// --- states -------------------------------------------------------------------------------------------

bool Animator::resolveState(const std::string& state, int& layer, int& index) const {
    // layer is both input and output. A value of 0 or more restricts the search to that layer; a
    // negative one searches the layers in order and is replaced by the first that has the state.
    // On failure layer is left as it was, and index must not be used.
    if (!_controller) return false;
    const auto& layers = _controller->layers;
    if (layer >= 0) {
        if (layer >= static_cast<int>(layers.size())) return false;
        index = layers[static_cast<std::size_t>(layer)].stateIndex(state);
        return index >= 0;
    }
    for (std::size_t l = 0; l < layers.size(); ++l)
        if ((index = layers[l].stateIndex(state)) >= 0) {
            layer = static_cast<int>(l);
            return true;
        }
    return false;
}

bool Animator::hasState(const std::string& state, int layer) const {
    // layer is this method's own copy, so the number resolveState writes into it does not reach
    // the caller.
    int index = -1;
    return resolveState(state, layer, index);
}

int Animator::layerIndex(const std::string& name) const {
    if (_controller)
        for (std::size_t l = 0; l < _controller->layers.size(); ++l)
            if (_controller->layers[l].name == name) return static_cast<int>(l);
    return -1;
}

float Animator::layerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? _layers[static_cast<std::size_t>(layer)].weight : 0.0f;
}
void Animator::layerWeight(int layer, float value) {
    if (layer >= 0 && layer < layerCount()) _layers[static_cast<std::size_t>(layer)].weight = value;
}

void Animator::queue(CallbackKind kind, int layer, const Playback& p) {
    // The info is captured now, because the layer may be playing another state by the time deliver
    // runs.
    if (p.state < 0) return;
    _pending.push_back({kind, info(layer, p), p.state});
}

void Animator::startTransition(int layer, int state, float seconds, float normalizedTime) {
    LayerRuntime& rt = _layers[static_cast<std::size_t>(layer)];
    if (rt.inTransition) {
        // A new fade interrupts the running one: the state being faded in becomes the one being left.
        if (rt.current.entered) queue(CallbackKind::exit, layer, rt.current);
        // The entered flag moves along with the record, so a state that has had its enter call
        // does not get a second one.
        rt.current = rt.next;
    }
    // previous equals time, so events before the starting point do not fire. entered is false,
    // which leaves the enter call to the next update unless the caller queues it.
    rt.next = {state, normalizedTime, normalizedTime, false};
    rt.inTransition = true;
    rt.elapsed = 0;
    rt.duration = seconds;
}

void Animator::crossFade(const std::string& state, float seconds, int layer, float normalizedTime) {
    int index = -1;
    if (!resolveState(state, layer, index)) {
        parameterIndex("state:" + state);  // one warning per missing name
        return;
    }
    // resolveState has already replaced a negative layer, so play acts on the layer found here.
    if (seconds <= 0) {
        play(state, layer, normalizedTime);
        return;
    }
    startTransition(layer, index, seconds, normalizedTime);
}

void Animator::play(const std::string& state, int layer, float normalizedTime) {
    int index = -1;
    if (!resolveState(state, layer, index)) {
        // Borrows the missing-parameter warning, so an unknown state is logged once, under its
        // name with the prefix.
        parameterIndex("state:" + state);
        return;
    }
    LayerRuntime& rt = _layers[static_cast<std::size_t>(layer)];
    // Both sides of a running fade get their exit call, but a state that has not yet had its enter
    // call gets none. The calls wait in the queue until the next update delivers them.
    if (rt.current.entered) queue(CallbackKind::exit, layer, rt.current);
    if (rt.inTransition && rt.next.entered) queue(CallbackKind::exit, layer, rt.next);
    rt.inTransition = false;
    rt.current = {index, normalizedTime, normalizedTime, false};
}

std::string Animator::currentStateName(int layer) const {
    if (!_controller || layer < 0 || layer >= layerCount()) return {};
    // During a fade this is still the state being left; nextStateInfo describes the one coming in.
    const int s = _layers[static_cast<std::size_t>(layer)].current.state;
    return s >= 0
               ? _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(s)].name
               : std::string();
}

float Animator::normalizedTime(int layer) const {
    // Not wrapped: 2.25 means a quarter of the way into the third pass of a looping state.
    return layer >= 0 && layer < layerCount() ? _layers[static_cast<std::size_t>(layer)].current.time : 0.0f;
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && _layers[static_cast<std::size_t>(layer)].inTransition;
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return info(layer, _layers[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::nextStateInfo(int layer) const {
    if (!isInTransition(layer)) return {};
    return info(layer, _layers[static_cast<std::size_t>(layer)].next);
}

AnimatorStateInfo Animator::info(int layer, const Playback& p) const {
    AnimatorStateInfo out;
    out.layer = layer;
    // Without a valid state only the layer number is filled in. Otherwise length, speed and loop
    // are worked out from the current parameters and clips.
    if (!_controller || p.state < 0) return out;
    out.name =
        _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(p.state)].name;
    out.normalizedTime = p.time;
    out.length = stateLength(layer, p.state);
    out.speed = stateSpeed(layer, p.state);
    out.loop = stateLoops(layer, p.state);
    return out;
}

// The animation set overrides the controller's clips by name, and a name it lacks falls back to
// the controller. Callers must have checked that a controller is set, since the fallback reads it
// directly.
ClipPtr Animator::findClip(const std::string& name) const {
    if (name.empty()) return nullptr;
    if (_animationSet)
        if (ClipPtr c = _animationSet->find(name)) return c;
    auto it = _controller->clips.find(name);
    return it == _controller->clips.end() ? nullptr : it->second;
}

// Each child starts at weight 1 and is lowered to the smallest value any other child allows,
// falling from 1 at its own point to 0 at the other's. With children at x = 0, 1 and 3 and the
// parameter at 0.25, the first is limited to 0.75 by the second, the second to 0.25 by the first,
// and the third to 0 by the second.
void Animator::blendWeights(const BlendTree& tree, std::vector<float>& weights) const {
    // Gradient-band interpolation: exact at each child's point, no leakage past the neighbours.
    const std::size_t n = tree.children.size();
    weights.assign(n, 0.0f);
    if (n == 0) return;
    glm::vec2 p(0);
    // An axis without a parameter name stays 0, so a one-dimensional tree sets only one name and
    // causes no warning for the other.
    if (!tree.parameterX.empty()) p.x = getFloat(tree.parameterX);
    if (!tree.parameterY.empty()) p.y = getFloat(tree.parameterY);
    float total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 pi = tree.children[i].position;
        float w = 1.0f;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const glm::vec2 pij = tree.children[j].position - pi;
            const float len2 = glm::dot(pij, pij);
            // Children at the same point give no direction to measure along and would divide by
            // zero. They do not limit each other and end up with equal weights.
            if (len2 < 1e-12f) continue;
            w = std::min(w, std::clamp(1.0f - glm::dot(p - pi, pij) / len2, 0.0f, 1.0f));
        }
        weights[i] = w;
        total += w;
    }
    if (total <= 0) {
        // Outside every band: the nearest child.
        std::size_t best = 0;
        float bestD = 1e30f;
        for (std::size_t i = 0; i < n; ++i) {
            const float d = glm::distance(p, tree.children[i].position);
            if (d < bestD) bestD = d, best = i;
        }
        weights[best] = 1.0f;
        return;
    }
    // Scales the weights to sum to 1. Two children at one point with 1 each become 0.5 each.
    for (float& w : weights)
        w /= total;
}

// A blend's length is the weighted sum of its clips' lengths: weights 0.25 and 0.75 on clips of 1
// and 2 seconds give 1.75. It changes with the blend parameters from frame to frame.
float Animator::stateLength(int layer, int state) const {
    const AnimatorStateDef& def =
        _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    if (def.blend) {
        std::vector<float> w;
        blendWeights(*def.blend, w);
        float length = 0;
        for (std::size_t i = 0; i < w.size(); ++i)
            if (ClipPtr c = findClip(def.blend->children[i].clip)) length += w[i] * c->length();
        // update divides by this length, so a state whose clips cannot be found counts as one
        // second long.
        return length > 0 ? length : 1.0f;
    }
    if (ClipPtr c = findClip(def.clip)) return c->length();
    return 1.0f;
}

float Animator::stateSpeed(int layer, int state) const {
    const AnimatorStateDef& def =
        _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    // The factors multiply, so a negative product plays the state backwards and 0 holds it still.
    // An unknown speed parameter reads as 0 and so stops the state.
    float s = def.speed * _speed;
    if (!def.speedParameter.empty()) s *= getFloat(def.speedParameter);
    return s;
}

bool Animator::stateLoops(int layer, int state) const {
    const AnimatorStateDef& def =
        _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    // A blend answers with the flag of its first child. The result is only reported in the state
    // info; poses and events ask the clip itself.
    if (def.blend)
        return !def.blend->children.empty() && findClip(def.blend->children[0].clip) &&
               findClip(def.blend->children[0].clip)->loop();
    const ClipPtr c = findClip(def.clip);
    return c && c->loop();
}

// All conditions must hold. An empty list passes, which lets a transition depend on its exit time
// alone.
bool Animator::conditionsMet(const AnimatorTransition& t) const {
    for (const Condition& c : t.conditions) {
        const float v = getFloat(c.parameter);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::ifTrue:
                ok = v != 0.0f;
                break;
            case ConditionMode::ifFalse:
                ok = v == 0.0f;
                break;
            case ConditionMode::greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::less:
                ok = v < c.threshold;
                break;
            case ConditionMode::equals:
                // An exact comparison, which suits integers and bools; a computed float may miss
                // the threshold by a rounding error.
                ok = v == c.threshold;
                break;
            case ConditionMode::notEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears only the triggers named by the transition taken; other triggers stay raised, and bools
// are left as they are.
void Animator::consumeTriggers(const AnimatorTransition& t) {
    for (const Condition& c : t.conditions) {
        const AnimatorParameter* p = _controller->findParameter(c.parameter);
        if (p && p->type == ParameterType::trigger) setBool(c.parameter, false);
    }
}

// --- events -------------------------------------------------------------------------------------------

ConnectionId Animator::onEvent(const std::string& function,
                               std::function<void(const AnimationEvent&)> callback) {
    // Every callback hangs on the same signal and filters by function name, so the returned id is
    // all that removeEventCallback needs.
    return _eventSignal.connect([function, cb = std::move(callback)](const AnimationEvent& e) {
        if (e.function == function) cb(e);
    });
}

void Animator::removeEventCallback(ConnectionId id) {
    _eventSignal.disconnect(id);
}

float Animator::curveValue(const std::string& property) const {
    // _curves is rebuilt by each update, so a property that no playing state supplies reads as 0.
    auto it = _curves.find(property);
    return it == _curves.end() ? 0.0f : it->second;
}

StateBehaviour* Animator::addBehaviour(const std::string& state, std::unique_ptr<StateBehaviour> behaviour,
                                       int layer) {
    int index = -1;
    // On failure the behaviour is destroyed along with the argument. On success the animator owns
    // it, and the returned pointer is valid until the controller is set again or the animator goes
    // away. For a state entered in an earlier update, the behaviour gets update calls without a
    // preceding enter.
    if (!behaviour || !resolveState(state, layer, index)) return nullptr;
    StateBehaviour* raw = behaviour.get();
    _behaviours.push_back({layer, index, std::move(behaviour)});
    return raw;
}

// --- bones --------------------------------------------------------------------------------------------

void Animator::rebind() {
    // Forgets the objects found and their rest values; the next update looks the bones up again
    // and takes the transforms they have then as the rest pose. Needed after bone objects are
    // added, renamed or replaced.
    _bindings.clear();
    _bindingIndex.clear();
    _clipBindings.clear();
    for (auto& m : _layerMasks)
        m.clear();
}

// Returns a stable index for the bone name, creating the binding on first use. The object's local
// transform at that moment becomes its rest pose, so binding must come before animation moves the
// object. A bone that is not found still gets an index, which keeps track lists aligned and avoids
// a search every frame; it stays unfound until rebind.
int Animator::bind(const std::string& bone) {
    auto it = _bindingIndex.find(bone);
    if (it != _bindingIndex.end()) return it->second;
    Binding b;
    b.bone = bone;
    if (GameObject* o = findDescendant(gameObject(), bone)) {
        b.object = o;
        b.found = true;
        b.restPosition = o->localPosition();
        b.restRotation = o->localRotation();
        b.restScale = o->localScale();
    }
    const int index = static_cast<int>(_bindings.size());
    _bindings.push_back(std::move(b));
    _bindingIndex.emplace(bone, index);
    for (auto& m : _layerMasks)
        m.clear();  // masks are rebuilt for the new binding count
    return index;
}

const std::vector<int>& Animator::bindingsFor(const ClipPtr& clip) {
    auto it = _clipBindings.find(clip.get());
    // The map is keyed by address, and a new clip may reuse the address of a freed one. The weak
    // pointer shows whether the entry still belongs to this clip; if not, the entry is rebuilt and
    // overwritten.
    if (it != _clipBindings.end() && it->second.clip.lock() == clip) return it->second.bindings;
    ClipBindings cb;
    cb.clip = clip;
    for (const BoneTrack& t : clip->tracks()) {
        const int b = bind(t.bone);
        // Taken only after bind returns, since bind may grow _bindings and move its elements.
        Binding& binding = _bindings[static_cast<std::size_t>(b)];
        // The flags add up over all clips bound so far, so a channel counts as animated once any
        // of them has keys for it.
        binding.animatesPosition |= !t.position.empty();
        binding.animatesRotation |= !t.rotation.empty();
        binding.animatesScale |= !t.scale.empty();
        cb.bindings.push_back(b);
    }
    auto& stored = _clipBindings[clip.get()];
    stored = std::move(cb);
    return stored.bindings;
}

void Animator::applyClip(const ClipPtr& clip, float seconds, Pose& pose) {
    const std::vector<int>& bindings = bindingsFor(clip);
    if (pose.position.size() < _bindings.size()) {
        // New bindings appeared while sampling: extend with rest values.
        for (std::size_t i = pose.position.size(); i < _bindings.size(); ++i) {
            pose.position.push_back(_bindings[i].restPosition);
            pose.rotation.push_back(_bindings[i].restRotation);
            pose.scale.push_back(_bindings[i].restScale);
        }
    }
    // Looping clips wrap here and others hold their end, so the playback time itself may keep
    // growing.
    const float t = clip->wrapTime(seconds);
    const auto& tracks = clip->tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // bindings[i] belongs to tracks[i], because bindingsFor adds one entry per track in order.
        // A channel without keys keeps the value the pose already has.
        const auto b = static_cast<std::size_t>(bindings[i]);
        if (!tracks[i].position.empty()) pose.position[b] = AnimationClip::sample(tracks[i].position, t);
        if (!tracks[i].rotation.empty()) pose.rotation[b] = AnimationClip::sample(tracks[i].rotation, t);
        if (!tracks[i].scale.empty()) pose.scale[b] = AnimationClip::sample(tracks[i].scale, t);
    }
}

// Starts from base, the pose left by the layers below, so whatever this state's clips do not
// animate shows those layers through. A state that has no clip to play returns base unchanged.
void Animator::sample(int layer, const Playback& p, const Pose& base, Pose& out) {
    out = base;
    if (p.state < 0) return;
    const AnimatorStateDef& def =
        _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(p.state)];
    if (def.blend) {
        blendWeights(*def.blend, _weights);
        const std::vector<float> weights = _weights;
        bool first = true;
        for (std::size_t c = 0; c < weights.size(); ++c) {
            if (weights[c] <= 1e-4f) continue;
            ClipPtr clip = findClip(def.blend->children[c].clip);
            if (!clip) continue;
            _tmp = base;
            // All clips of a blend run at the same phase, not the same second: at time 0.5 a clip
            // of 1 second is read at 0.5 and one of 2 seconds at 1.0. This keeps cycles such as
            // footsteps aligned while the weights change.
            applyClip(clip, p.time * clip->length(), _tmp);
            if (out.position.size() < _tmp.position.size()) {
                for (std::size_t i = out.position.size(); i < _tmp.position.size(); ++i) {
                    out.position.push_back(_tmp.position[i]);
                    out.rotation.push_back(_tmp.rotation[i]);
                    out.scale.push_back(_tmp.scale[i]);
                }
            }
            const float w = weights[c];
            for (std::size_t i = 0; i < _tmp.position.size(); ++i) {
                // The first clip overwrites the copy of base, which would otherwise be counted in
                // the sum on top of the clips.
                if (first) {
                    out.position[i] = _tmp.position[i] * w;
                    out.rotation[i] = _tmp.rotation[i] * w;
                    out.scale[i] = _tmp.scale[i] * w;
                } else {
                    out.position[i] += _tmp.position[i] * w;
                    out.rotation[i] += alignedTo(_tmp.rotation[i], out.rotation[i]) * w;
                    out.scale[i] += _tmp.scale[i] * w;
                }
            }
            first = false;
        }
        if (first) {
            out = base;
            return;
        }
        // A weighted sum of unit quaternions is generally shorter than 1 and is not a valid
        // rotation until normalised.
        for (auto& q : out.rotation)
            q = glm::normalize(q);
        return;
    }
    if (ClipPtr clip = findClip(def.clip)) applyClip(clip, p.time * clip->length(), out);
}

void Animator::collectEvents(int layer, const Playback& p) {
    // Without movement there is no interval to search, so a frame with zero delta time fires
    // nothing.
    if (p.state < 0 || p.time == p.previous) return;
    const AnimatorStateDef& def =
        _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(p.state)];
    ClipPtr clip;
    if (def.blend) {
        blendWeights(*def.blend, _weights);
        // Only the child with the largest weight supplies events, the earlier one on a tie, so a
        // walk and run blend does not sound both sets of footsteps.
        std::size_t best = 0;
        for (std::size_t i = 1; i < _weights.size(); ++i)
            if (_weights[i] > _weights[best]) best = i;
        if (!_weights.empty()) clip = findClip(def.blend->children[best].clip);
    } else {
        clip = findClip(def.clip);
    }
    if (!clip || clip->events().empty()) return;
    // Ordered so that backward playback also gives a valid interval. It includes its lower end but
    // not its upper, so in forward play an event exactly on the boundary of two updates fires
    // once, in the later one.
    const float from = std::min(p.previous, p.time), to = std::max(p.previous, p.time);
    for (const AnimationEvent& e : clip->events()) {
        const float at = e.time / clip->length();
        // Time is not clamped at 1, so an event at the very end still fires when playback passes
        // it: a step from 0.98 to 1.02 covers an event at 1.
        if (!clip->loop()) {
            if (at >= from && at < to) _firedEvents.emplace_back(layer, e);
            continue;
        }
        // Every pass of a looping clip that the interval covers.
        for (float k = std::floor(from); k <= std::floor(to); k += 1.0f) {
            // For an event at 0.25 and a step from 0.9 to 1.3, pass 0 gives 0.25, outside the
            // interval, and pass 1 gives 1.25, which fires. A long step over several passes fires
            // the event once for each pass covered.
            const float t = k + at;
            if (t >= from && t < to) _firedEvents.emplace_back(layer, e);
        }
    }
}

// --- update -------------------------------------------------------------------------------------------

void Animator::update(float dt) {
    if (!_controller || !gameObject()) return;
    const auto& layers = _controller->layers;
    // Layers of zero weight are advanced as well, so their transitions, callbacks and events go on
    // although they do not touch the pose.
    for (std::size_t li = 0; li < _layers.size(); ++li) {
        const int l = static_cast<int>(li);
        LayerRuntime& rt = _layers[li];
        const AnimatorLayerDef& def = layers[li];
        // Covers default states and those set by play; crossFade targets are handled just below.
        if (!rt.current.entered && rt.current.state >= 0) {
            rt.current.entered = true;
            queue(CallbackKind::enter, l, rt.current);
        }
        if (rt.inTransition && !rt.next.entered) {
            rt.next.entered = true;
            queue(CallbackKind::enter, l, rt.next);
        }
        if (!rt.inTransition && rt.current.state >= 0) {
            const std::string& currentName = def.states[static_cast<std::size_t>(rt.current.state)].name;
            // The first transition that qualifies wins, so the order in the controller is the
            // priority. None is considered while a fade runs; only play or crossFade can interrupt
            // it.
            const AnimatorTransition* chosen = nullptr;
            for (const auto& t : def.transitions)  // any-state transitions first
                if (t.from.empty() && (t.to != currentName || t.canTransitionToSelf) && conditionsMet(t)) {
                    chosen = &t;
                    break;
                }
            // The exit time is compared with the unwrapped time reached in the previous update.
            // With an exit time of 0.9, a looping state at 2.3 already qualifies.
            if (!chosen)
                for (const auto& t : def.transitions)
                    if (t.from == currentName && (!t.hasExitTime || rt.current.time >= t.exitTime) &&
                        conditionsMet(t)) {
                        chosen = &t;
                        break;
                    }
            if (chosen) {
                // Parameters are shared by all layers, so a trigger used here is already cleared
                // when the following layers test it in this update.
                consumeTriggers(*chosen);
                const int target = def.stateIndex(chosen->to);
                if (target >= 0) {
                    if (chosen->duration <= 0) {
                        queue(CallbackKind::exit, l, rt.current);
                        // entered is set because the enter call is queued right here; otherwise
                        // the next update would queue it again.
                        rt.current = {target, 0, 0, true};
                        queue(CallbackKind::enter, l, rt.current);
                    } else {
                        startTransition(l, target, chosen->duration, 0);
                        // rt is the record startTransition has just filled, so marking it here
                        // prevents a second enter call.
                        rt.next.entered = true;
                        queue(CallbackKind::enter, l, rt.next);
                    }
                }
            }
        }
        // Turns seconds into a share of the state's length: 0.5 seconds at speed 1 in a state of 2
        // seconds adds 0.25. The old time is kept as the start of the interval that collectEvents
        // searches.
        auto advance = [&](Playback& p) {
            if (p.state < 0) return;
            p.previous = p.time;
            p.time += dt * stateSpeed(l, p.state) / stateLength(l, p.state);
        };
        advance(rt.current);
        if (rt.inTransition) {
            advance(rt.next);
            rt.elapsed += dt;
            // The state being left gets its events, last update and exit before the new one
            // replaces it. inTransition is then false, so the code after this block handles the
            // new state once, as the current one.
            if (rt.elapsed >= rt.duration) {
                collectEvents(l, rt.current);
                queue(CallbackKind::update, l, rt.current);
                queue(CallbackKind::exit, l, rt.current);
                rt.current = rt.next;
                rt.inTransition = false;
            }
        }
        collectEvents(l, rt.current);
        queue(CallbackKind::update, l, rt.current);
        if (rt.inTransition) {
            collectEvents(l, rt.next);
            queue(CallbackKind::update, l, rt.next);
        }
    }

    // Pose: rest, then each layer over its mask.
    for (const auto& t : _controller->clips)
        bindingsFor(t.second);
    if (_animationSet)
        for (const auto& t : _animationSet->clips())
            bindingsFor(t.second);
    // Binding every clip beforehand makes the animated flags complete. A bone moved by one state
    // thus returns to its rest value in a state that does not animate it.
    const std::size_t n = _bindings.size();
    _pose.position.resize(n);
    _pose.rotation.resize(n);
    _pose.scale.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        _pose.position[i] = _bindings[i].restPosition;
        _pose.rotation[i] = _bindings[i].restRotation;
        _pose.scale[i] = _bindings[i].restScale;
    }
    _curves.clear();
    for (std::size_t li = 0; li < _layers.size(); ++li) {
        const int l = static_cast<int>(li);
        LayerRuntime& rt = _layers[li];
        if (rt.weight <= 0) continue;
        // _pose still holds the result of the lower layers here, so it serves as the base for both
        // sides of the fade.
        sample(l, rt.current, _pose, _a);
        if (rt.inTransition) {
            sample(l, rt.next, _pose, _b);
            // Linear in time: 0.1 seconds into a fade of 0.4 gives 0.25 of the incoming state.
            const float w = rt.duration > 0 ? std::clamp(rt.elapsed / rt.duration, 0.0f, 1.0f) : 1.0f;
            for (std::size_t i = 0; i < _a.position.size() && i < _b.position.size(); ++i) {
                _a.position[i] = glm::mix(_a.position[i], _b.position[i], w);
                _a.rotation[i] = glm::slerp(_a.rotation[i], _b.rotation[i], w);
                _a.scale[i] = glm::mix(_a.scale[i], _b.scale[i], w);
            }
        }
        // Bindings may have grown while sampling.
        const std::size_t m = _bindings.size();
        for (std::size_t i = _pose.position.size(); i < m; ++i) {
            _pose.position.push_back(_bindings[i].restPosition);
            _pose.rotation.push_back(_bindings[i].restRotation);
            _pose.scale.push_back(_bindings[i].restScale);
        }
        std::vector<bool>& mask = _layerMasks[li];
        // bind and rebind empty the masks, which forces this rebuild. A layer that names no bones
        // covers all of them; otherwise only the named ones that have a binding are set.
        if (mask.size() != m) {
            mask.assign(m, layers[li].mask.empty());
            for (const std::string& bone : layers[li].mask)
                if (auto it = _bindingIndex.find(bone); it != _bindingIndex.end())
                    mask[static_cast<std::size_t>(it->second)] = true;
        }
        for (std::size_t i = 0; i < m && i < _a.position.size(); ++i) {
            if (!mask[i]) continue;
            // Each layer is mixed over the result so far, so a later layer with weight 1 replaces
            // the earlier ones on the bones of its mask.
            _pose.position[i] = glm::mix(_pose.position[i], _a.position[i], rt.weight);
            _pose.rotation[i] = glm::slerp(_pose.rotation[i], _a.rotation[i], rt.weight);
            _pose.scale[i] = glm::mix(_pose.scale[i], _a.scale[i], rt.weight);
        }
        // Float curves of the dominant state of the layer.
        const Playback& dominant = rt.inTransition && rt.elapsed * 2 >= rt.duration ? rt.next : rt.current;
        // Curves are not blended: the incoming state takes over once half the fade has passed.
        // When several layers supply the same property, the last one wins, whatever its weight
        // above 0.
        if (dominant.state >= 0) {
            const AnimatorStateDef& sd = layers[li].states[static_cast<std::size_t>(dominant.state)];
            if (ClipPtr clip = findClip(sd.clip))
                for (const FloatTrack& ft : clip->floatTracks())
                    if (!ft.keys.empty())
                        _curves[ft.property] =
                            AnimationClip::sample(ft.keys, clip->wrapTime(dominant.time * clip->length()));
        }
    }
    for (std::size_t i = 0; i < _bindings.size() && i < _pose.position.size(); ++i) {
        Binding& b = _bindings[i];
        GameObject* o = b.object.get();
        // Empty when the bone was not found or its object has since been destroyed.
        if (!o) continue;
        // Channels that no bound clip animates are not written, which leaves them free for other
        // code to move.
        if (b.animatesPosition) o->localPosition(_pose.position[i]);
        if (b.animatesRotation) o->localRotation(_pose.rotation[i]);
        if (b.animatesScale) o->localScale(_pose.scale[i]);
    }
    // Comes last, so callbacks see the finished pose and may change states or the controller
    // without disturbing the loops above.
    deliver();
}

void Animator::deliver() {
    // Callbacks may change this animator (cross-fade, play, destroy its object): work on copies.
    std::vector<PendingCallback> pending;
    // Swapping leaves the member queue empty, so the exit call queued by a play inside a callback
    // is kept for the next update.
    pending.swap(_pending);
    std::vector<std::pair<int, AnimationEvent>> events;
    events.swap(_firedEvents);
    const Handle<Animator> self(this);
    for (const PendingCallback& c : pending) {
        // Indexed because a callback may add a behaviour and so reallocate the vector, which would
        // invalidate iterators.
        for (std::size_t i = 0; i < _behaviours.size(); ++i) {
            // Tested before any member is read, as the previous callback may have destroyed this
            // animator.
            if (!self) return;
            if (_behaviours[i].layer != c.info.layer || _behaviours[i].state != c.state) continue;
            StateBehaviour* b = _behaviours[i].behaviour.get();
            switch (c.kind) {
                case CallbackKind::enter:
                    b->onStateEnter(*this, c.info);
                    break;
                case CallbackKind::update:
                    b->onStateUpdate(*this, c.info);
                    break;
                case CallbackKind::exit:
                    b->onStateExit(*this, c.info);
                    break;
            }
        }
    }
    for (const auto& [layer, event] : events) {
        if (!self) return;
        // Listeners connected through onEvent come first, then the receiver components on the same
        // object. The check is repeated between them because a listener may destroy the animator.
        _eventSignal.emit(event);
        if (!self || !gameObject()) return;
        for (AnimationEventReceiver* r : gameObject()->getComponents<AnimationEventReceiver>())
            r->onAnimationEvent(event);
    }
}

}  // namespace zt
