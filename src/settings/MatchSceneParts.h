#pragma once
// The pieces of a map scene that this layer and the event protocol own, for MatchSceneSetup::afterMatch
// (match/MatchScene.h): they must come after the match component. The hit manager, the touch controls
// and the panels belong to the layers above and are added by the scene's assembler.
#include <functional>
#include <vector>

namespace zt {

class InGameAudioManager;
class Scene;

/// The match events (NetworkMatchInterface) on their own object.
void addMatchEvents(Scene& scene);
/// The soundtrack: a looping source at volume 1 that stays silent until the rules start it.
InGameAudioManager* addSoundtrack(Scene& scene);
/// Both, events first.
std::vector<std::function<void(Scene&)>> matchSceneParts();

}  // namespace zt
