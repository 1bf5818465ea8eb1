#pragma once
// The one global weapon catalogue: every gun template by category, joined into one numbered list (the
// number names a gun on the network, the same on every member), and the smallest and largest value of
// four statistics over the whole catalogue, which the weapon cards draw their bars from. Made in the
// first scene, it survives every scene load; a later copy removes itself.
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

class GameObject;

class WeaponsPrefabs : public Component {
  public:
    /// {smallest, largest}; {999, 0} until a catalogue was made (and for an empty one).
    using MinMax = std::array<float, 2>;

    std::vector<WeaponTemplate> assaultRifles;
    std::vector<WeaponTemplate> sniperRifles;
    std::vector<WeaponTemplate> smg;
    std::vector<WeaponTemplate> shotguns;
    /// The live catalogue.
    static inline Handle<WeaponsPrefabs> instance;
    static inline MinMax damage{999, 0};
    /// Seconds between shots.
    static inline MinMax fireRate{999, 0};
    static inline MinMax spread{999, 0};
    static inline MinMax magazine{999, 0};
    /// Assault rifles, sniper rifles, SMGs, shotguns, each in its array order. Index = catalogue number.
    std::vector<WeaponTemplate> allWeapons;

    /// The catalogue number of `prefab`, or -1 when it is not in the catalogue.
    int indexOf(const WeaponTemplate& prefab) const;

    struct Tables {
        MinMax damage{999, 0}, fireRate{999, 0}, spread{999, 0}, magazine{999, 0};
    };
    /// The four tables over `guns`.
    static Tables computeTables(const std::vector<WeaponTemplate>& guns);

    /// A new catalogue object with these category arrays (it becomes the live one unless one exists).
    static GameObject* create(std::vector<WeaponTemplate> assault, std::vector<WeaponTemplate> sniper,
                              std::vector<WeaponTemplate> smgs, std::vector<WeaponTemplate> shotgunList);

  protected:
    void onCreate() override;
};

}  // namespace zt
