#pragma once
// The game's advertising: a banner at the top of the screen while the lobby shows, and a full-screen
// interstitial each time the player comes back to the lobby from a match. Created in the first scene,
// it lives for the whole run (later copies remove themselves) and reacts to every scene load.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Signal.h"

namespace zt {

class Scene;
namespace ads {
class BannerView;
class InterstitialAd;
}  // namespace ads

class AdsManager : public Component {
  public:
    /// The one live manager.
    static inline Handle<AdsManager> instance;
    /// The placement identifiers and the registered test device: settings of the game's advertising
    /// account (content/ads/placements.json), set on the lobby's object.
    std::string bannerID = "zintar-lobby-banner";
    std::string interstitialID = "zintar-lobby-return";
    std::string testDevice;
    /// The current banner; replaced by every banner request.
    std::shared_ptr<ads::BannerView> bannerView;
    /// The current interstitial; replaced by every interstitial request.
    std::shared_ptr<ads::InterstitialAd> interstitial;
    /// While it answers true the lobby shows no interstitial: something the player must read is on the
    /// screen (why the connection ended). Unset: nothing holds it.
    std::function<bool()> holdInterstitial;

    /// A new interstitial for the interstitial placement, loaded with a request naming the test device.
    void requestInterstitial();
    /// A new standard banner (320 x 50) at the top of the screen, loaded likewise; it shows once loaded.
    void requestBanner();
    /// Requests the next interstitial when the current one fails to load or is closed.
    void initializeInterstitial();
    /// Shows the interstitial if it has finished loading.
    void showInterstitial();
    /// Removes the banner from the screen and releases it.
    void destroyBanner();
    /// After each scene load: no banner in a map scene; in the lobby a new banner and the interstitial
    /// (unless holdInterstitial answers true).
    void onSceneLoad(Scene& scene);
    /// The current interstitial failed to load (`failed`) or was closed: the next one is requested. After
    /// a failure it is requested after a pause that doubles with each failure in a row (1 s up to 64 s), so
    /// a service with nothing to serve is not asked again every frame.
    void interstitialCallback(bool failed);

    /// Failed interstitial loads in a row.
    int failuresInARow() const { return _failures; }

  protected:
    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;

  private:
    Routine subscribeAfterThisLoad();
    Routine retryInterstitial(double seconds);

    bool _initialized = false;
    bool _live = false;  // the first manager, not a copy removing itself
    ConnectionId _sceneLoaded = 0;
    int _failures = 0;
};

}  // namespace zt
