#pragma once
// Sizes an element asks of the layout group it is in. Unset values (negative) leave the element's own
// preferred size: a text's, a nested group's, or else its current size.
#include "platform/core/Component.h"

namespace zt::ui {

class LayoutElement : public Component {
  public:
    bool ignoreLayout() const { return _ignoreLayout; }
    void ignoreLayout(bool value) { _ignoreLayout = value; }
    float preferredWidth() const { return _preferredWidth; }
    void preferredWidth(float value) { _preferredWidth = value; }
    float preferredHeight() const { return _preferredHeight; }
    void preferredHeight(float value) { _preferredHeight = value; }
    float minWidth() const { return _minWidth; }
    void minWidth(float value) { _minWidth = value; }
    float minHeight() const { return _minHeight; }
    void minHeight(float value) { _minHeight = value; }

  private:
    bool _ignoreLayout = false;
    float _preferredWidth = -1;
    float _preferredHeight = -1;
    float _minWidth = -1;
    float _minHeight = -1;
};

}  // namespace zt::ui
