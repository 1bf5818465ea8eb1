#pragma once
// Triangle meshes on the CPU side. A mesh is shared (std::shared_ptr) by every renderer that draws it;
// the GPU copy is made by the renderer backend the first time it is drawn and whenever `version` grows,
// so building and editing meshes never needs a GL context.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace zt {

struct Vertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
    glm::vec4 color{1};        ///< multiplied by the material's "_BaseColor"
    glm::vec4 boneIndices{0};  ///< up to four bones, as indices into the skinned renderer's bone array
    glm::vec4 boneWeights{1, 0, 0, 0};
    /// Direction the outline pass pushes the vertex along: the normal averaged over every vertex at the
    /// same position, so that a flat-shaded hull stays closed at its corners.
    glm::vec3 outlineNormal{0, 1, 0};
};

/// Axis-aligned box around a mesh in its own space (physics has its own world-space zt::Bounds).
struct MeshBounds {
    glm::vec3 min{0};
    glm::vec3 max{0};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

/// Backend-owned GPU buffers of one mesh (ids are 0 until first drawn).
struct GpuMeshHandle {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint64_t uploadedVersion = 0;
    uint64_t context = 0;  ///< the GL context generation the buffers belong to
    GpuMeshHandle() = default;
    GpuMeshHandle(const GpuMeshHandle&) = delete;
    GpuMeshHandle& operator=(const GpuMeshHandle&) = delete;
    ~GpuMeshHandle();
};

class Mesh {
  public:
    explicit Mesh(std::string name = "Mesh") : _name(std::move(name)) {}

    const std::string& name() const { return _name; }
    void name(std::string value) { _name = std::move(value); }

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  ///< triangle list
    /// Inverse bind matrices, one per bone slot of a skinned renderer: mesh space to the bone's space in
    /// the pose the mesh was built in.
    std::vector<glm::mat4> bindposes;

    /// Call after editing vertices or indices, so the GPU copy is refreshed.
    void markChanged() {
        ++_version;
        _boundsValid = false;
    }
    uint64_t version() const { return _version; }
    MeshBounds bounds() const;
    std::size_t triangleCount() const { return indices.size() / 3; }
    /// Every vertex follows a single bone with full weight (rigid skinning: a cheaper shader path).
    bool rigidSkin() const;
    /// Recomputes every vertex's outline normal from the normals of the vertices that share its position.
    void computeOutlineNormals();

    GpuMeshHandle& gpu() const { return _gpu; }

  private:
    std::string _name;
    uint64_t _version = 1;
    mutable MeshBounds _bounds;
    mutable bool _boundsValid = false;
    mutable uint64_t _rigidVersion = 0;
    mutable bool _rigid = false;
    mutable GpuMeshHandle _gpu;
};

using MeshPtr = std::shared_ptr<Mesh>;

/// Appends flat-shaded low-poly shapes to a mesh. Every shape takes a transform (shape space to mesh
/// space), a vertex colour and the bone it is rigidly bound to.
class MeshBuilder {
  public:
    explicit MeshBuilder(Mesh& mesh) : _mesh(mesh) {}

    MeshBuilder& color(glm::vec4 value) {
        _color = value;
        return *this;
    }
    MeshBuilder& bone(int index) {
        _bone = index;
        return *this;
    }

    /// Axis-aligned box of `size` centred on the origin of `transform`.
    MeshBuilder& box(const glm::mat4& transform, glm::vec3 size);
    MeshBuilder& box(glm::vec3 center, glm::vec3 size);
    /// A ramp: a box of `size` whose top face slopes from full height at -z to zero at +z.
    MeshBuilder& wedge(const glm::mat4& transform, glm::vec3 size);
    /// A cylinder along +z, `segments` sides, centred on the origin of `transform`.
    MeshBuilder& cylinder(const glm::mat4& transform, float radius, float length, int segments = 8);
    /// A single quad in the XY plane facing -z (toward a viewer in front of it), centred.
    MeshBuilder& quad(const glm::mat4& transform, glm::vec2 size);
    /// Appends another mesh's triangles through `transform` (its bone data is kept).
    MeshBuilder& append(const Mesh& other, const glm::mat4& transform, bool keepColor = true);

    /// A triangle with its own flat normal, wound so that (b-a)x(c-a) points out of the front face.
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);
    void quadFace(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d);

  private:
    Mesh& _mesh;
    glm::vec4 _color{1};
    int _bone = 0;
};

}  // namespace zt
