#pragma once
// Scene events of a scripted scare: EliminarAnimaciones destroys the four objects of the
// scare in order, AutoDestruir destroys the component's own object.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class PScriptFun : public Component {
    GLOAM_COMPONENT(PScriptFun)
public:
    Ref<SceneObject> m_GO1;
    Ref<SceneObject> m_GO2;
    Ref<SceneObject> m_GO3;
    Ref<SceneObject> m_GO4;

    void EliminarAnimaciones();
    void AutoDestruir();
};

}  // namespace gloam
