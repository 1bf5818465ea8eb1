#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace zt {

namespace {
/// The real device plays ahead of the mix by about this much; an underrun is topped up to it.
constexpr double kTargetLatency = 0.06;
/// More than this queued means the game fell behind the card: skip mixing until it drains.
constexpr double kMaximumQueue = 0.25;
}  // namespace

std::vector<AudioSource*>& AudioSystem::sources() {
    static std::vector<AudioSource*> list;
    return list;
}

AudioSystem* AudioSystem::current() {
    return Engine::exists() ? Engine::current().subsystem<AudioSystem>() : nullptr;
}

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : _device(std::move(device)) {
    if (!_device) _device = std::make_unique<NullAudioDevice>();
}

AudioSystem::AudioSystem(Output output) {
    const bool headless = Engine::exists() && Engine::current().config().headless;
    if (output == Output::sdl || (output == Output::automatic && !headless)) {
        std::string error;
        _device = SdlAudioDevice::open(&error);
        if (!_device) log::warn("no sound output ({}): using the null audio device", error);
    }
    if (!_device) _device = std::make_unique<NullAudioDevice>();
    log::info("audio output: {} at {} Hz", _device->name(), _device->sampleRate());
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::mix(std::size_t frames) {
    if (frames == 0) return;
    _buffer.assign(frames * 2, 0.0f);
    // A source's mix may not change the list, but copy anyway: sources are few.
    const std::vector<AudioSource*> list = sources();
    for (AudioSource* s : list)
        s->mix(_buffer.data(), frames, _device->sampleRate());
    for (float& v : _buffer)
        v = std::clamp(v * _volume, -1.0f, 1.0f);
    _device->submit(_buffer.data(), frames);
}

void AudioSystem::render() {
    if (!Engine::exists()) return;
    const double rate = _device->sampleRate();
    const double exact = Engine::current().time().unscaledDeltaTime() * rate + _carry;
    auto frames = static_cast<std::size_t>(std::floor(exact));
    _carry = exact - static_cast<double>(frames);
    if (!_device->isNull()) {
        const double queued = static_cast<double>(_device->queuedFrames());
        if (queued > kMaximumQueue * rate) return;
        const double wanted = kTargetLatency * rate - queued;
        if (wanted > static_cast<double>(frames)) frames = static_cast<std::size_t>(wanted);
    }
    mix(frames);
}

}  // namespace zt
