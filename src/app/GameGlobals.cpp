// The five globals of the first scene, and the connection notice beside them. Each is made only while
// none is live, so returning to the lobby finds the first ones (they survive every scene load) and builds
// nothing twice.
#include <fstream>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "app/FighterTemplates.h"
#include "app/GameScenes.h"
#include "app/ScreenStyle.h"
#include "match/VariousPrefabs.h"
#include "network/lobby/ConnectionNotice.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "settings/DebugScript.h"
#include "settings/SettingsManager.h"
#include "ui/Tweener.h"
#include "weapons/GunTemplates.h"
#include "weapons/WeaponCatalogue.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt::app {

namespace {

/// The scene-change overlay: a cover over the whole screen that shrinks away when a scene has loaded
/// (the tween played forwards) and grows back over the screen before the next change (backwards).
void buildSceneChangeOverlay(VariousPrefabs& holder) {
    GameObject* overlay = style::canvas("Scene Change", 100);
    overlay->setParent(holder.gameObject(), false);
    ui::Image* cover = ui::createImage(overlay, "Cover", {0.05f, 0.06f, 0.09f, 1});
    cover->rectTransform()->stretchToParent();
    style::label(cover->gameObject(), "Logo", "ZINTAR", 150, ui::TextAnchor::middleCenter, {0, 0.4f},
                 {1, 0.7f}, style::accent);
    style::label(cover->gameObject(), "Hint", "Team deathmatch", 48, ui::TextAnchor::middleCenter, {0, 0.3f},
                 {1, 0.4f}, style::dimText);
    auto* tween = cover->gameObject()->addComponent<Tweener>();
    tween->type = tweenType::scale;
    tween->from = glm::vec3(1);
    tween->to = glm::vec3(0);
    tween->duration = 0.45f;
    tween->easeType = Ease::inOutQuad;
    holder.changeSceneCanvas = overlay;
}

/// The diagnostics overlay: the frame rate and the connection status, small, at the bottom left.
void buildDiagnostics(bool startOffline) {
    GameObject* root = style::canvas("Diagnostics", 200);
    auto* debug = root->addComponent<DebugScript>();
    debug->offlineMode = startOffline;
    ui::Text* status = ui::createText(root, "Status", "", 34, ui::TextAnchor::lowerLeft, style::white);
    ui::placeAt(status->gameObject(), {0, 0}, {28, 58}, {900, 46}, {0, 0});
    status->raycastTarget(false);
    status->wrap(false);
    ui::Text* fps = ui::createText(root, "FPS", "", 28, ui::TextAnchor::lowerLeft, style::dimText);
    ui::placeAt(fps->gameObject(), {0, 0}, {28, 16}, {400, 40}, {0, 0});
    fps->raycastTarget(false);
    fps->wrap(false);
    debug->statusText = status;
    debug->debugText = fps;
}

/// Why the connection ended: a plate across the top third of the lobby, over everything (the
/// advertisements too), shown by the notice for a few seconds.
void buildConnectionNotice() {
    GameObject* root = style::canvas("Connection Notice", 1100);
    auto* notice = root->addComponent<ConnectionNotice>();
    ui::Image* plate = ui::createImage(root, "Plate", {0.05f, 0.06f, 0.09f, 0.92f});
    ui::placeAt(plate->gameObject(), {0.5f, 1}, {0, -150}, {1500, 150}, {0.5f, 1});
    plate->raycastTarget(false);
    ui::Image* edge = ui::createImage(plate->gameObject(), "Edge", style::accent);
    edge->rectTransform()->anchors({0, 0}, {0, 1});
    edge->rectTransform()->offsetMin({0, 0});
    edge->rectTransform()->offsetMax({14, 0});
    edge->raycastTarget(false);
    ui::Text* text = style::label(plate->gameObject(), "Text", "", 52, ui::TextAnchor::middleCenter,
                                  {0.03f, 0}, {0.98f, 1});
    text->wrap(true);
    notice->plate = plate->gameObject();
    notice->text = text;
}

}  // namespace

GameSceneOptions GameSceneOptions::standard() {
    GameSceneOptions options;
    options.fighters = defineFighterTemplates();
    options.ads = AdsPlacements::load(paths::content("ads/placements.json"));
    return options;
}

AdsPlacements AdsPlacements::load(const std::filesystem::path& file) {
    AdsPlacements out;
    std::ifstream in(file);
    if (!in) {
        log::warn("ads: {} cannot be read; using the built-in placements", file.string());
        return out;
    }
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        log::warn("ads: {}: not valid JSON; using the built-in placements", file.string());
        return out;
    }
    JsonFields fields = JsonFields::forFile(file.string());
    const auto text = [&](const char* key, JsonFields::Need need) -> std::string {
        const nlohmann::json* v = fields.find(j, "", key, need);
        return v ? fields.text(*v, key).value_or("") : "";
    };
    AdsPlacements read;
    read.bannerID = text("bannerID", JsonFields::required);
    read.interstitialID = text("interstitialID", JsonFields::required);
    read.testDevice = text("testDevice", JsonFields::optional);
    if (!fields.ok()) {
        log::warn("ads: {}; using the built-in placements", fields.error());
        return out;
    }
    return read;
}

namespace {

/// Why the weapon catalogue could not be used, on a global object of its own: the reason lives as long
/// as the world that failed to arm anybody, so a later engine (another test, a restart) starts without
/// it and tries the catalogue afresh.
class WeaponCatalogueProblem : public Component {
  public:
    std::string text;
    static inline Handle<WeaponCatalogueProblem> instance;

  protected:
    void onCreate() override { GameObject::dontDestroyOnLoad(gameObject()); }
};

/// Records why the catalogue cannot be used; "" after a later attempt in the same world succeeded.
void recordCatalogueProblem(std::string text) {
    WeaponCatalogueProblem* problem = WeaponCatalogueProblem::instance.get();
    if (!problem && text.empty()) return;
    if (!problem) {
        problem = GameObject::create("Weapon Catalogue Problem")->addComponent<WeaponCatalogueProblem>();
        WeaponCatalogueProblem::instance = problem;  // at once: the lobby being built reads it
    }
    problem->text = std::move(text);
}

}  // namespace

const std::string& weaponCatalogueProblem() {
    static const std::string none;
    const WeaponCatalogueProblem* problem = WeaponCatalogueProblem::instance.get();
    return problem ? problem->text : none;
}

void ensureGlobals(const GameSceneOptions& options) {
    ConstructionScope scope;  // every field is set before the globals' hooks run
    if (!VariousPrefabs::instance) {
        auto* holder = GameObject::create("VariousPrefabs")->addComponent<VariousPrefabs>();
        holder->playerPrefab = options.fighters.player;
        holder->characterAIprefab = options.fighters.bot;
        holder->thirdPersonPrefab = options.fighters.copy;
        buildSceneChangeOverlay(*holder);
    }
    if (!WeaponsPrefabs::instance) {
        const auto file =
            options.weaponCatalogue.empty() ? WeaponCatalogue::defaultFile() : options.weaponCatalogue;
        // Without guns a match is nobody armed: the lobby shows why and Play stays off.
        const Result<GameObject*> made = makeWeaponsPrefabs(file);
        recordCatalogueProblem(made ? "" : "No weapons, so no match: " + made.error());
        if (!made) log::error("{}", weaponCatalogueProblem());
    }
    if (!SettingsManager::instance) GameObject::create("SettingsManager")->addComponent<SettingsManager>();
    if (!DebugScript::instance) buildDiagnostics(options.startOffline);
    if (!ConnectionNotice::instance) buildConnectionNotice();
    if (!AdsManager::instance) {
        auto* ads = GameObject::create("AdsManager")->addComponent<AdsManager>();
        ads->bannerID = options.ads.bannerID;
        ads->interstitialID = options.ads.interstitialID;
        ads->testDevice = options.ads.testDevice;
        ads->holdInterstitial = [] { return ConnectionNotice::holdingInterstitial(); };
    }
}

}  // namespace zt::app
