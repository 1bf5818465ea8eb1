// The house advertisements as they are drawn, headless, on phone-sized landscape screens and a desktop
// window: every line of the banner and the interstitial fits inside its box (no letter runs past the
// button or the banner's edge), the shipped texts whole, a text too long for any box shortened with an
// ellipsis.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/adservice/AdViews.h"
#include "platform/adservice/HouseAdBackend.h"
#include "platform/core/GameObject.h"
#include "platform/core/Paths.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

namespace zt {
namespace {

struct ScreenSize {
    int width, height;
};
void PrintTo(const ScreenSize& s, std::ostream* out) {
    *out << s.width << "x" << s.height;
}

std::vector<ads::AdCreative> creatives() {
    const Result<ads::HouseAdConfig> config = ads::HouseAdConfig::load(paths::content("ads/house.json"));
    EXPECT_TRUE(config) << config.error();
    std::vector<ads::AdCreative> out = config ? config->creatives : std::vector<ads::AdCreative>{};
    EXPECT_FALSE(out.empty());
    ads::AdCreative longest;
    longest.advertiser = "The Most Verbose Advertiser On Any Network Anywhere In The World, Really";
    longest.headline = "A headline that goes on and on well past anything a banner could ever hold";
    longest.body = "And a body line that is just as long as the headline above it, if not longer still";
    longest.callToAction = "Install this game right now";
    longest.test = true;
    out.push_back(longest);
    return out;
}

class AdViewsTest : public ::testing::TestWithParam<ScreenSize>, public test::UiFixture {
  protected:
    AdViewsTest() : UiFixture(GetParam().width, GetParam().height) {}
    ~AdViewsTest() override { Screen::size(1280, 720); }

    /// Every glyph of every one-line text under `view` lies within its text's box, across.
    static void expectTextsFit(GameObject* view) {
        for (ui::Text* text : view->getComponentsInChildren<ui::Text>()) {
            if (text->wrap()) continue;  // a wrapped text breaks at its width by itself
            SCOPED_TRACE(text->gameObject()->name() + " '" + text->text() + "'");
            const ui::Rect box = text->rectTransform()->rect();
            // A glyph's side bearing and its texture's padding reach a little past the pen.
            const float overhang = 0.1f * text->fontSize();
            for (const ui::GlyphQuad& q : text->layout().quads) {
                EXPECT_GE(q.min.x, box.x - overhang);
                EXPECT_LE(q.max.x, box.x + box.width + overhang);
            }
        }
    }
};

TEST_P(AdViewsTest, EveryLineFitsItsBox) {
    for (const ads::AdCreative& creative : creatives()) {
        SCOPED_TRACE(creative.headline);
        GameObject* banner = ads::buildBannerView(creative, ads::AdSize::banner(), ads::AdPosition::top);
        GameObject* interstitial = ads::buildInterstitialView(creative, [] {});
        engine.step();
        expectTextsFit(banner);
        expectTextsFit(interstitial);
        const auto shown = [&](const char* path) {
            return banner->find(std::string("Banner/") + path)->getComponent<ui::Text>()->text();
        };
        if (!creative.test) {
            EXPECT_EQ(shown("Headline"), creative.headline) << "a shipped text is shown whole";
            EXPECT_EQ(shown("Body"), creative.body);
            EXPECT_EQ(shown("Action/Text"), creative.callToAction);
        } else {
            const std::string headline = shown("Headline");
            EXPECT_EQ(headline.rfind("A headline", 0), 0u) << headline;
            EXPECT_EQ(headline.rfind("\u2026"), headline.size() - 3) << headline;
        }
        GameObject::destroy(banner);
        GameObject::destroy(interstitial);
        engine.step();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AdViewsTest,
                         ::testing::Values(ScreenSize{2340, 1080}, ScreenSize{1560, 720},
                                           ScreenSize{1280, 720}));

}  // namespace
}  // namespace zt
