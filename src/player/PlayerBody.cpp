/*
 * Adds a capsule mover to the player's root from the tuning values and hands that mover to the
 * footstep component, so the capsule must be added before the footsteps are connected.
 */
#include "player/PlayerBody.h"

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterMover.h"
#include "player/PlayFootstep.h"
#include "player/PlayerTuning.h"

namespace zt {

void addPlayerCapsule(GameObject& root, const PlayerTuning& t) {
    auto* mover = root.addComponent<CharacterMover>(t.radius, t.height);
    // The centre sits half the height up: a height of 1.8 gives 0.9, leaving the capsule's bottom
    // at 0.
    mover->center({0, t.height * 0.5f, 0});
    mover->stepOffset(t.stepOffset);
    mover->slopeLimit(t.slopeLimit);
}

void useCapsuleForFootsteps(GameObject& root, PlayFootstep& footsteps) {
    footsteps.characterController = root.getComponent<CharacterMover>();
}

}  // namespace zt
