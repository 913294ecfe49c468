/*
 * Registers FixedTouchField with the fields describeTouchArea lists.
 */
#include "player/FixedTouchField.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(FixedTouchField)
    describeTouchArea(t);
GLOAM_COMPONENT_END

}  // namespace gloam
