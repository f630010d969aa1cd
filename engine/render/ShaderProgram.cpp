/*
 * Compiles a vertex and a fragment body under one shared version header and links them into a GL
 * program. Build drops the previous program first and stores the new one only after linking
 * succeeds, so a failed build leaves id() at 0. Compile and link failures return the driver's log
 * through the error string. Building and deleting need a current GL context.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

namespace engine {

namespace {
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, so 1 means an empty log.
    if (length <= 1) return "(no log)";
    std::vector<char> log(static_cast<size_t>(length));
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, log.data());
    else glGetShaderInfoLog(object, length, nullptr, log.data());
    return std::string(log.data());
}

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    if (shader == 0) {
        error = "glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    // A null length array makes GL read the text up to its terminating null.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

ShaderProgram::~ShaderProgram() { Release(); }

const char* ShaderProgram::VersionHeader(bool gles) {
    return gles ? "#version 300 es\n" : "#version 330 core\n";
}

bool ShaderProgram::Build(bool gles, std::string_view vertexBody, std::string_view fragmentBody, std::string& error) {
    Release();
    const std::string header = VersionHeader(gles);
    const GLuint vs = Compile(GL_VERTEX_SHADER, header + std::string(vertexBody), error);
    if (vs == 0) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, header + std::string(fragmentBody), error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only flagged for deletion here and goes away with the program, so the
    // success and failure paths below have just the program to manage.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

void ShaderProgram::Release() {
    if (program_ != 0) glDeleteProgram(program_);
    // Zeroing the id makes a second Release, such as the destructor's, do nothing.
    program_ = 0;
}

} // namespace engine
