/*
 * Draws a frame of the running scene with OpenGL. render() gathers the scene's items, lights and
 * cameras once, draws each camera's view, then lays the overlays and the statistics line on top.
 * Within a view each step feeds the next: lights are chosen, their depth images drawn and the
 * light block filled; objects are sorted, hidden ones dropped and blended ones set aside until the
 * opaque ones are drawn. A view with an image effect or a reduced scale passes through an
 * off-screen image. Meshes and textures are copied to the GPU on first use and kept by id, so a
 * current GL context is needed throughout, destruction included.
 */
#include "platform/render/gl/GlRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuCopies.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessor.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/OverlayPass.h"
#include "platform/render/gl/ShadowPass.h"
#include "platform/render/gl/Shaders.h"
#include "platform/render/gl/SkinBinding.h"
#include "platform/render/gl/TextDrawer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace gloam::gl {
namespace {

// uploadViewLights() writes exactly this many floats for a light, 64 bytes, and init() sizes the
// uniform buffer by it. A change here has to be matched in both and in the shader's light block.
constexpr int kFloatsPerLight = 16;  // four vec4 in std140
constexpr int kLightKinds = 5;       // point, shadowed point, spot, shadowed spot, directional
constexpr Color kMissingMaterialColor{0.6f, 0.6f, 0.6f, 1.0f};
constexpr float kStatsFontPoints = 16.0f;
constexpr float kMinRenderScale = 0.25f;

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
// Infinities and NaN become 0; std::clamp alone would let a NaN through.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

Renderer::Renderer() = default;

// Also runs on a renderer whose init() stopped half way, so each single object is deleted only if
// its name was made. The programs and passes held by smart pointers go after this body, which
// means the context must outlive the whole object.
Renderer::~Renderer() {
    for (auto& [id, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : m_textures) glDeleteTextures(1, &t.id);
    if (m_lightBuffer) glDeleteBuffers(1, &m_lightBuffer);
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_colorTexture) glDeleteTextures(1, &m_colorTexture);
    if (m_depthBuffer) glDeleteRenderbuffers(1, &m_depthBuffer);
    if (m_emptyVao) glDeleteVertexArrays(1, &m_emptyVao);
    if (m_white) glDeleteTextures(1, &m_white);
}

std::unique_ptr<Renderer> Renderer::create(float dpiScale) {
    // epoxy gives the version as ten times the major number plus the minor one, so 3.3 is 33 and
    // 2.1 is 21, logged as 21 / 10 = 2 and 21 % 10 = 1.
    if (epoxy_gl_version() < 33) {
        log::error("render", "OpenGL {}.{} is too old; drawing needs 3.3", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->init(dpiScale)) return nullptr;
    return r;
}

// Builds what lasts for the renderer's lifetime. A false return leaves the object partly filled,
// and create() then drops it.
bool Renderer::init(float dpiScale) {
    m_post = std::make_unique<Program>();
    if (!m_post->build("image effect", shaders::kFullScreenVertex, shaders::kPostFragment)) return false;
    m_skin = std::make_unique<SkinBinding>();
    // Variant 0 is the plain surface program and variant 1 the one that reads shadow images;
    // drawSorted() picks by the same index. The order matters: the plain pass sets up m_skin with
    // init(), and the shadowed pass then attaches its program to it.
    for (int shadowed = 0; shadowed < 2; ++shadowed) {
        Surface& surface = m_surfaces[static_cast<size_t>(shadowed)];
        surface.program = std::make_unique<Program>();
        const std::string fragment = shaders::surfaceFragment(shadowed != 0);
        if (!surface.program->build(shadowed ? "shadowed surface" : "surface", shaders::kSurfaceVertex, fragment.c_str()))
            return false;
        const Program& s = *surface.program;
        surface.u = {s.uniform("uModel"),       s.uniform("uNormalMatrix"), s.uniform("uViewProjection"),
                     s.uniform("uTiling"),      s.uniform("uLightCounts"),  s.uniform("uLightIndex"),
                     s.uniform("uColor"),       s.uniform("uEmission"),     s.uniform("uTexture"),
                     s.uniform("uAmbient"),     s.uniform("uFogColor"),     s.uniform("uFogDensity"),
                     s.uniform("uCameraPosition"), s.uniform("uInverseGamma"), s.uniform("uShadowMaps"),
                     s.uniform("uShadowTaps"),  s.uniform("uShadowSpread"), s.uniform("uBlendMode")};
        const GLuint block = glGetUniformBlockIndex(s.id(), "ViewLights");
        // The plain variant has no shadow block to look up, so it gets 0, which passes the check
        // below; a lookup that fails gives GL_INVALID_INDEX.
        const GLuint shadowBlock = shadowed ? glGetUniformBlockIndex(s.id(), "ShadowImages") : 0;
        if (block == GL_INVALID_INDEX || shadowBlock == GL_INVALID_INDEX) {
            log::error("render", "the surface shader has no light block or no shadow block");
            return false;
        }
        // Binding point 0 is where uploadViewLights() attaches the light buffer.
        glUniformBlockBinding(s.id(), block, 0);
        if (shadowed) {
            glUniformBlockBinding(s.id(), shadowBlock, ShadowPass::kSlotsBinding);
            surface.skinned = m_skin->attachProgram(s.id(), "shadowed surface");
            if (surface.skinned < 0) return false;
        } else {
            if (!m_skin->init(s.id())) return false;
            surface.skinned = s.uniform("uSkinned");
        }
    }
    m_shadows = std::make_unique<ShadowPass>();
    if (!m_shadows->init(*m_skin)) return false;
    const Program& p = *m_post;
    m_pu = {p.uniform("uScene"),      p.uniform("uSource"),     p.uniform("uEffects"),   p.uniform("uTime"),
            p.uniform("uExposure"),   p.uniform("uContrast"),   p.uniform("uSaturation"), p.uniform("uTint"),
            p.uniform("uToneMapping"), p.uniform("uVignette"),  p.uniform("uAberration"), p.uniform("uGrain"),
            p.uniform("uScanlines"),  p.uniform("uScanlineWidth"), p.uniform("uScanlineSpeed")};

    glGenBuffers(1, &m_lightBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_lightBuffer);
    // Room for the largest number of lights a view may have, so later uploads only overwrite the
    // front part and never resize the buffer.
    glBufferData(GL_UNIFORM_BUFFER, shaders::kMaxViewLights * kFloatsPerLight * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    // A core context refuses to draw without a vertex array bound, even when the shader reads no
    // attributes; composite() uses this one for its triangle.
    glGenVertexArrays(1, &m_emptyVao);
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps. This texture has a single level, so without a
    // plain filter it would count as incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The lists are reused from frame to frame; reserving early keeps ordinary scenes from
    // allocating while they draw.
    m_viewLightIndices.reserve(512);
    m_viewLights.reserve(shaders::kMaxViewLights);
    m_viewSlots.reserve(shaders::kMaxViewLights);
    m_firstShadowImage.reserve(shaders::kMaxViewLights);
    m_lightData.assign(static_cast<size_t>(shaders::kMaxViewLights) * kFloatsPerLight, 0.0f);
    m_order.reserve(4096);
    m_alpha.reserve(256);
    m_additive.reserve(256);
    m_picked.reserve(256);
    m_farFirst.reserve(256);
    m_meshes.reserve(256);
    m_textures.reserve(256);
    m_overlays.reserve(8);

    m_dpiScale = std::isfinite(dpiScale) && dpiScale > 0 ? dpiScale : 1.0f;
    m_text = std::make_unique<TextDrawer>();
    // Glyphs are loaded at the size they have on the screen: 16 points at a scale of 2 are loaded
    // as 32. A missing font does not fail the setup; drawStats() just draws nothing.
    m_text->load(TextDrawer::findDefaultFont(), kStatsFontPoints * m_dpiScale);
    checkErrors("renderer setup");
    return true;
}

void Renderer::setDpiScale(float scale) {
    if (!std::isfinite(scale) || scale <= 0 || scale == m_dpiScale) return;
    m_dpiScale = scale;
    // A font that did not load at setup is not tried again here.
    if (m_text->ready()) m_text->load(TextDrawer::findDefaultFont(), kStatsFontPoints * m_dpiScale);
}

// Null and repeated passes are ignored, so a pass is drawn once a frame, in the order of adding.
// The renderer keeps a bare pointer and does not own the pass: it has to stay alive until
// removeOverlay() is called.
void Renderer::addOverlay(OverlayPass* pass) {
    if (pass && std::find(m_overlays.begin(), m_overlays.end(), pass) == m_overlays.end()) m_overlays.push_back(pass);
}

void Renderer::removeOverlay(OverlayPass* pass) { std::erase(m_overlays, pass); }

// Makes the off-screen image, or gives it a new size under the same GL names. render() asks for
// the same size for each camera of a frame, so the storage is renewed only when the window or the
// render scale changes.
void Renderer::ensureTargets(int width, int height) {
    if (m_fbo && width == m_targetWidth && height == m_targetHeight) return;
    if (!m_fbo) glGenFramebuffers(1, &m_fbo);
    if (!m_colorTexture) glGenTextures(1, &m_colorTexture);
    if (!m_depthBuffer) glGenRenderbuffers(1, &m_depthBuffer);
    // Half floats keep light brighter than white for the image effect's tone mapping, and
    // enough precision that a plain copy shows the colours as drawn.
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::error("render", "the off-screen image of {}x{} pixels is incomplete; the frame may stay black", width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The size is stored even if the image is incomplete, so the error is logged once for a size
    // and not on every frame.
    m_targetWidth = width;
    m_targetHeight = height;
}

void Renderer::setRenderScale(float scale) {
    // A scale of 0.1 becomes 0.25 and 3 becomes 1. One that is not finite becomes 1, and since NaN
    // differs from everything it is warned about as well.
    const float usable = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
    if (usable != scale) log::warn("render", "render scale {} is outside {}..1; drawing at {}", scale, kMinRenderScale, usable);
    m_renderScale = usable;
}

void Renderer::setShadowQuality(ShadowQuality quality) { m_shadows->setQuality(quality); }

ShadowQuality Renderer::shadowQuality() const { return m_shadows->quality(); }

void Renderer::setShadowReuse(bool reuse) { m_shadows->setReuse(reuse); }

void Renderer::render(Runtime& runtime, Vec2 drawable) {
    const auto now = std::chrono::steady_clock::now();
    // A zero time point means no frame has been drawn yet, so there is no interval to measure. The
    // first frame therefore adds nothing to the statistics.
    if (m_lastFrame.time_since_epoch().count() != 0) {
        m_statsClock += std::chrono::duration<double>(now - m_lastFrame).count();
        ++m_statsFrames;
    }
    m_lastFrame = now;

    m_stats = {};
    // Done before anything is drawn, while the context is current and no copy is in use by this
    // frame.
    freeDestroyedCopies();
    m_gamma = runtime.displayGamma();
    // A minimised window can report a size of 0; one pixel keeps the divisions by width and height
    // valid.
    const int width = std::max(1, static_cast<int>(drawable.x));
    const int height = std::max(1, static_cast<int>(drawable.y));
    drawable = Vec2(static_cast<float>(width), static_cast<float>(height));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // drawCamera() leaves the scissor test on, and a clear obeys it: without this line only the
    // last view's rectangle would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Scene* scene = runtime.scene();
    if (scene) {
        m_list.gather(*scene);
        const RenderSettings* settings = scene->service<RenderSettings>();
        // Wrapped at 1000 seconds before the narrowing. A float just below 1000 still resolves
        // less than a tenth of a millisecond, while a long session's full time would move the
        // effects in visible jumps.
        const float time = static_cast<float>(std::fmod(runtime.time().unscaledTime, 1000.0));
        for (const CameraItem& item : m_list.cameras()) {
            Vec4 rect = item.camera->pixelRect(drawable);
            // Whole pixels, because viewport and scissor take integers and the shape of the view
            // is worked out from the same numbers.
            rect = Vec4(std::round(rect.x), std::round(rect.y), std::round(rect.z), std::round(rect.w));
            if (rect.z < 1 || rect.w < 1) continue;
            ++m_stats.cameras;
            if (!item.post && m_renderScale >= 1.0f) {
                // Nothing works on the finished image: the view goes straight into the window.
                drawCamera(item, 0, rect, settings);
                continue;
            }
            ++m_stats.offscreenCameras;
            // The scaled view sits in the image's corner; the image fits the scaled window.
            ensureTargets(std::max(1, static_cast<int>(std::ceil(drawable.x * m_renderScale))),
                          std::max(1, static_cast<int>(std::ceil(drawable.y * m_renderScale))));
            const Vec4 source(0, 0, std::clamp(std::round(rect.z * m_renderScale), 1.0f, static_cast<float>(m_targetWidth)),
                              std::clamp(std::round(rect.w * m_renderScale), 1.0f, static_cast<float>(m_targetHeight)));
            // The view is drawn from the image's corner wherever it belongs in the window;
            // composite() puts it in place. For a window of 1920x1080 at scale 0.5 the image is
            // 960x540, and a right half view of 960x1080 is drawn as 480x540 at 0,0.
            drawCamera(item, m_fbo, source, settings);
            composite(item, source, rect, time);
        }
    }

    // Overlays start from a known state: the whole window, with no scissor, depth test or culling
    // left over from the last view.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    for (OverlayPass* pass : m_overlays) pass->drawOverlay(runtime, drawable, m_dpiScale);
    // Last, so the counters already hold this frame's cameras.
    if (m_statsVisible) drawStats(drawable);
    checkErrors("frame");
}

// Draws one view into `target`, a rectangle of `framebuffer` in pixels. It uses the lists render()
// gathered and leaves depth testing and culling off but the scissor test on. Without settings in
// the scene the RenderSettings defaults apply.
void Renderer::drawCamera(const CameraItem& item, GLuint framebuffer, Vec4 target, const RenderSettings* settings) {
    const Camera& camera = *item.camera;
    const GLint x = static_cast<GLint>(target.x), y = static_cast<GLint>(target.y);
    const GLsizei w = static_cast<GLsizei>(target.z), h = static_cast<GLsizei>(target.w);
    m_stats.viewPixels = Vec2(target.z, target.w);

    // The aspect comes from the rectangle really drawn to, after scaling and rounding, so the
    // picture is not stretched.
    const Mat4 viewProjection = camera.projectionMatrix(target.z / target.w) * camera.viewMatrix();
    const Frustum frustum = Frustum::fromMatrix(viewProjection);
    const Vec3 eye = camera.transform().position();
    // The overlay layers (a held picture) are drawn after the world, over it.
    const LayerMask world{camera.cullingMask.bits & ~camera.overlayLayers.bits};
    // With a culling mask of 0111 and overlay layers 1100, the world gets 0011 and the overlay
    // 0100: a layer the camera does not see is not drawn in either.
    const LayerMask overlay{camera.cullingMask.bits & camera.overlayLayers.bits};

    // The lights of this view go into the light block once; objects name theirs by slot.
    m_list.lightsInView(frustum, eye, shaders::kMaxViewLights, m_viewLightIndices);
    // Slot k in the light block is entry k of m_viewLights, and m_firstShadowImage is read by the
    // same k. The three have to stay in step for the whole view, the overlay part included.
    m_viewLights.clear();
    m_viewSlots.clear();
    for (int index : m_viewLightIndices) {
        m_viewSlots.push_back(static_cast<int>(m_viewLights.size()));
        m_viewLights.push_back(m_list.lights()[static_cast<size_t>(index)]);
    }
    m_stats.viewLights += static_cast<int>(m_viewLights.size());
    // The depth images come first: they draw into a framebuffer of their own.
    const ShadowWork shadows = m_shadows->update(m_list, m_viewLights, world, eye, *this, m_firstShadowImage);
    m_stats.shadowLights += shadows.lights;
    m_stats.shadowImages += shadows.images;
    m_stats.shadowImagesDrawn += shadows.imagesDrawn;
    m_stats.shadowCasterDraws += shadows.casterDraws;
    // Has to follow the shadow update, since each light's entry carries the number of its first
    // depth image.
    uploadViewLights();

    // The shadow update may have changed framebuffer and viewport, so both are set again here.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // The scissor confines the clear below to this view, so cameras sharing the window do not wipe
    // each other's picture.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(unit(camera.clearColor.r), unit(camera.clearColor.g), unit(camera.clearColor.b), 1.0f);
    // A depth clear does nothing while depth writes are off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    sortVisible(world, frustum, eye);
    leaveOutHidden(viewProjection, eye, Vec2(target.z, target.w));
    // Counted before the blended items leave m_order, so they count as shown. Items dropped as
    // hidden are already gone and end up in the culled figure below.
    size_t shown = m_order.size();
    takeOutBlended(eye);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);

    const Color ambient = settings ? settings->ambient : RenderSettings::kDefaultAmbient;
    const Color fogColor = settings ? settings->fogColor : RenderSettings::kDefaultFogColor;
    const ShadowQualityParams& sp = m_shadows->params();
    // Both variants get the view's values; each object then picks the one it needs.
    for (Surface& surface : m_surfaces) {
        const SurfaceUniforms& u = surface.u;
        surface.program->use();
        setUniform(u.viewProjection, viewProjection);
        setUniform(u.cameraPosition, eye);
        setUniform(u.ambient, rgb(ambient));
        setUniform(u.fogColor, rgb(fogColor));
        setUniform(u.fogDensity, settings ? settings->safeFogDensity() : RenderSettings::kDefaultFogDensity);
        setUniform(u.inverseGamma, 1.0f / m_gamma);
        setUniform(u.texture, 0);
        setUniform(u.shadowMaps, ShadowPass::kMapsUnit);
        setUniform(u.shadowTaps, std::clamp(sp.taps, 1, kMaxShadowTaps));
        // The spread is divided by the map's size, turning texels into a fraction of the map: 2
        // over a map of 1024 is about 0.00195. With no map the size is 0 and the division is
        // skipped.
        setUniform(u.shadowSpread, sp.mapSize > 0 ? sp.spread / static_cast<float>(sp.mapSize) : 0.0f);
    }
    // The loop above left the last variant's program in use; drawSorted() trusts this value to
    // skip needless switches.
    m_surfaceInUse = m_surfaces.size() - 1;
    m_shadows->bind();
    // gpuTexture() and drawSorted() bind to whichever unit is active, and the surface shader's
    // texture is read from unit 0.
    glActiveTexture(GL_TEXTURE0);
    drawSorted(m_order);
    // After the opaque items, whose depth hides the parts of blended ones that lie behind them.
    drawBlended();
    if (overlay.bits) {
        // leaveOutHidden() is not used for the overlay: the world's walls are not meant to hide
        // it. The lights and uniforms of the view still hold, so only the list of items is
        // renewed.
        sortVisible(overlay, frustum, eye);
        shown += m_order.size();
        if (!m_order.empty()) {
            glClear(GL_DEPTH_BUFFER_BIT);  // nothing of the world hides them
            takeOutBlended(eye);
            drawSorted(m_order);
            drawBlended();
        }
    }
    m_stats.culled += static_cast<int>(m_list.draws().size() - shown);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

void Renderer::uploadViewLights() {
    for (size_t k = 0; k < m_viewLights.size(); ++k) {
        const ViewLight& l = m_viewLights[k];
        const int image = m_firstShadowImage[k];
        float* d = &m_lightData[k * kFloatsPerLight];
        const float type = l.type == LightType::Point ? 0.0f : l.type == LightType::Spot ? 1.0f : 2.0f;
        // Only a light with a depth image needs the texel figure; an image number below 0 marks a
        // light without shadows.
        const float texel = image >= 0 ? shadowTexelPerMetre(l, m_shadows->params().mapSize) : 0.0f;
        // Four groups of four: position and inverse range, direction and type, colour and a
        // constant 1, then the cone's cosines with the shadow image and its texel figure. The
        // smallest range of 0.001 prevents a division by zero, and the inner cosine is kept at
        // least 0.0001 above the outer one so the cone's edge always has some width.
        const float values[kFloatsPerLight] = {l.position.x, l.position.y, l.position.z, 1.0f / std::max(l.range, 1e-3f),
                                               l.direction.x, l.direction.y, l.direction.z, type,
                                               l.color.x, l.color.y, l.color.z, 1.0f,
                                               l.cosOuter, std::max(l.cosInner, l.cosOuter + 1e-4f),
                                               static_cast<float>(image), texel};
        std::copy(std::begin(values), std::end(values), d);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, m_lightBuffer);
    if (!m_viewLights.empty())
        glBufferSubData(GL_UNIFORM_BUFFER, 0,
                        static_cast<GLsizeiptr>(m_viewLights.size() * kFloatsPerLight * sizeof(float)), m_lightData.data());
    // Attached even when the view has no lights, so the programs' block always has a buffer behind
    // it.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_lightBuffer);
}

void Renderer::sortVisible(LayerMask layers, const Frustum& frustum, Vec3 eye) {
    // Visible renderers, nearest first, so the depth test rejects hidden surfaces before
    // they are shaded. The distance is to the object's box: a long wall beside the camera
    // is near however far its middle lies.
    m_order.clear();
    const auto& draws = m_list.draws();
    for (size_t i = 0; i < draws.size(); ++i) {
        const DrawItem& d = draws[i];
        // Both bounds have to touch the frustum. The sphere is tried first, and the box then drops
        // long thin objects whose sphere reaches in although they do not.
        if (!layers.contains(d.layer) || !frustum.intersectsSphere(d.centre, d.radius) || !frustum.intersectsBox(d.box))
            continue;
        m_order.push_back({d.box.distanceTo(eye), static_cast<int>(i)});
    }
    // Equal distances fall back to the item's index, so the order does not change from frame to
    // frame; std::sort alone promises nothing for ties.
    std::sort(m_order.begin(), m_order.end(),
              [](const SortEntry& a, const SortEntry& b) { return a.key < b.key || (a.key == b.key && a.index < b.index); });
}

namespace {

// A solid box big enough to be worth drawing into the occlusion image: opaque, and more
// than half a metre along at least two of its sides.
bool hidesWhatIsBehind(const MeshRenderer& r) {
    // A skinned mesh is excluded because its bones can move it away from the box its transform
    // describes.
    if (!r.mesh || !r.mesh->isSolidBox() || r.mesh->skinned()) return false;
    if (r.material && r.material->blend != BlendMode::Opaque) return false;
    const Mat4& m = r.transform().localToWorld();
    // The lengths of the matrix columns are the scales along the box's own axes, whatever its
    // rotation.
    float sides[3] = {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
    std::sort(std::begin(sides), std::end(sides));
    // After sorting, the middle side tells whether two of them are long enough. A wall of 4 x 3 x
    // 0.1 has 3 in the middle and counts; a post of 0.3 x 0.3 x 3 has 0.3 and does not.
    return sides[1] > 0.5f;
}

constexpr int kOcclusionWidth = 256;

}  // namespace

// Drops from m_order the items whose boxes lie behind solid boxes already drawn into a small
// occlusion image. It relies on the nearest-first order of sortVisible() and keeps that order for
// what remains.
void Renderer::leaveOutHidden(const Mat4& viewProjection, Vec3 eye, Vec2 viewSize) {
    if (!m_occlusionCulling || m_order.empty()) return;
    const float aspect = viewSize.y > 0 ? viewSize.x / viewSize.y : 1.0f;
    // The image takes the shape of the view: 1920x1080 gives 256 / 1.778 = 144 rows. The limits of
    // 16 and 512 keep extreme views usable.
    const int height = std::clamp(static_cast<int>(std::lround(kOcclusionWidth / aspect)), 16, 2 * kOcclusionWidth);
    m_occlusion.begin(viewProjection, eye, kOcclusionWidth, height);
    // Nearest first, so the walls near the eye are drawn before what they hide is asked about.
    const auto& draws = m_list.draws();
    size_t kept = 0;
    for (const SortEntry& e : m_order) {
        const DrawItem& d = draws[static_cast<size_t>(e.index)];
        // Asked before the item's own box is added, so an object cannot hide itself.
        if (!m_occlusion.mayBeVisible(d.box)) {
            ++m_stats.occluded;
            continue;
        }
        // Entries move forward in place. `kept` never passes the entry being read, so nothing
        // unread is overwritten.
        m_order[kept++] = e;
        if (hidesWhatIsBehind(*d.renderer)) m_occlusion.addBox(d.renderer->transform().localToWorld());
    }
    m_order.resize(kept);
}

// Draws the entries in the order given, opaque or blended, with the depth, blend and culling state
// the caller has set. The view's uniforms, the light slots and m_surfaceInUse must already be in
// place from drawCamera().
void Renderer::drawSorted(std::span<const SortEntry> entries) {
    const auto& draws = m_list.draws();
    int chosen[shaders::kLightsPerObject];
    // Assumes counter-clockwise fronts on entry, which is why the function restores them at its
    // end.
    bool mirroredWinding = false;
    for (const SortEntry& e : entries) {
        const DrawItem& d = draws[static_cast<size_t>(e.index)];
        const MeshRenderer& r = *d.renderer;
        const GpuMesh* gm = gpuMesh(*r.mesh);
        // An unusable mesh has an index count of 0 and is passed over before any state changes.
        if (!gm || gm->indexCount == 0) continue;
        const Material* m = r.material;
        const Color c = m ? m->color : kMissingMaterialColor;
        const BlendMode blend = m ? m->blend : BlendMode::Opaque;
        // An additive glow is lit by no lamp.
        const int count =
            blend == BlendMode::Additive ? 0 : chooseLights(m_viewLights, m_viewSlots, d, chosen, shaders::kLightsPerObject);
        int kinds[kLightKinds];
        groupByKind(chosen, count, kinds);
        // Kinds 1 and 3 are the shadowed points and spots. A single one among the chosen lights
        // calls for the shadowed program; other objects use the plain one.
        const size_t variant = kinds[1] + kinds[3] > 0 ? 1 : 0;
        if (variant != m_surfaceInUse) {
            m_surfaces[variant].program->use();
            m_surfaceInUse = variant;
        }
        const Surface& surface = m_surfaces[variant];
        const SurfaceUniforms& u = surface.u;
        const Mat4& model = r.transform().localToWorld();
        m_skin->bind(r, surface.skinned);
        setUniform(u.model, model);
        const glm::mat3 linear(model);
        // The inverse transpose keeps normals at right angles to the surface under uneven scaling:
        // a scale of 2 along x halves a normal's x part instead of doubling it.
        setUniform(u.normalMatrix, glm::transpose(glm::inverse(linear)));
        // A mirroring scale turns the corners of every face the other way round.
        if (const bool mirrored = glm::determinant(linear) < 0; mirrored != mirroredWinding) {
            // Without the switch, culling would remove the front faces of a mirrored object and
            // show its inside. A scale of -1 along one axis gives a negative determinant; along
            // two axes it is positive again and nothing changes.
            glFrontFace(mirrored ? GL_CW : GL_CCW);
            mirroredWinding = mirrored;
        }
        // Only a blended material covers by its alpha; an opaque one writes a solid 1.
        setUniform(u.color, Vec4(c.r, c.g, c.b, blend != BlendMode::Opaque ? c.a : 1.0f));
        setUniform(u.emission, m && m->emissionEnabled() ? rgb(m->emissionColor) : Vec3(0.0f));
        setUniform(u.tiling, m ? m->tiling : Vec2(1.0f));
        setUniform(u.blendMode, static_cast<int>(blend));
        glBindTexture(GL_TEXTURE_2D, gpuTexture(m ? m->texture : nullptr));
        // Sent even when all counts are 0, because the program still holds the counts of the
        // object before.
        glUniform1iv(u.lightCounts, kLightKinds, kinds);
        if (count > 0) {
            glUniform1iv(u.lightIndex, count, chosen);
            ++m_stats.litObjects;
            m_stats.objectLights += count;
        }
        glBindVertexArray(gm->vao);
        glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
        ++m_stats.drawCalls;
        m_stats.triangles += gm->indexCount / 3;
    }
    glFrontFace(GL_CCW);
}

// Reorders `chosen` in place and fills `counts` with one number per kind, so the kinds lie one
// after another in the list. If slots 3, 0, 2 are a spot, a shadowed point and a spot, the list
// becomes 0, 3, 2 and the counts 0, 1, 2, 0, 0.
void Renderer::groupByKind(int* chosen, int count, int* counts) const {
    // Point lamps first, then shadowed ones, spots, shadowed spots and directional lights,
    // each kind in the order chosen.
    int grouped[shaders::kLightsPerObject];
    std::fill(counts, counts + kLightKinds, 0);
    int at = 0;
    for (int kind = 0; kind < kLightKinds; ++kind)
        for (int k = 0; k < count; ++k) {
            const size_t slot = static_cast<size_t>(chosen[k]);
            const LightType type = m_viewLights[slot].type;
            const int shadowed = m_firstShadowImage[slot] >= 0 ? 1 : 0;
            // Points give 0 or 1 and spots 2 or 3, the odd ones having a depth image. Directional
            // lights are 4 either way.
            const int of = type == LightType::Point ? shadowed : type == LightType::Spot ? 2 + shadowed : 4;
            if (of != kind) continue;
            grouped[at++] = chosen[k];
            ++counts[kind];
        }
    std::copy(grouped, grouped + count, chosen);
}

// Draws the bare geometry with whatever program and state the caller has set; material, lights and
// transform are left to it. False means nothing was drawn. These draws are not part of
// m_stats.drawCalls.
bool Renderer::drawMesh(const MeshRenderer& r) {
    const GpuMesh* gm = gpuMesh(*r.mesh);
    if (!gm || gm->indexCount == 0) return false;
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
    return true;
}

// Copies the `source` corner of the off-screen image into `rect` of the window, through the image
// effect if the camera has one. It counts on drawCamera() having switched off depth testing and
// culling.
void Renderer::composite(const CameraItem& item, Vec4 source, Vec4 rect, float time) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLint x = static_cast<GLint>(rect.x), y = static_cast<GLint>(rect.y);
    const GLsizei w = static_cast<GLsizei>(rect.z), h = static_cast<GLsizei>(rect.w);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    m_post->use();
    setUniform(m_pu.scene, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_colorTexture);
    const Vec2 size(static_cast<float>(m_targetWidth), static_cast<float>(m_targetHeight));
    // The shader takes the part as fractions of the image: 480x540 pixels of a 960x540 image
    // become 0, 0, 0.5, 1.
    setUniform(m_pu.source, Vec4(source.x / size.x, source.y / size.y, source.z / size.x, source.w / size.y));
    if (item.post) {
        const PostSettings s = item.post->settings();
        setUniform(m_pu.effects, 1);
        setUniform(m_pu.time, time);
        setUniform(m_pu.exposure, s.exposure);
        setUniform(m_pu.contrast, s.contrast);
        setUniform(m_pu.saturation, s.saturation);
        setUniform(m_pu.tint, rgb(s.tint));
        setUniform(m_pu.toneMapping, s.toneMapping ? 1 : 0);
        setUniform(m_pu.vignette, s.vignette);
        setUniform(m_pu.aberration, s.chromaticAberration);
        setUniform(m_pu.grain, s.grain);
        setUniform(m_pu.scanlines, s.scanlines);
        // Scan lines are measured in pixels of the window, so they grow with the display's scale
        // and look the same on a dense screen.
        setUniform(m_pu.scanlineWidth, s.scanlineWidth * m_dpiScale);
        setUniform(m_pu.scanlineSpeed, s.scanlineSpeed * m_dpiScale);
    } else {
        // The other effect uniforms may keep values from an earlier camera; this switch tells the
        // shader that no effects apply.
        setUniform(m_pu.effects, 0);
    }
    glBindVertexArray(m_emptyVao);
    // One triangle covers the viewport, with its corners made in the vertex shader, so no buffer
    // is needed.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::drawStats(Vec2 drawable) {
    if (!m_text->ready()) return;
    // The text changes twice a second, not every frame.
    if (m_statsFrames > 0 && (m_statsClock >= 0.5 || m_statsText[0] == '\0')) {
        // An average over the frames since the last change: 30 frames in 0.5 seconds give 16.7 ms,
        // shown as 60 fps. An empty text is filled as soon as one interval has been measured,
        // without waiting the half second.
        const double frameMs = m_statsClock / m_statsFrames * 1000.0;
        const double fps = frameMs > 0 ? 1000.0 / frameMs : 0.0;
        // One byte is held back for the closing zero written below; a longer text is cut off.
        auto r = fmt::format_to_n(m_statsText.data(), m_statsText.size() - 1, "{:.0f} fps  {:.1f} ms  {} draws  {} lights",
                                  fps, frameMs, m_stats.drawCalls, m_stats.viewLights);
        *r.out = '\0';
        m_statsClock = 0;
        m_statsFrames = 0;
    }
    const float line = m_text->lineHeight();
    const Vec2 at(8.0f * m_dpiScale, drawable.y - line - 4.0f * m_dpiScale);
    // The dark copy, moved by one scaled pixel, goes first so that the light text lies over it and
    // stays readable on bright views.
    m_text->draw(m_statsText.data(), at + Vec2(1, -1) * m_dpiScale, Color{0, 0, 0, 0.8f}, drawable);
    m_text->draw(m_statsText.data(), at, Color{0.9f, 0.95f, 0.9f, 1.0f}, drawable);
}

// Frees the GL copies of meshes and textures that have been destroyed since the last call. They
// are matched by id, as the objects themselves are gone; one that was never drawn here has no
// entry and is passed over.
void Renderer::freeDestroyedCopies() {
    gpu_copies::takeDestroyed(gpu_copies::Kind::Mesh, m_destroyed);
    for (uint64_t id : m_destroyed) {
        if (auto it = m_meshes.find(id); it != m_meshes.end()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            m_meshes.erase(it);
        }
        // Told of each destroyed mesh, whether or not a vertex copy was found above.
        m_skin->forget(id);
    }
    gpu_copies::takeDestroyed(gpu_copies::Kind::Texture, m_destroyed);
    for (uint64_t id : m_destroyed) {
        if (auto it = m_textures.find(id); it != m_textures.end()) {
            glDeleteTextures(1, &it->second.id);
            m_textures.erase(it);
        }
    }
}

// Returns the GPU copy of a mesh, making or renewing it when the version differs. A mesh with a
// problem gives an entry with an index count of 0, which callers skip.
const Renderer::GpuMesh* Renderer::gpuMesh(const Mesh& mesh) {
    auto it = m_meshes.find(mesh.id());
    if (it != m_meshes.end() && it->second.version == mesh.version()) return &it->second;
    GpuMesh& g = m_meshes[mesh.id()];
    mesh.markCopiedToGpu();
    // Stored before the check, so a faulty mesh is reported once for a version and not each time
    // it is drawn.
    g.version = mesh.version();
    g.indexCount = 0;
    if (std::string problem = mesh.problem(); !problem.empty()) {
        log::error("render", "mesh '{}' is not drawn: {}", mesh.name(), problem);
        return &g;
    }
    const size_t n = mesh.positions.size();
    // Normals a mesh lacks are made from its faces.
    std::vector<Vec3> normals = mesh.normals;
    if (normals.size() != n) {
        normals.assign(n, Vec3(0.0f));
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
            // Corners run counter-clockwise seen from the front, so this cross product
            // points behind the face.
            const Vec3 face = -glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            // The cross product is left at its full length, twice the triangle's area, so large
            // faces weigh more in a shared corner's normal than small ones.
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
        // A corner used by no face, or only by faces without area, has a zero sum that cannot be
        // normalised; it gets a normal pointing up.
        for (Vec3& v : normals) v = glm::length(v) > 0 ? glm::normalize(v) : Vec3(0, 1, 0);
    }
    std::vector<float> vertices;
    vertices.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = mesh.positions[i];
        // Texture coordinates that do not match the number of positions are left out altogether
        // and count as 0,0.
        const Vec2 uv = mesh.uvs.size() == n ? mesh.uvs[i] : Vec2(0.0f);
        const float v[8] = {p.x, p.y, p.z, normals[i].x, normals[i].y, normals[i].z, uv.x, uv.y};
        vertices.insert(vertices.end(), std::begin(v), std::end(v));
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // Bound before the buffers, since the vertex array records both the attribute layout and the
    // index buffer. It is released at the end so that later bindings do not alter it.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Eight floats, 32 bytes, a vertex: position at byte 0, normal at 12, texture coordinates at
    // 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    m_skin->upload(mesh);
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    return &g;
}

// Returns the GL texture for `texture`, uploading it when it is new or its version has changed;
// null gives the white pixel, so untextured objects use the same shader. An upload changes the
// binding of the active unit, so callers bind the returned name themselves.
GLuint Renderer::gpuTexture(const Texture* texture) {
    if (!texture) return m_white;
    auto it = m_textures.find(texture->id());
    if (it != m_textures.end() && it->second.version == texture->version()) return it->second.id;
    GpuTexture& g = m_textures[texture->id()];
    texture->markCopiedToGpu();
    if (!g.id) glGenTextures(1, &g.id);
    g.version = texture->version();
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->pixels().data());
    // Rebuilt with each upload, as the minifying filter below reads the smaller levels and they
    // would otherwise show the old picture.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return g.id;
}

}  // namespace gloam::gl
