#pragma once
// Small helpers for the match's on-screen texts: the n-th text element under a UI element, and writing
// a text with its colour.
#include <glm/glm.hpp>
#include <string>

namespace zt {

class GameObject;
namespace ui {
class Text;
}

/// The `index`-th text element on `element` or below it (depth first, active ones), or null.
ui::Text* nthText(GameObject* element, std::size_t index);
/// Sets the text of the `index`-th text element under `element` (and its colour when given); false
/// when there is no such element.
bool setNthText(GameObject* element, std::size_t index, const std::string& text);
bool setNthText(GameObject* element, std::size_t index, const std::string& text, glm::vec4 color);

}  // namespace zt
