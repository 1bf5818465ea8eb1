/*
 * Forwards start and volume requests to the audio source behind a handle, and does nothing when
 * there is none.
 */
#include "settings/InGameAudioManager.h"

#include "platform/audio/AudioSource.h"

namespace zt {

bool InGameAudioManager::startPlaySoundtrack() {
    AudioSource* source = soundSource.get();
    // A missing source also gives false, so the result means "was already playing", not "has
    // started".
    if (!source) return false;
    if (source->isPlaying()) return true;
    source->play();
    return false;
}

void InGameAudioManager::setVolume(float volume) {
    if (AudioSource* source = soundSource.get()) source->volume(volume);
}

float InGameAudioManager::volume() const {
    const AudioSource* source = soundSource.get();
    return source ? source->volume() : 0.0f;
}

}  // namespace zt
