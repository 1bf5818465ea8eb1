#pragma once
// Size of the drawable surface in pixels. The window keeps it current; headless runs keep the default
// 1280x720 so that screen-space code (look input, viewport rays) behaves the same without a display.
namespace zt {

class Screen {
  public:
    static int width() { return _width; }
    static int height() { return _height; }
    static float aspect() {
        return _height > 0 ? static_cast<float>(_width) / static_cast<float>(_height) : 1.0f;
    }
    /// Set by the window when its drawable size changes (and by tests).
    static void size(int width, int height) {
        _width = width > 0 ? width : 1;
        _height = height > 0 ? height : 1;
    }
    /// Drawable pixels per window point: 1 on most desktops, the device pixel ratio on a phone's page
    /// (3 on a 3x screen). A point is about the same angle of view on every screen (a CSS pixel in the
    /// browser), so sizes meant for the eye (the smallest text) are set in points.
    static float pixelsPerPoint() { return _pixelsPerPoint; }
    static void pixelsPerPoint(float value) { _pixelsPerPoint = value > 0 ? value : 1.0f; }
    static bool fullscreen() { return _fullscreen; }
    static void fullscreenFlag(bool value) { _fullscreen = value; }

  private:
    static inline int _width = 1280;
    static inline int _height = 720;
    static inline float _pixelsPerPoint = 1.0f;
    static inline bool _fullscreen = false;
};

}  // namespace zt
