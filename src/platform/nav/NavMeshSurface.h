#pragma once
// Builds the navigation mesh of its scene when it goes live, from the static colliders of that scene
// (colliders without a rigid body, triggers and movers excluded) on the layers of `layerMask`. Loose
// bodies (colliders with a dynamic rigid body, such as crates) are rasterised as solid obstacles that
// are never walkable. The most recently enabled surface is the active one that agents and the
// Navigation queries use.
//
// With a `cacheKey` (a name plus a hash of the map file's content), the built mesh is written to
// <cache dir>/navmesh/ and read back on the next load of the same map with the same settings; a
// missing, stale or damaged cache file is rebuilt (and rewritten) with a log line.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/nav/NavMesh.h"

namespace zt {

class NavMeshSurface : public Component {
  public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    const NavMeshBuildSettings& settings() const { return _settings; }
    void settings(NavMeshBuildSettings value) { _settings = value; }
    LayerMask layerMask() const { return _layerMask; }
    void layerMask(LayerMask value) { _layerMask = value; }
    /// Points on the walkable area (spawn points): what cannot be reached from them is switched off.
    const std::vector<glm::vec3>& seedPoints() const { return _seedPoints; }
    void seedPoints(std::vector<glm::vec3> value) { _seedPoints = std::move(value); }
    /// Names the cache file; empty (the default) builds every time and writes nothing.
    const std::string& cacheKey() const { return _cacheKey; }
    void cacheKey(std::string value) { _cacheKey = std::move(value); }

    /// Builds (or reads from the cache) now. False, with a log line, when no mesh could be made.
    bool build();
    const NavMesh* navMesh() const { return _mesh.get(); }
    bool loadedFromCache() const { return _fromCache; }
    /// Seconds the last build() took (reading the cache or building).
    double buildSeconds() const { return _buildSeconds; }
    /// The cache file for the current key and settings (empty without a key).
    std::filesystem::path cacheFile() const;

    /// The geometry build() would use: the scene's static colliders, as world triangles.
    NavMeshInput collectInput() const;

    static NavMeshSurface* active();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    NavMeshBuildSettings _settings;
    LayerMask _layerMask = layers::everything;
    std::vector<glm::vec3> _seedPoints;
    std::string _cacheKey;
    std::unique_ptr<NavMesh> _mesh;
    bool _fromCache = false;
    double _buildSeconds = 0;
};

}  // namespace zt
