/*
 * Calls the three template definers in turn, player first, and hands back their references
 * together in one struct.
 */
#include "app/FighterTemplates.h"

#include "bots/BotTemplate.h"
#include "network/events/OnlinePlayerManager.h"
#include "player/PlayerTemplate.h"

namespace zt::app {

FighterTemplates defineFighterTemplates() {
    FighterTemplates t;
    t.player = definePlayerTemplate();
    t.bot = defineBotTemplate();
    t.copy = defineOnlinePlayerTemplate();
    return t;
}

}  // namespace zt::app
