// A match on the engine loop, offline: the bot fill, the clock, deaths and respawns, the kill feed, the
// score and the end, driven through the same calls the fighters and the network make.
#include <gtest/gtest.h>

#include "match/BotSkill.h"

#include "match/GameConstants.h"
#include "match/InputPause.h"
#include "match/MatchTestWorld.h"
#include "match/PlayerStatUI.h"
#include "match/TeamScoreWriter.h"
#include "network/contract/RoomKeys.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

using test::MatchTestWorld;

// A handle whose object is gone gives a marker text, so the comparison fails readably instead of
// dereferencing null.
std::string textOf(const Handle<ui::Text>& text) {
    return text ? text->text() : std::string("<none>");
}

// A destroyed fighter keeps its place in the result as "<gone>", so the length and order of the
// list can still be compared.
std::vector<std::string> namesOf(const std::vector<Handle<Character>>& list) {
    std::vector<std::string> out;
    for (const auto& c : list)
        out.push_back(c ? c->nickname() : "<gone>");
    return out;
}
// Uses -2 for a destroyed fighter because nextIdAvailable() can return -1, and the two must not be
// confused.
std::vector<int> idsOf(const std::vector<Handle<Character>>& list) {
    std::vector<int> out;
    for (const auto& c : list)
        out.push_back(c ? c->id : -2);
    return out;
}

// Returns the first fighter found with that name, or nullptr. The names in the bot fill are all
// different, so the order of the search does not matter there.
Character* byName(const std::string& name) {
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->nickname() == name) return c;
    return nullptr;
}

/// Kills `victim` with one hit from `shooter` (both must be past their immortality).
void kill(Character* victim, Character* shooter) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test carries on
    // after the failure is recorded.
    ASSERT_NE(victim, nullptr);
    // Health cannot exceed maxHealth, so a hit of that size kills whatever health the victim has
    // left.
    victim->getDamage(GameConstants::maxHealth, shooter);
    ASSERT_TRUE(victim->isDead) << victim->nickname() << " was immortal or already dead";
}

// Writes the score straight into the room, with no deaths or scoreboard rows behind it. Tests run
// a step before they check how the match reacts.
void setScore(MatchTestWorld& world, std::vector<int32_t> score) {
    world.client->setRoomProperties(net::ValueTable{{"score", TeamScoreWriter::toValue(score)}});
}

// Reads the score back from the room itself, not from the HUD texts, for two teams.
std::vector<int32_t> roomScore(MatchTestWorld& world) {
    return TeamScoreWriter::read(world.client->roomProperties(), 2);
}

// The player counts as one of Blue's five, so Blue gets four bots and Red five. Bot ids count down
// from 1000 through Blue first (1000 to 997) and then Red (996 to 992), while the player has id 1.
TEST(MatchFlow, ALoneMasterPlaysBlueAgainstAFullBotFill) {
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    OnlineDeathmatchManager* match = world.match();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(world.client->offlineMode());
    EXPECT_TRUE(world.client->isMasterClient());

    const std::vector<std::string> blue{"Me", "Tornik", "Vaskel", "Drumo", "Brisk"};
    const std::vector<std::string> red{"Orvo", "Kill3r", "Quarn", "Snip3r", "Zembo"};
    EXPECT_EQ(namesOf(match->teamCharacters[0]), blue);
    EXPECT_EQ(namesOf(match->teamCharacters[1]), red);
    EXPECT_EQ(idsOf(match->teamCharacters[0]), (std::vector<int>{1, 1000, 999, 998, 997}));
    EXPECT_EQ(idsOf(match->teamCharacters[1]), (std::vector<int>{996, 995, 994, 993, 992}));
    EXPECT_EQ(namesOf(match->bots[0]), (std::vector<std::string>{"Tornik", "Vaskel", "Drumo", "Brisk"}));
    EXPECT_EQ(namesOf(match->bots[1]), red);
    EXPECT_EQ(match->teamCharacters[0][0]->type, CharacterType::player);

    // One step has already run, so the clock may show the full ten minutes or have just dropped
    // below them.
    const std::string clock = textOf(match->timerText);
    EXPECT_TRUE(clock == "10:00" || clock == "09:59") << clock;
    EXPECT_EQ(textOf(match->numOfKillsText), "Target: 70");
    EXPECT_EQ(match->scoreBar[0]->color(), GameConstants::teamColors[0]);
    EXPECT_EQ(match->scoreBar[1]->color(), GameConstants::teamColors[1]);
    EXPECT_EQ(match->playerStatsLabel[1]->color(), GameConstants::teamColors[1]);
    EXPECT_FALSE(match->teamWonMessage->activeSelf());
    EXPECT_FALSE(match->lobbyButton->activeSelf());
    EXPECT_FALSE(match->blurImage->activeSelf());
    EXPECT_FALSE(world.map->mapCamera->activeSelf()) << "the overview camera goes off once the player exists";
    EXPECT_EQ(roomScore(world), (std::vector<int32_t>{0, 0}));
    EXPECT_FALSE(InputPause::paused);

    // One scoreboard row per fighter under its team's column; only the player's row is yellow.
    ASSERT_EQ(match->matchStats->stats[0].size(), 5u);
    ASSERT_EQ(match->matchStats->stats[1].size(), 5u);
    EXPECT_EQ(match->playerStats[0]->childCount(), 5u);
    PlayerStatUI* playerRow = match->matchStats->stats[0][0]->ui.get();
    PlayerStatUI* botRow = match->matchStats->stats[0][1]->ui.get();
    EXPECT_TRUE(playerRow->isPlayer());
    EXPECT_EQ(playerRow->nickname->color(), PlayerStatUI::playerColor);
    EXPECT_EQ(playerRow->nickname->text(), "Me");
    EXPECT_NE(botRow->nickname->color(), PlayerStatUI::playerColor);
    EXPECT_EQ(botRow->kills->text(), "0");

    // The overlay that covered the scene change opens onto the new scene.
    ASSERT_FALSE(world.tween->plays.empty());
    // The recorded value is the direction of the overlay: true opens it, false closes it, as the
    // test of leaving the match expects.
    EXPECT_TRUE(world.tween->plays.back());
}

TEST(MatchFlow, TheHudShowsTheRoomsBotSkill) {
    for (const char* level : {"", "Hard", "Easy"}) {
        SCOPED_TRACE(level);
        // A new world for each level keeps the room property of one pass out of the next.
        MatchTestWorld world;
        world.loadMatch();  // the match enters its offline room
        if (*level)
            world.client->setRoomProperties(net::ValueTable{{room_keys::botSkill, net::Value(level)}});
        world.step();
        // A pass that leaves the property unset expects the HUD to fall back to Normal.
        EXPECT_EQ(textOf(world.match()->botSkillText), std::string("Bots: ") + (*level ? level : "Normal"));
    }
}

TEST(MatchFlow, NextTeamAndNextIdAvailable) {
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    OnlineDeathmatchManager* match = world.match();
    // The team with more bots is chosen, not the one with fewer: 4 against 5 gives Red. A tie
    // gives Blue.
    EXPECT_EQ(match->nextTeam(), 1) << "4 Blue bots, 5 Red bots";
    // The search goes down from the given id to the first free one. Ids 1000 to 992 are taken, so
    // 1000 and 995 both end at 991, while 2 is free and comes back unchanged.
    EXPECT_EQ(match->nextIdAvailable(1000), 991);
    EXPECT_EQ(match->nextIdAvailable(995), 991);
    EXPECT_EQ(match->nextIdAvailable(2), 2);
    EXPECT_EQ(match->nextIdAvailable(1), 0) << "the player holds id 1";
    // With 1 and 0 both taken the search goes on to -1: it does not stop at zero.
    byName("Tornik")->id = 0;
    EXPECT_EQ(match->nextIdAvailable(1), -1);

    // The cases below overwrite the bot lists with empty handles, so the real lists are kept and
    // put back afterwards.
    auto saved = match->bots;
    struct Case {
        std::size_t blue, red;
        int team;
    } cases[] = {{2, 2, 0}, {1, 3, 1}, {0, 0, 0}, {3, 1, 0}};
    for (const Case& c : cases) {
        // Empty handles are enough because nextTeam() goes by the length of the lists and not by
        // the fighters in them.
        match->bots[0].assign(c.blue, Handle<Character>());
        match->bots[1].assign(c.red, Handle<Character>());
        EXPECT_EQ(match->nextTeam(), c.team) << c.blue << " and " << c.red;
    }
    match->bots = saved;
    EXPECT_EQ(match->findCharacterById(12345), nullptr);
}

// Markers depend on the local player's team, so the test covers fighters spawned with a player
// present, without one, and before the player is created.
TEST(MatchFlow, FightersSpawnFacingTheOriginWithMarkersOnlyOnTeamMates) {
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    OnlineDeathmatchManager* match = world.match();
    Character* player = world.localPlayer();
    ASSERT_NE(player, nullptr);
    for (const Handle<Character>& c : match->teamCharacters[0])
        EXPECT_TRUE(c->checker->activeSelf()) << c->nickname();
    for (const Handle<Character>& c : match->teamCharacters[1])
        EXPECT_FALSE(c->checker->activeSelf()) << c->nickname();

    const TemplateRef copy = world.prefabs->thirdPersonPrefab;
    Character* far = match->spawnCharacter(7, 0, "Mate", copy, {10, 0, 10}, 0, 0);
    // From (10, 0, 10) the way to the origin is (-1, 0, -1), scaled to length 1. Both vectors are
    // unit length, so a distance near 0 means the same direction.
    EXPECT_NEAR(glm::distance(far->gameObject()->forward(), glm::normalize(glm::vec3(-1, 0, -1))), 0.0f,
                1e-5f);
    EXPECT_TRUE(far->checker->activeSelf());
    Character* enemy = match->spawnCharacter(8, 1, "Foe", copy, {0, 0, -6}, 0, 0);
    EXPECT_NEAR(glm::distance(enemy->gameObject()->forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_FALSE(enemy->checker->activeSelf()) << "an enemy of the local player";
    EXPECT_EQ(far->gameObject()->name(), "Mate");

    // Without a local player every marker shows; spawning the player hides the enemies' only.
    GameObject::destroy(player->gameObject());
    // The player has to be gone before the next two spawn, or they would still be sorted into
    // friend and foe.
    world.step();
    Character* laterFoe = match->spawnCharacter(9, 1, "Later Foe", copy, {3, 0, 3}, 0, 0);
    Character* laterMate = match->spawnCharacter(10, 0, "Later Mate", copy, {4, 0, 4}, 0, 0);
    EXPECT_TRUE(laterFoe->checker->activeSelf());
    EXPECT_TRUE(laterMate->checker->activeSelf());
    // Creating the Blue player goes over the fighters already there: the Red one's marker is
    // hidden and those of the Blue ones stay on.
    match->createPlayer(0);
    EXPECT_FALSE(laterFoe->checker->activeSelf());
    EXPECT_TRUE(laterMate->checker->activeSelf());
    EXPECT_TRUE(far->checker->activeSelf());
}

TEST(MatchFlow, ADeathIsCountedOnceScoredForTheShooterAndShownInTheKillFeed) {
    MatchTestWorld world;
    world.loadMatch();
    world.runFor(2.1);  // past the immortality of birth
    OnlineDeathmatchManager* match = world.match();
    Character* orvo = byName("Orvo");
    Character* tornik = byName("Tornik");
    kill(tornik, orvo);
    // The checks below read the room, the scoreboard and the HUD, so the match runs on for a few
    // frames to bring them into line.
    world.run(3);

    EXPECT_EQ(roomScore(world), (std::vector<int32_t>{0, 1})) << "the shooter's team scores";
    EXPECT_EQ(match->matchStats->findPlayerStat(orvo)->kills(), 1);
    EXPECT_EQ(match->matchStats->findPlayerStat(tornik)->deaths(), 1);
    EXPECT_EQ(match->matchStats->findPlayerStat(orvo)->ui->kills->text(), "1");
    EXPECT_EQ(textOf(match->scoreText[1]), "1");
    EXPECT_EQ(match->scoreValue()[1], 1);
    EXPECT_EQ(match->matchStats->stats[1][0]->character.get(), orvo) << "most kills first";

    ASSERT_EQ(match->infoTable->childCount(), 1u);
    GameObject* line = match->infoTable->child(0);
    // A kill line holds three texts in this order: shooter, verb, victim. Each name has the colour
    // of its own team.
    auto texts = line->getComponentsInChildren<ui::Text>();
    EXPECT_EQ(texts[0]->text(), "Orvo");
    EXPECT_EQ(texts[0]->color(), GameConstants::teamColors[1]);
    EXPECT_EQ(texts[1]->text(), "killed");
    EXPECT_EQ(texts[2]->text(), "Tornik");
    EXPECT_EQ(texts[2]->color(), GameConstants::teamColors[0]);
    world.runFor(GameConstants::infoTextDuration);
    EXPECT_EQ(match->infoTable->childCount(), 0u) << "kill lines vanish after 3 s";

    // A bar fills toward score / 70 by at most 0.75 a frame.
    EXPECT_NEAR(match->scoreBar[1]->fillAmount(), 1.0f / 70.0f, 1e-6f);
}

TEST(MatchFlow, ThePlayerRespawnsAfterFiveSecondsWithACountdownAndTwoSecondsOfImmortality) {
    MatchTestWorld world;
    world.loadMatch();
    world.runFor(2.1);
    OnlineDeathmatchManager* match = world.match();
    Character* player = world.localPlayer();
    // The text's parent is the panel that is shown and hidden, so the test watches the parent and
    // reads the text.
    GameObject* panel = match->respawnText->gameObject()->parent();
    EXPECT_FALSE(panel->activeSelf());

    kill(player, byName("Kill3r"));
    EXPECT_TRUE(panel->activeSelf());
    // The first entry is read before any step, so the kill itself must already have written
    // "Respawn (5)".
    std::vector<std::string> shown{match->respawnText->text()};
    const double diedAt = world.engine.time().time();
    // The limit of 6 s ends the loop if the respawn never comes; the isDead check below then fails
    // instead of the test hanging.
    while (player->isDead && world.engine.time().time() - diedAt < 6) {
        world.step();
        // Only changes are kept, so some five seconds of frames shrink to the six texts compared
        // below.
        if (shown.back() != match->respawnText->text()) shown.push_back(match->respawnText->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Respawn (5)", "Respawn (4)", "Respawn (3)", "Respawn (2)",
                                               "Respawn (1)", "Respawn (0)"}));
    EXPECT_FALSE(player->isDead);
    EXPECT_NEAR(world.engine.time().time() - diedAt, MatchMaster::respawnTime, 0.05);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(player->healthManager->health(), GameConstants::maxHealth);

    const glm::vec3 at = player->gameObject()->position();
    bool onBlueSpawn = false;
    // Which spawn point is used is left to the match, so a place on any one of Blue's is accepted.
    for (const glm::vec3& p : MatchMaster::spawnPoints(0))
        onBlueSpawn |= glm::distance(p, at) < 1e-4f;
    EXPECT_TRUE(onBlueSpawn) << at.x << " " << at.y << " " << at.z;
    // The height is left out because a fighter is turned level, toward the origin's x and z only.
    const glm::vec3 toOrigin = glm::normalize(glm::vec3(-at.x, 0, -at.z));
    EXPECT_NEAR(glm::distance(player->gameObject()->forward(), toOrigin), 0.0f, 1e-4f);

    EXPECT_TRUE(player->isImmortal);
    // This goes through the fighter, which refuses damage while immortal; the health component
    // alone would take it.
    player->getDamage(100, byName("Kill3r"));
    EXPECT_EQ(player->healthManager->health(), GameConstants::maxHealth) << "immortal for 2 s";
    world.runFor(GameConstants::immortalTime + 0.05);
    EXPECT_FALSE(player->isImmortal);
    player->getDamage(100, byName("Kill3r"));
    EXPECT_EQ(player->healthManager->health(), GameConstants::maxHealth - 100);
}

TEST(MatchFlow, TheEndOfTheMatchTakesTheCountdownAwayAndTheDeadPlayerStillComesBack) {
    MatchTestWorld world;
    world.loadMatch();
    world.runFor(2.1);
    OnlineDeathmatchManager* match = world.match();
    Character* player = world.localPlayer();
    GameObject* panel = match->respawnText->gameObject()->parent();
    kill(player, byName("Kill3r"));
    // One second into the five, so the countdown is still showing when the match ends.
    world.runFor(1);
    ASSERT_TRUE(panel->activeSelf());

    // Red reaches 70, which ends the match on the next step while the player is still waiting to
    // respawn.
    setScore(world, {12, 70});
    world.step();
    ASSERT_TRUE(match->isMatchEnded);
    EXPECT_TRUE(match->StatsUI->activeSelf());
    EXPECT_FALSE(panel->activeSelf()) << "no countdown behind the scoreboard";
    bool shownAgain = false;
    // The limit is engine time since the start, not since the death. At about 3 s in, it leaves
    // far more than the respawn needs.
    while (player->isDead && world.engine.time().time() < 20) {
        world.step();
        // Looks at the panel after each step, including the one that brings the player back, so
        // even a single frame of it is caught.
        shownAgain |= panel->activeSelf();
    }
    EXPECT_FALSE(shownAgain);
    EXPECT_FALSE(player->isDead) << "the respawn itself is kept";
}

TEST(MatchFlow, ABotRemovedWhileWaitingToRespawnIsNotRespawned) {
    MatchTestWorld world;
    world.loadMatch();
    world.runFor(2.1);
    OnlineDeathmatchManager* match = world.match();
    Character* quarn = byName("Quarn");
    kill(quarn, byName("Tornik"));
    world.step();
    // The handle turns false once the bot is destroyed, whereas the raw pointer must not be used
    // after that.
    Handle<Character> handle(quarn);
    match->destroyCharacter(quarn);
    // Waits past the moment the respawn was due, so a pending one that still ran would show up in
    // the checks below.
    world.runFor(MatchMaster::respawnTime + 0.5);
    EXPECT_FALSE(handle);
    // The row and the place in the team both go, from 5 to 4, and nothing fills the gap during the
    // wait.
    EXPECT_EQ(match->matchStats->stats[1].size(), 4u);
    EXPECT_EQ(match->teamCharacters[1].size(), 4u);
}

// The message and its colour team are read only when `ends` is true; the cases that go on leave
// them as fillers.
struct EndCase {
    std::vector<int32_t> score;
    bool ends;
    const char* message;
    int colorTeam;
};

class MatchEnd : public ::testing::TestWithParam<EndCase> {};

// The score is compared for equality, not as a threshold: 69 and 71 both let the match go on.
TEST_P(MatchEnd, OnlyExactlySeventyEndsTheMatchOnTheMaster) {
    const EndCase& c = GetParam();
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    OnlineDeathmatchManager* match = world.match();
    setScore(world, c.score);
    world.run(2);
    EXPECT_EQ(match->isMatchEnded, c.ends);
    // The HUD shows the score in either case, so this is checked before the cases without an end
    // return.
    EXPECT_EQ(textOf(match->scoreText[0]), std::to_string(c.score[0]));
    if (!c.ends) return;
    ui::Text* message = match->teamWonMessage->getComponentInChildren<ui::Text>();
    EXPECT_EQ(message->text(), c.message);
    EXPECT_EQ(message->color(), GameConstants::teamColors[c.colorTeam]);
    EXPECT_TRUE(match->teamWonMessage->activeSelf());
    EXPECT_TRUE(match->lobbyButton->activeSelf());
    EXPECT_TRUE(match->StatsUI->activeSelf());
    EXPECT_TRUE(match->blurImage->activeSelf());
    EXPECT_TRUE(InputPause::paused);
    EXPECT_FALSE(world.client->roomOpen());
    EXPECT_TRUE(world.fighters(CharacterType::humanAI).empty()) << "bots go at the end";
    // The final scoreboard outlives the bots: their rows are kept although the fighters themselves
    // are gone.
    EXPECT_EQ(match->matchStats->stats[1].size(), 5u) << "their rows stay";
    const std::string clock = textOf(match->timerText);
    world.runFor(2);
    EXPECT_EQ(textOf(match->timerText), clock) << "the clock stops";
}

// One score on each side of 70, then a win for each team, so that the message and colour are
// checked for both.
INSTANTIATE_TEST_SUITE_P(Scores, MatchEnd,
                         ::testing::Values(EndCase{{69, 3}, false, "", 0}, EndCase{{71, 3}, false, "", 0},
                                           EndCase{{70, 12}, true, "Blue team won!", 0},
                                           EndCase{{12, 70}, true, "Red team won!", 1}));

TEST(MatchFlow, AfterTheEndNothingSpawnsAndTheEndIsNotRunAgain) {
    test::LogCapture quiet;
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    OnlineDeathmatchManager* match = world.match();
    setScore(world, {70, 12});
    world.step();
    ASSERT_TRUE(match->isMatchEnded);
    const std::size_t rows = match->matchStats->stats[1].size();

    // A member's departure shortens a team after the end: the refill it asks for spawns nobody.
    match->teamCharacters[1].pop_back();
    match->fillWithBot();
    world.run(2);
    EXPECT_TRUE(world.fighters(CharacterType::humanAI).empty()) << "a bot spawned after the end";
    EXPECT_EQ(match->matchStats->stats[1].size(), rows) << "the final scoreboard changed";

    // A late score change and a second end leave the announced winner alone.
    setScore(world, {70, 75});
    match->endMatch();
    world.step();
    EXPECT_EQ(match->teamWonMessage->getComponentInChildren<ui::Text>()->text(), "Blue team won!");
}

TEST(MatchFlow, TheClockRunningOutEndsTheMatchAndATieGoesToBlue) {
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    OnlineDeathmatchManager* match = world.match();
    // Just over 65 s, so that after one step the clock still shows 65 whole seconds: 01:05.
    match->timer = 65.2;
    world.step();
    EXPECT_EQ(textOf(match->timerText), "01:05");
    // Less time is left than the next step takes, so the timer has to stop at exactly 0 and not go
    // below it. The score is still 0 to 0, which makes this the tie.
    match->timer = 0.01;
    world.step();
    EXPECT_TRUE(match->isMatchEnded);
    EXPECT_EQ(match->timer, 0.0);
    EXPECT_EQ(textOf(match->timerText), "00:00");
    EXPECT_EQ(match->teamWonMessage->getComponentInChildren<ui::Text>()->text(), "Blue team won!");
}

TEST(MatchFlow, TheScoreboardShowsWhileItsButtonIsHeld) {
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    OnlineDeathmatchManager* match = world.match();
    EXPECT_FALSE(match->StatsUI->activeSelf());
    // The button state is held and not pressed once: the board follows it on the next step in both
    // directions.
    world.statsButton->down = true;
    world.step();
    EXPECT_TRUE(match->StatsUI->activeSelf());
    world.statsButton->down = false;
    world.step();
    EXPECT_FALSE(match->StatsUI->activeSelf());
}

TEST(MatchFlow, TheSoundtrackFadesInFromSixtyKills) {
    test::MatchTestOptions options;
    // With a start volume of 0 the track is already playing, only silently, so the kills raise its
    // volume and do not have to start it.
    options.soundtrackStartVolume = 0;
    MatchTestWorld world(options);
    world.loadMatch();
    world.runFor(2.1);
    ASSERT_TRUE(world.audio->soundSource->isPlaying());
    setScore(world, {59, 0});
    world.step();
    // The kill takes Blue from 59 to 60, the first score with an audible volume. No step follows,
    // so the volume must change within the handling of the death.
    kill(byName("Orvo"), byName("Tornik"));
    EXPECT_NEAR(world.audio->volume(), 1.0f / 21.0f, 1e-4f);
    world.runFor(0.2);
    // Sets the score to 69, so the next kill is the 70th and gives full volume. It is read before
    // a step can end the match.
    setScore(world, {69, 0});
    world.step();
    kill(byName("Kill3r"), byName("Vaskel"));
    EXPECT_FLOAT_EQ(world.audio->volume(), 1.0f);
}

// Here the track is not playing at all, so reaching 60 has to start it as well as set its volume.
// Red scores this time, so the fade is not tied to Blue.
TEST(MatchFlow, ASilentSoundtrackStartsAtTheThreshold) {
    MatchTestWorld world;
    world.loadMatch();
    world.runFor(2.1);
    EXPECT_FALSE(world.audio->soundSource->isPlaying());
    // 58 and one kill make 59, which must stay silent; the next kill makes 60 and starts the track
    // at the same 1/21 as in the test before.
    setScore(world, {0, 58});
    world.step();
    kill(byName("Tornik"), byName("Orvo"));
    EXPECT_FALSE(world.audio->soundSource->isPlaying()) << "59 is below the threshold";
    world.step();
    kill(byName("Vaskel"), byName("Orvo"));
    EXPECT_TRUE(world.audio->soundSource->isPlaying());
    EXPECT_NEAR(world.audio->volume(), 1.0f / 21.0f, 1e-4f);
}

TEST(MatchFlow, LeavingTheMatchClosesTheOverlayThenLeavesTheRoom) {
    MatchTestWorld world;
    world.loadMatch();
    world.step();
    test::LogCapture log;
    world.match()->leaveMatch();
    // The overlay is told to close inside leaveMatch() itself, while the room is checked only
    // after the next step.
    EXPECT_FALSE(world.tween->plays.back()) << "closed";
    world.step();
    EXPECT_FALSE(world.client->inRoom());
    EXPECT_TRUE(log.contains("no lobby scene")) << "the test registers no lobby to go back to";
}

TEST(MatchFlow, ASecondGlobalHolderRemovesItselfAndLeavesTheCache) {
    MatchTestWorld world;
    // Something is put in the cache first, so the test can tell whether the second holder clears
    // or replaces what the first one had stored.
    world.prefabs->outOfGameCache.push_back(net::NetEvent{42, net::Value(1), 3});
    GameObject* second = GameObject::create("Second");
    // Held through a handle because the component is expected to vanish with its object in the
    // next step.
    const Handle<VariousPrefabs> copy(second->addComponent<VariousPrefabs>());
    world.step();
    EXPECT_EQ(VariousPrefabs::instance.get(), world.prefabs);
    EXPECT_FALSE(copy) << "its scene object was destroyed";
    ASSERT_EQ(world.prefabs->outOfGameCache.size(), 1u);
    // The same cache that the second holder left alone is used up here, when the match scene
    // loads.
    world.loadMatch();
    EXPECT_TRUE(world.prefabs->outOfGameCache.empty()) << "the match replays and empties it";
    EXPECT_NE(World::findObject("Overlay"), nullptr) << "the overlay survives scene loads";
}

}  // namespace
}  // namespace zt
