#pragma once
// A one-line text entry (the nickname screen). A tap gives it focus; while focused it takes the text
// typed (any Unicode; control characters and line breaks are dropped), Backspace and Delete, the arrow
// keys, Home and End. Enter, or a tap elsewhere, ends the edit (onEndEdit); Escape ends it and puts
// back the text it had when the edit began. The text is shown through its text component, which always
// holds the field's current text; the placeholder shows while the field is empty.
#include <string>

#include "platform/core/Signal.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace zt::ui {

class InputField : public Selectable, public PointerClickHandler {
  public:
    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onEndEdit;

    const std::string& text() const { return _text; }
    /// Sets the text (cut to the character limit) and fires onValueChanged when it changed.
    void text(std::string value);
    /// Most code points the field takes; 0 for no limit.
    int characterLimit() const { return _characterLimit; }
    void characterLimit(int value);
    Text* textComponent() const { return _textComponent.get(); }
    void textComponent(Text* value);
    Graphic* placeholder() const { return _placeholder.get(); }
    void placeholder(Graphic* value);

    bool isFocused() const { return _focused; }
    /// Caret position in code points.
    int caretPosition() const { return _caret; }

    void onPointerClick(PointerEventData& event) override;
    void onSelect() override;
    void onDeselect() override;
    void onUpdateSelected() override;

  private:
    void show();
    void setText(std::u32string value, bool notify);
    void endEdit(bool revert);

    std::string _text;
    std::u32string _chars;
    int _characterLimit = 0;
    Handle<Text> _textComponent;
    Handle<Graphic> _placeholder;
    bool _focused = false;
    int _caret = 0;
    std::string _textAtFocus;
};

}  // namespace zt::ui
