#pragma once
// A key counter's counting side: every call of Sumar adds one key to the count two seconds
// later and shows the new count in the label. Calls close together each add their own.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class TextLabel;

class SumarLlave : public Component {
    GLOAM_COMPONENT(SumarLlave)
public:
    Ref<TextLabel> m_keysConteo;
    int m_conteo = 0;

    void Sumar();

private:
    Routine Calculo();
};

}  // namespace gloam
