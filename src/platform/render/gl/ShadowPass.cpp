/*
 * Renders depth from each chosen light's point of view into layers of one texture array, and skips
 * layers whose content key has not changed. init comes first; each update then chooses lights,
 * gathers the casters in a light's range, narrows them per image to m_casters while hashing a key,
 * and redraws where the key differs from m_drawnKeys. The projections go to a uniform buffer that
 * bind attaches with the texture. Replacing the texture's storage clears the keys, because the old
 * depths go with it.
 */
#include "platform/render/gl/ShadowPass.h"

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Transparency.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/Shaders.h"
#include "platform/render/gl/SkinBinding.h"
#include "platform/render/gl/MeshDrawer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gloam::gl {
namespace {

// The result depends on the order of the calls, so the same values mixed in another order give
// another key. For image keys that costs at most a needless redraw.
uint64_t mixKey(uint64_t key, uint64_t value) {
    key ^= value + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
    return key;
}

uint64_t keyOf(const Mat4& m) {
    uint64_t key = 0;
    // Hashes the exact bits of the sixteen floats, with no tolerance: the smallest change in a
    // light's projection makes a new key.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) key = mixKey(key, std::bit_cast<uint32_t>(m[c][r]));
    return key;
}

// The mesh test here is what lets gatherImageCasters dereference r.mesh unchecked.
bool castsShadow(const DrawItem& d, LayerMask casters) {
    const MeshRenderer& r = *d.renderer;
    return r.castShadows && r.mesh && casters.contains(d.layer) && blendOf(d) == BlendMode::Opaque;
}

}  // namespace

ShadowPass::ShadowPass() = default;

// Names still 0 were never generated, so a pass whose init failed early or never ran deletes
// nothing. The GL context must still be current.
ShadowPass::~ShadowPass() {
    if (m_maps) glDeleteTextures(1, &m_maps);
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_slotBuffer) glDeleteBuffers(1, &m_slotBuffer);
}

bool ShadowPass::init(SkinBinding& skin) {
    m_depth = std::make_unique<Program>();
    // Both failure returns come before any GL object of the pass itself is generated.
    if (!m_depth->build("shadow depth", shaders::kSurfaceVertex, shaders::kDepthFragment)) return false;
    m_model = m_depth->uniform("uModel");
    m_viewProjection = m_depth->uniform("uViewProjection");
    m_skin = &skin;
    m_skinned = skin.attachProgram(m_depth->id(), "shadow depth");
    if (m_skinned < 0) return false;
    glGenFramebuffers(1, &m_fbo);
    glGenTextures(1, &m_maps);
    glGenBuffers(1, &m_slotBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_slotBuffer);
    glBufferData(GL_UNIFORM_BUFFER, kMaxShadowSlots * sizeof(Mat4), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    m_lightCasters.reserve(4096);
    m_casters.reserve(4096);
    allocate(1);
    return true;
}

void ShadowPass::setQuality(ShadowQuality quality) {
    // The size test lets a first call through even when it asks for the quality already stored,
    // since m_layerSize stays 0 until allocate has run.
    if (quality == m_quality && m_layerSize != 0) return;
    m_quality = quality;
    m_params = shadowParams(quality);
    m_layers = 0;  // the next update allocates at the new size
    m_drawnKeys.fill(0);
    // Before init there is no texture yet; the parameters are kept and init's own allocate(1) uses
    // them.
    if (m_maps) allocate(1);
}

void ShadowPass::allocate(int layers) {
    // Off keeps a single texel, so the surface program's sampler always has a whole texture.
    const int size = m_params.mapSize > 0 ? m_params.mapSize : 1;
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_maps);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, layers, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode makes a lookup return how much of the filtered footprint passes reference <=
    // stored depth, which is what a sampler2DArrayShadow expects.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    m_layers = layers;
    m_layerSize = size;
    // glTexImage3D leaves the new storage undefined, so no layer may be taken as already drawn.
    m_drawnKeys.fill(0);
}

ShadowWork ShadowPass::update(const RenderList& list, std::span<const ViewLight> lights, LayerMask casters, Vec3 eye,
                              MeshDrawer& drawer, std::vector<int>& firstImage) {
    ShadowWork work;
    // Filled before the early returns, so every light has an entry even when no shadows are drawn.
    firstImage.assign(lights.size(), -1);
    if (m_quality == ShadowQuality::Off) return work;

    int chosen[kMaxShadowLights];
    const int count = chooseShadowLights(lights, eye, m_params.maxLights, chosen);
    int images = 0;
    for (int k = 0; k < count; ++k) images += shadowSlotsOf(lights[static_cast<size_t>(chosen[k])].type);
    if (images == 0) return work;
    // Layers only grow here: with 1 held and 7 needed it allocates 7, and a later need of 3 keeps
    // all 7 and their depths.
    if (images > m_layers) allocate(std::max(images, m_layers));

    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    // Scissoring and the depth mask also govern glClear, so both are set before drawImage clears a
    // layer.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m_layerSize, m_layerSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Depth pushed back by the surfaces' slope keeps lit faces from shadowing themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    m_depth->use();

    const auto& draws = list.draws();
    int next = 0;
    for (int k = 0; k < count; ++k) {
        const ViewLight& light = lights[static_cast<size_t>(chosen[k])];
        // Images are numbered consecutively across lights: if the first chosen light takes six,
        // they are 0 to 5 and the next light starts at 6.
        firstImage[static_cast<size_t>(chosen[k])] = next;
        ++work.lights;
        // The casters the light's range reaches; each image then keeps those in its field.
        m_lightCasters.clear();
        for (size_t i = 0; i < draws.size(); ++i) {
            const DrawItem& d = draws[i];
            // Sphere against sphere: with range 10 and radius 2, a caster whose centre is 11.5
            // away is kept and one at 12.5 is dropped.
            if (castsShadow(d, casters) && glm::length(d.centre - light.position) <= light.range + d.radius)
                m_lightCasters.push_back(static_cast<int>(i));
        }
        const int faces = shadowSlotsOf(light.type);
        for (int face = 0; face < faces; ++face, ++next) {
            const Mat4 matrix = shadowMatrix(light, face, m_layerSize);
            m_matrices[static_cast<size_t>(next)] = matrix;
            // The low bit is forced on so that a real key can never equal 0, the mark for nothing
            // kept. Gathering runs even for an image that is then kept, as it yields the key and
            // also fills the m_casters that drawImage reads.
            const uint64_t key = mixKey(gatherImageCasters(list, matrix), static_cast<uint64_t>(m_layerSize)) | 1u;
            ++work.images;
            // The matrix was stored above, so a kept image still has its projection in the upload
            // after the loop.
            if (m_reuse && m_drawnKeys[static_cast<size_t>(next)] == key) continue;
            work.casterDraws += drawImage(next, matrix, list, drawer);
            m_drawnKeys[static_cast<size_t>(next)] = key;
            ++work.imagesDrawn;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glFrontFace(GL_CCW);
    glBindBuffer(GL_UNIFORM_BUFFER, m_slotBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(next * sizeof(Mat4)), m_matrices.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return work;
}

uint64_t ShadowPass::gatherImageCasters(const RenderList& list, const Mat4& matrix) const {
    const Frustum field = Frustum::fromMatrix(matrix);
    const auto& draws = list.draws();
    m_casters.clear();
    uint64_t key = keyOf(matrix);
    for (int index : m_lightCasters) {
        const DrawItem& d = draws[static_cast<size_t>(index)];
        // An object must pass both bounds; the box can reject one whose looser sphere still
        // touches the field.
        if (!field.intersectsSphere(d.centre, d.radius) || !field.intersectsBox(d.box)) continue;
        m_casters.push_back(index);
        const MeshRenderer& r = *d.renderer;
        key = mixKey(key, reinterpret_cast<uintptr_t>(&r));
        key = mixKey(key, r.transform().version());
        key = mixKey(key, r.mesh->id());
        key = mixKey(key, r.mesh->version());
    }
    // The key starts from the projection and ends with the caster count, so an image without
    // casters has a key too and its cleared layer can be reused.
    return mixKey(key, m_casters.size());
}

// Expects update's framebuffer, viewport, depth state and program to be in place, and m_casters to
// be those of this image. Only the attached layer is cleared.
int ShadowPass::drawImage(int image, const Mat4& matrix, const RenderList& list, MeshDrawer& drawer) {
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m_maps, 0, image);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::error("render", "shadow image {} of {}x{} pixels is incomplete; its light throws no shadow", image,
                   m_layerSize, m_layerSize);
        return 0;
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    setUniform(m_viewProjection, matrix);
    const auto& draws = list.draws();
    bool mirroredWinding = false;
    int drawn = 0;
    for (int index : m_casters) {
        const MeshRenderer& r = *draws[static_cast<size_t>(index)].renderer;
        const Mat4& model = r.transform().localToWorld();
        // A mirroring transform, such as scale (-1, 1, 1) with determinant -1, reverses the
        // winding, and back-face culling would then drop the wrong side. The flag limits GL calls
        // to actual changes.
        if (const bool mirrored = glm::determinant(glm::mat3(model)) < 0; mirrored != mirroredWinding) {
            glFrontFace(mirrored ? GL_CW : GL_CCW);
            mirroredWinding = mirrored;
        }
        setUniform(m_model, model);
        // Needed for unskinned meshes too: uSkinned keeps its value between draws, so a mesh after
        // a skinned one would otherwise be bent by the wrong bones.
        m_skin->bind(r, m_skinned);
        if (drawer.drawMesh(r)) ++drawn;
    }
    // The next image starts by assuming counter-clockwise winding, whatever the last caster here
    // used.
    glFrontFace(GL_CCW);
    return drawn;
}

void ShadowPass::bind() const {
    glActiveTexture(GL_TEXTURE0 + kMapsUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_maps);
    // Unit 0 is made active again so that later texture binds do not replace the depth images on
    // their unit.
    glActiveTexture(GL_TEXTURE0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kSlotsBinding, m_slotBuffer);
}

}  // namespace gloam::gl
