// The weapon-selection panel, its cards and the tab bar, with real taps through the UI system: the
// statistic bars against the catalogue's best, selecting and confirming, the pause and canvas lock while
// the panel is open, the reopen button while the player is dead, empty categories, and the tabs' pages.
#include <gtest/gtest.h>

#include <memory>

#include "match/Character.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiFixture.h"
#include "player/FixedButton.h"
#include "settings/SettingsManager.h"
#include "support/LogCapture.h"
#include "ui/SelectWeaponUI.h"
#include "ui/TabButton.h"
#include "ui/TabGroup.h"
#include "ui/WeaponCardUI.h"
#include "weapons/WeaponsManager.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {
namespace {

/// A catalogue gun with these statistics; its template builds an empty object named after it.
WeaponTemplate gun(const std::string& name, int damage, float fireRate, float spread, int magazine) {
    auto def = std::make_shared<WeaponDefinition>();
    def->weaponName = name;
    def->damage = damage;
    def->fireRate = fireRate;
    def->spread = spread;
    def->magazine = magazine;
    WeaponTemplate t;
    // The "test/" prefix ends up in the built object's name as well, so gunOf reports
    // "test/Second" for a gun made with the name "Second", while card texts show the plain
    // weaponName.
    t.prefab = Templates::define("test/" + name, [](GameObject&) {});
    // Copies of the returned template share this one definition, so the catalogue and a test can
    // hold the same gun.
    t.weapon = def;
    return t;
}

/// Centre of an element on the screen.
glm::vec2 centreOf(GameObject* element) {
    glm::vec3 c[4];
    // Corners 0 and 2 are diagonally opposite, so their mean is the middle wherever the pivot
    // lies: (100, 50) and (300, 150) give (200, 100).
    element->getComponent<ui::RectTransform>()->worldCorners(c);
    return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

class WeaponSelectionTest : public ::testing::Test, public test::UiFixture {
  protected:
    // The catalogue instance is static and outlives a test. It is cleared before the body runs,
    // because the test without a catalogue relies on finding none, and again afterwards so that
    // later suites start empty.
    WeaponSelectionTest() : UiFixture(2340, 1080) { WeaponsPrefabs::instance.reset(); }
    ~WeaponSelectionTest() override { WeaponsPrefabs::instance.reset(); }

    // Call this before buildPanel: the cards are made from whatever catalogue exists while the
    // panel is being built. Shotguns default to an empty list because most tests here have no use
    // for them.
    void makeCatalogue(std::vector<WeaponTemplate> assault, std::vector<WeaponTemplate> sniper,
                       std::vector<WeaponTemplate> smgs, std::vector<WeaponTemplate> shotguns = {}) {
        WeaponsPrefabs::create(std::move(assault), std::move(sniper), std::move(smgs), std::move(shotguns));
    }

    /// The panel as a match scene has it, with a plain card template, beside another canvas.
    void buildPanel() {
        // The panel's fields are assigned after addComponent, so the scope has to stay open over
        // the whole wiring. Once buildPanel returns, the cards can be read through weaponCards()
        // without stepping a frame.
        ConstructionScope scope;
        // This canvas stands for the rest of the game's interface. Its group lets the tests see
        // whether the open panel locks canvases other than its own.
        other =
            ui::createCanvas("Other", ui::RenderMode::screenSpaceOverlay, 5)->getComponent<ui::CanvasGroup>();
        GameObject* root = ui::createCanvas("Selection", ui::RenderMode::screenSpaceOverlay, 40);
        panel = ui::createElement(root, "Panel");
        panel->getComponent<ui::RectTransform>()->stretchToParent();
        // Each category gets a row 300 high. On a panel 1080 high the centres lie at 864, 540 and
        // 216, which is 324 apart, so the rows do not overlap and a tap on one card cannot land on
        // another row.
        const auto container = [&](const char* name, float y) {
            GameObject* c = ui::createElement(panel, name);
            ui::placeAt(c, {0.5f, y}, {0, 0}, {2000, 300});
            return c;
        };
        auto* s = root->addComponent<SelectWeaponUI>();
        s->assaultRifles = container("Assault", 0.8f);
        s->sniperRifles = container("Sniper", 0.5f);
        s->smg = container("SMG", 0.2f);
        // The builder captures the fixture because it counts the cards it lays out. The count runs
        // on across the categories instead of restarting in each.
        s->weaponCardUIPrefab = Templates::define("test/card", [this](GameObject& card) {
            // The x offset alternates between 200 and 620. With cards 380 wide that leaves a gap
            // of 40 between two neighbours, so two guns in one category can be tapped separately;
            // a third would be placed on top of the first.
            ui::placeAt(&card, {0, 0.5f}, {200.0f + 420.0f * static_cast<float>(cardNumber++ % 2), 0},
                        {380, 280});
            card.addComponent<ui::Image>();
            auto* c = card.addComponent<WeaponCardUI>();
            c->weaponName = ui::createText(&card, "Name", "");
            // The name and the bars sit over the card's own image. With their raycasts off, a tap
            // at the card's centre hits that image and not one of them.
            c->weaponName->raycastTarget(false);
            const auto bar = [&card](const char* name) { return ui::createImage(&card, name, {1, 1, 1, 1}); };
            c->damage = bar("Damage");
            c->speed = bar("Speed");
            c->precision = bar("Precision");
            c->magazine = bar("Magazine");
            for (auto* b : {c->damage.get(), c->speed.get(), c->precision.get(), c->magazine.get()})
                b->raycastTarget(false);
        });
        // The tests recognise the notice by this object name, so it must match the "No weapon"
        // they look for.
        s->noWeaponAvailableText = Templates::define("test/none", [](GameObject& o) { o.name("No weapon"); });
        s->selectWeaponPanel = panel;
        // The button's callback holds a handle, not a raw pointer, and checks it on each press, so
        // a press after the panel component is gone does nothing.
        Handle<SelectWeaponUI> self(s);
        s->confirmButton = ui::createButton(panel, "Confirm", "Confirm", [self] {
                               if (SelectWeaponUI* panelUi = self.get()) panelUi->confirm();
                           })->gameObject();
        ui::placeAt(s->confirmButton.get(), {1, 0}, {-300, 100}, {360, 110});
        s->selectedWeaponText = ui::createText(panel, "Selected", "");
        s->selectedWeaponText->raycastTarget(false);
        // The reopen button hangs under the canvas root and not under the panel, since it has to
        // be visible exactly when the panel object is inactive.
        GameObject* reopenObject = ui::createImage(root, "Reopen", {1, 1, 1, 1})->gameObject();
        ui::placeAt(reopenObject, {0.5f, 0.5f}, {0, 0}, {200, 100});
        reopen = reopenObject->addComponent<FixedButton>();
        s->showPanelButton = reopen;
        // It starts hidden, so a test that later finds it active knows that the panel's own logic
        // showed it.
        reopenObject->setActive(false);
        select = s;
    }

    /// The local player: a fighter of kind player with a gun set of one starting gun.
    Character* spawnPlayer(const WeaponTemplate& startGun) {
        // The kind and the gun set are assigned after addComponent, so they are kept within one
        // scope, as in buildPanel. Nothing passes the player to the panel: the panel has to find
        // it by itself.
        ConstructionScope scope;
        GameObject* o = GameObject::create("Player");
        auto* c = o->addComponent<Character>();
        c->type = CharacterType::player;
        auto* weapons = o->addComponent<WeaponsManager>();
        weapons->weaponsPrefabs = {startGun};
        return c;
    }

    // Gives the name of the object in slot 0, or an empty string when there is no manager, no slot
    // or no object in it. A missing gun therefore fails the comparison instead of crashing the
    // test.
    std::string gunOf(Character* player) const {
        auto* weapons = player->gameObject()->getComponent<WeaponsManager>();
        if (!weapons || weapons->weapons.empty() || !weapons->weapons[0]) return "";
        return weapons->weapons[0]->name();
    }

    test::LogCapture logs;
    int cardNumber = 0;
    // These pointers are null until buildPanel fills them, so a test has to call it before using
    // any of them.
    ui::CanvasGroup* other = nullptr;
    GameObject* panel = nullptr;
    SelectWeaponUI* select = nullptr;
    FixedButton* reopen = nullptr;
};

TEST_F(WeaponSelectionTest, BarsCompareEachGunWithTheBestOfTheCatalogue) {
    makeCatalogue({gun("Light", 20, 0.1f, 0.02f, 30), gun("Heavy", 100, 0.4f, 0.08f, 10)}, {}, {});
    // The range is worked out when the catalogue is created. It is asserted first because the
    // damage bars below are only meaningful against a best of 100.
    ASSERT_EQ(WeaponsPrefabs::damage, (WeaponsPrefabs::MinMax{20, 100}));
    buildPanel();
    ASSERT_EQ(select->weaponCards().size(), 2u);
    const WeaponCardUI* light = select->weaponCards()[0].get();
    const WeaponCardUI* heavy = select->weaponCards()[1].get();
    // For rate and spread less is better, so the best value is divided by the gun's own. Heavy has
    // 0.1 / 0.4 and 0.02 / 0.08, both 0.25, giving 0.1 + 0.225 = 0.325, and its magazine 10 / 30
    // gives 0.4. Light's damage 20 / 100 gives 0.1 + 0.18 = 0.28.
    struct Case {
        const WeaponCardUI* card;
        float damage, speed, precision, magazine;
    };
    // fill = 0.1 + 0.9 t: damage t = d / 100; speed t = 0.1 / rate; precision t = 0.02 / spread; magazine m
    // / 30.
    for (const Case& c : {Case{light, 0.28f, 1.0f, 1.0f, 1.0f}, Case{heavy, 1.0f, 0.325f, 0.325f, 0.4f}}) {
        EXPECT_NEAR(c.card->damage->fillAmount(), c.damage, 1e-5);
        EXPECT_NEAR(c.card->speed->fillAmount(), c.speed, 1e-5);
        EXPECT_NEAR(c.card->precision->fillAmount(), c.precision, 1e-5);
        EXPECT_NEAR(c.card->magazine->fillAmount(), c.magazine, 1e-5);
    }
    EXPECT_EQ(light->weaponName->text(), "Light");
    EXPECT_EQ(light->referencePrefab, WeaponsPrefabs::instance->assaultRifles[0]);
}

TEST_F(WeaponSelectionTest, BarFillsAreClampedAndNeverShorterThanATenth) {
    struct Case {
        float t, fill;
    };
    // The ratio is held to 0..1 before scaling, so -3 gives 0.1 and 7 gives 1. Infinity and NaN
    // are what a division by a statistic of 0 yields (x / 0 and 0 / 0); both must come out as a
    // full bar, and a plain clamp would let NaN through.
    for (const Case c : {Case{0, 0.1f}, Case{-3, 0.1f}, Case{0.5f, 0.55f}, Case{1, 1}, Case{7, 1},
                         Case{std::numeric_limits<float>::infinity(), 1}, Case{std::nanf(""), 1}})
        EXPECT_NEAR(WeaponCardUI::barFill(c.t), c.fill, 1e-6) << c.t;
}

TEST_F(WeaponSelectionTest, CardsFollowTheCatalogueOrderAndShotgunsGetNone) {
    // Five guns go in and four cards are expected: the shotgun is in the catalogue, but the panel
    // has no container for its category.
    makeCatalogue({gun("A1", 30, 0.1f, 0.02f, 30)},
                  {gun("S1", 90, 1.0f, 0.01f, 5), gun("S2", 80, 0.9f, 0.01f, 6)},
                  {gun("M1", 20, 0.05f, 0.04f, 40)}, {gun("Shotgun", 50, 0.8f, 0.1f, 6)});
    buildPanel();
    std::vector<std::string> names;
    for (const auto& card : select->weaponCards())
        names.push_back(card->weaponName->text());
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "S1", "S2", "M1"}));
    // Card 1 is S1, the first gun after the single assault rifle, so its parent shows that cards
    // are sorted into their category's container as well as listed in order.
    EXPECT_EQ(select->weaponCards()[1]->gameObject()->parent(), select->sniperRifles.get());
    EXPECT_EQ(World::findObject("No weapon"), nullptr);
}

TEST_F(WeaponSelectionTest, AnEmptyCategoryShowsTheNoWeaponNotice) {
    makeCatalogue({}, {gun("S1", 90, 1.0f, 0.01f, 5)}, {});
    buildPanel();
    // A count of exactly one shows that the notice is the container's only child, with no card
    // beside it.
    EXPECT_EQ(select->assaultRifles->childCount(), 1u);
    EXPECT_EQ(select->assaultRifles->child(0)->name(), "No weapon");
    EXPECT_EQ(select->smg->child(0)->name(), "No weapon");
    EXPECT_NE(select->sniperRifles->child(0)->getComponent<WeaponCardUI>(), nullptr);
    EXPECT_EQ(select->sniperRifles->childCount(), 1u) << "a category with a gun gets no notice";
}

TEST_F(WeaponSelectionTest, NoCatalogueAtAllShowsTheNoticeEverywhere) {
    // makeCatalogue is left out on purpose: the panel must cope with a null catalogue and treat
    // every category as empty.
    buildPanel();
    EXPECT_TRUE(select->weaponCards().empty());
    for (GameObject* c : {select->assaultRifles.get(), select->sniperRifles.get(), select->smg.get()}) {
        ASSERT_EQ(c->childCount(), 1u);
        EXPECT_EQ(c->child(0)->name(), "No weapon");
    }
}

TEST_F(WeaponSelectionTest, TappingCardsSelectsOneAtATimeAndConfirmGivesThePlayerThatGun) {
    const WeaponTemplate first = gun("First", 30, 0.1f, 0.02f, 30),
                         second = gun("Second", 40, 0.2f, 0.03f, 20),
                         start = gun("Start", 10, 0.1f, 0.02f, 10);
    makeCatalogue({first, second}, {}, {});
    // This flag is static and may hold a value from an earlier test. Clearing it first means that
    // a true value below can only come from the panel opening.
    SettingsManager::pauseInput = false;
    buildPanel();
    engine.step();
    // The panel opened by itself: input paused, every other canvas locked, confirm disabled until the
    // player exists.
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(SettingsManager::pauseInput);
    EXPECT_FALSE(other->interactable());
    auto* confirm = select->confirmButton->getComponent<ui::Button>();
    EXPECT_FALSE(confirm->interactable());
    EXPECT_FALSE(select->selectedWeaponText->gameObject()->activeSelf()) << "nothing selected yet";

    // The player appears after the panel is already open, as happens when a fighter spawns late,
    // and one frame must be enough for the confirm button to become usable.
    Character* player = spawnPlayer(start);
    engine.step();
    EXPECT_TRUE(confirm->interactable());

    WeaponCardUI* a = select->weaponCards()[0].get();
    WeaponCardUI* b = select->weaponCards()[1].get();
    tap(centreOf(a->gameObject()));
    EXPECT_TRUE(a->selected());
    EXPECT_EQ(a->gameObject()->getComponent<ui::Image>()->color(), a->colorSelected);
    tap(centreOf(b->gameObject()));
    EXPECT_FALSE(a->selected());
    EXPECT_EQ(a->gameObject()->getComponent<ui::Image>()->color(), a->colorIdle);
    EXPECT_TRUE(b->selected());
    // The text uses the definition's weaponName, "Second", whereas the gun object checked at the
    // end is called "test/Second".
    EXPECT_EQ(select->selectedWeaponText->text(), "Selected weapon: Second");
    EXPECT_TRUE(select->selectedWeaponText->gameObject()->activeSelf());

    tap(centreOf(select->confirmButton.get()));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(SettingsManager::pauseInput);
    EXPECT_TRUE(other->interactable());
    // Slot 0 held "test/Start" from spawnPlayer, so the new name proves that the starting gun was
    // replaced and not merely joined by another.
    EXPECT_EQ(gunOf(player), "test/Second");
}

TEST_F(WeaponSelectionTest, ConfirmingWithNothingSelectedOnlyClosesThePanel) {
    const WeaponTemplate start = gun("Start", 10, 0.1f, 0.02f, 10);
    makeCatalogue({gun("Only", 30, 0.1f, 0.02f, 30)}, {}, {});
    buildPanel();
    Character* player = spawnPlayer(start);
    engine.run(2);
    // confirm is called directly, because the route through the button is covered by the test
    // above. With no card selected it must skip the gun change yet still close the panel and
    // release the input.
    select->confirm();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(SettingsManager::pauseInput);
    EXPECT_EQ(gunOf(player), "test/Start");
}

TEST_F(WeaponSelectionTest, TheReopenButtonShowsWhileThePlayerIsDeadAndReopensThePanel) {
    const WeaponTemplate only = gun("Only", 30, 0.1f, 0.02f, 30);
    makeCatalogue({only}, {}, {});
    buildPanel();
    Character* player = spawnPlayer(only);
    engine.run(2);
    // A card is selected before the panel closes so that the check after reopening can tell a kept
    // selection from none.
    select->onWeaponCardSelected(select->weaponCards()[0].get());
    select->confirm();
    engine.step();
    EXPECT_FALSE(reopen->gameObject()->activeSelf()) << "hidden while the player lives";
    player->isDead = true;
    engine.step();
    // An assertion and not an expectation, since an inactive button could not receive the touches
    // that follow.
    ASSERT_TRUE(reopen->gameObject()->activeSelf());
    // A tap that goes down and up between two frames still reopens the panel.
    fingerDown(5, centreOf(reopen->gameObject()));
    // Both touch events arrive before the next step, so by then the finger is already up. The
    // button has to remember the press, because reading only whether it is held would miss it.
    fingerUp(5, centreOf(reopen->gameObject()));
    engine.step();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(SettingsManager::pauseInput);
    EXPECT_TRUE(select->weaponCards()[0]->selected()) << "the selection survives closing and reopening";
    select->confirm();
    player->isDead = false;
    engine.step();
    EXPECT_FALSE(reopen->gameObject()->activeSelf());
}

/// A tab bar of three tabs over three pages, the tabs outside the pages' object.
class TabGroupTest : public ::testing::Test, public test::UiFixture {
  protected:
    TabGroupTest() {
        ConstructionScope scope;
        GameObject* root = ui::createCanvas("Tabs");
        tabsParent = ui::createElement(root, "Tab Bar");
        pagesObject = ui::createElement(root, "Pages");
        // The group sits on the pages' object, whose children are the pages. The tabs are kept
        // under another parent so that they neither count as pages nor go inactive together with
        // the group.
        group = pagesObject->addComponent<TabGroup>();
        group->buttonsParent = tabsParent;
        group->activeColor = {1, 0, 0, 1};
        group->idleColor = {0, 0, 1, 1};
        for (int i = 0; i < 3; ++i) {
            ui::createElement(pagesObject, "Page " + std::to_string(i));
            ui::Image* tab = ui::createImage(tabsParent, "Tab " + std::to_string(i), {1, 1, 1, 1});
            // The tabs are centred 300 apart and are 280 wide, at offsets 150, 450 and 750, which
            // leaves 20 between neighbours so that each tap hits one tab.
            ui::placeAt(tab->gameObject(), {0, 1}, {150.0f + 300.0f * static_cast<float>(i), -100},
                        {280, 120});
            tabs.push_back(tab->gameObject()->addComponent<TabButton>());
            tabs.back()->tabGroup = group;
        }
        // An inactive tab is not subscribed.
        GameObject* hidden = ui::createImage(tabsParent, "Hidden Tab", {1, 1, 1, 1})->gameObject();
        hidden->addComponent<TabButton>()->tabGroup = group;
        // It is switched off while the scope is still open, before it could subscribe; the first
        // test then expects three subscribed tabs, not four.
        hidden->setActive(false);
    }
    std::vector<bool> shownPages() const {
        std::vector<bool> out;
        for (std::size_t i = 0; i < pagesObject->childCount(); ++i)
            out.push_back(pagesObject->child(i)->activeSelf());
        return out;
    }
    GameObject* tabsParent = nullptr;
    GameObject* pagesObject = nullptr;
    TabGroup* group = nullptr;
    std::vector<TabButton*> tabs;
};

TEST_F(TabGroupTest, ATabShowsExactlyThePageAtItsSiblingIndex) {
    engine.step();
    ASSERT_EQ(group->tabButtons.size(), 3u);
    EXPECT_EQ(group->selectedTab(), tabs[0]) << "the first tab when enabled";
    EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false}));
    tap(centreOf(tabs[2]->gameObject()));
    EXPECT_EQ(group->selectedTab(), tabs[2]);
    EXPECT_EQ(shownPages(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(tabs[2]->background->color(), group->activeColor);
    EXPECT_EQ(tabs[0]->background->color(), group->idleColor);
    // Re-tapping the selected tab changes nothing, even a page shown by hand meanwhile.
    pagesObject->child(1)->setActive(true);
    tap(centreOf(tabs[2]->gameObject()));
    // Page 1 staying visible proves that the second tap was ignored: applying the selection again
    // would have hidden it.
    EXPECT_EQ(shownPages(), (std::vector<bool>{false, true, true}));
}

TEST_F(TabGroupTest, TabsAreKeptInSiblingOrderAndTheGroupReturnsToTheFirstWhenEnabled) {
    engine.step();
    tabs[0]->gameObject()->setAsLastSibling();  // order is now tab 1, tab 2, (hidden), tab 0
    group->subscribe(tabs[0]);                  // re-subscribing re-sorts
    std::vector<TabButton*> order;
    for (const auto& t : group->tabButtons)
        order.push_back(t.get());
    EXPECT_EQ(order[0], tabs[1]);
    EXPECT_EQ(order.back(), tabs[0]);
    // Tab 2 is at sibling index 1 now, so this shows page 1. The return to page 0 after
    // re-enabling is then a visible change.
    group->onTabSelected(tabs[2]);
    // Switching the group's own object off and on runs its enable step again, while the tabs,
    // under their separate parent, stay active and subscribed.
    pagesObject->setActive(false);
    pagesObject->setActive(true);
    EXPECT_EQ(group->selectedTab(), tabs[1]) << "the first tab of the list";
    EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false})) << "tab 1 is now at sibling index 0";
}

}  // namespace
}  // namespace zt
