#pragma once
// A pick-up in the world: the item it gives, how many, and the sound played when it is
// tapped. The interaction ray takes it and adds it to the inventory.

#include "platform/core/Component.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class SoundClip;

class Item : public Component {
    GLOAM_COMPONENT(Item)
public:
    int itemID = 0;
    int itemCount = 0;
    std::string itemName;  // for the level designer; not read by the game
    SoundClip* pickupSound = nullptr;
};

}  // namespace gloam
