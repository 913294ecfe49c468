#pragma once
// Keeps the flashlight's intensity between its limits and drains it. Before the first frame
// m_light becomes the light on this object. Every frame the intensity is clamped into
// [minbrightness, maxbrightness] (below the minimum it becomes the minimum, above the
// maximum the maximum), also while the light is off or does not drain; with draining on and
// the light enabled, an intensity above the minimum falls by frame time x drainRate / 1000,
// and the next clamp holds it at the minimum.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Light;

class FlashLightDie : public Component {
    GLOAM_COMPONENT(FlashLightDie)
public:
    Ref<Light> m_light;
    bool drainOverTime = false;
    float maxbrightness = 0.0f;
    float minbrightness = 0.0f;
    float drainRate = 0.0f;

    void start() override;
    void update() override;

private:
    void Drain();

    bool m_reportedMissing = false;
    bool m_reportedBadIntensity = false;
};

}  // namespace gloam
