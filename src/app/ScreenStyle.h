#pragma once
// The look shared by the game's screens: colours and a few element makers on top of the UI toolkit.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/ui/UiFactory.h"

namespace zt::app::style {

inline constexpr ui::Color white{1, 1, 1, 1};
inline constexpr ui::Color dimText{0.78f, 0.8f, 0.86f, 1};
inline constexpr ui::Color backdrop{0.02f, 0.03f, 0.05f, 0.72f};
inline constexpr ui::Color panel{0.07f, 0.08f, 0.11f, 0.94f};
inline constexpr ui::Color buttonColor{0.2f, 0.23f, 0.3f, 0.96f};
inline constexpr ui::Color accent{0.98f, 0.64f, 0.14f, 1};
inline constexpr ui::Color accentDark{0.16f, 0.11f, 0.04f, 1};
inline constexpr ui::Color control{1, 1, 1, 0.32f};

/// A label stretched over fractions of its parent, not a touch target.
ui::Text* label(GameObject* parent, const std::string& name, const std::string& text, float size,
                ui::TextAnchor align, glm::vec2 anchorMin, glm::vec2 anchorMax, ui::Color colour = white);
/// A button placed at an anchor of its parent.
ui::Button* button(GameObject* parent, const std::string& name, const std::string& text, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, std::function<void()> onClick,
                   ui::Color colour = buttonColor);
/// A white disc with a soft edge (`ring`: only a band at its rim, over a faint fill), for round controls.
const ui::TexturePtr& disc(bool ring = false);
/// A screen canvas with its canvas group; hidden screens are made inactive by their owners.
GameObject* canvas(const std::string& name, int sortingOrder);

}  // namespace zt::app::style
