#pragma once
// Object templates: named builders of object trees (what an editor would store as a prefab is code or
// data here). A TemplateRef compares equal to itself, which is how game code tells templates apart.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

namespace zt {

class GameObject;

/// Fills a freshly made root object (named after the template): add components, set their fields,
/// add children. Runs inside a ConstructionScope, so hooks run after it returns.
using TemplateBuilder = std::function<void(GameObject& root)>;

class TemplateRef {
public:
    TemplateRef() = default;
    const std::string& name() const;
    explicit operator bool() const { return static_cast<bool>(_def); }
    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a._def == b._def; }

    /// A new object tree at a world pose, optionally under `parent` (the pose stays the world pose).
    GameObject* instantiate(glm::vec3 position, glm::quat rotation, GameObject* parent = nullptr) const;
    /// A new object tree under `parent`, at the template's own local pose.
    GameObject* instantiate(GameObject* parent = nullptr) const;

private:
    friend class Templates;
    struct Def {
        std::string name;
        TemplateBuilder builder;
    };
    explicit TemplateRef(std::shared_ptr<const Def> def) : _def(std::move(def)) {}
    std::shared_ptr<const Def> _def;
};

class Templates {
public:
    /// Defines (or replaces) a template. References taken before a replacement keep the old builder.
    static TemplateRef define(std::string name, TemplateBuilder builder);
    /// The template of that name, or a null reference.
    static TemplateRef find(const std::string& name);
};

}  // namespace zt
