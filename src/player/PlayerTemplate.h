#pragma once
// The local player's fighter template: the capsule mover on the layer "Player", health, networked view, guns,
// first-person movement and look, the player controller and the state stream on the root; the camera with the
// first-person arms and the guns under it; the aim points; and the HUD (health bar and number, red flash,
// hit-direction markers, reload and weapon-change indicator). The guns' own widgets (ammunition, crosshair,
// scope) come with each gun; the crosshair lines are driven by the player.
#include <vector>

#include "platform/core/Templates.h"
#include "player/PlayerTuning.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

struct PlayerTemplateSetup {
    PlayerTuning tuning = PlayerTuning::standard();
    /// The guns the fighter is created with (slot order). Empty: the first assault rifle and the first SMG of
    /// the live catalogue, or whatever of them exists.
    std::vector<WeaponTemplate> weapons;
};

/// Defines (or replaces) the template "Player".
TemplateRef definePlayerTemplate(const PlayerTemplateSetup& setup = {});

/// The HUD's hit-direction marker template ("Player/HitDirection").
TemplateRef hitDirectionTemplate();

}  // namespace zt
