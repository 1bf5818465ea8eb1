/*
 * Runs a deathmatch on one member of the room: its clock, scores, fighters, respawns and end
 * screen. The room's properties hold the shared start time and score; onCreate writes them on the
 * master client, onStart reads them, and onRoomPropertiesChanged follows later changes. A death is
 * first announced and then scored, and both an announced kill and a changed score lead to
 * checkKillTarget, so either may arrive last. The master client decides the end, by the target or
 * by the clock in onFrame. Once isMatchEnded is set, spawning, the clock and the scoreboard button
 * stop.
 */
#include "match/OnlineDeathmatchManager.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <optional>

#include "match/BotSkill.h"
#include "match/Character.h"
#include "match/GameConstants.h"
#include "match/HudText.h"
#include "match/InputPause.h"
#include "match/MatchInterfaces.h"
#include "match/PlayerStatUI.h"
#include "match/UtilityFun.h"
#include "match/VariousPrefabs.h"
#include "network/contract/RoomKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zt {

namespace {

constexpr int kLobbyBuildIndex = 0;

// Holds the line by handle because it may be destroyed during the wait; get() then gives null and
// nothing is left to do.
Routine removeAfter(Handle<GameObject> line, float seconds) {
    co_await waitSeconds(seconds);
    if (GameObject* object = line.get()) GameObject::destroy(object);
}

void setText(const Handle<ui::Text>& text, const std::string& value) {
    if (ui::Text* t = text.get()) t->text(value);
}

void setActive(const Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

// Gives no value both for a missing property and for one of another type, and logs only the
// latter. Callers then leave their timer as it is.
std::optional<double> readStartTime(const net::ValueTable& properties) {
    const net::Value* value = properties.find(room_keys::startTime);
    if (!value) return std::nullopt;
    if (const double* d = value->as<double>()) return *d;
    log::warn("match: room property \"startTime\" is {}, not a 64-bit float", net::toString(*value));
    return std::nullopt;
}

}  // namespace

// ---- Pure rules ------------------------------------------------------------------------------------

int OnlineDeathmatchManager::winnerOf(const std::vector<int32_t>& score) {
    // Only a strictly higher score takes the lead, so a tie goes to the lower team number: {7, 9,
    // 9} gives 1. An empty score gives 0.
    int winner = 0;
    for (int t = 1; t < static_cast<int>(score.size()); ++t)
        if (score[t] > score[winner]) winner = t;
    return winner;
}

std::string OnlineDeathmatchManager::timerString(double seconds) {
    // Both parts are cut, not rounded: 125.9 seconds shows as 02:05, and the last fraction of a
    // second already shows as 00:00.
    const long long minutes = static_cast<long long>(seconds / 60.0);
    const long long wholeSeconds = static_cast<long long>(std::fmod(seconds, 60.0));
    return fmt::format("{:02}:{:02}", minutes, wholeSeconds);
}

std::string OnlineDeathmatchManager::respawnString(double remaining) {
    // Rounds to the nearest second, so 1.8 shows as 2 and anything under half a second shows as 0.
    return fmt::format("Respawn ({})", std::lround(remaining));
}

float OnlineDeathmatchManager::soundtrackVolume(int m) {
    const float threshold = static_cast<float>(killsTarget) * GameConstants::playSoundtrackRatio;
    // The negative result means that the leading score is still too low for the soundtrack;
    // updateSoundtrack then changes nothing.
    if (static_cast<float>(m) < threshold) return -1.0f;
    // The span of kills between the threshold and the target. The volume climbs evenly over it,
    // from minSoundtrackVolume at the threshold to 1 more at the target. With a target of 20 and a
    // ratio of 0.5, for example, the span is 10 and 15 kills give the minimum plus 0.5.
    const float d = static_cast<float>(killsTarget) * (1.0f - GameConstants::playSoundtrackRatio);
    return 1.0f + GameConstants::minSoundtrackVolume - static_cast<float>(killsTarget - m) / d;
}

// ---- Life cycle ------------------------------------------------------------------------------------

void OnlineDeathmatchManager::onCreate() {
    MatchMaster::onCreate();
    net::NetClient& netClient = client();
    // Without a connection the client goes into offline mode and joins a room there, so the code
    // below can use room properties and the master check in the same way as online.
    if (!netClient.connected() || netClient.offlineMode()) {
        netClient.offlineMode(true);
        if (!netClient.inRoom()) netClient.joinRandomRoom();
    }
    _announcedKills.assign(numOfTeams, 0);
    if (netClient.isMasterClient()) {
        // A member that became master client while its map loaded opens a running match: the room
        // refuses the fresh clock and zeros, and the points it already holds count as a joiner's do.
        _announcedKills = TeamScoreWriter::read(netClient.roomProperties(), numOfTeams);
        // Kept so that onStart can tell this member's own opening write from a start time the room
        // already had.
        _openingStartTime = netClient.serverTime();
        netClient.setRoomProperties(net::ValueTable{
            {room_keys::startTime, net::Value(_openingStartTime)},
            {room_keys::score, TeamScoreWriter::toValue(std::vector<int32_t>(numOfTeams, 0))}});
    }
    // These are indexed by team number from here on, and spawnCharacter and characterDead use
    // matchStats and _scoreWriter without a null check, so they must exist before the first
    // fighter is spawned.
    matchStats = std::make_unique<MatchStats>(numOfTeams);
    teamCharacters.assign(numOfTeams, {});
    bots.assign(numOfTeams, {});
    _scoreValue.assign(numOfTeams, 0);
    _scoreWriter = std::make_unique<TeamScoreWriter>(netClient, numOfTeams);
}

void OnlineDeathmatchManager::onStart() {
    net::NetClient& netClient = client();
    // The master's end may have been heard while the map loaded (it is replayed before this runs):
    // nobody joins a final scoreboard.
    if (isMatchEnded) {
        // With isMatchEnded set, this leads straight to the end screen; no player or bot is
        // created and no team is asked for.
        initializeUI();
        return;
    }
    if (netClient.isMasterClient()) {
        createPlayer(0);
        // The full duration holds unless the room turns out to have a different start time, which
        // the next lines check.
        timer = matchDuration;
        // The room's own clock, if it refused this member's opening write already.
        if (auto start = readStartTime(netClient.roomProperties()); start && *start != _openingStartTime)
            timer = *start + matchDuration - netClient.serverTime();
        fillWithBot();
    } else {
        // A joining member creates no player here; it asks for a team instead.
        if (auto* network = World::findObjectOfType<MatchEventSender>()) network->getTeamRequest();
        const net::ValueTable& properties = netClient.roomProperties();
        // Time left is start plus duration minus now: with a start at 1000, a duration of 600 and
        // a shared clock at 1150, 450 seconds remain.
        if (auto start = readStartTime(properties)) timer = *start + matchDuration - netClient.serverTime();
        const std::vector<int32_t> score = TeamScoreWriter::read(properties, numOfTeams);
        // The kills before this member came are the room's word; those after it, it counts itself.
        for (int i = 0; i < numOfTeams; ++i)
            _announcedKills[i] += score[i];
        for (int i = 0; i < numOfTeams && i < static_cast<int>(scoreText.size()); ++i)
            setText(scoreText[i], std::to_string(score[i]));
    }
    initializeUI();
}

void OnlineDeathmatchManager::initializeUI() {
    if (ui::Text* kills = numOfKillsText.get()) kills->text("Target: " + std::to_string(killsTarget));
    // Every member shows the room's level, which the master chose in the lobby.
    if (ui::Text* skill = botSkillText.get())
        skill->text(bot_skill::label(bot_skill::fromRoom(client().roomProperties())));
    // Teams, colours and HUD elements may differ in number, so each list is checked before it is
    // indexed; a team beyond the colours keeps the colour its elements were built with.
    for (int i = 0; i < numOfTeams && i < static_cast<int>(GameConstants::teamColors.size()); ++i) {
        if (i < static_cast<int>(scoreBar.size()))
            if (ui::Image* bar = scoreBar[i].get()) bar->color(GameConstants::teamColors[i]);
        if (i < static_cast<int>(playerStatsLabel.size()))
            if (ui::Image* label = playerStatsLabel[i].get()) label->color(GameConstants::teamColors[i]);
    }
    // Returns early because the calls below would hide the winner, the blur and the lobby button
    // again.
    if (isMatchEnded) {
        showEndScreen();
        return;
    }
    setActive(teamWonMessage, false);
    setActive(blurImage, false);
    setActive(lobbyButton, false);
}

void OnlineDeathmatchManager::onFrame() {
    if (!isMatchEnded) {
        // The match clock runs with the room's shared clock rather than this device's frames: a member
        // whose estimate of the shared clock gets better after a slow link's first pings (the clock
        // was read from it at the join) comes back to the room's time instead of keeping that error.
        const double clock = client().serverTime();
        // A negative _lastClockSeconds means no reading has been taken yet, so that frame uses its
        // own delta. After that the change of the shared clock counts: from 100 to 100.5 takes off
        // 0.5, and a correction from 100 back to 98 gives 2 seconds back.
        timer -= _lastClockSeconds < 0 ? Time::current().deltaTime() : clock - _lastClockSeconds;
        _lastClockSeconds = clock;
        if (timer <= 0) {
            // Held at zero so the text never shows a negative time. A member that is not the
            // master client stays at 00:00 until its own isMatchEnded is set.
            timer = 0;
            if (client().isMasterClient()) endMatch();
        }
        setText(timerText, timerString(timer));
    }
    // Runs after the end as well, so the bars can finish moving to the final score.
    for (int i = 0; i < numOfTeams && i < static_cast<int>(scoreBar.size()); ++i) {
        if (ui::Image* bar = scoreBar[i].get()) {
            // The bar's goal is the share of the target reached: 5 points of 20 aim at 0.25, and
            // the fill moves towards that frame by frame.
            const float target = static_cast<float>(_scoreValue[i]) / static_cast<float>(killsTarget);
            bar->fillAmount(moveTowards(bar->fillAmount(), target, GameConstants::healthBarFillingTime));
        }
    }
    // Tested again because endMatch may have run earlier in this same frame; the button's state
    // would then hide the final scoreboard just shown.
    if (!isMatchEnded) {
        if (GameObject* stats = StatsUI.get()) {
            // The button is stored as a plain component, so the cast finds its held state. A
            // missing button, or one without that interface, counts as not pressed and keeps the
            // scoreboard hidden.
            const auto* button = dynamic_cast<const HeldButton*>(_statsButton.get());
            const bool pressed = button && button->held();
            if (stats->activeSelf() != pressed) stats->setActive(pressed);
        }
    }
}

void OnlineDeathmatchManager::onDestroy() {
    // The time scale belongs to the whole program, not to this scene, so it goes back to normal
    // before another scene runs with it.
    Time::mutableCurrent().timeScale(1.0f);
}

// ---- Room properties -------------------------------------------------------------------------------

void OnlineDeathmatchManager::showScores(const std::vector<int32_t>& score) {
    // Indexes score by team without a check, so the caller must pass at least numOfTeams entries.
    // The text changes at once, while _scoreValue is only the goal that onFrame moves the bars
    // towards.
    for (int i = 0; i < numOfTeams; ++i) {
        if (i < static_cast<int>(scoreText.size())) setText(scoreText[i], std::to_string(score[i]));
        _scoreValue[i] = score[i];
    }
}

void OnlineDeathmatchManager::onRoomPropertiesChanged(const net::ValueTable& changes) {
    net::NetClient& netClient = client();
    // The table holds just what changed, so each key is tested on its own; a score update leaves
    // the clock alone.
    if (changes.contains(room_keys::startTime))
        if (auto start = readStartTime(changes)) timer = *start + matchDuration - netClient.serverTime();
    if (changes.contains(room_keys::score)) {
        const std::vector<int32_t> score = TeamScoreWriter::read(changes, numOfTeams);
        showScores(score);
        checkKillTarget();
    }
}

void OnlineDeathmatchManager::killAnnounced(int team) {
    // Keeps an unknown team from indexing outside _announcedKills.
    if (team < 0 || team >= numOfTeams) return;
    ++_announcedKills[team];
    // Checked here as well as on a score change, because a point can reach this member before the
    // notice of its kill.
    checkKillTarget();
}

void OnlineDeathmatchManager::checkKillTarget() {
    net::NetClient& netClient = client();
    if (isMatchEnded || !netClient.isMasterClient()) return;
    // Reads the room's whole score rather than a change, since this also runs from killAnnounced,
    // where no score has come in.
    const std::vector<int32_t> score = TeamScoreWriter::read(netClient.roomProperties(), numOfTeams);
    for (int i = 0; i < numOfTeams; ++i) {
        if (score[i] != killsTarget) continue;
        // Offline nobody else writes the score.
        if (netClient.offlineMode() || _announcedKills[i] >= score[i]) {
            endMatch();
            return;
        }
        // With a target of 20, a score of 20 and 19 announced kills, the match goes on; the next
        // announced kill for that team makes it 20 and ends the match. The flag keeps the warning
        // to one per match on this member.
        if (!_scoreAheadLogged) {
            log::warn("match: team {} has {} points but only {} announced kills; the match goes on", i,
                      score[i], _announcedKills[i]);
            _scoreAheadLogged = true;
        }
    }
}

std::vector<int32_t> OnlineDeathmatchManager::knownScore() const {
    // The writer exists only once onCreate has run; before that the room's own score is the
    // answer.
    if (_scoreWriter) return _scoreWriter->knownScore();
    return TeamScoreWriter::read(client().roomProperties(), numOfTeams);
}

// ---- Fighters --------------------------------------------------------------------------------------

Character* OnlineDeathmatchManager::spawnCharacter(int id, int team, const std::string& nickname,
                                                   const TemplateRef& characterPrefab, glm::vec3 pointToSpawn,
                                                   int startKills, int startDeaths) {
    if (team < 0 || team >= numOfTeams) {
        log::warn("match: {} not spawned: no team {}", nickname, team);
        return nullptr;
    }
    // Nobody joins a final scoreboard: not a refill for a departed member, not a late announcement.
    if (isMatchEnded) {
        log::info("match: {} not spawned: the match has ended", nickname);
        return nullptr;
    }
    // Stays null when the team has no column or the template is not set; the fighter is then
    // counted in matchStats without an element on screen.
    PlayerStatUI* row = nullptr;
    if (team < static_cast<int>(playerStats.size()) && playerStatUIPrefab)
        if (GameObject* column = playerStats[team].get()) {
            GameObject* element = playerStatUIPrefab.instantiate(column);
            element->setAsLastSibling();
            row = element->getComponent<PlayerStatUI>();
        }
    const VariousPrefabs* prefabs = VariousPrefabs::instance.get();
    if (row && prefabs && characterPrefab == prefabs->playerPrefab) row->isPlayer(true);

    Character* character = MatchMaster::spawnCharacter(id, team, nickname, characterPrefab, pointToSpawn,
                                                       startKills, startDeaths);
    if (!character) {
        // The row was made before the fighter, so a failed spawn must take it away again or an
        // empty line would stay on the scoreboard.
        if (row) GameObject::destroy(row->gameObject());
        return nullptr;
    }
    matchStats->addCharacter(character, startKills, startDeaths, row);
    if (client().isMasterClient()) startRoutine(checkNumOfPlayer());
    // Lays the columns out at once. The parent goes first, because a column's width follows from
    // its parent's rectangle.
    for (const Handle<GameObject>& column : playerStats) {
        GameObject* c = column.get();
        if (!c) continue;
        if (GameObject* parent = c->parent())
            if (auto* rect = parent->getComponent<ui::RectTransform>())
                ui::LayoutRebuilder::forceRebuildLayoutImmediate(rect);
        if (auto* rect = c->getComponent<ui::RectTransform>())
            ui::LayoutRebuilder::forceRebuildLayoutImmediate(rect);
    }
    return character;
}

void OnlineDeathmatchManager::characterDead(Character* character, Character* shooter) {
    MatchMaster::characterDead(character, shooter);
    // The notice goes before the point: the server grants the point for the kill it heard announced.
    if (auto* network = World::findObjectOfType<MatchEventSender>())
        network->killInfo(shooter ? shooter->id : -1, character->id);
    // An unknown shooter is announced as -1 above and earns no point, so that death counts towards
    // no team's target.
    if (shooter) {
        _scoreWriter->addPoint(shooter->team());
    } else {
        log::warn("match: {} died without a known shooter; no team scores", character->nickname());
    }
    updateSoundtrack();
    // Fighters of other types get no respawn from here.
    if (character->type == CharacterType::player || character->type == CharacterType::humanAI)
        startRoutine(co_respawn(respawnTime, character));
}

void OnlineDeathmatchManager::updateSoundtrack() {
    const std::vector<int32_t> score = knownScore();
    if (score.empty()) return;
    // The leading team alone sets the volume, since it is the one closest to ending the match.
    const int m = *std::max_element(score.begin(), score.end());
    const float v = soundtrackVolume(m);
    if (v < 0) return;
    auto* soundtrack = World::findObjectOfType<SoundtrackPlayer>();
    if (!soundtrack) return;
    if (v > soundtrack->volume()) {
        soundtrack->setVolume(v);
    } else if (!soundtrack->startPlaySoundtrack()) {
        soundtrack->setVolume(v);
    }
}

// Takes the handle by value because the coroutine outlives its caller. The fighter may be
// destroyed during the wait, so get() is asked again before each respawn, and respawnCharacter
// accepts null.
Routine OnlineDeathmatchManager::co_respawn(float interval, Handle<Character> deadCharacter) {
    Character* dead = deadCharacter.get();
    if (!dead) co_return;
    // Copied now because the fighter may no longer be there to ask after a wait.
    const CharacterType kind = dead->type;
    // The player's wait runs frame by frame to keep the countdown current; a humanAI fighter has
    // nothing to show and waits once.
    if (kind == CharacterType::player) {
        const double start = Time::current().time();
        ui::Text* text = respawnText.get();
        // The panel to show and hide is the text's parent; without a text it is null, and the wait
        // still runs without a display.
        GameObject* panel = text ? text->gameObject()->parent() : nullptr;
        Handle<GameObject> panelHandle(panel);
        while (true) {
            const double elapsed = Time::current().time() - start;
            if (elapsed < interval) {
                // The end of the match covers the screen with its own panel: the countdown goes then,
                // while the fighter still comes back when its time is up.
                setActive(panelHandle, !isMatchEnded);
                // With an interval of 5 and 3.2 seconds gone, 1.8 remain and the text reads
                // "Respawn (2)".
                setText(respawnText, respawnString(interval - elapsed));
                co_await nextFrame();
                continue;
            }
            setActive(panelHandle, false);
            respawnCharacter(deadCharacter.get());
            co_return;
        }
    }
    if (kind == CharacterType::humanAI) co_await waitSeconds(interval);
    respawnCharacter(deadCharacter.get());
}

void OnlineDeathmatchManager::respawnCharacter(Character* character) {
    if (!character) return;
    const std::vector<glm::vec3> points = spawnPoints(character->team());
    if (points.empty()) {
        log::warn("match: no spawn point for team {}; {} not respawned", character->team(),
                  character->nickname());
        return;
    }
    float radius = 0.1f;
    float height = 0.1f;
    if (auto* collider = character->getComponent<Collider>()) {
        const glm::vec3 size = collider->bounds().size();
        // Bounds give full extents, so half the width is the radius: a box 0.8 wide and 1.8 high
        // gives 0.4 and 1.8.
        radius = size.x * 0.5f;
        height = size.y;
    }
    const glm::vec3 point = UtilityFun::randomSpawn(points, radius, height);
    // The move comes before born(), so the fighter starts its new life at the spawn point and not
    // where it died.
    character->gameObject()->setPositionAndRotation(point, facingOrigin(point));
    character->born();
}

void OnlineDeathmatchManager::showKillerText(const std::string& killer, int killerTeam,
                                             const std::string& death, int deathTeam) {
    GameObject* table = infoTable.get();
    if (table && killerTextPrefab) {
        GameObject* line = killerTextPrefab.instantiate(table);
        // A team number outside the colour table, such as -1, gets the neutral colour.
        const auto colorOf = [](int team) {
            return team >= 0 && team < static_cast<int>(GameConstants::teamColors.size())
                       ? GameConstants::teamColors[team]
                       : GameConstants::neutralColor;
        };
        setNthText(line, 0, killer, colorOf(killerTeam));
        // Index 1 is skipped because the template's middle text already holds the fixed word
        // "killed".
        setNthText(line, 2, death, colorOf(deathTeam));
        startRoutine(removeAfter(line, GameConstants::infoTextDuration));
    }
    MatchMaster::showKillerText(killer, killerTeam, death, deathTeam);
}

// ---- The end ---------------------------------------------------------------------------------------

void OnlineDeathmatchManager::endMatch() {
    // Once: the winner, the scoreboard and the room's cache are final from here on.
    if (isMatchEnded) return;
    MatchMaster::endMatch();
    // Set before the steps below, so anything they trigger already finds the match over and a
    // nested call returns at once.
    isMatchEnded = true;
    showEndScreen();
    // Runs on each member that ends the match, not only on the master client; the players' own
    // fighters stay.
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->type == CharacterType::humanAI) GameObject::destroy(c->gameObject());
    net::NetClient& netClient = client();
    // Only the master client speaks for the room: it clears the cached spawns, then sends the end,
    // then closes the room to new members.
    if (netClient.isMasterClient()) {
        if (auto* network = World::findObjectOfType<MatchEventSender>()) {
            network->removeAllSpawnFromCache();
            network->sendEndMatch();
        }
        netClient.roomOpen(false);
    }
}

void OnlineDeathmatchManager::showEndScreen() {
    net::NetClient& netClient = client();
    // Taken from the room's properties and not from a local count, so members that hold the same
    // score name the same winner.
    const int winner = winnerOf(TeamScoreWriter::read(netClient.roomProperties(), numOfTeams));
    if (GameObject* message = teamWonMessage.get()) {
        const glm::vec4 color = winner < static_cast<int>(GameConstants::teamColors.size())
                                    ? GameConstants::teamColors[winner]
                                    : GameConstants::neutralColor;
        const std::string name = winner < static_cast<int>(GameConstants::teamName.size())
                                     ? GameConstants::teamName[winner]
                                     : std::to_string(winner);
        // The text may sit on an inactive child of the hidden message: include inactive ones.
        for (ui::Text* text : message->getComponentsInChildren<ui::Text>(true)) {
            text->text(name + " team won!");
            text->color(color);
            // Only the first text carries the message; further texts under it stay as they are.
            break;
        }
        message->setActive(true);
    }
    setActive(lobbyButton, true);
    setActive(StatsUI, true);
    centreFinalScoreboard();
    // The player may be waiting for a respawn right now; hiding the countdown here clears it
    // without waiting for co_respawn's next frame.
    if (ui::Text* countdown = respawnText.get())
        if (GameObject* panel = countdown->gameObject()->parent()) panel->setActive(false);
    // The panels are found by an interface that is not itself a component, so the cast is needed
    // to reach their object.
    for (MatchPanel* panel : World::findObjectsOfType<MatchPanel>())
        if (auto* component = dynamic_cast<Component*>(panel)) component->gameObject()->setActive(false);
    // A screen that took the touches for itself (the weapon selection opens so) is gone: the end
    // panel's Lobby button must answer.
    UtilityFun::allCanvasInteractable();
    setActive(blurImage, true);
    InputPause::paused = true;
}

void OnlineDeathmatchManager::centreFinalScoreboard() {
    // During the match the board keeps left of the right thumb's buttons; those go with the end, and the
    // final standings stand centred under the winner and above the lobby button.
    GameObject* board = StatsUI.get();
    auto* rect = board ? board->getComponent<ui::RectTransform>() : nullptr;
    if (!rect) return;
    // The same width, its insets from the screen's edges shared evenly (so also before the first
    // layout, when an end replayed from the lobby shows it).
    const glm::vec2 low = rect->offsetMin(), high = rect->offsetMax();
    // On the HUD built by buildMatchHud the offsets are 40 and -790, so the inset is 415 and the
    // new offsets are 415 and -415. The total of 830 is unchanged, so the width is too, and a
    // second call gives the same result.
    const float inset = (low.x - high.x) / 2;
    rect->offsetMin({inset, low.y});
    rect->offsetMax({-inset, high.y});
}

void OnlineDeathmatchManager::onLeftRoom() {
    // Without a registered lobby the member stays in the match scene and only the warning tells of
    // it.
    if (World::current().hasScene(kLobbyBuildIndex))
        World::current().loadScene(kLobbyBuildIndex);
    else
        log::warn("match: left the room, but no lobby scene is registered");
}

// A lost connection changes nothing here; the way back to the lobby is onLeftRoom.
void OnlineDeathmatchManager::onDisconnected(net::DisconnectCause /*cause*/) {}

}  // namespace zt
