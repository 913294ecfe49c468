/*
 * Start and each button press both end in showOnlyIndex, which sets every child active or inactive
 * from index.
 */
#include "behaviours/CamerasSwitcher.h"

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

namespace {
constexpr int kSecondaryButton = 1;
}

void CamerasSwitcher::start() { showOnlyIndex(); }

void CamerasSwitcher::update() {
    if (!runtime().input().mouseButtonDown(kSecondaryButton)) return;
    const int count = static_cast<int>(transform().children().size());
    // Without this return the remainder below would divide by zero.
    if (count == 0) return;
    // Kept within 0..count-1 even when the scene set a negative or huge index.
    const long long next = (static_cast<long long>(index) + 1) % count;
    // A remainder takes the dividend's sign: with 3 children, index -5 gives -4 % 3 = -1, which
    // becomes 2.
    index = static_cast<int>(next < 0 ? next + count : next);
    showOnlyIndex();
}

void CamerasSwitcher::showOnlyIndex() {
    const auto& children = transform().children();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->sceneObject().setActive(static_cast<int>(i) == index);
}

GLOAM_COMPONENT_BEGIN(CamerasSwitcher)
    t.field("index", &CamerasSwitcher::index);
GLOAM_COMPONENT_END

}  // namespace gloam
