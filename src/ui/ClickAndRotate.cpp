/*
 * Subscribes once to the drag event of an EventTrigger on its own object, adding the trigger if
 * there is none, and turns the target by the horizontal part of the drag.
 */
#include "ui/ClickAndRotate.h"

#include "platform/core/Time.h"
#include "platform/ui/EventTrigger.h"

namespace zt {

void ClickAndRotate::onEnable() {
    if (_listening) return;
    _listening = true;
    auto* trigger = getComponent<ui::EventTrigger>();
    if (!trigger) trigger = gameObject()->addComponent<ui::EventTrigger>();
    Handle<ClickAndRotate> self(this);
    _connection = trigger->drag.connect([self](ui::PointerEventData& e) {
        ClickAndRotate* me = self.get();
        if (!me) return;
        // At speed 10, a 30-pixel drag in a 0.02 s frame turns it 6 degrees.
        if (GameObject* target = me->objectToRotate.get())
            target->rotate({0.0f, me->rotateSpeed * e.delta.x * Time::current().deltaTime(), 0.0f});
    });
}

void ClickAndRotate::onDestroy() {
    if (auto* trigger = getComponent<ui::EventTrigger>()) trigger->drag.disconnect(_connection);
}

}  // namespace zt
