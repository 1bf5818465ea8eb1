/*
 * Frame ticks turn the view, latch jump presses and watch for landing and leaving the ground;
 * physics steps turn the stick into a velocity and move the capsule. The two share m_Jump,
 * m_Jumping and m_MoveDir, so a press seen in a frame is carried out by a later step. Contacts
 * reported by the mover come back through a signal connected at start and may push the body that
 * was hit.
 */
#include "player/FirstPersonController.h"

#include "match/GameConstants.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "player/MobileInputSwitch.h"
#include "player/PlayerManager.h"
#include "settings/SettingsManager.h"

namespace zt {

namespace {

// Share of the mover's velocity handed to a loose body it walks into, as an impulse.
constexpr float kPushFactor = 0.1f;

glm::vec3 projectOnPlane(glm::vec3 v, glm::vec3 normal) {
    const float nn = glm::dot(normal, normal);
    // A zero normal means no ground was found, and the vector passes through unchanged.
    if (nn < 1e-12f) return v;
    return v - normal * (glm::dot(v, normal) / nn);
}

glm::vec3 normalizedOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    // A centred stick gives a zero vector, which must not be divided by its length.
    return length > 1e-5f ? v / length : glm::vec3(0);
}

}  // namespace

void FirstPersonController::addRecoil(float vertical, float horizontal) {
    m_MouseLook.verticalRecoil = vertical;
    m_MouseLook.horizontalRecoil = horizontal;
}

void FirstPersonController::onStart() {
    playerManager = getComponent<PlayerManager>();
    m_CharacterController = getComponent<CharacterMover>();
    m_AudioSource = getComponent<AudioSource>();
    m_Camera = Camera::main();
    m_Jumping = false;
    // The callback captures this, so the connection is kept and cut in onDestroy.
    if (CharacterMover* mover = m_CharacterController.get())
        _hitConnection = mover->colliderHit.connect(
            [this](const ControllerColliderHit& hit) { onControllerColliderHit(hit); });
    if (Camera* camera = m_Camera.get()) m_MouseLook.Init(*gameObject(), *camera->gameObject());
}

void FirstPersonController::onDestroy() {
    if (CharacterMover* mover = m_CharacterController.get()) mover->colliderHit.disconnect(_hitConnection);
}

bool FirstPersonController::frozen() const {
    const PlayerManager* player = playerManager.get();
    return (player && player->isDead) || SettingsManager::pauseInput;
}

void FirstPersonController::onFrame() {
    if (frozen()) return;
    RotateView();

    // A jump request stays set until a physics step on the ground performs it.
    if (!m_Jump) {
        const MobileInputSwitch* hub = MobileInputSwitch::instance();
        m_Jump = hub && hub->jumpButtonDown;
    }

    CharacterMover* mover = m_CharacterController.get();
    const bool grounded = mover && mover->isGrounded();
    if (!m_PreviouslyGrounded && grounded) {
        playSound(m_LandSound);
        m_MoveDir.y = 0;
        m_Jumping = false;
    }
    // Walked off an edge without jumping: drop the downward speed that held the mover to the
    // ground, so the fall starts from zero. After a jump m_Jumping is set and the upward speed
    // survives.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0;
    m_PreviouslyGrounded = grounded;
}

void FirstPersonController::RotateView() {
    Camera* camera = m_Camera.get();
    if (!camera) return;
    m_MouseLook.LookRotation(*gameObject(), *camera->gameObject());
}

void FirstPersonController::onPhysicsStep() {
    if (frozen()) {
        // movementInput() then reports standing still; m_MoveDir keeps its value for when the
        // freeze ends.
        m_Input = glm::vec2(0);
        return;
    }
    CharacterMover* mover = m_CharacterController.get();

    float speed = m_RunSpeed;
    const MobileInputSwitch* hub = MobileInputSwitch::instance();
    m_Input = hub ? hub->leftScreenAxis : glm::vec2(0);
    if (glm::dot(m_Input, m_Input) > 1.0f) m_Input = glm::normalize(m_Input);

    const PlayerManager* player = playerManager.get();
    if (player && player->isAiming()) speed *= aiming_slowdown_factor;

    GameObject* self = gameObject();
    glm::vec3 desired = self->forward() * m_Input.y + self->right() * m_Input.x;

    // Follow the slope underfoot; any deflection of the stick walks at full speed. The probe starts at the
    // capsule's centre (the object's origin is at the feet), so half the height reaches the ground.
    RaycastHit ground;
    glm::vec3 groundNormal(0);
    if (mover && Physics::sphereCast(mover->worldCenter(), mover->radius(), glm::vec3(0, -1, 0), &ground,
                                     mover->height() / 2.0f, layers::everything, QueryTriggers::ignore))
        groundNormal = ground.normal;
    // On a slope with normal (0, 0.8, 0.6), walking along +z projects to (0, -0.48, 0.64) and
    // normalises to (0, -0.6, 0.8). Only x and z are used below, so the horizontal speed there is
    // 0.8 of the full one.
    desired = normalizedOrZero(projectOnPlane(desired, groundNormal));

    m_MoveDir.x = desired.x * speed;
    m_MoveDir.z = desired.z * speed;

    const float dt = Time::current().fixedDeltaTime();
    if (mover && mover->isGrounded()) {
        // Set, not accumulated, so gravity does not build up while standing; a jump overrides it.
        m_MoveDir.y = -GameConstants::stickToGround;
        if (m_Jump) {
            m_MoveDir.y = m_JumpSpeed;
            playSound(m_JumpSound);
            m_Jump = false;
            m_Jumping = true;
        }
    } else {
        // The y part accumulates from step to step, while x and z are set afresh above, so the
        // stick still steers in the air.
        m_MoveDir += Physics::gravity() * GameConstants::gravityMultiplier * dt;
    }

    if (mover) m_CollisionFlags = mover->move(m_MoveDir * dt);

    m_MouseLook.releaseCursor();
}

void FirstPersonController::onControllerColliderHit(const ControllerColliderHit& hit) {
    // Standing on something (the last move touched only what is below) never pushes it.
    if (m_CollisionFlags == CollisionFlags::below) return;
    RigidBody* body = hit.rigidBody();
    if (!body || body->isKinematic()) return;
    const CharacterMover* mover = m_CharacterController.get();
    if (!mover) return;
    // An impulse changes speed in inverse proportion to mass, so light bodies are knocked harder
    // than heavy ones.
    body->addForceAtPosition(mover->velocity() * kPushFactor, hit.point, ForceMode::impulse);
}

void FirstPersonController::playSound(const AudioClipPtr& clip) {
    AudioSource* source = m_AudioSource.get();
    if (!source || !clip) return;
    // Jump and landing share one source, so the newer sound takes over its clip.
    source->clip(clip);
    source->play();
}

}  // namespace zt
