#pragma once
// Everything a bot can do, for its states to combine: perceive enemies, turn toward a point, along its
// path or to random headings, set a destination on the navigation mesh, move its body along the planned
// path, stop, fire at whatever lies on its line of fire, and request a reload.
//
// Turning and firing run in frame ticks and use the frame's duration; movePlayer runs in physics ticks
// and uses the physics step.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "bots/SpottedCharacters.h"

namespace zt {

class AIHuman;
class GameObject;
class Weapon;
struct Ray;

/// Counters of the perception rays, for the benchmark and the sim's report.
struct PerceptionStats {
    uint64_t spotCalls = 0;    ///< perception queries made by the condition checks
    uint64_t rays = 0;         ///< rays cast toward aim points
    uint64_t anglePassed = 0;  ///< aim points inside the view angle
};

/// What the bots' guns did, for the sim's report (counted only while `AIActions::countShots` is on).
struct CombatStats {
    uint64_t shots = 0;      ///< shots that went off
    uint64_t hits = 0;       ///< of those, hits on a fighter of the other team
    uint64_t headshots = 0;  ///< of those, inside the head point's height band
};

class AIActions {
  public:
    explicit AIActions(AIHuman* _aiHuman) : aiHuman(_aiHuman) {}

    /// How close the heading must come to lookAroundAngle before a new one is drawn (degrees).
    static constexpr float lookAroundPrecision = 3.0f;

    /// Every living enemy with an aim point strictly inside the view angle and in line of sight, nearest
    /// first; each with its first visible aim point in child order as best spot.
    std::vector<SpottedCharacters> spotCharacters();
    /// The first entry spotCharacters() would return, or nothing when it would return none. Casts rays
    /// in order of each enemy's nearest possible distance and stops once no farther enemy can beat the
    /// best found; the result, ties included, is exactly that first entry.
    std::optional<SpottedCharacters> spotNearest();
    /// Whether spotCharacters() would return anything; stops at the first enemy seen. `likely` (the
    /// fighter being attacked) is looked at first; the answer does not depend on it.
    bool anySpotted(const Character* likely = nullptr);

    /// Turns heading (and, unless `lookForward`, pitch) toward the point at the bot's turn speeds.
    void lookAtPoint(glm::vec3 pointToLook, bool lookForward);
    /// Levels the aim and faces the walking direction.
    void lookForward();
    /// Turns to random headings while setting the destination `radius` ahead.
    void lookAround(float radius);
    /// Sets the agent's destination to the nearest navigation-mesh point within twice the agent's height
    /// of `dest` and returns it; returns the zero vector (destination unchanged) when there is none.
    glm::vec3 setAgentDestination(glm::vec3 dest);
    /// One physics tick of walking along the planned path at `speedFactor` of the agent's speed.
    void movePlayer(float speedFactor);
    /// Halts the body and brings the agent into step with it.
    void stop();
    /// Fires if the line of fire rests on a living enemy; reloads an empty magazine instead. A skill level
    /// with a reaction time holds the first shot of an engagement back until the line of fire has rested
    /// on that enemy for so long, and one with an aim error scatters the shots by a radius that shrinks
    /// as the engagement goes on (SkillTuning).
    void autoShot();
    /// Requests the reload animation when the magazine is empty.
    void reload();

    /// The enemy of the current engagement (the last one the line of fire rested on) and how many seconds
    /// ago the engagement started; for the skill levels' reaction and aim error.
    Character* engagedEnemy() const { return _engaged.get(); }
    double engagedSeconds() const;

    float currentLookAroundAngle() const { return lookAroundAngle; }
    void currentLookAroundAngle(float value) { lookAroundAngle = value; }

    /// Step toward angle: the difference reduced to −180..180; the target itself when closer than
    /// `step`, otherwise `current` moved by `step` the shorter way (not wrapped into 0..360).
    static float stepTowardAngle(float current, float target, float step);
    /// Plain linear approach by at most `step`, ending exactly on the target.
    static float stepToward(float current, float target, float step);

    /// Process-wide counters (reset by the sim and the benchmark).
    static PerceptionStats& stats();
    /// When true the condition checks build the full sorted list of enemies in sight (twice when it
    /// finds one); when false (the default) they use spotNearest and anySpotted, which give the same
    /// answers with fewer rays. For the benchmark and the equivalence tests.
    static inline bool exhaustivePerception = false;
    /// Counts shots, hits and head shots into combatStats() (one extra ray per shot that goes off).
    static inline bool countShots = false;
    static CombatStats& combatStats();

  private:
    /// Whether aim point `s` of fighter `c` is seen from `eyes`: strictly inside the view angle, and the
    /// first collider on the unlimited ray toward it is the one on `c`'s own scene object.
    bool sees(const GameObject& eyes, const Character& c, const GameObject& s, float cosSeeAngle);
    /// Fires and counts the shot into combatStats().
    void countShot(Weapon& weapon, const Ray& shotRay);
    /// Whether any aim point of the living enemy `c` is seen from `eyes`.
    bool seesAny(const GameObject& eyes, const Character& c, float cosSeeAngle);

    /// The view-angle test of perception: the angle between `forward` and `d` is less than seeAngle.
    /// Clear cases are told by the cosine; near the edge the angle itself decides, so the answer is
    /// always that of angleBetween(forward, d) < seeAngle.
    bool insideViewAngle(glm::vec3 forward, glm::vec3 d, float cosSeeAngle) const;

    /// An enemy spotNearest may still report, with the nearest its record could be.
    struct Candidate {
        Character* c;
        float bound;
        std::size_t order;  // place in the match's list, the tie-break of the full list's stable sort
    };

    /// Starts a new engagement when `enemy` is another one than the last, or has been off the line of
    /// fire for longer than the skill's memory; then notes that it is on the line of fire now.
    void engage(Character* enemy);

    AIHuman* aiHuman;
    float lookAroundAngle = 0;
    Handle<Character> _engaged;
    double _engagedSince = 0;
    double _engagedLastSeen = -1e9;
    std::vector<Candidate> _candidates;  // reused by spotNearest
};

}  // namespace zt
