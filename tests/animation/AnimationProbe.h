#pragma once
// A stand-in component for the animation tests: a colour for colour and alpha tracks, and
// operations that clip events call, recording what they heard in order.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace gloam::test {

class AnimProbe : public Component {
    GLOAM_COMPONENT(AnimProbe)
public:
    Color color;
    std::vector<std::string> heard;

    void FootStep() { heard.emplace_back("FootStep"); }
    void Hear(std::string_view what) { heard.emplace_back(what); }
};

}  // namespace gloam::test
