/*
 * Finds the PostProcessor on its own object at start, then flips its enabled state at each primary
 * button press.
 */
#include "behaviours/PostProcessingSwitcher.h"

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/render/PostProcessor.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

namespace {
constexpr int kPrimaryButton = 0;
}

// The lookup replaces whatever the scene stored in the processor field.
void PostProcessingSwitcher::start() { processor = getComponent<PostProcessor>(); }

void PostProcessingSwitcher::update() {
    if (!runtime().input().mouseButtonDown(kPrimaryButton)) return;
    if (PostProcessor* effect = m_missing.get(processor, *this, "update")) effect->setEnabled(!effect->enabled());
}

GLOAM_COMPONENT_BEGIN(PostProcessingSwitcher)
    t.field("processor", &PostProcessingSwitcher::processor);
GLOAM_COMPONENT_END

}  // namespace gloam
