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
    void bind(const MeshRenderer& renderer);

private:
    GLint m_skinned = -1;
    GLuint m_bones = 0;
    std::unordered_map<uint64_t, GLuint> m_buffers;  // by mesh id
};

}  // namespace gloam::gl
