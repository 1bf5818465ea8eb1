// Real GL: a shader that is missing, does not compile or does not link is refused with a message that
// names it and carries the driver's log, and nothing half-built is handed back.
#include "platform/render/gl/ShaderBuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/ShaderDialect.h"
#include "support/GlWindow.h"
#include "support/Skip.h"
#include "support/TempDir.h"

namespace zt::gl {
namespace {

// Declares the same vec3 vColor that kFragment reads, so the two link as a pair; change the name
// or type in both. The constant position is enough because nothing is drawn.
const char* kVertex =
    "#version 330 core\nout vec3 vColor;\nvoid main() { vColor = vec3(1); gl_Position = vec4(0); }\n";
const char* kFragment =
    "#version 330 core\nin vec3 vColor;\nout vec4 c;\nvoid main() { c = vec4(vColor, 1); }\n";

class ShaderBuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        _engine = test::engineWithWindow(64, 64, _window, why);
        // The bodies call GL directly, so without an engine and its context none of them can do
        // its work.
        if (!_engine) ZT_SKIP_FOR(Lack::gl) << "no GL window can be made here: " << why;
    }
    // Hands the Result on unopened, so a compile failure travels into linkProgram and comes out as
    // that call's error.
    static Result<unsigned> compile(unsigned type, const char* source, const char* what) {
        return compileShader(type, forContext(source), what);
    }
    Window* _window = nullptr;
    std::unique_ptr<Engine> _engine;
};

TEST_F(ShaderBuildTest, EachFailureNamesItsShaderAndCarriesTheDriversLog) {
    const Result<unsigned> good = linkProgram("good", compile(GL_VERTEX_SHADER, kVertex, "good.vert"),
                                              compile(GL_FRAGMENT_SHADER, kFragment, "good.frag"));
    ASSERT_TRUE(good) << good.error();
    EXPECT_TRUE(glIsProgram(good.value()));
    // A successful link hands back a bare GL name, which the test has to delete itself.
    glDeleteProgram(good.value());

    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        const char* prefix;
    };
    // The last case gets past compilation because a missing main only matters at link time, so its
    // message names the program, not a file.
    const Case cases[] = {
        {"a fragment shader with a syntax error", kVertex, "#version 330 core\nvoid main() { nonsense }\n",
         "shader case.frag does not compile: "},
        // Both stages broken: the vertex shader's failure is the one reported.
        {"two broken stages", "#version 330 core\nvoid main() { x }\n",
         "#version 330 core\nvoid main() { y }\n", "shader case.vert does not compile: "},
        {"a fragment shader that compiles but has no main", kVertex,
         "#version 330 core\nout vec4 c;\nvoid helper() { c = vec4(1); }\n",
         "shader program 'case' does not link: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // C++ leaves the order of the two compile calls open, so reporting the vertex failure
        // first is up to linkProgram, not to the order written here.
        const Result<unsigned> program = linkProgram("case", compile(GL_VERTEX_SHADER, c.vertex, "case.vert"),
                                                     compile(GL_FRAGMENT_SHADER, c.fragment, "case.frag"));
        ASSERT_FALSE(program);
        const std::string& error = program.error();
        // Searching back from position 0 can only match at the very start, so this is a
        // starts-with check.
        ASSERT_EQ(error.rfind(c.prefix, 0), 0u) << error;
        // Log wording differs between drivers, so only its presence is checked: the case.frag
        // prefix has 35 characters, so the error needs at least 36.
        EXPECT_GT(error.size(), std::string(c.prefix).size()) << "the driver's log is kept";
    }
    // GL keeps an error flag until it is read, so one check after the loop covers the earlier
    // builds too.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderBuildTest, AContentProgramThatDoesNotCompileNamesItsFile) {
    // Must outlive both builds below, which look for their shaders under this directory.
    const test::TempDirInEnv content("ZINTAR_CONTENT", "broken-shader");
    const auto dir = content.path() / "shaders";
    std::filesystem::create_directories(dir);
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the build reads them.
    std::ofstream(dir / "sky.vert") << kVertex;
    std::ofstream(dir / "sky.frag") << "#version 330 core\nvoid main() { nonsense }\n";
    const Result<unsigned> program = Program::build("sky");
    ASSERT_FALSE(program);
    const std::string prefix = "shader " + (dir / "sky.frag").string() + " does not compile: ";
    EXPECT_EQ(program.error().rfind(prefix, 0), 0u) << program.error();
    // The constructor meets the same broken file but throws where build returns an error.
    EXPECT_THROW(Program("sky"), std::runtime_error) << "the renderer cannot start without it";
}

}  // namespace
}  // namespace zt::gl
