#pragma once
// The game's sounds, synthesised in code (nothing is loaded from disk): deterministic, so every run and
// every machine hears the same samples. SoundBank::get(name) builds a sound on first use and caches it.
//
// Names: "shot_assault", "shot_sniper", "shot_smg", "shot_shotgun", "reload_start", "reload_end",
// "footstep_0" .. "footstep_3", "jump", "land", "hurt", "soundtrack" (a seamless loop).
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace zt {

namespace synth {
enum class GunSound { assaultRifle, sniperRifle, smg, shotgun };
AudioClipPtr gunshot(GunSound kind);
AudioClipPtr reloadStart();
AudioClipPtr reloadEnd();
/// `variant` 0..3 (others wrap): same character, different pitch and texture.
AudioClipPtr footstep(int variant);
AudioClipPtr jump();
AudioClipPtr land();
AudioClipPtr hurt();
/// About 15 s at 128 beats a minute; its end joins its start.
AudioClipPtr soundtrack();
}  // namespace synth

class SoundBank {
  public:
    /// The named sound, or null (with a log line naming it) when no sound has that name.
    static AudioClipPtr get(const std::string& name);
    static const std::vector<std::string>& names();
};

}  // namespace zt
