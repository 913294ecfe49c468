#pragma once
// Touch look through the virtual axis registry: a finger that goes down anywhere but on an
// interface element becomes the look finger. While it stays down, its movement of the
// frame in pixels times axisPerPixel is written to the two named axes (by default the look
// axes "Mouse X" and "Mouse Y") every frame; when it lifts, both are written 0 once. Taps
// stay free for the world: the finger is not an interface pointer.
//
// The axes are written in this component's frame tick, so a reader that ticks earlier sees
// the movement one frame later; every frame's movement is still read exactly once.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class TouchLookAxes : public Component {
    GLOAM_COMPONENT(TouchLookAxes)
public:
    std::string horizontalAxisName = "Mouse X";
    std::string verticalAxisName = "Mouse Y";
    // The desktop mapping turns a mouse pixel into 0.1 axis units; a finger does the same.
    float axisPerPixel = 0.1f;

    void update() override;
    void onDisable() override;

    bool hasFinger() const { return m_fingerId >= 0; }

private:
    void write(Vec2 pixels);

    int m_fingerId = -1;
    Vec2 m_lastPosition{0.0f};
    bool m_reportedBadScale = false;
};

}  // namespace gloam
