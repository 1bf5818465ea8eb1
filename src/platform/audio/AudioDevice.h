#pragma once
// Where mixed sound goes: interleaved stereo float frames. The SDL device queues them on the sound card;
// the null device (no sound card, CI, headless runs) accepts them at the same pace and can keep a copy
// for tests. Both are fed from the main thread by the audio service, so timing is the same on both.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zt {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual int sampleRate() const = 0;
    /// Hands over `frames` stereo frames (2 floats each).
    virtual void submit(const float* interleaved, std::size_t frames) = 0;
    /// Frames handed over but not yet played (0 for the null device).
    virtual std::size_t queuedFrames() const = 0;
    virtual std::string name() const = 0;
    virtual bool isNull() const { return false; }
};

class NullAudioDevice : public AudioDevice {
  public:
    explicit NullAudioDevice(int sampleRate = 44100) : _sampleRate(sampleRate) {}
    int sampleRate() const override { return _sampleRate; }
    void submit(const float* interleaved, std::size_t frames) override;
    std::size_t queuedFrames() const override { return 0; }
    std::string name() const override { return "null"; }
    bool isNull() const override { return true; }

    /// Frames submitted so far.
    std::size_t framesPlayed() const { return _played; }
    /// When on, keeps every submitted frame (tests listen to the mix).
    void record(bool value) { _record = value; }
    const std::vector<float>& recorded() const { return _recorded; }
    void clearRecording() { _recorded.clear(); }

  private:
    int _sampleRate;
    std::size_t _played = 0;
    bool _record = false;
    std::vector<float> _recorded;
};

class SdlAudioDevice : public AudioDevice {
  public:
    /// Opens the default output. Returns null (and fills `error`) when there is none.
    static std::unique_ptr<SdlAudioDevice> open(std::string* error);
    ~SdlAudioDevice() override;
    int sampleRate() const override { return _sampleRate; }
    void submit(const float* interleaved, std::size_t frames) override;
    std::size_t queuedFrames() const override;
    std::string name() const override { return _name; }

  private:
    SdlAudioDevice() = default;
    unsigned _device = 0;
    int _sampleRate = 44100;
    std::string _name;
};

}  // namespace zt
