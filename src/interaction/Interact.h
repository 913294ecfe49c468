#pragma once
// The interaction ray. A tap (every touch that began this frame away from the interface,
// in index order), or without touch input a press of the "Interact" button, casts a ray
// from the scene's main camera through the pointer; only a first hit carrying interactTag
// counts. The object hit is used: interact objects run, items and pictures are taken,
// the security computer switches the view to the cameras, doors swing or report why they
// stay shut. An inventory icon dropped on the screen (ItemDrag) casts the same ray with
// the dragged item's id, using the item on what it hits.
//
// Taking an item or reading a picture is a short flight: the object flies to the examine
// point, is shown there for a while, then flies on to its end point, where an item goes
// into the inventory and a picture is counted. A picture's effect is applied when it
// reaches the examine point. Flights go on while the player is locked and hold while the
// game is paused. Without touch input the pointer is the mouse, or the screen's centre
// (the crosshair) while the cursor is locked.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class GameControll;
class Item;
class PicturePaper;
class PlayerController;

class Interact : public Component {
    GLOAM_COMPONENT(Interact)
public:
    Ref<GameControll> m_gameController;
    float rayDistance = 0;
    LayerMask interactLayers;
    std::string interactTag;

private:
    Ref<PlayerController> player;

public:
    Ref<Transform> m_examineTransform;
    Ref<Transform> m_paperScreenTransform;
    Ref<Transform> m_itemScreenTransform;
    float m_moveSpeed = 0;
    float m_paperShowTime = 0;
    float m_itemShowTime = 0;

private:
    bool m_readPaper = false;
    bool m_takeItem = false;
    Ref<PicturePaper> m_paper;
    Ref<Item> m_item;
    int m_readState = 0;
    int m_itemTakeState = 0;

public:
    void start() override;
    void update() override;

    // Uses inventory item `id` on the object under the finger (touch 0) or the pointer.
    void DropItemCheck(int id);

    bool readingPaper() const { return m_readPaper; }
    bool takingItem() const { return m_takeItem; }
    int readState() const { return m_readState; }
    int itemTakeState() const { return m_itemTakeState; }

private:
    // The world object that a ray through this screen point hits first, if it carries
    // interactTag.
    SceneObject* RaycastTarget(Vec2 screenPoint);
    // Where the mouse points: its position, or the screen's centre while the cursor is locked.
    Vec2 PointerPosition() const;
    void CheckRaycastedObject(SceneObject& target, int dragID);

    void ReadPaper();
    void TakingItem();
    Routine WaitForPaperShow();
    Routine WaitForItemShow();

    bool m_warnedNoCamera = false;
};

}  // namespace gloam
