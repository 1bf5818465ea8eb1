/*
 * Decides whether a world label is visible by casting rays from the eye to the fighter it belongs
 * to, or to the label itself when there is no such fighter. installLabelSight hands this test to
 * the UI system.
 */
#include "app/LabelSight.h"

#include "match/Character.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace zt::app {

namespace {

/// What hides a label: everything but fighters (the labelled one included) and what rays ignore.
LayerMask sightBlockers() {
    // Starts from the default ray layers and clears one bit for each layer that must not block.
    return layers::defaultRaycast & ~layers::bit(layers::player) & ~layers::bit(layers::character) &
           ~layers::bit(layers::nameToLayer("FirstPerson")) & ~layers::bit(layers::ui);
}

bool clearLine(glm::vec3 eye, glm::vec3 point, LayerMask blockers) {
    const glm::vec3 d = point - eye;
    const float distance = glm::length(d);
    // Avoids dividing by a near-zero length below; a point at the eye counts as visible.
    if (distance < 1e-3f) return true;
    return !Physics::raycast(eye, d / distance, nullptr, distance, blockers, QueryTriggers::ignore);
}

}  // namespace

bool labelInSight(const ui::Canvas& canvas, glm::vec3 eye) {
    const GameObject* object = canvas.gameObject();
    const LayerMask blockers = sightBlockers();
    if (const auto* fighter = object->getComponentInParent<Character>()) {
        if (const GameObject* points = fighter->spotPoints.get(); points && points->childCount() > 0) {
            // One clear spot point is enough, so a half-covered fighter keeps its label.
            for (std::size_t i = 0; i < points->childCount(); ++i)
                if (clearLine(eye, points->child(i)->position(), blockers)) return true;
            return false;
        }
    }
    // Also reached for a fighter with no spot points.
    return clearLine(eye, object->position(), blockers);
}

void installLabelSight(ui::UiSystem& ui) {
    ui.worldCanvasSight(labelInSight);
}

}  // namespace zt::app
