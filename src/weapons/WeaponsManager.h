#pragma once
// Gives one fighter its guns: builds them from templates under the hand bone, binds each gun's mesh to
// the fighter's own rig ("Gun" and "Mag" bones), keeps exactly one gun active, and swaps the fighter's
// animations to the selected gun's. Replacing the whole set by one picked gun also tells the room which
// catalogue gun it was, when the fighter is one this member controls.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

class Animator;
class SkinnedMeshRenderer;
class Weapon;

class WeaponsManager : public Component {
  public:
    /// The guns the fighter is created with (set on the fighter's template).
    std::vector<WeaponTemplate> weaponsPrefabs;
    /// The built guns in slot order; slot 0 is selected after every rebuild. Owned by this manager.
    std::vector<Handle<GameObject>> weapons;
    /// The selected gun.
    Handle<Weapon> currentWeapon;
    /// The hand bone the guns hang under (set on the template).
    Handle<GameObject> weaponBone;
    /// The fighter's animator, whose animation set follows the selected gun.
    Handle<Animator> anim;
    /// The fighter is a third-person body; copied into every gun.
    bool animTP = false;
    /// The fighter shows no heads-up display (everybody but the local player); copied into every gun.
    bool noUI = true;

    /// Builds every template of weaponsPrefabs in order and selects slot 0.
    void initializeAllWeapon();
    /// Replaces the whole set by one gun built from `prefab`, announces it (fighters of this member
    /// only), and selects it.
    void initializeWeapon(const WeaponTemplate& prefab);
    /// Makes slot `i` the only active gun (an index outside the list is ignored).
    void selectWeapon(int i);
    /// Fills every gun's magazine, selected or not.
    void reinitAmmos();

    /// Binds `gun`'s two bone slots to the "Gun" and "Mag" bones of `rig` (last two entries; others
    /// empty) and takes the rig's root bone.
    static void rebindToRig(SkinnedMeshRenderer& gun, const SkinnedMeshRenderer& rig);
    /// The first-person look of a model in the local player's own view (its guns, built here for a
    /// wielder that is not a third-person body, and its arms): no team outline, no birth or death dissolve.
    static void showInOwnView(GameObject& model);

  protected:
    void onCreate() override;

  private:
    void buildWeapon(const WeaponTemplate& prefab);
    /// The fighter's body or arms: the first skinned mesh under the manager that is not part of a gun.
    SkinnedMeshRenderer* characterRig() const;
};

}  // namespace zt
