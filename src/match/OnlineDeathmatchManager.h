#pragma once
// The match component of every map scene: one timed team-deathmatch match, Blue (0) against Red (1).
// It starts the match on the master client and joins it on the others, keeps the clock and the shared
// team score (room properties "startTime" and "score"), respawns dead fighters, drives the match's HUD
// (clock, target, scores and bars, kill lines, respawn countdown, scoreboard), ends the match at 0:00 or
// at 70 kills of a team, and returns to the lobby when the room is left. The roster work (bot fill,
// team choice, player-count check, departures) is in OnlineDeathmatchRoster.cpp. Without a connection
// it plays offline against bots.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/contract/MatchLimits.h"
#include "match/MatchMaster.h"
#include "match/TeamScoreWriter.h"
#include "platform/core/Routine.h"

namespace zt {

namespace ui {
class Text;
class Image;
}  // namespace ui

class OnlineDeathmatchManager : public MatchMaster {
  public:
    static constexpr int playersPerTeam = 5;
    static constexpr int killsTarget = matchlimits::killsTarget;
    /// The match length in seconds. The headless client may shorten it for tests (every member of a room
    /// is then given the same length); the rules stay the same.
    static inline int matchDuration = 600;

    /// The team score numbers, one per team.
    std::vector<Handle<ui::Text>> scoreText;
    Handle<ui::Text> timerText;
    /// The kill target line.
    Handle<ui::Text> numOfKillsText;
    /// The room's bot skill level ("Bots: Easy").
    Handle<ui::Text> botSkillText;
    /// The respawn countdown; its parent is the countdown panel.
    Handle<ui::Text> respawnText;
    /// The scoreboard columns, one per team, holding only row elements.
    std::vector<Handle<GameObject>> playerStats;
    /// One scoreboard row, carrying a PlayerStatUI.
    TemplateRef playerStatUIPrefab;
    /// The scoreboard panel.
    Handle<GameObject> StatsUI;
    /// The column headers, coloured by team.
    std::vector<Handle<ui::Image>> playerStatsLabel;
    /// The team score bars (filled images), coloured by team.
    std::vector<Handle<ui::Image>> scoreBar;
    /// The winner message (a text among its children).
    Handle<GameObject> teamWonMessage;
    Handle<GameObject> blurImage;
    Handle<GameObject> lobbyButton;

    /// The hold-to-show scoreboard button (a component implementing HeldButton).
    Component* statsButton() const { return _statsButton.get(); }
    void statsButton(Component* value) { _statsButton = value; }

    void initializeUI();
    Routine co_respawn(float interval, Handle<Character> deadCharacter);
    void respawnCharacter(Character* character);

    // ---- Roster (bot fill and team balance) ----------------------------------------------------------

    /// Spawns bots until every team has playersPerTeam fighters.
    void fillWithBot();
    /// Some bot of this member's, in any team, has this nickname.
    bool botPresent(const std::string& botName) const;
    /// The highest id ≤ `from` that no character has; −1 when none down to 0 is free.
    int nextIdAvailable(int from) const;
    /// Where a joining human goes: the team with the most bots once the fighters it already holds over
    /// five (those promised to joiners included) are taken off, so the humans spread over both teams
    /// and every surplus fighter is a bot. Ties go to the lower team number.
    int nextTeam() override;
    /// nextTeam(), except in a private room: a joiner goes to the host's team while it holds fewer than
    /// five humans.
    int answerTeamRequest(int actor) override;
    int teamSize() const override { return playersPerTeam; }
    /// Five seconds after a spawn: a team above five loses its oldest bot. A member is disconnected (the
    /// last of the room's list) only when a team is over five without bots and every team holds five
    /// humans.
    Routine checkNumOfPlayer();
    /// Fighters of `team` (promised joiners included) that are not this member's bots.
    int humansOn(int team) const;
    /// How many team answers wait for their joiner's fighter, on `team`.
    int promisedTo(int team) const;
    /// A private room's host's team (its fighter's, or the one promised to it); −1 elsewhere.
    int hostTeam() const;

    // ---- Overrides of the match master ---------------------------------------------------------------

    void characterDead(Character* character, Character* shooter) override;
    void showKillerText(const std::string& killer, int killerTeam, const std::string& death,
                        int deathTeam) override;
    Character* spawnCharacter(int id, int team, const std::string& nickname,
                              const TemplateRef& characterPrefab, glm::vec3 pointToSpawn, int startKills,
                              int startDeaths) override;
    void endMatch() override;
    void killAnnounced(int team) override;

    /// The winning team of a score: the highest entry, the lower team number on a tie.
    static int winnerOf(const std::vector<int32_t>& score);
    /// The clock as "mm:ss" (whole minutes, whole seconds, at least two digits each).
    static std::string timerString(double seconds);
    /// "Respawn (n)", n the remaining seconds rounded half away from zero.
    static std::string respawnString(double remaining);
    /// The soundtrack volume for a leading score of `m` kills, or a negative value below the threshold.
    static float soundtrackVolume(int m);

    /// The team score as this member knows it (the room's value with its own points in flight).
    std::vector<int32_t> knownScore() const;
    const std::vector<int>& scoreValue() const { return _scoreValue; }

    void onRoomPropertiesChanged(const net::ValueTable& changes) override;
    void onMemberLeft(const net::NetMember& member) override;
    void onLeftRoom() override;
    void onDisconnected(net::DisconnectCause cause) override;

  protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    void showScores(const std::vector<int32_t>& score);
    /// The winner, the scoreboard, the blur and the Lobby button over everything else; input paused.
    /// Shown again when the HUD is first set up, since an end replayed from the lobby comes before it.
    void showEndScreen();
    /// Places the scoreboard in the middle of the screen for the end panel.
    void centreFinalScoreboard();
    /// On the master client: ends the match when a team's score is exactly the target and the kills
    /// announced to this member account for it.
    void checkKillTarget();
    void updateSoundtrack();

    std::vector<int> _scoreValue;
    /// Points per team that kill announcements account for: those this member received, on top of the
    /// score it found when it joined. Any member may add a point to the room's score, so the score alone
    /// does not end the match.
    std::vector<int32_t> _announcedKills;
    bool _scoreAheadLogged = false;
    /// The clock this member wrote when it opened the match as master client.
    double _openingStartTime = 0;
    /// The shared clock at the last frame (seconds); below 0 before the first.
    double _lastClockSeconds = -1;
    Handle<Component> _statsButton;
    float checkNumOfPlayersInterval = 5.0f;
    /// Team answers whose joiner's fighter has not arrived yet: actor number -> team and the game time
    /// after which the promise lapses (the joiner left or never spawned).
    struct PromisedTeam {
        int team = 0;
        double until = 0;
    };
    std::map<int, PromisedTeam> _promisedTeams;
    static constexpr double promiseSeconds = 15.0;
    void dropKeptPromises();
    std::unique_ptr<TeamScoreWriter> _scoreWriter;
};

}  // namespace zt
