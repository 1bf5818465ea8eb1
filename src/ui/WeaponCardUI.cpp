/*
 * Turns a gun definition into the card's text, icon and bar lengths, and passes taps to the
 * selection panel. The bars divide by the catalogue-wide figures in WeaponsPrefabs, so those must
 * be set before a card is initialised.
 */
#include "ui/WeaponCardUI.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/SelectWeaponUI.h"
#include "weapons/WeaponsPrefabs.h"

namespace zt {

float WeaponCardUI::barFill(float t) {
    // Needed before the clamp, which would let NaN through because its comparisons are all false.
    if (std::isnan(t)) t = 1.0f;  // 0 / 0: the gun ties a best value of zero
    // A ratio of 0.5 fills 0.1 + 0.9 * 0.5 = 0.55 of the bar.
    return minAmount + (1.0f - minAmount) * std::clamp(t, 0.0f, 1.0f);
}

void WeaponCardUI::initializeCard(const WeaponTemplate& refPrefab) {
    referencePrefab = refPrefab;
    const WeaponDefinition* w = refPrefab.weapon.get();
    if (!w) return;
    if (ui::Text* text = weaponName.get()) text->text(w->weaponName);
    if (ui::Image* image = weaponImage.get()) image->texture(w->weaponIcon);
    const auto bar = [](const Handle<ui::Image>& image, float t) {
        if (ui::Image* i = image.get()) i->fillAmount(barFill(t));
    };
    // The cast keeps this from being an integer division, which would drop the fraction.
    bar(damage, static_cast<float>(w->damage) / WeaponsPrefabs::damage[1]);
    // Fewer seconds between shots and less spread make longer bars.
    bar(speed, WeaponsPrefabs::fireRate[0] / w->fireRate);
    // With a best spread of 0.01, a gun with 0.02 gets ratio 0.5.
    bar(precision, WeaponsPrefabs::spread[0] / w->spread);
    bar(magazine, static_cast<float>(w->magazine) / WeaponsPrefabs::magazine[1]);
}

void WeaponCardUI::selected(bool value) {
    _selected = value;
    if (ui::Image* background = gameObject()->getComponent<ui::Image>())
        background->color(value ? colorSelected : colorIdle);
}

void WeaponCardUI::onPointerClick(ui::PointerEventData& /*event*/) {
    // The panel is looked up at each tap, so the card holds no reference to it; without a panel
    // the tap does nothing.
    if (SelectWeaponUI* panel = World::findObjectOfType<SelectWeaponUI>()) panel->onWeaponCardSelected(this);
}

}  // namespace zt
