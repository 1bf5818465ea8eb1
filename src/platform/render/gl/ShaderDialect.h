#pragma once
// The shaders are written once, in GLSL 3.30 core. Under OpenGL ES 3.0 (WebGL 2) the same source runs as
// GLSL ES 3.00, which differs only in its version line and in needing default precisions.
#include <string>

namespace zt::gl {

/// `source` ready for the live context: unchanged on desktop GL; on GL ES with its leading
/// "#version 330 core" line replaced by the ES version and precision declarations.
std::string forContext(std::string source);

/// Rewrites a GLSL 3.30 core source for GLSL ES 3.00 (what forContext does on GL ES). A source that
/// does not start with "#version 330 core" is returned unchanged, for the compiler to report.
std::string toEssl300(std::string source);

}  // namespace zt::gl
