#pragma once
// A headless match-sized fixture for bot tests: an engine with a network client, physics and
// animation; a 40 x 40 floor with its navigation mesh, a MapInfo with two waypoint sets, a bare match
// master (for the fighters' list) and a one-gun catalogue. Bots come from the real bot template; dummy
// fighters are plain Characters with a capsule and three aim points, placed by hand.
//
// The world (BotArenaWorld.cpp) and the one-gun catalogue (BotArenaGuns.cpp) are built in files of their own.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "bots/AIHuman.h"
#include "bots/BotTuning.h"
#include "match/BotSkill.h"
#include "match/MatchMaster.h"
#include "platform/core/Engine.h"

namespace zt::net {
class Value;
}

namespace zt::test {

struct TestGun {
    int damage = 50;
    int magazine = 30;
    float fireRate = 0.1f;
    float range = 50.0f;
    float spread = 0.01f;
    float headShotMultiplier = 2.0f;
    float reloadDuration = 1.0f;
};

/// The fixture's match master: remembers what it was told of each death, and the machine's state then.
class FixtureMaster : public MatchMaster {
  public:
    struct Death {
        Handle<Character> character, shooter;
        bool machineStopped = false;
    };
    std::vector<Death> deaths;
    void characterDead(Character* character, Character* shooter) override;
};

class BotArena {
  public:
    explicit BotArena(uint64_t seed = 7, TestGun gun = {});
    ~BotArena();

    Engine engine;

    /// Static box (a wall, a beam), live at once; the navigation mesh is not rebuilt for it.
    GameObject* addBox(glm::vec3 center, glm::vec3 size);
    /// A bot from the template at `position`, facing `yaw` degrees, on `team`. Its hooks run on the
    /// next frame (onStart: gun and first birth).
    AIHuman* spawnBot(int team, glm::vec3 position, float yaw = 0.0f, const BotTuning& tuning = {});
    /// A fighter that does nothing: capsule on its own object, aim points at head, chest and hips.
    Character* spawnDummy(int team, glm::vec3 position);
    /// Runs frames.
    void step(int frames = 1);
    /// Runs frames until `done` or `limit` frames; true when done.
    template <typename F>
    bool stepUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    /// Runs the bot through its birth and its two immortal seconds.
    bool waitUntilMortal(const AIHuman& bot) {
        step(2);
        return stepUntil([&] { return !bot.isImmortal; }, 200);
    }
    /// Enters an offline room whose bot skill property is `skill` (as a master writes it), so that bots
    /// spawned afterwards play at that level; `raw` writes any value instead.
    void roomSkill(BotSkill skill);
    void roomSkillValue(const net::Value& raw);
    /// Puts a bot at a pose (body, heading and agent) and freezes its machine.
    void freeze(AIHuman& bot, glm::vec3 position, float yaw);
    FixtureMaster* master = nullptr;
    /// The waypoints of the main and rare sets (child 0 first).
    std::vector<glm::vec3> mainWaypoints, rareWaypoints;

  private:
    void buildWorld();
    void buildCatalogue(const TestGun& gun);
};

}  // namespace zt::test
