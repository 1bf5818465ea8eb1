/*
 * Makes the first holder created the shared instance, keeps it and its overlay across scene loads,
 * and restarts the overlay's tween after a load.
 */
#include "match/VariousPrefabs.h"

#include "match/MatchInterfaces.h"
#include "platform/core/World.h"

namespace zt {

void VariousPrefabs::onCreate() {
    if (instance) {
        GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    GameObject::dontDestroyOnLoad(gameObject());
    if (GameObject* overlay = changeSceneCanvas.get()) GameObject::dontDestroyOnLoad(overlay);
    // The callback captures a handle, so it does nothing once the holder is gone.
    Handle<VariousPrefabs> self(this);
    _sceneLoadedConnection = World::current().sceneLoaded.connect([self](Scene& scene) {
        if (VariousPrefabs* holder = self.get()) holder->sceneLoaded(scene);
    });
    outOfGameCache.clear();
}

void VariousPrefabs::onDestroy() {
    // A duplicate leaves onCreate before connecting, so its id is still 0.
    if (_sceneLoadedConnection != 0 && World::exists())
        World::current().sceneLoaded.disconnect(_sceneLoadedConnection);
}

void VariousPrefabs::sceneLoaded(Scene& /*scene*/) {
    GameObject* overlay = changeSceneCanvas.get();
    if (!overlay) return;
    if (auto* tween = overlay->getComponentInChildren<Tweenable>()) tween->startTween({}, true);
}

}  // namespace zt
