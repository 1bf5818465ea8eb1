#pragma once
// A flat mark on a surface (bullet holes): a disc of `size` metres lying in the plane of its object,
// visible from the side its forward points to (create it with forward = the surface normal). It fades
// out over the last `fadeTime` seconds of `lifetime` (a lifetime of 0 keeps it until destroyed).
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace zt {

class Decal : public Component {
  public:
    float size() const { return _size; }
    void size(float value) { _size = value; }
    glm::vec4 color() const { return _color; }
    void color(glm::vec4 value) { _color = value; }
    float lifetime() const { return _lifetime; }
    void lifetime(float value) { _lifetime = value; }
    float fadeTime() const { return _fadeTime; }
    void fadeTime(float value) { _fadeTime = value; }
    float age() const { return _age; }
    /// Opacity now (1 until the fade starts).
    float opacity() const;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

  private:
    float _size = 0.12f;
    glm::vec4 _color{0.06f, 0.05f, 0.05f, 0.9f};
    float _lifetime = 3.0f;
    float _fadeTime = 0.5f;
    float _age = 0;
};

}  // namespace zt
