#pragma once
// Uploads a Mesh's vertices and indices to GL buffers (again whenever the mesh's version grows) and binds
// its vertex array. GL context required.
#include "platform/render/Mesh.h"

namespace zt::gl {

/// Binds the mesh's vertex array, uploading it first if needed.
void bindMesh(const Mesh& mesh);

}  // namespace zt::gl
