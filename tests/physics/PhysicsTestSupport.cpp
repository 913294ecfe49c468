#include "PhysicsTestSupport.h"

#include "platform/scene/FieldCodecs.h"

namespace gloam::test {

std::vector<std::string>& allReports() {
    static std::vector<std::string> lines;
    return lines;
}

GLOAM_COMPONENT_BEGIN(ReportLog)
GLOAM_COMPONENT_END

GLOAM_COMPONENT_BEGIN(HideOnEnter)
GLOAM_COMPONENT_END

}  // namespace gloam::test
