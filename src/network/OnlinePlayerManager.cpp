#include "network/OnlinePlayerManager.h"

#include "match/HealthManager.h"
#include "match/NetworkView.h"

namespace zt {

void OnlinePlayerManager::getDamage(int damage, Character* shooter) {
    // The owner needs the shooter's id to find the shooter; without one there is nothing to report.
    if (!shooter) return;
    if (NetworkView* networkView = getComponent<NetworkView>())
        networkView->view.rpc("getDamage", net::RpcTarget::owner,
                              {net::Value(damage), net::Value(shooter->id)});
    if (HealthManager* health = healthManager.get()) health->showDamageText(static_cast<float>(damage));
    Character::getDamage(damage, shooter);
}

void OnlinePlayerManager::die(Character* shooter) {
    Character::die(shooter);
}

}  // namespace zt
