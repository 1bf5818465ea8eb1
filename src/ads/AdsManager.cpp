/*
 * Keeps one banner and one interstitial in step with scene loads. The first enable requests both
 * and starts a routine that, a frame later, subscribes onSceneLoad to the world's signal; from
 * then on scene loads drive the banner and the showing of the interstitial. The interstitial runs
 * its own loop: its closed and failed signals reach interstitialCallback, which requests a
 * successor at once or through a delayed retry. Each new interstitial needs initializeInterstitial
 * after requestInterstitial, or that loop stops.
 */
#include "ads/AdsManager.h"

#include <algorithm>

#include "platform/adservice/AdService.h"
#include "platform/adservice/BannerView.h"
#include "platform/adservice/InterstitialAd.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace zt {

namespace {

constexpr int kLobbyBuildIndex = 0;
constexpr double kFirstRetrySeconds = 1.0;
constexpr double kLongestRetrySeconds = 64.0;

}  // namespace

// A later copy returns before _live is set, so its onEnable does nothing even if it still runs
// before the object goes.
void AdsManager::onCreate() {
    if (instance) {
        GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    _live = true;
    GameObject::dontDestroyOnLoad(gameObject());
}

void AdsManager::onEnable() {
    if (!_live || _initialized) return;
    _initialized = true;
    if (ads::AdService* service = ads::AdService::current())
        service->initialize([](const ads::InitializationStatus&) {});
    else
        log::warn("ads: the game has no advertising service; no advertisements are shown");
    requestInterstitial();
    requestBanner();
    initializeInterstitial();
    startRoutine(subscribeAfterThisLoad());
}

void AdsManager::onDestroy() {
    // The id stays 0 in a copy, and in a manager destroyed before its routine has subscribed.
    if (_sceneLoaded != 0 && World::exists()) World::current().sceneLoaded.disconnect(_sceneLoaded);
}

Routine AdsManager::subscribeAfterThisLoad() {
    // The scene that created this manager is still being loaded: its own load notification is not a
    // return to the lobby.
    co_await nextFrame();
    // The banner of the first enable is the lobby's. A run that starts straight on a map (zintar --map)
    // made this manager before loading the map, whose load came before this subscription: no banner over
    // that match either.
    if (World::current().activeScene().buildIndex() != kLobbyBuildIndex) destroyBanner();
    // The slot holds a handle instead of `this`, so a call after the manager is gone finds null
    // and does nothing.
    Handle<AdsManager> self(this);
    _sceneLoaded = World::current().sceneLoaded.connect([self](Scene& scene) {
        if (AdsManager* manager = self.get()) manager->onSceneLoad(scene);
    });
}

void AdsManager::requestInterstitial() {
    interstitial = ads::InterstitialAd::create(interstitialID);
    interstitial->loadAd(ads::AdRequest::Builder().addTestDevice(testDevice).build());
}

void AdsManager::requestBanner() {
    bannerView = ads::BannerView::create(bannerID, ads::AdSize::banner(), ads::AdPosition::top);
    bannerView->loadAd(ads::AdRequest::Builder().addTestDevice(testDevice).build());
}

// The slots belong to the ad object, not to the manager, so a replacement starts without them.
void AdsManager::initializeInterstitial() {
    if (!interstitial) return;
    Handle<AdsManager> self(this);
    interstitial->onAdLoaded.connect([self] {
        if (AdsManager* manager = self.get()) manager->_failures = 0;
    });
    interstitial->onAdFailedToLoad.connect([self](const ads::AdError&) {
        if (AdsManager* manager = self.get()) manager->interstitialCallback(true);
    });
    interstitial->onAdClosed.connect([self] {
        if (AdsManager* manager = self.get()) manager->interstitialCallback(false);
    });
}

// An ad still loading is skipped for this return to the lobby; onAdLoaded only resets the failure
// count and does not show it late.
void AdsManager::showInterstitial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void AdsManager::destroyBanner() {
    if (bannerView) bannerView->destroy();
    bannerView.reset();
}

void AdsManager::onSceneLoad(Scene& scene) {
    if (scene.buildIndex() != kLobbyBuildIndex) {
        destroyBanner();
        return;
    }
    requestBanner();
    // The banner is already requested by now; only the interstitial is held, and it stays in its
    // member for a later return.
    if (holdInterstitial && holdInterstitial()) {
        log::info("ads: no interstitial over the notice on the lobby");
        return;
    }
    showInterstitial();
}

void AdsManager::interstitialCallback(bool failed) {
    if (!failed) {
        _failures = 0;
        requestInterstitial();
        initializeInterstitial();
        return;
    }
    ++_failures;
    double pause = kFirstRetrySeconds;
    // The first failure waits 1 s, the third 4 s, the seventh 64 s; from there the loop's bound
    // stops the doubling, however long the row of failures grows.
    for (int i = 1; i < _failures && pause < kLongestRetrySeconds; ++i)
        pause *= 2;
    startRoutine(retryInterstitial(std::min(pause, kLongestRetrySeconds)));
}

Routine AdsManager::retryInterstitial(double seconds) {
    co_await waitRealSeconds(seconds);
    requestInterstitial();
    initializeInterstitial();
}

}  // namespace zt
