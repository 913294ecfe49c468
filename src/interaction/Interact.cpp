/*
 * Turns taps and dropped items into actions on the object under the pointer. update() and
 * DropItemCheck() find the object with RaycastTarget() and hand it to CheckRaycastedObject(),
 * which acts by the components it finds, given the dragged item's id or kNoItemId for a plain tap.
 * Items and pictures start a sequence there that update() moves on each frame: fly to the examine
 * spot, rest for a set time, fly to the screen spot, then be credited and destroyed. m_takeItem
 * and m_readPaper let one sequence run at a time.
 */
#include "interaction/Interact.h"

#include "game/GameControll.h"
#include "interaction/AutomaticDoor.h"
#include "interaction/Door.h"
#include "interaction/InteractObject.h"
#include "interaction/Inventory.h"
#include "interaction/Item.h"
#include "interaction/PicturePaper.h"
#include "game/SecurityComputer.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Interpolation.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/UIEventSystem.h"
#include "player/PlayerController.h"

namespace gloam {

// The controller found in the scene replaces any assigned one. Its player must be set by now,
// since the reference is taken here once.
void Interact::start() {
    m_gameController = scene().findFirst<GameControll>();
    player = m_gameController->player;
}

void Interact::update() {
    if (!player->locked) {
        const Input& in = runtime().input();
        if (m_gameController->mobileTouchInput()) {
            UIEventSystem* ui = UIEventSystem::of(scene());
            // By index: two fingers that came down in the same frame cast two rays.
            for (int i = 0; i < in.touchCount(); ++i) {
                const Touch touch = in.touches()[static_cast<size_t>(i)];
                // A finger counts on the frame it comes down, and not when it is over the
                // interface, so pressing a button does not also reach the world behind it.
                if (touch.phase != TouchPhase::Began || (ui && ui->isPointerOverUI(touch.fingerId))) continue;
                if (SceneObject* target = RaycastTarget(touch.position)) CheckRaycastedObject(*target, kNoItemId);
            }
        } else if (in.buttonDown("Interact")) {
            const Vec2 point = PointerPosition();
            UIEventSystem* ui = UIEventSystem::of(scene());
            if (!ui || !ui->raycast(point))
                if (SceneObject* target = RaycastTarget(point)) CheckRaycastedObject(*target, kNoItemId);
        }
    }
    // The sequences run outside the lock test, so one already begun goes on while the player is
    // locked.
    if (m_readPaper) ReadPaper();
    if (m_takeItem) TakingItem();
}

// Takes the first touch or the pointer as the place of the drop. With touch input and no touch
// present there is no such place, and the drop is ignored.
void Interact::DropItemCheck(int id) {
    if (player->locked) return;
    const Input& in = runtime().input();
    Vec2 point;
    if (m_gameController->mobileTouchInput()) {
        if (in.touchCount() == 0) return;
        point = in.touches()[0].position;
    } else {
        point = PointerPosition();
    }
    if (SceneObject* target = RaycastTarget(point)) CheckRaycastedObject(*target, id);
}

Vec2 Interact::PointerPosition() const {
    const Input& in = runtime().input();
    // A locked cursor does not point at anything, so the centre of the view stands in: (960, 540)
    // on a 1920 by 1080 screen.
    return in.cursorLocked() ? in.screenSize() * 0.5f : in.mousePosition();
}

SceneObject* Interact::RaycastTarget(Vec2 screenPoint) {
    Camera* camera = mainCamera(scene());
    PhysicsWorld* physics = PhysicsWorld::of(scene());
    if (!camera || !physics) {
        // The flag keeps this to one warning instead of one per tap; it is armed again once both
        // camera and physics world are found.
        if (!m_warnedNoCamera) log::warn("interaction", "Interact on '{}': no active camera to cast the ray from", sceneObject().path());
        m_warnedNoCamera = true;
        return nullptr;
    }
    m_warnedNoCamera = false;
    Vec3 origin, direction;
    if (!camera->screenPointToRay(screenPoint, origin, direction)) return nullptr;
    RaycastHit hit;
    if (!physics->raycast(origin, direction, rayDistance, interactLayers, hit) || !hit.object) return nullptr;
    // Only the first hit counts: a tagged object behind an untagged one is out of reach.
    return hit.object->compareTag(interactTag) ? hit.object : nullptr;
}

// The checks are not exclusive: an object with several of these components gets each matching
// action in turn. Item and picture are the exception, as taking the item shuts out the picture.
void Interact::CheckRaycastedObject(SceneObject& target, int dragID) {
    if (auto* object = target.getComponent<InteractObject>()) {
        const int required = object->m_itemToInteractId;
        if (required == kNoItemId) {
            object->Interact();
        } else if (required == dragID) {
            object->Interact();
            if (object->m_removeItemAfterUse) m_gameController->inventory->RemoveItem(required, 1);
        } else if (!(object->m_used && object->m_useOneTime)) {
            m_gameController->ShowTip(required, 0);
        }
    }
    if (auto* item = target.getComponent<Item>(); item && !m_takeItem && !m_readPaper) {
        playClipAtPoint(scene(), item->pickupSound, transform().position(), 1.0f);
        m_takeItem = true;
        m_item = item;
        item->transform().setParent(m_examineTransform.require(), true);
    }
    if (target.getComponent<SecurityComputer>()) m_gameController->SetSecurityCameras();
    if (auto* paper = target.getComponent<PicturePaper>(); paper && !m_readPaper && !m_takeItem) {
        paper->ShowPaper();
        playClipAtPoint(scene(), paper->m_pickupSound, transform().position(), 1.0f);
        m_readPaper = true;
        m_paper = paper;
        paper->transform().setParent(m_examineTransform.require(), true);
    }
    if (auto* door = target.getComponent<Door>()) door->Interact();
    if (auto* door = target.getComponent<AutomaticDoor>()) {
        // The first obstacle that applies picks the tip: a door both jammed and locked shows the
        // jam tip and takes no key.
        if (door->m_jamned) {
            m_gameController->ShowTip(kNoItemId, 1);
        } else if (door->m_locked) {
            if (dragID == door->m_keyId) {
                m_gameController->inventory->RemoveItem(door->m_keyId, 1);
                door->Unlock();
            } else {
                m_gameController->ShowTip(door->m_keyId, 0);
            }
        } else if (door->m_needPower) {
            m_gameController->ShowTip(kNoItemId, 5);
        }
    }
}

namespace {
// One frame of a flight toward `to`: position and rotation turned by t.
void flyToward(Transform& moving, const Transform& to, float t) {
    // t is a share of the way still left, so the flight slows as it nears its end: a rotation 40
    // degrees off becomes 36 with t at 0.1, then 32.4. With such steps it does not land exactly,
    // which is why arrival is tested with within().
    moving.setPosition(slerpPoint(moving.position(), to.position(), t));
    moving.setRotation(slerpRotation(moving.rotation(), to.rotation(), t));
}
// Both limits must hold, so an object in place but still turning has not arrived.
bool within(const Transform& a, const Transform& b, float distance, float degrees) {
    return glm::distance(a.position(), b.position()) <= distance && angleBetween(a.rotation(), b.rotation()) <= degrees;
}
}  // namespace

// m_readState 0 flies to the examine spot, 1 rests there with no branch of its own, and 2 flies to
// the screen spot. WaitForPaperShow() makes the step from 1 to 2.
void Interact::ReadPaper() {
    PicturePaper* paper = m_paper.get();
    if (!paper) {
        // The picture went away under the sequence: end it, so later taps are taken.
        log::warn("interaction", "the picture being read is gone; the reading ends");
        m_readPaper = false;
        m_readState = 0;
        return;
    }
    const float t = m_moveSpeed * runtime().time().deltaTime;
    Transform& moving = paper->transform();
    if (m_readState == 0) {
        const Transform& examine = *m_examineTransform;
        flyToward(moving, examine, t);
        if (within(moving, examine, 0.5f, 0.5f)) {
            moving.setPosition(examine.position());
            moving.setRotation(examine.rotation());
            m_readState = 1;
            paper->ReadPaper();
            startRoutine(WaitForPaperShow());
            m_gameController->SetEffect(paper->m_pictureEffectType);
        }
    } else if (m_readState == 2) {
        const Transform& end = *m_paperScreenTransform;
        flyToward(moving, end, t);
        if (within(moving, end, 1.0f, 1.0f)) {
            m_gameController->m_nextPicture = paper->m_pictureIconUI;
            m_readState = 0;
            m_readPaper = false;
            scene().destroy(paper->sceneObject());
            m_paper = nullptr;
            m_gameController->AddPaperPicture();
        }
    }
}

// Follows the same steps as ReadPaper(), with its own state, wait and screen spot. The inventory
// receives the item only at the end of the second flight, so an item that vanishes on the way is
// not added.
void Interact::TakingItem() {
    Item* item = m_item.get();
    if (!item) {
        log::warn("interaction", "the item being taken is gone; the taking ends");
        m_takeItem = false;
        m_itemTakeState = 0;
        return;
    }
    const float t = m_moveSpeed * runtime().time().deltaTime;
    Transform& moving = item->transform();
    if (m_itemTakeState == 0) {
        const Transform& examine = *m_examineTransform;
        flyToward(moving, examine, t);
        if (within(moving, examine, 0.5f, 0.5f)) {
            moving.setPosition(examine.position());
            moving.setRotation(examine.rotation());
            m_itemTakeState = 1;
            m_gameController->ShowTip(item->itemID, 6);
            startRoutine(WaitForItemShow());
        }
    } else if (m_itemTakeState == 2) {
        const Transform& end = *m_itemScreenTransform;
        flyToward(moving, end, t);
        if (within(moving, end, 1.0f, 1.0f)) {
            m_itemTakeState = 0;
            m_gameController->inventory->AddItem(item->itemID, item->itemCount);
            m_takeItem = false;
            scene().destroy(item->sceneObject());
            m_item = nullptr;
        }
    }
}

Routine Interact::WaitForPaperShow() {
    co_await wait(m_paperShowTime);
    m_readState = 2;
}

// Until this sets 2, TakingItem() has no branch to run and does not move the item.
Routine Interact::WaitForItemShow() {
    co_await wait(m_itemShowTime);
    m_itemTakeState = 2;
}

GLOAM_COMPONENT_BEGIN(Interact)
    t.field("m_gameController", &Interact::m_gameController);
    t.field("rayDistance", &Interact::rayDistance);
    t.field("interactLayers", &Interact::interactLayers);
    t.field("interactTag", &Interact::interactTag);
    t.state("player", &Interact::player);
    t.field("m_examineTransform", &Interact::m_examineTransform);
    t.field("m_paperScreenTransform", &Interact::m_paperScreenTransform);
    t.field("m_itemScreenTransform", &Interact::m_itemScreenTransform);
    t.field("m_moveSpeed", &Interact::m_moveSpeed);
    t.field("m_paperShowTime", &Interact::m_paperShowTime);
    t.field("m_itemShowTime", &Interact::m_itemShowTime);
    // The progress of both sequences is registered as state, unlike the speeds and times above,
    // which are fields.
    t.state("m_readPaper", &Interact::m_readPaper);
    t.state("m_takeItem", &Interact::m_takeItem);
    t.state("m_paper", &Interact::m_paper);
    t.state("m_item", &Interact::m_item);
    t.state("m_readState", &Interact::m_readState);
    t.state("m_itemTakeState", &Interact::m_itemTakeState);
    t.op("DropItemCheck", &Interact::DropItemCheck);
GLOAM_COMPONENT_END

}  // namespace gloam
