#pragma once
// Switches the full-screen image effect on its own object on and off with the primary
// pointer button.

#include "platform/core/Component.h"
#include "platform/core/MissingOnce.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class PostProcessor;

class PostProcessingSwitcher : public Component {
    GLOAM_COMPONENT(PostProcessingSwitcher)
public:
    Ref<PostProcessor> processor;

    void start() override;
    void update() override;

private:
    MissingOnce m_missing;
};

}  // namespace gloam
