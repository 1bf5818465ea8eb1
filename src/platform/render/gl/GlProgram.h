#pragma once
// A linked GLSL program built from a vertex and a fragment shader file in content/shaders, with cached
// uniform locations. The renderer cannot draw without its programs, so construction throws
// std::runtime_error with build()'s message when a shader is missing or does not compile.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Result.h"

namespace zt::gl {

class Program {
  public:
    /// Loads content/shaders/<name>.vert and <name>.frag. `defines` ("SKINNED", ...) are declared in both
    /// stages right after their #version line, so one source makes several variants.
    explicit Program(const std::string& name, const std::vector<std::string>& defines = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void use() const;
    int location(const char* uniform);
    void set(const char* uniform, float v);
    void set(const char* uniform, int v);
    void set(const char* uniform, glm::vec2 v);
    void set(const char* uniform, glm::vec3 v);
    void set(const char* uniform, glm::vec4 v);
    void set(const char* uniform, const glm::mat3& v);
    void set(const char* uniform, const glm::mat4& v);
    void setArray(const char* uniform, const glm::mat4* values, int count);

    /// The program object of content/shaders/<name>.*, or why it cannot be made (the file that is
    /// missing, or the driver's log).
    static Result<unsigned> build(const std::string& name, const std::vector<std::string>& defines = {});
    /// The paths a program of this name reads (for start-up checks).
    static std::string vertexPath(const std::string& name);
    static std::string fragmentPath(const std::string& name);

  private:
    uint32_t _id = 0;
    uint64_t _context = 0;
    std::unordered_map<const char*, int> _locations;  // keyed by the literal's address
};

}  // namespace zt::gl
