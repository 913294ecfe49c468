#pragma once
// Smoothed mouse look for devices with a mouse: reads the raw mouse motion, smooths it,
// accumulates yaw and pitch (limited by clampInDegrees unless a range is 360 or more) and
// turns its own object about its starting orientation and, when set, characterBody about
// the world up axis. Optionally locks the cursor before the first frame.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class MouseLook : public Component {
    GLOAM_COMPONENT(MouseLook)
public:
    // The most recently started MouseLook.
    static Ref<MouseLook> instance;

    Vec2 clampInDegrees{360.0f, 180.0f};
    bool lockCursor = true;
    Vec2 sensitivity{2.0f, 2.0f};
    Vec2 smoothing{3.0f, 3.0f};
    Ref<SceneObject> characterBody;
    Vec2 targetDirection{0.0f};
    Vec2 targetCharacterDirection{0.0f};

private:
    Vec2 _mouseAbsolute{0.0f};
    Vec2 _smoothMouse{0.0f};
    Vec2 mouseDelta{0.0f};
    bool scoped = false;

public:
    void start() override;
    void update() override;

    // Locks and hides the cursor.
    void LockCursor();

    Vec2 accumulated() const { return _mouseAbsolute; }

private:
    bool m_reportedBadInput = false;
};

}  // namespace gloam
