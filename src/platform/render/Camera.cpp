/*
 * Keeps the list of enabled cameras and converts between window pixels, viewport coordinates and
 * world space. Screen conversions go through pixelRect(), and world conversions scale by the
 * tangent of half the field of view and the aspect. The matrices are computed on each call from
 * the current settings and screen size, so there is nothing to invalidate after a change.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Screen.h"

namespace zt {

Camera* Camera::main() {
    for (Camera* c : RenderRegistry::instance().cameras.items())
        if (c->gameObject() && c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return RenderRegistry::instance().cameras.items();
}

void Camera::fieldOfView(float degrees) {
    // The limits keep the half-angle tangent above zero and finite; it is used as a divisor and
    // would break down at 0 and 180 degrees.
    _fieldOfView = std::clamp(degrees, 0.01f, 179.0f);
}

void Camera::onEnable() {
    RenderRegistry::instance().cameras.add(this);
}
void Camera::onDisable() {
    RenderRegistry::instance().cameras.remove(this);
}

glm::vec4 Camera::pixelRect() const {
    const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // In a 1600 by 800 window, a rect of (0.75, 0, 0.25, 0.25) gives (1200, 0, 400, 200).
    return {_rect.x * w, _rect.y * h, _rect.z * w, _rect.w * h};
}

float Camera::aspect() const {
    const glm::vec4 r = pixelRect();
    return r.w > 0 ? r.z / r.w : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    const GameObject* o = gameObject();
    const glm::vec3 eye = o->drawnPosition();
    const glm::quat rot = o->drawnRotation();
    return glm::lookAt(eye, eye + rot * kForward, rot * kUp);
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(_fieldOfView), aspect(), _nearClipPlane, _farClipPlane);
}

glm::vec3 Camera::viewportToWorldPoint(glm::vec3 p) const {
    // Point on the plane `z` metres ahead, through viewport (x, y).
    const float tanHalf = std::tan(glm::radians(_fieldOfView) * 0.5f);
    // Maps 0..1 to -1..1 and scales it to the view's half width one metre ahead. With a 90 degree
    // field of view and aspect 2, viewport (1, 0.5) at z = 3 ends up at (6, 0, 3) in camera space.
    const float x = (p.x * 2.0f - 1.0f) * tanHalf * aspect();
    const float y = (p.y * 2.0f - 1.0f) * tanHalf;
    const GameObject* o = gameObject();
    return o->position() + o->rotation() * (glm::vec3(x, y, 1.0f) * p.z);
}

Ray Camera::viewportPointToRay(glm::vec3 p) const {
    const glm::vec3 nearPoint = viewportToWorldPoint({p.x, p.y, _nearClipPlane});
    const glm::vec3 eye = gameObject()->position();
    // The ray starts on the near plane, so distances along it are counted from there and not from
    // the eye.
    return {nearPoint, glm::normalize(nearPoint - eye)};
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 world) const {
    const GameObject* o = gameObject();
    const glm::vec3 local = glm::inverse(o->rotation()) * (world - o->position());
    const float tanHalf = std::tan(glm::radians(_fieldOfView) * 0.5f);
    // A point level with the eye has no projection, so the viewport centre with z = 0 stands for
    // it. Points behind the camera keep a negative z and come out mirrored, so check z before
    // using x and y.
    if (std::abs(local.z) < 1e-12f) return {0.5f, 0.5f, 0.0f};
    const float x = local.x / (local.z * tanHalf * aspect());
    const float y = local.y / (local.z * tanHalf);
    return {(x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::screenToViewportPoint(glm::vec3 s) const {
    const glm::vec4 r = pixelRect();
    return {r.z > 0 ? (s.x - r.x) / r.z : 0.0f, r.w > 0 ? (s.y - r.y) / r.w : 0.0f, s.z};
}

glm::vec3 Camera::viewportToScreenPoint(glm::vec3 v) const {
    const glm::vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

}  // namespace zt
