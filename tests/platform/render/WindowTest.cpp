// The window's present on SDL's offscreen driver, whose pbuffer swap shows nothing: the frame must
// still be finished there, or the software rasterizer queues every frame's work without end.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/Window.h"
#include "support/LogCapture.h"
#include "support/Skip.h"

namespace zt {
namespace {

TEST(WindowTest, SwapOnTheOffscreenDriverFinishesTheFrame) {
    test::LogCapture logs;
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string previous = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(WindowConfig{.width = 320, .height = 180, .resizable = false});
    } catch (const WindowError& e) {
        ZT_SKIP_FOR(Lack::gl) << "no offscreen GL window here: " << e.what();
    }
    ASSERT_EQ(window->driver(), "offscreen");
    for (int frame = 0; frame < 3; ++frame) {
        glClearColor(0.2f, 0.4f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        window->swap();
        GLint status = 0;
        glGetSynciv(drawn, GL_SYNC_STATUS, 1, nullptr, &status);  // asks without flushing
        glDeleteSync(drawn);
        EXPECT_EQ(status, GL_SIGNALED) << "frame " << frame << " was still queued after its swap";
    }
    window.reset();
    if (previous.empty())
        unsetenv("SDL_VIDEODRIVER");
    else
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
}

}  // namespace
}  // namespace zt
