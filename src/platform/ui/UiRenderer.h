#pragma once
// Draws canvas meshes with OpenGL 3.3 core. Made and used only inside the overlay pass, with the
// renderer's context current. Its GPU objects belong to the context they were made in
// (Window::contextGeneration): after a new context they are made again, and they are deleted only
// while their own context is still alive.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/FrameHooks.h"
#include "platform/ui/MeshBuilder.h"

namespace zt::ui {

class UiRenderer {
  public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Prepares GL state; false when there is no usable context.
    bool begin(const OverlayContext& context);
    /// `worldSpace` meshes are depth tested against the 3D frame (without writing depth).
    void draw(const MeshBuilder& mesh, const glm::mat4& viewProjection, bool worldSpace);
    /// Sets the depth of these pixel rectangles to the nearest value, leaving their colour alone, so
    /// world-space meshes drawn afterwards stay out of them. `screenProjection` maps pixels to clip space.
    void coverDepth(const std::vector<glm::vec4>& rects, const glm::mat4& screenProjection);
    void end();

    /// Pixel coordinates (bottom-left origin) to clip space.
    static glm::mat4 screenProjection(int width, int height);

  private:
    struct GlTexture {
        std::weak_ptr<Texture> owner;
        unsigned name = 0;
        uint64_t version = 0;
    };
    bool ensureObjects();
    void releaseObjects(bool deleteThem);
    unsigned textureFor(const TexturePtr& texture);
    void copyBackdrop();

    uint64_t _generation = 0;
    bool _broken = false;  // the shaders failed in this context
    unsigned _program = 0, _blurProgram = 0, _vao = 0, _vbo = 0, _backdrop = 0;
    int _backdropWidth = 0, _backdropHeight = 0;
    int _uMvp = -1, _uTex = -1, _uMode = -1;
    int _uBlurMvp = -1, _uBlurTex = -1, _uViewport = -1, _uRadius = -1, _uAlpha = -1;
    int _width = 0, _height = 0;
    std::unordered_map<const Texture*, GlTexture> _textures;
};

}  // namespace zt::ui
