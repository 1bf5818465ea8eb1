// The advertising service with its house-ad backend, and the game's ads manager on the engine loop: loads
// answered after their latency at the start of a frame, errors as a real network gives them, banners
// that show themselves and leave the screen when released, interstitials shown once and closed by a
// tap, and the lobby's banner and return interstitial across scene loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/AdsManager.h"
#include "platform/adservice/AdService.h"
#include "platform/adservice/AdViews.h"
#include "platform/adservice/BannerView.h"
#include "platform/adservice/HouseAdBackend.h"
#include "platform/adservice/InterstitialAd.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace zt {
namespace {

using ads::AdError;
using ads::AdFormat;

// The tests' waits rest on these latencies: 0.4 s for a banner and 0.8 s for an interstitial. The
// device is registered as a test device, and `creatives` = 0 gives a network with nothing to show.
ads::HouseAdConfig houseConfig(int creatives = 2) {
    ads::HouseAdConfig c;
    c.placements = {{"banner-1", AdFormat::banner}, {"inter-1", AdFormat::interstitial}};
    c.testDevices = {"dev-1"};
    c.deviceId = "dev-1";
    for (int i = 0; i < creatives; ++i) {
        ads::AdCreative creative;
        creative.headline = "Ad " + std::to_string(i);
        c.creatives.push_back(creative);
    }
    c.bannerLatency = 0.4;
    c.interstitialLatency = 0.8;
    return c;
}

// A request is filled only when the placement exists and has the format asked for. A banner
// request for "inter-1" is refused just like one for an unknown or empty placement.
TEST(HouseAdBackendTest, AnswersAsAnAdNetworkWould) {
    ads::HouseAdBackend backend(houseConfig());
    const auto request = ads::AdRequest::Builder().addTestDevice("dev-1").build();
    struct Case {
        AdFormat format;
        const char* placement;
        bool filled;
        // Compared for refused requests only; the filled cases carry a filler value.
        AdError::Code code;
    };
    for (const Case& c : {Case{AdFormat::banner, "banner-1", true, AdError::internalError},
                          Case{AdFormat::interstitial, "inter-1", true, AdError::internalError},
                          Case{AdFormat::banner, "inter-1", false, AdError::invalidRequest},
                          Case{AdFormat::banner, "nobody", false, AdError::invalidRequest},
                          Case{AdFormat::interstitial, "", false, AdError::invalidRequest}}) {
        const auto answer = backend.fill(c.format, c.placement, request);
        EXPECT_EQ(std::holds_alternative<ads::AdCreative>(answer), c.filled) << c.placement;
        if (!c.filled) {
            EXPECT_EQ(std::get<AdError>(answer).code, c.code) << c.placement;
        }
    }
    // Creatives come in turn; test creatives only on a registered device that the request names.
    const auto a = std::get<ads::AdCreative>(backend.fill(AdFormat::banner, "banner-1", request));
    const auto b = std::get<ads::AdCreative>(backend.fill(AdFormat::banner, "banner-1", ads::AdRequest()));
    // With two creatives taken in turn, two fills in a row differ whichever one the cases above
    // left next.
    EXPECT_NE(a.headline, b.headline);
    EXPECT_TRUE(a.test);
    EXPECT_FALSE(b.test);
    ads::HouseAdConfig elsewhere = houseConfig();
    // The request still names "dev-1", but the device now has another id, so a named test device
    // alone must not yield a test creative.
    elsewhere.deviceId = "a-player's-phone";
    EXPECT_FALSE(
        std::get<ads::AdCreative>(ads::HouseAdBackend(elsewhere).fill(AdFormat::banner, "banner-1", request))
            .test);
    ads::HouseAdBackend empty(houseConfig(0));
    // The placement is valid here, so the answer is that there is no ad, not that the request was
    // wrong.
    EXPECT_EQ(std::get<AdError>(empty.fill(AdFormat::banner, "banner-1", request)).code, AdError::noFill);
}

TEST(HouseAdBackendTest, ReadsTheShippedConfigurationAndRefusesABrokenOne) {
    const Result<ads::HouseAdConfig> config = ads::HouseAdConfig::load(paths::content("ads/house.json"));
    ASSERT_TRUE(config) << config.error();
    // Ties the test to the shipped file: adding a placement there means changing this count.
    EXPECT_EQ(config->placements.size(), 2u);
    EXPECT_FALSE(config->creatives.empty());
    const test::TempDir dir("broken-house");
    const auto broken = dir / "house.json";
    // Well-formed JSON with an unknown format, so the refusal comes from checking the values and
    // not from parsing.
    std::ofstream(broken) << R"({"placements": [{"id": "x", "format": "popup"}], "creatives": []})";
    const Result<ads::HouseAdConfig> refused = ads::HouseAdConfig::load(broken);
    ASSERT_FALSE(refused);
    // The message has to quote the offending value, so that whoever edits the file can find it.
    EXPECT_NE(refused.error().find("popup"), std::string::npos) << refused.error();
    // A missing file gives an error result with its own wording, distinct from a file with bad
    // contents.
    const Result<ads::HouseAdConfig> missing = ads::HouseAdConfig::load(broken.string() + ".missing");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot be read"), std::string::npos) << missing.error();
}

class AdServiceTest : public ::testing::Test, public test::UiFixture {
  protected:
    AdServiceTest() : UiFixture(1280, 720) {
        service = &engine.addSubsystem<ads::AdService>(std::make_unique<ads::HouseAdBackend>(houseConfig()));
        // Completes only at the start of a frame, so the service is not ready yet when a test body
        // begins.
        service->initialize();
    }
    /// Runs until `seconds` of game time have passed.
    void wait(double seconds) { engine.runFor(seconds); }

    test::LogCapture logs;
    // Borrowed: the engine holds the subsystem, and this pointer is for reading its state in
    // tests.
    ads::AdService* service = nullptr;
};

TEST_F(AdServiceTest, ABannerLoadsAfterItsLatencyAndShowsItselfAtTheTop) {
    auto banner = ads::BannerView::create("banner-1", ads::AdSize::banner(), ads::AdPosition::top);
    int loaded = 0;
    banner->onAdLoaded.connect([&] { ++loaded; });
    banner->loadAd(ads::AdRequest::Builder().addTestDevice("dev-1").build());
    EXPECT_EQ(loaded, 0) << "never answered from inside the call";
    // The 0.4 s latency is checked from both sides: nothing at 0.3 s, loaded at 0.5 s.
    wait(0.3);
    EXPECT_FALSE(banner->isLoaded());
    wait(0.2);
    EXPECT_EQ(loaded, 1);
    // Nothing in this test calls a show method; the load alone puts the banner up.
    ASSERT_TRUE(banner->isShowing());
    EXPECT_TRUE(banner->creative()->test);
    engine.step();
    // 320 x 50 points, centred on the top edge.
    glm::vec3 c[4];
    banner->view()->find("Banner")->getComponent<ui::RectTransform>()->worldCorners(c);
    // Corners are in screen pixels, so dividing by the canvas scale gives canvas units for the
    // size checks. The position checks stay in pixels: 720 is the top of the 1280 x 720 screen and
    // 640 its middle.
    const float scale = banner->view()->getComponent<ui::Canvas>()->scaleFactor();
    EXPECT_NEAR((c[2].x - c[0].x) / scale, 320 * ads::kUnitsPerPoint, 0.5);
    EXPECT_NEAR((c[2].y - c[0].y) / scale, 50 * ads::kUnitsPerPoint, 0.5);
    EXPECT_NEAR(c[2].y, 720, 0.5);
    EXPECT_NEAR((c[0].x + c[2].x) / 2, 640, 0.5);

    banner->destroy();
    // The view is looked for after a further frame, since destroyed objects go at the end of one.
    engine.step();
    EXPECT_EQ(World::findObject("Ad Banner"), nullptr);
    banner->loadAd(ads::AdRequest());
    // Well past the 0.4 s latency, so an answer to the second request would have raised the count.
    wait(1);
    EXPECT_EQ(loaded, 1) << "a destroyed banner loads nothing";
}

TEST_F(AdServiceTest, AReleasedBannerLeavesTheScreenAndItsLoadIsDropped) {
    auto banner = ads::BannerView::create("banner-1", ads::AdSize::banner(), ads::AdPosition::top);
    banner->loadAd(ads::AdRequest());
    wait(0.5);
    ASSERT_TRUE(banner->isShowing());
    // Letting go of the last reference is enough; destroy() is not called.
    banner.reset();
    engine.step();
    EXPECT_EQ(World::findObject("Ad Banner"), nullptr);
    auto pending = ads::BannerView::create("banner-1", ads::AdSize::banner(), ads::AdPosition::top);
    pending->loadAd(ads::AdRequest());
    // Released while its request is still waiting, the other case besides a banner already on
    // screen.
    pending.reset();
    wait(0.5);
    // By 0.5 s the answer would have come, so an empty queue and no view together show that the
    // load was dropped.
    EXPECT_EQ(service->pendingLoads(), 0u);
    EXPECT_EQ(World::findObject("Ad Banner"), nullptr);
}

TEST_F(AdServiceTest, AFailedLoadReportsTheError) {
    // Creating a banner for an unknown placement works; the refusal arrives later through the
    // failure event.
    auto banner = ads::BannerView::create("unknown", ads::AdSize::banner(), ads::AdPosition::top);
    AdError got;
    banner->onAdFailedToLoad.connect([&](const AdError& e) { got = e; });
    banner->loadAd(ads::AdRequest());
    wait(0.5);
    EXPECT_EQ(got.code, AdError::invalidRequest);
    EXPECT_FALSE(banner->isShowing());
}

TEST_F(AdServiceTest, AnInterstitialShowsOnceTakesTheScreenAndClosesOnATap) {
    auto ad = ads::InterstitialAd::create("inter-1");
    int opened = 0, closed = 0;
    ad->onAdOpening.connect([&] { ++opened; });
    ad->onAdClosed.connect([&] { ++closed; });
    // Showing before a load has finished must do nothing, not even raise the opening event.
    ad->show();
    EXPECT_EQ(opened, 0) << "not loaded yet";
    ad->loadAd(ads::AdRequest());
    // Just over the 0.8 s an interstitial takes.
    wait(0.9);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    // The opening event is raised inside show(), with no frame in between.
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(ad->isShowing());
    engine.step();
    // It covers the screen: a tap anywhere but its close control lands on it.
    auto hit = ui->raycast({200, 200});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->object->isChildOf(ad->view()));
    glm::vec3 c[4];
    ad->view()->find("Close")->getComponent<ui::RectTransform>()->worldCorners(c);
    // Opposite corners averaged give the middle of the close control, wherever the layout puts it.
    tap((glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ad->isShowing());
    engine.step();
    EXPECT_EQ(World::findObject("Ad Interstitial"), nullptr);
    // The closed ad is still held here, so this checks that the object itself refuses a second
    // showing.
    ad->show();
    EXPECT_EQ(opened, 1) << "an interstitial shows once";
}

TEST_F(AdServiceTest, LoadsWaitForTheServiceToStart) {
    // A service of its own outside the engine, so no frame begins until the test calls beginFrame
    // itself.
    ads::AdService late(std::make_unique<ads::HouseAdBackend>(houseConfig()));
    EXPECT_FALSE(late.initialized());
    bool done = false;
    late.initialize([&](const ads::InitializationStatus& s) { done = s.ready; });
    EXPECT_FALSE(done) << "the completion comes at the start of a frame";
    late.beginFrame();
    EXPECT_TRUE(done);
    EXPECT_TRUE(late.initialized());
}

/// A lobby (0) and a map (1): the lobby makes the ads manager unless one lives.
class AdsManagerTest : public ::testing::Test, public test::UiFixture {
  protected:
    // A derived fixture can pass another backend; without one the house ads are used with three
    // creatives. The service is registered here but, unlike in AdServiceTest, not initialized.
    explicit AdsManagerTest(std::unique_ptr<ads::AdBackend> backend = nullptr) : UiFixture(1280, 720) {
        if (!backend) backend = std::make_unique<ads::HouseAdBackend>(houseConfig(3));
        engine.addSubsystem<ads::AdService>(std::move(backend));
        World& world = engine.world();
        world.registerScene(0, "lobby", [](Scene&) {
            // The manager outlives scene loads, so each return to the lobby would otherwise make
            // another one.
            if (AdsManager::instance) return;
            auto* manager = GameObject::create("Ads")->addComponent<AdsManager>();
            manager->bannerID = "banner-1";
            manager->interstitialID = "inter-1";
            manager->testDevice = "dev-1";
        });
        world.registerScene(1, "map", [](Scene&) {});
    }
    // Null until a manager exists, hence the assertions on it before its fields are used.
    AdsManager* manager() const { return AdsManager::instance.get(); }
    /// Loads a scene; the next frame also removes what the load notification destroyed.
    void load(int index) {
        engine.world().loadScene(index);
        engine.run(2);
    }
    bool interstitialOnScreen() const { return World::findObject("Ad Interstitial") != nullptr; }
    bool bannerOnScreen() const { return World::findObject("Ad Banner") != nullptr; }

    test::LogCapture logs;
};

TEST_F(AdsManagerTest, TheLobbyShowsABannerAndEachReturnFromAMatchAnInterstitial) {
    engine.world().loadSceneNow(0);
    // One second covers both the banner's 0.4 s and the interstitial's 0.8 s.
    engine.runFor(1.0);
    ASSERT_TRUE(manager());
    EXPECT_TRUE(bannerOnScreen()) << "the first lobby shows the banner";
    EXPECT_TRUE(manager()->interstitial->isLoaded());
    EXPECT_FALSE(interstitialOnScreen()) << "but no interstitial on the first start";

    load(1);
    EXPECT_FALSE(bannerOnScreen()) << "no banner during a match";
    EXPECT_FALSE(interstitialOnScreen()) << "a map scene never shows an interstitial";
    // The manager lets go of its banner as well, so the next lobby has to request a new one.
    EXPECT_EQ(manager()->bannerView, nullptr);

    load(0);
    EXPECT_TRUE(interstitialOnScreen()) << "the loaded interstitial shows on the return";
    // The new banner needs its 0.4 s again, while the interstitial was loaded beforehand and shows
    // at once.
    engine.runFor(0.5);
    EXPECT_TRUE(bannerOnScreen()) << "with a new banner";
    // Holding the old ad keeps it alive, so its address cannot be reused and the comparison below
    // stays meaningful.
    auto shown = manager()->interstitial;
    shown->close();
    // No frame has run since close(), so the replacement is made within that call.
    EXPECT_NE(manager()->interstitial, shown) << "closing requests the next one";
    engine.step();
    EXPECT_FALSE(interstitialOnScreen());
    engine.runFor(1.0);
    EXPECT_TRUE(manager()->interstitial->isLoaded());

    // Every return gets one, as long as one has loaded in time.
    for (int round = 0; round < 3; ++round) {
        load(1);
        engine.runFor(0.2);
        load(0);
        ASSERT_TRUE(interstitialOnScreen()) << "round " << round;
        manager()->interstitial->close();
        // Longer than the 0.8 s load, so the ad requested by closing this one is ready for the
        // next round. A shorter wait could make that round fail.
        engine.runFor(1.0);
    }
}

TEST_F(AdsManagerTest, AReturnBeforeTheInterstitialHasLoadedShowsNoneAndWaitsForNothing) {
    engine.world().loadSceneNow(0);
    // Each load runs just two frames, so both scene changes are over long before the first ad is
    // ready.
    load(1);
    load(0);  // the first interstitial needs 0.8 s
    EXPECT_FALSE(interstitialOnScreen());
    // By now the ad has loaded, but the return it was meant for has passed; it is kept for a later
    // one.
    engine.runFor(1.0);
    EXPECT_FALSE(interstitialOnScreen()) << "it is not shown late";
    EXPECT_TRUE(manager()->interstitial->isLoaded());
}

TEST_F(AdsManagerTest, AStartStraightOnAMapShowsNoBannerUntilTheLobby) {
    {
        ConstructionScope scope;  // as the game makes its globals before loading the map
        // The ids are filled in while the scope is open, and the scope closes before the map
        // loads.
        auto* made = GameObject::create("Ads")->addComponent<AdsManager>();
        made->bannerID = "banner-1";
        made->interstitialID = "inter-1";
        made->testDevice = "dev-1";
    }
    engine.world().loadSceneNow(1);
    // Longer than the banner's latency, so a banner requested on the map would be visible by now.
    engine.runFor(1.0);
    ASSERT_TRUE(manager());
    EXPECT_FALSE(bannerOnScreen()) << "the first enable's banner shows over the match";
    load(0);
    engine.runFor(0.5);
    EXPECT_TRUE(bannerOnScreen()) << "the lobby has its banner";
}

TEST_F(AdsManagerTest, ALaterManagerRemovesItself) {
    engine.world().loadSceneNow(0);
    AdsManager* first = manager();
    GameObject::create("Copy")->addComponent<AdsManager>();
    // Gives the copy's removal a frame to finish before the object is looked for.
    engine.step();
    EXPECT_EQ(manager(), first);
    EXPECT_EQ(World::findObject("Copy"), nullptr);
}

// Runs the manager against a backend without ads, so banner and interstitial loads both fail.
class AdsWithoutFill : public AdsManagerTest {
  protected:
    AdsWithoutFill() : AdsManagerTest(std::make_unique<ads::NullAdBackend>()) {}
};

TEST_F(AdsWithoutFill, FailedInterstitialsAreRequestedAgainAfterGrowingPauses) {
    engine.world().loadSceneNow(0);
    // Each load takes 0.3 s to fail; the pauses are 1, 2, 4 s.
    engine.runFor(0.35);
    EXPECT_EQ(manager()->failuresInARow(), 1);
    engine.runFor(1.0 + 0.35);
    EXPECT_EQ(manager()->failuresInARow(), 2);
    engine.runFor(2.0 + 0.35);
    EXPECT_EQ(manager()->failuresInARow(), 3);
    // This reaches 7.05 s, while the fourth try starts only at about 7.9 s. Had the pause stayed
    // at 2 s, a fourth failure would have been counted by then.
    engine.runFor(3.0);
    EXPECT_EQ(manager()->failuresInARow(), 3) << "the fourth try waits 4 s";
    EXPECT_FALSE(bannerOnScreen());
    // A full trip to a map and back with nothing loaded must leave the screen free of ads.
    load(1);
    load(0);
    EXPECT_FALSE(interstitialOnScreen());
}

}  // namespace
}  // namespace zt
