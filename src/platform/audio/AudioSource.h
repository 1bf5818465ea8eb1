#pragma once
// Plays clips at its object's position. The main clip (clip/play/stop/isPlaying/loop) plays one at a
// time; playOneShot layers extra sounds that run to their end without touching the main clip. With
// spatialBlend 1 the sound is placed relative to the AudioListener: quieter with distance (full up to
// minDistance, falling as minDistance / distance, silent past maxDistance) and panned left or right.
// Playback advances in the audio service's mix, by game time (unscaled), on the real and null devices.
// Disabling the source or deactivating its object stops it.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace zt {

class AudioSource : public Component {
  public:
    const AudioClipPtr& clip() const { return _clip; }
    /// Setting a clip does not start it (and stops the current one).
    void clip(AudioClipPtr value);
    float volume() const { return _volume; }
    void volume(float value);
    bool loop() const { return _loop; }
    void loop(bool value) { _loop = value; }
    float pitch() const { return _pitch; }
    void pitch(float value) { _pitch = value > 0.01f ? value : 0.01f; }
    /// 0: plain stereo at full volume; 1: placed in 3D relative to the listener.
    float spatialBlend() const { return _spatialBlend; }
    void spatialBlend(float value);
    float minDistance() const { return _minDistance; }
    void minDistance(float value) { _minDistance = value > 0.01f ? value : 0.01f; }
    float maxDistance() const { return _maxDistance; }
    void maxDistance(float value) { _maxDistance = value; }
    bool playOnEnable() const { return _playOnEnable; }
    void playOnEnable(bool value) { _playOnEnable = value; }

    /// Starts the main clip from its beginning (restarts it if it plays).
    void play();
    void stop();
    void pause() { _paused = true; }
    void unPause() { _paused = false; }
    /// The main clip is playing (one-shots do not count).
    bool isPlaying() const { return _playing && !_paused; }
    /// Seconds into the main clip.
    float time() const;
    /// Plays `clip` once over whatever plays, at volume() x volumeScale.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    std::size_t oneShotCount() const { return _oneShots.size(); }

    /// Left and right gains for the current listener (used by the mixer).
    void gains(float& left, float& right) const;
    /// Mixes `frames` stereo frames into `out` (added) and advances playback.
    void mix(float* out, std::size_t frames, int sampleRate);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    struct Voice {
        AudioClipPtr clip;
        double position = 0;  // in clip frames
        float volumeScale = 1;
    };
    bool mixVoice(Voice& v, float* out, std::size_t frames, int sampleRate, float left, float right,
                  bool looping);

    AudioClipPtr _clip;
    float _volume = 1;
    bool _loop = false;
    float _pitch = 1;
    float _spatialBlend = 0;
    float _minDistance = 1;
    float _maxDistance = 60;
    bool _playOnEnable = false;
    bool _playing = false;
    bool _paused = false;
    Voice _main;
    std::vector<Voice> _oneShots;
};

/// The ears of the scene (usually on the main camera). The first enabled one counts.
class AudioListener : public Component {
  public:
    static AudioListener* main();

  protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace zt
