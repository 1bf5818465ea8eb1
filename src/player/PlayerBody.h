#pragma once
// The physics side of the player template, built in a file of its own: the mover's header may not share
// a file with the renderer's meshes (both declare a Bounds), and the template's arms and guns bring those.
namespace zt {

class GameObject;
class PlayFootstep;
struct PlayerTuning;

/// The capsule mover of the player's body (feet at the root's origin).
void addPlayerCapsule(GameObject& root, const PlayerTuning& tuning);
/// Gates `footsteps` on the root's mover.
void useCapsuleForFootsteps(GameObject& root, PlayFootstep& footsteps);

}  // namespace zt
