#pragma once
// The match soundtrack: started once, near the end of a match, and made louder as the leading team
// closes in on the kill target (the rules decide when; this only plays and sets the volume).
#include "match/MatchInterfaces.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace zt {

class AudioSource;

class InGameAudioManager : public Component, public SoundtrackPlayer {
  public:
    /// The soundtrack player; its clip, initial volume and looping are set on the scene object.
    Handle<AudioSource> soundSource;

    /// True (and nothing else) when the soundtrack already plays; otherwise starts it and returns false.
    bool startPlaySoundtrack() override;
    /// Sets the soundtrack's volume, 0 to 1.
    void setVolume(float volume) override;
    float volume() const override;
};

}  // namespace zt
