#pragma once
// The audio service: owns the output device and mixes every playing AudioSource once per frame (in the
// engine's render phase) by the frame's unscaled duration. Add it once:
//   engine.addSubsystem<AudioSystem>();            // headless engines get the null device
//   engine.addSubsystem<AudioSystem>(AudioSystem::Output::null);
// Outside headless mode it opens the SDL2 output and falls back to the null device, with a log line,
// when there is no sound card.
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Subsystem.h"

namespace zt {

class AudioSource;

class AudioSystem : public Subsystem {
  public:
    enum class Output { automatic, null, sdl };
    explicit AudioSystem(Output output = Output::automatic);
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;

    void render() override;

    AudioDevice& device() { return *_device; }
    /// The null device, when that is what plays (tests listen through it).
    NullAudioDevice* nullDevice() {
        return _device->isNull() ? static_cast<NullAudioDevice*>(_device.get()) : nullptr;
    }
    float volume() const { return _volume; }
    void volume(float value) { _volume = value < 0 ? 0 : value; }

    /// The running engine's audio service, or null.
    static AudioSystem* current();
    /// Sources enabled on active objects.
    static std::vector<AudioSource*>& sources();

    /// Mixes `frames` frames now (normally render() decides how many).
    void mix(std::size_t frames);

  private:
    std::unique_ptr<AudioDevice> _device;
    std::vector<float> _buffer;
    double _carry = 0;
    float _volume = 1;
};

}  // namespace zt
