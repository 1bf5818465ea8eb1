#pragma once
// A sound: mono float samples in [-1, 1] at a fixed sample rate. Shared by every source that plays it.
#include <memory>
#include <string>
#include <vector>

namespace zt {

class AudioClip {
  public:
    static constexpr int defaultSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples, int sampleRate = defaultSampleRate)
        : _name(std::move(name)),
          _samples(std::move(samples)),
          _sampleRate(sampleRate > 0 ? sampleRate : defaultSampleRate) {}

    const std::string& name() const { return _name; }
    const std::vector<float>& samples() const { return _samples; }
    int sampleRate() const { return _sampleRate; }
    std::size_t frames() const { return _samples.size(); }
    /// Seconds.
    float length() const { return static_cast<float>(_samples.size()) / static_cast<float>(_sampleRate); }

  private:
    std::string _name;
    std::vector<float> _samples;
    int _sampleRate;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace zt
