/*
 * Assembles ready-made UI objects from game objects and components. Each function builds on
 * createElement, which makes the object and its RectTransform, then adds components and sets the
 * layout. The composite controls create their child graphics first and attach the control
 * component afterwards, so the parts it refers to exist by then. Most functions return the main
 * component instead of the object, which callers reach through gameObject().
 */
#include "platform/ui/UiFactory.h"

#include "platform/core/GameObject.h"

namespace zt::ui {

GameObject* createElement(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::create(name, parent);
    // The result is dropped; the call is made for its effect on the object. Later code
    // dereferences of() without a null check.
    RectTransform::of(go);
    return go;
}

GameObject* createElement(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                          glm::vec2 size) {
    GameObject* go = createElement(parent, name);
    placeAt(go, anchor, position, size);
    return go;
}

GameObject* createStretchedElement(GameObject* parent, const std::string& name) {
    GameObject* go = createElement(parent, name);
    RectTransform::of(go)->stretchToParent();
    return go;
}

GameObject* createCanvas(const std::string& name, RenderMode mode, int sortingOrder, GameObject* parent) {
    GameObject* go = createElement(parent, name);
    auto* canvas = go->addComponent<Canvas>();
    canvas->renderMode(mode);
    canvas->sortingOrder(sortingOrder);
    // Gives the whole canvas a group of its own, which the controls below it consult in
    // isInteractable.
    go->addComponent<CanvasGroup>();
    return go;
}

GameObject* createPanel(GameObject* parent, const std::string& name, Color color) {
    Image* image = createImage(parent, name, color);
    image->rectTransform()->stretchToParent();
    return image->gameObject();
}

Image* createImage(GameObject* parent, const std::string& name, Color color, TexturePtr texture) {
    GameObject* go = createElement(parent, name);
    auto* image = go->addComponent<Image>();
    image->color(color);
    image->texture(std::move(texture));
    return image;
}

Text* createText(GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                 TextAnchor alignment, Color color) {
    GameObject* go = createElement(parent, name);
    auto* t = go->addComponent<Text>();
    t->text(text);
    t->fontSize(fontSize);
    t->alignment(alignment);
    t->color(color);
    return t;
}

Button* createButton(GameObject* parent, const std::string& name, const std::string& label,
                     std::function<void()> onClick) {
    // The image sits on the button's own object, where targetGraphic() finds it without being set,
    // so this background takes the state tint.
    Image* background = createImage(parent, name, {0.22f, 0.24f, 0.3f, 0.95f});
    GameObject* go = background->gameObject();
    placeAt(go, {0.5f, 0.5f}, {0, 0}, {360, 110});
    auto* button = go->addComponent<Button>();
    // An empty std::function would throw when called, so it is not connected.
    if (onClick) button->onClick.connect([fn = std::move(onClick)] { fn(); });
    Text* text = createText(go, "Label", label, 44);
    text->rectTransform()->stretchToParent();
    // The label covers the whole button and must not take the pointer in place of the background.
    text->raycastTarget(false);
    return button;
}

Slider* createSlider(GameObject* parent, const std::string& name, float minValue, float maxValue,
                     float value) {
    GameObject* go = createElement(parent, name);
    placeAt(go, {0.5f, 0.5f}, {0, 0}, {600, 60});
    Image* background = createImage(go, "Background", {0.15f, 0.15f, 0.18f, 0.9f});
    // Anchored from a quarter to three quarters of the height: a band 30 units tall in the 60 unit
    // slider. The fill area below repeats these anchors so that the fill lines up with it.
    background->rectTransform()->place({0, 0.25f}, {1, 0.75f}, {0, 0}, {0, 0});

    GameObject* fillArea = createElement(go, "Fill Area");
    RectTransform::of(fillArea)->place({0, 0.25f}, {1, 0.75f}, {0, 0}, {0, 0});
    Image* fill = createImage(fillArea, "Fill", {0.1f, 0.6f, 1.0f, 1.0f});
    fill->rectTransform()->place({0, 0}, {0, 1}, {0, 0}, {0, 0});  // the slider drives its anchors
    fill->raycastTarget(false);

    // Spans the full slider. As the handle's parent it is also the area valueFromPointer measures
    // against, so presses above or below the thin band count too.
    GameObject* handleArea = createElement(go, "Handle Slide Area");
    RectTransform::of(handleArea)->stretchToParent();
    Image* handle = createImage(handleArea, "Handle", {0.95f, 0.95f, 0.95f, 1.0f});
    // Only the anchors are driven later, so the width of 50 set here stays while the handle moves.
    handle->rectTransform()->place({0, 0}, {0, 1}, {0, 0}, {50, 0});

    auto* slider = go->addComponent<Slider>();
    // Set explicitly because the slider's own object has no graphic to fall back on.
    slider->targetGraphic(handle);
    // The limits change one at a time from the default 0 to 1, and the value is clamped at each
    // step: for 10 to 20 it goes from 0 to 1, then to 10. Nothing is connected yet, so no listener
    // sees these steps.
    slider->minValue(minValue);
    slider->maxValue(maxValue);
    slider->fillRect(fill->rectTransform());
    slider->handleRect(handle->rectTransform());
    // Comes after both limits, so the value is clamped to the final range and not to a passing
    // one.
    slider->setValueWithoutNotify(value);
    return slider;
}

InputField* createInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                             float fontSize) {
    Image* background = createImage(parent, name, {0.1f, 0.1f, 0.12f, 0.95f});
    GameObject* go = background->gameObject();
    placeAt(go, {0.5f, 0.5f}, {0, 0}, {700, 110});
    Text* hint =
        createText(go, "Placeholder", placeholder, fontSize, TextAnchor::middleLeft, {1, 1, 1, 0.45f});
    // With stretched anchors the negative size is taken off the parent's, so 700 by 110 leaves 660
    // by 90. The typed text below uses the same box, so hint and text line up.
    hint->rectTransform()->place({0, 0}, {1, 1}, {0, 0}, {-40, -20});
    hint->raycastTarget(false);
    Text* text = createText(go, "Text", "", fontSize, TextAnchor::middleLeft);
    text->rectTransform()->place({0, 0}, {1, 1}, {0, 0}, {-40, -20});
    text->raycastTarget(false);
    // Keeps long input on one line; Text wraps by default.
    text->wrap(false);
    auto* field = go->addComponent<InputField>();
    field->textComponent(text);
    field->placeholder(hint);
    return field;
}

RectTransform* placeAt(GameObject* element, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                       glm::vec2 pivot) {
    RectTransform* rt = RectTransform::of(element);
    rt->pivot(pivot);
    // Both anchors are the same point, so the size is the element's own and does not grow with the
    // parent.
    rt->place(anchor, anchor, position, size);
    return rt;
}

}  // namespace zt::ui
