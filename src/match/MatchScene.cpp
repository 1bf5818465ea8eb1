#include "match/MatchScene.h"

#include "match/GameConstants.h"
#include "match/OnlineDeathmatchManager.h"
#include "match/PlayerStatUI.h"
#include "match/TextPlate.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiFactory.h"

namespace zt {

namespace {

using ui::TextAnchor;

constexpr ui::Color kWhite{1, 1, 1, 1};
constexpr ui::Color kPanel{0.05f, 0.06f, 0.09f, 0.82f};
/// Behind a kill or join line: dark enough for Blue's and Red's names over any sky.
constexpr ui::Color kLinePlate{0.03f, 0.04f, 0.06f, 0.66f};
constexpr float kRowHeight = 56;
constexpr float kLineHeight = 52;
// The top row, in canvas units from the screen's centre line: the clock's box reaches 130 to either side;
// then a team's score (two digits of 56 are about 62 wide); then its bar. The bar ends at 510, where the
// kill lines begin on a 1280x720 screen.
constexpr float kScoreInnerEdge = 155;
constexpr float kScoreWidth = 90;
constexpr float kScoreCentre = kScoreInnerEdge + kScoreWidth / 2;
constexpr float kScoreBarInnerEdge = 260;
constexpr float kScoreBarOuterEdge = 510;
constexpr float kScoreBarLength = kScoreBarOuterEdge - kScoreBarInnerEdge;
constexpr float kScoreBarCentre = (kScoreBarInnerEdge + kScoreBarOuterEdge) / 2;
// The right thumb's buttons of the touch controls reach this far in from the screen's right edge; the
// scoreboard keeps a margin from them and from the left edge.
constexpr float kThumbClusterWidth = 750;
constexpr float kBoardSideMargin = 40;

ui::Text* textAt(GameObject* parent, const std::string& name, const std::string& text, float size,
                 TextAnchor align, glm::vec2 anchorMin, glm::vec2 anchorMax) {
    ui::Text* t = ui::createText(parent, name, text, size, align, kWhite);
    t->rectTransform()->anchors(anchorMin, anchorMax);
    t->rectTransform()->offsetMin({0, 0});
    t->rectTransform()->offsetMax({0, 0});
    t->raycastTarget(false);
    t->wrap(false);
    return t;
}

/// The dark plate behind a HUD line's texts (made before them, so drawn under them).
void addPlate(GameObject& line) {
    ui::Image* plate = ui::createImage(&line, "Plate", kLinePlate);
    plate->raycastTarget(false);
    plate->gameObject()->addComponent<TextPlate>();
}

GameObject* verticalList(GameObject* parent, const std::string& name, float spacing) {
    GameObject* list = ui::createElement(parent, name);
    auto* group = list->addComponent<ui::VerticalLayoutGroup>();
    group->spacing(spacing);
    group->childControlWidth(true);
    group->childControlHeight(false);
    group->childForceExpandWidth(true);
    group->childForceExpandHeight(false);
    return list;
}

void defineTemplates(OnlineDeathmatchManager& match) {
    match.playerStatUIPrefab = Templates::define("match/stat-row", [](GameObject& root) {
        ui::RectTransform::of(&root)->sizeDelta({760, kRowHeight});
        root.addComponent<ui::LayoutElement>()->preferredHeight(kRowHeight);
        auto* row = root.addComponent<PlayerStatUI>();
        row->nickname = textAt(&root, "Nickname", "", 38, TextAnchor::middleLeft, {0.03f, 0}, {0.6f, 1});
        row->kills = textAt(&root, "Kills", "0", 38, TextAnchor::middleCenter, {0.6f, 0}, {0.8f, 1});
        row->deaths = textAt(&root, "Deaths", "0", 38, TextAnchor::middleCenter, {0.8f, 0}, {1, 1});
    });
    match.killerTextPrefab = Templates::define("match/kill-line", [](GameObject& root) {
        ui::RectTransform::of(&root)->sizeDelta({720, kLineHeight});
        root.addComponent<ui::LayoutElement>()->preferredHeight(kLineHeight);
        addPlate(root);
        textAt(&root, "Killer", "", 34, TextAnchor::middleRight, {0, 0}, {0.42f, 1});
        textAt(&root, "Killed", "killed", 30, TextAnchor::middleCenter, {0.42f, 0}, {0.58f, 1});
        textAt(&root, "Dead", "", 34, TextAnchor::middleLeft, {0.58f, 0}, {1, 1});
    });
    match.joinTextPrefab = Templates::define("match/join-line", [](GameObject& root) {
        ui::RectTransform::of(&root)->sizeDelta({720, kLineHeight});
        root.addComponent<ui::LayoutElement>()->preferredHeight(kLineHeight);
        addPlate(root);
        textAt(&root, "Message", "", 34, TextAnchor::middleRight, {0, 0}, {1, 1});
    });
}

}  // namespace

GameObject* buildMatchHud(OnlineDeathmatchManager& match) {
    defineTemplates(match);
    GameObject* hud = ui::createCanvas("Match HUD", ui::RenderMode::screenSpaceOverlay, 10);
    const int teams = match.numOfTeams;

    // The clock and the target, top centre; either side a team's score, then its bar growing outward. A
    // score sits level with its bar, in a gap of its own between the clock and the bar's inner end, so two
    // digits never touch either. The bars end short of the kill lines on a narrow 16:9 screen.
    ui::Text* timer = ui::createText(hud, "Timer", "10:00", 64, TextAnchor::middleCenter);
    ui::placeAt(timer->gameObject(), {0.5f, 1}, {0, -60}, {260, 80});
    match.timerText = timer;
    ui::Text* target = ui::createText(hud, "Target", "", 34, TextAnchor::middleCenter);
    ui::placeAt(target->gameObject(), {0.5f, 1}, {0, -120}, {300, 50});
    match.numOfKillsText = target;
    ui::Text* skill =
        ui::createText(hud, "Bot Skill", "", 26, TextAnchor::middleCenter, {0.78f, 0.8f, 0.86f, 1});
    ui::placeAt(skill->gameObject(), {0.5f, 1}, {0, -158}, {300, 36});
    match.botSkillText = skill;
    match.scoreText.clear();
    match.scoreBar.clear();
    for (int t = 0; t < teams; ++t) {
        const float side = t == 0 ? -1.0f : 1.0f;
        ui::Image* barBack = ui::createImage(hud, "Score Bar Back " + std::to_string(t), {0, 0, 0, 0.45f});
        ui::placeAt(barBack->gameObject(), {0.5f, 1}, {side * kScoreBarCentre, -90}, {kScoreBarLength, 26});
        ui::Image* bar = ui::createImage(barBack->gameObject(), "Score Bar", kWhite);
        bar->rectTransform()->stretchToParent();
        bar->type(ui::ImageType::filled);
        bar->fillMethod(ui::FillMethod::horizontal);
        bar->fillOrigin(t == 0 ? ui::FillOrigin::origin1 : ui::FillOrigin::origin0);  // both grow outward
        bar->fillAmount(0);
        match.scoreBar.emplace_back(bar);
        const ui::Color teamColor =
            t < static_cast<int>(GameConstants::teamColors.size()) ? GameConstants::teamColors[t] : kWhite;
        ui::Text* score =
            ui::createText(hud, "Score " + std::to_string(t), "0", 56, TextAnchor::middleCenter, teamColor);
        ui::placeAt(score->gameObject(), {0.5f, 1}, {side * kScoreCentre, -90}, {kScoreWidth, 70});
        match.scoreText.emplace_back(score);
    }

    // The info table: join, leave and kill lines, top right, newest at the bottom.
    GameObject* info = verticalList(hud, "Info Table", 6);
    ui::placeAt(info, {1, 1}, {-40, -40}, {720, 500}, {1, 1});
    match.infoTable = info;

    // The respawn countdown, shown only while the local player waits: above the scoreboard, which a
    // dead player may hold open, and below the clock and the target.
    GameObject* respawnPanel = ui::createImage(hud, "Respawn Panel", kPanel)->gameObject();
    ui::placeAt(respawnPanel, {0.5f, 0.5f}, {0, 300}, {520, 100});
    match.respawnText =
        textAt(respawnPanel, "Respawn Text", "", 60, TextAnchor::middleCenter, {0, 0}, {1, 1});
    respawnPanel->setActive(false);

    // The end-of-match blur, behind the scoreboard and the winner.
    ui::Image* blur = ui::createImage(hud, "Blur", kWhite);
    blur->rectTransform()->stretchToParent();
    blur->material(ui::Image::makeBlurMaterial());
    match.blurImage = blur->gameObject();

    // The scoreboard: a column per team with a header in the team colour, between the winner message
    // below the clock and the lobby button at the bottom edge. A column holds eight rows. It spans the
    // screen's width but for the right thumb's buttons (they reach kThumbClusterWidth in from the right
    // edge), so a player holding it open, dead or alive, still sees and reaches them all.
    GameObject* stats = ui::createImage(hud, "Scoreboard", kPanel)->gameObject();
    auto* statsRect = ui::RectTransform::of(stats);
    statsRect->anchors({0, 0.5f}, {1, 0.5f});
    statsRect->offsetMin({kBoardSideMargin, -360});
    statsRect->offsetMax({-(kThumbClusterWidth + kBoardSideMargin), 240});
    match.StatsUI = stats;
    match.playerStats.clear();
    match.playerStatsLabel.clear();
    for (int t = 0; t < teams; ++t) {
        // Each team takes its half, 30 units in from either side.
        const float left = t == 0 ? 0.0f : 0.5f;
        const auto half = [left](GameObject* o, float top, float bottom) {
            auto* rect = ui::RectTransform::of(o);
            rect->anchors({left, 1}, {left + 0.5f, 1});
            rect->offsetMin({30, bottom});
            rect->offsetMax({-30, top});
        };
        ui::Image* label = ui::createImage(stats, "Header " + std::to_string(t), kWhite);
        half(label->gameObject(), -18, -82);
        const std::string teamName = t < static_cast<int>(GameConstants::teamName.size())
                                         ? GameConstants::teamName[t]
                                         : "Team " + std::to_string(t);
        textAt(label->gameObject(), "Team", teamName, 40, TextAnchor::middleLeft, {0.03f, 0}, {0.6f, 1});
        textAt(label->gameObject(), "K", "K", 40, TextAnchor::middleCenter, {0.6f, 0}, {0.8f, 1});
        textAt(label->gameObject(), "D", "D", 40, TextAnchor::middleCenter, {0.8f, 0}, {1, 1});
        match.playerStatsLabel.emplace_back(label);
        GameObject* column = verticalList(stats, "Column " + std::to_string(t), 4);
        half(column, -100, -580);
        match.playerStats.emplace_back(column);
    }
    stats->setActive(false);

    // The winner, below the clock and the target, and the way back to the lobby.
    GameObject* won = ui::createElement(hud, "Team Won");
    ui::placeAt(won, {0.5f, 0.5f}, {0, 315}, {1200, 110});
    textAt(won, "Message", "", 84, TextAnchor::middleCenter, {0, 0}, {1, 1});
    match.teamWonMessage = won;
    Handle<OnlineDeathmatchManager> self(&match);
    ui::Button* lobby = ui::createButton(hud, "Lobby Button", "Lobby", [self] {
        if (OnlineDeathmatchManager* m = self.get()) m->leaveMatch();
    });
    ui::placeAt(lobby->gameObject(), {0.5f, 0}, {0, 110}, {420, 120});
    match.lobbyButton = lobby->gameObject();
    return hud;
}

OnlineDeathmatchManager* buildMatchScene(Scene& scene, const MatchSceneSetup& setup) {
    if (setup.arena) setup.arena(scene);
    GameObject* matchObject = GameObject::create("Match");
    auto* match = matchObject->addComponent<OnlineDeathmatchManager>();
    GameObject* hud = buildMatchHud(*match);
    if (setup.statsButton) match->statsButton(setup.statsButton(*hud));
    for (const auto& add : setup.afterMatch)
        if (add) add(scene);
    return match;
}

}  // namespace zt
