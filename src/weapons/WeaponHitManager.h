#pragma once
// Resolves what a shot's ray hit: the world gets a bullet hole and a puff of sparks and smoke (also for
// a remote copy's effect-only shots), a fighter of the other team gets body or head-shot damage. One
// lives in every match scene; the effects it spawns are its children and remove themselves.
#include <glm/glm.hpp>

#include "match/DamageTextSource.h"
#include "platform/core/Component.h"
#include "platform/core/Templates.h"

namespace zt {

class Character;
class GameObject;

class WeaponHitManager : public Component, public DamageTextSource {
  public:
    /// Bullet hole decal placed where a shot hits the world (forward = the surface normal).
    TemplateRef bulletHoleAsset;
    /// Spark-and-smoke effect placed at the same point.
    TemplateRef sparkSmokeAsset;
    /// Floating damage number, created by the fighters' health component.
    TemplateRef damageTextAsset;
    /// The live hit manager (a later one replaces an earlier one).
    static inline Handle<WeaponHitManager> instance;

    /// `go` is the object of the collider hit, `point` and `normal` the hit in world space. A hit within
    /// the head point's height band (GameConstants::headRadius) deals headShotDamage (GunStats.h).
    /// `noDamage`: an effect-only shot, which marks the world but never hurts anybody.
    void pointHit(GameObject* go, glm::vec3 point, glm::vec3 normal, int damage, float headShotMultiplier,
                  Character* shooter, bool noDamage);

    /// The damage a hit at `point` deals to `target` (head-shot band applied).
    static int damageAt(const Character& target, glm::vec3 point, int damage, float headShotMultiplier);

    TemplateRef damageTextTemplate() const override { return damageTextAsset; }

    /// A hit manager on a new object of the active scene with the game's bullet hole and spark-and-smoke
    /// effects; `damageText` is the floating-number template the fighters' health shows.
    static WeaponHitManager* create(TemplateRef damageText);

  protected:
    void onCreate() override;

  private:
    void spawnEffect(const TemplateRef& asset, glm::vec3 point, glm::vec3 normal);
};

}  // namespace zt
