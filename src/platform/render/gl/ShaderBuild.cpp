/*
 * Compiles single shader stages and links pairs of them, returning either a GL object id or a
 * message holding the driver's log. Failed objects are deleted here, so a caller owns only what a
 * successful result carries.
 */
#include "platform/render/gl/ShaderBuild.h"

#include "platform/render/gl/GlApi.h"

namespace zt::gl {

Result<unsigned> compileShader(unsigned type, const std::string& source, const std::string& what) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        glDeleteShader(shader);
        return Result<unsigned>::failure("shader " + what + " does not compile: " + info);
    }
    return shader;
}

Result<unsigned> linkProgram(const std::string& name, const Result<unsigned>& vertex,
                             const Result<unsigned>& fragment) {
    // One stage may have compiled although the other failed; it is deleted here because no program
    // will take it over.
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex.value());
        if (fragment) glDeleteShader(fragment.value());
        return Result<unsigned>::failure(!vertex ? vertex.error() : fragment.error());
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex.value());
    glAttachShader(program, fragment.value());
    glLinkProgram(program);
    // Deleting an attached shader only marks it: GL frees it when the program goes, so this is
    // valid before the link status is read.
    glDeleteShader(vertex.value());
    glDeleteShader(fragment.value());
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        glDeleteProgram(program);
        return Result<unsigned>::failure("shader program '" + name + "' does not link: " + info);
    }
    return program;
}

}  // namespace zt::gl
