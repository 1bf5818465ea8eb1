/*
 * Gives a fighter its team colour and name and carries it through birth and death. A birth sets
 * the flags and refills health, a death reports to the match master first, and both call
 * materialize. That keeps one dissolve routine at a time, which rewrites the body's AlphaClip each
 * frame (1 hides it, 0 shows it whole) and clears isImmortal at its end.
 */
#include "match/Character.h"

#include <algorithm>
#include <cmath>

#include "match/CharacterLabel.h"
#include "match/GameConstants.h"
#include "match/HealthManager.h"
#include "match/MatchMaster.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace zt {

namespace {

constexpr float kDeathFadeSeconds = 5.0f;  // as long as the respawn wait
// The immortal look after the fade-in: the dissolve's rim flickers over the body, a little of it
// clipped, once every kShimmerPeriod seconds.
constexpr float kShimmerLow = 0.06f, kShimmerHigh = 0.2f, kShimmerPeriod = 1.2f;

void setAlphaClip(GameObject& fighter, float clip) {
    for (MeshRenderer* renderer : fighter.getComponentsInChildren<MeshRenderer>())
        for (Material* material : renderer->materials())
            material->setFloat("AlphaClip", clip);
}

glm::vec4 teamColor(int team) {
    // Only 0 and 1 exist; a bad number keeps the outline visible in the neutral colour.
    if (team < 0 || team >= static_cast<int>(GameConstants::teamColors.size()))
        return GameConstants::neutralColor;
    return GameConstants::teamColors[team];
}

}  // namespace

void Character::team(int value) {
    _team = value;
    if (auto* label = getComponent<CharacterLabel>()) label->setTeam(value);
    const glm::vec4 color = teamColor(value);
    for (MeshRenderer* renderer : gameObject()->getComponentsInChildren<MeshRenderer>())
        renderer->material().setColor("_OutlineColor", color);
    setCheckerColor(color);
}

void Character::nickname(std::string value) {
    _nickname = std::move(value);
    if (auto* label = getComponent<CharacterLabel>()) label->setNickname(_nickname);
}

void Character::enableChecker(bool value) {
    _enableChecker = value;
    if (GameObject* marker = checker.get()) marker->setActive(value);
}

void Character::setCheckerColor(glm::vec4 color) {
    GameObject* marker = checker.get();
    if (!marker) return;
    if (auto* renderer = marker->getComponent<MeshRenderer>())
        renderer->material().setColor("_BaseColor", color);
}

void Character::materialize(bool b, float time) {
    // Zero means no dissolve was started yet. The id is not reset when a routine ends, so
    // stopRoutine may also be handed a finished one.
    if (_dissolve != 0) stopRoutine(_dissolve);
    _dissolve = startRoutine(becomeMortal(b, time));
}

Routine Character::becomeMortal(bool b, float interval) {
    const double t0 = Time::current().time();
    const float start = b ? 1.0f : 0.0f;
    const float end = b ? 0.0f : 1.0f;
    while (true) {
        const double elapsed = Time::current().time() - t0;
        const bool finished = elapsed >= interval;
        // Leaving before the division keeps an interval of 0 from dividing by zero. Otherwise the
        // clip moves linearly: 0.5 s into a 2 s fade-in it is 1 - 0.25 = 0.75, and 1 s into a 5 s
        // fade-out it is 0.2.
        if (finished) break;
        setAlphaClip(*gameObject(), start + (end - start) * static_cast<float>(elapsed / interval));
        co_await nextFrame();
    }
    if (b) {
        const double holdStart = Time::current().time();
        while (isImmortal && holdsImmortality()) {
            const double phase = (Time::current().time() - holdStart) / kShimmerPeriod;
            // Each period starts at wave 0, so the clip goes from 0.06 to 0.13 after 0.3 s, peaks
            // at 0.2 after 0.6 s and is back at 0.06 after 1.2 s.
            const float wave = 0.5f - 0.5f * static_cast<float>(std::cos(phase * 2.0 * 3.14159265358979));
            setAlphaClip(*gameObject(), kShimmerLow + (kShimmerHigh - kShimmerLow) * wave);
            co_await nextFrame();
        }
    }
    // The fade loop ends without drawing its last step, and the shimmer can stop at any point of
    // its wave, so the exact end value is written here.
    setAlphaClip(*gameObject(), end);
    isImmortal = false;
}

void Character::getDamage(int /*damage*/, Character* /*shooter*/) {}

void Character::die(Character* shooter) {
    if (MatchMaster* master = World::findObjectOfType<MatchMaster>()) master->characterDead(this, shooter);
    materialize(false, kDeathFadeSeconds);
    isDead = true;
}

void Character::born() {
    isDead = false;
    isImmortal = true;
    if (HealthManager* health = healthManager.get()) health->setHealth(health->maxHealth);
    materialize(true, GameConstants::immortalTime);
}

void Character::onCreate() {
    healthManager = getComponent<HealthManager>();
    if (MatchMaster* master = World::findObjectOfType<MatchMaster>()) master->allCharacters.push_back(this);
}

void Character::onStart() {
    if (type != CharacterType::fakeCharacter) born();
}

void Character::onDestroy() {
    // During shutdown the world may already be gone, and then there is no master to look up.
    if (!World::exists()) return;
    if (MatchMaster* master = World::findObjectOfType<MatchMaster>())
        std::erase(master->allCharacters, Handle<Character>(this));
}

}  // namespace zt
