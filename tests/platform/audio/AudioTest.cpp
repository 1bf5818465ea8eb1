// Audio sources mixed on the null device by game time: playing state and its end, loops, one-shots,
// 3D placement, disabling; and the synthesised sound bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

// Plays generated tones through an audio source and checks both the source's state and the samples
// that reach a recording null device. Game time drives the mixing, so a number of engine frames
// corresponds to an exact number of recorded samples and no real sound or waiting is involved. The
// fixture sets up a listener and one speaker; most tests start a clip, run frames, then sum the
// recording over a span to tell sound from silence. The last tests need no engine and check clip
// storage and the synthesised bank directly.
AudioClipPtr tone(float seconds, float level = 0.5f) {
    // The rate matches the device's 44100 frames a second, so clip samples and recorded frames
    // count alike: 0.5 s is 22050 of either.
    std::vector<float> s(static_cast<std::size_t>(seconds * 44100.0f));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = level * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / 44100.0f);
    return std::make_shared<AudioClip>("tone", std::move(s));
}

/// Sum of |sample| per channel over the recorded stereo frames [first, last).
std::pair<double, double> energy(const std::vector<float>& rec, std::size_t first, std::size_t last) {
    double l = 0, r = 0;
    // Left and right samples alternate, so frame i lies at 2i and 2i + 1. The second condition
    // ends the sum where the recording does if `last` lies beyond it.
    for (std::size_t i = first; i < last && 2 * i + 1 < rec.size(); ++i) {
        l += std::abs(rec[2 * i]);
        r += std::abs(rec[2 * i + 1]);
    }
    return {l, r};
}

class AudioTest : public ::testing::Test {
  protected:
    // Recording is switched on before any frame runs, so recorded frame 0 is game time 0 and the
    // tests can turn seconds into indices.
    AudioTest() : engine(EngineConfig{.headless = true, .frameTime = 0.05, .memoryPrefs = true}) {
        audio = &engine.addSubsystem<AudioSystem>();
        device = audio->nullDevice();
        device->record(true);
        listenerObject = GameObject::create("Listener");
        listenerObject->addComponent<AudioListener>();
        speaker = GameObject::create("Speaker");
        source = speaker->addComponent<AudioSource>();
    }
    test::LogCapture logs;
    Engine engine;
    AudioSystem* audio = nullptr;
    NullAudioDevice* device = nullptr;
    GameObject* listenerObject = nullptr;
    GameObject* speaker = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, HeadlessEngineGetsTheNullDeviceAtGameTimePace) {
    ASSERT_NE(device, nullptr);
    engine.run(20);  // 1 s
    // Each 0.05 s step plays 2205 frames, and twenty of them make exactly 44100.
    EXPECT_EQ(device->framesPlayed(), 44100u);
}

TEST_F(AudioTest, ClipPlaysUntilItsEndAndThenStops) {
    source->clip(tone(0.5f));
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_TRUE(source->isPlaying());
    engine.run(8);  // 0.4 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f, 1e-3f);
    engine.run(3);  // 0.55 s
    EXPECT_FALSE(source->isPlaying());
    const auto& rec = device->recorded();
    // At unit gain a 0.5 sine averages about 0.32 per sample, roughly 7000 over the clip, so 1000
    // leaves a wide margin.
    EXPECT_GT(energy(rec, 0, 22050).first, 1000.0);                // sound while it played
    EXPECT_EQ(energy(rec, 22050 + 1, rec.size() / 2).first, 0.0);  // silence after its end
}

TEST_F(AudioTest, LoopingClipKeepsPlayingAndStopEndsIt) {
    source->clip(tone(0.2f));
    source->loop(true);
    source->play();
    // One second is five passes of the 0.2 s clip, so it has wrapped several times. The stop below
    // takes effect at once, with no frame in between.
    engine.run(20);
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());
}

// isPlaying() speaks for the main clip only; one-shots are counted apart. After 0.15 s the 0.1 s
// tone is gone, and after 0.35 s the 0.3 s one is too.
TEST_F(AudioTest, OneShotsLayerWithoutTouchingTheMainClip) {
    source->playOneShot(tone(0.1f));
    source->playOneShot(tone(0.3f));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->oneShotCount(), 2u);
    engine.run(3);
    EXPECT_EQ(source->oneShotCount(), 1u);
    engine.run(4);
    EXPECT_EQ(source->oneShotCount(), 0u);
    EXPECT_GT(energy(device->recorded(), 0, 4410).first, 100.0);
}

// Gain falls as minDistance / distance, so 4 units away gives 0.25, and beyond maxDistance it is
// 0. Fully to one side, that side gets the square root of 2 times the distance gain, 1.4142 / 3 =
// 0.4714, and the other gets nothing. The gains are computed on request, so no frame has to run
// after a move.
TEST_F(AudioTest, SpatialSourcesFadeWithDistanceAndPanToTheirSide) {
    source->clip(tone(2.0f));
    source->spatialBlend(1);
    source->minDistance(1);
    source->maxDistance(50);
    struct Case {
        glm::vec3 position;
        float expectLeft, expectRight;  // gains
    };
    const float c = 1.0f;  // centred: unit gain each side
    for (const Case& k :
         {Case{{0, 0, 1}, c, c}, Case{{0, 0, 4}, 0.25f, 0.25f}, Case{{3, 0, 0}, 0.0f, 0.4714f},
          Case{{-3, 0, 0}, 0.4714f, 0.0f}, Case{{0, 0, 60}, 0.0f, 0.0f}}) {
        speaker->position(k.position);
        float l = 0, r = 0;
        source->gains(l, r);
        EXPECT_NEAR(l, k.expectLeft, 1e-3f) << k.position.x << "," << k.position.z;
        EXPECT_NEAR(r, k.expectRight, 1e-3f) << k.position.x << "," << k.position.z;
    }
    // The listener's turn counts: facing right (+x) puts a source at +x straight ahead.
    listenerObject->eulerAngles({0, 90, 0});
    speaker->position({3, 0, 0});
    float l = 0, r = 0;
    source->gains(l, r);
    EXPECT_NEAR(l, r, 1e-4f);
}

// No frame runs between either play() and the disabling that follows it, so the two frames at the
// end must record pure silence. Enabling the source again is followed by an explicit play() to
// start it afresh.
TEST_F(AudioTest, DisablingTheSourceOrItsObjectStopsIt) {
    source->clip(tone(2.0f));
    source->play();
    source->enabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->enabled(true);
    source->play();
    speaker->setActive(false);
    EXPECT_FALSE(source->isPlaying());
    engine.run(2);
    EXPECT_EQ(energy(device->recorded(), 0, device->recorded().size() / 2).first, 0.0);
}

// Half a step of tolerance requires rounding to the nearest step; plain truncation could be off by
// almost a whole one. Inputs beyond full scale come back as its limit, so 1.5 reads as 1 and -3 as
// -1.
TEST(AudioClipTest, KeepsEachSampleWithinOneSixteenBitStepAndClipsBeyondFullScale) {
    const std::vector<float> in = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1e-5f, 0.123456f, 1.5f, -3.0f};
    const AudioClip clip("c", in);
    ASSERT_EQ(clip.frames(), in.size());
    const std::vector<float> out = clip.samples();
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(out[i], std::clamp(in[i], -1.0f, 1.0f), AudioClip::sampleScale * 0.5f) << "sample " << i;
}

TEST(SoundBankTest, EverySoundIsMadeInRangeAndCached) {
    test::LogCapture logs;
    for (const std::string& name : SoundBank::names()) {
        AudioClipPtr clip = SoundBank::get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.05f) << name;
        float peak = 0;
        for (float v : clip->samples())
            peak = std::max(peak, std::abs(v));
        EXPECT_LE(peak, 1.0f) << name;
        // A lower bound as well, so that a sound that came out silent or nearly so fails.
        EXPECT_GT(peak, 0.1f) << name;
        // Compares pointers: a second request must hand back the same clip, not an equal one made
        // anew.
        EXPECT_EQ(SoundBank::get(name), clip) << name;
    }
    EXPECT_NE(SoundBank::get("footstep_0")->samples(), SoundBank::get("footstep_1")->samples());
    // An unknown name gives null and a log entry that contains the name.
    EXPECT_EQ(SoundBank::get("nothing"), nullptr);
    EXPECT_TRUE(logs.contains("nothing"));
}

// When looping, the last sample is followed by the first, and a step there larger than those in
// the music could be heard as a click. The largest step between neighbours inside the track serves
// as the limit, so no fixed threshold has to be chosen.
TEST(SoundBankTest, SoundtrackLoopsWithoutAJump) {
    const auto& s = SoundBank::get("soundtrack")->samples();
    ASSERT_GT(s.size(), 44100u * 10);
    // The step across the wrap is no bigger than the steps inside the music.
    float largest = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largest);
}

}  // namespace
}  // namespace zt
