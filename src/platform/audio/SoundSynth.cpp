/*
 * Renders the game's sounds as single-channel float samples and hands them out by name.
 * SoundBank::get() looks in its cache and on a miss calls the matching synth function. That
 * function fills a buffer sample by sample from some mix of seeded noise, oscillators, one-pole
 * filters and envelopes, then wraps it in an AudioClip, the one-shot sounds through finish().
 * Seeds are constants or derived from the variant, so changing a seed, or the number or order of
 * random draws, changes the sound.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace zt {

namespace {

constexpr float kRate = static_cast<float>(AudioClip::defaultSampleRate);
constexpr float kTwoPi = 6.2831853f;

std::vector<float> buffer(float seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

/// One-pole low-pass filter state.
struct LowPass {
    // y is the last output; each call moves it the fraction a of the way to the input, so a near 1
    // follows the input and a near 0 smooths heavily.
    float a, y = 0;
    explicit LowPass(float cutoff) : a(1.0f - std::exp(-kTwoPi * cutoff / kRate)) {}
    float operator()(float x) { return y += a * (x - y); }
};

struct HighPass {
    LowPass low;
    explicit HighPass(float cutoff) : low(cutoff) {}
    float operator()(float x) { return x - low(x); }
};

void normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s)
        m = std::max(m, std::abs(v));
    // A silent buffer stays as it is, since its peak of 0 cannot be divided by. Otherwise a
    // loudest sample of 0.5 and a peak of 0.9 scale everything by 1.8.
    if (m > 0)
        for (float& v : s)
            v *= peak / m;
}

/// Short fades at both ends so no sound starts or stops with a click.
void softEdges(std::vector<float>& s, float attack = 0.002f, float release = 0.01f) {
    // Both ramps are cut to the buffer's length, so a very short sound is not indexed past its
    // ends.
    const auto a = std::min(s.size(), static_cast<std::size_t>(attack * kRate));
    const auto r = std::min(s.size(), static_cast<std::size_t>(release * kRate));
    for (std::size_t i = 0; i < a; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(a);
    for (std::size_t i = 0; i < r; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(r);
}

AudioClipPtr finish(const std::string& name, std::vector<float> s, float peak = 0.9f) {
    // Levels are set before the fades, which can only lower samples, so the result stays within
    // peak.
    normalise(s, peak);
    softEdges(s);
    return std::make_shared<AudioClip>(name, std::move(s));
}

/// A shot: a noise crack through a falling low-pass, a low thump sweeping down, a tail.
AudioClipPtr shot(const std::string& name, uint64_t seed, float length, float crackDecay, float cutoff,
                  float thumpHz, float thumpDecay, float tailLevel) {
    Random rng(seed);
    auto s = buffer(length);
    LowPass lp(cutoff), tail(900.0f);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float noise = rng.range(-1.0f, 1.0f);
        // The cutoff slides from cutoff + 300 Hz towards 300 Hz, so the crack dulls as it dies:
        // 6000 gives about 2500 Hz after 1/12 s. The coefficient from the constructor is replaced
        // before its first use.
        lp.a = 1.0f - std::exp(-kTwoPi * (cutoff * std::exp(-t * 12.0f) + 300.0f) / kRate);
        const float crack = lp(noise) * std::exp(-t / crackDecay);
        // Phase is summed step by step because the pitch changes; multiplying the current pitch by
        // t would bend the sweep. It falls from thumpHz towards half of it, 90 to 45 Hz for the
        // assault rifle.
        phase += kTwoPi * thumpHz * (0.5f + 0.5f * std::exp(-t * 20.0f)) / kRate;
        const float thump = std::sin(phase) * std::exp(-t / thumpDecay);
        const float rumble = tail(noise) * tailLevel * std::exp(-t / (length * 0.35f));
        s[i] = crack * 1.2f + thump * 0.9f + rumble;
    }
    return finish(name, std::move(s));
}

/// A mechanical click: a few sharp resonant ticks.
void click(std::vector<float>& s, float at, float freq, float level, uint64_t seed) {
    Random rng(seed);
    HighPass hp(1200.0f);
    const auto start = static_cast<std::size_t>(at * kRate);
    // Adds to what the buffer holds, so ticks may overlap, as the last two in reloadEnd() do. It
    // stops after 50 ms, where the envelope is down to exp(-4.5), about 1 %.
    for (std::size_t i = start; i < s.size() && i < start + static_cast<std::size_t>(0.05f * kRate); ++i) {
        const float t = static_cast<float>(i - start) / kRate;
        s[i] +=
            (hp(rng.range(-1.0f, 1.0f)) * 0.6f + std::sin(kTwoPi * freq * t)) * level * std::exp(-t * 90.0f);
    }
}

}  // namespace

namespace synth {

AudioClipPtr gunshot(GunSound kind) {
    switch (kind) {
        case GunSound::assaultRifle:
            return shot("shot_assault", 11, 0.45f, 0.03f, 6000, 90, 0.06f, 0.5f);
        case GunSound::sniperRifle:
            return shot("shot_sniper", 12, 1.1f, 0.05f, 8000, 60, 0.12f, 0.8f);
        case GunSound::smg:
            return shot("shot_smg", 13, 0.25f, 0.018f, 7000, 140, 0.03f, 0.3f);
        case GunSound::shotgun:
            return shot("shot_shotgun", 14, 0.8f, 0.06f, 3500, 70, 0.1f, 0.9f);
    }
    return nullptr;
}

AudioClipPtr reloadStart() {
    auto s = buffer(0.45f);
    click(s, 0.0f, 2200, 1.0f, 21);   // magazine release
    click(s, 0.08f, 1500, 0.7f, 22);  // magazine slides out
    Random rng(23);
    LowPass lp(2500);
    for (std::size_t i = static_cast<std::size_t>(0.1f * kRate); i < static_cast<std::size_t>(0.3f * kRate);
         ++i)
        s[i] += lp(rng.range(-1.0f, 1.0f)) * 0.15f;
    return finish("reload_start", std::move(s), 0.7f);
}

AudioClipPtr reloadEnd() {
    auto s = buffer(0.4f);
    click(s, 0.0f, 1800, 1.0f, 31);   // magazine seats
    click(s, 0.16f, 2600, 0.9f, 32);  // bolt forward
    click(s, 0.19f, 1200, 0.6f, 33);
    return finish("reload_end", std::move(s), 0.75f);
}

AudioClipPtr footstep(int variant) {
    // The second step corrects the negative remainder C++ gives: -1 % 4 is -1, which becomes 3,
    // while 5 becomes 1. The name is built from v, so wrapped variants share it.
    const int v = ((variant % 4) + 4) % 4;
    Random rng(40 + static_cast<uint64_t>(v));
    auto s = buffer(0.16f);
    LowPass lp(700.0f + 180.0f * static_cast<float>(v));
    const float thudHz = 70.0f + 12.0f * static_cast<float>(v);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float scuff = lp(rng.range(-1.0f, 1.0f)) * std::exp(-t * 30.0f);
        const float thud = std::sin(kTwoPi * thudHz * t) * std::exp(-t * 45.0f);
        s[i] = scuff * 1.5f + thud * 0.8f;
    }
    return finish("footstep_" + std::to_string(v), std::move(s), 0.5f);
}

AudioClipPtr jump() {
    Random rng(50);
    auto s = buffer(0.3f);
    LowPass lp(1200);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Half a sine: 0 at the start, 1 at 0.15 s and about 0 at 0.3 s. The 0.3 is the buffer's
        // length, so the two must change together.
        const float env = std::sin(3.14159f * t / 0.3f);
        // With t inside the frequency too, the pitch heard is the derivative, 180 + 400 * t, which
        // rises from 180 to 300 Hz.
        s[i] = lp(rng.range(-1.0f, 1.0f)) * env * 0.8f + std::sin(kTwoPi * (180 + 200 * t) * t) * 0.15f * env;
    }
    return finish("jump", std::move(s), 0.45f);
}

AudioClipPtr land() {
    Random rng(60);
    auto s = buffer(0.28f);
    LowPass lp(500);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        s[i] = lp(rng.range(-1.0f, 1.0f)) * std::exp(-t * 18.0f) * 1.6f +
               std::sin(kTwoPi * 55 * t) * std::exp(-t * 25.0f);
    }
    return finish("land", std::move(s), 0.6f);
}

AudioClipPtr hurt() {
    // A short voiced grunt: a falling buzz through two vowel-like resonances.
    auto s = buffer(0.35f);
    LowPass f1(700), f2(1200);
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Phase counts cycles, not radians, so its fractional part gives the saw directly. The
        // pitch falls from 220 to 100 Hz over the sound.
        phase += (220.0f - 120.0f * t / 0.35f) / kRate;
        const float saw = 2.0f * (phase - std::floor(phase)) - 1.0f;
        const float env = std::min(1.0f, t * 40.0f) * std::exp(-t * 7.0f);
        s[i] = (f1(saw) * 1.3f + (f2(saw) - f1.y) * 0.5f) * env;
    }
    return finish("hurt", std::move(s), 0.6f);
}

AudioClipPtr soundtrack() {
    // 8 bars of 4 beats at 128 bpm: kick and hats, a bass line and pad chords over Am - F - C - G.
    const float beat = 60.0f / 128.0f;
    const float length = beat * 32.0f;
    const auto seam = static_cast<std::size_t>(0.02f * kRate);
    std::vector<float> s(static_cast<std::size_t>(length * kRate) + seam, 0.0f);  // one seam past the loop
    const float roots[4] = {110.0f, 87.31f, 130.81f, 98.0f};                      // A2, F2, C3, G2
    const float chords[4][3] = {{220.0f, 261.63f, 329.63f},
                                {174.61f, 220.0f, 261.63f},
                                {261.63f, 329.63f, 392.0f},
                                {196.0f, 246.94f, 293.66f}};
    Random rng(70);
    HighPass hatFilter(7000);
    LowPass padFilter(1400), bassFilter(600);
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float beatPos = t / beat;
        // The modulo sends the extra seam back to bar 0, so it plays the opening chord as a second
        // pass would.
        const int bar = static_cast<int>(beatPos / 4.0f) % 8;
        const int chord = (bar / 2) % 4;
        const float inBeat = beatPos - std::floor(beatPos);
        const float inEighth = beatPos * 2.0f - std::floor(beatPos * 2.0f);
        // Kick on every beat.
        const float kt = inBeat * beat;
        // The phase is the integral of a pitch falling from 110 to 50 Hz: 60 * exp(-30 * kt)
        // integrates to the second term.
        const float kick = std::sin(kTwoPi * (50.0f * kt + 60.0f * (1.0f - std::exp(-kt * 30.0f)) / 30.0f)) *
                           std::exp(-kt * 9.0f);
        // Hats on the off-beats.
        const float ht = (inEighth * beat * 0.5f);
        const bool offBeat = static_cast<int>(beatPos * 2.0f) % 2 == 1;
        // On the beats the filter is fed silence so that its state dies away, and no random number
        // is drawn.
        const float hat =
            offBeat ? hatFilter(rng.range(-1.0f, 1.0f)) * std::exp(-ht * 60.0f) : hatFilter(0.0f);
        // Bass: the root in eighths, octave up on every fourth.
        const float bassHz = roots[chord] * ((static_cast<int>(beatPos * 2.0f) % 4 == 3) ? 2.0f : 1.0f);
        const float bassSaw = 2.0f * (t * bassHz - std::floor(t * bassHz)) - 1.0f;
        const float bass = bassFilter(bassSaw) * (0.4f + 0.6f * std::exp(-inEighth * 4.0f));
        // Pad: the chord's three notes, slightly detuned.
        float pad = 0;
        for (float hz : chords[chord])
            pad += std::sin(kTwoPi * hz * t) + 0.5f * std::sin(kTwoPi * hz * 1.003f * t);
        pad = padFilter(pad) * 0.12f;
        s[i] = kick * 0.8f + hat * 0.25f + bass * 0.45f + pad;
    }
    // Done before the blend below, whose weights add up to 1, so the seam cannot rise above the
    // peak. The edge fades of finish() are left out, as they would make a gap at each pass of the
    // loop.
    normalise(s, 0.8f);
    // Loop seam: the music rendered past the loop point fades into the start, then is cut, so what
    // follows the last sample is what would have followed it anyway.
    for (std::size_t i = 0; i < seam; ++i) {
        // At i = 0 the result is wholly s[n - seam], the sample right after the last one kept; by
        // the end of the seam it is nearly all the start's own.
        const float w = static_cast<float>(i) / static_cast<float>(seam);
        s[i] = s[i] * w + s[n - seam + i] * (1.0f - w);
    }
    s.resize(n - seam);
    return std::make_shared<AudioClip>("soundtrack", std::move(s));
}

}  // namespace synth

// Each name here is one that get() accepts; a new sound needs an entry here and a branch there.
const std::vector<std::string>& SoundBank::names() {
    static const std::vector<std::string> all = {"shot_assault", "shot_sniper", "shot_smg",   "shot_shotgun",
                                                 "reload_start", "reload_end",  "footstep_0", "footstep_1",
                                                 "footstep_2",   "footstep_3",  "jump",       "land",
                                                 "hurt",         "soundtrack"};
    return all;
}

AudioClipPtr SoundBank::get(const std::string& name) {
    // Callers asking for the same name share one clip, which the cache holds until the program
    // ends.
    static std::map<std::string, AudioClipPtr> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    AudioClipPtr clip;
    using synth::GunSound;
    // A footstep name must be the prefix and one digit from 0 to 3, so footstep_7 is refused here
    // although synth::footstep() would wrap it.
    if (name == "shot_assault")
        clip = synth::gunshot(GunSound::assaultRifle);
    else if (name == "shot_sniper")
        clip = synth::gunshot(GunSound::sniperRifle);
    else if (name == "shot_smg")
        clip = synth::gunshot(GunSound::smg);
    else if (name == "shot_shotgun")
        clip = synth::gunshot(GunSound::shotgun);
    else if (name == "reload_start")
        clip = synth::reloadStart();
    else if (name == "reload_end")
        clip = synth::reloadEnd();
    else if (name.rfind("footstep_", 0) == 0 && name.size() == 10 && name[9] >= '0' && name[9] <= '3')
        clip = synth::footstep(name[9] - '0');
    else if (name == "jump")
        clip = synth::jump();
    else if (name == "land")
        clip = synth::land();
    else if (name == "hurt")
        clip = synth::hurt();
    else if (name == "soundtrack")
        clip = synth::soundtrack();
    // Failures are not cached, so each request for an unknown name logs again.
    if (!clip) {
        log::error("no sound named '{}'", name);
        return nullptr;
    }
    cache.emplace(name, clip);
    return clip;
}

}  // namespace zt
