#pragma once
// Materials: a shader name plus named colour and float properties. Renderers share a material until
// code asks for the renderer's own instance (MeshRenderer::material()), which copies it once; from then
// on changes to that instance affect that renderer only.
//
// Properties the shaders read (any other name is kept but ignored when drawing):
//   "_BaseColor"     colour multiplied into the vertex colours           (default white)
//   "_OutlineColor"  colour of the outline hull; alpha 0 draws none      (default transparent)
//   "_OutlineWidth"  outline thickness in metres                          (default 0)
//   "AlphaClip"      dissolve: 0 shows the surface whole, 1 clips it away (default 0)
//   "_ClipIntensity" how strongly "AlphaClip" acts on this material       (default 1)
//   "_Alpha"         opacity; below 1 the surface is blended              (default 1)
//   "_Emission"      0 lit, 1 unlit (full brightness)                      (default 0)
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zt {

class Material {
  public:
    explicit Material(std::string shader = "lit", std::string name = "Material")
        : _shader(std::move(shader)), _name(std::move(name)) {}

    const std::string& shader() const { return _shader; }
    const std::string& name() const { return _name; }
    void name(std::string value) { _name = std::move(value); }

    void setColor(const std::string& property, glm::vec4 value);
    /// The colour, or `fallback` when the material has no such property.
    glm::vec4 getColor(const std::string& property, glm::vec4 fallback = glm::vec4(0)) const;
    bool hasColor(const std::string& property) const;
    void setFloat(const std::string& property, float value);
    float getFloat(const std::string& property, float fallback = 0.0f) const;
    bool hasFloat(const std::string& property) const;

    /// A new material with the same shader and properties (name gets " (Instance)").
    std::shared_ptr<Material> clone() const;

    /// Grows on every property change (lets backends skip unchanged uploads).
    uint64_t version() const { return _version; }

  private:
    std::string _shader;
    std::string _name;
    std::vector<std::pair<std::string, glm::vec4>> _colors;
    std::vector<std::pair<std::string, float>> _floats;
    uint64_t _version = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

/// A lit, vertex-coloured material with the standard properties set to their defaults.
MaterialPtr makeLitMaterial(std::string name, glm::vec4 baseColor = glm::vec4(1));

}  // namespace zt
