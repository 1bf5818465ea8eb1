#pragma once
// One card of the weapon-selection panel: the gun's name, icon and four statistic bars (damage, speed,
// precision, magazine), each filled by how the gun compares with the best of the catalogue, never below
// a tenth. Tapping the card selects it on the panel; a selected card shows its selected colour.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiTypes.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

namespace ui {
class Image;
class Text;
}  // namespace ui

class WeaponCardUI : public Component, public ui::PointerClickHandler {
  public:
    /// The fill of a bar whose ratio is 0.
    static constexpr float minAmount = 0.1f;

    /// The card background's colour when not selected, and when selected.
    ui::Color colorIdle{0.16f, 0.18f, 0.22f, 0.92f};
    ui::Color colorSelected{0.1f, 0.42f, 0.72f, 0.95f};
    Handle<ui::Text> weaponName;
    Handle<ui::Image> weaponImage;
    /// The gun template the card stands for.
    WeaponTemplate referencePrefab;
    Handle<ui::Image> damage;
    Handle<ui::Image> speed;
    Handle<ui::Image> precision;
    Handle<ui::Image> magazine;

    /// Fills the card from a gun template of the catalogue.
    void initializeCard(const WeaponTemplate& refPrefab);
    /// The fill of a bar with ratio `t` (clamped to 0..1; 0 / 0, a gun that ties a best value of zero, counts
    /// as 1).
    static float barFill(float t);

    bool selected() const { return _selected; }
    /// Stores the state and recolours the card's background.
    void selected(bool value);

    void onPointerClick(ui::PointerEventData& event) override;

  private:
    bool _selected = false;
};

}  // namespace zt
