#pragma once
// What graphics emit for drawing: triangles in the canvas's world space, grouped into batches that share
// a texture and a drawing mode. Built every drawn frame; with no GL it is never built.
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/Material.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UiTypes.h"

namespace zt::ui {

struct UiVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

enum class DrawMode : uint8_t {
    textured,      ///< texture colour times vertex colour
    alphaMask,     ///< vertex colour with the texture's single channel as coverage (glyphs)
    backdropBlur,  ///< what is already drawn behind, blurred, times the vertex colour ("_Alpha", "_Radius")
};

struct DrawBatch {
    TexturePtr texture;
    DrawMode mode = DrawMode::textured;
    MaterialPtr material;
    uint32_t first = 0;
    uint32_t count = 0;
};

class MeshBuilder {
  public:
    void clear() {
        vertices.clear();
        batches.clear();
    }
    /// Starts (or continues) a batch with this state.
    void state(const TexturePtr& texture, DrawMode mode, const MaterialPtr& material = nullptr);
    /// Local element coordinates are mapped through this matrix.
    void transform(const glm::mat4& m) { _transform = m; }
    void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 uvA, glm::vec2 uvB, glm::vec2 uvC,
                  Color color);
    void quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color color);

    std::vector<UiVertex> vertices;
    std::vector<DrawBatch> batches;

  private:
    void push(glm::vec2 p, glm::vec2 uv, Color color);
    glm::mat4 _transform{1};
};

}  // namespace zt::ui
