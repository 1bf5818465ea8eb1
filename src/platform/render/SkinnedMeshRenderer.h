#pragma once
// A mesh deformed by bones: scene objects whose world poses move the vertices bound to them. Each vertex
// names up to four slots of the bone array; slot i maps mesh space to world space by
// bones[i].localToWorld * mesh.bindposes[i]. An empty slot (or a destroyed bone) follows the renderer's
// own object instead, so a gun mesh that has not been bound to a rig still draws where its object is.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace zt {

class SkinnedMeshRenderer : public MeshRenderer {
  public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(MeshPtr mesh, MaterialPtr material)
        : MeshRenderer(std::move(mesh), std::move(material)) {}

    /// The bone array (read and assign). Entries may be empty.
    const std::vector<Handle<GameObject>>& bones() const { return _bones; }
    void bones(std::vector<Handle<GameObject>> value) { _bones = std::move(value); }
    /// The bone the mesh's bounds are measured from.
    Handle<GameObject> rootBone() const { return _rootBone; }
    void rootBone(Handle<GameObject> value) { _rootBone = value; }

    bool skinned() const override { return true; }
    /// Most bone slots a skinned mesh may use (the shader's matrix array).
    static constexpr std::size_t maxBones = 48;

    /// Mesh-to-world matrix of every slot in the current drawn pose (GameObject::drawnToWorld).
    void skinMatrices(std::vector<glm::mat4>& out) const;

  private:
    std::vector<Handle<GameObject>> _bones;
    Handle<GameObject> _rootBone;
};

}  // namespace zt
