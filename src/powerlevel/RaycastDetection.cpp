/*
 * Turns one view ray per frame into shown or hidden canvas objects. update runs ViewCheck inside
 * guardedTick, which ends the tick at an empty reference and logs it once. Visibility carries over
 * between frames, because a tag match only shows and a miss only hides.
 */
#include "powerlevel/RaycastDetection.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/SceneAssets.h"
#include "powerlevel/ViewRay.h"

#include <cmath>

namespace gloam {

void RaycastDetection::start() {
    // NaN fails the comparison and infinity fails isfinite, so both are reported along with zero
    // and negative lengths.
    if (!(Range > 0.0f) || !std::isfinite(Range))
        log::warn("powerlevel", "RaycastDetection on '{}': Range {} is no positive length; the view ray hits nothing",
                  sceneObject().path(), Range);
}

void RaycastDetection::update() { guardedTick(*this, m_reportedMissing, [this] { ViewCheck(); }); }

void RaycastDetection::ViewCheck() {
    RaycastHit hit;
    // A hit without a collider counts as a miss, so the tag checks below always have a collider to
    // ask.
    if (!castViewRay(*this, Range, hit) || !hit.collider) {
        CanvasFoco1->setActive(false);
        CanvasFoco2->setActive(false);
        return;
    }
    if (hit.collider->compareTag(kTag1)) {
        CanvasFoco1->setActive(true);
    } else if (hit.collider->compareTag(kTag2)) {
        CanvasFoco2->setActive(true);
    }
}

GLOAM_COMPONENT_BEGIN(RaycastDetection)
    t.field("Range", &RaycastDetection::Range);
    t.field("CanvasFoco1", &RaycastDetection::CanvasFoco1);
    t.field("CanvasFoco2", &RaycastDetection::CanvasFoco2);
GLOAM_COMPONENT_END

}  // namespace gloam
