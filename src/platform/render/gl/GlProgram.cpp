/*
 * Compiles a vertex and a fragment shader and links them into one program, logging the driver's
 * message at whichever step fails.
 */
#include "platform/render/gl/GlProgram.h"

#include "platform/core/Log.h"

#include <string>

namespace gloam::gl {
namespace {

// Returns 0 on failure, with the shader object already deleted, so the caller only cleans up
// shaders that compiled.
GLuint compile(const char* label, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    log::error("render", "the {} shader of '{}' does not compile: {}", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
               label, text.c_str());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

Program::~Program() {
    if (m_id) glDeleteProgram(m_id);
}

bool Program::build(const char* label, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compile(label, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(label, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run reports the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion here; GL frees it together with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, text.data());
        log::error("render", "the program '{}' does not link: {}", label, text.c_str());
        glDeleteProgram(program);
        return false;
    }
    // The former program is replaced only now, so a failed rebuild leaves it usable.
    if (m_id) glDeleteProgram(m_id);
    m_id = program;
    return true;
}

void checkErrors(const char* where) {
    // GL may hold several errors at once; the limit ends the loop if they keep coming.
    for (int i = 0; i < 8; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        log::error("render", "GL error 0x{:04x} in {}", static_cast<unsigned>(e), where);
    }
}

}  // namespace gloam::gl
