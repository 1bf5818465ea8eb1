/*
 * Carries one interstitial from request to close as a state machine: fresh, loading, loaded,
 * showing and used, with destroyed reachable from any of them. Loading, showing and closing each
 * test the state first, so a call out of turn changes nothing. The callbacks handed to the service
 * and the view capture weak pointers, so neither a pending answer nor a close control keeps the ad
 * alive.
 */
#include "platform/adservice/InterstitialAd.h"

#include "platform/adservice/AdService.h"
#include "platform/adservice/AdViews.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace zt::ads {

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string placement) {
    return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(placement)));
}

InterstitialAd::~InterstitialAd() {
    removeView();
}

void InterstitialAd::loadAd(const AdRequest& request) {
    if (_state != State::fresh) return;
    AdService* service = AdService::current();
    if (!service) {
        log::warn("ads: no advertising service; interstitial '{}' is not loaded", _placement);
        return;
    }
    // Set before the request, so that an answer arriving inside requestFill still passes the check
    // in answered.
    _state = State::loading;
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    service->requestFill(self, AdFormat::interstitial, _placement, request,
                         [self](const std::variant<AdCreative, AdError>& answer) {
                             if (auto ad = self.lock()) ad->answered(answer);
                         });
}

void InterstitialAd::answered(const std::variant<AdCreative, AdError>& answer) {
    // Drops an answer that comes after destroy, since the state is then no longer loading.
    if (_state != State::loading) return;
    auto keep = shared_from_this();  // a handler may release the last reference
    if (const auto* error = std::get_if<AdError>(&answer)) {
        _state = State::fresh;  // may be loaded again
        log::info("ads: interstitial '{}' failed to load: {} ({})", _placement, error->message,
                  toString(error->code));
        onAdFailedToLoad.emit(*error);
        return;
    }
    _creative = std::get<AdCreative>(answer);
    _state = State::loaded;
    onAdLoaded.emit();
}

void InterstitialAd::show() {
    if (_state != State::loaded) {
        log::info("ads: interstitial '{}' is not ready to show", _placement);
        return;
    }
    auto keep = shared_from_this();
    _state = State::showing;
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    _view = buildInterstitialView(*_creative, [self] {
        if (auto ad = self.lock()) ad->close();
    });
    onAdOpening.emit();
}

void InterstitialAd::close() {
    if (_state != State::showing) return;
    auto keep = shared_from_this();  // the close handler usually replaces this interstitial
    // Changed before the view goes and the handler runs, so a nested close returns at the check
    // above.
    _state = State::used;
    removeView();
    onAdClosed.emit();
}

void InterstitialAd::destroy() {
    _state = State::destroyed;
    removeView();
}

GameObject* InterstitialAd::view() const {
    return _view.get();
}

void InterstitialAd::removeView() {
    // Without a World only the handle is cleared. Once it is empty, a repeated call, such as the
    // destructor after close, finds nothing to remove.
    if (GameObject* view = _view.get(); view && World::exists()) GameObject::destroy(view);
    _view.reset();
}

}  // namespace zt::ads
