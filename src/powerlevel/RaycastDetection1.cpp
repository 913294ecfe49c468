/*
 * Casts one ray per frame and shows or hides two button objects by the tag it meets. It works like
 * RaycastDetection, with its own tags and objects and its own Range. Nothing is stored about the
 * last hit; the objects' active state is the only memory between frames.
 */
#include "powerlevel/RaycastDetection1.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/SceneAssets.h"
#include "powerlevel/ViewRay.h"

#include <cmath>

namespace gloam {

void RaycastDetection1::start() {
    // Only warns: the component keeps ticking with the value it was given.
    if (!(Range > 0.0f) || !std::isfinite(Range))
        log::warn("powerlevel", "RaycastDetection1 on '{}': Range {} is no positive length; the view ray hits nothing",
                  sceneObject().path(), Range);
}

void RaycastDetection1::update() { guardedTick(*this, m_reportedMissing, [this] { ViewCheck(); }); }

void RaycastDetection1::ViewCheck() {
    RaycastHit hit;
    if (!castViewRay(*this, Range, hit) || !hit.collider) {
        Button1->setActive(false);
        Button2->setActive(false);
        return;
    }
    // A match shows its own button and leaves the other as it is; only the branch above hides
    // them.
    if (hit.collider->compareTag(kTag1)) {
        Button1->setActive(true);
    } else if (hit.collider->compareTag(kTag2)) {
        Button2->setActive(true);
    }
}

GLOAM_COMPONENT_BEGIN(RaycastDetection1)
    t.field("Range", &RaycastDetection1::Range);
    t.field("Button1", &RaycastDetection1::Button1);
    t.field("Button2", &RaycastDetection1::Button2);
GLOAM_COMPONENT_END

}  // namespace gloam
