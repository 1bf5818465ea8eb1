#pragma once
// The corner radar of a match: a disc centred on the local player, range metres to its rim, showing the
// arena's outline from above, the player's own arrow, the team-mates always, and an enemy for a moment
// after each of its shots. It turns with the view, or keeps north (+Z) up, as the settings say; in the
// settings' overhead-map mode it hides itself and lets the minimap camera draw instead.
//
// The picture is a texture on the image given, repainted every frame on the CPU from a grid of the arena
// made once per map (ArenaFootprint), so it needs nothing of the renderer but a textured image.
#include <vector>

#include "match/Character.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "ui/ArenaFootprint.h"

namespace zt {

class Camera;

class Radar : public Component {
  public:
    /// Metres from the centre to the rim.
    static constexpr float range = 28.0f;
    /// Seconds an enemy stays on the radar after a shot (the last third of it fading).
    static constexpr float shotShownSeconds = 1.5f;
    /// Side of the painted picture, in pixels.
    static constexpr int pictureSize = 256;

    /// The image the radar paints into (its texture is replaced).
    Handle<ui::Image> image;
    /// The overhead camera of the old minimap, switched on only in its mode (optional).
    Handle<Camera> overheadCamera;

    struct Mark {
        enum class Kind { self, teamMate, enemy };
        Kind kind = Kind::self;
        /// Where on the disc: (0, 0) the centre, length 1 the rim, +y up; marks beyond the range sit on
        /// the rim.
        glm::vec2 at{0};
        /// The self arrow's direction on the disc, radians clockwise from up.
        float heading = 0;
        /// 0 to 1: an enemy fades out at the end of its time.
        float alpha = 1;
        int team = 0;
    };
    /// Shows the radar or the overhead camera as the settings say, and paints this frame's picture (every
    /// frame, after the ticks and the animation pass, so it shows this frame's poses and view).
    void refresh();

    /// The marks of the last frame, the player's own first (empty before the player exists).
    const std::vector<Mark>& marks() const { return _marks; }

    /// Where a world point falls on the disc around `centre` for a viewer facing `forward` (only its
    /// x and z count): turning, forward is up; north-up, +Z is. Not clamped to the rim.
    static glm::vec2 toDisc(glm::vec3 world, glm::vec3 centre, glm::vec3 forward, bool turning);

  protected:
    void onCreate() override;
    void onAfterAnimation() override { refresh(); }

  private:
    void collectMarks(const Character& player, bool turning);
    void paint(const Character& player, bool turning);

    Handle<Character> _player;
    ArenaFootprint _footprint;
    bool _footprintBuilt = false;
    ui::TexturePtr _picture;
    std::vector<Mark> _marks;
};

}  // namespace zt
