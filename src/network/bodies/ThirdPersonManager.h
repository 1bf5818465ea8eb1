#pragma once
// Animates a third-person body (a bot, or the copy of another member's fighter): feeds the body's
// animator from a movement vector and a reload request, turns the body to a yaw, bends the upper body
// to a pitch after the animation pass (so the pitch overrides the animated pose) and aims the eyes with
// it, and plays the death and birth animations. Whoever drives the body writes moveSpeed, xRot, yRot
// and reload; this component only turns them into animation and rotation.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace zt {

class Animator;
class WeaponsManager;

class ThirdPersonManager : public Component {
  public:
    /// Crossfades into "Die" and "Idle" take this long (seconds).
    static constexpr float deathBirthFade = 0.01f;

    /// The body's animator, found among the children when created (guns' own widgets excluded).
    Handle<Animator> anim;
    /// The weapon set on the same object, found when created.
    Handle<WeaponsManager> weaponsManager;
    /// Movement in the body's local space: x sideways, z forward, each about -1..1 (y unused).
    glm::vec3 moveSpeed{0};
    /// Upper-body pitch in degrees; the joint turns by -xRot about its x axis.
    float xRot = 0.0f;
    /// Body yaw in degrees.
    float yRot = 0.0f;
    /// The point the body looks and shoots from; its pitch follows the upper-body joint (template).
    Handle<GameObject> eyes;
    /// One-frame request for the reload animation; cleared after each animation update.
    bool reload = false;
    /// This component's own object: what the yaw turns.
    Handle<GameObject> character;
    /// The last yaw target.
    glm::quat targetCharacterRot{1, 0, 0, 0};
    /// The upper-body bone the pitch turns (template).
    Handle<GameObject> upperJoint;
    /// The last pitch target.
    glm::quat targetJointRot{1, 0, 0, 0};
    /// The joint's rotation after the last pitch step: where the next smoothing step starts.
    glm::quat currentJointRot{1, 0, 0, 0};
    /// Smoothing rate per second of yaw and pitch (a frame's factor is smoothTime x frame time).
    float smoothTime = 10.0f;
    bool smooth = true;
    /// In the death animation: no animation update, no turning, no pitch.
    bool isDead = false;
    /// The yaw is not driven here (copies: their yaw comes with the transform synchronisation).
    bool isInactive = false;

    /// Writes the animator parameters, then clears reload.
    void updateAnimation();
    /// Turns the body toward yRot.
    void rotateCharacter();
    /// Turns the upper body toward xRot and aims the eyes.
    void rotateJoint();
    void die();
    void born();

  protected:
    void onCreate() override;
    void onFrame() override;
    void onAfterAnimation() override;
};

}  // namespace zt
