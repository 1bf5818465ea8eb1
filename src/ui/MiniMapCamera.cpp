#include "ui/MiniMapCamera.h"

#include "platform/core/MathUtil.h"
#include "platform/core/World.h"

namespace zt {

LayerMask MiniMapCamera::shownLayers() {
    return layers::everything & ~layers::bit(layers::player) &
           ~layers::bit(layers::nameToLayer("FirstPerson")) & ~layers::bit(layers::ui);
}

Character* MiniMapCamera::findLocalPlayer() {
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->type == CharacterType::player) return c;
    return nullptr;
}

void MiniMapCamera::onEnable() {
    if (!playerManager) playerManager = findLocalPlayer();
}

void MiniMapCamera::onFrame() {
    Character* player = playerManager.get();
    if (!player) {
        playerManager = findLocalPlayer();
        return;
    }
    // Over the player as drawn, so the map scrolls as smoothly as the fighters on it move.
    GameObject* p = player->gameObject();
    gameObject()->setPositionAndRotation(p->drawnPosition() + kUp * height,
                                         p->drawnRotation() * angleAxis(90.0f, kRight));
}

}  // namespace zt
