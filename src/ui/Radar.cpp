/*
 * Paints the radar disc pixel by pixel into a texture, or hands the corner over to the overhead
 * camera. On each refresh the stored map mode decides which of the two is enabled; for the radar
 * the local player is looked up if needed and the arena footprint is built on first use. The marks
 * are then collected and the picture painted, in that order, because painting takes the first mark
 * as the player's own arrow. Both steps work from the player's drawn position and forward, so
 * marks and ground stay aligned.
 */
#include "ui/Radar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "match/GameConstants.h"
#include "match/MatchMaster.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "settings/SettingsManager.h"

namespace zt {

namespace {

using Ground = ArenaFootprint::Ground;
using Mode = SettingsManager::MinimapMode;

// Colours of the disc (straight alpha), nearly opaque: it must read on a bright sky, and the floating
// labels of fighters behind it must not show through.
constexpr glm::vec4 kOffArena{0.03f, 0.04f, 0.06f, 0.82f};
constexpr glm::vec4 kFloor{0.13f, 0.15f, 0.19f, 0.9f};
constexpr glm::vec4 kLowCover{0.34f, 0.37f, 0.42f, 0.93f};
constexpr glm::vec4 kTall{0.52f, 0.55f, 0.6f, 0.95f};
constexpr glm::vec4 kOutline{0.86f, 0.89f, 0.93f, 0.95f};
constexpr glm::vec4 kRim{1, 1, 1, 0.55f};
constexpr glm::vec4 kSelf{1.0f, 0.93f, 0.45f, 1};
// Sizes in pixels of the 256-pixel picture.
constexpr float kRimWidth = 2.5f, kDotRadius = 10, kArrowRadius = 17;
// Marks beyond the range sit just inside the rim.
constexpr float kRimPlace = 0.92f;

// Takes a signed distance in pixels, negative inside the shape: -0.5 or less gives 1, 0 gives 0.5,
// and 0.5 or more gives 0.
float coverage(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);  // a one-pixel soft edge
}

glm::vec4 groundColour(Ground g) {
    switch (g) {
        case Ground::floor:
            return kFloor;
        case Ground::low:
            return kLowCover;
        case Ground::tall:
            return kTall;
        case Ground::outside:
            break;
    }
    return kOffArena;
}

/// `over` on top of `under` (straight alpha).
glm::vec4 blend(glm::vec4 under, glm::vec4 over) {
    // Straight alpha needs the weighted colours divided by the resulting alpha; the check below
    // keeps two clear colours from dividing by zero.
    const float a = over.a + under.a * (1 - over.a);
    if (a <= 0) return glm::vec4(0);
    return {(glm::vec3(over) * over.a + glm::vec3(under) * under.a * (1 - over.a)) / a, a};
}

/// Signed distance in pixels to the self arrow pointing up with its tip `r` above the centre.
float arrowDistance(glm::vec2 p, float r) {
    // Signed distance from the line a to b, positive on its right-hand side when looking from a to
    // b.
    const auto side = [](glm::vec2 q, glm::vec2 a, glm::vec2 b) {
        const glm::vec2 d = glm::normalize(b - a);
        return (q.x - a.x) * d.y - (q.y - a.y) * d.x;
    };
    const glm::vec2 tip(0, r), left(-0.75f * r, -0.7f * r), right(0.75f * r, -0.7f * r), notch(0, -0.25f * r);
    const float outer = std::max(side(p, right, tip), side(p, tip, left));
    // The minimum, because a point is cut out of the arrow's tail only when it lies below both
    // notch edges.
    const float aboveNotch = std::min(side(p, left, notch), side(p, notch, right));
    return std::max(outer, aboveNotch);
}

Character* findLocalPlayer() {
    for (Character* c : World::findObjectsOfType<Character>())
        if (c->type == CharacterType::player) return c;
    return nullptr;
}

}  // namespace

// Maps a world point to disc units, where length 1 is `range` metres, x is right and y is up;
// height is ignored. The result may be longer than 1, and collectMarks pulls it in. With the
// player facing +X and turning on, a point `range` metres away along +X lands at (0, 1).
glm::vec2 Radar::toDisc(glm::vec3 world, glm::vec3 centre, glm::vec3 forward, bool turning) {
    const glm::vec2 offset = glm::vec2(world.x - centre.x, world.z - centre.z) / range;
    if (!turning) return offset;
    glm::vec2 f(forward.x, forward.z);
    // Looking straight up or down leaves no heading on the ground, and normalising it would give
    // NaN, so north is used. paint has the same threshold and fallback, which keeps the ground in
    // step with the marks.
    f = glm::length(f) > 1e-6f ? glm::normalize(f) : glm::vec2(0, 1);
    const glm::vec2 right(f.y, -f.x);
    return {glm::dot(offset, right), glm::dot(offset, f)};
}

void Radar::onCreate() {
    // The one picture that each paint rewrites in place; its zeroed bytes are fully transparent
    // until then.
    _picture =
        ui::Texture::fromRgba(pictureSize, pictureSize,
                              std::vector<uint8_t>(static_cast<std::size_t>(pictureSize * pictureSize * 4)));
    _picture->linearFilter(true);
}

void Radar::collectMarks(const Character& player, bool turning) {
    _marks.clear();
    const GameObject* self = player.gameObject();
    const glm::vec3 centre = self->drawnPosition(), forward = self->forward();
    Mark own;
    own.kind = Mark::Kind::self;
    own.team = player.team();
    // A turning map already has the player's forward at the top, so the arrow stays upright. With
    // north up the heading runs clockwise from +Z: facing +X gives a quarter turn.
    own.heading = turning ? 0.0f : std::atan2(forward.x, forward.z);
    _marks.push_back(own);

    const MatchMaster* master = World::findObjectOfType<MatchMaster>();
    // Without a match there is still the own arrow, which paint relies on.
    if (!master) return;
    const double now = Time::current().time();
    for (const Handle<Character>& handle : master->allCharacters) {
        const Character* c = handle.get();
        if (!c || c == &player || c->isDead || !c->gameObject()->activeInHierarchy()) continue;
        Mark m;
        m.team = c->team();
        if (c->team() == player.team()) {
            m.kind = Mark::Kind::teamMate;
        } else {
            const double since = now - c->lastShotTime;
            // An enemy is marked only for a while after firing. A shot time later than the current
            // clock is skipped as well, which also keeps the fade below within its range.
            if (since < 0 || since >= shotShownSeconds) continue;
            m.kind = Mark::Kind::enemy;
            // Full strength for the first two thirds of the shown time, then a linear fade: at
            // five sixths of it the alpha is 0.5.
            m.alpha = std::min(1.0f, static_cast<float>((shotShownSeconds - since) / (shotShownSeconds / 3)));
        }
        m.at = toDisc(c->gameObject()->drawnPosition(), centre, forward, turning);
        // Keeps the direction and gives up the distance: a fighter 1.5 ranges straight ahead moves
        // from (0, 1.5) to (0, 0.92).
        if (glm::length(m.at) > kRimPlace) m.at = glm::normalize(m.at) * kRimPlace;
        _marks.push_back(m);
    }
    // Enemies over team-mates, the own arrow over both: drawn in this order.
    std::stable_partition(_marks.begin() + 1, _marks.end(),
                          [](const Mark& m) { return m.kind == Mark::Kind::teamMate; });
}

// Rewrites every pixel, so nothing of the previous picture remains: first the disc with clear
// corners, then the dots, then the own arrow. collectMarks must have run before, with the same
// `turning`.
void Radar::paint(const Character& player, bool turning) {
    if (!_picture) return;
    std::vector<uint8_t>& pixels = _picture->editPixels();
    const GameObject* self = player.gameObject();
    const glm::vec3 centre3 = self->drawnPosition(), forward3 = self->forward();
    const glm::vec2 centre(centre3.x, centre3.z);
    glm::vec2 up(0, 1), right(1, 0);
    if (turning) {
        const glm::vec2 f(forward3.x, forward3.z);
        if (glm::length(f) > 1e-6f) up = glm::normalize(f);
        right = {up.y, -up.x};
    }
    constexpr float n = static_cast<float>(pictureSize);
    const auto put = [&](int x, int y, glm::vec4 c) {
        const std::size_t i = static_cast<std::size_t>((y * pictureSize + x) * 4);
        for (int k = 0; k < 4; ++k)
            pixels[i + static_cast<std::size_t>(k)] =
                static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    // Reads back what is already painted, so that overlapping marks blend with the ground and with
    // each other.
    const auto get = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>((y * pictureSize + x) * 4);
        return glm::vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
    };

    // The disc: the arena under it, the outline of its kinds of ground, the rim. Inside the rim's band
    // a pixel is one of five ready colours; only the band and the soft edge blend.
    const float radius = n * 0.5f;
    const auto toBytes = [](glm::vec4 c) {
        std::array<uint8_t, 4> b{};
        for (int k = 0; k < 4; ++k)
            b[static_cast<std::size_t>(k)] =
                static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
        return b;
    };
    // The order must follow the values of Ground, with the outline fifth, because colourOf uses
    // the enum value as the index.
    const std::array<std::array<uint8_t, 4>, 5> ready = {
        toBytes(kOffArena), toBytes(kFloor), toBytes(kLowCover), toBytes(kTall), toBytes(kOutline)};
    const auto colourOf = [](ArenaFootprint::Cell cell) {
        return cell.edge ? std::size_t{4} : static_cast<std::size_t>(cell.ground);
    };
    // For the 256-pixel picture this is 128 - 5 - 1 = 122, short of the 123.75 where the rim
    // begins to show.
    const float plainInside = radius - 2 * kRimWidth - 1;
    // World metres per pixel along each picture axis. Rows run downwards, hence the minus.
    const glm::vec2 stepX = right * (range / radius), stepY = -up * (range / radius);
    for (int y = 0; y < pictureSize; ++y) {
        const float py = radius - static_cast<float>(y) - 0.5f;
        // The row's span inside the disc; the rest is clear.
        const float halfChord = std::sqrt(std::max(0.0f, radius * radius - py * py));
        // Widened by a pixel or so on each side to take in the soft edge. In the top row the half
        // chord is 11.3, so x runs from 115 to 140.
        const int xBegin = std::max(0, static_cast<int>(radius - halfChord) - 1);
        const int xEnd = std::min(pictureSize, static_cast<int>(radius + halfChord) + 2);
        uint8_t* row = pixels.data() + static_cast<std::size_t>(y * pictureSize * 4);
        std::fill(row, row + xBegin * 4, uint8_t{0});
        std::fill(row + xEnd * 4, row + pictureSize * 4, uint8_t{0});
        // The world point under the middle of the row's first pixel. The loop header then adds one
        // step per pixel, so the `continue` for plain pixels advances it too.
        glm::vec2 world = centre + stepX * (static_cast<float>(xBegin) + 0.5f - radius) +
                          stepY * (static_cast<float>(y) + 0.5f - radius);
        for (int x = xBegin; x < xEnd; ++x, world += stepX) {
            const float px = static_cast<float>(x) + 0.5f - radius;
            const float r2 = px * px + py * py;
            const ArenaFootprint::Cell cell = _footprint.at(world);
            uint8_t* out = row + x * 4;
            // Compares squares, so the square root is left to the pixels of the band.
            if (r2 < plainInside * plainInside) {
                std::memcpy(out, ready[colourOf(cell)].data(), 4);
                continue;
            }
            const float r = std::sqrt(r2);
            // Falls from 1 at one pixel inside the radius to 0 at the radius.
            const float inside = coverage(r - radius + 0.5f);
            glm::vec4 c = cell.edge ? kOutline : groundColour(cell.ground);
            c = blend(c, glm::vec4(glm::vec3(kRim),
                                   kRim.a * coverage(std::abs(r - radius + kRimWidth) - kRimWidth * 0.5f)));
            // Applied after the rim is blended in, so ground and rim fade out together.
            c.a *= inside;
            std::memcpy(out, toBytes(c).data(), 4);
        }
    }

    // The marks, each over the pixels of its own square.
    const auto stamp = [&](glm::vec2 at, float reach, auto&& colourAt) {
        // Disc y points up and picture rows go down: (0, 1) becomes the middle of the top border.
        const glm::vec2 centrePixel(radius + at.x * radius, radius - at.y * radius);
        // The square is cut to the picture, since a dot held at the rim can stick out: 0.92 * 128
        // + 12 is 129.8, beyond the 128 available.
        const int x0 = std::max(0, static_cast<int>(centrePixel.x - reach - 1));
        const int x1 = std::min(pictureSize - 1, static_cast<int>(centrePixel.x + reach + 1));
        const int y0 = std::max(0, static_cast<int>(centrePixel.y - reach - 1));
        const int y1 = std::min(pictureSize - 1, static_cast<int>(centrePixel.y + reach + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 local(static_cast<float>(x) + 0.5f - centrePixel.x,
                                      centrePixel.y - static_cast<float>(y) - 0.5f);
                const glm::vec4 c = colourAt(local);
                if (c.a > 0) put(x, y, blend(get(x, y), c));
            }
    };
    for (const Mark& m : _marks) {
        if (m.kind == Mark::Kind::self) continue;
        // The clamp keeps the index at 0 or 1 whatever the team number.
        const glm::vec4 team = GameConstants::teamColors[static_cast<std::size_t>(std::clamp(m.team, 0, 1))];
        stamp(m.at, kDotRadius + 2, [&](glm::vec2 local) {
            // A dot in the team's colour with a dark ring, so it stands out on any ground.
            const float r = glm::length(local);
            // The dark disc ends at 12 pixels and the coloured dot laid over it at 9, which leaves
            // a ring about 3 pixels wide.
            const glm::vec4 ring{0.02f, 0.02f, 0.03f, 0.9f * coverage(r - kDotRadius - 1.5f)};
            const glm::vec4 dot{glm::vec3(team), coverage(r - kDotRadius + 1.5f)};
            glm::vec4 c = blend(ring, dot);
            // Fading the blended colour makes dot and ring disappear together.
            c.a *= m.alpha;
            return c;
        });
    }
    // collectMarks puts the own mark first and sorts only what follows it.
    const Mark& own = _marks.front();
    const float c = std::cos(own.heading), s = std::sin(own.heading);
    stamp(own.at, kArrowRadius + 3, [&](glm::vec2 local) {
        // Into the arrow's own frame: turned back by its heading (clockwise from up).
        const glm::vec2 q(local.x * c - local.y * s, local.x * s + local.y * c);
        const float d = arrowDistance(q, kArrowRadius);
        const glm::vec4 shadow{0.02f, 0.02f, 0.03f, 0.85f * coverage(d - 2.0f)};
        return blend(shadow, glm::vec4(glm::vec3(kSelf), coverage(d)));
    });
}

// Call it again for each new picture; a change of mode takes effect on the next call.
void Radar::refresh() {
    const Mode mode = SettingsManager::minimapMode;
    const bool radarShown = mode != Mode::overheadMap;
    if (ui::Image* target = image.get()) {
        target->enabled(radarShown);
        if (target->texture() != _picture) target->texture(_picture);
    }
    if (Camera* camera = overheadCamera.get()) camera->enabled(!radarShown);
    // In overhead mode nothing is collected or painted, and the footprint waits until the radar is
    // first shown.
    if (!radarShown) return;

    Character* player = _player.get();
    // The handle gives null before the first find or once the fighter is gone, so the search is
    // repeated until there is one.
    if (!player) {
        _player = findLocalPlayer();
        player = _player.get();
    }
    if (!_footprintBuilt) {
        _footprint = ArenaFootprint::fromScene();
        // Set even when the footprint came out empty, so a scene without blocks is not searched
        // again on every refresh.
        _footprintBuilt = true;
    }
    if (!player) {
        _marks.clear();
        // Overrides the enabling above, so no stale disc shows without a player; a later refresh
        // that finds one turns the image back on.
        if (ui::Image* target = image.get()) target->enabled(false);
        return;
    }
    const bool turning = mode == Mode::radarTurning;
    collectMarks(*player, turning);
    paint(*player, turning);
}

}  // namespace zt
