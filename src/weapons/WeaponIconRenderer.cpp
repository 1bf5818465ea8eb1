/*
 * Draws a gun mesh from the side into a small RGBA picture on the CPU. renderWeaponIcon fits the
 * mesh's bounds into a canvas larger than the icon, and fill rasterises each triangle with a depth
 * test. The covered pixels then give the silhouette a rim, and the canvas is averaged down to the
 * icon's size. The order matters: the rim needs the finished coverage, and averaging last smooths
 * the rim as well.
 */
#include "weapons/WeaponIconRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zt {

namespace {

// Canvas pixels per icon pixel along each axis, so every icon pixel averages 2 x 2 = 4 samples.
constexpr int kSupersample = 2;
// Kept free on each side, leaving 88% of the width and height for the gun; the rim grows into this
// space.
constexpr float kMarginFraction = 0.06f;

// An alpha of 0 marks a pixel nothing has covered, and a depth of minus infinity lets the first
// triangle there win.
struct Canvas {
    int w, h;
    std::vector<glm::vec4> color;
    std::vector<float> depth;
    Canvas(int width, int height)
        : w(width),
          h(height),
          color(static_cast<std::size_t>(width * height), glm::vec4(0)),
          depth(static_cast<std::size_t>(width * height), -std::numeric_limits<float>::infinity()) {}
    std::size_t at(int x, int y) const { return static_cast<std::size_t>(y * w + x); }
};

// Twice the signed area of the triangle a, b, p; the sign tells on which side of the line a-b the
// point lies.
float edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

/// Fills one triangle (screen points with depth in z; nearer is larger) with a flat colour.
void fill(Canvas& c, glm::vec3 a, glm::vec3 b, glm::vec3 d, glm::vec4 colour) {
    const float area = edge(a, b, d);
    // A triangle seen edge-on has almost no area, and the weights below divide by it.
    if (std::abs(area) < 1e-6f) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, d.x}))));
    const int x1 = std::min(c.w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, d.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, d.y}))));
    const int y1 = std::min(c.h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, d.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Dividing by the signed area cancels the winding, so triangles facing either way are
            // filled and depth alone decides what shows. The three weights add up to 1.
            const float w0 = edge(b, d, p) / area, w1 = edge(d, a, p) / area, w2 = edge(a, b, p) / area;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * a.z + w1 * b.z + w2 * d.z;
            const std::size_t i = c.at(x, y);
            // At equal depth the triangle drawn first stays.
            if (z <= c.depth[i]) continue;
            c.depth[i] = z;
            c.color[i] = colour;
        }
}

}  // namespace

ui::TexturePtr renderWeaponIcon(const Mesh& mesh, glm::vec4 tint, int width, int height) {
    width = std::max(width, 8);
    height = std::max(height, 8);
    Canvas big(width * kSupersample, height * kSupersample);

    // Side view: screen x follows the barrel (+z), screen y is up (+y), depth is +x (the viewer's side).
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vertex& v : mesh.vertices) {
        lo = glm::min(lo, glm::vec2(v.position.z, v.position.y));
        hi = glm::max(hi, glm::vec2(v.position.z, v.position.y));
    }
    // Keeps the divisions below from hitting zero for a flat mesh. A mesh without vertices has a
    // negative extent and ends up here too, giving a fully transparent icon.
    const glm::vec2 extent = glm::max(hi - lo, glm::vec2(1e-4f));
    const float usableW = static_cast<float>(big.w) * (1 - 2 * kMarginFraction);
    const float usableH = static_cast<float>(big.h) * (1 - 2 * kMarginFraction);
    // The tighter axis sets one scale for both, so the gun keeps its proportions. On a 512 x 256
    // canvas a 2 x 0.5 gun gets min(225.28, 450.56) = 225.28.
    const float scale = std::min(usableW / extent.x, usableH / extent.y);
    // Puts the centre of the mesh's bounds at the centre of the canvas.
    const glm::vec2 offset = glm::vec2(big.w, big.h) * 0.5f - (lo + hi) * 0.5f * scale;
    auto project = [&](glm::vec3 p) {
        // Rows of the picture run from the top, so up is toward smaller y.
        return glm::vec3(p.z * scale + offset.x, static_cast<float>(big.h) - (p.y * scale + offset.y), p.x);
    };

    const glm::vec3 light = glm::normalize(glm::vec3(0.6f, 0.8f, -0.3f));
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[t]];
        const Vertex& b = mesh.vertices[mesh.indices[t + 1]];
        const Vertex& d = mesh.vertices[mesh.indices[t + 2]];
        // Brightness runs from 0.5 facing away from the light to 1 facing it. The first vertex's
        // normal and colour stand for the whole triangle.
        const float lit = 0.5f + 0.5f * std::max(0.0f, glm::dot(glm::normalize(a.normal), light));
        glm::vec4 colour = a.color * tint;
        // Alpha is forced to 1 whatever the tint says, since the coverage test below reads it.
        colour = glm::vec4(glm::vec3(colour) * lit, 1.0f);
        fill(big, project(a.position), project(b.position), project(d.position), colour);
    }

    // A light rim around the silhouette: the coverage grown by a few pixels (two separable passes).
    const glm::vec4 rim(0.92f, 0.92f, 0.88f, 1.0f);
    // 4 canvas pixels, which is 2 pixels in the finished icon.
    const int r = kSupersample * 2;
    std::vector<uint8_t> covered(big.color.size()), grownX(big.color.size()), grown(big.color.size());
    for (std::size_t i = 0; i < covered.size(); ++i)
        covered[i] = big.color[i].a > 0 ? 1 : 0;
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) {
            uint8_t any = 0;
            for (int dx = std::max(0, x - r); dx <= std::min(big.w - 1, x + r) && !any; ++dx)
                any = covered[big.at(dx, y)];
            grownX[big.at(x, y)] = any;
        }
    // Works on the result of the horizontal pass, so the two together cover a 9 x 9 square with 9
    // + 9 reads at most instead of 81.
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) {
            uint8_t any = 0;
            for (int dy = std::max(0, y - r); dy <= std::min(big.h - 1, y + r) && !any; ++dy)
                any = grownX[big.at(x, dy)];
            grown[big.at(x, y)] = any;
        }
    std::vector<glm::vec4> rimmed = big.color;
    for (std::size_t i = 0; i < rimmed.size(); ++i)
        if (!covered[i] && grown[i]) rimmed[i] = rim;

    std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            glm::vec4 sum(0);
            for (int sy = 0; sy < kSupersample; ++sy)
                for (int sx = 0; sx < kSupersample; ++sx) {
                    const glm::vec4 c = rimmed[big.at(x * kSupersample + sx, y * kSupersample + sy)];
                    sum += glm::vec4(glm::vec3(c) * c.a, c.a);  // premultiplied for the average
                }
            sum /= static_cast<float>(kSupersample * kSupersample);
            // Dividing the alpha back out keeps edges from darkening: with one covered sample in
            // four, the colour stays that sample's own and only alpha drops, to 0.25, stored as
            // 64.
            const glm::vec3 rgb = sum.a > 0 ? glm::vec3(sum) / sum.a : glm::vec3(0);
            const std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
            for (int k = 0; k < 3; ++k)
                pixels[i + static_cast<std::size_t>(k)] =
                    static_cast<uint8_t>(std::clamp(rgb[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            pixels[i + 3] = static_cast<uint8_t>(std::clamp(sum.a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return ui::Texture::fromRgba(width, height, std::move(pixels));
}

}  // namespace zt
