#include "match/ArenaBlock.h"

namespace zt {

namespace {

void addTriangle(std::vector<ArenaBlock::Triangle>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    out.push_back({a, b, c, glm::normalize(glm::cross(b - a, c - a))});
}

/// A planar quad a-b-c-d, listed so that cross(b - a, c - a) points outward.
void addQuad(std::vector<ArenaBlock::Triangle>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    addTriangle(out, a, b, c);
    addTriangle(out, a, c, d);
}

}  // namespace

std::vector<ArenaBlock::Triangle> ArenaBlock::localTriangles(Shape shape, glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    std::vector<Triangle> out;
    if (shape == Shape::box) {
        out.reserve(12);
        // Corners: x, y, z each -h or +h.
        const glm::vec3 p000{-h.x, -h.y, -h.z}, p100{h.x, -h.y, -h.z}, p010{-h.x, h.y, -h.z},
            p110{h.x, h.y, -h.z};
        const glm::vec3 p001{-h.x, -h.y, h.z}, p101{h.x, -h.y, h.z}, p011{-h.x, h.y, h.z},
            p111{h.x, h.y, h.z};
        addQuad(out, p010, p011, p111, p110);  // top (+Y)
        addQuad(out, p000, p100, p101, p001);  // bottom (-Y)
        addQuad(out, p100, p110, p111, p101);  // right (+X)
        addQuad(out, p000, p001, p011, p010);  // left (-X)
        addQuad(out, p001, p101, p111, p011);  // front (+Z)
        addQuad(out, p000, p010, p110, p100);  // back (-Z)
        return out;
    }
    out.reserve(8);
    // The wedge: bottom edge of the slope at z = -h.z, top edge at z = +h.z, y from -h.y to +h.y.
    const glm::vec3 lowLeft{-h.x, -h.y, -h.z}, lowRight{h.x, -h.y, -h.z};
    const glm::vec3 backLeft{-h.x, -h.y, h.z}, backRight{h.x, -h.y, h.z};
    const glm::vec3 topLeft{-h.x, h.y, h.z}, topRight{h.x, h.y, h.z};
    addQuad(out, lowLeft, topLeft, topRight, lowRight);    // slope (normal up and toward -Z)
    addQuad(out, lowLeft, lowRight, backRight, backLeft);  // bottom (-Y)
    addQuad(out, backLeft, backRight, topRight, topLeft);  // back wall (+Z)
    addTriangle(out, lowRight, topRight, backRight);       // right side (+X)
    addTriangle(out, lowLeft, backLeft, topLeft);          // left side (-X)
    return out;
}

}  // namespace zt
