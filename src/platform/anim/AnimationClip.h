#pragma once
// Keyframe clips: per-bone position, rotation and scale tracks (bones named as scene objects under the
// animator's object), float curves for any other animated value, and events at clip times. Keys are
// interpolated linearly (rotations by spherical interpolation). A looping clip wraps; a clip that does
// not loop holds its last pose.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

namespace zt {

template <typename T>
struct Key {
    float time;
    T value;
};

struct BoneTrack {
    std::string bone;
    std::vector<Key<glm::vec3>> position;
    std::vector<Key<glm::quat>> rotation;
    std::vector<Key<glm::vec3>> scale;
};

struct FloatTrack {
    std::string property;
    std::vector<Key<float>> keys;
};

/// A call at a point of a clip: footsteps, the end of a floating number. `function` names what to do.
struct AnimationEvent {
    float time = 0;  ///< seconds into the clip
    std::string function;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationClip {
  public:
    explicit AnimationClip(std::string name, float length = 1.0f, bool loop = false)
        : _name(std::move(name)), _length(length > 0 ? length : 1e-3f), _loop(loop) {}

    const std::string& name() const { return _name; }
    float length() const { return _length; }
    void length(float value) { _length = value > 0 ? value : 1e-3f; }
    bool loop() const { return _loop; }
    void loop(bool value) { _loop = value; }

    const std::vector<BoneTrack>& tracks() const { return _tracks; }
    const std::vector<FloatTrack>& floatTracks() const { return _floatTracks; }
    const std::vector<AnimationEvent>& events() const { return _events; }

    /// Keys must be added in increasing time per track.
    AnimationClip& position(const std::string& bone, float time, glm::vec3 value);
    AnimationClip& rotation(const std::string& bone, float time, glm::quat value);
    /// Rotation from Euler angles in degrees (pitch x, yaw y, roll z; see MathUtil.h).
    AnimationClip& euler(const std::string& bone, float time, glm::vec3 degrees);
    AnimationClip& scale(const std::string& bone, float time, glm::vec3 value);
    AnimationClip& curve(const std::string& property, float time, float value);
    AnimationClip& event(float time, std::string function, float floatParameter = 0, int intParameter = 0,
                         std::string stringParameter = {});

    /// Clip time for a playback time in seconds (wrapped or clamped).
    float wrapTime(float seconds) const;

    static glm::vec3 sample(const std::vector<Key<glm::vec3>>& keys, float time);
    static glm::quat sample(const std::vector<Key<glm::quat>>& keys, float time);
    static float sample(const std::vector<Key<float>>& keys, float time);

  private:
    BoneTrack& track(const std::string& bone);
    std::string _name;
    float _length;
    bool _loop;
    std::vector<BoneTrack> _tracks;
    std::vector<FloatTrack> _floatTracks;
    std::vector<AnimationEvent> _events;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace zt
