#pragma once
// The menu's lamps after the splash: 8 seconds after the menu's first frame the splash
// image goes, 8 seconds later the lamps Lamp2, Lamp3 and Lamp4 come on 0.3 seconds apart.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Image;

class MenuLights : public Component {
    GLOAM_COMPONENT(MenuLights)
public:
    Ref<SceneObject> Lamp1;  // not used
    Ref<SceneObject> Lamp2;
    Ref<SceneObject> Lamp3;
    Ref<SceneObject> Lamp4;
    Ref<Image> Splash;

    void start() override;

private:
    Routine SwitchOn();
};

}  // namespace gloam
