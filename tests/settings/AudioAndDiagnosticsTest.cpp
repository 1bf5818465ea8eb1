// The match soundtrack and the on-screen diagnostics.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"
#include "server/hub/LocalRoom.h"
#include "settings/DebugScript.h"
#include "settings/InGameAudioManager.h"
#include "settings/SettingsManager.h"

namespace zt {
namespace {

// startPlaySoundtrack() answers with the state from before the call: false the first time,
// although the source plays afterwards, and true the second time.
TEST(InGameAudio, StartsASilentSoundtrackOnceAndReportsWhetherItPlayed) {
    Engine engine({.headless = true, .seed = 7, .memoryPrefs = true});
    GameObject* music = GameObject::create("Soundtrack");
    auto* source = music->addComponent<AudioSource>();
    source->clip(std::make_shared<AudioClip>("soundtrack", std::vector<float>(44100, 0.0f)));
    auto* audio = music->addComponent<InGameAudioManager>();
    audio->soundSource = source;
    EXPECT_FALSE(audio->startPlaySoundtrack()) << "it was silent";
    EXPECT_TRUE(source->isPlaying());
    engine.run(3);
    // No frame runs between this reading and the second call, so the positions can be compared
    // exactly.
    const float position = source->time();
    EXPECT_TRUE(audio->startPlaySoundtrack()) << "already playing";
    EXPECT_EQ(source->time(), position) << "not restarted";
    audio->setVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->volume(), 0.25f);
}

class Diagnostics : public ::testing::Test {
  protected:
    Diagnostics() : engine({.headless = true, .frameTime = 1.0 / 40.0, .seed = 7, .memoryPrefs = true}) {
        client = &engine.addSubsystem<net::NetClient>(nullptr, net::steadyTimeSource(), net::localRooms());
    }
    // Both fields are assigned after addComponent, yet the tests expect their effect as soon as
    // this returns, so the scope has to stay open until they are set.
    DebugScript* make(bool offline) {
        ConstructionScope scope;
        GameObject* go = GameObject::create("Diagnostics");
        auto* d = go->addComponent<DebugScript>();
        d->debugText = GameObject::create("Fps", go)->addComponent<ui::Text>();
        d->offlineMode = offline;
        return d;
    }
    // The instance is static and would outlast the test. It is cleared here while the engine still
    // exists, since members are destroyed after the destructor body.
    ~Diagnostics() override { DebugScript::instance.reset(); }
    Engine engine;
    net::NetClient* client = nullptr;
};

TEST_F(Diagnostics, CapsTheFrameRateAndAveragesTheLastSixtyFrames) {
    // Starting from 60 shows that creating the script lowers the target to 30. The measured rate
    // is still 40, because the engine's frame time is fixed at 1/40 s.
    engine.time().targetFrameRate(60);
    DebugScript* d = make(false);
    EXPECT_EQ(engine.time().targetFrameRate(), 30);
    EXPECT_FALSE(client->offlineMode());
    engine.step();
    ASSERT_EQ(d->fpsList.size(), 1u);
    EXPECT_NEAR(d->fps, 40.0f, 1e-3f) << "the first frame alone";
    EXPECT_EQ(d->debugText->text(), "FPS: 40");
    // 1 + 70 = 71 frames against a window of 60, so the 11 oldest entries have dropped out.
    engine.run(70);
    EXPECT_EQ(d->fpsList.size(), DebugScript::fpsWindow) << "the window slides by one entry per frame";
    // Equal entries make the next average predictable: 59 * 20 + 40 = 1220, and 1220 / 60 = 20.33.
    d->fpsList.assign(DebugScript::fpsWindow, 20.0f);
    engine.step();  // the oldest 20 goes, a 40 comes in
    EXPECT_EQ(d->fpsList.size(), DebugScript::fpsWindow);
    EXPECT_NEAR(d->fps, (59 * 20.0f + 40.0f) / 60.0f, 1e-3f);
    EXPECT_EQ(d->debugText->text(), "FPS: 20") << "20.33 truncated";
}

TEST_F(Diagnostics, SwitchesToOfflineModeOnceAndLaterCopiesRemoveThemselves) {
    DebugScript* first = make(true);
    EXPECT_TRUE(client->offlineMode());
    EXPECT_TRUE(client->connected()) << "offline mode counts as connected";
    // A handle turns false once its object is gone, where a raw pointer would dangle after the
    // step. The copy asks for online mode, so it would show if its setup ran.
    const Handle<DebugScript> second(make(false));
    engine.step();
    EXPECT_EQ(DebugScript::instance.get(), first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(client->offlineMode()) << "the copy changed nothing";
}

TEST(DiagnosticsRate, AnAverageJustBelowAWholeNumberIsTruncated) {
    Engine engine({.headless = true, .frameTime = 1.0 / 29.9, .seed = 7, .memoryPrefs = true});
    engine.addSubsystem<net::NetClient>(nullptr, net::steadyTimeSource(), net::localRooms());
    GameObject* go = GameObject::create("Diagnostics");
    ui::Text* text = GameObject::create("Fps", go)->addComponent<ui::Text>();
    DebugScript* d = nullptr;
    {
        ConstructionScope scope;
        d = go->addComponent<DebugScript>();
        d->debugText = text;
    }
    // Ten equal frames average to 29.9, which rounding would show as 30.
    engine.run(10);
    EXPECT_NEAR(d->fps, 29.9f, 1e-3f);
    EXPECT_EQ(text->text(), "FPS: 29");
    // There is no fixture here to clear the static instance.
    DebugScript::instance.reset();
}

// Each name is written once and read through the other, so two separate flags could not pass.
TEST(Settings, PauseInputIsTheMatchLayersSwitch) {
    InputPause::paused = false;
    SettingsManager::pauseInput = true;
    EXPECT_TRUE(InputPause::paused);
    InputPause::paused = false;
    EXPECT_FALSE(SettingsManager::pauseInput);
}

}  // namespace
}  // namespace zt
