#pragma once
// Builds the objects of an arena inside a scene, from content/maps/. Map scenes are build indices 1
// and 2 (arena1.json, arena2.json); index 0 is the lobby, whose backdrop geometry is lobby.json.
//
// What a map scene gets (all on the "Default" layer):
//   "Arena"     root; "Geometry" holds one object per block (ArenaBlock + BoxCollider, or MeshCollider
//               for ramps) and "Crates" the loose crates (ArenaBlock + BoxCollider + RigidBody)
//   "MapInfo"   root with the MapInfo component; children "MainWaypoints", "RareWaypoints",
//               "SpawnPoints" (with "Blue" and "Red") and "MapCamera" (tagged "MainCamera"), which
//               MapInfo's fields name
//   "NavMesh"   root with the NavMeshSurface, built (or read from the cache) when the scene goes live
// A backdrop gets "Arena" (geometry and crates) and a "BackdropCamera" object.
#include <filesystem>
#include <string>

#include "match/ArenaData.h"

namespace zt {

class Scene;
class World;
class NavMeshSurface;

/// The map file of a build index (0, 1, 2), or an empty path for any other index.
std::filesystem::path arenaFile(int buildIndex);

/// Reads the map file of `buildIndex` and builds its objects in `scene`, which must be the active scene
/// (call from a scene builder, or on the active scene in tests). A failure names the file and the field
/// when the file is missing or malformed; nothing is built then.
Result<void> buildArenaScene(int buildIndex, Scene& scene);
/// Builds the objects of already-read data. `cacheName` names the navigation cache file (the map
/// file's stem); empty disables the cache.
void buildArenaObjects(const ArenaData& data, Scene& scene, const std::string& cacheName);

/// Registers scenes 1 and 2 (the arenas) with `world`, and scene 0 (the lobby backdrop alone) unless
/// something else registered it already. A map that fails to load logs the message and stays empty.
void registerArenaScenes(World& world);

/// The surface the arena builder made in the active scene, or nullptr.
NavMeshSurface* arenaNavMesh();

}  // namespace zt
