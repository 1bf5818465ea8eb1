/*
 * Turns the JSON text of a map into an ArenaData, or into a message naming the file and the
 * offending field. Text goes from loadArenaFile to parseArena and readArena, which walks the root
 * object and hands blocks and crates to their own readers. One Reader is shared by all of them and
 * keeps the error: a helper records the problem there and returns false, nullopt or null, and its
 * callers just pass the failure up. Checks run in a fixed order, so a file with several mistakes
 * reports the one that is reached first.
 */
#include "match/ArenaData.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/core/JsonFields.h"

namespace zt {

namespace {

using Json = nlohmann::json;

/// Largest coordinate and size accepted: maps are tens of metres across.
constexpr float kWorldLimit = 1000.0f;

/// Reads fields with a path for messages; the first problem found is the one reported. The shapes of
/// a map file (points, sizes, colours) over the typed fields every file reads alike.
class Reader {
  public:
    explicit Reader(std::string_view file) : _fields(JsonFields::forFile(std::string(file))) {}
    bool ok() const { return _fields.ok(); }
    /// The first problem found, "<file>: <field>: <what>"; empty while ok().
    const std::string& error() const { return _fields.error(); }

    // Callers write "return r.fail(...)", so its result doubles as their own false.
    bool fail(const std::string& path, const std::string& what) { return _fields.fail(path, what); }

    /// Only the named fields may appear in `object`.
    bool onlyFields(const Json& object, const std::string& path,
                    std::initializer_list<std::string_view> allowed) {
        return _fields.onlyKeys(object, path, allowed);
    }

    // Null has two meanings: for a required field the caller gives up, for an optional one it
    // leaves the default already in the output alone.
    const Json* field(const Json& object, const std::string& path, const char* key, bool required) {
        return _fields.find(object, path, key, required ? JsonFields::required : JsonFields::optional);
    }

    std::optional<float> number(const Json& value, const std::string& path, float min, float max) {
        return _fields.number(value, path, {.min = min, .max = max});
    }

    std::optional<std::string> string(const Json& value, const std::string& path) {
        return _fields.text(value, path, false);
    }

    /// [x, y, z]; with `positive`, every component must be above 0.
    std::optional<glm::vec3> vec3(const Json& value, const std::string& path, bool positive = false) {
        if (!value.is_array() || value.size() != 3) {
            fail(path, "must be an array of 3 numbers");
            return std::nullopt;
        }
        glm::vec3 v;
        for (int i = 0; i < 3; ++i) {
            // The element's index goes into the path, so a bad height in the fourth block is
            // reported as "blocks[3].size[1]".
            auto n = number(value[static_cast<std::size_t>(i)], fmt::format("{}[{}]", path, i),
                            positive ? 0.0f : -kWorldLimit, kWorldLimit);
            if (!n) return std::nullopt;
            // The range above starts at 0 for sizes, so a 0 that passes it is turned down here. A
            // flat block would have faces without a usable normal.
            if (positive && *n <= 0) {
                fail(fmt::format("{}[{}]", path, i), "must be a size above 0");
                return std::nullopt;
            }
            v[i] = *n;
        }
        return v;
    }

    /// [r, g, b] or [r, g, b, a], each from 0 to 1.
    std::optional<glm::vec4> color(const Json& value, const std::string& path) {
        if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
            fail(path, "must be a colour: an array of 3 or 4 numbers from 0 to 1");
            return std::nullopt;
        }
        // Starting from all ones makes a missing alpha opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
        glm::vec4 c{1};
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto n = number(value[i], fmt::format("{}[{}]", path, i), 0.0f, 1.0f);
            if (!n) return std::nullopt;
            c[static_cast<int>(i)] = *n;
        }
        return c;
    }

    /// An array of points, at least `minCount`.
    std::optional<std::vector<glm::vec3>> points(const Json& value, const std::string& path,
                                                 std::size_t minCount) {
        if (!value.is_array()) {
            fail(path, "must be an array of points");
            return std::nullopt;
        }
        // Being an array is checked first, because size() of a JSON number or string is 1 and
        // would give a misleading count in this message.
        if (value.size() < minCount) {
            fail(path, fmt::format("must hold at least {} points, not {}", minCount, value.size()));
            return std::nullopt;
        }
        std::vector<glm::vec3> out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto p = vec3(value[i], fmt::format("{}[{}]", path, i));
            if (!p) return std::nullopt;
            out.push_back(*p);
        }
        return out;
    }

  private:
    JsonFields _fields;
};

/// The fields every piece of geometry has: "position" and "size" (required), "yaw" (optional) and
/// "color" (required).
bool readPlacement(Reader& r, const Json& j, const std::string& path, glm::vec3& position, glm::vec3& size,
                   float& yaw, glm::vec4& color) {
    // Each output is written as soon as its field passes, so after a failure some are new and some
    // still hold their old values; callers must drop the object then.
    const Json* p = r.field(j, path, "position", true);
    if (!p) return false;
    auto pv = r.vec3(*p, path + ".position");
    if (!pv) return false;
    position = *pv;
    const Json* s = r.field(j, path, "size", true);
    if (!s) return false;
    auto sv = r.vec3(*s, path + ".size", true);
    if (!sv) return false;
    size = *sv;
    // An absent yaw leaves the reference untouched, so the caller has to pass one that is already
    // initialised; the block and crate structs start it at 0.
    if (const Json* y = r.field(j, path, "yaw", false)) {
        auto yv = r.number(*y, path + ".yaw", -360, 360);
        if (!yv) return false;
        yaw = *yv;
    }
    const Json* c = r.field(j, path, "color", true);
    if (!c) return false;
    auto cv = r.color(*c, path + ".color");
    if (!cv) return false;
    color = *cv;
    return true;
}

bool readBlock(Reader& r, const Json& j, const std::string& path, ArenaBlockData& out, std::size_t index) {
    if (!j.is_object()) return r.fail(path, "must be an object");
    // Checking the keys first makes a misspelled optional field, such as "Yaw", an error rather
    // than a block silently left at yaw 0.
    if (!r.onlyFields(j, path, {"name", "shape", "position", "size", "yaw", "color"})) return false;
    // The default name uses the zero-based position in the file, the same number as in error
    // paths: the unnamed blocks[3] is "Block 3".
    out.name = fmt::format("Block {}", index);
    if (const Json* v = r.field(j, path, "name", false)) {
        auto s = r.string(*v, path + ".name");
        if (!s) return false;
        out.name = *s;
    }
    const Json* shape = r.field(j, path, "shape", true);
    if (!shape) return false;
    // Comparing a JSON value with a string is simply false when the value is a number, an object
    // or null, so a wrong type ends in the message below without throwing.
    if (*shape == "box")
        out.shape = ArenaBlock::Shape::box;
    else if (*shape == "ramp")
        out.shape = ArenaBlock::Shape::ramp;
    else
        return r.fail(path + ".shape", "must be \"box\" or \"ramp\"");
    return readPlacement(r, j, path, out.position, out.size, out.yaw, out.color);
}

bool readCrate(Reader& r, const Json& j, const std::string& path, ArenaCrateData& out) {
    if (!j.is_object()) return r.fail(path, "must be an object");
    if (!r.onlyFields(j, path, {"position", "size", "yaw", "mass", "color"})) return false;
    if (!readPlacement(r, j, path, out.position, out.size, out.yaw, out.color)) return false;
    // Without "mass" the crate keeps the 3 that ArenaCrateData starts with.
    if (const Json* mass = r.field(j, path, "mass", false)) {
        auto m = r.number(*mass, path + ".mass", 0.01f, 10000);
        if (!m) return false;
        out.mass = *m;
    }
    return true;
}

// Mixes in the bytes one at a time, order included, with the multiplication wrapping modulo 2^64.
// Whitespace counts as well, so reformatting a map gives it a new hash even if its geometry is the
// same.
uint64_t hashText(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (char c : text) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would make the hash differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

/// The body of parseArena: false at the first problem, which `r` then holds.
bool readArena(Reader& r, std::string_view text, ArenaData& out) {
    Json root;
    try {
        // Parsing throws on malformed text; the exception is turned into an ordinary failure here,
        // under "(file)" since no single field is to blame.
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        return r.fail("(file)", fmt::format("not valid JSON: {}", e.what()));
    }
    if (!root.is_object()) return r.fail("(file)", "must be a JSON object");
    if (!r.onlyFields(root, "",
                      {"format", "kind", "name", "blocks", "crates", "spawnPoints", "waypoints", "camera"}))
        return false;

    // Clears whatever the caller passed in, so it must come before the hash and every other
    // assignment to out.
    out = ArenaData{};
    out.contentHash = hashText(text);
    const Json* format = r.field(root, "", "format", true);
    if (!format) return false;
    // The type test has to come first: get<int> on a string would throw a type_error, which the
    // parse_error handler above does not catch. It also turns down 1.0, which JSON parses as a
    // float.
    if (!format->is_number_integer() || format->get<int>() != 1) return r.fail("format", "must be 1");

    // Read before the spawn points and waypoints, because the kind decides whether those are
    // required. Without it the map is an arena.
    if (const Json* kind = r.field(root, "", "kind", false)) {
        if (*kind == "arena")
            out.kind = ArenaData::Kind::arena;
        else if (*kind == "backdrop")
            out.kind = ArenaData::Kind::backdrop;
        else
            return r.fail("kind", "must be \"arena\" or \"backdrop\"");
    }
    const Json* name = r.field(root, "", "name", true);
    if (!name) return false;
    auto n = r.string(*name, "name");
    if (!n) return false;
    out.name = *n;

    const Json* blocks = r.field(root, "", "blocks", true);
    if (!blocks) return false;
    if (!blocks->is_array() || blocks->empty())
        return r.fail("blocks", "must be a non-empty array of blocks");
    for (std::size_t i = 0; i < blocks->size(); ++i) {
        // A new object per round, so that an optional field left out here gets its default and not
        // the previous block's value.
        ArenaBlockData block;
        if (!readBlock(r, (*blocks)[i], fmt::format("blocks[{}]", i), block, i)) return false;
        out.blocks.push_back(std::move(block));
    }
    if (const Json* crates = r.field(root, "", "crates", false)) {
        if (!crates->is_array()) return r.fail("crates", "must be an array of crates");
        for (std::size_t i = 0; i < crates->size(); ++i) {
            ArenaCrateData crate;
            if (!readCrate(r, (*crates)[i], fmt::format("crates[{}]", i), crate)) return false;
            out.crates.push_back(crate);
        }
    }

    // Spawn points and waypoints are compulsory for an arena only. A backdrop may omit them, but
    // if it has them they go through the same checks.
    const bool arena = out.kind == ArenaData::Kind::arena;
    const Json* spawns = r.field(root, "", "spawnPoints", arena);
    if (spawns) {
        if (!spawns->is_object()) return r.fail("spawnPoints", "must be an object with \"blue\" and \"red\"");
        if (!r.onlyFields(*spawns, "spawnPoints", {"blue", "red"})) return false;
        const char* teams[2] = {"blue", "red"};
        // The position in teams is the team number used to index spawnPoints, so blue must stay
        // first.
        for (int t = 0; t < 2; ++t) {
            const Json* list = r.field(*spawns, "spawnPoints", teams[t], true);
            if (!list) return false;
            // One point is the least a team can have; an empty list is refused.
            auto points = r.points(*list, fmt::format("spawnPoints.{}", teams[t]), 1);
            if (!points) return false;
            out.spawnPoints[static_cast<std::size_t>(t)] = std::move(*points);
        }
    }
    const Json* waypoints = r.field(root, "", "waypoints", arena);
    if (waypoints) {
        if (!waypoints->is_object())
            return r.fail("waypoints", "must be an object with \"main\" and \"rare\"");
        if (!r.onlyFields(*waypoints, "waypoints", {"main", "rare"})) return false;
        // The roaming bots never draw a set's first waypoint, so each set needs two.
        for (const char* set : {"main", "rare"}) {
            const Json* list = r.field(*waypoints, "waypoints", set, true);
            if (!list) return false;
            auto points = r.points(*list, fmt::format("waypoints.{}", set), 2);
            if (!points) return false;
            (std::string_view(set) == "main" ? out.mainWaypoints : out.rareWaypoints) = std::move(*points);
        }
    }
    const Json* camera = r.field(root, "", "camera", true);
    if (!camera) return false;
    if (!camera->is_object()) return r.fail("camera", "must be an object with \"position\" and \"lookAt\"");
    if (!r.onlyFields(*camera, "camera", {"position", "lookAt"})) return false;
    const Json* position = r.field(*camera, "camera", "position", true);
    if (!position) return false;
    auto cp = r.vec3(*position, "camera.position");
    if (!cp) return false;
    const Json* lookAt = r.field(*camera, "camera", "lookAt", true);
    if (!lookAt) return false;
    auto cl = r.vec3(*lookAt, "camera.lookAt");
    if (!cl) return false;
    // Two points less than a millimetre apart give no dependable viewing direction.
    if (glm::distance(*cp, *cl) < 1e-3f) return r.fail("camera.lookAt", "must differ from camera.position");
    out.cameraPosition = *cp;
    out.cameraLookAt = *cl;
    // Returning the reader's state rather than true means a problem recorded along the way can't
    // pass as success.
    return r.ok();
}

}  // namespace

// The Reader lives for a single parse, so no error carries over to the next file. On failure the
// partly filled data is dropped and only the message is returned.
Result<ArenaData> parseArena(std::string_view text, std::string_view fileName) {
    Reader r(fileName);
    ArenaData data;
    if (!readArena(r, text, data)) return Result<ArenaData>::failure(r.error());
    return data;
}

Result<ArenaData> loadArenaFile(const std::filesystem::path& file) {
    // Binary mode keeps line endings as stored; text mode on Windows would turn CRLF into LF, and
    // the content hash would no longer be that of the file's bytes.
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result<ArenaData>::failure(fmt::format("{}: (file): cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return parseArena(text.str(), file.string());
}

}  // namespace zt
