#pragma once
// The interaction ray's test level (tests/fixtures/scenes/InteractTestLevel.yaml) after
// its opening, with its slot template, and the ways a player reaches the ray: touches at
// the screen point of an object, the "Interact" button over one, a drop with an item.

#include "InteractionTestSupport.h"

#include "game/GameControll.h"
#include "game/PicturesTestSupport.h"
#include "interaction/AutomaticDoor.h"
#include "interaction/Interact.h"
#include "interaction/Inventory.h"
#include "interaction/Slot.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"
#include "player/PlayerController.h"

#include <utility>

namespace gloam::test {

// One inventory slot along the top edge of the screen: its icon is what the player drags.
inline constexpr const char* kInteractSlotTemplate = R"(name: Slot
components:
  - UIRect: {anchorMin: [0.5, 1], anchorMax: [0.5, 1], pivot: [0.5, 1], anchoredPosition: [0, -20], sizeDelta: [90, 90]}
  - Slot: {m_icon: Icon, m_countText: Count}
children:
  - name: Icon
    components:
      - UIRect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
      - Image
      - ItemDrag
  - name: Count
    components: [UIRect, {TextLabel: {text: "?", raycastTarget: false}}]
)";

// The slot's icon centre on a 1280 x 720 screen.
inline constexpr Vec2 kSlotIconPoint{640, 655};

inline void addInteractSlotTemplate(Runtime& runtime) { addTemplate(runtime, "InteractSlot", kInteractSlotTemplate); }

struct InteractLevel : FixtureLevel {
    explicit InteractLevel(const std::function<void(std::string&)>& edit = {})
        : FixtureLevel("InteractTestLevel", edit, addInteractSlotTemplate) {
        if (!loaded) return;
        game = scene->findFirst<GameControll>();
        interact = scene->findFirst<Interact>();
        player = scene->findFirst<PlayerController>();
        if (!game || !interact || !player) return;
        frames(1);
        game->SkipCutscene();
        seconds(1.1f);
    }
    bool ready() const { return loaded && game && interact && player && !player->locked; }

    Input& input() { return runtime.input(); }
    Vec2 screenPoint(const std::string& path) const {
        const Camera* camera = mainCamera(*scene);
        EXPECT_NE(camera, nullptr);
        return camera ? Vec2(camera->worldToScreenPoint(object(path).transform().position())) : Vec2(0.0f);
    }
    // A finger down on the object in one frame and up in the next (the finger puts the
    // run in touch mode, as a device finger does).
    void touchTap(const std::string& path, int finger = 0) {
        input().useMode(InputMode::Touch);
        const Vec2 p = screenPoint(path);
        input().touchDown(finger, p);
        frames(1);
        input().touchUp(finger, p);
        frames(1);
    }
    // In desktop mode, the pointer freed from its capture (Tab), as for the inventory.
    void freePointer() {
        input().useMode(InputMode::Desktop);
        if (game->pointerFreed() || !input().cursorLocked()) return;
        input().tapButton("Inventory");
        frames(1);
    }
    // The "Interact" button with the free mouse pointer over the object (desktop mode).
    void buttonTap(const std::string& path) {
        freePointer();
        input().setMousePosition(screenPoint(path));
        input().tapButton("Interact");
        frames(1);
    }
    // The end of a drag of item `id` with the free mouse pointer over the object.
    void drop(int id, const std::string& path) {
        freePointer();
        input().setMousePosition(screenPoint(path));
        interact->DropItemCheck(id);
        frames(1);
    }

    std::string tip() const { return object("UI/Tip").activeInHierarchy() ? game->m_TipText->text() : "(hidden)"; }
    // (item id, count) of every slot, in order.
    std::vector<std::pair<int, int>> held() const {
        std::vector<std::pair<int, int>> out;
        for (const Ref<Slot>& s : game->inventory->m_slots)
            if (s) out.emplace_back(s->m_itemID, s->m_itemCount);
        return out;
    }
    AutomaticDoor& door() const { return component<AutomaticDoor>("Door/Leaf"); }

    GameControll* game = nullptr;
    Interact* interact = nullptr;
    PlayerController* player = nullptr;
};

}  // namespace gloam::test
