/*
 * Holds a renderer's mesh and material slots and turns shared materials into private copies on
 * demand. Assigning shared materials clears the own flag, so the next material() or materials()
 * call clones again; between assignments the same copies are returned. Enabling and disabling only
 * enters the renderer in the registry or takes it out.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderRegistry.h"

namespace zt {

namespace {
// sharedMaterial() returns a reference, so an empty slot list needs a null pointer that outlives
// the call.
const MaterialPtr kNoMaterial;
}

MeshRenderer::MeshRenderer(MeshPtr mesh, MaterialPtr material) : _mesh(std::move(mesh)) {
    if (material) _materials.push_back(std::move(material));
}

const MaterialPtr& MeshRenderer::sharedMaterial() const {
    return _materials.empty() ? kNoMaterial : _materials[0];
}

void MeshRenderer::sharedMaterial(MaterialPtr value) {
    if (_materials.empty())
        _materials.push_back(std::move(value));
    else
        _materials[0] = std::move(value);
    _ownMaterials = false;
}

void MeshRenderer::sharedMaterials(std::vector<MaterialPtr> value) {
    _materials = std::move(value);
    _ownMaterials = false;
}

void MeshRenderer::makeOwnMaterials() {
    if (_ownMaterials) return;
    if (_materials.empty()) _materials.push_back(makeLitMaterial("Default"));
    // Null slots receive a default material, so the references and pointers handed out are never
    // null.
    for (auto& m : _materials)
        m = m ? m->clone() : makeLitMaterial("Default");
    _ownMaterials = true;
}

Material& MeshRenderer::material() {
    makeOwnMaterials();
    return *_materials[0];
}

std::vector<Material*> MeshRenderer::materials() {
    makeOwnMaterials();
    std::vector<Material*> out;
    out.reserve(_materials.size());
    for (auto& m : _materials)
        out.push_back(m.get());
    return out;
}

void MeshRenderer::onEnable() {
    RenderRegistry::instance().renderers.add(this);
}
void MeshRenderer::onDisable() {
    RenderRegistry::instance().renderers.remove(this);
}

}  // namespace zt
