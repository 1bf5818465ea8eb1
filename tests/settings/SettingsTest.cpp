// The look settings, the corner map's mode and the in-match settings panel: first-run defaults and
// storage, what is done with stored values that are out of range or damaged, the sliders' mapping, the
// pause and the canvas lock while the panel shows, and the leave control.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "match/MatchMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiFactory.h"
#include "settings/SettingsInGameUI.h"
#include "settings/SettingsManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace zt {
namespace {

// Every run within one test uses the same preferences file, so destroying the engine and calling
// start() again stands for quitting and restarting the game. The folder belongs to the fixture, so
// tests do not see each other's values.
class SettingsTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return dir / "prefs.json"; }
    /// A fresh run of the game on this test's preferences file, with its settings object.
    std::unique_ptr<Engine> start() {
        SettingsManager::inputSensitivity = -1;  // stale values from an earlier run must not leak in
        SettingsManager::inputSmooth = -1;
        // The engine comes first because it is given the preferences file that the settings object
        // loads from. Loading happens while the component is added: the tests read the values
        // right after start(), without running a frame.
        auto engine = std::make_unique<Engine>(EngineConfig{.headless = true, .prefsFile = file()});
        GameObject::create("Settings")->addComponent<SettingsManager>();
        return engine;
    }
    /// A store file holding `values` (a JSON object's members).
    void writeFile(const std::string& values) {
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before a following start() reads it.
        std::ofstream(file()) << "{\"version\": 1, \"values\": " << values << "}";
    }

    test::LogCapture logs;
    test::TempDir dir{"settings"};
};

// The midpoints follow from the two ranges: (0.5 + 2.5) / 2 = 1.5 for sensitivity and (0.01 + 0.2)
// / 2 = 0.105 for smoothing.
TEST_F(SettingsTest, FirstRunStoresTheMidpointsAndTheNextStartLoadsThem) {
    {
        auto engine = start();
        EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, 1.5f);
        EXPECT_FLOAT_EQ(SettingsManager::inputSmooth, 0.105f);
        EXPECT_FLOAT_EQ(Prefs::global().getFloat("InputSensitivity"), 1.5f);
        EXPECT_FLOAT_EQ(Prefs::global().getFloat("InputSmooth"), 0.105f);
        EXPECT_TRUE(logs.contains("InputSensitivity = 1.5"));
        SettingsManager::setInputSensitivity(2.5f);
        SettingsManager::setInputSmooth(0.01f);
        engine->step();  // stored at the end of the frame
    }
    // start() has set both statics back to -1, so these values can only have come from the file.
    // The block above ended the first engine before this one starts.
    auto engine = start();
    EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, 2.5f);
    EXPECT_FLOAT_EQ(SettingsManager::inputSmooth, 0.01f);
}

TEST_F(SettingsTest, AnotherSettingsObjectRemovesItselfAndChangesNothing) {
    auto engine = start();
    SettingsManager* first = SettingsManager::instance.get();
    // Assigned directly and not through the setter, so the store still holds 1.5. If the copy
    // loaded the settings again, 2.0 would be overwritten.
    SettingsManager::inputSensitivity = 2.0f;
    GameObject* copy = GameObject::create("Copy");
    copy->addComponent<SettingsManager>();
    engine->step();
    EXPECT_EQ(SettingsManager::instance.get(), first);
    EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, 2.0f) << "the copy did not load again";
    EXPECT_EQ(World::findObject("Copy"), nullptr);
}

// A number above zero and up to 25 is kept, even outside the slider's 0.5 to 2.5. Zero, negative,
// larger or non-numeric entries give the default of 1.5 and a warning.
TEST_F(SettingsTest, StoredValuesAreTakenAsTheyAreUnlessTheyCannotDriveTheLook) {
    struct Case {
        const char* stored;  // the JSON value under "InputSensitivity"
        float expected;
        bool warns;
    };
    const Case cases[] = {
        {"2.5", 2.5f, false},     {"0.5", 0.5f, false},
        {"3.2", 3.2f, false},    // outside the range, as an older or hand-edited store has it
        {"25.0", 25.0f, false},  // ten times the top of the range is the limit
        {"25.5", 1.5f, true},     {"0", 1.5f, true},  // would stop the look
        {"-1", 1.5f, true},       {"1e30", 1.5f, true},
        {"\"fast\"", 1.5f, true},
    };
    for (const Case& c : cases) {
        writeFile(std::string("{\"InputSensitivity\": ") + c.stored + ", \"InputSmooth\": 0.05}");
        // Warnings pile up across the runs of this loop; without clearing them, one rejected value
        // would make the later cases look as if they warned too.
        logs.warnings.clear();
        {
            auto engine = start();
            EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, c.expected) << c.stored;
            // The valid neighbour must load unchanged even when the sensitivity beside it is
            // rejected.
            EXPECT_FLOAT_EQ(SettingsManager::inputSmooth, 0.05f) << c.stored;
            EXPECT_EQ(!logs.warnings.empty(), c.warns) << c.stored;
            // Changes reach the file at the end of a frame, so after this step the text read below
            // would show it if a rejected entry had been dropped.
            engine->step();
        }
        // Nothing is lost silently: the stored entry is still what it was.
        std::ifstream in(file());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("InputSensitivity"), std::string::npos) << c.stored;
        std::filesystem::remove(file());
    }
}

TEST_F(SettingsTest, AZeroSmoothingNeverReachesTheLook) {
    // The sensitivity is valid, so the warning expected below can only be about the smoothing.
    writeFile("{\"InputSensitivity\": 1.0, \"InputSmooth\": 0}");
    auto engine = start();
    EXPECT_FLOAT_EQ(SettingsManager::inputSmooth, 0.105f) << "a fraction divided by zero would spin the view";
    EXPECT_FALSE(logs.warnings.empty());
}

/// The settings overlay as the match scene builds it, beside another canvas.
TEST_F(SettingsTest, TheCornerMapModeIsKeptAndAnUnknownOneShowsTheTurningRadar) {
    using Mode = SettingsManager::MinimapMode;
    {
        auto engine = start();
        EXPECT_EQ(SettingsManager::minimapMode, Mode::radarTurning) << "the default";
        SettingsManager::setMinimapMode(Mode::overheadMap);
        engine->step();
    }
    {
        auto engine = start();
        EXPECT_EQ(SettingsManager::minimapMode, Mode::overheadMap);
        // The mode is stored as a word, not as the enum's number, which is why the number 3 below
        // counts as damaged.
        EXPECT_EQ(Prefs::global().getString("MinimapMode"), "map");
    }
    // Two kinds of damage: text that names no mode, and a value of the wrong type. Both give the
    // default and a warning.
    for (const char* stored : {"\"sideways\"", "3"}) {
        writeFile(std::string("{\"MinimapMode\": ") + stored + "}");
        logs.warnings.clear();
        auto engine = start();
        EXPECT_EQ(SettingsManager::minimapMode, Mode::radarTurning) << stored;
        EXPECT_FALSE(logs.warnings.empty()) << stored;
        EXPECT_TRUE(Prefs::global().hasKey("MinimapMode")) << "kept until the setting is changed";
    }
}

TEST_F(SettingsTest, TheRenderScaleIsStoredOnlyWhenChosenAndHeldToItsRange) {
    {
        auto engine = start();
        EXPECT_FLOAT_EQ(SettingsManager::renderScale, 1.0f) << "every pixel by default";
        // Unlike sensitivity and smoothing, which the first run writes to the store, the scale
        // gets a key only through its setter.
        EXPECT_FALSE(Prefs::global().hasKey("RenderScale")) << "a default is not a choice";
        SettingsManager::setRenderScale(0.7f);
        engine->step();
    }
    {
        auto engine = start();
        EXPECT_FLOAT_EQ(SettingsManager::renderScale, 0.7f);
    }
    // A scale that is too low is raised to the bottom of its range, whereas an unusable
    // sensitivity falls back to its default.
    writeFile(R"({"RenderScale": 0.05})");
    auto engine = start();
    EXPECT_FLOAT_EQ(SettingsManager::renderScale, SettingsManager::renderScaleRange[0]);
}

class SettingsPanelTest : public SettingsTest {
  protected:
    // The engine is handed back through the parameter, so the test owns it. The fixture's raw
    // pointers refer to objects in that engine's world and are valid only while it lives.
    void build(std::unique_ptr<Engine>& engine) {
        engine = start();
        // The scope opens after start(), so the settings are already loaded when it closes. It
        // holds until the panel and sliders are assigned, which the component needs to place them.
        ConstructionScope scope;
        other = ui::createCanvas("Other")->getComponent<ui::CanvasGroup>();
        GameObject* root = ui::createCanvas("Settings");
        panel = ui::createElement(root, "Panel");
        sensitivity = ui::createSlider(panel, "Sensitivity");
        smooth = ui::createSlider(panel, "Smooth");
        // The component sits on the canvas root and not on the panel it hides, so it stays on an
        // active object. The root's own group is the one left unlocked.
        settingsUi = root->addComponent<SettingsInGameUI>();
        settingsUi->settingsUI = panel;
        settingsUi->inputSensitivitySlider = sensitivity;
        settingsUi->inputSmoothSlider = smooth;
        own = root->getComponent<ui::CanvasGroup>();
    }
    ui::CanvasGroup* other = nullptr;
    ui::CanvasGroup* own = nullptr;
    GameObject* panel = nullptr;
    ui::Slider* sensitivity = nullptr;
    ui::Slider* smooth = nullptr;
    SettingsInGameUI* settingsUi = nullptr;
};

TEST_F(SettingsPanelTest, SlidersStartAtTheStoredValuesWithoutWritingThemBack) {
    std::unique_ptr<Engine> engine;
    build(engine);
    EXPECT_FALSE(panel->activeSelf()) << "hidden when the match starts";
    // The stored 1.5 maps back to (1.5 - 0.5) / (2.5 - 0.5) = 0.5, and 0.105 is likewise the
    // middle of its range.
    EXPECT_FLOAT_EQ(sensitivity->normalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(smooth->normalizedValue(), 0.5f);
    // The first run already logged the sensitivity when it stored the default, so only lines
    // written from here on count.
    logs.lines.clear();
    engine->step();
    EXPECT_FALSE(logs.contains("InputSensitivity")) << "placing the sliders stores nothing";
}

TEST_F(SettingsPanelTest, AnOutOfRangeValueShowsAnEndUntilTheSliderMoves) {
    writeFile("{\"InputSensitivity\": 3.5, \"InputSmooth\": 0.3}");
    std::unique_ptr<Engine> engine;
    build(engine);
    // Unlimited, 3.5 would map to (3.5 - 0.5) / 2 = 1.5; the slider holds it at 1 and the setting
    // itself is not touched.
    EXPECT_FLOAT_EQ(sensitivity->normalizedValue(), 1.0f);
    EXPECT_FLOAT_EQ(smooth->normalizedValue(), 1.0f);
    EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, 3.5f) << "kept until the player moves the slider";
    // A real move replaces the stored value with the mapped one: 0.5 + 0.25 * 2 = 1.0.
    sensitivity->normalizedValue(0.25f);
    EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, 1.0f);
}

TEST_F(SettingsPanelTest, MovingASliderStoresTheMappedValueAtOnce) {
    std::unique_ptr<Engine> engine;
    build(engine);
    struct Case {
        float normalised, sensitivity, smooth;
    };
    // At 0.75 the mapping gives 0.5 + 0.75 * 2 = 2.0 and 0.01 + 0.75 * 0.19 = 0.1525. Each
    // position differs from the one before, starting from 0.5, so each assignment is a real move.
    for (const Case c : {Case{1.0f, 2.5f, 0.2f}, Case{0.0f, 0.5f, 0.01f}, Case{0.75f, 2.0f, 0.1525f}}) {
        sensitivity->normalizedValue(c.normalised);
        smooth->normalizedValue(c.normalised);
        EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, c.sensitivity);
        // No frame has run since the move, so the preferences in memory must already hold the
        // value; only the file waits for the end of the frame.
        EXPECT_FLOAT_EQ(Prefs::global().getFloat("InputSensitivity"), c.sensitivity);
        EXPECT_NEAR(SettingsManager::inputSmooth, c.smooth, 1e-6);
        EXPECT_NEAR(Prefs::global().getFloat("InputSmooth"), c.smooth, 1e-6);
    }
    sensitivity->normalizedValue(1.0f);
    engine->step();
    // The first engine must be gone before the next one opens the same file. The panel and slider
    // pointers are dead from here on.
    engine.reset();
    auto next = start();
    EXPECT_FLOAT_EQ(SettingsManager::inputSensitivity, 2.5f) << "the next start loads it";
}

TEST_F(SettingsPanelTest, TheOpenPanelPausesInputAndLocksTheOtherCanvases) {
    std::unique_ptr<Engine> engine;
    build(engine);
    // The flag is static and could carry a value over from an earlier test, so it gets a known
    // start.
    SettingsManager::pauseInput = false;
    settingsUi->showHideSettings();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(SettingsManager::pauseInput);
    EXPECT_FALSE(other->interactable());
    EXPECT_TRUE(own->interactable());
    // The same call closes the panel and undoes both effects: input resumes and the other canvas
    // can be used again.
    settingsUi->showHideSettings();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(SettingsManager::pauseInput);
    EXPECT_TRUE(other->interactable());
}

/// Records the leave request instead of closing an overlay and leaving a room.
class LeaveRecorder : public MatchMaster {
  public:
    int leaves = 0;
    void leaveMatch() override { ++leaves; }

  protected:
    // The empty overrides keep the base class's own setup and teardown from running, so the
    // recorder needs no running match around it.
    void onCreate() override {}
    void onEnable() override {}
    void onDisable() override {}
};

TEST_F(SettingsPanelTest, TheLeaveControlLeavesThroughTheMatch) {
    std::unique_ptr<Engine> engine;
    build(engine);
    // The panel is never given this object, and it is created after the panel was built, so
    // leaveRoom() has to find the match by itself when it is called.
    auto* master = GameObject::create("Match")->addComponent<LeaveRecorder>();
    settingsUi->leaveRoom();
    EXPECT_EQ(master->leaves, 1);
}

}  // namespace
}  // namespace zt
