#pragma once
// The tests' stand-in for the player and the bots: a Character that takes damage as they do. A hit on a
// dead or immortal fighter does nothing; any other lowers its health and is remembered in `hits`; at 0
// health it dies by the shooter (Character::die: the match hears of it and the body dissolves).
//
// Where a test needs another behaviour, it says so through the options, set before the fighter starts:
//   hitsWhileImmortal  every hit on a living fighter lands, the birth's immortality notwithstanding (gun
//                      tests aim at fighters that were just built)
//   death              none: the health runs down to 0 and stays there; bodyOnly: the fighter is dead and
//                      its third-person body plays its death, with nothing told to the match
//   announcesOnline    birth and death go out through its PlayerOnlineSync first, as an owner's do
//   fights             now and then it damages a random living enemy, so a match runs by itself
#include <vector>

#include "match/Character.h"
#include "match/HealthManager.h"
#include "match/MatchMaster.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/events/PlayerOnlineSync.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"

namespace zt::test {

class StandInFighter : public Character {
  public:
    enum class Death { character, bodyOnly, none };
    struct Hit {
        int damage;
        Character* shooter;
    };

    bool hitsWhileImmortal = false;
    Death death = Death::character;
    bool announcesOnline = false;
    bool fights = false;
    int damagePerShot = 125;
    float fireInterval = 0.6f;  ///< seconds between shots, on average

    /// Every hit that landed, in order.
    std::vector<Hit> hits;

    void getDamage(int damage, Character* shooter) override {
        if (isDead || (isImmortal && !hitsWhileImmortal)) return;
        hits.push_back({damage, shooter});
        HealthManager* health = healthManager.get();
        if (!health) return;
        health->getDamage(damage);
        if (health->health() > 0) return;
        switch (death) {
            case Death::character:
                die(shooter);
                break;
            case Death::bodyOnly:
                isDead = true;
                if (auto* tps = getComponent<ThirdPersonManager>()) tps->die();
                break;
            case Death::none:
                break;
        }
    }
    void die(Character* shooter) override {
        if (announcesOnline)
            if (auto* sync = getComponent<PlayerOnlineSync>()) sync->sendDie();
        Character::die(shooter);
    }
    void born() override {
        if (announcesOnline)
            if (auto* sync = getComponent<PlayerOnlineSync>()) sync->sendBorn(gameObject()->position());
        Character::born();
    }

  protected:
    void onStart() override {
        Character::onStart();
        if (fights) startRoutine(fight());
    }

  private:
    Routine fight() {
        while (true) {
            co_await waitSeconds(fireInterval * Random::global().range(0.5f, 1.5f));
            MatchMaster* master = MatchMaster::instance.get();
            if (!master || master->isMatchEnded) co_return;
            if (isDead) continue;
            std::vector<Character*> targets;
            for (const Handle<Character>& h : master->allCharacters)
                if (Character* c = h.get(); c && c != this && c->team() != team() && !c->isDead &&
                                            !c->isImmortal && c->type != CharacterType::inactiveThirdPerson)
                    targets.push_back(c);
            if (targets.empty()) continue;
            targets[Random::global().range(0, static_cast<int>(targets.size()))]->getDamage(damagePerShot,
                                                                                            this);
        }
    }
};

}  // namespace zt::test
