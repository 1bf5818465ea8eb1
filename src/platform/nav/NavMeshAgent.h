#pragma once
// A path-planning agent on the active navigation mesh. It plans a path to a destination and reports
// the velocity that walks it (toward the next corner of the straightened path, at `speed`), the
// distance left along it, and its simulated position on the mesh.
//
// With `updatePosition` on (the default) the agent walks its object itself every frame. Characters
// that move with their own body switch it off and drive the agent instead: each physics step they move
// the body by the desired velocity, then set `nextPosition` to where the body went (the agent follows
// along the mesh surface) and `velocity` to the body's velocity.
//
// Enabling places the agent on the mesh at its object's position; disabling clears the path.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/nav/NavTypes.h"

class dtPathCorridor;

namespace zt {

class NavMesh;

class NavMeshAgent : public Component {
  public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    /// Metres per second along the path.
    float speed() const { return _speed; }
    void speed(float value) { _speed = value < 0 ? 0 : value; }
    float radius() const { return _radius; }
    void radius(float value) { _radius = value < 0 ? 0 : value; }
    float height() const { return _height; }
    void height(float value) { _height = value < 0 ? 0 : value; }
    /// Whether the agent moves its object (off for characters that move themselves).
    bool updatePosition() const { return _updatePosition; }
    void updatePosition(bool value) { _updatePosition = value; }
    /// Whether the agent turns its object to face where it walks (with `updatePosition`).
    bool updateRotation() const { return _updateRotation; }
    void updateRotation(bool value) { _updateRotation = value; }

    /// Plans a path from the simulated position to the point of the mesh nearest `target`. False (and
    /// the old path kept) when the agent is off the mesh or no such point is near.
    bool setDestination(glm::vec3 target);
    /// The end of the current path (the nearest reachable point when the target was unreachable).
    glm::vec3 destination() const { return _destination; }
    bool hasPath() const { return _hasPath; }
    NavPathStatus pathStatus() const { return _hasPath ? _status : NavPathStatus::invalid; }
    /// Drops the path; the agent stays where it is.
    void resetPath();

    /// Toward the next corner at `speed`; zero without a path, when stopped, or once arrived.
    glm::vec3 desiredVelocity() const;
    /// Distance left along the path from the simulated position; 0 without a path.
    float remainingDistance() const;
    /// The corners still ahead, from the simulated position to the destination.
    std::vector<glm::vec3> pathCorners() const;

    /// The simulated position, on the mesh surface.
    glm::vec3 nextPosition() const;
    /// Moves the simulated position toward `value` along the mesh surface. If the body has gone where
    /// the surface does not lead (it fell or was pushed off a ledge), the agent is placed anew at the
    /// nearest point of the mesh and its path is planned again from there.
    void nextPosition(glm::vec3 value);
    /// Places the agent at the mesh point nearest `position`, keeping its destination.
    bool warp(glm::vec3 position);

    glm::vec3 velocity() const { return _velocity; }
    void velocity(glm::vec3 value) { _velocity = value; }
    bool isStopped() const { return _isStopped; }
    void isStopped(bool value) { _isStopped = value; }
    /// True while the agent has a place on a mesh.
    bool isOnNavMesh() const;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

  private:
    const NavMesh* mesh() const;
    bool placeAt(glm::vec3 position);
    bool plan(glm::vec3 target);
    void refreshCorners() const;

    float _speed = 3.5f;
    float _radius = 0.5f;
    float _height = 2.0f;
    bool _updatePosition = true;
    bool _updateRotation = true;
    bool _isStopped = false;
    glm::vec3 _velocity{0};
    glm::vec3 _destination{0};
    bool _hasPath = false;
    NavPathStatus _status = NavPathStatus::invalid;

    std::unique_ptr<dtPathCorridor> _corridor;
    uint32_t _meshId = 0;  // the mesh the corridor refers to; 0: not on a mesh

    // Corners from the simulated position, recomputed when the position or the path changes.
    mutable std::vector<glm::vec3> _corners;
    mutable bool _cornersReachEnd = false;
    mutable bool _cornersDirty = true;
};

}  // namespace zt
