#pragma once
// What the match layer asks of components that live above it. Each is implemented by the named
// component in its own folder and found in the scene by this type (a look-up by type cross-casts), so
// the match never includes from higher folders.
#include <functional>
#include <string>

namespace zt {

class GameObject;

/// The match's custom events (implemented by NetworkMatchInterface).
class MatchEventSender {
  public:
    virtual ~MatchEventSender() = default;
    /// Announces a fighter this member just spawned (and keeps the announcement for later joiners).
    virtual void spawnObjectOnNetwork(GameObject* objectToSpawn) = 0;
    /// Tells the other members to remove their copy of one of this member's fighters.
    virtual void destroyObjectOnNetwork(GameObject* objToDestroy) = 0;
    /// Drops the kept announcement of fighter `characterId`.
    virtual void removeSpawnFromCache(int characterId) = 0;
    /// Drops every kept announcement.
    virtual void removeAllSpawnFromCache() = 0;
    /// Tells every member, this one included, that `deathID` was killed by `shooterID`.
    virtual void killInfo(int shooterID, int deathID) = 0;
    /// Asks the master client for a team.
    virtual void getTeamRequest() = 0;
    /// Tells the other members that the match is over.
    virtual void sendEndMatch() = 0;
};

/// The match soundtrack (implemented by InGameAudioManager).
class SoundtrackPlayer {
  public:
    virtual ~SoundtrackPlayer() = default;
    /// True, and nothing else, when it is already playing; otherwise starts it and returns false.
    virtual bool startPlaySoundtrack() = 0;
    virtual void setVolume(float volume) = 0;
    /// The current volume, 0 to 1.
    virtual float volume() const = 0;
};

/// A UI element's configured tween (implemented by Tweener): forwards opens, backwards closes, and
/// `endAction` (may be empty) runs when it has finished.
class Tweenable {
  public:
    virtual ~Tweenable() = default;
    virtual void startTween(std::function<void()> endAction, bool open) = 0;
};

/// A button read as "held down now" (implemented by FixedButton).
class HeldButton {
  public:
    virtual ~HeldButton() = default;
    virtual bool held() const = 0;
};

/// A modal panel of the match scene (the weapon selection, the in-game settings) that the end of the
/// match hides with everything under it.
class MatchPanel {
  public:
    virtual ~MatchPanel() = default;
};

}  // namespace zt
