#pragma once
// The base of the one component per match scene that owns the match: the fighters of each team, the
// creation of the local player and the bots at random spawn points, the copies of remote fighters, the
// removal of fighters, and the join and leave lines of the info table. It declares the overridable
// steps of a match (a death, a joiner's team, the end) that the rules component fills in.
#include <climits>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/MatchStats.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"
#include "platform/net/NetListener.h"

namespace zt {

class Character;
namespace net {
class NetClient;
}

class MatchMaster : public Component, public net::NetListener {
  public:
    /// The live match master (it still names the last one after its scene was left: test it).
    static inline Handle<MatchMaster> instance;
    /// Seconds between a death and the respawn.
    static constexpr float respawnTime = 5.0f;
    /// The fighters of each team in this member's view: its player, its bots, the copies of others'.
    std::vector<std::vector<Handle<Character>>> teamCharacters;
    /// Every character created in the scene, in creation order (characters add and remove themselves).
    std::vector<Handle<Character>> allCharacters;
    /// The bots this member spawned as master client and still runs, per team, oldest first.
    std::vector<std::vector<Handle<Character>>> bots;
    int numOfTeams = 2;
    /// The match clock, in seconds.
    double timer = 0;
    bool isMatchEnded = false;
    /// The vertical list of join, leave and kill lines.
    Handle<GameObject> infoTable;
    /// One kill line: three texts (killer, a middle part left as it is, the dead fighter).
    TemplateRef killerTextPrefab;
    /// One join or leave line: its first text gets the message.
    TemplateRef joinTextPrefab;
    /// The scoreboard, made by the rules component.
    std::unique_ptr<MatchStats> matchStats;

    // ---- The match's steps, overridden by the rules --------------------------------------------------

    /// On the member that owns `character`, while it is still alive; `shooter` may be null.
    virtual void characterDead(Character* character, Character* shooter);
    /// No caller.
    virtual void addScore(Character* shooter);
    /// A kill announcement from the dead fighter's owner was received: one point for `team`.
    virtual void killAnnounced(int team);
    /// The local player's fighter on `playerTeam`, at a free spawn point, announced to the room.
    virtual Character* createPlayer(int playerTeam);
    virtual void showKillerText(const std::string& killer, int killerTeam, const std::string& death,
                                int deathTeam);
    /// A fighter from `characterPrefab` at `pointToSpawn`, facing the map's origin, with its team,
    /// nickname and id; team-mate markers are shown only on the local player's team-mates.
    virtual Character* spawnCharacter(int id, int team, const std::string& nickname,
                                      const TemplateRef& characterPrefab, glm::vec3 pointToSpawn,
                                      int startKills, int startDeaths);
    /// The team for a joining member.
    virtual int nextTeam();
    /// Answers member `actor`'s team request: nextTeam(), remembered until that member's fighter is
    /// here, so that answers given in one burst count one another.
    virtual int answerTeamRequest(int actor);
    /// The most fighters one member may run on a team: the master client its player and bots, any
    /// other member its player only. Unbounded here; the rules set it.
    virtual int teamSize() const { return INT_MAX; }
    virtual void endMatch();
    /// Closes the scene-change overlay, then leaves the room.
    virtual void leaveMatch();

    /// A bot of this member's on `botTeam` at a free spawn point, announced to the room. Adding it to
    /// `bots` is the caller's job.
    Character* spawnBot(int botTeam, int botId, const std::string& nickname);
    /// Removes a fighter from the teams and from the other members; before the end of the match also
    /// from the scoreboard and the scene.
    void destroyCharacter(Character* character);

    /// One of this member's fighters that destroyCharacter took out of the match.
    struct WithdrawnFighter {
        int id = 0;
        int team = 0;
        std::string nickname;
    };
    /// The record of the withdrawn fighter with this id, taken out of the list; none if there is none.
    /// A death announced just before the withdrawal comes back to this member after it, while the
    /// other members, whose copies were still there, counted it.
    std::optional<WithdrawnFighter> takeWithdrawn(int id);
    void leave();
    /// The first active character with this id, or null.
    Character* findCharacterById(int id) const;

    /// The face of a fighter standing at `point`: toward the world origin, level.
    static glm::quat facingOrigin(glm::vec3 point);
    /// The positions of the children of team `team`'s spawn-point object of the scene's map.
    static std::vector<glm::vec3> spawnPoints(int team);
    /// The engine's network client (the match cannot run without one).
    static net::NetClient& client();

    void onMemberEntered(const net::NetMember& member) override;
    void onMemberLeft(const net::NetMember& member) override;
    void onLeftRoom() override;

  protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    /// A join or leave line in the neutral colour, removed after the info-line time.
    void showInfoLine(const std::string& text);
    /// Steps 1 to 5 shared by createPlayer and spawnBot.
    Character* spawnOwnFighter(int team, int id, const std::string& nickname, const TemplateRef& prefab);

  private:
    /// The latest withdrawals, oldest first: an announcement comes back within a round trip.
    static constexpr std::size_t kWithdrawnKept = 16;
    std::vector<WithdrawnFighter> _withdrawn;
};

}  // namespace zt
