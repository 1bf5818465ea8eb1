/*
 * Runs every frame on the player: follows the handles from its weapons manager to the current
 * gun's base crosshair and stops quietly at the first missing link.
 */
#include "player/CrosshairBinder.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "player/CrosshairUI.h"
#include "player/PlayerManager.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponUIManager.h"
#include "weapons/WeaponsManager.h"

namespace zt {

void CrosshairBinder::onFrame() {
    const PlayerManager* player = getComponent<PlayerManager>();
    const WeaponsManager* manager = player ? player->weaponsManager.get() : nullptr;
    const Weapon* gun = manager ? manager->currentWeapon.get() : nullptr;
    const WeaponUIManager* widgets = gun ? gun->weaponUIManager.get() : nullptr;
    GameObject* crosshair = widgets ? widgets->baseCrosshair.get() : nullptr;
    // An existing CrosshairUI marks the crosshair as done, so its lines are collected only once.
    if (!crosshair || crosshair->getComponent<CrosshairUI>()) return;
    auto* ui = crosshair->addComponent<CrosshairUI>();
    // Children without a rectangle are skipped.
    for (std::size_t i = 0; i < crosshair->childCount(); ++i)
        if (auto* rect = crosshair->child(i)->getComponent<ui::RectTransform>()) ui->lines.emplace_back(rect);
}

}  // namespace zt
