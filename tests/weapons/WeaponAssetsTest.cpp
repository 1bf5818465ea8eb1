// What the catalogue makes from a gun's entry: its card picture and its pitched sounds.
#include <gtest/gtest.h>

#include "platform/audio/SoundSynth.h"
#include "platform/render/models/GunModels.h"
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

}  // namespace
}  // namespace zt
