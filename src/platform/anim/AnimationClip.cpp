/*
 * Builds keyframe clips through chained calls and reads values back at a clip time. The builders
 * append keys without sorting them, while sampling searches them by time, so keys must arrive in
 * time order. Playback time goes through wrapTime first and the result is then given to sample.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MathUtil.h"

namespace zt {

// Finds the bone's track or appends an empty one. Adding another track can invalidate the returned
// reference, so callers use it at once.
BoneTrack& AnimationClip::track(const std::string& bone) {
    for (auto& t : _tracks)
        if (t.bone == bone) return t;
    _tracks.push_back({bone, {}, {}, {}});
    return _tracks.back();
}

AnimationClip& AnimationClip::position(const std::string& bone, float time, glm::vec3 value) {
    track(bone).position.push_back({time, value});
    return *this;
}
AnimationClip& AnimationClip::rotation(const std::string& bone, float time, glm::quat value) {
    track(bone).rotation.push_back({time, glm::normalize(value)});
    return *this;
}
AnimationClip& AnimationClip::euler(const std::string& bone, float time, glm::vec3 degrees) {
    return rotation(bone, time, quatFromEuler(degrees));
}
AnimationClip& AnimationClip::scale(const std::string& bone, float time, glm::vec3 value) {
    track(bone).scale.push_back({time, value});
    return *this;
}
AnimationClip& AnimationClip::curve(const std::string& property, float time, float value) {
    for (auto& t : _floatTracks)
        if (t.property == property) {
            t.keys.push_back({time, value});
            return *this;
        }
    _floatTracks.push_back({property, {{time, value}}});
    return *this;
}
AnimationClip& AnimationClip::event(float time, std::string function, float f, int i, std::string s) {
    _events.push_back({time, std::move(function), f, i, std::move(s)});
    // Stable, so events at equal times keep the order in which they were added.
    std::stable_sort(_events.begin(), _events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return *this;
}

float AnimationClip::wrapTime(float seconds) const {
    if (_loop) {
        // fmod keeps the sign of its input, so negative results are shifted up: with length 2, 5
        // gives 1 and -0.5 gives 1.5.
        float t = std::fmod(seconds, _length);
        return t < 0 ? t + _length : t;
    }
    return std::clamp(seconds, 0.0f, _length);
}

namespace {
template <typename T, typename Lerp>
T sampleKeys(const std::vector<Key<T>>& keys, float time, Lerp lerp) {
    // Needs at least one key, since front() on an empty vector is undefined. Times outside the
    // keys hold the nearest end value.
    if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Time now lies strictly between the first and last key, so the first later key exists and has
    // a predecessor. Keys at 0, 1 and 3 sampled at 2 give a at 1, b at 3 and a factor of 0.5.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key<T>& k) { return t < k.time; });
    const Key<T>& b = *it;
    const Key<T>& a = *(it - 1);
    const float span = b.time - a.time;
    return lerp(a.value, b.value, span > 0 ? (time - a.time) / span : 1.0f);
}
}  // namespace

glm::vec3 AnimationClip::sample(const std::vector<Key<glm::vec3>>& keys, float time) {
    return sampleKeys(keys, time, [](glm::vec3 a, glm::vec3 b, float t) { return glm::mix(a, b, t); });
}
glm::quat AnimationClip::sample(const std::vector<Key<glm::quat>>& keys, float time) {
    return sampleKeys(keys, time, [](glm::quat a, glm::quat b, float t) { return glm::slerp(a, b, t); });
}
float AnimationClip::sample(const std::vector<Key<float>>& keys, float time) {
    return sampleKeys(keys, time, [](float a, float b, float t) { return a + (b - a) * t; });
}

}  // namespace zt
