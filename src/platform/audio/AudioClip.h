#pragma once
// A sound: mono samples in [-1, 1] at a fixed sample rate. Shared by every source that plays it.
//
// The samples are kept as 16-bit integers (what a sound card plays; below hearing for game sounds): the
// soundtrack alone is 2.6 MB as floats. Values outside [-1, 1] are clipped to it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zt {

class AudioClip {
  public:
    static constexpr int defaultSampleRate = 44100;
    /// The value of one step of the 16-bit samples.
    static constexpr float sampleScale = 1.0f / 32767.0f;

    AudioClip(std::string name, const std::vector<float>& samples, int sampleRate = defaultSampleRate)
        : _name(std::move(name)), _sampleRate(sampleRate > 0 ? sampleRate : defaultSampleRate) {
        _pcm.reserve(samples.size());
        for (float v : samples)
            _pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }

    const std::string& name() const { return _name; }
    /// A copy of the samples as floats.
    std::vector<float> samples() const {
        std::vector<float> out(_pcm.size());
        std::transform(_pcm.begin(), _pcm.end(), out.begin(), [](int16_t v) { return v * sampleScale; });
        return out;
    }
    /// The samples as stored: multiply by sampleScale for [-1, 1].
    const std::vector<int16_t>& pcm() const { return _pcm; }
    int sampleRate() const { return _sampleRate; }
    std::size_t frames() const { return _pcm.size(); }
    /// Seconds.
    float length() const { return static_cast<float>(_pcm.size()) / static_cast<float>(_sampleRate); }

  private:
    std::string _name;
    std::vector<int16_t> _pcm;
    int _sampleRate;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace zt
