#pragma once
// Plays a footstep when the walk animation asks for one (the clip event "playFootstepSound"), only while the
// mover stands on the ground, and never the same clip twice in a row: the clip just played moves to the front
// of the list and the next one is drawn from the others.
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace zt {

class AudioSource;
class CharacterMover;

class PlayFootstep : public Component, public AnimationEventReceiver {
  public:
    // Set on the template.
    Handle<AudioSource> audioSource;
    /// At least two clips.
    std::vector<AudioClipPtr> footstepSounds;
    /// The mover whose grounded state gates the sound.
    Handle<CharacterMover> characterController;

    void playFootstepSound();

    void onAnimationEvent(const AnimationEvent& event) override;
};

}  // namespace zt
