#pragma once
// Compiling and linking GLSL with the driver's log in the failure message. The scene's programs and the
// UI's build through here, so a broken shader reads the same wherever it is met; what a failure costs
// (no renderer at all, or an undrawn UI) is the caller's choice.
#include <string>

#include "platform/core/Result.h"

namespace zt::gl {

/// A compiled shader object of GL `type` from `source` (already in the live context's dialect). `what`
/// names the shader in the message ("shader <what> does not compile: <driver log>").
Result<unsigned> compileShader(unsigned type, const std::string& source, const std::string& what);

/// A program linked from two compiled shaders. Either shader's failure is passed on (the vertex
/// shader's first), and both shader objects are deleted whatever the outcome.
Result<unsigned> linkProgram(const std::string& name, const Result<unsigned>& vertex,
                             const Result<unsigned>& fragment);

}  // namespace zt::gl
