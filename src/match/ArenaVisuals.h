#pragma once
// Dresses an arena scene for drawing: a mesh renderer on every ArenaBlock (its faces in its colour), and
// the map's sky, fog and sun. Also the pieces the screenshot command and the render benchmark share: a
// fallback arena made of ArenaBlocks, fighters in team colours holding guns, and an overview camera.
#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/models/GunModels.h"

namespace zt {

class GameObject;
class Scene;
class Camera;

struct ArenaLook {
    glm::vec3 skyZenith{0.25f, 0.47f, 0.82f};
    glm::vec3 skyHorizon{0.72f, 0.82f, 0.93f};
    glm::vec3 fogColor{0.72f, 0.8f, 0.9f};
    float fogStart = 40.0f;
    float fogEnd = 180.0f;
    glm::vec3 sunEuler{50.0f, -35.0f, 0.0f};  ///< degrees; the sun shines along the rotated forward
    glm::vec3 sunColor{1.0f, 0.96f, 0.88f};
    float sunIntensity = 0.8f;
    glm::vec3 ambientSky{0.46f, 0.5f, 0.58f};
    glm::vec3 ambientGround{0.3f, 0.28f, 0.26f};
};

struct ArenaBounds {
    glm::vec3 min{0}, max{0};
    float floorHeight = 0;  ///< top of the largest (floor) block
    bool valid = false;
    glm::vec3 center() const { return (min + max) * 0.5f; }
};

class ArenaVisuals {
  public:
    /// Dresses every ArenaBlock under the scene's roots (or `root`) that is not drawn yet. The blocks that
    /// never move are merged into one mesh per root and layer, on a child "Static Geometry" of the root:
    /// one draw for the whole arena. Loose crates (rigid bodies) and inactive blocks get a MeshRenderer
    /// each; identical ones share a mesh. Returns the number of blocks dressed.
    static int attach(const Scene& scene);
    static int attach(GameObject& root);
    /// Sets the render settings and creates a "Sun" object with the directional light.
    static GameObject* applyLook(const ArenaLook& look);
    /// The look of map 1 (bright midday) or 2 (evening); others get map 1's.
    static ArenaLook lookForMap(int buildIndex);
    /// Extent of the ArenaBlocks in the loaded scenes.
    static ArenaBounds bounds();

    /// Dresses the loaded map scene for an overview picture: renderers on its blocks, the map's look, five
    /// fighters a side placed between each team's spawn line and the middle (at the two ends when the map
    /// has no spawn points), and its map camera as the main camera. Returns the number of blocks dressed
    /// (0: the scene has no arena blocks, and nothing else was added).
    static int dressMapForOverview(int buildIndex);

    /// A small walled arena of ArenaBlocks (floor, walls, crates, a ramp and a platform) for when no map
    /// scene is available. Returns its root.
    static GameObject* buildFallbackArena();
    /// `perTeam` fighters for each team, holding guns of every category, coloured Blue and Red, idling
    /// and walking in place at the two ends of the arena. Returns the fighters' roots.
    static std::vector<GameObject*> spawnShowcaseFighters(const ArenaBounds& bounds, int perTeam = 5);
    /// Fighters at the given feet positions (index 0 Blue, 1 Red), each team facing the other's centre.
    static std::vector<GameObject*> spawnShowcaseFighters(const std::array<std::vector<glm::vec3>, 2>& feet);
    /// Height of the highest arena surface under (x, z), or `fallback` when no block is there.
    static float groundHeight(float x, float z, float fallback = 0.0f);
    /// One fighter with a gun of `category`, outline and marker in `teamColor`.
    static GameObject* spawnFighter(glm::vec3 position, float yawDegrees, glm::vec4 teamColor,
                                    GunCategory category);
    /// The main camera high over a corner, looking across the arena with the sky above the far side.
    static Camera* overviewCamera(const ArenaBounds& bounds);
    /// Makes `object` (a map's overview camera object, posed by the map) the main camera.
    static Camera* overviewCamera(GameObject& object);
};

}  // namespace zt
