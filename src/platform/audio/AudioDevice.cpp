/*
 * Passes stereo float frames either to a counter with an optional recording, or to SDL's audio
 * queue. A successful open leaves the audio subsystem running until the destructor closes the
 * device and then shuts it down; a failed device open undoes the start itself.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

namespace zt {

void NullAudioDevice::submit(const float* interleaved, std::size_t frames) {
    _played += frames;
    if (_record) _recorded.insert(_recorded.end(), interleaved, interleaved + frames * 2);
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the main thread
    // Only the rate may differ from the request, as SDL converts the rest, so the rate is read
    // back from have.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto device = std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice());
    device->_device = id;
    device->_sampleRate = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->_name = std::string("sdl:") + (driver ? driver : "?");
    // SDL opens devices paused; without this the queue would grow and nothing would play.
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (_device) SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::submit(const float* interleaved, std::size_t frames) {
    // SDL counts bytes and copies the buffer: 1024 frames are 8192 bytes.
    SDL_QueueAudio(_device, interleaved, static_cast<Uint32>(frames * 2 * sizeof(float)));
}

std::size_t SdlAudioDevice::queuedFrames() const {
    return SDL_GetQueuedAudioSize(_device) / (2 * sizeof(float));
}

}  // namespace zt
