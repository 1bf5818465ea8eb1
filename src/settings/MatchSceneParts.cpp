/*
 * Builds the event and soundtrack objects of a map scene and hands out the builders as a list of
 * functions.
 */
#include "settings/MatchSceneParts.h"

#include "network/events/NetworkMatchInterface.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/GameObject.h"
#include "settings/InGameAudioManager.h"

namespace zt {

void addMatchEvents(Scene& /*scene*/) {
    GameObject::create("Match Events")->addComponent<NetworkMatchInterface>();
}

InGameAudioManager* addSoundtrack(Scene& /*scene*/) {
    GameObject* music = GameObject::create("Soundtrack");
    auto* source = music->addComponent<AudioSource>();
    source->clip(synth::soundtrack());
    source->loop(true);
    source->volume(1.0f);
    auto* audio = music->addComponent<InGameAudioManager>();
    // Without this link the manager's start and volume calls would find no source and the
    // soundtrack would stay silent.
    audio->soundSource = source;
    return audio;
}

std::vector<std::function<void(Scene&)>> matchSceneParts() {
    return {addMatchEvents, [](Scene& scene) { addSoundtrack(scene); }};
}

}  // namespace zt
