/*
 * Gathers the scene's collider triangles, turns them into a navigation mesh and keeps a
 * process-wide list of enabled surfaces whose last entry is the active one. Enabling builds a mesh
 * if none is held, then puts the surface at the end of the list; disabling or destroying the
 * active surface makes the one before it active again. build() tries the cache file first and
 * calls collectInput() only when that gives no mesh. The file is matched by key and settings hash
 * alone, so the key has to change when geometry, seeds or layer mask do.
 */
#include "platform/nav/NavMeshSurface.h"

#include <algorithm>
#include <chrono>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"

namespace zt {

namespace {

/// Enabled surfaces, oldest first; the last is the active one.
std::vector<NavMeshSurface*>& surfaces() {
    static std::vector<NavMeshSurface*> list;
    return list;
}

void forget(NavMeshSurface* s) {
    std::erase(surfaces(), s);
}

/// A cache key becomes part of a file name: keep it to safe characters.
std::string fileSafe(const std::string& key) {
    std::string out = key;
    for (char& c : out) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        if (!safe) c = '_';
    }
    // A key such as ".x" becomes "_.x", so the file name never starts with a dot.
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

}  // namespace

NavMeshSurface::NavMeshSurface() = default;

NavMeshSurface::~NavMeshSurface() {
    forget(this);
}

NavMeshSurface* NavMeshSurface::active() {
    return surfaces().empty() ? nullptr : surfaces().back();
}

void NavMeshSurface::onEnable() {
    // A surface that is enabled again keeps its mesh. The result is not checked: after a failed
    // first build the surface still becomes the active one, with a null navMesh().
    if (!_mesh) build();
    forget(this);
    surfaces().push_back(this);
}

void NavMeshSurface::onDisable() {
    forget(this);
}

std::filesystem::path NavMeshSurface::cacheFile() const {
    if (_cacheKey.empty()) return {};
    return paths::cacheDir() / "navmesh" /
           fmt::format("{}-{:016x}.navmesh", fileSafe(_cacheKey), _settings.hash());
}

NavMeshInput NavMeshSurface::collectInput() const {
    NavMeshInput input;
    const Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (!scene) return input;
    for (const auto& root : scene->roots()) {
        for (const Collider* c : root->getComponentsInChildren<Collider>()) {
            if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
            if (!(layers::bit(c->gameObject()->layer()) & _layerMask)) continue;
            if (dynamic_cast<const CharacterMover*>(c)) continue;  // characters are not the map
            const std::size_t before = input.triangles.size();
            c->appendWorldTriangles(input.triangles);
            const uint8_t obstacle = c->attachedRigidBody() ? 1 : 0;
            input.obstacle.resize(input.triangles.size() / 3, 0);
            // Flags count triangles while the list counts points, three to a triangle. If this
            // collider grew the list from 6 points to 42, flags 2 to 13 take its value.
            std::fill(input.obstacle.begin() + static_cast<std::ptrdiff_t>(before / 3), input.obstacle.end(),
                      obstacle);
        }
    }
    input.seeds = _seedPoints;
    return input;
}

bool NavMeshSurface::build() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    _fromCache = false;
    const std::filesystem::path file = cacheFile();
    if (!file.empty()) {
        const Result<std::vector<uint8_t>> bytes = navcache::read(file, _settings.hash());
        // A read failure is carried over as a failed mesh, so a bad file and bytes that do not
        // deserialize both end in the rebuild below.
        Result<std::unique_ptr<NavMesh>> cached =
            bytes ? NavMesh::deserialize(bytes.value())
                  : Result<std::unique_ptr<NavMesh>>::failure(bytes.error());
        if (cached) {
            _mesh = std::move(cached).value();
            _fromCache = true;
        } else if (cached.error() != navcache::kNoCacheFile) {
            log::warn("navigation cache {} is not usable ({}): rebuilding it", file.string(), cached.error());
        }
    }
    if (!_fromCache) {
        Result<std::unique_ptr<NavMesh>> mesh = NavMesh::build(collectInput(), _settings);
        // On failure _mesh is left alone, so a mesh from an earlier build() stays in use.
        if (!mesh) {
            log::error("cannot build the navigation mesh of '{}': {}",
                       gameObject() && gameObject()->scene() ? gameObject()->scene()->name() : "?",
                       mesh.error());
            _buildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            return false;
        }
        // The mesh is taken over before the cache is written, so a failed write costs only a
        // warning.
        _mesh = std::move(mesh).value();
        std::string why;
        if (!file.empty() && !navcache::write(file, _settings.hash(), _mesh->serialize(), &why))
            log::warn("navigation cache not written: {}", why);
    }
    _buildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return true;
}

}  // namespace zt
