#pragma once
// Scene-wide look: one directional light (the first enabled DirectionalLight; its object's forward is
// the direction the light travels), ambient light, distance fog and the sky gradient.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace zt {

class DirectionalLight : public Component {
  public:
    glm::vec3 color() const { return _color; }
    void color(glm::vec3 value) { _color = value; }
    float intensity() const { return _intensity; }
    void intensity(float value) { _intensity = value; }
    /// The first enabled light, or null.
    static DirectionalLight* main();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    glm::vec3 _color{1.0f, 0.96f, 0.9f};
    float _intensity = 1.0f;
};

struct RenderSettings {
    glm::vec3 ambientSky{0.55f, 0.6f, 0.7f};
    glm::vec3 ambientGround{0.3f, 0.28f, 0.25f};
    bool fog = true;
    glm::vec3 fogColor{0.7f, 0.78f, 0.88f};
    float fogStart = 30.0f;  ///< metres from the camera where fog begins
    float fogEnd = 160.0f;   ///< metres where it is complete
    glm::vec3 skyZenith{0.28f, 0.48f, 0.82f};
    glm::vec3 skyHorizon{0.7f, 0.8f, 0.92f};

    /// The settings of the loaded scene (a scene's visuals set them; the renderer resets them to the
    /// defaults when it starts and before each scene load).
    static RenderSettings& current();
    static void reset() { current() = RenderSettings{}; }
};

}  // namespace zt
