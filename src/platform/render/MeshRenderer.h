#pragma once
// Draws a mesh with one or more materials at its object's pose. Whether it draws is the component's
// enabled flag (and its object being active). The first call to material() or materials() gives this
// renderer its own copies of the shared materials; changes to them never reach other renderers.
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace zt {

class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material);

    const MeshPtr& mesh() const { return _mesh; }
    void mesh(MeshPtr value) { _mesh = std::move(value); }

    /// The shared material of slot 0 (or null).
    const MaterialPtr& sharedMaterial() const;
    void sharedMaterial(MaterialPtr value);
    const std::vector<MaterialPtr>& sharedMaterials() const { return _materials; }
    void sharedMaterials(std::vector<MaterialPtr> value);

    /// This renderer's own instance of slot 0, copied from the shared one on first use.
    Material& material();
    /// This renderer's own instances of every slot (copies made on first use).
    std::vector<Material*> materials();
    bool hasOwnMaterials() const { return _ownMaterials; }

    /// Skinned renderers override this to bind their bones.
    virtual bool skinned() const { return false; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void makeOwnMaterials();
    MeshPtr _mesh;
    std::vector<MaterialPtr> _materials;
    bool _ownMaterials = false;
};

}  // namespace zt
