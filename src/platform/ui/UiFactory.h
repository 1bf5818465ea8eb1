#pragma once
// Building screens in code: each function makes one element (an object with its rectangle and
// components) under `parent`. Place it afterwards with RectTransform (anchors, pivot, anchored position,
// size) or with placeAt().
//
//   GameObject* canvas = ui::createCanvas("Menu");
//   GameObject* panel = ui::createPanel(canvas, "Panel", {0, 0, 0, 0.6f});
//   ui::placeAt(panel, {0.5f, 0.5f}, {0, 0}, {1200, 700});
//   ui::Text* title = ui::createText(panel, "Title", "Zintar", 72);
//   ui::placeAt(title->gameObject(), {0.5f, 1}, {0, -80}, {1000, 100});
//   ui::Button* play = ui::createButton(panel, "Play", "Play", [] { startMatch(); });
//   ui::placeAt(play->gameObject(), {0.5f, 0.5f}, {0, 0}, {400, 120});
#include <functional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace zt::ui {

/// A root canvas (screen canvases have the 2340x1080 reference resolution) with a canvas group.
GameObject* createCanvas(const std::string& name, RenderMode mode = RenderMode::screenSpaceOverlay,
                         int sortingOrder = 0, GameObject* parent = nullptr);
/// An element with only a rectangle (a container).
GameObject* createElement(GameObject* parent, const std::string& name);
/// A container pinned to one anchor point of its parent, pivot in its centre (see placeAt).
GameObject* createElement(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                          glm::vec2 size);
/// A container stretched over its parent.
GameObject* createStretchedElement(GameObject* parent, const std::string& name);
/// An image stretched over its parent.
GameObject* createPanel(GameObject* parent, const std::string& name, Color color);
Image* createImage(GameObject* parent, const std::string& name, Color color, TexturePtr texture = nullptr);
Text* createText(GameObject* parent, const std::string& name, const std::string& text, float fontSize = 40,
                 TextAnchor alignment = TextAnchor::middleCenter, Color color = {1, 1, 1, 1});
/// A button with a background image and a centred label (child "Label").
Button* createButton(GameObject* parent, const std::string& name, const std::string& label,
                     std::function<void()> onClick = {});
/// A horizontal slider: background, "Fill Area/Fill" and "Handle Slide Area/Handle".
Slider* createSlider(GameObject* parent, const std::string& name, float minValue = 0, float maxValue = 1,
                     float value = 0);
/// A text field with a background, "Text" and "Placeholder" children.
InputField* createInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                             float fontSize = 40);

/// Pins an element to one anchor point of its parent: `anchor` (0..1), anchored position, size, pivot.
RectTransform* placeAt(GameObject* element, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                       glm::vec2 pivot = glm::vec2(0.5f));

}  // namespace zt::ui
