#pragma once
// A scene: the root objects of one loaded level. The World holds the active scene and the persistent
// scene that keeps objects alive across loads.
#include <memory>
#include <string>
#include <vector>

namespace zt {

class GameObject;

class Scene {
public:
    Scene(int buildIndex, std::string name, bool persistent = false)
        : _buildIndex(buildIndex), _name(std::move(name)), _persistent(persistent) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Build index of the scene (0 lobby, 1 and 2 the maps); -1 for the persistent and empty scenes.
    int buildIndex() const { return _buildIndex; }
    const std::string& name() const { return _name; }
    bool isPersistent() const { return _persistent; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return _roots; }

private:
    friend class GameObject;
    friend class World;
    int _buildIndex;
    std::string _name;
    bool _persistent;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace zt
