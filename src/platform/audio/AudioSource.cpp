/*
 * Plays clips for one source at a time and adds them into a shared stereo float buffer. A source
 * puts itself in AudioSystem::sources() while enabled, and listeners keep a similar list whose
 * front is the ear. On each mix(), gains() works out one left and right gain for the source, then
 * mixVoice() resamples and advances the main voice and the one-shots. A voice that reports its end
 * is dropped in the same call.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"

namespace zt {

namespace {
// Enabled listeners in the order they were enabled; when the front one is disabled, the next takes
// over.
std::vector<AudioListener*>& listeners() {
    static std::vector<AudioListener*> list;
    return list;
}
}  // namespace

AudioListener* AudioListener::main() {
    return listeners().empty() ? nullptr : listeners().front();
}
void AudioListener::onEnable() {
    if (std::find(listeners().begin(), listeners().end(), this) == listeners().end())
        listeners().push_back(this);
}
void AudioListener::onDisable() {
    std::erase(listeners(), this);
}

void AudioSource::clip(AudioClipPtr value) {
    _playing = false;
    _clip = std::move(value);
    _main = {};
}

void AudioSource::volume(float value) {
    _volume = std::clamp(value, 0.0f, 1.0f);
}
void AudioSource::spatialBlend(float value) {
    _spatialBlend = std::clamp(value, 0.0f, 1.0f);
}

void AudioSource::play() {
    _paused = false;
    // An empty clip does not become a voice, as a looping mixVoice() would take a remainder by a
    // length of zero.
    if (!_clip || _clip->frames() == 0) {
        _playing = false;
        return;
    }
    _main = {_clip, 0.0, 1.0f};
    _playing = true;
}

void AudioSource::stop() {
    _playing = false;
    _paused = false;
    _main = {};
}

float AudioSource::time() const {
    if (!_main.clip) return 0.0f;
    return static_cast<float>(_main.position / _main.clip->sampleRate());
}

void AudioSource::playOneShot(AudioClipPtr c, float volumeScale) {
    if (!c || c->frames() == 0 || !isActiveAndEnabled()) return;
    _oneShots.push_back({std::move(c), 0.0, volumeScale});
}

void AudioSource::onEnable() {
    auto& list = AudioSystem::sources();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    if (_playOnEnable) play();
}

void AudioSource::onDisable() {
    std::erase(AudioSystem::sources(), this);
    stop();
    _oneShots.clear();
}

void AudioSource::gains(float& left, float& right) const {
    float gain = _volume, pan = 0;
    const AudioListener* listener = AudioListener::main();
    if (_spatialBlend > 0 && listener && gameObject()) {
        const GameObject* ear = listener->gameObject();
        const glm::vec3 local = ear->inverseTransformDirection(gameObject()->position() - ear->position());
        const float distance = glm::length(local);
        float attenuation = distance <= _minDistance ? 1.0f : _minDistance / distance;
        if (distance >= _maxDistance) attenuation = 0;
        const float spatialPan = distance > 1e-4f ? std::clamp(local.x / distance, -1.0f, 1.0f) : 0.0f;
        // The blend moves the gain from 1 towards the attenuation: minDistance 1 and distance 4
        // give 0.25, which at blend 0.5 becomes 1 + (0.25 - 1) * 0.5 = 0.625.
        gain *= 1.0f + (attenuation - 1.0f) * _spatialBlend;
        pan = spatialPan * _spatialBlend;
    }
    // Equal-power panning, normalised so a centred sound keeps unit gain on both sides.
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    // Pan 0 gives an angle of pi/4, where cos and sin are both 0.7071 and the factor brings them
    // to 1; pan 1 gives left 0 and right 1.414.
    left = gain * std::cos(angle) * 1.41421356f;
    right = gain * std::sin(angle) * 1.41421356f;
}

bool AudioSource::mixVoice(Voice& v, float* out, std::size_t frames, int sampleRate, float left, float right,
                           bool looping) {
    const AudioClip& c = *v.clip;
    const std::vector<int16_t>& s = c.pcm();
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 2 advances by 1.
    const double step = static_cast<double>(c.sampleRate()) / sampleRate * _pitch;
    const auto n = static_cast<double>(s.size());
    left *= v.volumeScale * AudioClip::sampleScale;
    right *= v.volumeScale * AudioClip::sampleScale;
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.position >= n) {
            if (!looping) return false;
            // The remainder keeps the fraction: a 100-frame loop that reaches 100.5 goes on from
            // 0.5, so the timing does not drift.
            v.position = std::fmod(v.position, n);
        }
        const auto i0 = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(i0));
        const float a = s[i0];
        const float b = i0 + 1 < s.size() ? s[i0 + 1] : (looping ? s[0] : 0);
        const float sample = a + (b - a) * frac;
        out[2 * i] += sample * left;
        out[2 * i + 1] += sample * right;
        v.position += step;
    }
    // Reports the end in the call that reaches it, so isPlaying() does not stay true until the
    // next mix.
    if (v.position >= n && !looping) return false;
    return true;
}

void AudioSource::mix(float* out, std::size_t frames, int sampleRate) {
    float left = 0, right = 0;
    gains(left, right);
    if (_playing && !_paused && _main.clip) {
        if (!mixVoice(_main, out, frames, sampleRate, left, right, _loop)) {
            _playing = false;
            _main = {};
        }
    }
    for (auto& v : _oneShots)
        v.volumeScale = mixVoice(v, out, frames, sampleRate, left, right, false) ? v.volumeScale : -1.0f;
    // A scale of -1 marks a finished one-shot; erasing waits until here so the vector does not
    // change while it is walked.
    std::erase_if(_oneShots, [](const Voice& v) { return v.volumeScale < 0; });
}

}  // namespace zt
