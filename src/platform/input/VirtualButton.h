#pragma once
// An on-screen button (an interface element) that holds a named virtual button of the
// input model while a pointer presses it: it goes down in the frame of the press and up
// when the pointer lifts (or the component is disabled), as a key mapped to it would.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class VirtualButton : public Component {
    GLOAM_COMPONENT(VirtualButton)
public:
    std::string buttonName;

    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    bool isHeld() const { return m_held; }

private:
    void release();
    bool m_held = false;
    int m_pointerId = 0;
};

}  // namespace gloam
