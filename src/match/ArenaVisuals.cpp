/*
 * Turns the ArenaBlocks of a scene into drawn meshes and stages light, fighters and a camera
 * around them. Dressing goes root by root: undrawn blocks are collected, those that stay put are
 * merged by layer, and the others get a renderer with a shared, cached mesh. Extents and ground
 * heights are measured from the blocks themselves, not from the meshes. dressMapForOverview ties
 * this together and measures before it places anything, because fighter places and the substitute
 * camera derive from the extents.
 */
#include "match/ArenaVisuals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "match/ArenaBlock.h"
#include "match/GameConstants.h"
#include "match/MapInfo.h"
#include "platform/anim/Animator.h"
#include "platform/anim/models/CharacterModels.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace zt {

namespace {

using MeshKey = std::tuple<int, float, float, float, float, float, float, float>;

/// Appends a block's faces, through `transform`, in its colour: tops a little lighter and sides a little
/// darker, so that surfaces read apart even in flat light.
void appendBlock(MeshBuilder& b, const ArenaBlock& block, const glm::mat4& transform) {
    const glm::vec4 c = block.color();
    for (const ArenaBlock::Triangle& t : block.localTriangles()) {
        // The choice uses the block's own normal, before the transform. A ramp rising 2 over a
        // length of 4 has a slope normal with y of about 0.89, so it is lightened like a flat top.
        const float tint = t.normal.y > 0.5f ? 1.06f : (t.normal.y < -0.5f ? 0.8f : 0.93f);
        b.color(glm::vec4(glm::min(glm::vec3(c) * tint, glm::vec3(1)), c.a));
        b.triangle(glm::vec3(transform * glm::vec4(t.a, 1)), glm::vec3(transform * glm::vec4(t.b, 1)),
                   glm::vec3(transform * glm::vec4(t.c, 1)));
    }
}

// Blocks of equal shape, size and colour share one mesh, kept in the static cache for the rest of
// the run. The vertices stay in the block's own space, so the drawing object supplies the pose.
MeshPtr blockMesh(const ArenaBlock& block) {
    static std::map<MeshKey, MeshPtr> cache;
    const glm::vec3 s = block.size();
    const glm::vec4 c = block.color();
    const MeshKey key{static_cast<int>(block.shape()), s.x, s.y, s.z, c.r, c.g, c.b, c.a};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto mesh = std::make_shared<Mesh>(block.shape() == ArenaBlock::Shape::box ? "ArenaBox" : "ArenaRamp");
    MeshBuilder b(*mesh);
    appendBlock(b, block, glm::mat4(1));
    cache.emplace(key, mesh);
    return mesh;
}

MaterialPtr arenaMaterial() {
    static MaterialPtr m = makeLitMaterial("Arena");
    return m;
}

/// The static blocks under one root, drawn as one mesh: names the blocks it holds, so that dressing the
/// same objects again leaves them alone.
class StaticArenaBatch : public Component {
  public:
    std::vector<Handle<ArenaBlock>> blocks;
};

/// Active as far as the object and its ancestors are concerned (scene builders dress objects before
/// they go live).
bool activeChain(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

// Walks depth first, parent before children, and goes on below a block that is already drawn.
// Activity is not tested here; attachUnder sorts out hidden blocks.
void collectBlocks(GameObject& o, const std::set<const ArenaBlock*>& batched, std::vector<ArenaBlock*>& out) {
    if (auto* block = o.getComponent<ArenaBlock>();
        block && !o.getComponent<MeshRenderer>() && !batched.count(block))
        out.push_back(block);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        collectBlocks(*o.child(i), batched, out);
}

/// Dresses every undressed block under `root`. Blocks that never move (no rigid body on them or above
/// them, active) are merged into one mesh per layer on a child of `root`, in `root`'s space: the arena
/// is then a single draw instead of one per block. Loose crates and hidden blocks get their own
/// renderer. Returns the number of blocks dressed.
int attachUnder(GameObject& root) {
    // Merged blocks carry no MeshRenderer of their own, so only the batches can tell that they are
    // drawn. Without this set a second call would merge them again and draw them twice.
    std::set<const ArenaBlock*> batched;
    for (StaticArenaBatch* batch : root.getComponentsInChildren<StaticArenaBatch>(true))
        for (const Handle<ArenaBlock>& h : batch->blocks)
            if (h) batched.insert(h.get());
    std::vector<ArenaBlock*> blocks;
    collectBlocks(root, batched, blocks);

    std::map<int, std::vector<ArenaBlock*>> staticByLayer;
    for (ArenaBlock* block : blocks) {
        GameObject& o = *block->gameObject();
        // Merging freezes the vertices where the block stands now, and moving or hiding it later
        // would not change the picture. Hence only active blocks without a body qualify.
        if (!o.getComponentInParent<RigidBody>() && activeChain(o))
            staticByLayer[o.layer()].push_back(block);
        else
            o.addComponent<MeshRenderer>(blockMesh(*block), arenaMaterial());
    }
    // Takes world positions into root space. With an unrotated, unscaled root at x 10 and a block
    // at x 12, the block's origin lands at x 2, and the root's transform adds the 10 again when
    // drawing.
    const glm::mat4 toRoot = root.worldToLocal();
    for (auto& [layer, members] : staticByLayer) {
        // Small blocks first and the floor last: drawn in this order, most of what hides the floor is
        // already there when it is drawn, so its hidden pixels are never shaded.
        std::stable_sort(members.begin(), members.end(), [](const ArenaBlock* a, const ArenaBlock* b) {
            // The diagonal stands for size: a 1.2 crate measures about 2.1, a 42 by 3 by 1 wall
            // 42.1 and a 40 by 1 by 40 floor 56.6.
            return glm::length(a->size()) < glm::length(b->size());
        });
        auto mesh = std::make_shared<Mesh>("ArenaStatic");
        MeshBuilder builder(*mesh);
        GameObject* object = GameObject::create("Static Geometry", &root);
        object->layer(layer);
        auto* batch = object->addComponent<StaticArenaBatch>();
        for (ArenaBlock* block : members) {
            appendBlock(builder, *block, toRoot * block->gameObject()->localToWorld());
            batch->blocks.emplace_back(block);
        }
        object->addComponent<MeshRenderer>(std::move(mesh), arenaMaterial());
    }
    return static_cast<int>(blocks.size());
}

/// Walks a showcase fighter back and forth along its facing, driving its walk blend.
class ShowcaseWalker : public Component {
  public:
    ShowcaseWalker(float amplitude, float period, float phase)
        : _amplitude(amplitude), _period(period), _phase(phase) {}

  protected:
    void onStart() override {
        // Each frame's position is computed from this fixed point instead of being added up, so
        // the walk cannot drift. The fighter must stand in its place before this runs.
        _origin = gameObject()->position();
        _animator = getComponent<Animator>();
    }
    void onFrame() override {
        // One period, in seconds and not zero, is a full turn; phase is in radians. With period 3,
        // phase 1 and amplitude 0.8, time 0 gives t = 1: the fighter is 0.67 ahead of its origin
        // and speed is 0.54.
        const float t = static_cast<float>(Time::current().time()) * 6.2831853f / _period + _phase;
        const float speed = std::cos(t);  // derivative of sin: +1 forward, -1 backward
        gameObject()->position(_origin + gameObject()->forward() * (_amplitude * std::sin(t)));
        if (_animator) {
            // Speed is a blend value from -1 to 1, not units per second. The magnitude drops the
            // sign, so walking backwards still counts as moving.
            _animator->setFloat("MoveSpeedZ", speed);
            _animator->setFloat("MoveSpeedX", 0);
            _animator->setFloat("MoveMagnitude", std::abs(speed));
        }
    }

  private:
    float _amplitude, _period, _phase;
    glm::vec3 _origin{0};
    Animator* _animator = nullptr;
};

// Places a block by its centre, with yaw in degrees. It adds no renderer, so the block stays
// undrawn until attach runs.
GameObject* block(GameObject* parent, const char* name, ArenaBlock::Shape shape, glm::vec3 center,
                  glm::vec3 size, glm::vec4 color, float yaw = 0) {
    GameObject* o = GameObject::create(name, parent);
    o->position(center);
    o->eulerAngles({0, yaw, 0});
    o->addComponent<ArenaBlock>(shape, size, color);
    return o;
}

}  // namespace

int ArenaVisuals::attach(GameObject& root) {
    return attachUnder(root);
}

int ArenaVisuals::attach(const Scene& scene) {
    int dressed = 0;
    std::vector<GameObject*> roots;  // dressing adds children, not roots; copied all the same
    for (const auto& r : scene.roots())
        roots.push_back(r.get());
    for (GameObject* r : roots)
        dressed += attachUnder(*r);
    return dressed;
}

ArenaLook ArenaVisuals::lookForMap(int buildIndex) {
    ArenaLook look;
    if (buildIndex == 2) {
        look.skyZenith = {0.18f, 0.22f, 0.45f};
        look.skyHorizon = {0.95f, 0.62f, 0.42f};
        look.fogColor = {0.78f, 0.6f, 0.5f};
        look.fogStart = 30.0f;
        look.fogEnd = 150.0f;
        look.sunEuler = {22.0f, 120.0f, 0};
        look.sunColor = {1.0f, 0.78f, 0.55f};
        look.sunIntensity = 0.9f;
        look.ambientSky = {0.45f, 0.45f, 0.6f};
        look.ambientGround = {0.35f, 0.28f, 0.25f};
    }
    return look;
}

// The settings are overwritten in place, but each call creates a new Sun, so a second call leaves
// two lights unless the first object is destroyed.
GameObject* ArenaVisuals::applyLook(const ArenaLook& look) {
    RenderSettings& s = RenderSettings::current();
    s.skyZenith = look.skyZenith;
    s.skyHorizon = look.skyHorizon;
    s.fog = true;
    s.fogColor = look.fogColor;
    s.fogStart = look.fogStart;
    s.fogEnd = look.fogEnd;
    s.ambientSky = look.ambientSky;
    s.ambientGround = look.ambientGround;
    GameObject* sun = GameObject::create("Sun");
    sun->eulerAngles(look.sunEuler);
    auto* light = sun->addComponent<DirectionalLight>();
    light->color(look.sunColor);
    light->intensity(look.sunIntensity);
    return sun;
}

ArenaBounds ArenaVisuals::bounds() {
    ArenaBounds b;
    // Starts inside out, so the first point sets both corners; if no block is found, the corners
    // are reset to the origin at the end.
    b.min = glm::vec3(std::numeric_limits<float>::max());
    b.max = -b.min;
    float largest = -1;
    for (ArenaBlock* block : World::findObjectsOfType<ArenaBlock>()) {
        const GameObject* o = block->gameObject();
        for (const auto& t : block->localTriangles())
            for (glm::vec3 p : {t.a, t.b, t.c}) {
                const glm::vec3 w = o->transformPoint(p);
                b.min = glm::min(b.min, w);
                b.max = glm::max(b.max, w);
            }
        const glm::vec3 s = block->size();
        // The block with the largest footprint is taken for the floor; on a tie the first one
        // found stays. A floor 1 high centred at y -0.5 gives a floorHeight of 0.
        if (s.x * s.z > largest) {
            largest = s.x * s.z;
            b.floorHeight = o->position().y + s.y * 0.5f;
        }
        b.valid = true;
    }
    if (!b.valid) b.min = b.max = glm::vec3(0);
    return b;
}

int ArenaVisuals::dressMapForOverview(int buildIndex) {
    const int blocks = attach(World::current().activeScene());
    const ArenaBounds b = bounds();
    // attach also returns 0 when everything was dressed before, so a repeated call ends here and
    // adds no second sun, fighters or camera.
    if (blocks == 0 || !b.valid) return 0;
    applyLook(lookForMap(buildIndex));
    const MapInfo* info = World::findObjectOfType<MapInfo>();
    std::array<std::vector<glm::vec3>, 2> feet;
    const glm::vec3 middle = b.center();
    for (int team = 0; team < 2; ++team) {
        const std::vector<glm::vec3> spawns = info ? info->spawnPositions(team) : std::vector<glm::vec3>{};
        for (std::size_t i = 0; i < spawns.size() && i < 5; ++i) {
            // Keeps x and takes 40 percent of the distance in z: with the middle at z 0, a spawn
            // at z 20 becomes z 8. Height is looked up afresh, as the ground there can differ.
            glm::vec3 p = middle + (spawns[i] - middle) * glm::vec3(1, 0, 0.4f);
            p.y = groundHeight(p.x, p.z, b.floorHeight);
            feet[static_cast<std::size_t>(team)].push_back(p);
        }
    }
    if (feet[0].empty() || feet[1].empty())
        spawnShowcaseFighters(b, 5);
    else
        spawnShowcaseFighters(feet);
    if (info && info->mapCamera)
        overviewCamera(*info->mapCamera.get());
    else
        overviewCamera(b);
    return blocks;
}

GameObject* ArenaVisuals::buildFallbackArena() {
    GameObject* root = GameObject::create("FallbackArena");
    const glm::vec4 floor{0.62f, 0.64f, 0.6f, 1}, wall{0.82f, 0.78f, 0.7f, 1}, crate{0.72f, 0.5f, 0.28f, 1},
        accent{0.35f, 0.55f, 0.4f, 1}, stone{0.5f, 0.52f, 0.56f, 1};
    using S = ArenaBlock::Shape;
    // The floor's top is at y 0. Walls centred at 20.5 and 1 thick have their inner face on the
    // floor's edge at 20, and the 42 long pair closes the corners.
    block(root, "Floor", S::box, {0, -0.5f, 0}, {40, 1, 40}, floor);
    block(root, "WallNorth", S::box, {0, 1.5f, 20.5f}, {42, 3, 1}, wall);
    block(root, "WallSouth", S::box, {0, 1.5f, -20.5f}, {42, 3, 1}, wall);
    block(root, "WallEast", S::box, {20.5f, 1.5f, 0}, {1, 3, 40}, wall);
    block(root, "WallWest", S::box, {-20.5f, 1.5f, 0}, {1, 3, 40}, wall);
    block(root, "Platform", S::box, {0, 1.0f, 0}, {6, 2, 6}, stone);
    // The ramp covers z -7 to -3 and climbs towards +z, so its high end, at y 2, meets the
    // platform's edge.
    block(root, "Ramp", S::ramp, {0, 1.0f, -5.0f}, {3, 2, 4}, stone);
    // A centre at 0.6 puts a 1.2 crate on the floor; the last one, at 1.8, forms a second layer
    // over the first two.
    const glm::vec3 crates[] = {{-8, 0.6f, -6},  {-9.3f, 0.6f, -6.4f}, {8, 0.6f, 6},
                                {9, 0.6f, 4.8f}, {-6, 0.6f, 9},        {6, 0.6f, -9},
                                {-12, 0.6f, 2},  {12, 0.6f, -2},       {-8.6f, 1.8f, -6.2f}};
    int i = 0;
    for (glm::vec3 c : crates)
        block(root, "Crate", S::box, c, {1.2f, 1.2f, 1.2f}, crate, static_cast<float>(15 * i++));
    block(root, "Cover", S::box, {-4, 0.75f, -12}, {5, 1.5f, 0.6f}, accent);
    block(root, "Cover", S::box, {4, 0.75f, 12}, {5, 1.5f, 0.6f}, accent);
    block(root, "Pillar", S::box, {-14, 2, 14}, {1.5f, 4, 1.5f}, stone);
    block(root, "Pillar", S::box, {14, 2, -14}, {1.5f, 4, 1.5f}, stone);
    return root;
}

GameObject* ArenaVisuals::spawnFighter(glm::vec3 position, float yawDegrees, glm::vec4 teamColor,
                                       GunCategory category) {
    GameObject* root = GameObject::create("Fighter");
    root->position(position);
    root->eulerAngles({0, yawDegrees, 0});
    FighterRig rig = FighterModel::build(*root, category);
    // The gun: created under the hand, its two-bone mesh bound to the rig's "Gun" and "Mag" bones.
    GameObject* gun = GameObject::create(GunModels::info(category).name, rig.hand);
    SkinnedMeshRenderer* gunRenderer = GunModels::build(*gun, category);
    // One slot per bind pose of the gun mesh. The last two are taken to be Gun and Mag, so the
    // mesh needs at least two; a slot without a matching bone stays empty.
    std::vector<Handle<GameObject>> bones(gunRenderer->mesh()->bindposes.size());
    for (const auto& b : rig.renderer->bones()) {
        if (!b) continue;
        if (b->name() == "Gun") bones[bones.size() - 2] = b;
        if (b->name() == "Mag") bones[bones.size() - 1] = b;
    }
    gunRenderer->bones(std::move(bones));
    gunRenderer->rootBone(rig.renderer->rootBone());
    for (MeshRenderer* r : root->getComponentsInChildren<MeshRenderer>())
        r->material().setColor("_OutlineColor", teamColor);
    rig.checker->getComponent<MeshRenderer>()->material().setColor("_BaseColor", teamColor);
    return root;
}

std::vector<GameObject*> ArenaVisuals::spawnShowcaseFighters(const ArenaBounds& b, int perTeam) {
    std::vector<GameObject*> out;
    const glm::vec3 c = b.valid ? b.center() : glm::vec3(0);
    const float depth = b.valid ? (b.max.z - b.min.z) : 40.0f;
    const float width = b.valid ? (b.max.x - b.min.x) : 40.0f;
    // In an arena 42 by 42 each row stands min(12.6, 9) = 9 from the centre, with min(6, 2.6) =
    // 2.6 between fighters. The + 2 leaves room at the row's ends.
    const float zOffset = std::min(depth * 0.3f, 9.0f);
    const float spacing = std::min(width / static_cast<float>(perTeam + 2), 2.6f);
    const GunCategory guns[] = {GunCategory::assaultRifle, GunCategory::sniperRifle, GunCategory::smg,
                                GunCategory::shotgun, GunCategory::assaultRifle};
    for (int team = 0; team < 2; ++team) {
        const float side = team == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < perTeam; ++i) {
            // Centres the row: five fighters 2.6 apart run from -5.2 to 5.2 around c.x. Odd ones
            // then stand 1.2 further from the middle, which makes two staggered ranks.
            const float x = c.x + (static_cast<float>(i) - static_cast<float>(perTeam - 1) * 0.5f) * spacing;
            const glm::vec3 p(x, b.floorHeight, c.z + side * zOffset + (i % 2 == 0 ? 0.0f : side * 1.2f));
            const float yaw = team == 0 ? 0.0f : 180.0f;
            // Headings fan out by 8 degrees per index around the team's facing, from -16 to 16 for
            // five fighters.
            GameObject* f =
                spawnFighter(p, yaw + static_cast<float>(i - 2) * 8.0f,
                             GameConstants::teamColors[static_cast<std::size_t>(team)], guns[i % 5]);
            if (i % 2 == 1) f->addComponent<ShowcaseWalker>(0.8f, 3.0f, static_cast<float>(i));
            out.push_back(f);
        }
    }
    return out;
}

float ArenaVisuals::groundHeight(float x, float z, float fallback) {
    float best = -std::numeric_limits<float>::max();
    for (ArenaBlock* block : World::findObjectsOfType<ArenaBlock>()) {
        const GameObject* o = block->gameObject();
        // Testing in the block's own space accounts for its yaw. The point starts at world height
        // 0, which is exact only for blocks that are not tilted.
        const glm::vec3 local = o->inverseTransformPoint({x, 0, z});
        const glm::vec3 h = block->size() * 0.5f;
        if (std::abs(local.x) > h.x || std::abs(local.z) > h.z) continue;
        float top = o->position().y + h.y;
        // For a ramp 2 high and 4 long centred at y 1, local z 0 gives 1 - 1 + 2 * 2 / 4 = 1, and
        // local z 2 gives 2. The lower limit on the length prevents a division by zero.
        if (block->shape() == ArenaBlock::Shape::ramp)  // climbs from -z (bottom) to +z (top)
            top =
                o->position().y - h.y + block->size().y * (local.z + h.z) / std::max(block->size().z, 1e-3f);
        best = std::max(best, top);
    }
    return best > -std::numeric_limits<float>::max() ? best : fallback;
}

std::vector<GameObject*> ArenaVisuals::spawnShowcaseFighters(
    const std::array<std::vector<glm::vec3>, 2>& feet) {
    std::vector<GameObject*> out;
    const GunCategory guns[] = {GunCategory::assaultRifle, GunCategory::sniperRifle, GunCategory::smg,
                                GunCategory::shotgun, GunCategory::assaultRifle};
    glm::vec3 centres[2] = {glm::vec3(0), glm::vec3(0)};
    for (int t = 0; t < 2; ++t) {
        for (glm::vec3 p : feet[static_cast<std::size_t>(t)])
            centres[t] += p;
        // An empty team keeps the origin as its centre, which avoids a division by zero; the other
        // team then faces the origin.
        if (!feet[static_cast<std::size_t>(t)].empty())
            centres[t] /= static_cast<float>(feet[static_cast<std::size_t>(t)].size());
    }
    for (int t = 0; t < 2; ++t) {
        const glm::vec3 toOther = centres[1 - t] - centres[t];
        // x comes before z because yaw 0 looks along +z: opponents straight towards +z give 0
        // degrees, those towards +x give 90.
        const float yaw = glm::degrees(std::atan2(toOther.x, toOther.z));
        int i = 0;
        for (glm::vec3 p : feet[static_cast<std::size_t>(t)]) {
            GameObject* f = spawnFighter(p, yaw + static_cast<float>(i - 2) * 8.0f,
                                         GameConstants::teamColors[static_cast<std::size_t>(t)], guns[i % 5]);
            if (i % 2 == 1) f->addComponent<ShowcaseWalker>(0.8f, 3.0f, static_cast<float>(i));
            out.push_back(f);
            ++i;
        }
    }
    return out;
}

Camera* ArenaVisuals::overviewCamera(GameObject& object) {
    object.tag = "MainCamera";
    auto* camera = object.getComponent<Camera>();
    if (!camera) camera = object.addComponent<Camera>();
    camera->fieldOfView(55);
    camera->farClipPlane(400);
    return camera;
}

Camera* ArenaVisuals::overviewCamera(const ArenaBounds& b) {
    GameObject* o = GameObject::create("OverviewCamera");
    o->tag = "MainCamera";
    const glm::vec3 c = b.valid ? b.center() : glm::vec3(0);
    const glm::vec3 extent = b.valid ? (b.max - b.min) : glm::vec3(40, 4, 40);
    const glm::vec3 centre(c.x, b.floorHeight, c.z);
    // For extents of 42 by 42 this is about (-11.8, 12.6, -21): back over the -x, -z corner, with
    // the height taken from the longer side.
    const glm::vec3 offset(-extent.x * 0.28f, std::max(extent.x, extent.z) * 0.3f, -extent.z * 0.5f);
    o->position(centre + offset);
    // Aim past the centre, so the view tilts down about 20 degrees and the sky shows above the far wall.
    o->lookAt(centre - glm::vec3(offset.x, 0, offset.z) * 0.45f);
    auto* camera = o->addComponent<Camera>();
    camera->fieldOfView(55);
    camera->farClipPlane(400);
    return camera;
}

}  // namespace zt
