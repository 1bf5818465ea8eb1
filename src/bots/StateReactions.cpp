#include "bots/StateReactions.h"

#include "bots/AIActions.h"
#include "bots/AIHuman.h"
#include "bots/FSMhuman.h"

namespace zt::bot_reactions {

void targetShooter(FSMhuman& fsm) {
    // The shooter may have left the match since the hit (or be unknown): the record then names nobody,
    // and Chase's entry sends the bot back to roaming.
    Character* shooter = fsm.aiHuman->underShotCharacter.get();
    GameObject* aim = nullptr;
    if (shooter) {
        GameObject* points = shooter->spotPoints.get();
        if (points && points->childCount() > 0) aim = points->child(0);
    }
    fsm.targetToAttack = SpottedCharacters(shooter, aim, 0.0f);
}

std::optional<float> targetNearestEnemy(FSMhuman& fsm) {
    AIHuman& bot = *fsm.aiHuman;
    std::optional<SpottedCharacters> nearest;
    if (AIActions::exhaustivePerception) {
        // The full sorted list, once to test and again to take its first entry.
        if (!bot.actions->spotCharacters().empty()) nearest = bot.actions->spotCharacters().front();
    } else {
        nearest = bot.actions->spotNearest();
    }
    if (!nearest) return std::nullopt;
    fsm.targetToAttack = *nearest;
    GameObject* spot = nearest->getBestSpot().get();
    return glm::distance(bot.gameObject()->position(), spot->position());
}

}  // namespace zt::bot_reactions
