/*
 * Turns a shader name into a linked GL program and feeds its uniforms. Each stage is read from
 * disk, converted to the context's dialect, given its defines and compiled; the constructor throws
 * on the first failure and otherwise stores the id with the context generation it belongs to. The
 * setters look locations up through a cache and write to whichever program is bound, so use() has
 * to come before them.
 */
#include "platform/render/gl/GlProgram.h"

#include "platform/render/gl/GlApi.h"

#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/core/Paths.h"
#include "platform/render/Window.h"
#include "platform/render/gl/ShaderBuild.h"
#include "platform/render/gl/ShaderDialect.h"

namespace zt::gl {

namespace {

/// The source of one stage, in the live context's dialect, with `defines` declared after its #version.
Result<std::string> readStage(const std::string& path, const std::vector<std::string>& defines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<std::string>::failure("missing shader file: " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string source = forContext(ss.str());
    std::string block;
    for (const auto& d : defines)
        block += "#define " + d + " 1\n";
    // GLSL wants #version ahead of everything else, so the defines go after the first newline. For
    // "#version 330 core\n..." the newline is at index 17 and the block is inserted at 18. A
    // source with no newline gets the block at its end.
    const std::size_t eol = source.find('\n');
    source.insert(eol == std::string::npos ? source.size() : eol + 1, block);
    return source;
}

Result<unsigned> compileStage(GLenum type, const std::string& path, const std::vector<std::string>& defines) {
    const Result<std::string> source = readStage(path, defines);
    if (!source) return Result<unsigned>::failure(source.error());
    return compileShader(type, source.value(), path);
}

}  // namespace

Result<unsigned> Program::build(const std::string& name, const std::vector<std::string>& defines) {
    const Result<unsigned> vertex = compileStage(GL_VERTEX_SHADER, vertexPath(name), defines);
    if (!vertex) return vertex;
    // Reached only with a compiled vertex shader, which linkProgram then owns: it deletes it even
    // when the fragment stage failed.
    return linkProgram(name, vertex, compileStage(GL_FRAGMENT_SHADER, fragmentPath(name), defines));
}

std::string Program::vertexPath(const std::string& name) {
    return paths::content("shaders/" + name + ".vert").string();
}
std::string Program::fragmentPath(const std::string& name) {
    return paths::content("shaders/" + name + ".frag").string();
}

Program::Program(const std::string& name, const std::vector<std::string>& defines) {
    const Result<unsigned> id = build(name, defines);
    if (!id) throw std::runtime_error(id.error());
    _id = id.value();
    _context = Window::contextGeneration();
}

Program::~Program() {
    // GL ids are reused between contexts, so deleting an id from an earlier context could destroy
    // an unrelated program in the current one.
    if (_id && _context == Window::contextGeneration()) glDeleteProgram(_id);
}

void Program::use() const {
    glUseProgram(_id);
}

int Program::location(const char* uniform) {
    // The map compares pointers, not text, so pass string literals: a buffer refilled with another
    // name would get the old name's location. A uniform the program lacks is cached as -1, which
    // GL ignores on upload.
    auto it = _locations.find(uniform);
    if (it != _locations.end()) return it->second;
    const int loc = glGetUniformLocation(_id, uniform);
    _locations.emplace(uniform, loc);
    return loc;
}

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
    // With a count of zero, values may be null or empty, so values[0] must not be touched.
    if (count > 0) glUniformMatrix4fv(location(u), count, GL_FALSE, glm::value_ptr(values[0]));
}

}  // namespace zt::gl
