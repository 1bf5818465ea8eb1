/*
 * Collects transformed vertices in one list and cuts it into batches that can be drawn with one
 * state each. Callers set the transform and the state before adding shapes, since both apply to
 * the vertices that follow. Because positions are transformed on entry, elements with different
 * transforms can share a batch.
 */
#include "platform/ui/MeshBuilder.h"

namespace zt::ui {

void MeshBuilder::state(const TexturePtr& texture, DrawMode mode, const MaterialPtr& material) {
    const TexturePtr& tex = texture ? texture : Texture::white();
    if (!batches.empty()) {
        DrawBatch& last = batches.back();
        // Blur batches sample what was drawn before them, so each starts its own batch.
        if (last.texture == tex && last.mode == mode && last.material == material &&
            mode != DrawMode::backdropBlur)
            return;
        // A batch with no vertices yet is retargeted, so successive state changes leave no empty
        // batches between drawn ones.
        if (last.count == 0) {
            last.texture = tex;
            last.mode = mode;
            last.material = material;
            return;
        }
    }
    DrawBatch b;
    b.texture = tex;
    b.mode = mode;
    b.material = material;
    b.first = static_cast<uint32_t>(vertices.size());
    batches.push_back(std::move(b));
}

void MeshBuilder::push(glm::vec2 p, glm::vec2 uv, Color color) {
    const glm::vec4 world = _transform * glm::vec4(p, 0, 1);
    vertices.push_back({glm::vec3(world), uv, color});
    if (batches.empty()) state(nullptr, DrawMode::textured);
    ++batches.back().count;
}

void MeshBuilder::triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 uvA, glm::vec2 uvB, glm::vec2 uvC,
                           Color color) {
    push(a, uvA, color);
    push(b, uvB, color);
    push(c, uvC, color);
}

void MeshBuilder::quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color color) {
    // uv v runs down the picture (rows from the top), positions run up.
    const glm::vec2 p00 = min, p10{max.x, min.y}, p11 = max, p01{min.x, max.y};
    // For uv (0, 0) to (1, 1) the lower-left corner gets (0, 1), the picture's last row.
    const glm::vec2 t00{uvMin.x, uvMax.y}, t10 = uvMax, t11{uvMax.x, uvMin.y}, t01 = uvMin;
    triangle(p00, p10, p11, t00, t10, t11, color);
    triangle(p00, p11, p01, t00, t11, t01, color);
}

}  // namespace zt::ui
