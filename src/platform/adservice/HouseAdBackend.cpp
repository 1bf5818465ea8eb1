/*
 * Reads the house advertisements from a JSON file and answers loads from them. Loading is all or
 * nothing: one bad entry fails the whole file, and the caller gets the reason as a message instead
 * of an exception. A fill checks the placement first, then its format, then whether there are
 * creatives, and only a fill that passes all three moves the rotation on.
 */
#include "platform/adservice/HouseAdBackend.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

namespace zt::ads {

namespace {

// Anything but an array of at least three entries gives the fallback, including the null value
// passed for an absent key. An entry that is not a number throws, which load turns into a failure.
glm::vec4 colour(const nlohmann::json& j, glm::vec4 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    // All four components start at 1, so [0.2, 0.4, 0.6] gives an opaque colour. Entries past the
    // fourth are ignored.
    glm::vec4 c{1};
    for (std::size_t i = 0; i < 4 && i < j.size(); ++i)
        c[static_cast<int>(i)] = j[i].get<float>();
    return c;
}

}  // namespace

Result<HouseAdConfig> HouseAdConfig::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return Result<HouseAdConfig>::failure(file.string() + ": cannot be read");
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        HouseAdConfig config;
        // Keys read with at() are required and throw when absent, while those read with value()
        // fall back to a default. A key that is present with the wrong type throws in both cases.
        for (const auto& p : j.at("placements")) {
            const std::string format = p.at("format").get<std::string>();
            // Without this check a misspelt format would be taken for an interstitial by the
            // conditional below.
            if (format != "banner" && format != "interstitial")
                throw std::runtime_error("placement format '" + format +
                                         "' is neither banner nor interstitial");
            config.placements.push_back({p.at("id").get<std::string>(),
                                         format == "banner" ? AdFormat::banner : AdFormat::interstitial});
        }
        for (const auto& d : j.value("testDevices", nlohmann::json::array()))
            config.testDevices.push_back(d.get<std::string>());
        config.deviceId = j.value("deviceId", "");
        for (const auto& c : j.at("creatives")) {
            AdCreative creative;
            creative.advertiser = c.value("advertiser", "");
            creative.headline = c.at("headline").get<std::string>();
            creative.body = c.value("body", "");
            creative.callToAction = c.value("callToAction", "");
            // The creative's own default colours serve as the fallback.
            creative.background = colour(c.value("background", nlohmann::json()), creative.background);
            creative.accent = colour(c.value("accent", nlohmann::json()), creative.accent);
            config.creatives.push_back(std::move(creative));
        }
        // A negative latency counts as zero, so -1 makes a load due at once.
        config.bannerLatency = std::max(0.0, j.value("bannerLatency", config.bannerLatency));
        config.interstitialLatency =
            std::max(0.0, j.value("interstitialLatency", config.interstitialLatency));
        return config;
    } catch (const std::exception& e) {
        // The JSON library reports a missing or mistyped field by throwing; its text names the field.
        return Result<HouseAdConfig>::failure(file.string() + ": " + e.what());
    }
}

double HouseAdBackend::latencySeconds(AdFormat format) const {
    return format == AdFormat::banner ? _config.bannerLatency : _config.interstitialLatency;
}

std::variant<AdCreative, AdError> HouseAdBackend::fill(AdFormat format, const std::string& placement,
                                                       const AdRequest& request) {
    // The first entry with this id decides; a second one with the same id but another format is
    // never reached.
    const auto known = std::find_if(_config.placements.begin(), _config.placements.end(),
                                    [&](const HouseAdConfig::Placement& p) { return p.id == placement; });
    if (known == _config.placements.end())
        return AdError{AdError::invalidRequest, "unknown placement '" + placement + "'"};
    if (known->format != format)
        return AdError{AdError::invalidRequest,
                       "placement '" + placement + "' is not a " + toString(format) + " placement"};
    if (_config.creatives.empty()) return AdError{AdError::noFill, "no advertisement to serve"};
    // The counter is shared by all placements and both formats: with three creatives, successive
    // fills serve 0, 1, 2 and then 0 again. The modulo needs the check for an empty list above.
    AdCreative creative = _config.creatives[_next++ % _config.creatives.size()];
    const auto& named = request.testDevices();
    const auto& registered = _config.testDevices;
    // The label needs a device id that appears in both lists. An empty id is ruled out first, so
    // an empty string in the lists cannot match it.
    creative.test = !_config.deviceId.empty() &&
                    std::find(named.begin(), named.end(), _config.deviceId) != named.end() &&
                    std::find(registered.begin(), registered.end(), _config.deviceId) != registered.end();
    return creative;
}

}  // namespace zt::ads
