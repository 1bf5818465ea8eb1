// A fighter's own rules: health and damage numbers, birth and death with the dissolve, team colours,
// and the scoreboard's rows.
#include <gtest/gtest.h>

#include "match/Character.h"
#include "match/DamageTextSource.h"
#include "match/GameConstants.h"
#include "match/HealthManager.h"
#include "match/MatchMaster.h"
#include "match/MatchStats.h"
#include "match/PlayerStatUI.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/net/NetClient.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "server/hub/LocalRoom.h"
#include "support/LogCapture.h"

namespace zt {
namespace {

/// The hit manager's part the health component needs: the damage-number template.
class NumberSource : public Component, public DamageTextSource {
  public:
    // Empty until a test assigns it; damageTextTemplate() hands out whatever is held when it is
    // called.
    TemplateRef asset;
    TemplateRef damageTextTemplate() const override { return asset; }
};

/// A match master that records what the fighters tell it.
class RecordingMaster : public MatchMaster {
  public:
    // Both values are copied during the call, so later changes to the fighter do not alter the
    // record. That is what lets a test see the order of telling and flagging.
    struct Death {
        std::string name;
        bool wasDead;
    };
    std::vector<Death> deaths;
    // Only records: the base class's own handling of a death is not called, and the killer is
    // ignored.
    void characterDead(Character* character, Character*) override {
        deaths.push_back({character->nickname(), character->isDead});
    }
};

// gtest builds a new fixture for each test, so each starts with its own engine. The net client is
// added in the constructor, before a test can make a fighter.
class Fighter : public ::testing::Test {
  protected:
    Fighter() : engine({.headless = true, .seed = 7, .memoryPrefs = true}) {
        engine.addSubsystem<net::NetClient>(nullptr, net::steadyTimeSource(), net::localRooms());
    }

    // Builds a fighter by hand instead of from a prefab. Nothing here sets healthManager, yet the
    // health test reads it before the first step, so the link must be in place when this returns.
    Character* makeFighter(const std::string& name, CharacterType kind = CharacterType::humanAI,
                           bool withCanvas = false) {
        ConstructionScope scope;
        GameObject* root = GameObject::create(name);
        root->addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Body"));
        GameObject* hidden = GameObject::create("Hidden Part", root);
        hidden->addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Hidden"));
        // Switched off once its renderer has a material, which gives the team colour test an
        // inactive part to look at.
        hidden->setActive(false);
        auto* health = root->addComponent<HealthManager>();
        if (withCanvas) health->damageTextCanvas = GameObject::create("Canvas", root);
        auto* c = root->addComponent<Character>();
        c->type = kind;
        c->nickname(name);
        // The marker has its own material, so its colour can be checked apart from the body's
        // outline.
        GameObject* marker = GameObject::create("Checker", root);
        marker->addComponent<MeshRenderer>()->sharedMaterial(makeLitMaterial("Checker"));
        c->checker = marker;
        return c;
    }
    // Reads the root's renderer only: 1 is fully dissolved, 0 is whole. The fallback of -1 lies
    // outside that range, so a missing property cannot pass for either end.
    static float alphaClip(Character* c) {
        return c->gameObject()->getComponent<MeshRenderer>()->material().getFloat("AlphaClip", -1);
    }
    void runFor(double seconds) { engine.runFor(seconds); }

    Engine engine;
};

// Health is held between 0 and 500. From 500 a hit of 120 leaves 380; a hit of 250 on 100 stops at
// 0; 480 plus 50 stops at 500.
TEST_F(Fighter, HealthTakesDamageDownToZeroAndNeverAboveItsMaximum) {
    Character* c = makeFighter("A");
    HealthManager& h = *c->healthManager;
    EXPECT_EQ(h.maxHealth, GameConstants::maxHealth);
    EXPECT_EQ(h.health(), 0) << "not born yet";
    engine.step();
    EXPECT_EQ(h.health(), 500);
    // The fighter is still immortal one step after birth, but the health component takes the hit:
    // immortality is not checked at this level.
    h.getDamage(120);
    EXPECT_EQ(h.health(), 380);
    h.health(100);
    h.getDamage(250);
    EXPECT_EQ(h.health(), 0);
    h.setHealth(900);
    EXPECT_EQ(h.health(), 500);
    h.health(480);
    h.gainHealth(50);
    EXPECT_EQ(h.health(), 500);
}

TEST_F(Fighter, DamageNumbersFloatSidewaysOverFightersWithACanvas) {
    auto* source = GameObject::create("Hits")->addComponent<NumberSource>();
    source->asset = Templates::define("test/damage-number", [](GameObject& root) {
        ui::RectTransform::of(&root);
        root.addComponent<ui::Text>();
    });
    Character* withCanvas = makeFighter("A", CharacterType::humanAI, true);
    Character* without = makeFighter("B");
    engine.step();
    GameObject* canvas = withCanvas->healthManager->damageTextCanvas.get();
    // Twenty draws of the random sideways offset make one beyond the limit likely to show. They
    // cost 100 of 500 health, so the fighter survives.
    for (int i = 0; i < 20; ++i)
        withCanvas->healthManager->getDamage(5);
    // Shows a number without a hit, which makes 20 + 1 = 21 children on the canvas.
    withCanvas->healthManager->showDamageText(120);
    ASSERT_EQ(canvas->childCount(), 21u);
    for (std::size_t i = 0; i < canvas->childCount(); ++i) {
        const glm::vec2 at = ui::RectTransform::of(canvas->child(i))->anchoredPosition();
        EXPECT_LE(std::abs(at.x), GameConstants::damageTextRandomDelta);
        EXPECT_EQ(at.y, 0.0f);
    }
    // Numbers are appended in the order they appear: child 0 is the first hit of 5, child 20 the
    // 120 shown last.
    EXPECT_EQ(canvas->child(0)->getComponent<ui::Text>()->text(), "5");
    EXPECT_EQ(canvas->child(20)->getComponent<ui::Text>()->text(), "120");
    without->healthManager->getDamage(120);
    EXPECT_EQ(without->healthManager->health(), 380) << "no canvas: health changes, nothing shows";
}

// The clip value runs from 1 to 0 while the immortality lasts, so the test looks at the start, the
// middle and just after the end.
TEST_F(Fighter, BirthFadesInOverTwoSecondsOfImmortality) {
    Character* c = makeFighter("A");
    engine.step();
    EXPECT_TRUE(c->isImmortal);
    EXPECT_FALSE(c->isDead);
    EXPECT_FLOAT_EQ(alphaClip(c), 1.0f) << "starts clipped away";
    runFor(1.0);
    EXPECT_TRUE(c->isImmortal);
    EXPECT_GT(alphaClip(c), 0.0f);
    EXPECT_LT(alphaClip(c), 1.0f);
    // Brings the total to 2.05 s; the extra 0.05 s keeps the check clear of the frame in which the
    // fade ends.
    runFor(1.05);
    EXPECT_FALSE(c->isImmortal);
    EXPECT_FLOAT_EQ(alphaClip(c), 0.0f) << "whole";

    Character* shown = makeFighter("Display", CharacterType::fakeCharacter);
    engine.step();
    EXPECT_FALSE(shown->isImmortal) << "display-only fighters are never born by themselves";
    // With false the fade goes toward dissolved, so its end value is 1. No step runs before the
    // check, so the value must be set inside the call.
    shown->materialize(false, 0);
    EXPECT_FLOAT_EQ(alphaClip(shown), 1.0f) << "an interval of 0 sets the end value at once";
}

TEST_F(Fighter, DeathIsToldToTheMatchMasterBeforeTheFighterIsFlaggedDead) {
    // The fighters add themselves to this master's allCharacters; the test makes no call to
    // register them.
    auto* master = GameObject::create("Master")->addComponent<RecordingMaster>();
    Character* c = makeFighter("A");
    Character* orphanless = makeFighter("B");
    engine.step();
    EXPECT_EQ(master->allCharacters.size(), 2u);
    // die() is called one step after birth, so it works even while the immortality is running.
    c->die(orphanless);
    ASSERT_EQ(master->deaths.size(), 1u);
    // The master's call must come first: it sees isDead still false, and the flag is true once
    // die() has returned.
    EXPECT_FALSE(master->deaths[0].wasDead);
    EXPECT_TRUE(c->isDead);
    // Half of the 5 s fade puts the clip near 0.5; the band from 0.3 to 0.7 leaves room for its
    // exact curve.
    runFor(2.5);
    EXPECT_GT(alphaClip(c), 0.3f);
    EXPECT_LT(alphaClip(c), 0.7f) << "fading out over 5 s";
    GameObject::destroy(c->gameObject());
    // The list is counted after a step, which gives the destruction time to take effect.
    engine.step();
    EXPECT_EQ(master->allCharacters.size(), 1u) << "a destroyed fighter unregisters";
}

// No match master exists in this scene, so birth has to work without one to report to.
TEST_F(Fighter, AFighterOutsideAMatchIsBornNormally) {
    Character* c = makeFighter("A");
    engine.step();
    EXPECT_TRUE(c->isImmortal);
    EXPECT_EQ(c->healthManager->health(), 500);
}

TEST_F(Fighter, TeamRecoloursActiveRenderersAndTheMarker) {
    Character* c = makeFighter("A");
    engine.step();
    c->team(1);
    GameObject* root = c->gameObject();
    EXPECT_EQ(root->getComponent<MeshRenderer>()->material().getColor("_OutlineColor"),
              GameConstants::teamColors[1]);
    EXPECT_EQ(c->checker->getComponent<MeshRenderer>()->material().getColor("_BaseColor"),
              GameConstants::teamColors[1]);
    GameObject* hidden = root->find("Hidden Part");
    EXPECT_NE(hidden->getComponent<MeshRenderer>()->material().getColor("_OutlineColor"),
              GameConstants::teamColors[1])
        << "inactive parts keep their old outline";
    // With an argument enableChecker() shows or hides the marker; without one it reports whether
    // the marker is shown.
    c->enableChecker(false);
    EXPECT_FALSE(c->checker->activeSelf());
    EXPECT_FALSE(c->enableChecker());
}

// The rows are compared twice, in the stats list and as children of the column, because a re-sort
// has to move both.
TEST_F(Fighter, TheScoreboardSortsByKillsAndSwapsEqualRowsOnEveryResort) {
    GameObject* column = GameObject::create("Column");
    // Leaves the texts blank: addCharacter() fills in the nickname, and updateKills() writes the
    // kill count.
    auto makeRow = [&](Character*) {
        GameObject* element = GameObject::create("Row", column);
        auto* ui = element->addComponent<PlayerStatUI>();
        ui->nickname = element->addComponent<ui::Text>();
        GameObject* k = GameObject::create("K", element);
        ui->kills = k->addComponent<ui::Text>();
        GameObject* d = GameObject::create("D", element);
        ui->deaths = d->addComponent<ui::Text>();
        return ui;
    };
    MatchStats stats(2);
    std::vector<Character*> blue{makeFighter("A"), makeFighter("B"), makeFighter("C")};
    Character* red = makeFighter("R");
    red->team(1);
    red->id = 1000;
    for (Character* c : blue)
        stats.addCharacter(c, 0, 0, makeRow(c));
    // Red starts with 2 deaths and no row element, so later calls on it also cover a null element.
    stats.addCharacter(red, 0, 2, nullptr);
    auto order = [&] {
        std::vector<std::string> names;
        for (const auto& row : stats.stats[0])
            names.push_back(row->character->nickname());
        return names;
    };
    auto onScreen = [&] {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < column->childCount(); ++i)
            names.push_back(column->child(i)->getComponent<PlayerStatUI>()->nickname->text());
        return names;
    };
    EXPECT_EQ(stats.stats[0][0]->ui->nickname->text(), "A");
    stats.updateKills(blue[1], 3);
    stats.updateKills(blue[2], 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "C", "A"})) << "kills 0, 3, 1 become 3, 1, 0";
    EXPECT_EQ(onScreen(), order());
    EXPECT_EQ(stats.findPlayerStat(blue[1])->ui->kills->text(), "3");

    // Two rows with equal kills trade places on each re-sort.
    stats.removeCharacter(blue[2]);
    // updateKills() sets the total and does not add to it: B goes from 3 to 2 and so ties with A
    // at 2.
    stats.updateKills(blue[1], 2);
    stats.updateKills(blue[0], 2);
    // The order of a tie depends on how many sorts have run, so the test takes the present order
    // as its base instead of fixed names.
    const auto first = order();
    stats.orderUI();
    EXPECT_EQ(order(), (std::vector<std::string>{first[1], first[0]}));
    stats.orderUI();
    EXPECT_EQ(order(), first);
    engine.step();
    EXPECT_EQ(column->childCount(), 2u) << "the removed row's element went";

    EXPECT_EQ(stats.findPlayerStat(1000)->character.get(), red) << "found in either team";
    EXPECT_EQ(stats.findPlayerStat(1000)->deaths(), 2);
    EXPECT_EQ(stats.findPlayerStat(4242), nullptr);
    stats.updateDeaths(red, 3);  // a row without an element counts and shows nothing
    EXPECT_EQ(stats.findPlayerStat(red)->deaths(), 3);

    PlayerStatUI* row = stats.stats[0][0]->ui.get();
    row->isPlayer(false);
    EXPECT_EQ(row->kills->color(), PlayerStatUI::playerColor)
        << "writing the flag colours the row, whatever its value";
}

}  // namespace
}  // namespace zt
