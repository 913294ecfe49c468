#pragma once
// The base of the interface elements that are drawn (images, text labels): a colour and
// whether the element catches pointers. The event system hit-tests only graphics that are
// raycast targets, enabled and active.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    void setColor(Color c) { color = c; }
    bool catchesPointer() const { return raycastTarget && isActiveAndEnabled(); }

protected:
    // The shared fields, for the registration of each graphic type.
    template <class T>
    static void describeGraphic(TypeBuilder<T>& t) {
        t.template field<Color>("color", &Graphic::color);
        t.template field<bool>("raycastTarget", &Graphic::raycastTarget);
    }
};

}  // namespace gloam
