#pragma once
// The tween service: owns the running tweens and advances them in the engine's animation pass.
#include <memory>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/tween/Tween.h"

namespace zt {

class Engine;
class GameObject;
namespace ui {
class RectTransform;
class CanvasGroup;
}  // namespace ui

class TweenSystem : public Subsystem {
  public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The live tween service, or null.
    static TweenSystem* current();

    Tween& scale(GameObject* target, glm::vec3 to, float duration);
    Tween& moveLocal(GameObject* target, glm::vec3 to, float duration);
    /// The element's anchored position (x, y) and local z.
    Tween& moveAnchored(ui::RectTransform* target, glm::vec3 to, float duration);
    /// Local Euler angles in degrees, each turning the short way from where it starts.
    Tween& rotateLocal(GameObject* target, glm::vec3 eulerTo, float duration);
    Tween& alpha(ui::CanvasGroup* target, float to, float duration);
    /// Any value: `apply` receives the current value; the tween stops when `owner` is destroyed.
    Tween& value(Object* owner, glm::vec3 from, glm::vec3 to, float duration,
                 std::function<void(glm::vec3)> apply);

    /// Stops a tween without its completion action.
    void cancel(TweenId id);
    /// Stops every tween of a target.
    void cancelAll(const Object* target);
    bool isTweening(TweenId id) const;
    bool isTweening(const Object* target) const;
    std::size_t count() const;

    void animationPass(float deltaTime) override;
    /// Advances every tween (the animation pass calls it with the frame's times).
    void update(double deltaTime, double unscaledDeltaTime);

  private:
    Tween& add(Object* target, std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
               glm::vec3 to, float duration);
    void start(Tween& t);
    std::vector<std::unique_ptr<Tween>> _tweens;
    TweenId _nextId = 1;
};

/// Adds the tween service to an engine (once).
TweenSystem& installTweens(Engine& engine);

/// Shortcuts on the live tween service. Without one they log an error and return an inert tween.
namespace tween {
Tween& scale(GameObject* target, glm::vec3 to, float duration);
Tween& moveLocal(GameObject* target, glm::vec3 to, float duration);
Tween& moveAnchored(ui::RectTransform* target, glm::vec3 to, float duration);
Tween& rotateLocal(GameObject* target, glm::vec3 eulerTo, float duration);
Tween& alpha(ui::CanvasGroup* target, float to, float duration);
Tween& value(Object* owner, glm::vec3 from, glm::vec3 to, float duration,
             std::function<void(glm::vec3)> apply);
void cancel(TweenId id);
void cancelAll(const Object* target);
bool isTweening(TweenId id);
}  // namespace tween

}  // namespace zt
