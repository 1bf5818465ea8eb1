#pragma once
// The guns' sounds: the synthesised sound bank, optionally replayed at another pitch so that two guns of
// one category do not sound alike.
#include "platform/audio/AudioClip.h"
#include "weapons/WeaponDefinition.h"

namespace zt {

/// The named sound at `ref.pitch` (1: the bank's own clip). Pitched copies are made once and shared.
/// Null when the bank has no such sound.
AudioClipPtr pitchedSound(const SoundRef& ref);

}  // namespace zt
