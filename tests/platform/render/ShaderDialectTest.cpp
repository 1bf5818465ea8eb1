// One shader source serves desktop GL and WebGL 2: the GL ES form differs only in its first lines.
#include "platform/render/gl/ShaderDialect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zt::gl {
namespace {

TEST(ShaderDialect, DesktopSourceBecomesEsslWithPrecisionsAndKeepsTheRest) {
    const std::string es = toEssl300("#version 330 core\nin vec3 vColor;\nout vec4 fragColor;\n");
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(es.find("precision highp float;"), std::string::npos);
    EXPECT_NE(es.find("\nin vec3 vColor;\nout vec4 fragColor;\n"), std::string::npos);
    // A source in any other dialect is left for the compiler to report, not half rewritten.
    EXPECT_EQ(toEssl300("#version 450\nvoid main() {}\n"), "#version 450\nvoid main() {}\n");
}

// Every shader file must be in the one dialect that the browser build can rewrite.
TEST(ShaderDialect, EveryContentShaderIsWrittenInTheSharedDialect) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator("content/shaders")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(toEssl300(text.str()).rfind("#version 300 es", 0), std::string::npos) << entry.path();
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace zt::gl
