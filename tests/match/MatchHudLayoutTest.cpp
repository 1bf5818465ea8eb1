// The end of a match on phone-sized landscape screens and a desktop window, headless: the winner
// message, the scoreboard and the lobby button are on screen, clear of the clock, the target, the team
// scores and of each other, and every scoreboard row sits inside the scoreboard. During the match the
// team scores keep clear of their bars and of the clock.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "match/MatchTestWorld.h"
#include "match/TeamScoreWriter.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"
#include "support/ScreenBox.h"

namespace zt {
namespace {

using test::Box;

Box boxOf(GameObject* o) {
    EXPECT_NE(o, nullptr);
    return o ? test::screenBox(o, o->name()) : Box{"<none>"};
}

struct ScreenSize {
    int width, height;
    float pixelsPerPoint = 1;  ///< 3: a phone's page of 844x390 CSS pixels
};
void PrintTo(const ScreenSize& s, std::ostream* out) {
    *out << s.width << "x" << s.height << " at " << s.pixelsPerPoint;
}

class MatchHudLayoutTest : public ::testing::TestWithParam<ScreenSize> {
  protected:
    MatchHudLayoutTest() {
        Screen::size(GetParam().width, GetParam().height);
        Screen::pixelsPerPoint(GetParam().pixelsPerPoint);
        world.engine.addSubsystem<ui::UiSystem>();
    }
    ~MatchHudLayoutTest() override {
        Screen::size(1280, 720);
        Screen::pixelsPerPoint(1);
    }

    /// A loaded match whose room holds this score, two frames after it arrived.
    OnlineDeathmatchManager* matchWithScore(int blue, int red) {
        world.loadMatch();
        world.step();
        world.client->setRoomProperties(net::ValueTable{{"score", TeamScoreWriter::toValue({blue, red})}});
        world.run(2);
        return world.match();
    }

    test::LogCapture quiet;
    test::MatchTestWorld world;
};

TEST_P(MatchHudLayoutTest, TheEndPanelIsOnScreenAndClearOfTheClockAndScores) {
    const Box screen{"screen", {0, 0}, {GetParam().width, GetParam().height}};
    OnlineDeathmatchManager* match = matchWithScore(70, 12);
    ASSERT_TRUE(match->isMatchEnded);

    GameObject* hud = match->timerText->gameObject()->parent();
    const Box won = boxOf(match->teamWonMessage.get());
    const Box board = boxOf(match->StatsUI.get());
    const Box lobby = boxOf(match->lobbyButton.get());
    const std::vector<Box> top = {boxOf(hud->find("Timer")),
                                  boxOf(hud->find("Target")),
                                  boxOf(hud->find("Score 0")),
                                  boxOf(hud->find("Score 1")),
                                  boxOf(hud->find("Score Bar Back 0")),
                                  boxOf(hud->find("Score Bar Back 1"))};
    for (const Box& b : {won, board, lobby}) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(b.inside(screen));
        for (const Box& h : top)
            EXPECT_FALSE(b.overlaps(h)) << "covers " << h.name;
    }
    EXPECT_FALSE(won.overlaps(board));
    EXPECT_FALSE(lobby.overlaps(board));
    // The thumb's buttons have gone: the board stands centred under the centred winner.
    const float middle = static_cast<float>(GetParam().width) / 2;
    EXPECT_NEAR((board.min.x + board.max.x) / 2, middle, 1.0f);
    EXPECT_NEAR((won.min.x + won.max.x) / 2, middle, 1.0f);
    ui::Text* message = match->teamWonMessage->getComponentInChildren<ui::Text>();
    const float pixelsPerUnit = (won.max.x - won.min.x) / message->rectTransform()->rect().width;
    EXPECT_LE(message->preferredWidth() * pixelsPerUnit, won.max.x - won.min.x) << "the message fits";

    // Five rows a side, as many as the match has, each inside the panel.
    for (const Handle<GameObject>& column : match->playerStats) {
        ASSERT_TRUE(column);
        EXPECT_TRUE(boxOf(column.get()).inside(board)) << "the column, room for eight rows";
        EXPECT_EQ(column->childCount(), 5u);
        for (std::size_t i = 0; i < column->childCount(); ++i) {
            const Box row = boxOf(column->child(i));
            EXPECT_TRUE(row.inside(board)) << "row " << i;
        }
    }
}

TEST_P(MatchHudLayoutTest, TheRespawnCountdownStaysReadableOverAHeldScoreboard) {
    OnlineDeathmatchManager* match = matchWithScore(3, 4);
    GameObject* hud = match->timerText->gameObject()->parent();
    const Box panel = boxOf(match->respawnText->gameObject()->parent());
    const Box board = boxOf(match->StatsUI.get());
    EXPECT_FALSE(panel.overlaps(board)) << "the scoreboard covers the countdown";
    for (const char* name : {"Timer", "Target", "Score 0", "Score 1"})
        EXPECT_FALSE(panel.overlaps(boxOf(hud->find(name)))) << name;
}

// Blue names over a blue sky, red ones over a red sunset: each kill line and join line has a dark
// plate behind its glyphs, no wider than they need.
TEST_P(MatchHudLayoutTest, KillAndJoinLinesReadOnAPlateOfTheirOwn) {
    OnlineDeathmatchManager* match = matchWithScore(3, 4);
    match->showKillerText("Zembo", 1, "Tornik", 0);
    net::NetMember kay;
    kay.nickname = "Kay";
    match->onMemberEntered(kay);
    world.run(2);
    GameObject* table = match->infoTable.get();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->childCount(), 2u);
    for (std::size_t i = 0; i < table->childCount(); ++i) {
        GameObject* line = table->child(i);
        SCOPED_TRACE(line->name());
        GameObject* plate = line->find("Plate");
        ASSERT_NE(plate, nullptr);
        EXPECT_GE(plate->getComponent<ui::Image>()->color().a, 0.6f);
        const Box plateBox = boxOf(plate);
        const Box lineBox = boxOf(line);
        const float pixelsPerUnit =
            (lineBox.max.x - lineBox.min.x) / ui::RectTransform::of(line)->rect().width;
        float glyphsLeft = lineBox.max.x, glyphsRight = lineBox.min.x;
        for (ui::Text* text : line->getComponentsInChildren<ui::Text>()) {
            const Box box = boxOf(text->gameObject());
            const float w = text->preferredWidth() * pixelsPerUnit;
            const bool right = text->alignment() == ui::TextAnchor::middleRight;
            const bool left = text->alignment() == ui::TextAnchor::middleLeft;
            const float start = right ? box.max.x - w : left ? box.min.x : (box.min.x + box.max.x - w) / 2;
            glyphsLeft = std::min(glyphsLeft, start);
            glyphsRight = std::max(glyphsRight, start + w);
        }
        EXPECT_LT(plateBox.min.x, glyphsLeft) << "the plate reaches past the first glyph";
        EXPECT_GT(plateBox.max.x, glyphsRight) << "and past the last";
        EXPECT_LT(plateBox.max.x - plateBox.min.x, 0.8f * (lineBox.max.x - lineBox.min.x))
            << "not the whole box";
        EXPECT_NEAR(plateBox.min.y, lineBox.min.y, 1.0f);
        EXPECT_NEAR(plateBox.max.y, lineBox.max.y, 1.0f);
    }
}

TEST_P(MatchHudLayoutTest, TeamScoresStandClearOfTheirBarsAndTheClock) {
    const Box screen{"screen", {0, 0}, {GetParam().width, GetParam().height}};
    OnlineDeathmatchManager* match = matchWithScore(69, 48);
    ASSERT_EQ(match->scoreText.size(), 2u);

    GameObject* hud = match->timerText->gameObject()->parent();
    const float unit =
        boxOf(match->timerText->gameObject()).max.x - boxOf(match->timerText->gameObject()).min.x;
    const float pixelsPerUnit = unit / match->timerText->rectTransform()->rect().width;
    // What the eye sees: the width the text's glyphs take, centred in its box.
    const auto glyphs = [&](ui::Text* text) {
        Box b = boxOf(text->gameObject());
        const float half = text->preferredWidth() * pixelsPerUnit / 2;
        const float centre = (b.min.x + b.max.x) / 2;
        b.min.x = centre - half;
        b.max.x = centre + half;
        return b;
    };
    const float clearance = 12 * pixelsPerUnit;
    const Box clock = glyphs(match->timerText.get());
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE("team " + std::to_string(t));
        ui::Text* score = match->scoreText[static_cast<std::size_t>(t)].get();
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->text(), t == 0 ? "69" : "48");
        const Box number = glyphs(score);
        const Box box = boxOf(score->gameObject());
        const Box bar = boxOf(hud->find("Score Bar Back " + std::to_string(t)));
        EXPECT_TRUE(bar.inside(screen));
        EXPECT_TRUE(number.inside(box)) << "two digits fit the score's box";
        for (const Box& other : {bar, boxOf(match->timerText->gameObject()), boxOf(hud->find("Target"))})
            EXPECT_FALSE(box.overlaps(other)) << "covers " << other.name;
        // Blue's bar lies to the left of its score, Red's to the right; both keep the clock on the inside.
        const float toBar = t == 0 ? number.min.x - bar.max.x : bar.min.x - number.max.x;
        const float toClock = t == 0 ? clock.min.x - number.max.x : number.min.x - clock.max.x;
        EXPECT_GE(toBar, clearance) << "space between the score and its bar";
        EXPECT_GE(toClock, clearance) << "space between the score and the clock";
        EXPECT_TRUE(number.min.y < bar.max.y && bar.min.y < number.max.y) << "level with its bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MatchHudLayoutTest,
                         ::testing::Values(ScreenSize{2340, 1080}, ScreenSize{1560, 720},
                                           ScreenSize{1280, 720}, ScreenSize{2532, 1170, 3}));

}  // namespace
}  // namespace zt
