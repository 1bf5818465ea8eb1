/*
 * Keeps a list of running tweens and moves each one forward once per update, writing the eased
 * value to its target through a setter. The factory methods all go through add, which stores a
 * getter, a setter and the end value; update then starts the tween, advances its clock, works out
 * the pass and applies the result. Cancelling or finishing only marks a tween dead, and update
 * removes it later. The functions in the tween namespace forward to the current service, or hand
 * back a dummy tween when there is none.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace zt {

namespace {
TweenSystem* gTweens = nullptr;
}

Tween& Tween::from(glm::vec3 value) {
    _from = value;
    _hasFrom = true;
    // Applies the start value at once, so the target is not seen at its old value first. A delay
    // that is already set holds this back until the delay has passed, so the order of delay() and
    // from() in a chain matters.
    if (_set && !_started && _delay <= 0) {
        _started = true;
        _set(_from);
    }
    return *this;
}

TweenSystem::TweenSystem() {
    if (gTweens) log::warn("a second tween service replaces the first");
    gTweens = this;
}

TweenSystem::~TweenSystem() {
    // Only the current service clears the pointer, so destroying one that was replaced leaves its
    // successor in place.
    if (gTweens == this) gTweens = nullptr;
}

TweenSystem* TweenSystem::current() {
    return gTweens;
}

TweenSystem& installTweens(Engine& engine) {
    if (TweenSystem* existing = engine.subsystem<TweenSystem>()) return *existing;
    return engine.addSubsystem<TweenSystem>();
}

Tween& TweenSystem::add(Object* target, std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                        glm::vec3 to, float duration) {
    auto t = std::make_unique<Tween>();
    t->_id = _nextId++;
    t->_target = target;
    t->_get = std::move(get);
    t->_set = std::move(set);
    t->_to = to;
    t->_duration = duration;
    // Lets update hold the clock still in the frame of creation. Without an engine there is no
    // frame count, and 0 stands in.
    t->_createdFrame = Engine::exists() ? Time::current().frameCount() : 0;
    if (!target) t->_dead = true;
    Tween& ref = *t;
    // The list holds pointers, so the returned reference stays valid when the vector grows. It
    // ends when update erases the tween, which is why callers should keep the id instead.
    _tweens.push_back(std::move(t));
    return ref;
}

void TweenSystem::start(Tween& t) {
    t._started = true;
    // The getter is read here, not in add, so a delayed tween begins from the value its target has
    // when the delay ends.
    if (!t._hasFrom) t._from = t._get ? t._get() : glm::vec3(0);
    if (t._angles) {
        // Each angle turns the short way: the start is moved by whole turns to within 180 of the end.
        for (int i = 0; i < 3; ++i)
            t._from[i] = t._to[i] - deltaAngle(t._from[i], t._to[i]);
    }
}

Tween& TweenSystem::scale(GameObject* target, glm::vec3 to, float duration) {
    // The lambdas hold a handle rather than the raw pointer, so they can tell when the object is
    // gone and skip the write.
    Handle<GameObject> h(target);
    return add(
        target, [h] { return h ? h->localScale() : glm::vec3(1); },
        [h](glm::vec3 v) {
            if (h) h->localScale(v);
        },
        to, duration);
}

Tween& TweenSystem::moveLocal(GameObject* target, glm::vec3 to, float duration) {
    Handle<GameObject> h(target);
    return add(
        target, [h] { return h ? h->localPosition() : glm::vec3(0); },
        [h](glm::vec3 v) {
            if (h) h->localPosition(v);
        },
        to, duration);
}

Tween& TweenSystem::moveAnchored(ui::RectTransform* target, glm::vec3 to, float duration) {
    Handle<ui::RectTransform> h(target);
    return add(
        target, [h] { return h ? h->anchoredPosition3D() : glm::vec3(0); },
        [h](glm::vec3 v) {
            if (h) h->anchoredPosition3D(v);
        },
        to, duration);
}

Tween& TweenSystem::rotateLocal(GameObject* target, glm::vec3 eulerTo, float duration) {
    Handle<GameObject> h(target);
    Tween& t = add(
        target, [h] { return h ? h->localEulerAngles() : glm::vec3(0); },
        [h](glm::vec3 v) {
            if (h) h->localEulerAngles(v);
        },
        eulerTo, duration);
    // Set after add but before any update, in time for start to read it.
    t._angles = true;
    return t;
}

Tween& TweenSystem::alpha(ui::CanvasGroup* target, float to, float duration) {
    Handle<ui::CanvasGroup> h(target);
    return add(
        target, [h] { return glm::vec3(h ? h->alpha() : 1.0f, 0, 0); },
        [h](glm::vec3 v) {
            if (h) h->alpha(v.x);
        },
        glm::vec3(to, 0, 0), duration);
}

Tween& TweenSystem::value(Object* owner, glm::vec3 from, glm::vec3 to, float duration,
                          std::function<void(glm::vec3)> apply) {
    Tween& t = add(owner, nullptr, std::move(apply), to, duration);
    // The delay is still 0 here, so a non-empty apply receives the start value before this method
    // returns, even if the caller then chains a delay.
    t.from(from);
    return t;
}

// Marks instead of erasing, because a setter may call this while update is walking the list. The
// completion action of a tween cancelled this way is not called.
void TweenSystem::cancel(TweenId id) {
    for (auto& t : _tweens)
        if (t->_id == id) t->_dead = true;
}

void TweenSystem::cancelAll(const Object* target) {
    if (!target) return;
    for (auto& t : _tweens)
        if (t->_target.id() == target->id()) t->_dead = true;
}

bool TweenSystem::isTweening(TweenId id) const {
    return std::any_of(_tweens.begin(), _tweens.end(),
                       [id](const auto& t) { return t->_id == id && !t->_dead; });
}

bool TweenSystem::isTweening(const Object* target) const {
    if (!target) return false;
    return std::any_of(_tweens.begin(), _tweens.end(),
                       [target](const auto& t) { return t->_target.id() == target->id() && !t->_dead; });
}

std::size_t TweenSystem::count() const {
    return static_cast<std::size_t>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) { return !t->_dead; }));
}

void TweenSystem::animationPass(float) {
    const Time& time = Time::current();
    update(time.deltaTime(), time.unscaledDeltaTime());
}

void TweenSystem::update(double dt, double unscaledDt) {
    const uint64_t frame = Engine::exists() ? Time::current().frameCount() : 0;
    std::vector<std::function<void()>> completions;
    // Tweens made while this runs (in completion actions) wait for the next update.
    const std::size_t n = _tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The setter called below may add tweens and make the vector reallocate; the reference is
        // to the tween itself, so it survives that.
        Tween& t = *_tweens[i];
        if (t._dead) continue;
        if (!t._target) {
            t._dead = true;
            continue;
        }
        if (!t._started && t._delay <= 0) start(t);
        // Without an engine both frame numbers are 0 and would match forever, so the clock then
        // advances in every update.
        if (t._createdFrame != frame || !Engine::exists()) t._clock += t._unscaled ? unscaledDt : dt;
        const double active = t._clock - t._delay;
        if (active < 0) continue;
        if (!t._started) start(t);

        const bool endless = t._loop != TweenLoop::none && t._passes < 0;
        // A count of 0 is raised to 1, so a finite loop runs at least once.
        const int passes = t._loop == TweenLoop::none ? 1 : std::max(t._passes, 1);
        double pass = 0, within = 1;
        if (t._duration > 0) {
            // With a duration of 0.5 and 1.2 seconds active, pass is 2 and within is (1.2 - 1.0) /
            // 0.5 = 0.4.
            pass = std::floor(active / t._duration);
            within = (active - pass * t._duration) / t._duration;
        } else {
            // With no duration, a finite tween counts as complete at once, while an endless one
            // keeps writing its end value.
            pass = endless ? 0 : passes;
        }
        bool done = false;
        if (!endless && pass >= passes) {
            done = true;
            // Steps back to the end of the last real pass, so a late frame cannot overshoot. For a
            // pingPong of 2 passes this gives pass 1, an odd one, and the tween rests at its start
            // value; pass 2 would count as forwards and leave it at the far end.
            pass = passes - 1;
            within = 1;
        }
        double progress = within;
        if (t._loop == TweenLoop::pingPong && static_cast<long long>(pass) % 2 == 1) progress = 1 - within;
        const float k = zt::ease(t._ease, static_cast<float>(progress));
        if (t._set) t._set(t._from + (t._to - t._from) * k);
        if (done) {
            t._finished = true;
            t._dead = true;
            // Held back until the loop is over and dead tweens are erased, so an action can add or
            // cancel tweens freely and no longer finds its own in the list.
            if (t._onComplete) completions.push_back(std::move(t._onComplete));
        }
    }
    std::erase_if(_tweens, [](const auto& t) { return t->_dead; });
    for (auto& action : completions)
        action();
}

// --- shortcuts ----------------------------------------------------------------------------------------

namespace tween {
namespace {
TweenSystem* system() {
    TweenSystem* s = TweenSystem::current();
    static bool warned = false;
    if (!s && !warned) {
        warned = true;
        log::error("no tween service: tweens do nothing (add it with installTweens)");
    }
    return s;
}
Tween& inert() {
    static Tween t;
    // Resets what the previous caller configured, including any captured completion action. The
    // dummy is in no list, so it never runs, and having no setter it ignores from() beyond storing
    // the value.
    t = Tween{};
    return t;
}
}  // namespace

Tween& scale(GameObject* target, glm::vec3 to, float duration) {
    TweenSystem* s = system();
    return s ? s->scale(target, to, duration) : inert();
}
Tween& moveLocal(GameObject* target, glm::vec3 to, float duration) {
    TweenSystem* s = system();
    return s ? s->moveLocal(target, to, duration) : inert();
}
Tween& moveAnchored(ui::RectTransform* target, glm::vec3 to, float duration) {
    TweenSystem* s = system();
    return s ? s->moveAnchored(target, to, duration) : inert();
}
Tween& rotateLocal(GameObject* target, glm::vec3 eulerTo, float duration) {
    TweenSystem* s = system();
    return s ? s->rotateLocal(target, eulerTo, duration) : inert();
}
Tween& alpha(ui::CanvasGroup* target, float to, float duration) {
    TweenSystem* s = system();
    return s ? s->alpha(target, to, duration) : inert();
}
Tween& value(Object* owner, glm::vec3 from, glm::vec3 to, float duration,
             std::function<void(glm::vec3)> apply) {
    TweenSystem* s = system();
    return s ? s->value(owner, from, to, duration, std::move(apply)) : inert();
}
void cancel(TweenId id) {
    // Asks for the service directly instead of through system(), so cancelling without one stays
    // quiet and does not use up the single error message.
    if (TweenSystem* s = TweenSystem::current()) s->cancel(id);
}
void cancelAll(const Object* target) {
    if (TweenSystem* s = TweenSystem::current()) s->cancelAll(target);
}
bool isTweening(TweenId id) {
    TweenSystem* s = TweenSystem::current();
    return s && s->isTweening(id);
}
}  // namespace tween

}  // namespace zt
