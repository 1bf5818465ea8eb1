/*
 * Turns a JSON file into a HouseAdConfig and answers ad loads from that configuration. Parsing
 * goes through one JsonFields reader that collects errors, so the helpers return harmless defaults
 * and load() decides at the end whether the result may be used. A backend holds its own
 * configuration; fill() checks the placement against it, then takes the next creative. The
 * rotation counter is the only state that changes between loads.
 */
#include "platform/adservice/HouseAdBackend.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFields.h"

namespace zt::ads {

namespace {

using nlohmann::json;

/// A colour as [r, g, b] or [r, g, b, a]; anything else leaves `fallback`.
glm::vec4 colour(JsonFields& fields, const json* j, const std::string& field, glm::vec4 fallback) {
    // A value that is not an array, or has under three elements, yields the fallback without a
    // failure being recorded here.
    if (!j || !j->is_array() || j->size() < 3) return fallback;
    // Every component starts at 1, so a three-element colour is opaque: [0.2, 0.4, 0.6] gives
    // (0.2, 0.4, 0.6, 1). Elements past the fourth are ignored.
    glm::vec4 c{1};
    for (std::size_t i = 0; i < 4 && i < j->size(); ++i) {
        const std::optional<float> n = fields.number((*j)[i], JsonFields::item(field, i));
        if (!n) return fallback;
        c[static_cast<int>(i)] = *n;
    }
    return c;
}

/// `key` of `object` as a string: "" when optional and absent.
std::string text(JsonFields& fields, const json& object, const std::string& path, std::string_view key,
                 JsonFields::Need need = JsonFields::optional) {
    const json* v = fields.find(object, path, key, need);
    return v ? fields.text(*v, JsonFields::join(path, key)).value_or("") : "";
}

/// The array `key` of `object`; an empty one when it is absent and optional.
const json& array(JsonFields& fields, const json& object, std::string_view key, JsonFields::Need need) {
    // Static because the function returns a reference, which must outlive the call.
    static const json empty = json::array();
    const json* v = fields.find(object, "", key, need);
    return v && fields.isArray(*v, key) ? *v : empty;
}

}  // namespace

Result<HouseAdConfig> HouseAdConfig::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return Result<HouseAdConfig>::failure(file.string() + ": cannot be read");
    // With exceptions turned off, malformed input comes back as a discarded value, tested next.
    const json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) return Result<HouseAdConfig>::failure(file.string() + ": not valid JSON");
    JsonFields fields = JsonFields::forFile(file.string());
    HouseAdConfig config;
    const json& placements = array(fields, j, "placements", JsonFields::required);
    for (std::size_t i = 0; i < placements.size() && fields.ok(); ++i) {
        const std::string at = JsonFields::item("placements", i);
        const std::string id = text(fields, placements[i], at, "id", JsonFields::required);
        const std::string format = text(fields, placements[i], at, "format", JsonFields::required);
        // The ok() test comes first so that a format that could not be read is not also reported
        // as a wrong value.
        if (fields.ok() && format != "banner" && format != "interstitial")
            fields.fail(JsonFields::join(at, "format"),
                        "must be \"banner\" or \"interstitial\", not \"" + format + "\"");
        // This also runs after a failure, but the loop then stops and the check at the end
        // discards the whole configuration.
        config.placements.push_back({id, format == "banner" ? AdFormat::banner : AdFormat::interstitial});
    }
    if (const json* devices = fields.find(j, "", "testDevices"))
        config.testDevices = fields.texts(*devices, "testDevices").value_or(std::vector<std::string>{});
    config.deviceId = text(fields, j, "", "deviceId");
    const json& creatives = array(fields, j, "creatives", JsonFields::required);
    for (std::size_t i = 0; i < creatives.size() && fields.ok(); ++i) {
        const json& c = creatives[i];
        const std::string at = JsonFields::item("creatives", i);
        AdCreative creative;
        creative.advertiser = text(fields, c, at, "advertiser");
        creative.headline = text(fields, c, at, "headline", JsonFields::required);
        creative.body = text(fields, c, at, "body");
        creative.callToAction = text(fields, c, at, "callToAction");
        // The creative's own default colour is the fallback, so a file may leave it out.
        creative.background = colour(fields, fields.find(c, at, "background"),
                                     JsonFields::join(at, "background"), creative.background);
        creative.accent =
            colour(fields, fields.find(c, at, "accent"), JsonFields::join(at, "accent"), creative.accent);
        config.creatives.push_back(std::move(creative));
    }
    // Pairs each key with the member it fills. An absent key keeps the default, and a negative
    // latency becomes 0.
    for (const auto& [key, latency] : {std::pair{"bannerLatency", &HouseAdConfig::bannerLatency},
                                       std::pair{"interstitialLatency", &HouseAdConfig::interstitialLatency}})
        if (const json* v = fields.find(j, "", key))
            if (fields.number(*v, key)) config.*latency = std::max(0.0, v->get<double>());
    if (!fields.ok()) return Result<HouseAdConfig>::failure(fields.error());
    return config;
}

double HouseAdBackend::latencySeconds(AdFormat format) const {
    return format == AdFormat::banner ? _config.bannerLatency : _config.interstitialLatency;
}

std::variant<AdCreative, AdError> HouseAdBackend::fill(AdFormat format, const std::string& placement,
                                                       const AdRequest& request) {
    // The first entry with a matching id decides, so a later duplicate has no effect.
    const auto known = std::find_if(_config.placements.begin(), _config.placements.end(),
                                    [&](const HouseAdConfig::Placement& p) { return p.id == placement; });
    if (known == _config.placements.end())
        return AdError{AdError::invalidRequest, "unknown placement '" + placement + "'"};
    if (known->format != format)
        return AdError{AdError::invalidRequest,
                       "placement '" + placement + "' is not a " + toString(format) + " placement"};
    // Must precede the modulo below, which would otherwise divide by zero.
    if (_config.creatives.empty()) return AdError{AdError::noFill, "no advertisement to serve"};
    // One counter serves both formats and all placements: with three creatives, successive fills
    // take 0, 1, 2, 0. Refused loads return earlier and do not advance it.
    AdCreative creative = _config.creatives[_next++ % _config.creatives.size()];
    const auto& named = request.testDevices();
    const auto& registered = _config.testDevices;
    // The empty check keeps an unidentified device from matching an empty entry in both lists.
    creative.test = !_config.deviceId.empty() &&
                    std::find(named.begin(), named.end(), _config.deviceId) != named.end() &&
                    std::find(registered.begin(), registered.end(), _config.deviceId) != registered.end();
    return creative;
}

}  // namespace zt::ads
