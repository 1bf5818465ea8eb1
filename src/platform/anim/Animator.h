#pragma once
// Plays an AnimatorController on the bones under its object. The animation service advances every
// enabled animator once per frame in the engine's animation pass (after the frame ticks, before the
// after-animation ticks, so a component can still override a joint in onAfterAnimation).
//
// One update, per layer: start-of-state callbacks for states begun since the last update, the
// controller's transitions, time advance (state speed x speed parameter x animator speed), the end of a
// finished cross-fade; then the layers are blended (each over its bone mask, by its weight), the pose is
// written to the bones, and the state callbacks and clip events of this update are delivered.
//
// Like an engine editor's animator, the "current" state during a cross-fade is the one being left; the
// target is the "next" state until the fade completes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Signal.h"

namespace zt {

/// Implemented by components on the animator's object that want its clip events.
class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    virtual void onAnimationEvent(const AnimationEvent& event) = 0;
};

class Animator : public Component {
  public:
    Animator() = default;
    explicit Animator(ControllerPtr controller) { this->controller(std::move(controller)); }
    ~Animator() override;

    const ControllerPtr& controller() const { return _controller; }
    /// Replaces the controller: parameters reset to their defaults, every layer restarts in its default
    /// state, behaviours are made afresh.
    void controller(ControllerPtr value);
    /// Clip replacements (null: the controller's own clips). The playing states keep their time.
    const AnimationSetPtr& animationSet() const { return _animationSet; }
    void animationSet(AnimationSetPtr value) { _animationSet = std::move(value); }

    /// Playback speed factor of the whole animator.
    float speed() const { return _speed; }
    void speed(float value) { _speed = value; }

    // --- parameters (unknown names are ignored with one warning each) ------------------------------
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    /// Sets a trigger; it stays set until a transition consumes it or resetTrigger clears it.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool getTrigger(const std::string& name) const { return getBool(name); }
    bool hasParameter(const std::string& name) const;

    // --- states --------------------------------------------------------------------------------------
    /// Cross-fades to `state` over `seconds` of time (layer -1: the first layer that has the state),
    /// starting the state at `normalizedTime`. Fading to the state that plays restarts it.
    void crossFade(const std::string& state, float seconds, int layer = -1, float normalizedTime = 0);
    /// Switches to `state` at once, at `normalizedTime`.
    void play(const std::string& state, int layer = -1, float normalizedTime = 0);
    std::string currentStateName(int layer = 0) const;
    /// Normalised time of the current state (see AnimatorStateInfo).
    float normalizedTime(int layer = 0) const;
    AnimatorStateInfo currentStateInfo(int layer = 0) const;
    AnimatorStateInfo nextStateInfo(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    bool hasState(const std::string& state, int layer = -1) const;
    int layerCount() const { return static_cast<int>(_layers.size()); }
    int layerIndex(const std::string& name) const;
    float layerWeight(int layer) const;
    void layerWeight(int layer, float value);

    // --- behaviours and events ---------------------------------------------------------------------
    /// Adds a behaviour to a state of this animator only (owned by the animator).
    StateBehaviour* addBehaviour(const std::string& state, std::unique_ptr<StateBehaviour> behaviour,
                                 int layer = -1);
    /// The first behaviour of type T on any state (or null).
    template <typename T>
    T* getBehaviour() const {
        for (const auto& b : _behaviours)
            if (auto* t = dynamic_cast<T*>(b.behaviour.get())) return t;
        return nullptr;
    }
    /// Calls `callback` for every clip event whose function is `function`.
    ConnectionId onEvent(const std::string& function, std::function<void(const AnimationEvent&)> callback);
    void removeEventCallback(ConnectionId id);
    /// Value of an animated float curve after the last update (0 when no clip drives it).
    float curveValue(const std::string& property) const;

    /// Forgets the bone look-ups (after bones were added, renamed or replaced).
    void rebind();
    /// Advances by `deltaTime` seconds and applies the pose (the animation service calls this).
    void update(float deltaTime);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    struct Playback {
        int state = -1;
        float time = 0;      // normalised
        float previous = 0;  // normalised time before the last advance
        bool entered = false;
    };
    struct LayerRuntime {
        Playback current;
        Playback next;
        bool inTransition = false;
        float elapsed = 0;
        float duration = 0;
        float weight = 1;
    };
    struct Binding {
        std::string bone;
        Handle<GameObject> object;
        bool found = false;
        glm::vec3 restPosition{0};
        glm::quat restRotation{1, 0, 0, 0};
        glm::vec3 restScale{1};
        bool animatesPosition = false, animatesRotation = false, animatesScale = false;
    };
    struct Pose {
        std::vector<glm::vec3> position;
        std::vector<glm::quat> rotation;
        std::vector<glm::vec3> scale;
    };
    struct OwnedBehaviour {
        int layer;
        int state;
        std::unique_ptr<StateBehaviour> behaviour;
    };
    enum class CallbackKind { enter, update, exit };
    struct PendingCallback {
        CallbackKind kind;
        AnimatorStateInfo info;
        int state;
    };
    struct ClipBindings {
        std::weak_ptr<const AnimationClip> clip;
        std::vector<int> bindings;  // per track
    };

    int parameterIndex(const std::string& name) const;
    bool resolveState(const std::string& state, int& layer, int& index) const;
    ClipPtr findClip(const std::string& name) const;
    float stateLength(int layer, int state) const;
    float stateSpeed(int layer, int state) const;
    bool stateLoops(int layer, int state) const;
    AnimatorStateInfo info(int layer, const Playback& p) const;
    bool conditionsMet(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);
    void startTransition(int layer, int state, float seconds, float normalizedTime);
    void queue(CallbackKind kind, int layer, const Playback& p);
    const std::vector<int>& bindingsFor(const ClipPtr& clip);
    int bind(const std::string& bone);
    void blendWeights(const BlendTree& tree, std::vector<float>& weights) const;
    void sample(int layer, const Playback& p, const Pose& base, Pose& out);
    void applyClip(const ClipPtr& clip, float seconds, Pose& pose);
    void collectEvents(int layer, const Playback& p);
    void deliver();

    ControllerPtr _controller;
    AnimationSetPtr _animationSet;
    float _speed = 1;
    std::vector<float> _values;
    std::vector<LayerRuntime> _layers;
    std::vector<OwnedBehaviour> _behaviours;
    std::vector<Binding> _bindings;
    std::unordered_map<std::string, int> _bindingIndex;
    std::unordered_map<const AnimationClip*, ClipBindings> _clipBindings;
    std::vector<std::vector<bool>> _layerMasks;  // per layer, per binding (empty mask: all)
    std::vector<PendingCallback> _pending;
    std::vector<std::pair<int, AnimationEvent>> _firedEvents;  // (layer, event)
    std::map<std::string, float> _curves;
    Signal<const AnimationEvent&> _eventSignal;
    mutable std::vector<std::string> _warned;
    Pose _pose, _layerPose, _a, _b, _tmp;
    std::vector<float> _weights;
};

}  // namespace zt
