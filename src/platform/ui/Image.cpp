/*
 * Keeps the fill amount within 0..1 on both ways in: awake repairs whatever the field holds at
 * that point, and setFillAmount guards later changes, including those made through the
 * SetFillAmount operation.
 */
#include "platform/ui/Image.h"

#include "platform/core/Log.h"
#include "platform/scene/FieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace gloam {

void Image::awake() {
    // NaN is handled before the clamp because std::clamp would return it unchanged.
    if (std::isnan(m_fillAmount)) {
        log::warn("ui", "Image on '{}': fillAmount is not a number; 1 is used", sceneObject().path());
        m_fillAmount = 1.0f;
    }
    m_fillAmount = std::clamp(m_fillAmount, 0.0f, 1.0f);
}

void Image::setFillAmount(float amount) {
    if (std::isnan(amount)) {
        log::warn("ui", "Image on '{}': fill amount NaN refused; it stays {}", sceneObject().path(), m_fillAmount);
        return;
    }
    // Infinities are not refused; they end up at 0 or 1.
    m_fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

GLOAM_COMPONENT_BEGIN(Image)
t.field("sprite", &Image::sprite);
describeGraphic(t);
t.field("imageType", &Image::imageType);
t.field("fillMethod", &Image::fillMethod);
t.field("fillOrigin", &Image::fillOrigin);
t.field("fillAmount", &Image::m_fillAmount, FieldRange::clampedTo(0, 1));
t.field("fillClockwise", &Image::fillClockwise);
t.field("preserveAspect", &Image::preserveAspect);
t.op("SetFillAmount", &Image::setFillAmount);
GLOAM_COMPONENT_END

}  // namespace gloam
