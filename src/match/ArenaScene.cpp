/*
 * Turns a checked arena description into game objects in the active scene and registers scene
 * builders for the lobby and the two maps. A builder picks the file by build index, loads it
 * through loadArenaFile and passes the data to buildArenaObjects, which makes blocks, crates and a
 * camera. A playable arena also gets its MapInfo with waypoints and spawn points and, last, a
 * navigation mesh surface. Files are read and checked before the first object is created, so a bad
 * map adds nothing to the scene.
 */
#include "match/ArenaScene.h"

#include <fmt/format.h>

#include <memory>

#include "match/ArenaBlock.h"
#include "match/MapInfo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"

namespace zt {

namespace {

/// Bump when the way map data turns into colliders changes: it invalidates cached navigation meshes.
constexpr int kGeometryVersion = 1;
/// Loose crates slide a little more easily than the default.
constexpr float kCrateFriction = 0.4f;

// Triangles share no vertices: each corner is appended with its own index, so a ramp's 8 triangles
// give 24 of both. The a, b, c order is kept, and with it the outward winding.
TriangleMeshPtr triangleMesh(ArenaBlock::Shape shape, glm::vec3 size) {
    auto mesh = std::make_shared<TriangleMesh>();
    for (const ArenaBlock::Triangle& t : ArenaBlock::localTriangles(shape, size)) {
        for (glm::vec3 v : {t.a, t.b, t.c}) {
            mesh->indices.push_back(static_cast<uint32_t>(mesh->vertices.size()));
            mesh->vertices.push_back(v);
        }
    }
    return mesh;
}

// Blocks get a collider but no RigidBody, unlike crates. Collider and ArenaBlock take the same
// size, which keeps the drawn and the solid shape equal.
GameObject* makeBlock(const ArenaBlockData& block, GameObject* parent) {
    GameObject* o = GameObject::create(block.name, parent);
    o->setPositionAndRotation(block.position, angleAxis(block.yaw, kUp));
    o->layer(layers::defaultLayer);
    o->addComponent<ArenaBlock>(block.shape, block.size, block.color);
    if (block.shape == ArenaBlock::Shape::box)
        o->addComponent<BoxCollider>(block.size);
    else
        o->addComponent<MeshCollider>(triangleMesh(block.shape, block.size));
    return o;
}

// Children are created in list order, which must stay so: roaming bots treat a set's first
// waypoint differently.
GameObject* makePoints(const char* name, const std::vector<glm::vec3>& points, const char* childName,
                       GameObject* parent) {
    GameObject* group = GameObject::create(name, parent);
    for (std::size_t i = 0; i < points.size(); ++i) {
        GameObject* p = GameObject::create(fmt::format("{} {}", childName, i), group);
        p->position(points[i]);
    }
    return group;
}

}  // namespace

std::filesystem::path arenaFile(int buildIndex) {
    switch (buildIndex) {
        case 0:
            return paths::content("maps/lobby.json");
        case 1:
            return paths::content("maps/arena1.json");
        case 2:
            return paths::content("maps/arena2.json");
        default:
            return {};
    }
}

void buildArenaObjects(const ArenaData& data, Scene& scene, const std::string& cacheName) {
    (void)scene;  // objects go into the active scene, which the caller made sure `scene` is
    // Lives until the function returns, so it spans every object made below, also on the early
    // return for a backdrop.
    ConstructionScope scope;
    GameObject* arena = GameObject::create("Arena");
    GameObject* geometry = GameObject::create("Geometry", arena);
    for (const ArenaBlockData& block : data.blocks)
        makeBlock(block, geometry);
    GameObject* crates = GameObject::create("Crates", arena);
    for (std::size_t i = 0; i < data.crates.size(); ++i) {
        const ArenaCrateData& c = data.crates[i];
        GameObject* o = GameObject::create(fmt::format("Crate {}", i), crates);
        o->setPositionAndRotation(c.position, angleAxis(c.yaw, kUp));
        o->addComponent<ArenaBlock>(ArenaBlock::Shape::box, c.size, c.color);
        o->addComponent<BoxCollider>(c.size)->friction(kCrateFriction);
        o->addComponent<RigidBody>(c.mass);
    }

    const glm::quat cameraRotation = lookRotation(data.cameraLookAt - data.cameraPosition);
    // A backdrop is only looked at: it gets no MapInfo, points or navigation mesh.
    if (data.kind == ArenaData::Kind::backdrop) {
        GameObject* camera = GameObject::create("BackdropCamera");
        camera->setPositionAndRotation(data.cameraPosition, cameraRotation);
        return;
    }

    GameObject* infoObject = GameObject::create("MapInfo");
    auto* info = infoObject->addComponent<MapInfo>();
    info->mainWP = makePoints("MainWaypoints", data.mainWaypoints, "Waypoint", infoObject);
    info->rareWP = makePoints("RareWaypoints", data.rareWaypoints, "Waypoint", infoObject);
    GameObject* spawns = GameObject::create("SpawnPoints", infoObject);
    info->mapSpawnPoints = {makePoints("Blue", data.spawnPoints[0], "Spawn", spawns),
                            makePoints("Red", data.spawnPoints[1], "Spawn", spawns)};
    GameObject* camera = GameObject::create("MapCamera", infoObject);
    camera->tag = "MainCamera";
    camera->setPositionAndRotation(data.cameraPosition, cameraRotation);
    info->mapCamera = camera;

    // Last, so that it goes live after every collider it is built from.
    auto* surface = GameObject::create("NavMesh")->addComponent<NavMeshSurface>();
    // The spawn points of both teams serve as seeds.
    std::vector<glm::vec3> seeds = data.spawnPoints[0];
    seeds.insert(seeds.end(), data.spawnPoints[1].begin(), data.spawnPoints[1].end());
    surface->seedPoints(std::move(seeds));
    // The key changes with the file's bytes or the geometry version, so a mesh cached for an older
    // arena is not matched. Name "arena1" and hash 0xab give "arena1-00000000000000ab-g1". An
    // empty cacheName sets no key.
    if (!cacheName.empty())
        surface->cacheKey(fmt::format("{}-{:016x}-g{}", cacheName, data.contentHash, kGeometryVersion));
}

NavMeshSurface* arenaNavMesh() {
    return World::findObjectOfType<NavMeshSurface>();
}

Result<void> buildArenaScene(int buildIndex, Scene& scene) {
    const std::filesystem::path file = arenaFile(buildIndex);
    if (file.empty())
        return Result<void>::failure(
            fmt::format("no map has build index {} (the lobby is 0, the maps 1 and 2)", buildIndex));
    // Objects are created without naming a scene and land in the active one, so any other scene
    // would stay empty while the active one filled up.
    if (&scene != &World::current().activeScene())
        return Result<void>::failure("buildArenaScene: the scene must be the active scene");
    const Result<ArenaData> data = loadArenaFile(file);
    if (!data) return Result<void>::failure(data.error());
    buildArenaObjects(data.value(), scene, file.stem().string());
    return Result<void>::success();
}

void registerArenaScenes(World& world) {
    for (int index : {1, 2}) {
        // The index is captured by value because the builder runs after the loop variable is gone.
        // It returns nothing, so a failure can only be logged.
        world.registerScene(index, arenaFile(index).stem().string(), [index](Scene& scene) {
            if (const Result<void> built = buildArenaScene(index, scene); !built)
                log::error("{}", built.error());
        });
    }
    // A lobby scene registered beforehand is kept, so a caller with its own must register it
    // before this call. Maps 1 and 2 have no such check.
    if (!world.hasScene(0)) {
        world.registerScene(0, "lobby", [](Scene& scene) {
            if (const Result<void> built = buildArenaScene(0, scene); !built) log::error("{}", built.error());
        });
    }
}

}  // namespace zt
