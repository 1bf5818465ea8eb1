/*
 * Works out the combined effect of nested canvas groups by walking from an object to its
 * ancestors. One shared walk hands each enabled group to a visitor, which can end it early by
 * returning false. Nothing is cached, so a changed group setting counts at the next query.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace zt::ui {

namespace {
// Visits the enabled groups from `object` upward, stopping after one that ignores its parents.
template <typename Visit>
void walkGroups(const GameObject* object, Visit visit) {
    for (const GameObject* o = object; o; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!visit(*g)) return;
            // The stop takes effect only after the object's other groups have been visited, so
            // their order does not matter.
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::effectiveAlpha(const GameObject* object) {
    float a = 1.0f;
    walkGroups(object, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::effectiveInteractable(const GameObject* object) {
    bool ok = true;
    walkGroups(object, [&](const CanvasGroup& g) {
        // The first group that refuses ends the walk, leaving ok false; with no groups it stays
        // true.
        ok = g.interactable();
        return ok;
    });
    return ok;
}

bool CanvasGroup::effectiveBlocksRaycasts(const GameObject* object) {
    bool ok = true;
    walkGroups(object, [&](const CanvasGroup& g) {
        ok = g.blocksRaycasts();
        return ok;
    });
    return ok;
}

}  // namespace zt::ui
