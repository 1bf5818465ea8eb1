#pragma once
// The pieces tests build small arenas from, on the real physics (the engine needs a PhysicsWorld):
// static boxes and floors, wedge ramps, loose crates, and the capsule a fighter stands in. Sizes are in
// metres; a box is placed by its centre, a fighter by its feet.
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"

namespace zt::test {

/// A static box of `size` centred on `centre`.
inline GameObject* addBox(glm::vec3 centre, glm::vec3 size, const char* name = "Box") {
    GameObject* box = GameObject::create(name);
    box->position(centre);
    box->addComponent<BoxCollider>(size);
    return box;
}

/// A flat floor `width` x `depth` (x by z) and 1 m thick, centred on the origin, its top at y = 0.
inline GameObject* addFloor(float width, float depth, const char* name = "Floor") {
    return addBox({0, -0.5f, 0}, {width, 1, depth}, name);
}

/// A loose box (a dynamic rigid body) of `size` and `mass` (kg) centred on `centre`.
inline GameObject* addCrate(glm::vec3 centre, glm::vec3 size, float mass, const char* name = "Crate") {
    GameObject* crate = addBox(centre, size, name);
    crate->addComponent<RigidBody>(mass);
    return crate;
}

/// A static wedge of `size` centred on `centre`, rising along +z (the shape of the arenas' ramps).
inline GameObject* addRamp(glm::vec3 centre, glm::vec3 size, const char* name = "ramp") {
    const glm::vec3 h = size * 0.5f;
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, h.z},
                      {h.x, -h.y, h.z},   {-h.x, h.y, h.z},  {h.x, h.y, h.z}};
    // slope, bottom, back wall, right side, left side; front faces outward
    mesh->indices = {0, 4, 5, 0, 5, 1, 0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4, 1, 5, 3, 0, 2, 4};
    GameObject* ramp = GameObject::create(name);
    ramp->position(centre);
    ramp->addComponent<MeshCollider>(mesh);
    return ramp;
}

/// A fighter's body as a static capsule (shots and sight hit it; it does not move by itself), feet at
/// the object's origin. The game's fighters are 0.4 m by 1.8 m.
inline CapsuleCollider* addCapsule(GameObject& root, float radius = 0.4f, float height = 1.8f) {
    auto* capsule = root.addComponent<CapsuleCollider>(radius, height);
    capsule->center({0, height * 0.5f, 0});
    return capsule;
}

/// A fighter's body as a character mover (it walks, falls and stands on things), feet at the object's
/// origin.
inline CharacterMover* addMover(GameObject& root, float radius = 0.4f, float height = 1.8f) {
    auto* mover = root.addComponent<CharacterMover>(radius, height);
    mover->center({0, height * 0.5f, 0});
    return mover;
}

}  // namespace zt::test
