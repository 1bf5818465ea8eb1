#pragma once
// A headless engine with the input and UI services, and helpers that feed SDL events through the same
// path a window uses. Shared by the UI, touch-control and UI-effect tests.
#include <SDL.h>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

namespace zt::test {

class UiFixture {
  public:
    explicit UiFixture(int width = 2340, int height = 1080, double frameTime = 1.0 / 30.0)
        : engine({.headless = true, .frameTime = frameTime, .seed = 1, .memoryPrefs = true}) {
        Screen::size(width, height);
        input = &engine.addSubsystem<InputSystem>();
        ui = &engine.addSubsystem<ui::UiSystem>();
    }

    /// Finger events at pixel positions (bottom-left origin), as SDL would deliver them.
    void fingerDown(SDL_FingerID finger, glm::vec2 p) { finger_(SDL_FINGERDOWN, finger, p); }
    void fingerMove(SDL_FingerID finger, glm::vec2 p) { finger_(SDL_FINGERMOTION, finger, p); }
    void fingerUp(SDL_FingerID finger, glm::vec2 p) { finger_(SDL_FINGERUP, finger, p); }
    /// A tap lasting whole frames: down, `frames` frames, up, one frame.
    void tap(glm::vec2 p, int frames = 1) {
        fingerDown(77, p);
        engine.run(static_cast<uint64_t>(frames));
        fingerUp(77, p);
        engine.step();
    }

    void mouseButton(Uint8 button, bool down, glm::vec2 p) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(p.x);
        e.button.y = static_cast<Sint32>(static_cast<float>(Screen::height()) - p.y);
        input->inject(e);
    }
    void mouseMove(glm::vec2 p, glm::ivec2 rel = {0, 0}) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(p.x);
        e.motion.y = static_cast<Sint32>(static_cast<float>(Screen::height()) - p.y);
        e.motion.xrel = rel.x;
        e.motion.yrel = rel.y;
        input->inject(e);
    }
    void key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        input->inject(e);
    }
    void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        input->inject(e);
    }

    Engine engine;
    InputSystem* input = nullptr;
    ui::UiSystem* ui = nullptr;

  private:
    void finger_(Uint32 type, SDL_FingerID finger, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = p.x / static_cast<float>(Screen::width());
        e.tfinger.y = 1.0f - p.y / static_cast<float>(Screen::height());
        input->inject(e);
    }
};

}  // namespace zt::test
