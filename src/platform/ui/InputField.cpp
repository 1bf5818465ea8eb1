/*
 * Edits a line of text as UTF-32 code points, keeping a UTF-8 copy for display and for listeners.
 * Every change of the stored text goes through setText, which keeps the character limit, the caret
 * range, both copies and the display in step. Selection starts an edit and remembers the text;
 * onUpdateSelected then replays the queued key events, and endEdit closes the edit on deselection,
 * Enter, Escape or loss of interactability.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf8.h"

namespace zt::ui {

namespace {
bool acceptable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0x2028 && c != 0x2029;
}
}  // namespace

void InputField::setText(std::u32string value, bool notify) {
    if (_characterLimit > 0 && value.size() > static_cast<std::size_t>(_characterLimit))
        value.resize(static_cast<std::size_t>(_characterLimit));
    const bool changed = value != _chars;
    _chars = std::move(value);
    _text = encodeUtf8(_chars);
    _caret = std::clamp(_caret, 0, static_cast<int>(_chars.size()));
    show();
    // Emitted after the fields and the display are updated, so a listener that reads the field
    // already gets the new text.
    if (changed && notify) onValueChanged.emit(_text);
}

void InputField::text(std::string value) {
    setText(decodeUtf8(value), true);
    // setText only clamps the old caret, so it is moved to the end here and shown again.
    _caret = static_cast<int>(_chars.size());
    show();
}

void InputField::characterLimit(int value) {
    _characterLimit = std::max(0, value);
    setText(_chars, true);
}

void InputField::textComponent(Text* value) {
    _textComponent = value;
    show();
}

void InputField::placeholder(Graphic* value) {
    _placeholder = value;
    show();
}

void InputField::show() {
    if (Text* t = _textComponent.get()) {
        t->text(_text);
        t->caret(_focused ? _caret : -1);
    }
    if (Graphic* p = _placeholder.get())
        if (GameObject* go = p->gameObject(); go && go->activeSelf() != _text.empty())
            go->setActive(_text.empty());
}

void InputField::onPointerClick(PointerEventData&) {}

void InputField::onSelect() {
    if (!isInteractable() || _focused) return;
    _focused = true;
    _textAtFocus = _text;
    _caret = static_cast<int>(_chars.size());
    if (InputSystem* in = InputSystem::current()) in->startTextInput();
    show();
}

void InputField::onDeselect() {
    if (_focused) endEdit(false);
}

void InputField::endEdit(bool revert) {
    if (!_focused) return;
    // Cleared before anything is emitted, so a nested call, such as one from onDeselect, returns
    // at once and onEndEdit is not sent twice.
    _focused = false;
    if (InputSystem* in = InputSystem::current()) in->stopTextInput();
    if (revert) setText(decodeUtf8(_textAtFocus), true);
    show();
    onEndEdit.emit(_text);
}

void InputField::onUpdateSelected() {
    if (!_focused) return;
    InputSystem* in = InputSystem::current();
    if (!in) return;
    if (!isInteractable()) {
        endEdit(false);
        return;
    }
    // Events are applied to copies and stored once, so several keys in one frame are reported as
    // one change.
    std::u32string chars = _chars;
    int caret = _caret;
    for (const InputSystem::EditEvent& e : in->editEvents()) {
        switch (e.key) {
            case KeyCode::none:
                for (char32_t c : decodeUtf8(e.text)) {
                    if (!acceptable(c)) continue;
                    // A full field drops the rest of this event's characters; the break leaves
                    // only the inner loop. With limit 3, text "ab" and the caret at 1, typing "xy"
                    // gives "axb" and caret 2.
                    if (_characterLimit > 0 && chars.size() >= static_cast<std::size_t>(_characterLimit))
                        break;
                    chars.insert(chars.begin() + caret, c);
                    ++caret;
                }
                break;
            case KeyCode::backspace:
                if (caret > 0) chars.erase(static_cast<std::size_t>(--caret), 1);
                break;
            case KeyCode::del:
                if (caret < static_cast<int>(chars.size())) chars.erase(static_cast<std::size_t>(caret), 1);
                break;
            case KeyCode::left:
                caret = std::max(0, caret - 1);
                break;
            case KeyCode::right:
                caret = std::min(static_cast<int>(chars.size()), caret + 1);
                break;
            case KeyCode::home:
                caret = 0;
                break;
            case KeyCode::end:
                caret = static_cast<int>(chars.size());
                break;
            default:
                break;
        }
    }
    // Set before setText, which clamps and displays the caret along with the new text.
    _caret = caret;
    setText(std::move(chars), true);
    // Checked after the edits, so characters queued in the same frame as Enter are kept. Escape
    // wins when both are down.
    if (in->keyDown(KeyCode::enter) || in->keyDown(KeyCode::escape)) {
        endEdit(in->keyDown(KeyCode::escape));
        if (UiSystem* ui = UiSystem::current(); ui && ui->selected() == this) ui->select(nullptr);
    }
}

}  // namespace zt::ui
