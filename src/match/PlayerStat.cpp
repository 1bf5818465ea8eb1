/*
 * Mirrors a fighter's counts into the texts of its scoreboard row each time a setter runs, so the
 * row needs no separate refresh.
 */
#include "match/PlayerStat.h"

#include "match/Character.h"
#include "match/PlayerStatUI.h"
#include "platform/ui/Text.h"

namespace zt {

PlayerStat::PlayerStat(Character* character_, int kills_, int deaths_, PlayerStatUI* ui_)
    : character(character_), characterId(character_ ? character_->id : 0), ui(ui_) {
    if (ui_ && character_)
        if (ui::Text* text = ui_->nickname.get()) text->text(character_->nickname());
    // Goes through the setters so the starting counts reach the texts; with a null element only
    // the numbers are stored.
    deaths(deaths_);
    kills(kills_);
}

void PlayerStat::kills(int value) {
    _kills = value;
    if (PlayerStatUI* element = ui.get())
        if (ui::Text* text = element->kills.get()) text->text(std::to_string(value));
}

void PlayerStat::deaths(int value) {
    _deaths = value;
    if (PlayerStatUI* element = ui.get())
        if (ui::Text* text = element->deaths.get()) text->text(std::to_string(value));
}

}  // namespace zt
