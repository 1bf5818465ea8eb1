#pragma once
// The game's own advertisements, served with no network: the placements and test devices registered
// with it (as an ad account would register them), and the creatives it rotates through. A load for a
// placement it does not know, or for a known placement of the other format, fails as an invalid
// request; with no creatives every load fails with "no fill". As with a real service, a creative is a
// test advertisement only on a device that is registered as a test device and that the request names.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/adservice/AdBackend.h"
#include "platform/core/Result.h"

namespace zt::ads {

struct HouseAdConfig {
    struct Placement {
        std::string id;
        AdFormat format = AdFormat::banner;
    };
    std::vector<Placement> placements;
    std::vector<std::string> testDevices;
    /// The identifier of the device the game runs on (empty: a device nobody registered).
    std::string deviceId;
    std::vector<AdCreative> creatives;
    double bannerLatency = 0.4;
    double interstitialLatency = 0.8;

    /// Reads the configuration file, or says why it is missing or malformed ("<file>: ...").
    static Result<HouseAdConfig> load(const std::filesystem::path& file);
};

class HouseAdBackend : public AdBackend {
  public:
    explicit HouseAdBackend(HouseAdConfig config) : _config(std::move(config)) {}
    std::string name() const override { return "house"; }
    double latencySeconds(AdFormat format) const override;
    std::variant<AdCreative, AdError> fill(AdFormat format, const std::string& placement,
                                           const AdRequest& request) override;
    const HouseAdConfig& config() const { return _config; }

  private:
    HouseAdConfig _config;
    std::size_t _next = 0;  // creatives are served in turn
};

}  // namespace zt::ads
