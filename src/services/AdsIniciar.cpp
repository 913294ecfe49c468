#include "services/AdsIniciar.h"

#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/services/AdService.h"
#include "platform/services/Services.h"

namespace gloam {

void AdsIniciar::start() {
    // The completion report is received and ignored.
    runtime().services().ads().initialize([](const AdServiceStatus&) {});
}

GLOAM_COMPONENT_BEGIN(AdsIniciar)
GLOAM_COMPONENT_END

}  // namespace gloam
