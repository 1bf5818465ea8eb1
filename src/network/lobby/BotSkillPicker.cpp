/*
 * Loads the stored level at creation, stores each new choice, and colours the buttons from that
 * one value. A level's number is the index of its background and label.
 */
#include "network/lobby/BotSkillPicker.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace zt {

void BotSkillPicker::onCreate() {
    _chosen = bot_skill::fromPrefs();
    show();
}

void BotSkillPicker::choose(BotSkill skill) {
    _chosen = skill;
    bot_skill::toPrefs(skill);
    show();
}

void BotSkillPicker::show() {
    for (BotSkill skill : bot_skill::all) {
        const auto i = static_cast<std::size_t>(skill);
        const bool on = skill == _chosen;
        // An unset handle is skipped, and the other buttons still change.
        if (ui::Image* back = backgrounds[i].get()) back->color(on ? chosenColour : idleColour);
        if (ui::Text* text = labels[i].get()) text->color(on ? chosenTextColour : idleTextColour);
    }
}

}  // namespace zt
