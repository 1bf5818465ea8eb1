// What the catalogue makes from a gun's entry (its card picture, its pitched sounds) and the painted HUD
// pictures: the scope's lens and the hit-direction arrow.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/SoundSynth.h"
#include "platform/render/models/GunModels.h"
#include "weapons/HudTextures.h"
#include "weapons/WeaponIconRenderer.h"
#include "weapons/WeaponSounds.h"

namespace zt {
namespace {

TEST(WeaponIconTest, ASideViewOfTheGunOnAClearBackground) {
    const ui::TexturePtr icon = renderWeaponIcon(*GunModels::mesh(GunCategory::assaultRifle));
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width(), 256);
    ASSERT_EQ(icon->height(), 128);
    auto alpha = [&](int x, int y) {
        return icon->pixels()[static_cast<std::size_t>((y * 256 + x) * 4 + 3)];
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(255, 127), 0);
    // The gun spans most of the width: some opaque pixel in each third of it.
    for (int third = 0; third < 3; ++third) {
        bool any = false;
        for (int x = 20 + third * 72; x < 20 + (third + 1) * 72 && !any; ++x)
            for (int y = 0; y < 128 && !any; ++y)
                any = alpha(x, y) == 255;
        EXPECT_TRUE(any) << "third " << third;
    }
}

TEST(WeaponSoundTest, APitchedSoundIsShorterOrLongerAndMadeOnce) {
    const AudioClipPtr base = SoundBank::get("shot_assault");
    ASSERT_TRUE(base);
    EXPECT_EQ(pitchedSound({"shot_assault", 1.0f}), base);
    const AudioClipPtr high = pitchedSound({"shot_assault", 2.0f});
    ASSERT_TRUE(high);
    EXPECT_NEAR(static_cast<double>(high->frames()), base->frames() / 2.0, 1.0);
    EXPECT_EQ(pitchedSound({"shot_assault", 2.0f}), high);
    EXPECT_NEAR(static_cast<double>(pitchedSound({"shot_assault", 0.5f})->frames()), base->frames() * 2.0,
                1.0);
}

TEST(ScopeTextureTest, TheLensIsSeeThroughAndTheRimOpaque) {
    const ui::Texture& scope = *hud::scopeTexture();
    const int size = scope.width();
    ASSERT_EQ(scope.height(), size);
    auto alpha = [&](float u, float v) {  // u and v from -1 to 1 across the texture
        const int x = std::clamp(static_cast<int>((u + 1) * 0.5f * static_cast<float>(size)), 0, size - 1);
        const int y = std::clamp(static_cast<int>((v + 1) * 0.5f * static_cast<float>(size)), 0, size - 1);
        return scope.pixels()[static_cast<std::size_t>((y * size + x) * 4 + 3)];
    };
    // The middle of the view, and points between the reticle's lines halfway out, are clear.
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(0.3f, 0.3f), 0);
    EXPECT_EQ(alpha(-0.4f, 0.2f), 0);
    // The reticle's lines away from the centre are black, and so is everything past the rim.
    EXPECT_EQ(alpha(0.5f, 0), 255);
    EXPECT_EQ(alpha(0, -0.5f), 255);
    EXPECT_EQ(alpha(0.99f, 0.99f), 255);
    EXPECT_EQ(alpha(0, 0.995f), 255);
}

TEST(HitDirectionArrowTest, AnArrowheadPointingUpNotABarAndASquare) {
    const ui::Texture& arrow = *hud::arrowTexture();
    const int size = arrow.width();
    auto alpha = [&](float u, float v) {  // u to the right, v upwards, from -1 to 1
        const int x = std::clamp(static_cast<int>((u + 1) * 0.5f * static_cast<float>(size)), 0, size - 1);
        const int y = std::clamp(static_cast<int>((1 - v) * 0.5f * static_cast<float>(size)), 0, size - 1);
        return arrow.pixels()[static_cast<std::size_t>((y * size + x) * 4 + 3)];
    };
    EXPECT_EQ(alpha(0, 0.8f), 255) << "the tip, at the top";
    EXPECT_EQ(alpha(-0.6f, -0.4f), 255) << "the left barb";
    EXPECT_EQ(alpha(0.6f, -0.4f), 255) << "the right barb";
    EXPECT_EQ(alpha(0, -0.5f), 0) << "the notch between the barbs";
    EXPECT_EQ(alpha(-0.6f, 0.6f), 0) << "beside the tip";
    EXPECT_EQ(alpha(0.6f, 0.6f), 0);
}

}  // namespace
}  // namespace zt
