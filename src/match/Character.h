#pragma once
// The base of every fighter: the local player, a bot, and the copy of another member's fighter. It holds
// what the rest of the game asks of a fighter (team, nickname, id, kind, action flags, health, aim
// points, team-mate marker) and owns the shared parts of being born and dying: full health, two seconds
// of immortality, and the dissolve that fades a body in or out.
//
// Subclasses override the hooks and the operations below and call the base versions as the game's
// rules say (the creation hook, die and born always; the frame tick last).
#include <glm/glm.hpp>
#include <string>

#include "match/CharacterType.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"

namespace zt {

class HealthManager;

class Character : public Component {
  public:
    /// The health component on the same scene object, found when the character is created.
    Handle<HealthManager> healthManager;

    /// Team number (0 Blue, 1 Red). Writing recolours the outline of every active renderer of the
    /// fighter, the marker and the floating label.
    int team() const { return _team; }
    void team(int value);
    const std::string& nickname() const { return _nickname; }
    /// Writing also updates the floating label.
    void nickname(std::string value);

    /// The fighter's identity in the room: a player's actor number, a bot's id (1000 and below), or the
    /// id of the fighter a copy stands for. Set once by whoever spawns the character.
    int id = 0;
    /// From the template.
    CharacterType type = CharacterType::player;
    bool isReloading = false;
    bool isChangingWeapon = false;

    virtual bool isAiming() const { return _isAiming; }
    virtual void isAiming(bool value) { _isAiming = value; }

    /// True from death until the next birth.
    bool isDead = false;
    bool isShooting = false;
    /// Game time of the fighter's last shot with any gun, effect-only shots on a copy included (they
    /// follow the owner's firing), or never: the radar shows an enemy for a moment after it fires.
    double lastShotTime = -1e9;
    /// True from birth until the dissolve-in ends, or longer while holdsImmortality says so; damage is
    /// ignored meanwhile.
    bool isImmortal = false;
    /// Its children are the aim points; child 0 is the head.
    Handle<GameObject> spotPoints;
    /// What automatic fire and the weapons' rays consider.
    LayerMask autoShotLayers = layers::defaultRaycast;
    /// The team-mate marker, coloured with the team colour.
    Handle<GameObject> checker;

    bool enableChecker() const { return _enableChecker; }
    /// Shows or hides the marker.
    void enableChecker(bool value);
    /// The marker's "_BaseColor".
    void setCheckerColor(glm::vec4 color);

    /// Starts the dissolve routine: `b` true fades the body in over `time` seconds, false fades it out.
    /// A dissolve still running is stopped first, so a death's fade-out can never finish over the next
    /// birth (it would clip the body away and end the immortality at once).
    void materialize(bool b, float time);
    /// The dissolve (see materialize); clears isImmortal when it ends. After a fade-in, while the fighter
    /// is still immortal and holdsImmortality says so, the body keeps a slow shimmer of the dissolve's
    /// rim (the immortal look) and the routine waits; isImmortal cleared meanwhile ends it in that frame.
    Routine becomeMortal(bool b, float interval);
    /// Whether the fighter stays immortal past its birth's fade-in; asked every frame from then on. The
    /// base says no: two seconds, as the rules have it. The local player holds on while its player
    /// chooses a gun; a copy holds on while its owner's stream says it is immortal.
    virtual bool holdsImmortality() const { return false; }

    /// The base does nothing; the player and the bot apply damage, a copy forwards it to its owner.
    virtual void getDamage(int damage, Character* shooter);
    /// Tells the match master (which still sees the fighter alive), fades the body out over 5 s, and
    /// marks the fighter dead. `shooter` may be null when the killer is not known here.
    virtual void die(Character* shooter);
    /// Full health, immortal, and the body fades in over 2 s.
    virtual void born();

  protected:
    void onCreate() override;
    /// The first-enable hook: born, unless display-only.
    void onStart() override;
    /// Empty; subclasses call it last from their own.
    void onFrame() override {}
    void onDestroy() override;

  private:
    int _team = 0;
    std::string _nickname;
    bool _isAiming = false;
    bool _enableChecker = true;
    RoutineId _dissolve = 0;
};

}  // namespace zt
