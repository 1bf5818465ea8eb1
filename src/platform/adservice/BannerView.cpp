/*
 * Keeps a banner's creative apart from the canvas that draws it, so hiding removes only the canvas
 * and show can rebuild it without a new load. loadAd passes the service a weak reference, and the
 * reply comes back through answered, which stores the creative and replaces the view. Once destroy
 * has been called, loads, late answers and show do nothing.
 */
#include "platform/adservice/BannerView.h"

#include "platform/adservice/AdService.h"
#include "platform/adservice/AdViews.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace zt::ads {

std::shared_ptr<BannerView> BannerView::create(std::string placement, AdSize size, AdPosition position) {
    // The constructor is private, which rules out std::make_shared. Shared ownership is required
    // because loadAd and answered obtain references to this object from itself.
    return std::shared_ptr<BannerView>(new BannerView(std::move(placement), size, position));
}

BannerView::BannerView(std::string placement, AdSize size, AdPosition position)
    : _placement(std::move(placement)), _size(size), _position(position) {}

BannerView::~BannerView() {
    removeView();
}

void BannerView::loadAd(const AdRequest& request) {
    if (_destroyed) return;
    AdService* service = AdService::current();
    if (!service) {
        log::warn("ads: no advertising service; banner '{}' is not loaded", _placement);
        return;
    }
    std::weak_ptr<BannerView> self = weak_from_this();
    // The callback captures the weak reference too; a shared one would keep the banner alive for
    // as long as the load is pending.
    service->requestFill(self, AdFormat::banner, _placement, request,
                         [self](const std::variant<AdCreative, AdError>& answer) {
                             if (auto banner = self.lock()) banner->answered(answer);
                         });
}

void BannerView::answered(const std::variant<AdCreative, AdError>& answer) {
    if (_destroyed) return;
    auto keep = shared_from_this();  // a handler may release the last reference
    if (const auto* error = std::get_if<AdError>(&answer)) {
        log::info("ads: banner '{}' failed to load: {} ({})", _placement, error->message,
                  toString(error->code));
        // A failed load leaves the earlier creative and its view in place.
        onAdFailedToLoad.emit(*error);
        return;
    }
    _creative = std::get<AdCreative>(answer);
    removeView();
    // While hidden, the banner only stores the creative and still reports it as loaded; show
    // builds the view later.
    if (!_hidden) _view = buildBannerView(*_creative, _size, _position);
    onAdLoaded.emit();
}

void BannerView::show() {
    if (_destroyed) return;
    _hidden = false;
    if (_creative && !_view) _view = buildBannerView(*_creative, _size, _position);
}

void BannerView::hide() {
    _hidden = true;
    removeView();
}

void BannerView::destroy() {
    _destroyed = true;
    removeView();
}

bool BannerView::isShowing() const {
    return static_cast<bool>(_view);
}

GameObject* BannerView::view() const {
    return _view.get();
}

void BannerView::removeView() {
    // The handle may outlive the world, for instance at shutdown, and then there is nothing left
    // to destroy.
    if (GameObject* view = _view.get(); view && World::exists()) GameObject::destroy(view);
    _view.reset();
}

}  // namespace zt::ads
