#pragma once
// Shows the objects that belong to one input mode and hides the others': touchObjects (the
// on-screen stick and buttons) only while the input mode is Touch, desktopObjects (a
// crosshair) only while it is Desktop. Applied when the component is enabled and whenever
// the mode changes, so the first finger on the screen brings the touch controls up and the
// next key or mouse use puts them away.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <cstdint>
#include <vector>

namespace gloam {

class InputModeSwitch : public Component {
    GLOAM_COMPONENT(InputModeSwitch)
public:
    std::vector<Ref<SceneObject>> touchObjects;
    std::vector<Ref<SceneObject>> desktopObjects;

    void onEnable() override;
    void update() override;

private:
    void apply();

    bool m_applied = false;
    uint32_t m_seenChanges = 0;
};

}  // namespace gloam
