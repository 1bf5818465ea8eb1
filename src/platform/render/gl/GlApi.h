#pragma once
// The OpenGL entry points: libepoxy on the desktop (OpenGL 3.3 core), the WebGL 2 bindings (OpenGL ES
// 3.0) in the browser. Everything that draws includes this instead of either header, and keeps to the
// calls and formats that both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
