/*
 * Recolours a row's three texts in one pass, skipping handles that yield null.
 */
#include "match/PlayerStatUI.h"

#include "platform/ui/Text.h"

namespace zt {

void PlayerStatUI::isPlayer(bool value) {
    _isPlayer = value;
    for (const Handle<ui::Text>& text : {nickname, kills, deaths})
        if (ui::Text* t = text.get()) t->color(playerColor);
}

}  // namespace zt
