#pragma once
// The mobile advertising service as the game sees it: initialise it once, then create banners and
// interstitials (BannerView.h, InterstitialAd.h) for placement identifiers and load them with requests.
// A load is answered by the backend after its latency; every answer, and the completion of the
// initialisation, is delivered on the main thread at the start of a frame (never from inside the call
// that asked). Loaded advertisements are drawn with the UI toolkit on canvases above the game's.
#include <functional>
#include <memory>
#include <vector>

#include "platform/adservice/AdBackend.h"
#include "platform/core/Subsystem.h"

namespace zt::ads {

class AdService : public Subsystem {
  public:
    explicit AdService(std::unique_ptr<AdBackend> backend);
    ~AdService() override;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    /// The running engine's service, or null.
    static AdService* current();

    /// Starts the service; `onComplete` follows at the start of the next frame. Loads made before it
    /// has completed wait for it.
    void initialize(std::function<void(const InitializationStatus&)> onComplete = {});
    bool initialized() const { return _initialized; }
    AdBackend& backend() { return *_backend; }

    /// Asks the backend for an advertisement on behalf of `owner`; `done` gets the answer once the
    /// latency has passed, unless `owner` is gone by then.
    using Answer = std::function<void(const std::variant<AdCreative, AdError>&)>;
    void requestFill(std::weak_ptr<void> owner, AdFormat format, std::string placement, AdRequest request,
                     Answer done);
    /// Loads waiting for their answer.
    std::size_t pendingLoads() const { return _pending.size(); }

    void beginFrame() override;

  private:
    struct Pending {
        std::weak_ptr<void> owner;
        AdFormat format;
        std::string placement;
        AdRequest request;
        Answer done;
        double due = 0;
    };
    static double now();

    std::unique_ptr<AdBackend> _backend;
    bool _initialized = false;
    bool _initializing = false;
    std::vector<std::function<void(const InitializationStatus&)>> _onInitialized;
    std::vector<Pending> _pending;
};

}  // namespace zt::ads
