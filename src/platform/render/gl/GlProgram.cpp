/*
 * Builds a GL program from a pair of shader files and feeds its uniforms. Construction reads,
 * adapts, compiles and links both stages, and throws std::runtime_error with the path or GL log if
 * a step fails. Afterwards the setters share one cache of uniform locations, and the destructor
 * deletes the program only in the context generation that made it.
 */
#include "platform/render/gl/GlProgram.h"

#include "platform/render/gl/GlApi.h"

#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/core/Paths.h"
#include "platform/render/Window.h"
#include "platform/render/gl/ShaderDialect.h"

namespace zt::gl {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing shader file: " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

GLuint compile(GLenum type, const std::string& path, const std::vector<std::string>& defines) {
    std::string source = forContext(readFile(path));
    std::string block;
    for (const auto& d : defines)
        block += "#define " + d + " 1\n";
    const std::size_t eol = source.find('\n');
    // GLSL wants #version ahead of other code, so the defines go in after the first line. If its
    // newline is at index 17, the block starts at 18.
    source.insert(eol == std::string::npos ? source.size() : eol + 1, block);
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to 2047 characters plus the terminator.
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        glDeleteShader(shader);
        throw std::runtime_error("shader " + path + " does not compile: " + info);
    }
    return shader;
}

}  // namespace

std::string Program::vertexPath(const std::string& name) {
    return paths::content("shaders/" + name + ".vert").string();
}
std::string Program::fragmentPath(const std::string& name) {
    return paths::content("shaders/" + name + ".frag").string();
}

Program::Program(const std::string& name, const std::vector<std::string>& defines) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexPath(name), defines);
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragmentPath(name), defines);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the vertex shader has to be
        // released here.
        glDeleteShader(vs);
        throw;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vs);
    glAttachShader(_id, fs);
    glLinkProgram(_id);
    // Shaders still attached are only flagged for deletion; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(_id, sizeof info, nullptr, info);
        glDeleteProgram(_id);
        throw std::runtime_error("shader program '" + name + "' does not link: " + info);
    }
    _context = Window::contextGeneration();
}

Program::~Program() {
    if (_id && _context == Window::contextGeneration()) glDeleteProgram(_id);
}

void Program::use() const {
    glUseProgram(_id);
}

int Program::location(const char* uniform) {
    auto it = _locations.find(uniform);
    if (it != _locations.end()) return it->second;
    const int loc = glGetUniformLocation(_id, uniform);
    // A name that is not an active uniform gives -1, which is cached as well; glUniform calls
    // silently ignore that location.
    _locations.emplace(uniform, loc);
    return loc;
}

// Like the other setters, this writes to the program currently in use, not to _id, so call use()
// first.
void Program::set(const char* u, float v) {
    glUniform1f(location(u), v);
}
void Program::set(const char* u, int v) {
    glUniform1i(location(u), v);
}
void Program::set(const char* u, glm::vec2 v) {
    glUniform2fv(location(u), 1, glm::value_ptr(v));
}
void Program::set(const char* u, glm::vec3 v) {
    glUniform3fv(location(u), 1, glm::value_ptr(v));
}
void Program::set(const char* u, glm::vec4 v) {
    glUniform4fv(location(u), 1, glm::value_ptr(v));
}
void Program::set(const char* u, const glm::mat3& v) {
    glUniformMatrix3fv(location(u), 1, GL_FALSE, glm::value_ptr(v));
}
void Program::set(const char* u, const glm::mat4& v) {
    glUniformMatrix4fv(location(u), 1, GL_FALSE, glm::value_ptr(v));
}
void Program::setArray(const char* u, const glm::mat4* values, int count) {
    // The check also keeps values[0] from being read when the array is empty.
    if (count > 0) glUniformMatrix4fv(location(u), count, GL_FALSE, glm::value_ptr(values[0]));
}

}  // namespace zt::gl
