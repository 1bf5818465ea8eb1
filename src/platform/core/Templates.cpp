/*
 * Keeps one process-wide map from names to shared, immutable definitions and builds object trees
 * from them. Both instantiate() overloads create the root and run the builder inside a
 * ConstructionScope, so lifecycle hooks wait until the outermost scope closes.
 */
#include "platform/core/Templates.h"

#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace zt {

namespace {
std::map<std::string, TemplateRef>& registry() {
    static std::map<std::string, TemplateRef> r;
    return r;
}
// Gives name() a string that outlives the call, since it returns a reference even for a null
// template.
const std::string kEmpty;
}  // namespace

const std::string& TemplateRef::name() const { return _def ? _def->name : kEmpty; }

GameObject* TemplateRef::instantiate(glm::vec3 position, glm::quat rotation, GameObject* parent) const {
    if (!_def) {
        log::warn("instantiate: null template");
        return nullptr;
    }
    ConstructionScope scope;
    GameObject* root = GameObject::create(_def->name, parent);
    _def->builder(*root);
    // Posing after the builder but before the scope ends lets onCreate and onEnable already see
    // the final position.
    root->setPositionAndRotation(position, rotation);
    return root;
}

GameObject* TemplateRef::instantiate(GameObject* parent) const {
    if (!_def) {
        log::warn("instantiate: null template");
        return nullptr;
    }
    ConstructionScope scope;
    GameObject* root = GameObject::create(_def->name, parent);
    _def->builder(*root);
    return root;
}

TemplateRef Templates::define(std::string name, TemplateBuilder builder) {
    auto def = std::make_shared<TemplateRef::Def>();
    def->name = name;
    def->builder = std::move(builder);
    TemplateRef ref{std::move(def)};
    registry()[name] = ref;
    return ref;
}

TemplateRef Templates::find(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? TemplateRef{} : it->second;
}

}  // namespace zt
