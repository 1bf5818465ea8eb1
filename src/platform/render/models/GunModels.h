#pragma once
// Low-poly guns for the four weapon categories. Each gun is one mesh skinned to two bone slots: slot 0
// the gun body, slot 1 the magazine, so a weapon set can bind them to a rig's "Gun" and "Mag" bones.
// Gun space: the grip at the origin, the barrel along +z, up +y (the rig's "Gun" bone frame). The
// magazine's bind pose is the rig's "Mag" bone rest pose under "Gun" (magazineRestPosition), so a mag
// that the rig moves away from its rest moves with it, and at rest it sits in the gun.
#include <glm/glm.hpp>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace zt {

class GameObject;
class SkinnedMeshRenderer;

enum class GunCategory { assaultRifle, sniperRifle, smg, shotgun };

struct GunModelInfo {
    std::string name;       ///< "AssaultRifle", "SniperRifle", "SMG", "Shotgun"
    glm::vec3 muzzle{0};    ///< muzzle point in gun space
    glm::vec3 foregrip{0};  ///< where the off hand holds it, gun space
};

class GunModels {
  public:
    /// Rest position of a rig's "Mag" bone under its "Gun" bone.
    static constexpr glm::vec3 magazineRestPosition{0.0f, -0.06f, 0.12f};

    static const GunModelInfo& info(GunCategory category);
    /// The shared mesh of a category (built once).
    static MeshPtr mesh(GunCategory category);
    static MaterialPtr material();
    /// Adds a SkinnedMeshRenderer with the gun's mesh to `gun` (bones empty: it draws at the object until
    /// bound to a rig) and a child "Muzzle" at the muzzle with a muzzle-flash ParticleEmitter.
    static SkinnedMeshRenderer* build(GameObject& gun, GunCategory category);
};

/// The marker floating over a team-mate's head: a small diamond whose "_BaseColor" is the team colour.
class TeamMarkerModel {
  public:
    static MeshPtr mesh();
    /// Adds the marker's MeshRenderer (its own material) to `marker`.
    static void build(GameObject& marker);
};

/// Impact effects: a bullet hole decal, and a burst of sparks and smoke (emitted when built).
class ImpactEffects {
  public:
    static void buildBulletHole(GameObject& hole);
    /// Two emitters on children "Sparks" and "Smoke"; each emits its burst when it starts.
    static void buildSparkSmoke(GameObject& effect);
};

}  // namespace zt
