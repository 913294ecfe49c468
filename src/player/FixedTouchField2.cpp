/*
 * Registers FixedTouchField2 with the fields describeTouchArea lists.
 */
#include "player/FixedTouchField2.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam {

GLOAM_COMPONENT_BEGIN(FixedTouchField2)
    describeTouchArea(t);
GLOAM_COMPONENT_END

}  // namespace gloam
