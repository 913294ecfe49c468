#include "behaviours/PScriptFun.h"

#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

// An empty reference stops the list there: the objects before it are already on their way.
void PScriptFun::EliminarAnimaciones() {
    scene().destroy(*m_GO1);
    scene().destroy(*m_GO2);
    scene().destroy(*m_GO3);
    scene().destroy(*m_GO4);
}

void PScriptFun::AutoDestruir() { scene().destroy(sceneObject()); }

GLOAM_COMPONENT_BEGIN(PScriptFun)
    t.field("m_GO1", &PScriptFun::m_GO1);
    t.field("m_GO2", &PScriptFun::m_GO2);
    t.field("m_GO3", &PScriptFun::m_GO3);
    t.field("m_GO4", &PScriptFun::m_GO4);
    t.op("EliminarAnimaciones", &PScriptFun::EliminarAnimaciones);
    t.op("AutoDestruir", &PScriptFun::AutoDestruir);
GLOAM_COMPONENT_END

}  // namespace gloam
