/*
 * Builds the two animated bodies of the game in code, with no asset files: the full fighter and
 * the first-person arms. Bone lists become GameObjects and a mesh of boxes in the same order, so
 * one index serves both. Clips are keyed from formulas and small tables, the gun-holding ones by
 * solving both arms towards the gun, and are gathered into one set per gun category. The
 * controllers hold states and transitions that name those clips, with the rifle's clips as the
 * fallback. The build() methods join it all on a root object; meshes, materials, controllers and
 * sets are made on first use and then shared.
 */
#include "platform/anim/models/CharacterModels.h"

#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/Animator.h"
#include "platform/anim/models/Rig.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace zt {

namespace {

constexpr float kPi = 3.14159265f;
constexpr glm::vec4 kSkin{0.86f, 0.67f, 0.52f, 1};
constexpr glm::vec4 kShirt{0.52f, 0.55f, 0.47f, 1};
constexpr glm::vec4 kVest{0.34f, 0.36f, 0.29f, 1};
constexpr glm::vec4 kPants{0.27f, 0.29f, 0.33f, 1};
constexpr glm::vec4 kBoots{0.14f, 0.12f, 0.11f, 1};
constexpr glm::vec4 kHelmet{0.3f, 0.33f, 0.27f, 1};
constexpr glm::vec4 kGlove{0.16f, 0.16f, 0.15f, 1};

// Mask of the fighter's UpperBody layer. Hips, spine and legs are left out, so a reload or a shot
// plays over the arms while the base layer goes on walking. The names have to match those in
// rig::fighterBones().
const std::vector<std::string> kUpperBody = {"Chest",    "Head",         "LeftArm", "LeftForeArm", "LeftHand",
                                             "RightArm", "RightForeArm", "Hand",    "Gun",         "Mag"};

// --- building bones and meshes -------------------------------------------------------------------------

std::vector<GameObject*> makeBones(GameObject& root, const std::vector<rig::BoneDef>& defs) {
    std::vector<GameObject*> bones;
    for (const auto& d : defs) {
        // A parent is looked up among the bones made so far, so the list must name a parent before
        // its children; a negative index hangs the bone on the root. The result keeps the order of
        // the list, and callers index it with rig::indexOf.
        GameObject* parent = d.parent < 0 ? &root : bones[static_cast<std::size_t>(d.parent)];
        GameObject* b = GameObject::create(d.name, parent);
        b->localPosition(d.offset);
        bones.push_back(b);
    }
    return bones;
}

// A bind pose takes a vertex from model space into its bone's space. Bones rest without rotation,
// so the inverse is just a move by the negative rest position. The matrices follow the order of
// `defs`, as the bone indices in the mesh do.
void bindRestPoses(Mesh& mesh, const std::vector<rig::BoneDef>& defs) {
    mesh.bindposes.clear();
    for (const auto& d : defs)
        mesh.bindposes.push_back(glm::translate(glm::mat4(1), -rig::restPosition(defs, d.name)));
}

// One coloured box of a body. `center` is an offset from the bone's rest position, not a point in
// model space.
struct Part {
    const char* bone;
    glm::vec3 center;
    glm::vec3 size;
    glm::vec4 color;
};

// Turns the parts into one mesh. A box belongs wholly to one bone, so it moves rigidly and joints
// show as boxes sliding past each other, with no bending skin. The outline normals come last
// because they are worked out from the finished geometry.
MeshPtr partsMesh(const std::string& name, const std::vector<rig::BoneDef>& defs,
                  const std::vector<Part>& parts) {
    auto mesh = std::make_shared<Mesh>(name);
    MeshBuilder b(*mesh);
    for (const Part& p : parts) {
        const int bone = rig::indexOf(defs, p.bone);
        b.bone(bone).color(p.color).box(rig::restPosition(defs, p.bone) + p.center, p.size);
    }
    bindRestPoses(*mesh, defs);
    mesh->computeOutlineNormals();
    return mesh;
}

// --- clip helpers --------------------------------------------------------------------------------------

using Sampler = std::function<void(AnimationClip&, float t, float phase)>;

/// A clip keyed `keys` + 1 times over its length by `sample` (phase runs 0..2 pi over the clip).
std::shared_ptr<AnimationClip> sampled(const std::string& name, float length, bool loop, int keys,
                                       const Sampler& sample) {
    auto clip = std::make_shared<AnimationClip>(name, length, loop);
    // The loop includes k == keys, so the last key falls on `length` with phase 2 pi. Samplers
    // built from sines and cosines therefore end in the pose they began with, and looping clips
    // have no jump. `keys` must be above zero. With 0.9 s and 12 keys, the keys lie 0.075 s and 30
    // degrees of phase apart.
    for (int k = 0; k <= keys; ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(keys);
        sample(*clip, u * length, u * 2.0f * kPi);
    }
    return clip;
}

// Fixed measurements of one rig's arms. Shoulders, grip and left-hand target must share one space,
// since solveArm relates them directly; this is why the third- and first-person rigs each have
// their own setup and grip points.
struct ArmSetup {
    glm::vec3 rightShoulder, leftShoulder;
    glm::vec3 rightPole, leftPole;
};

/// Keys both arms so the right hand holds the gun grip at `grip` with rotation `gunRotation` and the left
/// hand reaches `left` (the gun's foregrip unless overridden).
void keyArms(AnimationClip& c, float t, const ArmSetup& s, glm::vec3 grip, glm::quat gunRotation,
             glm::vec3 left) {
    // Only rotations are keyed, for upper arm, forearm and hand of each side. Both hands take the
    // gun's rotation, so they turn with the gun when it tilts or kicks.
    const rig::ArmPose r = rig::solveArm(s.rightShoulder, grip, s.rightPole, gunRotation);
    const rig::ArmPose l = rig::solveArm(s.leftShoulder, left, s.leftPole, gunRotation);
    c.rotation("RightArm", t, r.upper).rotation("RightForeArm", t, r.fore).rotation("Hand", t, r.hand);
    c.rotation("LeftArm", t, l.upper).rotation("LeftForeArm", t, l.fore).rotation("LeftHand", t, l.hand);
}

// The foregrip offset is given in the gun's own space, so it is rotated before being added to the
// grip. Callers pass the already moved grip and rotation, which keeps the left hand on the gun
// through sway and recoil.
glm::vec3 foregrip(GunCategory gun, glm::vec3 grip, glm::quat rotation) {
    return grip + rotation * GunModels::info(gun).foregrip;
}

// The clips other than the reload key the magazine at rest and at full size. If a reload is broken
// off while the magazine is pulled away or shrunk, the clip that plays next puts it back.
void keyMagRest(AnimationClip& c, float t) {
    c.position("Mag", t, GunModels::magazineRestPosition).scale("Mag", t, glm::vec3(1));
}

/// The reload: the off hand pulls the magazine down and away, brings a fresh one, seats it. One second.
std::shared_ptr<AnimationClip> reloadClip(GunCategory gun, const ArmSetup& s, glm::vec3 grip,
                                          glm::quat hold) {
    // The length of one second makes the state's ReloadSpeed parameter easy to set: it is one over
    // the wanted reload time, so 0.5 gives a reload of two seconds.
    auto c = std::make_shared<AnimationClip>("Reload", 1.0f, false);
    const glm::quat tilt = hold * quatFromEuler({-10, 0, 25});
    // The magazine's position is relative to the gun, while `low` is in the space of the grip and
    // shoulders. The two are tuned to move down together, so change them as a pair.
    const glm::vec3 magDown = GunModels::magazineRestPosition + glm::vec3(0, -0.28f, -0.04f);
    const glm::vec3 low = grip + glm::vec3(-0.12f, -0.32f, -0.05f);
    struct K {
        float t;
        glm::quat gun;
        glm::vec3 left;
        glm::vec3 mag;
        float magScale;
    };
    // A point 0.1 below the resting magazine, carried through the tilted gun into the arms' space,
    // so the hand meets the magazine while the gun leans. It only fits keys that use `tilt`.
    const glm::vec3 atMag = grip + tilt * (GunModels::magazineRestPosition + glm::vec3(0, -0.1f, 0));
    // The magazine swap is a trick of scale: the old one shrinks to almost nothing between 0.3 and
    // 0.32 and comes back as the new one between 0.55 and 0.57, while the hand is low. The pairs
    // of keys lie 0.02 s apart so that the change looks instant instead of a slow shrinking. The
    // scale stays just above zero, which keeps the bone's matrix invertible. The first and last
    // rows are the plain hold, so the clip joins the others without a jump.
    const K keys[] = {
        {0.0f, hold, foregrip(gun, grip, hold), GunModels::magazineRestPosition, 1},
        {0.15f, tilt, atMag, GunModels::magazineRestPosition, 1},
        {0.3f, tilt, low, magDown, 1},
        {0.32f, tilt, low, magDown, 0.001f},
        {0.55f, tilt, low, magDown, 0.001f},
        {0.57f, tilt, low, magDown, 1},
        {0.72f, tilt, atMag, GunModels::magazineRestPosition, 1},
        {0.88f, hold, foregrip(gun, grip, hold), GunModels::magazineRestPosition, 1},
        {1.0f, hold, foregrip(gun, grip, hold), GunModels::magazineRestPosition, 1},
    };
    for (const K& k : keys) {
        keyArms(*c, k.t, s, grip, k.gun, k.left);
        c->position("Mag", k.t, k.mag).scale("Mag", k.t, glm::vec3(k.magScale));
    }
    return c;
}

/// A shot: the gun kicks back and up, then settles.
std::shared_ptr<AnimationClip> shotClip(const std::string& name, float length, GunCategory gun,
                                        const ArmSetup& s, glm::vec3 grip, glm::quat hold, float kick) {
    // Three keys: rest, full kick after a fifth of the clip, rest again, so the gun jumps fast and
    // settles slowly. With length 0.2 and kick 0.05, the grip at 0.04 s is 0.015 higher and 0.05
    // further back, and the gun is pitched by -60 x 0.05 = -3 degrees; the remaining 0.16 s brings
    // it back.
    auto c = std::make_shared<AnimationClip>(name, length, false);
    const float times[] = {0.0f, length * 0.2f, length};
    const float amount[] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 g = grip + glm::vec3(0, 0.3f, -1.0f) * (kick * amount[i]);
        const glm::quat r = hold * quatFromEuler({-60.0f * kick * amount[i], 0, 0});
        keyArms(*c, times[i], s, g, r, foregrip(gun, g, r));
        keyMagRest(*c, times[i]);
    }
    return c;
}

// --- third person ----------------------------------------------------------------------------------------

const ArmSetup& fighterArms() {
    static const ArmSetup s{
        {0.19f, 0.18f, 0}, {-0.19f, 0.18f, 0}, {0.6f, -1.0f, -0.3f}, {-0.8f, -1.0f, 0.2f}};
    return s;
}
// The aimed grip lies 0.2 higher and slightly nearer the middle. In third person only the ShotAim
// clip uses it.
constexpr glm::vec3 kTpGrip{0.09f, 0.04f, 0.2f};
constexpr glm::vec3 kTpAimGrip{0.07f, 0.24f, 0.2f};

/// The standing pose of legs and hips (keys at t).
void keyStance(AnimationClip& c, float t, float bob) {
    // `bob` lowers the hips from their standing height of 0.95. The legs are spread by 3 degrees,
    // and the feet roll 3 degrees the other way to stay flat. The knees are keyed even though they
    // are straight, so that blending with a walk pulls them back to zero.
    c.position("Hips", t, {0, 0.95f - bob, 0});
    c.euler("LeftUpLeg", t, {0, 0, -3}).euler("RightUpLeg", t, {0, 0, 3});
    c.euler("LeftLeg", t, {0, 0, 0}).euler("RightLeg", t, {0, 0, 0});
    c.euler("LeftFoot", t, {0, 0, 3}).euler("RightFoot", t, {0, 0, -3});
}

enum class Walk { forward, backward, right, left };

std::shared_ptr<AnimationClip> walkClip(const std::string& name, Walk w, GunCategory gun) {
    // The four directions share one length, key count and pair of footstep times, so their steps
    // stay in line when the Move state blends them.
    const float length = 0.9f;
    auto c = sampled(name, length, true, 12, [&](AnimationClip& clip, float t, float ph) {
        const float swing = 30.0f * std::sin(ph);
        const float side = 18.0f * std::sin(ph);
        const float kneeL = 8.0f + 40.0f * std::max(0.0f, -std::cos(ph));
        const float kneeR = 8.0f + 40.0f * std::max(0.0f, std::cos(ph));
        const float bob = 0.035f * (1.0f - std::abs(std::cos(ph)));
        // Taking off 0.035 first keeps the top of the bob at the standing height: the hips move
        // between 0.915 and 0.95, twice in a cycle.
        clip.position("Hips", t, {0, 0.95f - 0.035f + bob, 0});
        switch (w) {
            case Walk::forward:
            case Walk::backward: {
                // The backward walk is the forward one with the thigh swing and the hip turn
                // reversed by this sign; the rest of the clip is the same for both.
                const float s = w == Walk::forward ? 1.0f : -1.0f;
                clip.euler("LeftUpLeg", t, {-swing * s, 0, -2}).euler("RightUpLeg", t, {swing * s, 0, 2});
                clip.euler("Hips", t, {0, 6.0f * std::sin(ph) * s, 0});
                break;
            }
            case Walk::right:
            case Walk::left: {
                const float s = w == Walk::right ? 1.0f : -1.0f;
                // Sideways, both thighs roll the same way while a fixed 4 degrees each keeps them
                // 8 degrees apart. Walking right at a quarter of the cycle, the left thigh is at
                // 18 - 4 = 14 degrees and the right at 18 + 4 = 22. The small opposite pitch moves
                // one leg in front of the other.
                clip.euler("LeftUpLeg", t, {-8.0f * std::cos(ph), 0, side * s - 4})
                    .euler("RightUpLeg", t, {8.0f * std::cos(ph), 0, side * s + 4});
                clip.euler("Hips", t, {0, 0, 3.0f * std::sin(ph) * s});
                break;
            }
        }
        clip.euler("LeftLeg", t, {kneeL, 0, 0}).euler("RightLeg", t, {kneeR, 0, 0});
        clip.euler("LeftFoot", t, {-kneeL * 0.3f, 0, 0}).euler("RightFoot", t, {-kneeR * 0.3f, 0, 0});
        // The gun bobs twice per cycle, once for each step, and the left hand's target is worked
        // out from the moved grip so that it doesn't slide along the gun.
        const glm::vec3 grip = kTpGrip + glm::vec3(0, 0.01f * std::sin(ph * 2.0f), 0);
        keyArms(clip, t, fighterArms(), grip, glm::quat(1, 0, 0, 0),
                foregrip(gun, grip, glm::quat(1, 0, 0, 0)));
        clip.euler("Chest", t, {0, -4.0f * std::sin(ph), 0});
        keyMagRest(clip, t);
    });
    // Heel strikes: the left foot furthest forward at a quarter, the right at three quarters.
    c->event(length * 0.25f, "PlayFootstepSound").event(length * 0.75f, "PlayFootstepSound");
    return c;
}

std::shared_ptr<AnimationClip> tpIdle(GunCategory gun) {
    // A breathing loop: the hips sink by at most 0.008, reached halfway through, and the chest
    // rocks by 1.5 degrees. The hips' rotation is keyed at zero because the walk clips turn or
    // roll them, and the blend needs a neutral value to return to.
    return sampled("Idle", 2.4f, true, 6, [&](AnimationClip& clip, float t, float ph) {
        keyStance(clip, t, 0.004f * (1 - std::cos(ph)));
        clip.euler("Chest", t, {1.5f * std::sin(ph), 0, 0}).euler("Hips", t, {0, 0, 0});
        const glm::vec3 grip = kTpGrip + glm::vec3(0, 0.006f * std::sin(ph), 0);
        keyArms(clip, t, fighterArms(), grip, glm::quat(1, 0, 0, 0),
                foregrip(gun, grip, glm::quat(1, 0, 0, 0)));
        keyMagRest(clip, t);
    });
}

// A fall onto the back. The arms are keyed by plain angles instead of being solved towards a gun,
// so the same motion serves every category. In the last row the hips are at 0.18 with a pitch of
// -88 degrees.
std::shared_ptr<AnimationClip> tpDie() {
    auto c = std::make_shared<AnimationClip>("Die", 1.2f, false);
    const struct {
        float t, hipsY, hipsZ, pitch, thigh, knee, arm;
    } keys[] = {{0.0f, 0.95f, 0.0f, 0, 0, 0, 0},
                {0.35f, 0.75f, -0.15f, -25, -25, 45, 40},
                {0.8f, 0.22f, -0.45f, -85, -15, 20, 100},
                {1.2f, 0.18f, -0.5f, -88, -5, 5, 110}};
    for (const auto& k : keys) {
        c->position("Hips", k.t, {0, k.hipsY, k.hipsZ}).euler("Hips", k.t, {k.pitch, 0, 0});
        // The right leg takes only part of the left leg's angles, 0.6 of the thigh and half of the
        // knee, so the body doesn't fold up symmetrically.
        c->euler("LeftUpLeg", k.t, {k.thigh, 0, -6}).euler("RightUpLeg", k.t, {k.thigh * 0.6f, 0, 8});
        c->euler("LeftLeg", k.t, {k.knee, 0, 0}).euler("RightLeg", k.t, {k.knee * 0.5f, 0, 0});
        c->euler("LeftFoot", k.t, {0, 0, 0}).euler("RightFoot", k.t, {0, 0, 0});
        // Chest and head bend against the fall by a tenth and a fifth of the pitch: at -88 degrees
        // that is 8.8 and 17.6 degrees forward.
        c->euler("Chest", k.t, {-k.pitch * 0.1f, 0, 0}).euler("Head", k.t, {-k.pitch * 0.2f, 0, 0});
        c->euler("LeftArm", k.t, {-k.arm, 0, -20}).euler("RightArm", k.t, {-k.arm, 0, 25});
        c->euler("LeftForeArm", k.t, {-10, 0, 0}).euler("RightForeArm", k.t, {-10, 0, 0});
        c->euler("LeftHand", k.t, {0, 0, 0}).euler("Hand", k.t, {0, 0, 0});
        keyMagRest(*c, k.t);
    }
    return c;
}

// The names given here are the link to the controller: its states and blend tree ask for clips by
// these strings. A name missing from the set falls back to the controller's rifle clip, so a
// misspelling shows as a wrong pose, not as an error.
std::shared_ptr<AnimationSet> makeTpSet(GunCategory gun) {
    auto set = std::make_shared<AnimationSet>("ThirdPerson" + GunModels::info(gun).name);
    const glm::quat hold(1, 0, 0, 0);
    set->clip("Idle", tpIdle(gun))
        .clip("WalkForward", walkClip("WalkForward", Walk::forward, gun))
        .clip("WalkBackward", walkClip("WalkBackward", Walk::backward, gun))
        .clip("WalkRight", walkClip("WalkRight", Walk::right, gun))
        .clip("WalkLeft", walkClip("WalkLeft", Walk::left, gun))
        .clip("Die", tpDie())
        .clip("Shot", shotClip("Shot", 0.2f, gun, fighterArms(), kTpGrip, hold, 0.05f))
        .clip("ShotAim", shotClip("ShotAim", 0.2f, gun, fighterArms(), kTpAimGrip, hold, 0.04f))
        .clip("Reload", reloadClip(gun, fighterArms(), kTpGrip, hold));
    return set;
}

// --- first person ----------------------------------------------------------------------------------------

const ArmSetup& fpArms() {
    static const ArmSetup s{
        {0.2f, -0.3f, 0.0f}, {-0.2f, -0.3f, 0.0f}, {0.7f, -1.0f, -0.2f}, {-0.9f, -1.0f, 0.1f}};
    return s;
}
constexpr glm::vec3 kFpGrip{0.17f, -0.2f, 0.4f};
// Aiming brings the gun in and up to the middle, its top well below the line of sight: there are no sights
// to look through, so the crosshair and whatever it is on must stay clear for every gun, at its zoom.
constexpr glm::vec3 kFpAimGrip{0.07f, -0.24f, 0.44f};

std::shared_ptr<AnimationClip> fpHold(const std::string& name, float length, glm::vec3 grip, GunCategory gun,
                                      float swayX, float swayY) {
    // The grip sways once across and twice up and down per loop, which draws a figure of eight.
    // Eight keys put one at every 45 degrees, just enough to catch the peaks of the doubled sine.
    // For the walk, swayY 0.014 also pitches the gun by up to 0.56 degrees.
    return sampled(name, length, true, 8, [&](AnimationClip& clip, float t, float ph) {
        const glm::vec3 g = grip + glm::vec3(swayX * std::sin(ph), swayY * std::sin(ph * 2.0f), 0);
        const glm::quat r = quatFromEuler({-swayY * 40.0f * std::sin(ph * 2.0f), 0, 0});
        keyArms(clip, t, fpArms(), g, r, foregrip(gun, g, r));
        keyMagRest(clip, t);
    });
}

std::shared_ptr<AnimationClip> fpDie(GunCategory gun) {
    auto c = std::make_shared<AnimationClip>("Die", 0.6f, false);
    // Two keys are enough: `drop` 0 is the normal hold and 1 the end, where the grip has moved
    // from (0.17, -0.2, 0.4) to (0.27, -0.65, 0.25) and the gun has tipped over.
    for (const auto& [t, drop] : {std::pair{0.0f, 0.0f}, {0.6f, 1.0f}}) {
        const glm::vec3 g = kFpGrip + glm::vec3(0.1f, -0.45f, -0.15f) * drop;
        const glm::quat r = quatFromEuler({50.0f * drop, 0, 30.0f * drop});
        keyArms(*c, t, fpArms(), g, r, foregrip(gun, g, r));
        keyMagRest(*c, t);
    }
    return c;
}

std::shared_ptr<AnimationSet> makeFpSet(GunCategory gun) {
    auto set = std::make_shared<AnimationSet>("FirstPerson" + GunModels::info(gun).name);
    const glm::quat hold(1, 0, 0, 0);
    auto walk = fpHold("Walk", 0.9f, kFpGrip, gun, 0.012f, 0.014f);
    // A quarter and three quarters of the 0.9 s walk. These are fixed seconds, so they have to
    // change along with the clip's length.
    walk->event(0.225f, "PlayFootstepSound").event(0.675f, "PlayFootstepSound");
    set->clip("Idle", fpHold("Idle", 3.0f, kFpGrip, gun, 0.003f, 0.002f))
        .clip("Walk", walk)
        .clip("Aim", fpHold("Aim", 3.0f, kFpAimGrip, gun, 0.001f, 0.001f))
        .clip("Shot", shotClip("Shot", 0.15f, gun, fpArms(), kFpGrip, hold, 0.04f))
        .clip("ShotAim", shotClip("ShotAim", 0.15f, gun, fpArms(), kFpAimGrip, hold, 0.025f))
        .clip("Reload", reloadClip(gun, fpArms(), kFpGrip, hold))
        .clip("Die", fpDie(gun));
    return set;
}

// With an empty clip the state poses nothing unless the caller fills in `blend` afterwards, as the
// Move state and the first-person Idle do.
AnimatorStateDef state(std::string name, std::string clip, std::string speedParameter = {}) {
    AnimatorStateDef s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speedParameter = std::move(speedParameter);
    return s;
}

// A negative exitTime means there is none, so only the conditions decide; zero or more turns it
// on. canTransitionToSelf keeps its default of false, so an any-state transition to Die doesn't
// restart a death that is already playing.
AnimatorTransition transition(std::string from, std::string to, float duration,
                              std::vector<Condition> conditions = {}, float exitTime = -1) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.duration = duration;
    t.conditions = std::move(conditions);
    t.hasExitTime = exitTime >= 0;
    t.exitTime = exitTime;
    return t;
}

// Builds the set for a category on its first request. The array belongs to the template instance,
// and each lambda has its own type, so the fighter and the arms get separate caches. Passing two
// plain function pointers of the same type would make them share one. The category must convert to
// an index from 0 to 3.
template <typename Make>
AnimationSetPtr cachedSet(GunCategory category, Make make) {
    static std::array<AnimationSetPtr, 4> sets;
    AnimationSetPtr& s = sets[static_cast<std::size_t>(category)];
    if (!s) s = make(category);
    return s;
}

}  // namespace

// --- FighterModel ---------------------------------------------------------------------------------------

ControllerPtr FighterModel::controller() {
    static ControllerPtr controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->parameter("MoveSpeedX", ParameterType::floatValue)
            .parameter("MoveSpeedZ", ParameterType::floatValue)
            .parameter("MoveMagnitude", ParameterType::floatValue)
            .parameter("Reload", ParameterType::boolValue)
            .parameter("ReloadSpeed", ParameterType::floatValue, 1)
            .parameter("Die", ParameterType::trigger);
        // The rifle's clips become the controller's own, which are used where an animator has no
        // set or its set lacks a name.
        const auto defaults = makeTpSet(GunCategory::assaultRifle);
        for (const auto& entry : defaults->clips())
            c->clip(entry.second);
        AnimatorLayerDef& base = c->layer("Base");
        base.defaultState = "Idle";
        base.states.push_back(state("Idle", "Idle"));
        AnimatorStateDef move = state("Move", "");
        // The first number of a position is sideways speed, the second forward speed. At (0, 1)
        // the fighter walks straight ahead; a diagonal mixes a forward or backward clip with a
        // sideways one, and small values mix in Idle.
        move.blend = BlendTree{"MoveSpeedX",
                               "MoveSpeedZ",
                               {{{0, 0}, "Idle"},
                                {{0, 1}, "WalkForward"},
                                {{0, -1}, "WalkBackward"},
                                {{1, 0}, "WalkRight"},
                                {{-1, 0}, "WalkLeft"}}};
        base.states.push_back(move);
        base.states.push_back(state("Die", "Die"));
        // The two tests are strict and share the limit 0.1, so at exactly 0.1 the fighter stays in
        // whichever state it is in.
        base.transitions.push_back(
            transition("Idle", "Move", 0.15f, {{"MoveMagnitude", ConditionMode::greater, 0.1f}}));
        base.transitions.push_back(
            transition("Move", "Idle", 0.2f, {{"MoveMagnitude", ConditionMode::less, 0.1f}}));
        base.transitions.push_back(transition("", "Die", 0.05f, {{"Die", ConditionMode::ifTrue, 0}}));

        // Adding a layer can make the layers vector move its elements, which leaves `base`
        // dangling. Finish the base layer before this line.
        AnimatorLayerDef& upper = c->layer("UpperBody", 1.0f, kUpperBody);
        upper.defaultState = "Empty";
        // Empty poses nothing, so the base layer shows through on the upper body whenever there is
        // no reload or shot.
        upper.states.push_back(state("Empty", ""));
        upper.states.push_back(state("Reload", "Reload", "ReloadSpeed"));
        // No transition leads into the two shot states: they have to be started by name. They
        // leave on their own at 0.9 of the clip, which is 0.18 s into a shot of 0.2 s.
        upper.states.push_back(state("Shot", "Shot"));
        upper.states.push_back(state("ShotAim", "ShotAim"));
        // The Reload bool starts the reload, but only the end of the clip leaves it. If the bool
        // is still true once the layer is back in Empty, the reload starts again, so it must be
        // cleared before then.
        upper.transitions.push_back(
            transition("Empty", "Reload", 0.1f, {{"Reload", ConditionMode::ifTrue, 0}}));
        upper.transitions.push_back(transition("Reload", "Empty", 0.1f, {}, 1.0f));
        upper.transitions.push_back(transition("Shot", "Empty", 0.08f, {}, 0.9f));
        upper.transitions.push_back(transition("ShotAim", "Empty", 0.08f, {}, 0.9f));
        return c;
    }();
    return controller;
}

AnimationSetPtr FighterModel::animationSet(GunCategory category) {
    return cachedSet(category, [](GunCategory g) { return makeTpSet(g); });
}

MeshPtr FighterModel::mesh() {
    // The vest is narrower than the shirt (0.36 against 0.42) but deeper (0.28 against 0.25), so
    // it shows at front and back while the shirt shows at the sides. The thin strip on the head
    // sits at 0.115, half the head's depth, and so lies on the face. No part uses Gun or Mag:
    // those bones only give the weapon a place.
    static MeshPtr mesh = partsMesh("Fighter", rig::fighterBones(),
                                    {
                                        {"Hips", {0, 0, 0}, {0.34f, 0.2f, 0.22f}, kPants},
                                        {"Spine", {0, 0.1f, 0}, {0.32f, 0.2f, 0.2f}, kShirt},
                                        {"Chest", {0, 0.1f, 0}, {0.42f, 0.28f, 0.25f}, kShirt},
                                        {"Chest", {0, 0.08f, 0.0f}, {0.36f, 0.24f, 0.28f}, kVest},
                                        {"Chest", {0, 0.12f, -0.16f}, {0.28f, 0.26f, 0.08f}, kVest},
                                        {"Head", {0, 0.12f, 0}, {0.22f, 0.25f, 0.23f}, kSkin},
                                        {"Head", {0, 0.23f, -0.01f}, {0.26f, 0.1f, 0.27f}, kHelmet},
                                        {"Head", {0, 0.13f, 0.115f}, {0.16f, 0.035f, 0.015f}, kBoots},
                                        {"LeftArm", {0, -0.13f, 0}, {0.11f, 0.27f, 0.11f}, kShirt},
                                        {"LeftForeArm", {0, -0.12f, 0}, {0.095f, 0.25f, 0.095f}, kShirt},
                                        {"LeftHand", {0, -0.03f, 0.02f}, {0.085f, 0.09f, 0.1f}, kGlove},
                                        {"RightArm", {0, -0.13f, 0}, {0.11f, 0.27f, 0.11f}, kShirt},
                                        {"RightForeArm", {0, -0.12f, 0}, {0.095f, 0.25f, 0.095f}, kShirt},
                                        {"Hand", {0, -0.03f, 0.02f}, {0.085f, 0.09f, 0.1f}, kGlove},
                                        {"LeftUpLeg", {0, -0.21f, 0}, {0.15f, 0.43f, 0.15f}, kPants},
                                        {"LeftLeg", {0, -0.2f, 0}, {0.12f, 0.4f, 0.12f}, kPants},
                                        {"LeftFoot", {0, -0.03f, 0.05f}, {0.12f, 0.07f, 0.25f}, kBoots},
                                        {"RightUpLeg", {0, -0.21f, 0}, {0.15f, 0.43f, 0.15f}, kPants},
                                        {"RightLeg", {0, -0.2f, 0}, {0.12f, 0.4f, 0.12f}, kPants},
                                        {"RightFoot", {0, -0.03f, 0.05f}, {0.12f, 0.07f, 0.25f}, kBoots},
                                    });
    return mesh;
}

MaterialPtr FighterModel::material() {
    static MaterialPtr m = [] {
        auto mat = makeLitMaterial("Fighter");
        mat->setColor("_OutlineColor", {0.05f, 0.05f, 0.05f, 1});
        mat->setFloat("_OutlineWidth", 0.02f);
        return mat;
    }();
    return m;
}

FighterRig FighterModel::build(GameObject& root, GunCategory animations) {
    FighterRig rig;
    rig.root = &root;
    const auto& defs = rig::fighterBones();
    const std::vector<GameObject*> bones = makeBones(root, defs);
    auto bone = [&](const char* name) { return bones[static_cast<std::size_t>(rig::indexOf(defs, name))]; };
    rig.hips = bone("Hips");
    rig.spine = bone("Spine");
    rig.head = bone("Head");
    rig.hand = bone("Hand");
    rig.gun = bone("Gun");
    rig.mag = bone("Mag");
    // The eyes hang on the spine, which no clip made here keys, so they don't pick up the chest's
    // sway or the head's tilt directly.
    rig.eyes = GameObject::create("Eyes", rig.spine);
    rig.eyes->localPosition({0, 0.59f, 0.1f});

    rig.body = GameObject::create("Body", &root);
    // The layer is read once, so the root must have its layer before build() is called.
    rig.body->layer(root.layer());
    rig.renderer = rig.body->addComponent<SkinnedMeshRenderer>(mesh(), material());
    // The renderer pairs bones with bind poses by position, so the handles must keep the order of
    // the bone list.
    std::vector<Handle<GameObject>> handles(bones.begin(), bones.end());
    rig.renderer->bones(std::move(handles));
    rig.renderer->rootBone(rig.hips);

    // The marker hangs on the root and not on a bone, so it stays at 2.05 above the root whatever
    // pose the body is in.
    rig.checker = GameObject::create("Checker", &root);
    rig.checker->localPosition({0, 2.05f, 0});
    TeamMarkerModel::build(*rig.checker);

    // All fighters share one controller; the animation set is what differs by gun. Changing
    // weapons therefore only needs another animationSet() call on this animator.
    rig.animator = root.addComponent<Animator>(controller());
    rig.animator->animationSet(animationSet(animations));
    return rig;
}

// --- ArmsModel --------------------------------------------------------------------------------------------

ControllerPtr ArmsModel::controller() {
    static ControllerPtr controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->parameter("MoveSpeed", ParameterType::floatValue)
            .parameter("ReloadSpeed", ParameterType::floatValue, 1)
            .parameter("Die", ParameterType::trigger)
            .parameter("Reload", ParameterType::boolValue);
        const auto defaults = makeFpSet(GunCategory::assaultRifle);
        for (const auto& entry : defaults->clips())
            c->clip(entry.second);
        AnimatorLayerDef& base = c->layer("Base");
        base.defaultState = "Idle";
        AnimatorStateDef idle = state("Idle", "");
        // A blend in one dimension: parameterY is empty, so only the first number of a position
        // counts. MoveSpeed 0 gives the idle sway and 1 the walk.
        idle.blend = BlendTree{"MoveSpeed", "", {{{0, 0}, "Idle"}, {{1, 0}, "Walk"}}};
        base.states.push_back(idle);
        base.states.push_back(state("Aim", "Aim"));
        base.states.push_back(state("Shot", "Shot"));
        base.states.push_back(state("ShotAim", "ShotAim"));
        base.states.push_back(state("Reload", "Reload", "ReloadSpeed"));
        base.states.push_back(state("Die", "Die"));
        base.transitions.push_back(transition("", "Die", 0.05f, {{"Die", ConditionMode::ifTrue, 0}}));
        // A shot returns to the pose it was fired from: Shot to Idle, ShotAim to Aim. Aim itself
        // has no way out by transition except Die, so lowering the gun must be asked for by name,
        // as must entering Aim, the shots and Reload. Die has no way out at all.
        base.transitions.push_back(transition("Shot", "Idle", 0.05f, {}, 0.95f));
        base.transitions.push_back(transition("ShotAim", "Aim", 0.05f, {}, 0.95f));
        base.transitions.push_back(transition("Reload", "Idle", 0.1f, {}, 1.0f));
        return c;
    }();
    return controller;
}

AnimationSetPtr ArmsModel::animationSet(GunCategory category) {
    return cachedSet(category, [](GunCategory g) { return makeFpSet(g); });
}

MeshPtr ArmsModel::mesh() {
    // The same layout as the fighter's arms with slightly thinner boxes, bound to the smaller bone
    // list of the arms rig.
    static MeshPtr mesh = partsMesh("Arms", rig::armsBones(),
                                    {
                                        {"LeftArm", {0, -0.13f, 0}, {0.1f, 0.27f, 0.1f}, kShirt},
                                        {"LeftForeArm", {0, -0.12f, 0}, {0.085f, 0.25f, 0.085f}, kShirt},
                                        {"LeftHand", {0, -0.03f, 0.02f}, {0.075f, 0.085f, 0.095f}, kGlove},
                                        {"RightArm", {0, -0.13f, 0}, {0.1f, 0.27f, 0.1f}, kShirt},
                                        {"RightForeArm", {0, -0.12f, 0}, {0.085f, 0.25f, 0.085f}, kShirt},
                                        {"Hand", {0, -0.03f, 0.02f}, {0.075f, 0.085f, 0.095f}, kGlove},
                                    });
    return mesh;
}

MaterialPtr ArmsModel::material() {
    static MaterialPtr m = makeLitMaterial("Arms");
    return m;
}

ArmsRig ArmsModel::build(GameObject& root, GunCategory animations) {
    ArmsRig rig;
    rig.root = &root;
    const auto& defs = rig::armsBones();
    const std::vector<GameObject*> bones = makeBones(root, defs);
    rig.hand = bones[static_cast<std::size_t>(rig::indexOf(defs, "Hand"))];
    rig.gun = bones[static_cast<std::size_t>(rig::indexOf(defs, "Gun"))];
    rig.mag = bones[static_cast<std::size_t>(rig::indexOf(defs, "Mag"))];
    // Unlike the fighter, the arms have no separate body object: the renderer sits on the root
    // next to the animator. The first bone in the list serves as the root bone.
    rig.renderer = root.addComponent<SkinnedMeshRenderer>(mesh(), material());
    rig.renderer->bones(std::vector<Handle<GameObject>>(bones.begin(), bones.end()));
    rig.renderer->rootBone(bones.front());
    rig.animator = root.addComponent<Animator>(controller());
    rig.animator->animationSet(animationSet(animations));
    return rig;
}

}  // namespace zt
