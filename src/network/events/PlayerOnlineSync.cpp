/*
 * Carries a fighter's state and events from its owner to its copies, and damage from the shooter's
 * member to the owner. State travels through writeStream and readStream, which must handle the
 * same eight values in the same order. Events travel as remote calls, registered in onCreate and
 * removed in onDestroy. Damage is checked against the shooter's own view before the fighter takes
 * it. Between records, onFrame keeps a copy firing from the last `shooting` flag received.
 */
#include "network/events/PlayerOnlineSync.h"

#include <algorithm>
#include <cmath>

#include "match/Character.h"
#include "match/HealthManager.h"
#include "match/NetworkView.h"
#include "network/bodies/ThirdPersonManager.h"
#include "network/contract/RemoteCalls.h"
#include "network/events/FirstPersonState.h"
#include "network/events/RemoteHits.h"
#include "network/events/TransformSync.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "platform/render/Ray.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponsManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

namespace {

constexpr float kDeathFadeSeconds = 5.0f;
constexpr float kBirthFadeSeconds = 2.0f;

// One NaN or infinite component is enough to reject the whole vector.
bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Without a NetworkView nothing is registered here, so the fighter neither streams nor answers
// calls. The handlers capture `this`, which is why onDestroy has to take each of them off again.
void PlayerOnlineSync::onCreate() {
    _networkView = getComponent<NetworkView>();
    net::NetView* v = view();
    if (!v) return;
    v->addObserver(*this);
    v->onRpc<int32_t, int32_t>(remote_calls::getDamage,
                               [this](int32_t damage, int32_t id, const net::NetRpcInfo& info) {
                                   // Only the fighter itself takes damage; a copy never applies it.
                                   if (const net::NetView* mine = view(); mine && mine->isMine())
                                       getDamage(damage, id, info.senderActor);
                               });
    // Unlike damage, which comes from the shooter's member, a death or birth notice counts only
    // when the owner of this view sent it.
    v->onRpc<>(remote_calls::dieReceived, [this](const net::NetRpcInfo& info) {
        if (fromOwner(info.senderActor, remote_calls::dieReceived)) dieReceived();
    });
    v->onRpc<net::Vec3>(remote_calls::bornReceived, [this](const net::Vec3& p, const net::NetRpcInfo& info) {
        if (fromOwner(info.senderActor, remote_calls::bornReceived)) bornReceived(glm::vec3(p.x, p.y, p.z));
    });
}

void PlayerOnlineSync::onDestroy() {
    net::NetView* v = view();
    if (!v) return;
    v->removeObserver(*this);
    v->removeRpcHandlers(remote_calls::getDamage);
    v->removeRpcHandlers(remote_calls::dieReceived);
    v->removeRpcHandlers(remote_calls::bornReceived);
}

// Null when the fighter has no NetworkView, so callers test the result before using it.
net::NetView* PlayerOnlineSync::view() const {
    NetworkView* networkView = _networkView.get();
    return networkView ? &networkView->view : nullptr;
}

// With no view there is no owner to compare with: the call is refused, and the log line shows
// zeros for view and member.
bool PlayerOnlineSync::fromOwner(int32_t senderActor, const char* call) const {
    const net::NetView* v = view();
    if (v && senderActor == v->ownerActor()) return true;
    log::warn(
        "PlayerOnlineSync: \"{}\" from member {} refused: view {} belongs "
        "to member {}",
        call, senderActor, v ? v->viewId() : 0, v ? v->ownerActor() : 0);
    return false;
}

void PlayerOnlineSync::sendDie() {
    // A fighter made without a network client (tools, some tests) has nobody to tell.
    if (net::NetView* v = view(); v && v->client()) v->rpc(remote_calls::dieReceived, net::RpcTarget::others);
}

// The position goes out as net::Vec3 because the handler registered in onCreate takes that type.
void PlayerOnlineSync::sendBorn(glm::vec3 position) {
    if (net::NetView* v = view(); v && v->client())
        v->rpc(remote_calls::bornReceived, net::RpcTarget::others,
               {net::Value(net::Vec3{position.x, position.y, position.z})});
}

// The gun set may sit on the fighter's own object or on a child, so both are searched before the
// gun counts as unknown.
int PlayerOnlineSync::mostDamageOf(const Character& shooter) {
    const WeaponsManager* weapons = shooter.getComponent<WeaponsManager>();
    if (!weapons) weapons = shooter.gameObject()->getComponentInChildren<WeaponsManager>();
    if (const Weapon* gun = weapons ? weapons->currentWeapon.get() : nullptr)
        return gun->mostDamageOfOneHit();
    // The fallback takes the largest value in the catalogue: entries of 40, 90 and 65 give 90.
    // Without a catalogue it stays 0, and getDamage then refuses every amount above zero.
    int most = 0;
    if (const WeaponsPrefabs* catalogue = WeaponsPrefabs::instance.get())
        for (const WeaponTemplate& entry : catalogue->allWeapons)
            if (entry.weapon) most = std::max(most, entry.weapon->mostDamageOfOneHit());
    return most;
}

// The count rises before the test, so lines are logged at refusals 1, 101, 201 and so on.
void PlayerOnlineSync::refuseDamage(int damage, int id, int32_t callerActor, const char* why) {
    ++_refusedDamage;
    // One line for the first refusal and then one per hundred: a hostile member must not fill the log.
    if (_refusedDamage % 100 == 1)
        log::warn("PlayerOnlineSync: damage {} by fighter {} from member {} refused: {} ({} refused so far)",
                  damage, id, callerActor, why, _refusedDamage);
}

// Finds the shooter by its id among the views of the same client, then checks who called and how
// much was claimed. When no view matches the id, nothing is applied, and the trace hook still
// hears of the hit with `applied` false.
void PlayerOnlineSync::getDamage(int damage, int id, int32_t callerActor) {
    // A negative amount would heal the fighter beyond its maximum.
    if (damage < 0) {
        refuseDamage(damage, id, callerActor, "negative");
        return;
    }
    Character* self = getComponent<Character>();
    const net::NetView* mine = view();
    if (!self || !mine) return;
    bool applied = false;
    // The networked views of this member's scene: those its own client serves.
    for (NetworkView* other : World::findObjectsOfType<NetworkView>()) {
        if (other->view.client() != mine->client()) continue;
        Character* shooter = other->getComponent<Character>();
        if (!shooter || shooter->id != id) continue;
        // The shooter's view names its owner: the member that plays it, or the master client for a bot.
        if (other->ownerActor() != callerActor) {
            refuseDamage(damage, id, callerActor, "the caller does not own the shooter");
        } else if (damage > mostDamageOf(*shooter)) {
            // The limit itself passes: when mostDamageOf gives 90, a hit of 90 is applied and one
            // of 91 ends here.
            refuseDamage(damage, id, callerActor, "more than a head shot of the shooter's gun");
        } else {
            // Read before the hit lands: if the hit kills the fighter, isDead would already be set
            // afterwards and the hit would be reported as not applied.
            applied = applied || (!self->isDead && !self->isImmortal);
            self->getDamage(damage, shooter);
        }
    }
    // The hook is tested first because calling an empty std::function throws.
    if (RemoteHits::arrived) RemoteHits::arrived(self->id, id, damage, applied);
}

// Changes only the look, the mover and the body. isDead is not set here; it arrives with the
// owner's stream record in readStream.
void PlayerOnlineSync::dieReceived() {
    Character* self = getComponent<Character>();
    if (!self || self->type == CharacterType::player) return;
    self->materialize(false, kDeathFadeSeconds);
    // Stays off until bornReceived switches it on again.
    if (CharacterMover* mover = getComponent<CharacterMover>()) mover->enabled(false);
    if (ThirdPersonManager* body = getComponent<ThirdPersonManager>()) body->die();
}

void PlayerOnlineSync::bornReceived(glm::vec3 position) {
    Character* self = getComponent<Character>();
    if (!self || self->type == CharacterType::player) return;
    // Checked before anything changes, so a refused birth leaves the copy as it was.
    if (!finite(position)) {
        log::warn(
            "PlayerOnlineSync: birth position of fighter {} is not a number; "
            "ignored",
            self->id);
        return;
    }
    // Born immortal, as the owner's fighter is; the owner's stream says when that ends.
    self->isImmortal = true;
    // isImmortal is already true at this point, so a following record that says the same does not
    // count as newly immortal in readStream, which would restart the look with a time of 0 and cut
    // this fade short.
    self->materialize(true, kBirthFadeSeconds);
    // Jump to the birth place rather than glide there from where the fighter died.
    if (auto* transform = getComponent<TransformSync>())
        transform->snapTo(position);
    else
        gameObject()->position(position);
    if (ThirdPersonManager* body = getComponent<ThirdPersonManager>()) body->born();
    if (CharacterMover* mover = getComponent<CharacterMover>()) mover->enabled(true);
}

// A player's movement and pitch come from FirstPersonState, a bot's from its ThirdPersonManager.
// Other types, such as a copy's, write nothing.
void PlayerOnlineSync::writeStream(net::NetStreamWriter& writer) {
    const Character* self = getComponent<Character>();
    if (!self) return;
    if (self->type == CharacterType::player) {
        // When the component is missing, zeros are written in its place: leaving values out would
        // shift everything the reader takes after them.
        const FirstPersonState* fp = gameObject()->getComponent<FirstPersonState>();
        const glm::vec2 input = fp ? fp->movementInput() : glm::vec2(0);
        const float pitch = fp ? eulerFromQuat(fp->cameraTargetRotation()).x : 0.0f;
        writer.write(input.x);
        writer.write(input.y);
        // The sign is turned here because the copy stores the value in xRot unchanged: a pitch of
        // 10 goes out as -10. The bot branch sends an xRot already, so it keeps its sign.
        writer.write(-pitch);
    } else if (self->type == CharacterType::humanAI) {
        const ThirdPersonManager* body = getComponent<ThirdPersonManager>();
        writer.write(body ? body->moveSpeed.x : 0.0f);
        writer.write(body ? body->moveSpeed.z : 0.0f);
        writer.write(body ? body->xRot : 0.0f);
    } else {
        return;
    }
    const HealthManager* health = self->healthManager.get();
    writer.write(self->isShooting);
    writer.write(self->isReloading);
    // The width has to match the int32_t that readStream takes at this place.
    writer.write(static_cast<int32_t>(health ? health->health() : 0));
    writer.write(self->isImmortal);
    writer.write(self->isDead);
}

void PlayerOnlineSync::readStream(net::NetStreamReader& reader, const net::NetStreamInfo& info) {
    // Read the whole record first: a malformed one changes nothing.
    const auto moveX = reader.read<float>();
    const auto moveZ = reader.read<float>();
    const auto xRot = reader.read<float>();
    const auto isShooting = reader.read<bool>();
    const auto isReloading = reader.read<bool>();
    const auto health = reader.read<int32_t>();
    const auto isImmortal = reader.read<bool>();
    const auto isDead = reader.read<bool>();
    // The values are dereferenced only after this test has passed.
    if (reader.failed()) {
        log::warn("PlayerOnlineSync: malformed state record from member {} ignored", info.senderActor);
        return;
    }

    Character* self = getComponent<Character>();
    ThirdPersonManager* body = getComponent<ThirdPersonManager>();
    if (body) {
        body->moveSpeed = glm::vec3(*moveX, 0.0f, *moveZ);
        body->xRot = *xRot;
    }
    // Holds until the next record, so onFrame goes on shooting in the frames between two records.
    shooting = *isShooting;
    // Only raised here: a record that says false leaves `reload` as it is.
    if (*isReloading && body) body->reload = true;
    if (self) {
        if (HealthManager* h = self->healthManager.get()) h->health(*health);
        // Immortal without a birth heard here (this member joined while the fighter was protected):
        // the immortal look at once, held while the stream says so.
        const bool becameImmortal = *isImmortal && !self->isImmortal && !*isDead;
        // becameImmortal compares the old flag with the new one, so it must be worked out before
        // this line overwrites the old.
        self->isImmortal = *isImmortal;
        self->isDead = *isDead;
        if (becameImmortal) self->materialize(true, 0);
    }
}

// Runs for copies only; the view's owner returns at once.
void PlayerOnlineSync::onFrame() {
    const net::NetView* v = view();
    if (!v || v->isMine() || !shooting) return;
    const ThirdPersonManager* body = getComponent<ThirdPersonManager>();
    const GameObject* eyes = body ? body->eyes.get() : nullptr;
    WeaponsManager* manager = getComponent<WeaponsManager>();
    Weapon* gun = manager ? manager->currentWeapon.get() : nullptr;
    if (!eyes || !gun) return;
    // The record carries no aim ray, so it is built from the copy's own eyes as they stand in this
    // frame.
    gun->shot(true, Ray{eyes->position(), eyes->forward()}, true);
}

}  // namespace zt
