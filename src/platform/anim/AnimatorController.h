#pragma once
// The shared description of an animator: parameters, layers of named states with their motions, and the
// transitions between states. Motions name clips, which are looked up first in the animator's animation
// set (so a gun can replace the clips) and then in the controller's own clips.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/StateBehaviour.h"

namespace zt {

enum class ParameterType { floatValue, intValue, boolValue, trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::floatValue;
    float defaultValue = 0;  ///< floats and ints; bools and triggers: non-zero is true
};

enum class ConditionMode { ifTrue, ifFalse, greater, less, equals, notEqual };

struct Condition {
    std::string parameter;
    ConditionMode mode = ConditionMode::ifTrue;
    float threshold = 0;
};

/// Blends clips placed at points of a one- or two-parameter space (parameterY empty: one dimension).
struct BlendTree {
    std::string parameterX;
    std::string parameterY;
    struct Child {
        glm::vec2 position{0};
        std::string clip;
    };
    std::vector<Child> children;
};

struct AnimatorStateDef {
    std::string name;
    std::string clip;  ///< empty together with no blend tree: a state that poses nothing
    std::optional<BlendTree> blend;
    float speed = 1;
    std::string speedParameter;  ///< float parameter multiplied into the speed (empty: none)
    std::vector<std::function<std::unique_ptr<StateBehaviour>()>> behaviours;
};

struct AnimatorTransition {
    std::string from;  ///< empty: from any state
    std::string to;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                ///< normalised time of `from` after which the transition may start
    float duration = 0.1f;             ///< seconds
    bool canTransitionToSelf = false;  ///< any-state transitions only
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    std::vector<std::string> mask;  ///< bones this layer poses; empty: all
    std::string defaultState;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;
    int stateIndex(const std::string& state) const;
};

class AnimatorController {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerDef> layers;
    std::map<std::string, ClipPtr> clips;

    AnimatorController& parameter(std::string name, ParameterType type, float defaultValue = 0);
    AnimatorLayerDef& layer(std::string name, float weight = 1, std::vector<std::string> mask = {});
    AnimatorController& clip(ClipPtr clip);
    const AnimatorParameter* findParameter(const std::string& name) const;
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

/// Replacement clips by clip name (a gun's first- or third-person animations).
class AnimationSet {
  public:
    explicit AnimationSet(std::string name = "AnimationSet") : _name(std::move(name)) {}
    const std::string& name() const { return _name; }
    AnimationSet& clip(const std::string& clipName, ClipPtr clip) {
        _clips[clipName] = std::move(clip);
        return *this;
    }
    ClipPtr find(const std::string& clipName) const {
        auto it = _clips.find(clipName);
        return it == _clips.end() ? nullptr : it->second;
    }
    const std::map<std::string, ClipPtr>& clips() const { return _clips; }

  private:
    std::string _name;
    std::map<std::string, ClipPtr> _clips;
};

using AnimationSetPtr = std::shared_ptr<const AnimationSet>;

}  // namespace zt
