#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"

namespace zt {

ComponentList<Animator>& AnimationSystem::registry() {
    static ComponentList<Animator> list;
    return list;
}

void AnimationSystem::animationPass(float deltaTime) {
    // Event handlers may enable, disable or destroy animators: iterate over handles to a snapshot.
    std::vector<Handle<Animator>> snapshot;
    snapshot.reserve(registry().items().size());
    for (Animator* a : registry().items())
        snapshot.emplace_back(a);
    for (const auto& h : snapshot) {
        Animator* a = h.get();
        if (a && a->isActiveAndEnabled()) a->update(deltaTime);
    }
}

}  // namespace zt
