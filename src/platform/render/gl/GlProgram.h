#pragma once
// A linked GLSL program and the few helpers the passes share. Needs a current GL 3.3 core
// context; failures are logged with the driver's message and leave an empty program.

#include "platform/core/Types.h"

#include <epoxy/gl.h>

namespace gloam::gl {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; false (after a log line naming `label`) when the driver refuses.
    bool build(const char* label, const char* vertexSource, const char* fragmentSource);
    bool valid() const { return m_id != 0; }
    GLuint id() const { return m_id; }
    void use() const { glUseProgram(m_id); }
    GLint uniform(const char* name) const { return m_id ? glGetUniformLocation(m_id, name) : -1; }

private:
    GLuint m_id = 0;
};

inline void setUniform(GLint loc, float v) { glUniform1f(loc, v); }
inline void setUniform(GLint loc, int v) { glUniform1i(loc, v); }
inline void setUniform(GLint loc, Vec2 v) { glUniform2f(loc, v.x, v.y); }
inline void setUniform(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
inline void setUniform(GLint loc, Vec4 v) { glUniform4f(loc, v.x, v.y, v.z, v.w); }
inline void setUniform(GLint loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }
inline void setUniform(GLint loc, const glm::mat3& m) { glUniformMatrix3fv(loc, 1, GL_FALSE, &m[0][0]); }

// Logs any pending GL errors under `where` (drawing goes on).
void checkErrors(const char* where);

}  // namespace gloam::gl
