#pragma once
// A full-screen advertisement for one placement. Load it, ask whether it has loaded, show it; it stays
// on screen, taking every touch, until the player closes it. A loaded interstitial is shown at most
// once: a new one must be made and loaded for the next showing.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/adservice/AdTypes.h"
#include "platform/core/Object.h"
#include "platform/core/Signal.h"

namespace zt {
class GameObject;
}

namespace zt::ads {

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
  public:
    static std::shared_ptr<InterstitialAd> create(std::string placement);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    Signal<> onAdLoaded;
    Signal<const AdError&> onAdFailedToLoad;
    /// It has come on screen.
    Signal<> onAdOpening;
    /// The player closed it.
    Signal<> onAdClosed;

    /// Asks for a creative. Ignored while one is loading or showing, once shown, or once destroyed.
    void loadAd(const AdRequest& request);
    bool isLoaded() const { return _state == State::loaded; }
    /// Shows a loaded interstitial; otherwise logs and does nothing.
    void show();
    /// The player's close (the close control calls it).
    void close();
    /// Releases it; a showing interstitial leaves the screen without a close notification.
    void destroy();

    const std::string& placement() const { return _placement; }
    bool isShowing() const { return _state == State::showing; }
    bool isLoading() const { return _state == State::loading; }
    const AdCreative* creative() const { return _creative ? &*_creative : nullptr; }
    GameObject* view() const;

  private:
    enum class State { fresh, loading, loaded, showing, used, destroyed };
    explicit InterstitialAd(std::string placement) : _placement(std::move(placement)) {}
    void answered(const std::variant<AdCreative, AdError>& answer);
    void removeView();

    std::string _placement;
    State _state = State::fresh;
    std::optional<AdCreative> _creative;
    Handle<GameObject> _view;
};

}  // namespace zt::ads
