#pragma once
// Containers that place their children in a row or a column, in sibling order: the way scoreboard rows,
// info lines and weapon cards line up. Children that are inactive, have no rectangle, or carry a
// LayoutElement with ignoreLayout are skipped. The UI system lays out every group each frame before hit
// testing and drawing; LayoutRebuilder::forceRebuildLayoutImmediate does it at once, so positions read
// right after adding or reordering rows are already the new ones.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace zt::ui {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
  public:
    Padding padding() const { return _padding; }
    void padding(Padding value) { _padding = value; }
    float spacing() const { return _spacing; }
    void spacing(float value) { _spacing = value; }
    TextAnchor childAlignment() const { return _childAlignment; }
    void childAlignment(TextAnchor value) { _childAlignment = value; }
    /// Whether the group sets its children's widths / heights (to their preferred sizes).
    bool childControlWidth() const { return _control[0]; }
    void childControlWidth(bool value) { _control[0] = value; }
    bool childControlHeight() const { return _control[1]; }
    void childControlHeight(bool value) { _control[1] = value; }
    /// Whether controlled children grow to share the free space.
    bool childForceExpandWidth() const { return _expand[0]; }
    void childForceExpandWidth(bool value) { _expand[0] = value; }
    bool childForceExpandHeight() const { return _expand[1]; }
    void childForceExpandHeight(bool value) { _expand[1] = value; }

    /// The axis children follow each other along.
    virtual Axis axis() const = 0;
    /// Places the children now.
    void setLayout();
    /// Size the group needs along an axis for its children (padding included).
    float preferredSize(Axis axis) const;
    std::vector<RectTransform*> layoutChildren() const;

  protected:
    void onCreate() override;

  private:
    Padding _padding;
    float _spacing = 0;
    TextAnchor _childAlignment = TextAnchor::upperLeft;
    bool _control[2] = {true, false};
    bool _expand[2] = {true, false};
};

class VerticalLayoutGroup : public LayoutGroup {
  public:
    Axis axis() const override { return Axis::vertical; }
};

class HorizontalLayoutGroup : public LayoutGroup {
  public:
    HorizontalLayoutGroup() {
        childControlWidth(false);
        childControlHeight(true);
        childForceExpandWidth(false);
        childForceExpandHeight(true);
    }
    Axis axis() const override { return Axis::horizontal; }
};

/// Sizes its element to its preferred size (a group's or a text's) along the chosen axes.
class ContentSizeFitter : public Component {
  public:
    bool fitWidth() const { return _fit[0]; }
    void fitWidth(bool value) { _fit[0] = value; }
    bool fitHeight() const { return _fit[1]; }
    void fitHeight(bool value) { _fit[1] = value; }
    void apply();

  private:
    bool _fit[2] = {false, true};
};

/// Preferred size of an element along an axis: its LayoutElement's, else its group's or text's, else
/// its current size.
float preferredSize(RectTransform& element, Axis axis);

class LayoutRebuilder {
  public:
    LayoutRebuilder() = delete;
    /// Lays out `root` and everything below it now (its ancestors' rectangles are brought up to date
    /// first).
    static void forceRebuildLayoutImmediate(RectTransform* root);
    /// Lays out one tree top-down: each element's place, then its fitter and group, then its children.
    static void layoutTree(RectTransform& root);
};

}  // namespace zt::ui
