#pragma once
// The skinning half of the surface program: each skinned mesh's bone indices and weights
// as two more vertex attributes, and before each drawn object its bone matrices in a
// uniform block (or word that it has none). Static meshes pay one uniform a draw.

#include "platform/core/Types.h"

#include <epoxy/gl.h>

#include <unordered_map>

namespace gloam {
class Mesh;
class MeshRenderer;
}  // namespace gloam

namespace gloam::gl {

class SkinBinding {
public:
    static constexpr GLuint kJointsAttribute = 3;
    static constexpr GLuint kWeightsAttribute = 4;
    static constexpr GLuint kBonesBinding = 1;

    SkinBinding() = default;
    ~SkinBinding();
    SkinBinding(const SkinBinding&) = delete;
    SkinBinding& operator=(const SkinBinding&) = delete;

    // Finds the program's bone block and switch; false (after a log line) without them.
    bool init(GLuint surfaceProgram);
    // With the mesh's vertex array bound: adds its bone attributes (nothing for a static mesh).
    void upload(const Mesh& mesh);
    // Before drawing the renderer with the surface program in use.
    void bind(const MeshRenderer& renderer) { bind(renderer, m_skinned); }
    // The same with another program of the surface program's vertex stage in use (the
    // shadow pass's depth program), whose bone block and switch attachProgram() found.
    void bind(const MeshRenderer& renderer, GLint skinnedUniform);
    // Points another program of that vertex stage at the bone block; its switch's location,
    // or -1 (after a log line) when it has none.
    GLint attachProgram(GLuint program, const char* label);
    // Frees the bone attributes of a mesh that no longer exists.
    void forget(uint64_t meshId);

private:
    GLint m_skinned = -1;
    GLuint m_bones = 0;
    std::unordered_map<uint64_t, GLuint> m_buffers;  // by mesh id
};

}  // namespace gloam::gl
