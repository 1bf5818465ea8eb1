#pragma once
// One gun of the catalogue as the content file describes it, and the same gun with its assets resolved
// (sounds, animation sets, icon, mesh): what a gun template is built from and what the weapon cards read
// without building a gun.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Templates.h"
#include "platform/render/models/GunModels.h"
#include "platform/ui/Texture.h"
#include "weapons/GunStats.h"

namespace zt {

class Weapon;

/// The catalogue's four categories, in catalogue order.
enum class WeaponCategory { assaultRifle, sniperRifle, smg, shotgun };
inline constexpr int weaponCategoryCount = 4;
/// The category's key in the content file: "assaultRifles", "sniperRifles", "smg", "shotguns".
const char* categoryKey(WeaponCategory category);

/// A sound named in the file: one of the synthesised sounds, optionally replayed at another pitch
/// (a pitch of 0.8 plays 25% longer and lower).
struct SoundRef {
    std::string clip;
    float pitch = 1.0f;
};

/// The gun's look: one of the category models, tinted.
struct GunModelRef {
    GunCategory base = GunCategory::assaultRifle;
    /// Multiplied into the model's colours ("_BaseColor" of the gun's own material).
    glm::vec4 tint{1};
};

/// Everything the file says about one gun: its stats, and its assets by name.
struct WeaponEntry : GunStats {
    WeaponCategory category = WeaponCategory::assaultRifle;
    std::string weaponName;
    /// What a player should feel this gun is for (shown nowhere; documents the tuning).
    std::string role;
    /// "model" (drawn from the gun's model) or a PNG path relative to the catalogue file.
    std::string weaponIcon = "model";
    SoundRef shotSound;
    SoundRef startReloadSound;
    SoundRef endReloadSound;
    std::string animationSetFP;
    std::string animationSetTP;
    GunModelRef model;
};

/// A gun with its assets: its stats, the assets its template's Weapon carries, and the model it draws.
struct WeaponDefinition : GunStats {
    WeaponCategory category = WeaponCategory::assaultRifle;
    std::string role;
    std::string weaponName;
    ui::TexturePtr weaponIcon;
    AudioClipPtr shotSound;
    AudioClipPtr startReloadSound;
    AudioClipPtr endReloadSound;
    AnimationSetPtr animationSetFP;
    AnimationSetPtr animationSetTP;
    GunModelRef model;

    /// Writes the template values into a gun's Weapon.
    void applyTo(Weapon& weapon) const;
};

/// A gun template of the catalogue: the template that builds the gun, and its values for reading
/// without building it. Equal when the templates are the same.
struct WeaponTemplate {
    TemplateRef prefab;
    std::shared_ptr<const WeaponDefinition> weapon;

    explicit operator bool() const { return static_cast<bool>(prefab); }
    friend bool operator==(const WeaponTemplate& a, const WeaponTemplate& b) { return a.prefab == b.prefab; }
};

}  // namespace zt
