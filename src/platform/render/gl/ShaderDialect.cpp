#include "platform/render/gl/ShaderDialect.h"

#include <string_view>

namespace zt::gl {

namespace {
constexpr std::string_view kDesktopVersion = "#version 330 core";
// highp in both stages: positions and fog distances span a whole arena.
constexpr std::string_view kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;";
}  // namespace

std::string toEssl300(std::string source) {
    if (source.compare(0, kDesktopVersion.size(), kDesktopVersion) != 0) return source;
    source.replace(0, kDesktopVersion.size(), kEsHeader);
    return source;
}

std::string forContext(std::string source) {
#ifdef __EMSCRIPTEN__
    return toEssl300(std::move(source));
#else
    return source;
#endif
}

}  // namespace zt::gl
