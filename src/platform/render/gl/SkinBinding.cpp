/*
 * Feeds skinned meshes to any program built on the surface vertex stage. Per-vertex joints and
 * weights live in one buffer per mesh id, filled by upload and released by forget; the bone
 * matrices share a single uniform buffer that bind overwrites for each skinned renderer. init must
 * create that buffer before bind is used, and attachProgram connects further programs to the same
 * binding point.
 */
#include "platform/render/gl/SkinBinding.h"

#include "platform/animation/Skeleton.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <vector>

namespace gloam::gl {

SkinBinding::~SkinBinding() {
    for (auto& [id, buffer] : m_buffers) glDeleteBuffers(1, &buffer);
    if (m_bones) glDeleteBuffers(1, &m_bones);
}

bool SkinBinding::init(GLuint program) {
    m_skinned = glGetUniformLocation(program, "uSkinned");
    const GLuint block = glGetUniformBlockIndex(program, "Bones");
    if (m_skinned < 0 || block == GL_INVALID_INDEX) {
        log::error("render", "the surface shader has no bone block");
        return false;
    }
    glUniformBlockBinding(program, block, kBonesBinding);
    glGenBuffers(1, &m_bones);
    glBindBuffer(GL_UNIFORM_BUFFER, m_bones);
    glBufferData(GL_UNIFORM_BUFFER, Skeleton::kMaxBones * sizeof(Mat4), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    m_buffers.reserve(16);
    return true;
}

void SkinBinding::upload(const Mesh& mesh) {
    // Attribute state belongs to the vertex array bound by the caller, so the arrays are switched
    // off in case it had them on.
    if (!mesh.skinned()) {
        glDisableVertexAttribArray(kJointsAttribute);
        glDisableVertexAttribArray(kWeightsAttribute);
        return;
    }
    // A new id inserts 0, which leads to a fresh buffer; a repeated upload refills the existing
    // one.
    GLuint& buffer = m_buffers[mesh.id()];
    if (!buffer) glGenBuffers(1, &buffer);
    // Four bone indices as bytes, then four weights, per vertex.
    struct Packed {
        uint8_t joints[4];
        float weights[4];
    };
    // Sized by the positions, so joints and weights must hold at least as many entries.
    std::vector<Packed> data(mesh.positions.size());
    for (size_t v = 0; v < data.size(); ++v)
        for (int k = 0; k < 4; ++k) {
            data[v].joints[k] = mesh.joints[v][k];
            data[v].weights[k] = mesh.weights[v][k];
        }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Packed)), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kJointsAttribute);
    // Unnormalised, so joint 7 reaches the shader as 7.0, which it casts back to an index, and not
    // as 7/255. Weights follow at byte 4 of each 20-byte vertex.
    glVertexAttribPointer(kJointsAttribute, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Packed), nullptr);
    glEnableVertexAttribArray(kWeightsAttribute);
    glVertexAttribPointer(kWeightsAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Packed),
                          reinterpret_cast<void*>(offsetof(Packed, weights)));
}

GLint SkinBinding::attachProgram(GLuint program, const char* label) {
    const GLint skinned = glGetUniformLocation(program, "uSkinned");
    const GLuint block = glGetUniformBlockIndex(program, "Bones");
    if (skinned < 0 || block == GL_INVALID_INDEX) {
        log::error("render", "the {} program has no bone block", label);
        return -1;
    }
    glUniformBlockBinding(program, block, kBonesBinding);
    return skinned;
}

// The program owning skinnedUniform must be in use, since glUniform1i writes to the current one.
// The palette must not exceed Skeleton::kMaxBones, the size init gave the buffer.
void SkinBinding::bind(const MeshRenderer& renderer, GLint skinnedUniform) {
    std::span<const Mat4> palette;
    if (SkinnedMeshRenderer::staticType().isBaseOf(renderer.type()))
        palette = static_cast<const SkinnedMeshRenderer&>(renderer).palette();
    glUniform1i(skinnedUniform, palette.empty() ? 0 : 1);
    // With uSkinned at 0 the shader never reads the bones, so the previous figure's matrices can
    // stay in the buffer.
    if (palette.empty()) return;
    glBindBuffer(GL_UNIFORM_BUFFER, m_bones);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(palette.size() * sizeof(Mat4)), palette.data());
    glBindBufferBase(GL_UNIFORM_BUFFER, kBonesBinding, m_bones);
}

void SkinBinding::forget(uint64_t meshId) {
    auto it = m_buffers.find(meshId);
    // Unskinned meshes never get an entry, so an unknown id is normal here.
    if (it == m_buffers.end()) return;
    glDeleteBuffers(1, &it->second);
    m_buffers.erase(it);
}

}  // namespace gloam::gl
