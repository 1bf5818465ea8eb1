/*
 * Draws UI meshes with two shader programs, one vertex array and one streamed vertex buffer, and
 * uploads a texture when its version differs from the one last sent. A pass runs begin, then draw
 * and coverDepth as needed, then end. begin makes the GPU objects for a new context and sets the
 * state the draws rely on: vertex array, buffer, blending and texture unit 0. The context
 * generation stored with the objects decides whether their names are still usable, may be deleted
 * or must simply be forgotten.
 */
#include "platform/ui/UiRenderer.h"

#include <SDL.h>
#include "platform/render/gl/GlApi.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Window.h"
#include "platform/render/gl/ShaderBuild.h"
#include "platform/render/gl/ShaderDialect.h"

namespace zt::ui {

namespace {

// Both programs link this vertex shader, so attribute locations 0, 1 and 2 fit the single vertex
// array set up in ensureObjects.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// Mode 0: texture x colour; mode 1: colour with the texture's red channel as coverage (glyphs).
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;
out vec4 fragColor;
void main() {
    if (uMode == 1)
        fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
    else
        fragColor = texture(uTex, vUv) * vColor;
}
)";

// The copied backdrop blurred (a 9x9 Gaussian spread over uRadius pixels) x colour x uAlpha. A program
// of its own: software GL pays for the loop in every fragment of a shared shader.
const char* kBlurFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec2 uViewport;
uniform float uRadius;
uniform float uAlpha;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uViewport;
    vec2 stepUv = vec2(uRadius / 4.0) / uViewport;
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int y = -4; y <= 4; ++y) {
        for (int x = -4; x <= 4; ++x) {
            float w = exp(-float(x * x + y * y) / 12.5);
            sum += texture(uTex, uv + vec2(x, y) * stepUv).rgb * w;
            weight += w;
        }
    }
    fragColor = vec4(sum / weight * vColor.rgb, vColor.a * uAlpha);
}
)";

/// The UI's program with `fragmentSource`, or 0 after logging why it cannot be built.
unsigned link(const char* name, const char* fragmentSource) {
    const Result<unsigned> program = gl::linkProgram(
        name, gl::compileShader(GL_VERTEX_SHADER, gl::forContext(kVertex), "ui.vert"),
        gl::compileShader(GL_FRAGMENT_SHADER, gl::forContext(fragmentSource), std::string(name) + ".frag"));
    if (!program) {
        log::error("the UI cannot be drawn: {}", program.error());
        return 0;
    }
    return program.value();
}

}  // namespace

// Pixel (0, 0) lands on clip (-1, -1) and (width, height) on (1, 1); z = 0 falls in the middle of
// the depth range.
glm::mat4 UiRenderer::screenProjection(int width, int height) {
    // Depth is not tested for screen canvases; a wide z range keeps rotated elements from clipping.
    return glm::orthoLH_NO(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100000.0f,
                           100000.0f);
}

UiRenderer::~UiRenderer() {
    // Without a matching generation and a current context the names are dropped with no GL call,
    // since the same numbers could belong to another context's objects.
    releaseObjects(_generation != 0 && _generation == Window::contextGeneration() &&
                   SDL_GL_GetCurrentContext());
}

void UiRenderer::releaseObjects(bool deleteThem) {
    if (deleteThem) {
        for (auto& [key, t] : _textures)
            glDeleteTextures(1, &t.name);
        if (_backdrop) glDeleteTextures(1, &_backdrop);
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_vao) glDeleteVertexArrays(1, &_vao);
        if (_program) glDeleteProgram(_program);
        if (_blurProgram) glDeleteProgram(_blurProgram);
    }
    _textures.clear();
    _backdrop = _vbo = _vao = _program = _blurProgram = 0;
    // A zero size makes copyBackdrop allocate storage again; a new backdrop texture starts with
    // none.
    _backdropWidth = _backdropHeight = 0;
    _generation = 0;
    _broken = false;
}

bool UiRenderer::ensureObjects() {
    const uint64_t generation = Window::contextGeneration();
    if (generation == 0 && !SDL_GL_GetCurrentContext()) return false;
    // Same context as last time: answer from what was built, or failed, there.
    if (_generation == generation && (_program || _broken)) return _program != 0;
    // A new context: the old names mean nothing there.
    releaseObjects(false);
    _program = link("ui", kFragment);
    _blurProgram = link("ui-blur", kBlurFragment);
    // Either failure stops the whole UI, so a program that did link is deleted as well.
    if (!_program || !_blurProgram) {
        // Logged once; the UI stays undrawn in this context rather than retrying every frame.
        if (_program) glDeleteProgram(_program);
        if (_blurProgram) glDeleteProgram(_blurProgram);
        _program = _blurProgram = 0;
        // Stored together with _broken because the early return above checks both; a new
        // generation gets a fresh try.
        _generation = generation;
        _broken = true;
        return false;
    }
    _broken = false;
    _uMvp = glGetUniformLocation(_program, "uMvp");
    _uTex = glGetUniformLocation(_program, "uTex");
    _uMode = glGetUniformLocation(_program, "uMode");
    _uBlurMvp = glGetUniformLocation(_blurProgram, "uMvp");
    _uBlurTex = glGetUniformLocation(_blurProgram, "uTex");
    _uViewport = glGetUniformLocation(_blurProgram, "uViewport");
    _uRadius = glGetUniformLocation(_blurProgram, "uRadius");
    _uAlpha = glGetUniformLocation(_blurProgram, "uAlpha");

    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    // glVertexAttribPointer records the buffer bound at that moment, so this bind must come before
    // the attribute setup. Later uploads refill the same buffer name and the recorded pointers
    // stay valid.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    _generation = generation;
    return true;
}

// Leaves the texture bound to the active unit, which is what draw and coverDepth call it for; both
// ignore the returned name.
unsigned UiRenderer::textureFor(const TexturePtr& texture) {
    auto& entry = _textures[texture.get()];
    // An empty weak_ptr counts as expired too, so the name tells a stale entry from one just added
    // to the map.
    if (entry.owner.expired() && entry.name) {
        // The address was reused by a new texture.
        glDeleteTextures(1, &entry.name);
        entry = {};
    }
    if (!entry.name) {
        glGenTextures(1, &entry.name);
        entry.owner = texture;
        // Textures start at version 1, so 0 forces an upload on first use.
        entry.version = 0;
    }
    glBindTexture(GL_TEXTURE_2D, entry.name);
    if (entry.version != texture->version()) {
        const bool alpha = texture->format() == Texture::Format::alpha8;
        // Rows are packed without padding. The default alignment of 4 would misread one-byte
        // pixels at a width such as 5.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // alpha8 data goes into the red channel, which is where the fragment shader's mode 1 reads
        // coverage.
        glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, texture->width(), texture->height(), 0,
                     alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels().data());
        const GLint filter = texture->linearFilter() ? GL_LINEAR : GL_NEAREST;
        // No mipmaps are made, and the default minifying filter needs them; without this line the
        // texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        entry.version = texture->version();
    }
    return entry.name;
}

bool UiRenderer::begin(const OverlayContext& context) {
    if (!ensureObjects()) return false;
    _width = context.framebufferWidth;
    _height = context.framebufferHeight;
    // Textures whose last owner is gone leave the GPU too.
    for (auto it = _textures.begin(); it != _textures.end();) {
        // Dropping the last reference makes no GL call by itself; the GPU copy waits for the next
        // begin, when the context is current.
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    glViewport(0, 0, _width, _height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to a program, so each program must be current while its own are set. These
    // values hold for the whole pass.
    glUseProgram(_blurProgram);
    glUniform1i(_uBlurTex, 0);
    glUniform2f(_uViewport, static_cast<float>(_width), static_cast<float>(_height));
    glUseProgram(_program);
    glUniform1i(_uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    return true;
}

void UiRenderer::copyBackdrop() {
    if (!_backdrop) glGenTextures(1, &_backdrop);
    glBindTexture(GL_TEXTURE_2D, _backdrop);
    if (_backdropWidth != _width || _backdropHeight != _height) {
        // RGB, which every screen has: a copy into RGBA from a screen without alpha (a WebGL canvas) is
        // refused by GL ES, and the blur would show the texture's black. The blur reads only colour.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, _width, _height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        _backdropWidth = _width;
        _backdropHeight = _height;
    }
    // Reads the framebuffer as it stands now, including UI drawn earlier in the pass. The copy
    // keeps pixel positions, so the blur shader can look it up by gl_FragCoord / uViewport.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, _width, _height);
}

void UiRenderer::draw(const MeshBuilder& mesh, const glm::mat4& viewProjection, bool worldSpace) {
    if (mesh.vertices.empty()) return;
    // Replaces the buffer's contents and relies on begin having left _vbo bound.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(UiVertex)),
                 mesh.vertices.data(), GL_STREAM_DRAW);
    // Both programs get the matrix because a mesh can switch between them from batch to batch.
    glUseProgram(_blurProgram);
    glUniformMatrix4fv(_uBlurMvp, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUseProgram(_program);
    glUniformMatrix4fv(_uMvp, 1, GL_FALSE, glm::value_ptr(viewProjection));
    if (worldSpace) {
        // Floating labels hide behind nearer geometry but leave the depth buffer alone.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    }
    for (const DrawBatch& b : mesh.batches) {
        if (b.count == 0) continue;
        if (b.mode == DrawMode::backdropBlur) {
            // Taken again for each blur batch so that it shows the batches before it. It also
            // leaves the backdrop bound to unit 0, where the blur samples.
            copyBackdrop();
            glUseProgram(_blurProgram);
            // The shader steps uRadius / 4 pixels between samples and takes four to each side, so
            // the fallback of 4 reaches 4 pixels out in steps of 1.
            glUniform1f(_uRadius, b.material ? b.material->getFloat("_Radius", 4.0f) : 4.0f);
            glUniform1f(_uAlpha, b.material ? b.material->getFloat("_Alpha", 1.0f) : 1.0f);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            glUseProgram(_program);
            continue;
        }
        // Binds on each batch, since a blur batch may have left the backdrop bound. White stands
        // in for no texture and lets the vertex colour through unchanged.
        textureFor(b.texture ? b.texture : Texture::white());
        glUniform1i(_uMode, b.mode == DrawMode::alphaMask ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    // Back to the state from begin, which the next screen canvas expects. The depth mask also
    // governs depth clears, so it must not stay off.
    if (worldSpace) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
}

void UiRenderer::coverDepth(const std::vector<glm::vec4>& rects, const glm::mat4& screenProjection) {
    if (rects.empty()) return;
    // At the near end of the screen projection's depth range: window depth 0.
    constexpr float nearZ = -99990.0f;
    std::vector<UiVertex> quads;
    quads.reserve(rects.size() * 6);
    for (const glm::vec4& r : rects) {
        // Each rectangle is x, y, width, height and becomes the triangles abc and acd. nearZ lies
        // 10 units inside the near plane, so the quads are not clipped away.
        const glm::vec3 a(r.x, r.y, nearZ), b(r.x + r.z, r.y, nearZ), c(r.x + r.z, r.y + r.w, nearZ),
            d(r.x, r.y + r.w, nearZ);
        for (const glm::vec3& p : {a, b, c, a, c, d})
            quads.push_back(UiVertex{p, {0, 0}, {1, 1, 1, 1}});
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(UiVertex)), quads.data(),
                 GL_STREAM_DRAW);
    glUseProgram(_program);
    glUniformMatrix4fv(_uMvp, 1, GL_FALSE, glm::value_ptr(screenProjection));
    textureFor(Texture::white());
    glUniform1i(_uMode, 0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Depth is written only while the depth test is enabled, so it is turned on with GL_ALWAYS,
    // which lets the quads through whatever is already there.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void UiRenderer::end() {
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Sets colour and alpha factors alike, which undoes the separate alpha ones from begin;
    // blending itself stays enabled.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace zt::ui
