#pragma once
// Dragging an inventory icon: while dragged the icon leaves its slot for the on-screen
// controls panel and follows finger 0 (or the mouse); when the drag ends, the item is used
// on the world object under the finger (Interact::DropItemCheck) and the icon returns
// under its slot, whatever the drop did.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class GameControll;
class Interact;
class Slot;

class ItemDrag : public Component {
    GLOAM_COMPONENT(ItemDrag)
private:
    Ref<GameControll> m_gameControll;
    Ref<Interact> m_interactScript;
    Ref<Slot> m_mySlot;
    Ref<Transform> m_parent;

public:
    Ref<Transform> m_newParent;

    void awake() override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
};

}  // namespace gloam
