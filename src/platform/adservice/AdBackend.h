#pragma once
// What answers the advertising service's loads. A real ad network would sit behind this; the game ships
// two backends that need no network: the house-ad backend (HouseAdBackend.h), which serves the game's
// own advertisements for the placements it knows, and the null backend, which has nothing to serve.
// Both answer after the same kind of delay and with the same errors a network would.
#include <memory>
#include <string>
#include <variant>

#include "platform/adservice/AdTypes.h"

namespace zt::ads {

class AdBackend {
  public:
    virtual ~AdBackend() = default;
    virtual std::string name() const = 0;
    /// Seconds between a load request and its answer.
    virtual double latencySeconds(AdFormat format) const = 0;
    /// The answer to a load: a creative, or the error the load fails with.
    virtual std::variant<AdCreative, AdError> fill(AdFormat format, const std::string& placement,
                                                   const AdRequest& request) = 0;
};

/// Serves nothing: every load fails with "no fill", as an ad network with no advertiser for the slot.
class NullAdBackend : public AdBackend {
  public:
    std::string name() const override { return "none"; }
    double latencySeconds(AdFormat) const override { return 0.3; }
    std::variant<AdCreative, AdError> fill(AdFormat, const std::string&, const AdRequest&) override {
        return AdError{AdError::noFill, "no advertisement to serve"};
    }
};

}  // namespace zt::ads
