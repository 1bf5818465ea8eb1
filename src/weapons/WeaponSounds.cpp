/*
 * Takes a clip from the sound bank and, when another pitch is wanted, resamples it by linear
 * interpolation, keeping each result in a map for later calls.
 */
#include "weapons/WeaponSounds.h"

#include <cmath>
#include <map>
#include <utility>

#include "platform/audio/SoundSynth.h"

namespace zt {

AudioClipPtr pitchedSound(const SoundRef& ref) {
    AudioClipPtr base = SoundBank::get(ref.clip);
    if (!base || std::abs(ref.pitch - 1.0f) < 1e-4f) return base;
    static std::map<std::pair<std::string, float>, AudioClipPtr> cache;
    // A first request inserts a null entry here; the reference stays valid until the finished clip
    // is stored through it.
    AudioClipPtr& pitched = cache[{ref.clip, ref.pitch}];
    if (pitched) return pitched;
    // Replaying faster raises the pitch and shortens the sound: read the source `pitch` samples per step.
    const std::vector<float>& in = base->samples();
    // Pitch 2 turns 1000 samples into 500, pitch 0.5 into 2000, at an unchanged sample rate.
    const auto frames = static_cast<std::size_t>(static_cast<double>(in.size()) / ref.pitch);
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double at = static_cast<double>(i) * ref.pitch;
        const auto j = static_cast<std::size_t>(at);
        const float t = static_cast<float>(at - static_cast<double>(j));
        const float a = j < in.size() ? in[j] : 0.0f;
        // The last sample has no right neighbour, so it blends towards silence instead of reading
        // past the end.
        const float b = j + 1 < in.size() ? in[j + 1] : 0.0f;
        out[i] = a + (b - a) * t;
    }
    pitched = std::make_shared<AudioClip>(base->name() + "@" + std::to_string(ref.pitch), std::move(out),
                                          base->sampleRate());
    return pitched;
}

}  // namespace zt
