#pragma once
// Draws the playing scene with OpenGL 3.3 core. Each frame it reads the scene (cameras,
// renderers, lights, image effects, fog and ambient) and draws every active camera by
// depth: the depth images of its shadowed lights first (ShadowPass.h), then opaque objects
// nearest first, then blended ones (BlendedPass.cpp). A camera without an image effect, at full render
// scale, draws straight into the window; one with an effect, or any camera at a render
// scale below 1, draws into an off-screen image of the scaled size that its effect (or a
// plain copy) then spreads over its part of the window. The overlay passes (the
// interface) and the statistics text always draw at the window's full resolution. GPU
// copies of meshes and textures are made on first use and again when their version
// changes. Needs a current GL 3.3 core context for its whole life.

#include "platform/core/Types.h"
#include "platform/render/OcclusionBuffer.h"
#include "platform/render/RenderList.h"
#include "platform/render/ShadowMaps.h"
#include "platform/render/gl/MeshDrawer.h"

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace gloam {
class Mesh;
class RenderSettings;
class Runtime;
class Texture;
}  // namespace gloam

namespace gloam::gl {

class OverlayPass;
class Program;
class ShadowPass;
class SkinBinding;
class TextDrawer;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int triangles = 0;      // of the 3-D views' draws, summed
    int culled = 0;         // renderers left out of a camera's view (outside it or its layers), summed
    int occluded = 0;       // of those, left out because solid boxes hide them
    int viewLights = 0;     // lights that reached a camera's view, summed over cameras
    int litObjects = 0;     // drawn objects with at least one light
    int objectLights = 0;   // lights shaded per drawn object, summed
    int offscreenCameras = 0;  // cameras drawn through the off-screen image
    Vec2 viewPixels{0.0f};     // size of the last camera's 3-D image
    int shadowLights = 0;      // lights given depth images, summed over cameras
    int shadowImages = 0;      // depth images in use, summed over cameras
    int shadowImagesDrawn = 0; // of those, drawn anew this frame
    int shadowCasterDraws = 0; // meshes drawn into them
};

class Renderer : private MeshDrawer {
public:
    // Null (after a log line) when the context lacks GL 3.3 or a shader does not build.
    static std::unique_ptr<Renderer> create(float dpiScale = 1.0f);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the runtime's scene into the default framebuffer of `drawable` pixels.
    void render(Runtime& runtime, Vec2 drawable);

    void addOverlay(OverlayPass* pass);
    void removeOverlay(OverlayPass* pass);
    // Frames per second, frame time and counts in the top-left corner.
    void setStatsVisible(bool visible) { m_statsVisible = visible; }
    bool statsVisible() const { return m_statsVisible; }
    void setDpiScale(float scale);
    // The part of the window's resolution the 3-D view is drawn at, 0.25..1 (NaN and
    // values outside read as the nearest usable one, with a log line).
    void setRenderScale(float scale);
    float renderScale() const { return m_renderScale; }
    // Shadow maps: none (off), or small and few (low) or larger, more and softer (high).
    void setShadowQuality(ShadowQuality quality);
    ShadowQuality shadowQuality() const;
    // Whether depth images whose light and casters stand still are kept between frames (the
    // default); off draws them all every frame, as when everything moves.
    void setShadowReuse(bool reuse);
    // Whether objects wholly behind walls and other solid boxes are left out (the default).
    void setOcclusionCulling(bool on) { m_occlusionCulling = on; }
    // Whether an off-screen image exists (it is made only when a camera needs one).
    bool hasOffscreenTarget() const { return m_fbo != 0; }
    const RenderStats& stats() const { return m_stats; }
    // The meshes and textures it holds copies of.
    size_t meshCopies() const { return m_meshes.size(); }
    size_t textureCopies() const { return m_textures.size(); }
    TextDrawer* text() const { return m_text.get(); }

private:
    Renderer();
    bool init(float dpiScale);

    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        uint64_t version = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        uint64_t version = 0;
    };
    struct SortEntry {
        float key;
        int index;
    };

    void ensureTargets(int width, int height);
    // Draws the camera's 3-D view into `target` pixels of `framebuffer`.
    void drawCamera(const CameraItem& item, GLuint framebuffer, Vec4 target, const RenderSettings* settings);
    // The view's lights into the light block, with the depth images of those that have them.
    void uploadViewLights();
    // m_order = the renderers on `layers` inside the frustum, nearest first.
    void sortVisible(LayerMask layers, const Frustum& frustum, Vec3 eye);
    // Drops from m_order what the solid boxes nearer in it hide (OcclusionBuffer.h).
    void leaveOutHidden(const Mat4& viewProjection, Vec3 eye, Vec2 viewSize);
    // Draws the entries with the surface program in use.
    void drawSorted(std::span<const SortEntry> entries);
    // Spreads `source` pixels of the off-screen image over `rect` of the window.
    void composite(const CameraItem& item, Vec4 source, Vec4 rect, float time);
    void drawStats(Vec2 drawable);
    // Orders an object's chosen lights by kind, as the surface shader reads them, and
    // writes how many of each kind there are into `counts`.
    void groupByKind(int* chosen, int count, int* counts) const;
    bool drawMesh(const MeshRenderer& renderer) override;
    const GpuMesh* gpuMesh(const Mesh& mesh);
    // Frees the copies of meshes and textures destroyed since the last frame.
    void freeDestroyedCopies();
    GLuint gpuTexture(const Texture* texture);
    // Takes the blended objects out of m_order into m_alpha (farthest first) and m_additive.
    void takeOutBlended(Vec3 eye);
    // Draws them over the opaque view without writing depth: alpha ones, each its back faces
    // and then its front ones, then additive ones with both sides at once.
    void drawBlended();

    std::unique_ptr<SkinBinding> m_skin;
    std::unique_ptr<ShadowPass> m_shadows;
    std::unique_ptr<Program> m_post;
    std::unique_ptr<TextDrawer> m_text;
    struct SurfaceUniforms {
        GLint model, normalMatrix, viewProjection, tiling, lightCounts, lightIndex, color, emission, texture, ambient,
            fogColor, fogDensity, cameraPosition;
        GLint inverseGamma, shadowMaps, shadowTaps, shadowSpread, blendMode;
    };
    // The surface program in two variants: without shadow lookups, and with them for the
    // objects that a shadowed light reaches (Shaders.cpp says why).
    struct Surface {
        std::unique_ptr<Program> program;
        SurfaceUniforms u{};
        GLint skinned = -1;  // its skinning switch
    };
    std::array<Surface, 2> m_surfaces;
    size_t m_surfaceInUse = 0;
    struct PostUniforms {
        GLint scene, source, effects, time, exposure, contrast, saturation, tint, toneMapping, vignette, aberration,
            grain, scanlines, scanlineWidth, scanlineSpeed;
    } m_pu{};

    GLuint m_lightBuffer = 0;
    GLuint m_fbo = 0, m_colorTexture = 0, m_depthBuffer = 0;
    int m_targetWidth = 0, m_targetHeight = 0;
    GLuint m_emptyVao = 0;
    GLuint m_white = 0;

    RenderList m_list;
    std::vector<int> m_viewLightIndices;
    std::vector<ViewLight> m_viewLights;
    std::vector<int> m_viewSlots;
    std::vector<int> m_firstShadowImage;  // per view light, -1 when it has none
    std::vector<float> m_lightData;
    std::vector<SortEntry> m_order;
    OcclusionBuffer m_occlusion;
    bool m_occlusionCulling = true;
    std::vector<SortEntry> m_alpha, m_additive;
    std::vector<int> m_picked, m_farFirst;
    std::unordered_map<uint64_t, GpuMesh> m_meshes;
    std::unordered_map<uint64_t, GpuTexture> m_textures;
    std::vector<uint64_t> m_destroyed;  // ids taken from GpuCopies, reused each frame
    std::vector<OverlayPass*> m_overlays;

    RenderStats m_stats;
    bool m_statsVisible = false;
    float m_dpiScale = 1.0f;
    float m_gamma = 1.0f;  // the run time's brightness, taken at each frame
    float m_renderScale = 1.0f;
    std::chrono::steady_clock::time_point m_lastFrame{};
    double m_statsClock = 0;
    int m_statsFrames = 0;
    std::array<char, 128> m_statsText{};
};

}  // namespace gloam::gl
