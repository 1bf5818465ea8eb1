/*
 * Holds the two bone tables and the lookups and arm maths that go with them. Each table is built
 * on first call and shared by reference afterwards. Parents are given as positions in the same
 * table, which lets restPosition climb from a bone to the root. solveArm reads no table, just the
 * two arm lengths that also space the arm bones, so its poses fit both skeletons.
 */
#include "platform/anim/models/Rig.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

#include "platform/render/models/GunModels.h"

namespace zt::rig {

// Inserting or moving a bone shifts the positions that later parent numbers refer to. Summed up
// the chain, the shoulders sit at 0.95 + 0.1 + 0.22 + 0.18 = 1.45.
const std::vector<BoneDef>& fighterBones() {
    static const std::vector<BoneDef> bones = {
        {"Hips", -1, {0, 0.95f, 0}},                   // 0
        {"Spine", 0, {0, 0.1f, 0}},                    // 1
        {"Chest", 1, {0, 0.22f, 0}},                   // 2
        {"Head", 2, {0, 0.25f, 0}},                    // 3
        {"LeftArm", 2, {-0.19f, 0.18f, 0}},            // 4
        {"LeftForeArm", 4, {0, -upperArmLength, 0}},   // 5
        {"LeftHand", 5, {0, -foreArmLength, 0}},       // 6
        {"RightArm", 2, {0.19f, 0.18f, 0}},            // 7
        {"RightForeArm", 7, {0, -upperArmLength, 0}},  // 8
        {"Hand", 8, {0, -foreArmLength, 0}},           // 9
        {"Gun", 9, {0, 0, 0}},                         // 10
        {"Mag", 10, GunModels::magazineRestPosition},  // 11
        {"LeftUpLeg", 0, {-0.1f, -0.05f, 0}},          // 12
        {"LeftLeg", 12, {0, -0.43f, 0}},               // 13
        {"LeftFoot", 13, {0, -0.42f, 0}},              // 14
        {"RightUpLeg", 0, {0.1f, -0.05f, 0}},          // 15
        {"RightLeg", 15, {0, -0.43f, 0}},              // 16
        {"RightFoot", 16, {0, -0.42f, 0}},             // 17
    };
    return bones;
}

const std::vector<BoneDef>& armsBones() {
    static const std::vector<BoneDef> bones = {
        {"LeftArm", -1, {-0.2f, -0.26f, -0.02f}},
        {"LeftForeArm", 0, {0, -upperArmLength, 0}},
        {"LeftHand", 1, {0, -foreArmLength, 0}},
        {"RightArm", -1, {0.2f, -0.26f, -0.02f}},
        {"RightForeArm", 3, {0, -upperArmLength, 0}},
        {"Hand", 4, {0, -foreArmLength, 0}},
        {"Gun", 5, {0, 0, 0}},
        {"Mag", 6, GunModels::magazineRestPosition},
    };
    return bones;
}

int indexOf(const std::vector<BoneDef>& bones, const std::string& name) {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// Plain addition is enough because no rest rotation turns the offsets. An unknown name starts the
// loop at -1, so the result is the origin.
glm::vec3 restPosition(const std::vector<BoneDef>& bones, const std::string& name) {
    glm::vec3 p(0);
    for (int i = indexOf(bones, name); i >= 0; i = bones[static_cast<std::size_t>(i)].parent)
        p += bones[static_cast<std::size_t>(i)].offset;
    return p;
}

ArmPose solveArm(glm::vec3 shoulder, glm::vec3 target, glm::vec3 pole, glm::quat handRotation) {
    const float a = upperArmLength, b = foreArmLength;
    glm::vec3 toTarget = target - shoulder;
    float d = glm::length(toTarget);
    const glm::vec3 dir = d > 1e-5f ? toTarget / d : glm::vec3(0, -1, 0);
    // The direction already used the true distance, so this limits only the reach: a target 2 away
    // puts the hand 0.5199 out. The lower bound keeps the division by d finite.
    d = std::clamp(d, 0.05f, a + b - 1e-4f);
    // Law of cosines: the angle at the shoulder between the target line and the upper arm.
    const float cosA = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f);
    const float sinA = std::sqrt(1 - cosA * cosA);
    // Only the part of the pole across the target line counts, which keeps the upper arm at its
    // length: with d = 0.4 the elbow lies 0.213 along the line and 0.166 off it.
    glm::vec3 bend = pole - dir * glm::dot(pole, dir);
    if (glm::length(bend) < 1e-5f) bend = glm::vec3(0, -1, 0) - dir * glm::dot(glm::vec3(0, -1, 0), dir);
    bend = glm::normalize(bend);
    const glm::vec3 elbow = shoulder + dir * (a * cosA) + bend * (a * sinA);
    const glm::vec3 hand = shoulder + dir * d;
    const glm::vec3 down(0, -1, 0);
    ArmPose pose;
    pose.upper = glm::rotation(down, glm::normalize(elbow - shoulder));
    // The forearm's rotation is relative to the upper arm, so its direction is first turned back
    // into that frame.
    const glm::vec3 foreLocal = glm::inverse(pose.upper) * glm::normalize(hand - elbow);
    pose.fore = glm::rotation(down, glm::normalize(foreLocal));
    // Cancels both arm rotations, so upper * fore * hand comes out as handRotation.
    pose.hand = glm::inverse(pose.upper * pose.fore) * handRotation;
    return pose;
}

}  // namespace zt::rig
