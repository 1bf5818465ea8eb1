#pragma once
// A perspective camera on its object's pose (looking along the object's forward, +z). Several cameras
// draw each frame in order of `depth`: the main view, an overlay for the first-person arms and gun (clear
// flags `depth`, its own culling mask) and a minimap in a corner viewport.
//
// Coordinates: viewport points run from (0, 0) at the bottom left to (1, 1) at the top right of the
// camera's rectangle; screen points are pixels of the whole window, also from the bottom left. The z of
// a screen or viewport point is the distance in front of the camera in metres.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/render/Ray.h"

namespace zt {

enum class CameraClear { sky, color, depth, nothing };

class Camera : public Component {
  public:
    /// The enabled camera on an active object tagged "MainCamera" (the first enabled one), or null.
    static Camera* main();
    /// Every enabled camera on an active object, in enable order.
    static const std::vector<Camera*>& allCameras();

    /// Vertical field of view in degrees.
    float fieldOfView() const { return _fieldOfView; }
    void fieldOfView(float degrees);
    float nearClipPlane() const { return _nearClipPlane; }
    void nearClipPlane(float value) { _nearClipPlane = value; }
    float farClipPlane() const { return _farClipPlane; }
    void farClipPlane(float value) { _farClipPlane = value; }
    /// Draw order: lower depths draw first.
    float depth() const { return _depth; }
    void depth(float value) { _depth = value; }
    LayerMask cullingMask() const { return _cullingMask; }
    void cullingMask(LayerMask value) { _cullingMask = value; }
    CameraClear clearFlags() const { return _clearFlags; }
    void clearFlags(CameraClear value) { _clearFlags = value; }
    glm::vec4 backgroundColor() const { return _backgroundColor; }
    void backgroundColor(glm::vec4 value) { _backgroundColor = value; }
    /// Normalised viewport rectangle (x, y, width, height) within the window.
    glm::vec4 rect() const { return _rect; }
    void rect(glm::vec4 value) { _rect = value; }

    /// The camera's rectangle in pixels (x, y, width, height) for the current screen size.
    glm::vec4 pixelRect() const;
    float aspect() const;
    /// The view the renderer draws: from the camera's drawn pose (GameObject::drawnToWorld), which lags
    /// the real pose by up to one physics step. Rays and points below use the real pose.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

    /// The ray from the near plane through a viewport point (z ignored).
    Ray viewportPointToRay(glm::vec3 viewportPoint) const;
    Ray viewportPointToRay(glm::vec2 viewportPoint) const {
        return viewportPointToRay(glm::vec3(viewportPoint, 0));
    }
    Ray screenPointToRay(glm::vec3 screenPoint) const {
        return viewportPointToRay(screenToViewportPoint(screenPoint));
    }
    Ray screenPointToRay(glm::vec2 screenPoint) const { return screenPointToRay(glm::vec3(screenPoint, 0)); }

    glm::vec3 worldToViewportPoint(glm::vec3 world) const;
    glm::vec3 worldToScreenPoint(glm::vec3 world) const {
        return viewportToScreenPoint(worldToViewportPoint(world));
    }
    /// The world point at viewport (x, y) and `z` metres in front of the camera.
    glm::vec3 viewportToWorldPoint(glm::vec3 viewportPoint) const;
    glm::vec3 screenToWorldPoint(glm::vec3 screenPoint) const {
        return viewportToWorldPoint(screenToViewportPoint(screenPoint));
    }
    glm::vec3 screenToViewportPoint(glm::vec3 screenPoint) const;
    glm::vec3 viewportToScreenPoint(glm::vec3 viewportPoint) const;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    float _fieldOfView = 60.0f;
    float _nearClipPlane = 0.05f;
    float _farClipPlane = 500.0f;
    float _depth = 0.0f;
    LayerMask _cullingMask = layers::everything;
    CameraClear _clearFlags = CameraClear::sky;
    glm::vec4 _backgroundColor{0.45f, 0.62f, 0.85f, 1.0f};
    glm::vec4 _rect{0, 0, 1, 1};
};

}  // namespace zt
