/*
 * Draws a frame with OpenGL: the cameras in depth order, then the overlays, then an optional
 * capture and the buffer swap. At a render scale below 1 the cameras draw into a smaller offscreen
 * picture, which is stretched over the window before the overlays. Backend owns the GL objects and
 * remembers which shader variants already hold the current camera's uniforms. Each camera draws
 * opaque surfaces, outlines, sky, blended surfaces, decals and particles in that order, and each
 * step relies on the depth and blend state left by the one before. Without a window there is no
 * backend and render() does nothing.
 */
#include "platform/render/Renderer.h"

#include "platform/render/gl/GlApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Decal.h"
#include "platform/render/FrameHooks.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Screen.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlMesh.h"
#include "platform/render/gl/GlProgram.h"

namespace zt {

namespace {

// The attribute pointers set in Backend's constructor describe this layout, so a changed field
// needs a change there too. `corner` runs from -1 to 1 across the quad.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 corner;
    glm::vec4 color;
};

// A point p is on the inner side when dot(n, p) + d >= 0. With `n` at unit length that sum is the
// signed distance to the plane.
struct Plane {
    glm::vec3 n;
    float d;
};

/// The six planes of a view-projection matrix (normals point inside).
std::array<Plane, 6> frustumPlanes(const glm::mat4& m) {
    // glm indexes by column first, so r0 to r3 gather the matrix rows. The clip rule -w <= x <= w
    // then reads (r3 + r0) . p >= 0 and (r3 - r0) . p >= 0, and likewise for y and z.
    std::array<Plane, 6> planes{};
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const glm::vec4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        // Dividing by the normal's length turns the plane equation into a distance in world units,
        // which sphereVisible compares with a radius.
        const float len = glm::length(glm::vec3(rows[i]));
        planes[static_cast<std::size_t>(i)] = {glm::vec3(rows[i]) / len, rows[i].w / len};
    }
    return planes;
}

// A centre 2 units outside a plane is rejected with radius 1.5 and kept with radius 2.5. The test
// errs toward drawing: a sphere just past a frustum corner can still pass all six planes.
bool sphereVisible(const std::array<Plane, 6>& planes, glm::vec3 center, float radius) {
    for (const auto& p : planes)
        if (glm::dot(p.n, center) + p.d < -radius) return false;
    return true;
}

}  // namespace

struct Renderer::Backend {
    /// Variants of the surface program: skinned, outline hull, dissolve, rigid skinning.
    enum : int { skinnedBit = 1, outlineBit = 2, dissolveBit = 4, rigidBit = 8 };
    // Indexed by the OR of the four bits, hence 16 slots. Slots other than 0 stay null until
    // litVariant first needs them.
    std::array<std::unique_ptr<gl::Program>, 16> lit;
    std::array<uint64_t, 16> litPass{};  // the camera pass whose uniforms a variant holds
    // drawCamera increments this before use, so the first pass is 1 and never matches the zeros in
    // litPass.
    uint64_t pass = 0;
    gl::Program sky{"sky"};
    gl::Program sprite{"sprite"};
    // The sky is drawn without vertex buffers, but a core profile context still demands a bound
    // vertex array.
    GLuint emptyVao = 0;
    GLuint spriteVao = 0, spriteVbo = 0;
    uint64_t context = 0;
    // Scratch lists kept between draws so that their capacity is reused.
    std::vector<glm::mat4> bones;
    std::vector<SpriteVertex> sprites;
    /// The offscreen picture of a render scale below 1: colour and depth, and its size.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;

    // Needs a current GL context; Renderer's constructor makes the window's context current first.
    Backend() {
        context = Window::contextGeneration();
        lit[0] = std::make_unique<gl::Program>("lit");  // fails start-up early when a file is missing
        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &spriteVao);
        glGenBuffers(1, &spriteVbo);
        glBindVertexArray(spriteVao);
        // glVertexAttribPointer records the buffer bound at the time of the call, so this bind has
        // to come before the pointers below.
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<const void*>(offsetof(SpriteVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<const void*>(offsetof(SpriteVertex, corner)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<const void*>(offsetof(SpriteVertex, color)));
        glBindVertexArray(0);
    }
    ~Backend() {
        // After a context change these ids mean nothing, or name another object in the new
        // context, so they are dropped without a delete.
        if (context != Window::contextGeneration()) return;
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteVertexArrays(1, &spriteVao);
        glDeleteBuffers(1, &spriteVbo);
        releaseScenePicture();
    }
    // Zeroing the ids makes a repeated call harmless, and a zero sceneFbo tells the callers that
    // no picture exists.
    void releaseScenePicture() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneColor = sceneDepth = 0;
        sceneWidth = sceneHeight = 0;
    }

    // Builds a variant on first use and keeps it. Bits 9, for example, is skinnedBit | rigidBit
    // and compiles "lit" with SKINNED and RIGID. `bits` must stay within 0..15.
    gl::Program& litVariant(int bits) {
        auto& p = lit[static_cast<std::size_t>(bits)];
        if (!p) {
            std::vector<std::string> defines;
            if (bits & skinnedBit) defines.emplace_back("SKINNED");
            if (bits & outlineBit) defines.emplace_back("OUTLINE");
            if (bits & dissolveBit) defines.emplace_back("DISSOLVE");
            if (bits & rigidBit) defines.emplace_back("RIGID");
            p = std::make_unique<gl::Program>("lit", defines);
        }
        return *p;
    }

    // Queues two triangles; nothing is drawn until flushSprites. `right` and `up` are half
    // extents, so the quad spans twice their length.
    void quad(glm::vec3 center, glm::vec3 right, glm::vec3 up, glm::vec4 color) {
        const SpriteVertex a{center - right - up, {-1, -1}, color}, b{center - right + up, {-1, 1}, color},
            c{center + right + up, {1, 1}, color}, d{center + right - up, {1, -1}, color};
        sprites.insert(sprites.end(), {a, b, c, a, c, d});
    }
    // Draws the whole queue in one call with whatever program, uniforms and blend state are
    // current. Flush before changing any of these, or queued quads pick up the wrong state.
    void flushSprites(RenderStats& stats) {
        if (sprites.empty()) return;
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteVertex)),
                     sprites.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
        ++stats.drawCalls;
        stats.triangles += sprites.size() / 3;
        sprites.clear();
    }
};

const std::vector<const char*>& Renderer::shaderNames() {
    static const std::vector<const char*> names = {"lit", "sky", "sprite"};
    return names;
}

Renderer::Renderer(Window* window) : _window(window) {
    RenderSettings::reset();
    if (!_window) return;
    _window->makeCurrent();
    _backend = std::make_unique<Backend>();
}

Renderer::~Renderer() {
    // The backend is destroyed after this body, and its GL deletes act on the context that is
    // current then.
    if (_window && Window::contextGeneration() != 0) _window->makeCurrent();
}

void Renderer::sceneUnloading() {
    RenderSettings::reset();
}

void Renderer::finish() {
    if (_window) glFinish();
}

void Renderer::renderScale(float value) {
    // std::clamp passes NaN through, so non-finite values are caught first and become full scale.
    // A value of 1.7 also ends at 1.
    _renderScale = std::isfinite(value) ? std::clamp(value, minRenderScale, 1.0f) : 1.0f;
}

// Binds an offscreen target of this size, reusing the last one if the size matches. On true it is
// the current framebuffer; on false the window's is bound instead and the render scale has gone
// back to 1.
bool Renderer::bindScenePicture(int width, int height) {
    Backend& b = *_backend;
    if (b.sceneFbo && b.sceneWidth == width && b.sceneHeight == height) {
        glBindFramebuffer(GL_FRAMEBUFFER, b.sceneFbo);
        return true;
    }
    b.releaseScenePicture();
    glGenFramebuffers(1, &b.sceneFbo);
    glGenRenderbuffers(1, &b.sceneColor);
    glGenRenderbuffers(1, &b.sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, b.sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, b.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, b.sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b.sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::warn("render: no offscreen picture of {}x{}; drawing at the screen's size", width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        b.releaseScenePicture();
        // Keeps later frames from trying again and logging the same warning each time.
        _renderScale = 1.0f;
        return false;
    }
    // The size is stored after the completeness check, so a later match always means a usable
    // picture.
    b.sceneWidth = width;
    b.sceneHeight = height;
    return true;
}

void Renderer::presentScenePicture(int screenWidth, int screenHeight) {
    const Backend& b = *_backend;
    // The scissor test also cuts blits, and a camera's rectangle may still be set from drawCamera.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Copies colour alone: GL allows linear filtering for colour, while a depth blit would have to
    // use nearest.
    glBlitFramebuffer(0, 0, b.sceneWidth, b.sceneHeight, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::render() {
    if (!_window) return;
    _window->makeCurrent();
    _stats = {};
    const int fbWidth = _window->width(), fbHeight = _window->height();
    // Comes before the cameras, whose pixel rectangles and aspect depend on the current screen
    // size.
    Screen::size(fbWidth, fbHeight);

    // The cameras draw at the render scale; the UI always at the screen's own pixels.
    const int sceneWidth = std::max(1, static_cast<int>(std::lround(fbWidth * _renderScale)));
    // At a scale of 0.75 a 1920 by 1080 window gives a 1440 by 810 picture.
    const int sceneHeight = std::max(1, static_cast<int>(std::lround(fbHeight * _renderScale)));
    const bool offscreen =
        (sceneWidth < fbWidth || sceneHeight < fbHeight) && bindScenePicture(sceneWidth, sceneHeight);
    // Taken from the rounded width, not from _renderScale: a 1001 pixel window at 0.5 gets 501
    // pixels and a scale of about 0.5005. Failure to bind the picture gives 1.
    _frameScale = offscreen ? static_cast<float>(sceneWidth) / static_cast<float>(fbWidth) : 1.0f;
    if (!offscreen && _backend->sceneFbo) _backend->releaseScenePicture();

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, offscreen ? sceneWidth : fbWidth, offscreen ? sceneHeight : fbHeight);
    // glClear skips the depth buffer while depth writes are off, so they are switched on first.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Sorting a copy leaves the shared list in enable order, and the stable sort keeps that order
    // for cameras of equal depth.
    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    for (Camera* camera : cameras)
        drawCamera(*camera);
    _stats.cameras = static_cast<int>(cameras.size());
    if (offscreen) {
        presentScenePicture(fbWidth, fbHeight);
        // The screen's depth is the cleared one: what the UI reads of it (world labels) sees nothing
        // in front, as when the last camera cleared depth.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Overlays (UI) over the whole framebuffer.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OverlayContext context;
    context.framebufferWidth = fbWidth;
    context.framebufferHeight = fbHeight;
    if (Camera* main = Camera::main()) {
        context.view = main->viewMatrix();
        context.projection = main->projectionMatrix();
        context.hasMainCamera = true;
    }
    // A copy, so an overlay that registers or removes passes while drawing does not invalidate
    // this loop.
    const auto passes = hooks::overlayPasses();
    for (OverlayPass* pass : passes)
        pass->drawOverlay(context);

    // Read before the swap, because the back buffer's contents are undefined afterwards. The
    // overlays are part of the picture.
    if (_capture) {
        Image& image = *_capture;
        image.width = fbWidth;
        image.height = fbHeight;
        image.pixels.resize(static_cast<std::size_t>(fbWidth) * static_cast<std::size_t>(fbHeight) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, fbWidth, fbHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
        // GL rows start at the bottom: turned over in place, without a second frame-sized buffer.
        const std::size_t row = static_cast<std::size_t>(fbWidth) * 4;
        // With 5 rows this swaps 0 with 4 and 1 with 3; the middle row stays where it is.
        for (int top = 0, bottom = fbHeight - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(
                image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top) * row),
                image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top + 1) * row),
                image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(bottom) * row));
        // One request captures one frame; the Image belongs to whoever asked for it.
        _capture = nullptr;
    }
    if (_swap) _window->swap();
}

void Renderer::drawCamera(Camera& camera) {
    Backend& b = *_backend;
    // pixelRect is in window pixels. At a frame scale of 0.5 a rectangle (1440, 0, 480, 270)
    // becomes (720, 0, 240, 135).
    const glm::vec4 r = camera.pixelRect() * _frameScale;
    const GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    const GLsizei w = std::max(1, static_cast<GLsizei>(r.z)), h = std::max(1, static_cast<GLsizei>(r.w));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport; the scissor is what keeps a corner camera from clearing the
    // whole picture.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);

    const glm::mat4 view = camera.viewMatrix();
    const glm::mat4 projection = camera.projectionMatrix();
    const glm::mat4 viewProjection = projection * view;
    const glm::vec3 eye = camera.gameObject()->drawnPosition();
    const RenderSettings& settings = RenderSettings::current();

    switch (camera.clearFlags()) {
        case CameraClear::sky:
            // Below the horizon the haze is a plain clear in the horizon colour; the gradient above it
            // is drawn after the opaque geometry, only where nothing covers it.
            glClearColor(settings.skyHorizon.r, settings.skyHorizon.g, settings.skyHorizon.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::color: {
            const glm::vec4 c = camera.backgroundColor();
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClear::depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::nothing:
            break;
    }

    glEnable(GL_DEPTH_TEST);
    // Each material slot draws the whole mesh again at the same depths. GL_LEQUAL lets the later
    // slots through where GL_LESS would drop them.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // left-handed: outward faces wind clockwise on screen

    // These values light the scene when no DirectionalLight is enabled.
    glm::vec3 lightDirection(0.3f, -1.0f, 0.4f), lightColor(1.0f);
    if (DirectionalLight* light = DirectionalLight::main()) {
        lightDirection = light->gameObject()->forward();
        lightColor = light->color() * light->intensity();
    }
    lightDirection = glm::normalize(lightDirection);
    // World height covered by one pixel at a distance of one metre: at 60 degrees and 1080 pixels,
    // 2 * 0.577 / 1080, or about 1.07 mm.
    const float pixelAngle =
        2.0f * std::tan(glm::radians(camera.fieldOfView()) * 0.5f) / static_cast<float>(h);
    // A new number makes the uniforms stored in all variants stale at once.
    ++b.pass;
    int currentVariant = -1;
    // Switches to a surface variant, giving it this camera's uniforms the first time it is used here.
    auto useLit = [&](int bits) -> gl::Program& {
        gl::Program& p = b.litVariant(bits);
        // Relies on currentVariant naming the program in use; code that binds another program must
        // reset it to -1 before the next lit draw.
        if (bits == currentVariant) return p;
        currentVariant = bits;
        p.use();
        // Uniform values stay with their program object, so returning to a variant within the same
        // pass needs no second upload.
        if (b.litPass[static_cast<std::size_t>(bits)] != b.pass) {
            b.litPass[static_cast<std::size_t>(bits)] = b.pass;
            p.set("uViewProjection", viewProjection);
            p.set("uLightDirection", lightDirection);
            p.set("uLightColor", lightColor);
            p.set("uAmbientSky", settings.ambientSky);
            p.set("uAmbientGround", settings.ambientGround);
            p.set("uCameraPosition", eye);
            p.set("uFogEnabled", settings.fog ? 1 : 0);
            p.set("uFogColor", settings.fogColor);
            p.set("uFogStart", settings.fogStart);
            p.set("uFogEnd", settings.fogEnd);
            p.set("uOutlinePixels", 1.5f);
            p.set("uPixelAngle", pixelAngle);
        }
        return p;
    };

    const auto planes = frustumPlanes(viewProjection);
    // One entry per material slot. The pointers are borrowed and valid for this call.
    struct Item {
        MeshRenderer* renderer;
        Material* material;
        float distance;
    };
    std::vector<Item> opaque, blended;
    const LayerMask mask = camera.cullingMask();
    for (MeshRenderer* mr : RenderRegistry::instance().renderers.items()) {
        const GameObject* o = mr->gameObject();
        if (!mr->mesh() || mr->mesh()->indices.empty() || !(mask & layers::bit(o->layer()))) continue;
        const glm::vec3 center = glm::vec3(o->drawnToWorld() * glm::vec4(mr->mesh()->bounds().center(), 1));
        // Skinned meshes skip the frustum test, since bones can carry vertices far outside the
        // bounds of the unposed mesh.
        if (!mr->skinned()) {
            const glm::vec3 scale = o->lossyScale();
            // Half the scaled diagonal, which holds under any rotation: a 2 x 2 x 1 box at scale 1
            // gives length(1, 1, 0.5) = 1.5. abs handles mirrored scales.
            const float radius = glm::length(mr->mesh()->bounds().size() * 0.5f * glm::abs(scale));
            if (!sphereVisible(planes, center, radius)) {
                ++_stats.culled;
                continue;
            }
        }
        const float distance = glm::length(center - eye);
        for (const MaterialPtr& m : mr->sharedMaterials()) {
            if (!m) continue;
            // Either opacity source can make a surface blended; the 0.999 limit keeps rounding
            // just under 1 from doing so.
            const bool blend =
                m->getFloat("_Alpha", 1.0f) < 0.999f || m->getColor("_BaseColor", glm::vec4(1)).a < 0.999f;
            (blend ? blended : opaque).push_back({mr, m.get(), distance});
        }
    }
    // Opaque surfaces near to far: the rasterizer tests depth before it shades, so whatever is hidden
    // behind nearer surfaces (most of the world behind the first-person gun) costs almost nothing.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Item& a, const Item& c) { return a.distance < c.distance; });
    // Blending depends on order, so far surfaces must already be in the picture when nearer ones
    // are laid over them.
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Item& a, const Item& c) { return a.distance > c.distance; });

    // Draws one item; the caller sets culling and blending.
    auto draw = [&](const Item& item, bool outline) {
        MeshRenderer& mr = *item.renderer;
        const Material& m = *item.material;
        const Mesh& mesh = *mr.mesh();
        // The product decides: "AlphaClip" 0.5 with "_ClipIntensity" 2 reaches 1 and the item is
        // skipped, outline included.
        const float clip = m.getFloat("AlphaClip", 0.0f) * m.getFloat("_ClipIntensity", 1.0f);
        if (clip >= 1.0f) return;  // clipped away entirely
        const int bits = (mr.skinned() ? Backend::skinnedBit : 0) | (outline ? Backend::outlineBit : 0) |
                         (clip > 0.0f ? Backend::dissolveBit : 0) |
                         (mr.skinned() && mesh.rigidSkin() ? Backend::rigidBit : 0);
        gl::Program& lit = useLit(bits);
        if (mr.skinned()) {
            // The cast holds as long as skinned() returns true for SkinnedMeshRenderer objects
            // alone.
            static_cast<const SkinnedMeshRenderer&>(mr).skinMatrices(b.bones);
            lit.setArray("uBones", b.bones.data(), static_cast<int>(b.bones.size()));
        } else {
            const glm::mat4& model = mr.gameObject()->drawnToWorld();
            lit.set("uModel", model);
            // The inverse transpose keeps normals perpendicular to the surface under uneven scale.
            lit.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
        }
        // Set for each item, because the program still holds the previous item's value.
        lit.set("uAlpha", m.getFloat("_Alpha", 1.0f));
        if (clip > 0.0f) {
            lit.set("uAlphaClip", m.getFloat("AlphaClip", 0.0f));
            lit.set("uClipIntensity", m.getFloat("_ClipIntensity", 1.0f));
        }
        if (outline) {
            lit.set("uOutlineWidth", m.getFloat("_OutlineWidth", 0.0f));
            lit.set("uOutlineColor", m.getColor("_OutlineColor", glm::vec4(0)));
        } else {
            lit.set("uBaseColor", m.getColor("_BaseColor", glm::vec4(1)));
            lit.set("uEmission", m.getFloat("_Emission", 0.0f));
        }
        gl::bindMesh(mesh);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
        ++_stats.drawCalls;
        _stats.triangles += mesh.triangleCount();
    };
    auto hasOutline = [](const Material& m) {
        return m.getFloat("_OutlineWidth", 0.0f) > 0.0f && m.getColor("_OutlineColor", glm::vec4(0)).a > 0.0f;
    };

    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    for (const Item& item : opaque)
        draw(item, false);
    // Outline hulls: the back faces of the pushed-out surface show only around the silhouette.
    glCullFace(GL_FRONT);
    // Blended surfaces get no outline, as this loop runs over the opaque list.
    for (const Item& item : opaque)
        if (hasOutline(*item.material)) draw(item, true);
    glCullFace(GL_BACK);

    // The horizon's height on screen: where a far point straight ahead, level with the eye, projects.
    float horizon = -1.0f;
    {
        const glm::vec3 f = camera.gameObject()->forward();
        glm::vec3 flat(f.x, 0, f.z);
        if (glm::length(flat) > 1e-3f) {
            flat = glm::normalize(flat);
            const glm::vec3 side = glm::cross(kUp, flat);
            float lowest = 2.0f;
            for (float reach : {-4.0f, 4.0f}) {  // both screen edges, in case the camera rolls
                // Because these points are offsets from the eye, their distance cancels in y / w,
                // and the half far plane factor does not affect the result.
                const glm::vec4 clipPoint =
                    viewProjection * glm::vec4(eye + (flat + side * reach) * camera.farClipPlane() * 0.5f, 1);
                if (clipPoint.w > 0) lowest = std::min(lowest, clipPoint.y / clipPoint.w);
            }
            // Starting 0.02 lower, 1% of the picture's height, overlaps the horizon: 0.3 gives
            // 0.28. A value of 1.2 clamps to 1, which skips the sky below.
            horizon = lowest > 1.5f ? -1.0f : std::clamp(lowest - 0.02f, -1.0f, 1.0f);
        } else {
            horizon = f.y < 0 ? 1.0f : -1.0f;  // straight down: no sky; straight up: all sky
        }
    }
    if (camera.clearFlags() == CameraClear::sky && horizon < 1.0f) {
        // The depth test stays on, so geometry hides the sky, but the sky writes no depth that
        // could reject the blended surfaces after it.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        b.sky.use();
        b.sky.set("uInverseViewProjection", glm::inverse(viewProjection));
        b.sky.set("uZenith", settings.skyZenith);
        b.sky.set("uHorizon", settings.skyHorizon);
        b.sky.set("uBottom", horizon);
        glBindVertexArray(b.emptyVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++_stats.drawCalls;
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        // The sky program is bound now. Without this reset useLit could return early and a blended
        // item would draw with the wrong program.
        currentVariant = -1;
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Item& item : blended)
        draw(item, false);

    // Decals and particles.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    gl::Program& sprite = b.sprite;
    // currentVariant is not reset here because no lit draw follows; one added below would need
    // that.
    sprite.use();
    sprite.set("uViewProjection", viewProjection);
    sprite.set("uCameraPosition", eye);
    sprite.set("uFog", settings.fog ? 1 : 0);
    sprite.set("uFogColor", settings.fogColor);
    sprite.set("uFogStart", settings.fogStart);
    sprite.set("uFogEnd", settings.fogEnd);

    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls decals toward the viewer in depth, so they win against the surface they lie on at
    // grazing angles too.
    glPolygonOffset(-2.0f, -4.0f);
    sprite.set("uSoftness", 0.35f);
    for (Decal* d : RenderRegistry::instance().decals.items()) {
        const GameObject* o = d->gameObject();
        if (!(mask & layers::bit(o->layer()))) continue;
        glm::vec4 c = d->color();
        c.a *= d->opacity();
        // quad takes half extents, so the default size of 0.12 gives 0.06 each way.
        const float half = d->size() * 0.5f;
        const glm::quat turn = o->drawnRotation();
        // Lifts the mark 2 mm off the surface along its forward.
        b.quad(o->drawnPosition() + turn * kForward * 0.002f, turn * kRight * half, turn * kUp * half, c);
    }
    // Flushed here so that the polygon offset and this softness reach the decals alone.
    b.flushSprites(_stats);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The rows of the view matrix's rotation are the camera's axes in world space; quads built on
    // them face the camera.
    const glm::vec3 camRight(view[0][0], view[1][0], view[2][0]), camUp(view[0][1], view[1][1], view[2][1]);
    for (int pass = 0; pass < 2; ++pass) {  // blended smoke first, then additive flashes and sparks
        // Particles are not sorted. Additive ones need no order, since sums come out the same
        // either way, and they go last so that smoke does not dim them.
        const bool additive = pass == 1;
        if (additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        sprite.set("uSoftness", additive ? 0.8f : 1.0f);
        for (ParticleEmitter* e : RenderRegistry::instance().emitters.items()) {
            if (e->settings().additive != additive || !(mask & layers::bit(e->gameObject()->layer())))
                continue;
            for (const Particle& p : e->particles()) {
                const float half = p.size(e->settings()) * 0.5f;
                b.quad(p.position, camRight * half, camUp * half, p.color(e->settings()));
            }
        }
        // Each pass has its own blend mode and softness, so its quads must be drawn before the
        // next pass begins.
        b.flushSprites(_stats);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    // An index buffer bound later would otherwise be recorded in the vertex array left bound here.
    glBindVertexArray(0);
}

}  // namespace zt
