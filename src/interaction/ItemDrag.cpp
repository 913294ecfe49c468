/*
 * Moves an inventory icon with the pointer and hands its slot's item id to the interaction ray
 * when the drag ends. The references are gathered once in awake, including the slot parent to
 * which the icon must return.
 */
#include "interaction/ItemDrag.h"

#include "game/GameControll.h"
#include "interaction/Interact.h"
#include "interaction/Slot.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/PointerEvent.h"

namespace gloam {

void ItemDrag::awake() {
    m_parent = transform().parent();
    m_interactScript = scene().findFirst<Interact>(true);
    m_mySlot = getComponentInParent<Slot>();
    m_gameControll = scene().findFirst<GameControll>(true);
    // Replaces whatever the scene set in m_newParent.
    m_newParent = &m_gameControll->gameControllPanel->transform();
}

void ItemDrag::onDrag(const PointerEvent& /*e*/) {
    transform().setParent(m_newParent.require(), true);
    const Input& in = runtime().input();
    if (m_gameControll->mobileTouchInput()) {
        // Without a touch there is no position to follow, so the icon stays where it was, though
        // already under the new parent.
        if (in.touchCount() == 0) return;
        const Vec2 p = in.touches()[0].position;
        transform().setPosition(Vec3(p, 0.0f));
    } else {
        transform().setPosition(Vec3(in.mousePosition(), 0.0f));
    }
}

void ItemDrag::onEndDrag(const PointerEvent& /*e*/) {
    // Back under the slot even when the drop stopped at a missing reference.
    struct ReturnToSlot {
        ItemDrag& drag;
        ~ReturnToSlot() {
            drag.transform().setParent(drag.m_parent.get(), true);
            drag.transform().setLocalPosition(Vec3(0.0f));
        }
    } back{*this};
    // The drop is handled while the icon is still off its slot; back's destructor returns it as
    // the function ends.
    m_interactScript->DropItemCheck(m_mySlot->m_itemID);
}

GLOAM_COMPONENT_BEGIN(ItemDrag)
    t.state("m_gameControll", &ItemDrag::m_gameControll);
    t.state("m_interactScript", &ItemDrag::m_interactScript);
    t.state("m_mySlot", &ItemDrag::m_mySlot);
    t.state("m_parent", &ItemDrag::m_parent);
    t.field("m_newParent", &ItemDrag::m_newParent);
GLOAM_COMPONENT_END

}  // namespace gloam
