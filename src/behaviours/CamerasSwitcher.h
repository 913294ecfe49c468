#pragma once
// Shows one child of its object at a time, the one numbered index (the others are
// deactivated); the secondary pointer button steps to the next child, from the last back
// to the first. With no children nothing is switched.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class CamerasSwitcher : public Component {
    GLOAM_COMPONENT(CamerasSwitcher)
public:
    int index = 0;

    void start() override;
    void update() override;

private:
    void showOnlyIndex();
};

}  // namespace gloam
