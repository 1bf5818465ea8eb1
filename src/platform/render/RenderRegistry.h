#pragma once
// The drawable components that are enabled on active objects right now. Components add themselves in
// onEnable and leave in onDisable, so the renderer never walks the scene.
#include <algorithm>
#include <vector>

namespace zt {

class MeshRenderer;
class Camera;
class ParticleEmitter;
class Decal;
class DirectionalLight;

template <typename T>
class ComponentList {
  public:
    void add(T* item) {
        if (std::find(_items.begin(), _items.end(), item) == _items.end()) _items.push_back(item);
    }
    void remove(T* item) { std::erase(_items, item); }
    const std::vector<T*>& items() const { return _items; }

  private:
    std::vector<T*> _items;  // enable order
};

struct RenderRegistry {
    ComponentList<MeshRenderer> renderers;
    ComponentList<Camera> cameras;
    ComponentList<ParticleEmitter> emitters;
    ComponentList<Decal> decals;
    ComponentList<DirectionalLight> lights;

    static RenderRegistry& instance();
};

}  // namespace zt
