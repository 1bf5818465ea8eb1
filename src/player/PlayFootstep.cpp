#include "player/PlayFootstep.h"

#include <utility>

#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/physics/CharacterMover.h"

namespace zt {

void PlayFootstep::onAnimationEvent(const AnimationEvent& event) {
    if (event.function == "playFootstepSound") playFootstepSound();
}

void PlayFootstep::playFootstepSound() {
    const CharacterMover* mover = characterController.get();
    AudioSource* source = audioSource.get();
    if (!mover || !mover->isGrounded() || !source) return;
    // The rotation needs a clip to set aside; with fewer than two there is nothing to choose from.
    if (footstepSounds.size() < 2) return;

    const int n = Random::global().range(1, static_cast<int>(footstepSounds.size()));
    source->clip(footstepSounds[static_cast<std::size_t>(n)]);
    source->playOneShot(source->clip());
    footstepSounds[static_cast<std::size_t>(n)] = footstepSounds[0];
    footstepSounds[0] = source->clip();
}

}  // namespace zt
