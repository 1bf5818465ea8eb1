/*
 * Fills one mesh-to-world matrix per bone slot, taking the longer of the bone and bindpose lists.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace zt {

void SkinnedMeshRenderer::skinMatrices(std::vector<glm::mat4>& out) const {
    const Mesh* m = mesh().get();
    const std::size_t count = std::min(maxBones, std::max(_bones.size(), m ? m->bindposes.size() : 0));
    // With 2 bones and 5 bindposes, slots 2 to 4 keep this matrix.
    out.assign(count, gameObject()->drawnToWorld());
    for (std::size_t i = 0; i < count && i < _bones.size(); ++i) {
        const GameObject* bone = _bones[i].get();
        if (!bone) continue;
        const glm::mat4 bind = m && i < m->bindposes.size() ? m->bindposes[i] : glm::mat4(1);
        out[i] = bone->drawnToWorld() * bind;
    }
}

}  // namespace zt
