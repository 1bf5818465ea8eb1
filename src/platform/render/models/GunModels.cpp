/*
 * Assembles small models in code from coloured boxes, cylinders and triangles, and attaches them
 * to game objects along with materials, particle emitters and decals. GunModels::build combines
 * the category's mesh, which makeGun creates on first request, the one material that guns share,
 * and the muzzle point from the info table. The GunCategory value indexes both the info table and
 * the mesh cache, so the enum and the table must keep the same order.
 */
#include "platform/render/models/GunModels.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Decal.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace zt {

namespace {

constexpr glm::vec4 kMetal{0.16f, 0.17f, 0.19f, 1.0f};
constexpr glm::vec4 kDark{0.09f, 0.09f, 0.1f, 1.0f};
constexpr glm::vec4 kPolymer{0.28f, 0.26f, 0.22f, 1.0f};
constexpr glm::vec4 kWood{0.45f, 0.28f, 0.15f, 1.0f};
constexpr glm::vec4 kGlass{0.2f, 0.45f, 0.6f, 1.0f};

// The rotation applies first, about the part's own centre, and the translation after it, so
// tilting a part does not swing it away from p.
glm::mat4 at(glm::vec3 p, glm::vec3 eulerDegrees = glm::vec3(0)) {
    return glm::translate(glm::mat4(1), p) * glm::mat4_cast(quatFromEuler(eulerDegrees));
}

MeshPtr makeGun(GunCategory c) {
    auto mesh = std::make_shared<Mesh>(GunModels::info(c).name);
    MeshBuilder b(*mesh);
    // Slot 0: the body.
    b.bone(0);
    switch (c) {
        case GunCategory::assaultRifle:
            b.color(kMetal).box(at({0, 0.05f, 0.1f}), {0.06f, 0.09f, 0.42f});
            // A cylinder is placed by its centre, so this barrel runs from z 0.46 - 0.16 = 0.30 to
            // 0.46 + 0.16 = 0.62. The front end is also the muzzle z in the info table, so a
            // change to a barrel must be repeated there.
            b.color(kDark).cylinder(at({0, 0.065f, 0.46f}), 0.016f, 0.32f, 6);
            b.color(kPolymer).box(at({0, 0.03f, -0.22f}), {0.05f, 0.09f, 0.24f});
            b.color(kPolymer).box(at({0, -0.03f, 0.0f}, {15, 0, 0}), {0.04f, 0.1f, 0.05f});
            b.color(kPolymer).box(at({0, 0.045f, 0.34f}), {0.065f, 0.065f, 0.16f});
            b.color(kDark).box(at({0, 0.115f, 0.05f}), {0.02f, 0.04f, 0.12f});
            break;
        case GunCategory::sniperRifle:
            b.color(kPolymer).box(at({0, 0.05f, 0.12f}), {0.06f, 0.08f, 0.5f});
            b.color(kDark).cylinder(at({0, 0.06f, 0.65f}), 0.015f, 0.5f, 6);
            b.color(kPolymer).box(at({0, 0.02f, -0.25f}), {0.05f, 0.11f, 0.28f});
            b.color(kPolymer).box(at({0, -0.03f, 0.0f}, {20, 0, 0}), {0.04f, 0.1f, 0.05f});
            b.color(kDark).cylinder(at({0, 0.14f, 0.1f}), 0.028f, 0.3f, 8);
            // The tube spans z -0.05 to 0.25 and this disc 0.25 to 0.26, so the glass sits on the
            // tube's front end instead of inside it.
            b.color(kGlass).cylinder(at({0, 0.14f, 0.255f}), 0.022f, 0.01f, 8);
            b.color(kDark).box(at({0, 0.105f, 0.1f}), {0.02f, 0.04f, 0.08f});
            break;
        case GunCategory::smg:
            b.color(kMetal).box(at({0, 0.05f, 0.06f}), {0.055f, 0.085f, 0.28f});
            b.color(kDark).cylinder(at({0, 0.06f, 0.25f}), 0.014f, 0.12f, 6);
            b.color(kPolymer).box(at({0, -0.03f, -0.01f}, {12, 0, 0}), {0.04f, 0.1f, 0.05f});
            b.color(kDark).box(at({0, 0.06f, -0.14f}), {0.03f, 0.03f, 0.14f});
            b.color(kDark).box(at({0, 0.105f, 0.04f}), {0.018f, 0.03f, 0.08f});
            break;
        case GunCategory::shotgun:
            b.color(kMetal).box(at({0, 0.05f, 0.06f}), {0.065f, 0.09f, 0.3f});
            b.color(kDark).cylinder(at({0, 0.075f, 0.42f}), 0.022f, 0.46f, 8);
            b.color(kWood).box(at({0, 0.025f, 0.36f}), {0.06f, 0.05f, 0.2f});
            b.color(kWood).box(at({0, 0.02f, -0.22f}, {-8, 0, 0}), {0.055f, 0.11f, 0.28f});
            b.color(kPolymer).box(at({0, -0.03f, 0.0f}, {15, 0, 0}), {0.04f, 0.1f, 0.05f});
            break;
    }
    // Slot 1: the magazine, built where it sits in the gun.
    b.bone(1);
    switch (c) {
        case GunCategory::assaultRifle:
            b.color(kDark).box(at({0, -0.05f, 0.13f}, {-12, 0, 0}), {0.04f, 0.16f, 0.07f});
            break;
        case GunCategory::sniperRifle:
            b.color(kDark).box(at({0, -0.02f, 0.14f}), {0.04f, 0.08f, 0.09f});
            break;
        case GunCategory::smg:
            b.color(kDark).box(at({0, -0.07f, 0.09f}), {0.032f, 0.2f, 0.04f});
            break;
        case GunCategory::shotgun:
            b.color(kWood).box(at({0, 0.0f, 0.13f}), {0.05f, 0.05f, 0.1f});
            break;
    }
    // One entry per slot, in slot order. The second takes magazine vertices from gun space into
    // the bone's space: the assault rifle's magazine centre (0, -0.05, 0.13) minus the rest
    // position (0, -0.06, 0.12) gives (0, 0.01, 0.01). A bone at rest adds the same offset back,
    // which leaves the magazine where it was built.
    mesh->bindposes = {glm::mat4(1),
                       glm::inverse(glm::translate(glm::mat4(1), GunModels::magazineRestPosition))};
    mesh->computeOutlineNormals();
    return mesh;
}

}  // namespace

const GunModelInfo& GunModels::info(GunCategory category) {
    static const std::array<GunModelInfo, 4> infos = {{
        {"AssaultRifle", {0, 0.065f, 0.62f}, {0, 0.03f, 0.34f}},
        {"SniperRifle", {0, 0.06f, 0.9f}, {0, 0.02f, 0.36f}},
        {"SMG", {0, 0.06f, 0.31f}, {0, 0.0f, 0.2f}},
        {"Shotgun", {0, 0.075f, 0.65f}, {0, 0.0f, 0.36f}},
    }};
    return infos[static_cast<std::size_t>(category)];
}

MeshPtr GunModels::mesh(GunCategory category) {
    static std::array<MeshPtr, 4> meshes;
    // A reference into the cache, so the assignment below fills the slot for later calls.
    MeshPtr& m = meshes[static_cast<std::size_t>(category)];
    if (!m) m = makeGun(category);
    return m;
}

MaterialPtr GunModels::material() {
    static MaterialPtr m = [] {
        auto mat = makeLitMaterial("Gun");
        mat->setFloat("_OutlineWidth", 0.006f);
        return mat;
    }();
    return m;
}

SkinnedMeshRenderer* GunModels::build(GameObject& gun, GunCategory category) {
    auto* renderer = gun.addComponent<SkinnedMeshRenderer>(mesh(category), material());
    GameObject* muzzle = GameObject::create("Muzzle", &gun);
    muzzle->localPosition(info(category).muzzle);
    muzzle->addComponent<ParticleEmitter>(ParticleEmitter::muzzleFlash());
    return renderer;
}

MeshPtr TeamMarkerModel::mesh() {
    static MeshPtr m = [] {
        auto mesh = std::make_shared<Mesh>("TeamMarker");
        MeshBuilder b(*mesh);
        const glm::vec3 top(0, 0.12f, 0), bottom(0, -0.12f, 0);
        const glm::vec3 ring[4] = {{0.08f, 0, 0}, {0, 0, 0.08f}, {-0.08f, 0, 0}, {0, 0, -0.08f}};
        for (int i = 0; i < 4; ++i) {
            // The index wraps, so the last pair of faces joins ring[3] back to ring[0]. The lower
            // triangle takes a and c in the opposite order from the upper one, which winds both
            // counter-clockwise seen from outside; with equal order one half would face inwards.
            const glm::vec3 a = ring[i], c = ring[(i + 1) % 4];
            b.triangle(top, c, a);
            b.triangle(bottom, a, c);
        }
        mesh->computeOutlineNormals();
        return mesh;
    }();
    return m;
}

void TeamMarkerModel::build(GameObject& marker) {
    // Requested anew for each marker, where GunModels::material keeps one, so that markers of
    // different teams can have different colours.
    auto material = makeLitMaterial("TeamMarker", glm::vec4(1));
    material->setFloat("_Emission", 0.6f);
    marker.addComponent<MeshRenderer>(mesh(), material);
}

void ImpactEffects::buildBulletHole(GameObject& hole) {
    auto* decal = hole.addComponent<Decal>();
    decal->size(0.09f);
    decal->lifetime(3.0f);
    decal->fadeTime(0.6f);
}

namespace {
/// Emits its burst once, when it starts.
class BurstOnStart : public Component {
  public:
    explicit BurstOnStart(int count) : _count(count) {}

  protected:
    void onStart() override {
        // The emitter is looked up on the same object when the component starts, not when it is
        // constructed. Without one, nothing is emitted.
        if (auto* e = getComponent<ParticleEmitter>()) e->emit(_count);
    }

  private:
    int _count;
};
}  // namespace

// Sparks and smoke need separate children because a BurstOnStart drives a single emitter on its
// own object. Each child gets its emitter before its BurstOnStart, so the emitter is already there
// whenever the start runs.
void ImpactEffects::buildSparkSmoke(GameObject& effect) {
    GameObject* sparks = GameObject::create("Sparks", &effect);
    sparks->addComponent<ParticleEmitter>(ParticleEmitter::sparks());
    sparks->addComponent<BurstOnStart>(12);
    GameObject* smoke = GameObject::create("Smoke", &effect);
    smoke->addComponent<ParticleEmitter>(ParticleEmitter::smoke());
    smoke->addComponent<BurstOnStart>(5);
}

}  // namespace zt
