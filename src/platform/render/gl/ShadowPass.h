#pragma once
// The depth images of a view's shadowed lights (ShadowMaps.h plans them), drawn before the
// view itself: the opaque renderers with `castShadows` on the view's world layers that lie
// in each image's field, seen from the light. The images are the layers of one depth texture
// array, compared (and filtered over 2x2 texels) by the surface shader; their projections
// sit in a uniform block beside it.
//
// An image whose light and casters are as they were when it was drawn (the same projection,
// the same renderers, none of them moved, no mesh changed) is kept: a still lamp over a still
// room costs nothing after its first frame, and a walking monster redraws only the faces of
// the lamp's cube it stands in.
//
// The depth program uses the surface program's own vertex stage, so a mesh lands in a depth
// image exactly where the view draws it, a skinned figure in the pose it is drawn in.

#include "platform/core/Types.h"
#include "platform/render/RenderList.h"
#include "platform/render/ShadowMaps.h"

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace gloam::gl {

class MeshDrawer;
class Program;
class SkinBinding;

// What one view's shadows cost.
struct ShadowWork {
    int lights = 0;       // lights given depth images
    int images = 0;       // depth images in use
    int imagesDrawn = 0;  // of those, drawn anew this time
    int casterDraws = 0;  // meshes drawn into them
};

class ShadowPass {
public:
    static constexpr GLuint kSlotsBinding = 2;  // uniform block of the images' projections
    static constexpr GLint kMapsUnit = 1;       // texture unit of the depth images

    ShadowPass();
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    // Builds the depth program (its bones from `skin`) and the image of quality off; false
    // after a log line.
    bool init(SkinBinding& skin);
    void setQuality(ShadowQuality quality);
    ShadowQuality quality() const { return m_quality; }
    const ShadowQualityParams& params() const { return m_params; }
    // Whether unchanged images are kept (the default) or every image is drawn every time.
    void setReuse(bool reuse) { m_reuse = reuse; }

    // Chooses the shadowed lights among `lights`, brings their images up to date and writes,
    // for each light, its first image or -1 into `firstImage`. Leaves its own framebuffer
    // bound and the viewport changed.
    ShadowWork update(const RenderList& list, std::span<const ViewLight> lights, LayerMask casters, Vec3 eye,
                      MeshDrawer& drawer, std::vector<int>& firstImage);
    // The images and their projections, for the surface program.
    void bind() const;

private:
    void allocate(int layers);
    // The casters of `image`'s field among m_lightCasters into m_casters; a key of them all.
    uint64_t gatherImageCasters(const RenderList& list, const Mat4& matrix) const;
    int drawImage(int image, const Mat4& matrix, const RenderList& list, MeshDrawer& drawer);

    std::unique_ptr<Program> m_depth;
    SkinBinding* m_skin = nullptr;
    GLint m_model = -1, m_viewProjection = -1, m_skinned = -1;
    GLuint m_maps = 0, m_fbo = 0, m_slotBuffer = 0;
    int m_layers = 0;
    int m_layerSize = 0;
    ShadowQuality m_quality = ShadowQuality::Off;
    ShadowQualityParams m_params{};
    bool m_reuse = true;
    std::array<Mat4, kMaxShadowSlots> m_matrices{};
    std::array<uint64_t, kMaxShadowSlots> m_drawnKeys{};  // 0: nothing kept
    std::vector<int> m_lightCasters;
    mutable std::vector<int> m_casters;
};

}  // namespace gloam::gl
