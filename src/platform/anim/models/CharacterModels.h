#pragma once
// The procedural characters: a low-poly fighter with a skeleton and its third-person animator, and the
// first-person arms with theirs. Both rigs have a right hand "Hand" (guns are created under it), and
// "Gun" and "Mag" bones that gun meshes bind to; their animation sets follow the gun category.
//
// Third-person animator ("Base" layer, then the masked "UpperBody" layer):
//   parameters  "MoveSpeedX", "MoveSpeedZ", "MoveMagnitude", "Reload" (bool), "ReloadSpeed" (default 1),
//               "Die" (trigger)
//   Base        "Idle"; "Move" (walks blended by MoveSpeedX/MoveSpeedZ, entered while MoveMagnitude > 0.1,
//               left below it; footstep events "PlayFootstepSound"); "Die" (also on the trigger)
//   UpperBody   "Empty"; "Reload" (1 s at speed 1, speed x ReloadSpeed, entered while "Reload" is true,
//               back to "Empty" at its end); "Shot", "ShotAim" (back to "Empty" at their end)
// First-person animator (one layer):
//   parameters  "MoveSpeed", "ReloadSpeed" (default 1), "Die" (trigger), "Reload" (bool, unused)
//   states      "Idle" (sways, and bobs as MoveSpeed rises to 1), "Aim", "Shot" (then "Idle"),
//               "ShotAim" (then "Aim"), "Reload" (1 s x ReloadSpeed, then "Idle"), "Die" (on the trigger)
#include "platform/anim/AnimatorController.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/models/GunModels.h"

namespace zt {

class GameObject;
class Animator;
class SkinnedMeshRenderer;

struct FighterRig {
    GameObject* root = nullptr;
    GameObject* body = nullptr;  ///< holds the skinned body renderer
    SkinnedMeshRenderer* renderer = nullptr;
    Animator* animator = nullptr;
    GameObject* hips = nullptr;
    GameObject* spine = nullptr;  ///< the upper-body joint that a pitch turns
    GameObject* head = nullptr;
    GameObject* hand = nullptr;  ///< the gun hand
    GameObject* gun = nullptr;
    GameObject* mag = nullptr;
    GameObject* eyes = nullptr;     ///< child of the spine at eye height, looking forward
    GameObject* checker = nullptr;  ///< team-mate marker over the head
};

class FighterModel {
  public:
    /// Builds bones, body and animator under `root` (feet at the root's origin, facing +z).
    static FighterRig build(GameObject& root, GunCategory animations = GunCategory::assaultRifle);
    static ControllerPtr controller();
    /// Third-person clips for a gun category (replaces the controller's clips).
    static AnimationSetPtr animationSet(GunCategory category);
    static MeshPtr mesh();
    /// The body's shared material: lit, dark outline until a team colour is set.
    static MaterialPtr material();
};

struct ArmsRig {
    GameObject* root = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    Animator* animator = nullptr;
    GameObject* hand = nullptr;
    GameObject* gun = nullptr;
    GameObject* mag = nullptr;
};

class ArmsModel {
  public:
    /// Builds arms rooted at `root` (put it at the first-person camera: +z is the view direction).
    static ArmsRig build(GameObject& root, GunCategory animations = GunCategory::assaultRifle);
    static ControllerPtr controller();
    static AnimationSetPtr animationSet(GunCategory category);
    static MeshPtr mesh();
    static MaterialPtr material();
};

}  // namespace zt
