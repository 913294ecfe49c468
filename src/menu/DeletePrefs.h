#pragma once
// Clears the whole settings store before its first frame.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

namespace gloam {

class DeletePrefs : public Component {
    GLOAM_COMPONENT(DeletePrefs)
public:
    void start() override;
};

}  // namespace gloam
