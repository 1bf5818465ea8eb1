/*
 * Finds a text element by its position under a UI element and writes to it, reporting a missing
 * element or index instead of failing.
 */
#include "match/HudText.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace zt {

ui::Text* nthText(GameObject* element, std::size_t index) {
    if (!element) return nullptr;
    const std::vector<ui::Text*> texts = element->getComponentsInChildren<ui::Text>();
    // With three texts, indices 0 to 2 are valid and 3 gives null, so the setters return false and
    // change nothing.
    return index < texts.size() ? texts[index] : nullptr;
}

bool setNthText(GameObject* element, std::size_t index, const std::string& text) {
    ui::Text* t = nthText(element, index);
    if (!t) return false;
    t->text(text);
    return true;
}

bool setNthText(GameObject* element, std::size_t index, const std::string& text, glm::vec4 color) {
    ui::Text* t = nthText(element, index);
    if (!t) return false;
    t->text(text);
    t->color(color);
    return true;
}

}  // namespace zt
