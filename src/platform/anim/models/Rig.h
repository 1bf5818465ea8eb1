#pragma once
// Skeleton descriptions for the procedural characters: bones with rest offsets from their parents (all
// rest rotations are identity: arms and legs hang straight down), and the two-bone arm solver that the
// clip generator uses to put hands on a gun.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace zt::rig {

struct BoneDef {
    std::string name;
    int parent;  ///< index into the same list, -1 for a bone directly under the character's root
    glm::vec3 offset;
};

/// The third-person fighter: "Hips", "Spine" (the upper-body joint), "Chest", "Head", "LeftArm",
/// "LeftForeArm", "LeftHand", "RightArm", "RightForeArm", "Hand" (the right hand, which holds the gun),
/// "Gun", "Mag", and "LeftUpLeg"/"LeftLeg"/"LeftFoot", "RightUpLeg"/"RightLeg"/"RightFoot".
const std::vector<BoneDef>& fighterBones();
/// First-person arms, rooted at the camera: "LeftArm", "LeftForeArm", "LeftHand", "RightArm",
/// "RightForeArm", "Hand", "Gun", "Mag".
const std::vector<BoneDef>& armsBones();

/// Rest position of a bone in the space of the character's root.
glm::vec3 restPosition(const std::vector<BoneDef>& bones, const std::string& name);
int indexOf(const std::vector<BoneDef>& bones, const std::string& name);

inline constexpr float upperArmLength = 0.27f;
inline constexpr float foreArmLength = 0.25f;

struct ArmPose {
    glm::quat upper{1, 0, 0, 0};  ///< local rotation of the upper arm (parent: the shoulder's bone)
    glm::quat fore{1, 0, 0, 0};   ///< local rotation of the forearm
    glm::quat hand{1, 0, 0, 0};   ///< local rotation of the hand
};

/// Rotations that put the hand at `target` with world-aligned rotation `handRotation`, in the space of
/// the arm's parent bone (whose own rotation is taken as identity). The elbow bends toward `pole`. A
/// target out of reach gets the straight arm pointing at it.
ArmPose solveArm(glm::vec3 shoulder, glm::vec3 target, glm::vec3 pole,
                 glm::quat handRotation = glm::quat(1, 0, 0, 0));

}  // namespace zt::rig
