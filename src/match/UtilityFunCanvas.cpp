// The canvas-group half of UtilityFun: modal screens make the rest of the UI ignore touches.
#include "match/UtilityFun.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"

namespace zt {

void UtilityFun::onlyCanvasInteractable(GameObject* go) {
    for (ui::CanvasGroup* group : World::findObjectsOfType<ui::CanvasGroup>())
        if (group->gameObject() != go) group->interactable(false);
    // A modal screen is worked with the pointer: a desktop player's captured mouse is freed for it.
    Input::mouseLook(false);
}

void UtilityFun::allCanvasInteractable() {
    for (ui::CanvasGroup* group : World::findObjectsOfType<ui::CanvasGroup>())
        group->interactable(true);
}

}  // namespace zt
