#pragma once
// The vocabulary of the advertising service: formats, sizes and screen positions, the request a load is
// made with, the error a failed load reports, and the creative a filled load carries.
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace zt::ads {

enum class AdFormat { banner, interstitial };
const char* toString(AdFormat format);

/// A banner's size in density-independent points.
struct AdSize {
    int width = 320;
    int height = 50;
    /// The standard banner, 320 x 50.
    static constexpr AdSize banner() { return {320, 50}; }
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

/// Where a banner sits: centred at the top or bottom edge of the screen.
enum class AdPosition { top, bottom };

/// What one load asks for. Devices named as test devices get test creatives, which are labelled so.
class AdRequest {
  public:
    class Builder {
      public:
        Builder& addTestDevice(std::string deviceId) {
            _testDevices.push_back(std::move(deviceId));
            return *this;
        }
        AdRequest build() const;

      private:
        std::vector<std::string> _testDevices;
    };
    AdRequest() = default;
    explicit AdRequest(std::vector<std::string> testDevices) : _testDevices(std::move(testDevices)) {}
    const std::vector<std::string>& testDevices() const { return _testDevices; }

  private:
    std::vector<std::string> _testDevices;
};

inline AdRequest AdRequest::Builder::build() const {
    return AdRequest(_testDevices);
}

/// Why a load failed, with the codes a mobile ad service reports.
struct AdError {
    enum Code { internalError = 0, invalidRequest = 1, networkError = 2, noFill = 3 };
    Code code = internalError;
    std::string message;
};
const char* toString(AdError::Code code);

/// One advertisement as the service delivers it.
struct AdCreative {
    std::string advertiser;
    std::string headline;
    std::string body;
    std::string callToAction;
    glm::vec4 background{0.1f, 0.1f, 0.12f, 1};
    glm::vec4 accent{1, 0.6f, 0.1f, 1};
    /// Served to a registered test device: shown with a "Test Ad" label.
    bool test = false;
};

/// What the service reports when it has initialised.
struct InitializationStatus {
    std::string backend;
    bool ready = false;
};

}  // namespace zt::ads
