#pragma once
// A linked vertex + fragment program. Sources are written without a #version
// line; the header for the current context (GLSL ES 3.00 or GLSL 3.30 core)
// is prepended, so bodies must stay within GLSL ES 3.00.
#include <string>
#include <string_view>

#include "engine/render/GlHeaders.h"

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    static const char* VersionHeader(bool gles);
    bool Build(bool gles, std::string_view vertexBody, std::string_view fragmentBody, std::string& error);
    void Release();

    GLuint id() const { return program_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    void Use() const { glUseProgram(program_); }

private:
    GLuint program_ = 0;
};

} // namespace engine
