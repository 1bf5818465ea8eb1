#pragma once
// Stateless helpers shared by the match, the menus and the lobby.
#include <glm/glm.hpp>
#include <vector>

namespace zt {

class GameObject;

class UtilityFun {
public:
    UtilityFun() = delete;

    /// A free spawn position: draws spawn points at random (with replacement) and returns the first one
    /// where a capsule of `radius` and `height` standing on it overlaps no collider on any layer. Tests at
    /// most 2n + 1 draws for n points; returns the zero vector when none was free. `spawnPoints` must not
    /// be empty.
    static glm::vec3 randomSpawn(const std::vector<glm::vec3>& spawnPoints, float radius, float height);

    /// Makes every active canvas group in the loaded scenes non-interactable, except those on `go`, which
    /// keep their state (a modal screen opens).
    static void onlyCanvasInteractable(GameObject* go);
    /// Makes every active canvas group in the loaded scenes interactable (the modal screen closed).
    static void allCanvasInteractable();
};

}  // namespace zt
