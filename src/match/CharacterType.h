#pragma once
#include <cstdint>

namespace zt {

/// The kind of a fighter, set on its template and never changed by code.
enum class CharacterType : int32_t {
    /// The local human player's fighter: respawned by the match rules, sends its state and weapon.
    player = 0,
    /// A bot run by the master client: respawned by the match rules, sends its state and weapon.
    humanAI = 1,
    /// A copy of a fighter owned by another room member: dies, is born and moves only by messages.
    inactiveThirdPerson = 2,
    /// Display only: never born automatically; its weapons are drawn without the dissolve.
    fakeCharacter = 3,
};

}  // namespace zt
