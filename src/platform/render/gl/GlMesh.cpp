/*
 * Keeps the GPU copy of a mesh in step with its CPU data. Binding creates the GL objects on first
 * use, uploads again when the recorded version differs from the mesh's, and leaves the vertex
 * array bound for the draw that follows. Binding and destruction both compare context generations,
 * so names from a dead context are neither drawn nor deleted.
 */
#include "platform/render/gl/GlMesh.h"

#include "platform/render/gl/GlApi.h"

#include <cstddef>

#include "platform/render/Window.h"

namespace zt {

GpuMeshHandle::~GpuMeshHandle() {
    // Only while the context that made the buffers is alive; otherwise they went with it.
    if (vao == 0 || context != Window::contextGeneration()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
}

namespace gl {

namespace {
// The bound vertex array records whichever buffer is on GL_ARRAY_BUFFER at this call, so both must
// be bound first.
void attribute(GLuint index, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));  // NOLINT: GL takes offsets as pointers
}
}  // namespace

void bindMesh(const Mesh& mesh) {
    GpuMeshHandle& g = mesh.gpu();
    const uint64_t context = Window::contextGeneration();
    // Zeroed without deleting, because the old names could match live objects in the new context.
    if (g.vao != 0 && g.context != context) g.vao = g.vbo = g.ibo = 0;  // made in a context that is gone
    if (g.vao == 0) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        g.context = context;
        g.uploadedVersion = 0;
    }
    glBindVertexArray(g.vao);
    if (g.uploadedVersion != mesh.version()) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        // This binding is stored in the vertex array, so glBindVertexArray has to come earlier.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        attribute(0, 3, offsetof(Vertex, position));
        attribute(1, 3, offsetof(Vertex, normal));
        attribute(2, 4, offsetof(Vertex, color));
        attribute(3, 4, offsetof(Vertex, boneIndices));
        attribute(4, 4, offsetof(Vertex, boneWeights));
        attribute(5, 3, offsetof(Vertex, outlineNormal));
        g.uploadedVersion = mesh.version();
    }
}

}  // namespace gl
}  // namespace zt
