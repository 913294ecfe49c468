#pragma once
// One on-screen inventory slot: the icon and count of one kind of item. The inventory
// creates it from its slot template and keeps it up to date.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Image;
class Inventory;
class TextLabel;

class Slot : public Component {
    GLOAM_COMPONENT(Slot)
private:
    Ref<Inventory> m_inventory;  // nothing reads it

public:
    Ref<Image> m_icon;
    Ref<TextLabel> m_countText;
    int m_itemID = -1;
    int m_itemCount = 0;

    void awake() override;
};

}  // namespace gloam
