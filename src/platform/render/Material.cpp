/*
 * Keeps named colours and floats in small lists that are searched linearly. Setters overwrite an
 * existing entry or append one and then raise the version, while getters return the caller's
 * fallback for an absent name, so reading never adds a property. Cloning copies both lists, which
 * lets the copy change without touching its source.
 */
#include "platform/render/Material.h"

#include <algorithm>

namespace zt {

namespace {
// Templated on the list type so that the const getters get a const iterator and the setters a
// writable one.
template <typename V>
auto findProperty(V& list, const std::string& name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
}
}  // namespace

void Material::setColor(const std::string& property, glm::vec4 value) {
    auto it = findProperty(_colors, property);
    if (it == _colors.end())
        _colors.emplace_back(property, value);
    else
        it->second = value;
    // Raised even when the same value is written again, so two identical calls still give two new
    // versions.
    ++_version;
}

glm::vec4 Material::getColor(const std::string& property, glm::vec4 fallback) const {
    auto it = findProperty(_colors, property);
    return it == _colors.end() ? fallback : it->second;
}

bool Material::hasColor(const std::string& property) const {
    return findProperty(_colors, property) != _colors.end();
}

void Material::setFloat(const std::string& property, float value) {
    auto it = findProperty(_floats, property);
    if (it == _floats.end())
        _floats.emplace_back(property, value);
    else
        it->second = value;
    ++_version;
}

float Material::getFloat(const std::string& property, float fallback) const {
    auto it = findProperty(_floats, property);
    return it == _floats.end() ? fallback : it->second;
}

bool Material::hasFloat(const std::string& property) const {
    return findProperty(_floats, property) != _floats.end();
}

std::shared_ptr<Material> Material::clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->_name = _name + " (Instance)";
    // The copy is an object of its own, so its count restarts whatever version the source had
    // reached.
    copy->_version = 1;
    return copy;
}

MaterialPtr makeLitMaterial(std::string name, glm::vec4 baseColor) {
    auto m = std::make_shared<Material>("lit", std::move(name));
    m->setColor("_BaseColor", baseColor);
    m->setColor("_OutlineColor", glm::vec4(0));
    m->setFloat("_OutlineWidth", 0.0f);
    m->setFloat("AlphaClip", 0.0f);
    m->setFloat("_ClipIntensity", 1.0f);
    m->setFloat("_Alpha", 1.0f);
    m->setFloat("_Emission", 0.0f);
    return m;
}

}  // namespace zt
