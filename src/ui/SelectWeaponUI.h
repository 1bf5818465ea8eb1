#pragma once
// The weapon-selection panel of a match scene: one card per gun of the catalogue, in containers for
// assault rifles, sniper rifles and SMGs (the catalogue's shotguns get no cards). Tapping a card selects
// it; confirming gives the local player the selected gun and closes the panel. The panel opens by itself
// when the match scene starts, and while the player is dead an on-screen button reopens it. While it is
// open the player's controls are paused and only the panel's canvas takes input.
//
// The local player is found as the scene's fighter of kind `player` (this layer cannot name the player
// controller's class); its guns are the WeaponsManager on its object.
#include <vector>

#include "match/MatchInterfaces.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"

namespace zt {

namespace ui {
class Text;
}
class Character;
class WeaponCardUI;

class SelectWeaponUI : public Component, public MatchPanel {
  public:
    /// The containers that receive the cards of each category.
    Handle<GameObject> assaultRifles;
    Handle<GameObject> sniperRifles;
    Handle<GameObject> smg;
    /// One card; its root carries a WeaponCardUI.
    TemplateRef weaponCardUIPrefab;
    /// The notice placed in a category container that has no gun.
    TemplateRef noWeaponAvailableText;
    /// The panel that is shown and hidden.
    Handle<GameObject> selectWeaponPanel;
    /// The confirm button's object (it carries a button widget).
    Handle<GameObject> confirmButton;
    /// The on-screen button that reopens the panel: a component that reports whether it is held
    /// (HeldButton); its going down in a frame reopens the panel.
    Handle<Component> showPanelButton;
    Handle<ui::Text> selectedWeaponText;

    /// Pauses the player's input, shows the panel and makes every other canvas non-interactable.
    void showPanel();
    /// Deselects every card.
    void resetSelected();
    /// Selects `card` and names its gun in the selection line.
    void onWeaponCardSelected(WeaponCardUI* card);
    /// Gives the local player the selected gun (when one is selected) and closes the panel.
    void confirm();

    /// Whether the panel is showing.
    bool isOpen() const;

    WeaponCardUI* selectedCard() const;
    const std::vector<Handle<WeaponCardUI>>& weaponCards() const { return _weaponCards; }
    /// The scene's local player, or null.
    static Character* findLocalPlayer();

  protected:
    void onEnable() override;
    void onFrame() override;

  private:
    void buildCards();
    bool showPanelButtonDown();

    bool _initialized = false;
    Handle<WeaponCardUI> _selectedCard;
    Handle<Character> _player;
    std::vector<Handle<WeaponCardUI>> _weaponCards;
    bool _showPanelButtonWasHeld = false;
    Handle<Component> _pressWatcher;
};

}  // namespace zt
