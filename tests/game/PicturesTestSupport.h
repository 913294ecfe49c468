#pragma once
// Additions to the game controller's test level for the pictures, the inventory, the tips,
// the security cameras and the spawner: scene-text edits that put components on the Game
// object and objects beside it, and templates kept in the run time's asset store (so no
// template file is needed).

#include "GameTestSupport.h"

#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Document.h"
#include "platform/scene/Template.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gloam::test {

// Adds a template built from the YAML of its object to the run time's assets.
inline void addTemplate(Runtime& runtime, const std::string& name, const std::string& objectYaml) {
    ParsedDocument doc = parseDocument(objectYaml, name + ".yaml");
    ASSERT_TRUE(doc.root) << (doc.errors.empty() ? "" : doc.errors[0].text());
    runtime.assets().add(std::make_unique<Template>(name, name + ".yaml", doc.root->clone()));
}

// Puts these component lines (each "      - Type: {...}\n") on the Game object, before its
// GameControll.
inline void addGameComponents(std::string& text, const std::string& lines) {
    const std::string anchor = "  - name: Game\n    components:\n";
    const size_t at = text.find(anchor);
    ASSERT_NE(at, std::string::npos) << "the test level has no Game object";
    text.insert(at + anchor.size(), lines);
}

// Field lines (each "          name: value\n") added to the Game object's GameControll.
inline void addGameControllFields(std::string& text, const std::string& lines) {
    const std::string anchor = "      - GameControll:\n";
    const size_t at = text.find(anchor);
    ASSERT_NE(at, std::string::npos) << "the test level has no GameControll";
    text.insert(at + anchor.size(), lines);
}

// Root objects (each "  - name: ...") appended after the test level's last object.
inline void addRootObjects(std::string& text, const std::string& objects) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += objects;
}

// Declarations of a scene-file section ("sprites", ...), put before the level's objects.
inline void addSection(std::string& text, const std::string& section, const std::string& items) {
    text.insert(0, section + ":\n" + items);
}

// A slot of the inventory: icon and count label, the label showing "?" until it is set.
inline constexpr const char* kSlotTemplate = R"(name: Slot
components:
  - UIRect
  - Slot: {m_icon: Icon, m_countText: Count}
children:
  - name: Icon
    components: [UIRect, Image]
  - name: Count
    components: [UIRect, {TextLabel: {text: "?"}}]
)";

// The item database of the tests: records at the positions of their ids; id 7 is missing.
inline constexpr const char* kInventoryComponents =
    "      - ItemsDatabase:\n"
    "          Items:\n"
    "            - {name: Eye pills, id: 0, m_itemIcon: PillsIcon}\n"
    "            - {name: Key, id: 1, m_itemIcon: KeyIcon}\n"
    "            - {name: Fuse, id: 2, m_itemIcon: FuseIcon}\n"
    "            - {name: Crowbar, id: 3, m_itemIcon: CrowbarIcon}\n"
    "      - Inventory: {m_slotsContent: HUD/Slots, m_slotPrefab: TestSlot, m_emptySprite: EmptyIcon}\n";

// The test level with an inventory beside the game controller.
inline void withInventory(Runtime& runtime) { addTemplate(runtime, "TestSlot", kSlotTemplate); }
inline void editWithInventory(std::string& text) {
    addSection(text, "sprites",
               "  - {name: PillsIcon, shape: Circle}\n  - {name: KeyIcon, shape: Ring}\n"
               "  - {name: FuseIcon, shape: Rect}\n  - {name: CrowbarIcon, shape: RoundedRect}\n"
               "  - {name: EmptyIcon, shape: Rect, color: [1, 1, 1, 0.2]}\n");
    addGameComponents(text, kInventoryComponents);
    addRootObjects(text, "  - name: HUD\n    components: [Canvas]\n    children:\n"
                         "      - {name: Slots, components: [UIRect]}\n");
}

// A field of any component, read through its registration (as the state dump reads it).
template <class T>
T stateOf(const Component& c, const char* field) {
    const FieldInfo* f = c.type().field(field);
    EXPECT_NE(f, nullptr) << field;
    return f ? *static_cast<const T*>(f->address(const_cast<Component*>(&c))) : T{};
}

// The one-shots sounding at points in the world: clip name and position, oldest first.
inline std::vector<std::pair<std::string, Vec3>> pointSounds(const Scene& scene) {
    std::vector<std::pair<std::string, Vec3>> out;
    for (const Voice& v : AudioWorld::of(scene)->voices())
        if (v.kind == VoiceKind::PointOneShot) out.emplace_back(v.clip->name(), v.position);
    return out;
}

// The test level after its opening: the cutscene dismissed, the player free and the chosen
// monsters out.
struct PlayingLevel : GameLevel {
    explicit PlayingLevel(const std::function<void(Runtime&)>& prepare = {},
                          const std::function<void(std::string&)>& edit = {})
        : GameLevel(prepare, edit) {
        if (!ready()) return;
        frames(1);
        game->SkipCutscene();
        seconds(1.1f);
    }
};

}  // namespace gloam::test
