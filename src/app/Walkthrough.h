#pragma once
// A scripted run of the whole game on the engine loop, tapping the real controls as a player would:
// the lobby, play (an offline room), the weapon selection (a tab, a card, confirm), a fight driven by
// the touch autopilot, aiming and a weapon change, the settings panel (and the radar with north up), the end
// of the match (the clock is cut short), the lobby button, the lobby again with the return interstitial, and
// its close control. Each named moment is handed to `onMoment` (the walkthrough command saves a screenshot
// there); the test runs it headless.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace zt {
class Engine;
class GameObject;
}  // namespace zt

namespace zt::app {

class Walkthrough {
  public:
    struct Report {
        int map = 0;
        std::string chosenWeapon;
        std::string playerGun;
        int playerKills = 0;
        int playerDeaths = 0;
        int scoreBlue = 0;
        int scoreRed = 0;
        int fighters = 0;
        std::string winnerText;
        bool interstitialShown = false;
        std::string nickname;
        std::string lobbyStatus;
        std::vector<std::string> moments;
    };

    explicit Walkthrough(Engine& engine) : _engine(engine) {}

    /// Called at each named moment, after the frames that settle it.
    std::function<void(const std::string& name)> onMoment;
    /// Called with true when the fight starts and false when it ends.
    std::function<void(bool fighting)> onFight;
    /// Seconds of game time the autopilot fights for.
    double fightSeconds = 20.0;
    /// The tab (0 assault rifles, 1 sniper rifles, 2 SMGs) and card taken on the selection panel.
    int tab = 0;
    int card = 0;

    /// Runs the flow from a freshly loaded lobby. False when a step does not come about; error() says which.
    bool run();
    const std::string& error() const { return _error; }
    const Report& report() const { return _report; }

    /// The centre of an element on the screen, in pixels from the bottom left.
    static glm::vec2 screenCentre(GameObject* element);

  private:
    bool waitFor(const std::function<bool()>& done, double seconds, const std::string& what);
    void settle(double seconds);
    bool tap(GameObject* element, const std::string& what);
    void moment(const std::string& name);
    bool fail(const std::string& what);
    /// Takes the player's hands off the controls once the autopilot is gone: nothing held, no zoom.
    bool releaseControls();
    /// After the fight: the aim pose for a moment (again after a respawn if the player dies first), then
    /// the weapon change's wait ring.
    bool aimAndChangeWeapon();

    Engine& _engine;
    std::string _error;
    Report _report;
};

}  // namespace zt::app
