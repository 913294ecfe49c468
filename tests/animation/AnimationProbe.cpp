/*
 * Registers the probe's colour and recording operations under the names that tests use.
 */
#include "AnimationProbe.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam::test {

GLOAM_COMPONENT_BEGIN(AnimProbe)
    t.field("color", &AnimProbe::color);
    t.op("FootStep", &AnimProbe::FootStep);
    t.op("Hear", &AnimProbe::Hear);
GLOAM_COMPONENT_END

}  // namespace gloam::test
