/*
 * Runs the fade as a coroutine that onEnable restarts; blurFade works out each step's value and
 * setAlpha writes it to the material, first creating a blur material if the image has none.
 */
#include "ui/BlurShaderAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"

namespace zt {

void BlurShaderAnimation::onEnable() {
    // Two running routines would share _counter and write competing values, so the old one is
    // stopped first.
    if (_routine) stopRoutine(_routine);
    _routine = startRoutine(blurFade());
}

void BlurShaderAnimation::setAlpha(float value) {
    auto* image = getComponent<ui::Image>();
    if (!image) return;
    if (!image->material()) image->material(ui::Image::makeBlurMaterial(value));
    image->material()->setFloat("_Alpha", value);
}

Routine BlurShaderAnimation::blurFade() {
    _frames = 60;
    _counter = 0;
    if (!getComponent<ui::Image>()) log::warn("{}: blur fade without an image", gameObject()->name());
    const double start = Time::current().realtimeSinceStartup();
    const double step = static_cast<double>(duration) / _frames;
    for (;;) {
        if (_counter >= _frames) {
            setAlpha(alfa);
            co_return;
        }
        // With an alfa of 0.8, counter 15 writes 0.8 * 15 / 60 = 0.2.
        setAlpha(alfa * static_cast<float>(_counter) / static_cast<float>(_frames));
        const double due = start + step * (_counter + 1);
        const double now = Time::current().realtimeSinceStartup();
        if (due > now + 1e-6) co_await waitRealSeconds(due - now);
        _counter += 1;
    }
}

}  // namespace zt
