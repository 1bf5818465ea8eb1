/*
 * Holds a simulated position and a planned path in a Detour path corridor and turns them into a
 * walking velocity. Placing the agent finds its polygon, planning fills the corridor from there,
 * and the corners are derived from it on demand. Once the active mesh has another id than the
 * remembered one, the corridor is not used until the agent is placed again.
 */
#include "platform/nav/NavMeshAgent.h"

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/Navigation.h"

namespace zt {

namespace {
// Capacity in polygons of both the corridor and the buffer plan() fills, so a found path fits the
// corridor.
constexpr int kMaxPath = 512;
constexpr int kMaxCorners = 64;
/// Closer than this to the destination counts as arrived.
constexpr float kArrived = 0.01f;
/// How far the body may stray from the simulated position before the agent is placed anew.
constexpr float kMaxHorizontalDrift = 1.0f;
}  // namespace

NavMeshAgent::NavMeshAgent() : _corridor(std::make_unique<dtPathCorridor>()) {
    _corridor->init(kMaxPath);
}

NavMeshAgent::~NavMeshAgent() = default;

// Polygon references only mean something in the mesh they came from, so this returns a mesh only
// while the active one still has the id placeAt() stored.
const NavMesh* NavMeshAgent::mesh() const {
    const NavMesh* m = Navigation::activeMesh();
    return m && m->id() == _meshId ? m : nullptr;
}

bool NavMeshAgent::isOnNavMesh() const {
    return mesh() != nullptr;
}

bool NavMeshAgent::placeAt(glm::vec3 position) {
    const NavMesh* m = Navigation::activeMesh();
    // Cleared before the search, so a failed placement leaves the agent off the mesh.
    _meshId = 0;
    _cornersDirty = true;
    if (!m) return false;
    const glm::vec3 extents(2.0f, std::max(_height, 2.0f), 2.0f);
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    m->query().findNearestPoly(&position.x, &extents.x, &m->filter(), &ref, &nearest.x);
    if (!ref) return false;
    _corridor->reset(ref, &nearest.x);
    _meshId = m->id();
    return true;
}

bool NavMeshAgent::plan(glm::vec3 target) {
    const NavMesh* m = mesh();
    if (!m) return false;
    dtPolyRef endRef = 0;
    glm::vec3 end;
    m->query().findNearestPoly(&target.x, &NavMesh::searchExtents.x, &m->filter(), &endRef, &end.x);
    if (!endRef) return false;
    dtPolyRef path[kMaxPath];
    int count = 0;
    const dtStatus status = m->query().findPath(_corridor->getFirstPoly(), endRef, _corridor->getPos(),
                                                &end.x, &m->filter(), path, &count, kMaxPath);
    // Corridor, destination and status are written only after this check, so a failed plan leaves
    // them as they were.
    if (dtStatusFailed(status) || count == 0) return false;
    // The last polygon is compared too, because a path cut off at kMaxPath polygons also stops
    // short of the goal. The end then moves to the closest point of that last polygon.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || path[count - 1] != endRef;
    if (partial) m->query().closestPointOnPoly(path[count - 1], &end.x, &end.x, nullptr);
    _corridor->setCorridor(&end.x, path, count);
    _destination = end;
    _hasPath = true;
    _status = partial ? NavPathStatus::partial : NavPathStatus::complete;
    _cornersDirty = true;
    return true;
}

bool NavMeshAgent::setDestination(glm::vec3 target) {
    if (!isActiveAndEnabled()) return false;
    if (!mesh() && !placeAt(gameObject()->position())) return false;
    return plan(target);
}

void NavMeshAgent::resetPath() {
    _hasPath = false;
    _cornersDirty = true;
    if (mesh()) {
        const glm::vec3 pos = nextPosition();
        _corridor->reset(_corridor->getFirstPoly(), &pos.x);
    }
}

glm::vec3 NavMeshAgent::nextPosition() const {
    if (!mesh()) return gameObject() ? gameObject()->position() : glm::vec3(0);
    const float* p = _corridor->getPos();
    return {p[0], p[1], p[2]};
}

void NavMeshAgent::nextPosition(glm::vec3 value) {
    if (!isActiveAndEnabled()) return;
    const NavMesh* m = mesh();
    if (!m) {
        warp(value);
        return;
    }
    _corridor->movePosition(&value.x, &m->query(), &m->filter());
    _cornersDirty = true;
    const glm::vec3 at = nextPosition();
    const glm::vec2 drift(value.x - at.x, value.z - at.z);
    // With a height of 2 the body may be up to 3 m above or below the simulated position, and 1 m
    // to the side, before warp() takes over. If warp() finds no polygon, the next call tries
    // again.
    if (glm::length(drift) > kMaxHorizontalDrift || std::abs(value.y - at.y) > _height + 1.0f) {
        warp(value);
        return;
    }
    if (_hasPath) {
        // Straighten the corridor toward what lies ahead, as far as a few agent sizes.
        refreshCorners();
        if (!_corners.empty()) {
            // The second corner ahead, or the only one left. With a radius of 0.5 a shortcut is
            // sought up to 15 m away; it can change the corridor, so the corners are marked dirty
            // again.
            const glm::vec3 next = _corners[std::min<std::size_t>(1, _corners.size() - 1)];
            _corridor->optimizePathVisibility(&next.x, 30.0f * std::max(_radius, 0.1f), &m->query(),
                                              &m->filter());
            _cornersDirty = true;
        }
    }
}

bool NavMeshAgent::warp(glm::vec3 position) {
    if (!placeAt(position)) return false;
    // Placing cut the corridor down to one polygon, so the way to the old destination must be
    // planned again.
    if (_hasPath && !plan(_destination)) _hasPath = false;
    return true;
}

void NavMeshAgent::refreshCorners() const {
    if (!_cornersDirty) return;
    _cornersDirty = false;
    _corners.clear();
    _cornersReachEnd = false;
    const NavMesh* m = mesh();
    if (!m || !_hasPath) return;
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    const int count = _corridor->findCorners(verts, flags, polys, kMaxCorners, &m->query(), &m->filter());
    for (int i = 0; i < count; ++i)
        _corners.emplace_back(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
    // Having no corners counts as reaching the end, so remainingDistance() adds nothing.
    _cornersReachEnd = count > 0 ? (flags[count - 1] & DT_STRAIGHTPATH_END) != 0 : true;
}

std::vector<glm::vec3> NavMeshAgent::pathCorners() const {
    refreshCorners();
    return _corners;
}

float NavMeshAgent::remainingDistance() const {
    refreshCorners();
    if (!_hasPath || !mesh()) return 0;
    glm::vec3 from = nextPosition();
    float total = 0;
    for (glm::vec3 c : _corners) {
        total += glm::distance(from, c);
        from = c;
    }
    // Corners that stop short of the end are completed by a straight line. From (0,0,0) through
    // (3,0,0) to (3,0,4) the sum is 3 + 4 = 7.
    if (!_cornersReachEnd) total += glm::distance(from, _destination);
    return total;
}

glm::vec3 NavMeshAgent::desiredVelocity() const {
    if (_isStopped || !_hasPath || !isActiveAndEnabled()) return glm::vec3(0);
    refreshCorners();
    if (_corners.empty()) return glm::vec3(0);
    const glm::vec3 toCorner = _corners.front() - nextPosition();
    const float distance = glm::length(toCorner);
    if (distance < kArrived) return glm::vec3(0);
    return toCorner / distance * _speed;
}

void NavMeshAgent::onEnable() {
    // Without an active mesh this stays silent; setDestination() and onFrame() try the placement
    // again later.
    if (!placeAt(gameObject()->position()) && Navigation::activeMesh())
        log::warn("'{}': navigation agent is not close enough to the navigation mesh", gameObject()->name());
    _hasPath = false;
}

void NavMeshAgent::onDisable() {
    _hasPath = false;
    _meshId = 0;
    _cornersDirty = true;
}

void NavMeshAgent::onFrame() {
    if (!_updatePosition) return;
    if (!mesh() && !placeAt(gameObject()->position())) return;
    const glm::vec3 v = desiredVelocity();
    const float dt = Time::current().deltaTime();
    if (glm::length(v) <= 0 || dt <= 0) {
        _velocity = glm::vec3(0);
        return;
    }
    glm::vec3 step = v * dt;
    const float left = remainingDistance();
    // Keeps the last step from overshooting: at speed 3.5 and 0.1 s the step is 0.35 m, and with
    // 0.2 m left it shrinks to 0.2.
    if (glm::length(step) > left) step *= left / glm::length(step);
    const glm::vec3 before = nextPosition();
    nextPosition(before + step);
    const glm::vec3 after = nextPosition();
    gameObject()->position(after);
    // Measured from the move really made, so an agent held back by the mesh edge reports less than
    // its desired speed.
    _velocity = (after - before) / dt;
    if (_updateRotation && glm::length(glm::vec2(v.x, v.z)) > 1e-4f)
        gameObject()->rotation(lookRotation(glm::vec3(v.x, 0, v.z)));
}

}  // namespace zt
