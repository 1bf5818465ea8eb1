#pragma once
// Settings shared by a UI subtree: its opacity, whether its controls respond, and whether it takes
// pointer hits at all. Groups nest: alphas multiply, and any non-interactable or non-blocking group on
// the way up decides, until a group that ignores its parents.
//
// A non-interactable group still takes the hits that land on it (so touches do not fall through a
// disabled screen) but delivers no pointer events to its elements; a press already delivered is still
// released when its pointer goes up.
#include "platform/core/Component.h"

namespace zt::ui {

class CanvasGroup : public Component {
  public:
    float alpha() const { return _alpha; }
    void alpha(float value) { _alpha = value; }
    bool interactable() const { return _interactable; }
    void interactable(bool value) { _interactable = value; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void blocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void ignoreParentGroups(bool value) { _ignoreParentGroups = value; }

    /// Product of the alphas of the active groups on `object` and its ancestors.
    static float effectiveAlpha(const GameObject* object);
    /// Whether every active group on the way up is interactable.
    static bool effectiveInteractable(const GameObject* object);
    /// Whether every active group on the way up blocks raycasts.
    static bool effectiveBlocksRaycasts(const GameObject* object);

  private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace zt::ui
