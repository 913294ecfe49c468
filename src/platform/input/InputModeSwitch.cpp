/*
 * Compares the input's count of mode changes with the last one seen and, when they differ, sets
 * the two object lists active in opposite ways.
 */
#include "platform/input/InputModeSwitch.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"

namespace gloam {

void InputModeSwitch::onEnable() { apply(); }

void InputModeSwitch::update() {
    // The count alone would not do: before the first apply() it could equal the initial 0.
    if (!m_applied || runtime().input().modeChanges() != m_seenChanges) apply();
}

void InputModeSwitch::apply() {
    const Input& in = runtime().input();
    const bool touch = in.touchMode();
    // An empty entry is skipped: one missing control must not keep the others as they were.
    for (const Ref<SceneObject>& o : touchObjects)
        if (SceneObject* object = o.get()) object->setActive(touch);
    // Runs second, so an object in both lists follows this one.
    for (const Ref<SceneObject>& o : desktopObjects)
        if (SceneObject* object = o.get()) object->setActive(!touch);
    m_seenChanges = in.modeChanges();
    m_applied = true;
}

GLOAM_COMPONENT_BEGIN(InputModeSwitch)
    t.field("touchObjects", &InputModeSwitch::touchObjects);
    t.field("desktopObjects", &InputModeSwitch::desktopObjects);
GLOAM_COMPONENT_END

}  // namespace gloam
