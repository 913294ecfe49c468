/*
 * Holds two tables, one of key names and one of controller button names, with two places per
 * action, and answers which actions a name does. Key names pass through canonical() before they
 * are looked up or stored; controller names are taken as given. Both assign() and load() keep a
 * name from filling two places, the first by swapping and the second by clearing or leaving out.
 * Only load() and save() touch the store, so a change made by assign() or resetDefaults() outlasts
 * the run only after save().
 */
#include "platform/input/InputBindings.h"

#include "platform/core/Log.h"
#include "platform/settings/SettingsStore.h"

#include <vector>

namespace gloam {
namespace {

using Action = InputBindings::Action;
using Device = InputBindings::Device;

// Indexed by Action, so the order must follow the enum. The spelling is also part of the store
// keys: after a rename, a binding saved under the old name is no longer found.
constexpr std::string_view kActionNames[] = {"MoveForward", "MoveBack", "MoveLeft", "MoveRight", "RunHold",
                                             "Run",         "Crouch",   "Interact", "Inventory", "Pause"};
static_assert(std::size(kActionNames) == InputBindings::kActions);

struct Default {
    std::string_view keys[InputBindings::kPlaces];
    std::string_view pads[InputBindings::kPlaces];
};
// In the order of Action. The left mouse button also uses (it is the pointer's press).
constexpr Default kDefaults[] = {
    {{"W", "Up"}, {"dpup", ""}},              // MoveForward
    {{"S", "Down"}, {"dpdown", ""}},          // MoveBack
    {{"A", "Left"}, {"dpleft", ""}},          // MoveLeft
    {{"D", "Right"}, {"dpright", ""}},        // MoveRight
    {{"Left Shift", ""}, {"leftshoulder", ""}},  // RunHold: runs while held
    {{"", ""}, {"leftstick", ""}},            // Run: toggles running, as the RUN button
    {{"C", "Left Ctrl"}, {"b", "rightstick"}},  // Crouch
    {{"E", ""}, {"a", ""}},                   // Interact
    {{"Tab", "I"}, {"", ""}},                 // Inventory: frees the pointer
    {{"P", ""}, {"start", ""}},               // Pause (Escape always pauses too)
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kDefaults) == InputBindings::kActions);

}  // namespace

std::string_view InputBindings::actionName(Action action) {
    const int i = static_cast<int>(action);
    return i >= 0 && i < kActions ? kActionNames[i] : std::string_view("?");
}

bool InputBindings::actionByName(std::string_view name, Action& out) {
    for (int i = 0; i < kActions; ++i)
        if (kActionNames[i] == name) {
            out = static_cast<Action>(i);
            return true;
        }
    return false;
}

// The reset also adds one, so a new object starts at version 1 and a reader that begins at 0 sees
// a change.
InputBindings::InputBindings() { resetDefaults(); }

void InputBindings::resetDefaults() {
    for (int a = 0; a < kActions; ++a)
        for (int p = 0; p < kPlaces; ++p) {
            m_keys[a][p] = kDefaults[a].keys[p];
            m_pads[a][p] = kDefaults[a].pads[p];
        }
    ++m_version;
}

InputBindings::Places& InputBindings::places(Action action, Device device) {
    return (device == Device::Key ? m_keys : m_pads)[static_cast<size_t>(action)];
}

const InputBindings::Places& InputBindings::places(Action action, Device device) const {
    return (device == Device::Key ? m_keys : m_pads)[static_cast<size_t>(action)];
}

// The view points into the table, so copy it if it must outlive the next change of that place.
std::string_view InputBindings::binding(Action action, Device device, int place) const {
    if (static_cast<int>(action) >= kActions || place < 0 || place >= kPlaces) return {};
    return places(action, device)[static_cast<size_t>(place)];
}

std::string_view InputBindings::canonical(std::string_view key) {
    if (key == "Right Shift") return "Left Shift";
    if (key == "Right Ctrl") return "Left Ctrl";
    if (key == "Right Alt") return "Left Alt";
    if (key == "Right GUI") return "Left GUI";
    if (key == "Keypad Enter") return "Return";
    return key;
}

bool InputBindings::reserved(Device device, std::string_view name) {
    if (device == Device::Pad) return false;
    return name == "Escape" || name == "F3" || name == "F11";
}

// An empty name must stop here, or it would match each empty place. With the defaults, "Right
// Ctrl" becomes "Left Ctrl", which Crouch (6) holds, so the result is 1 << 6 = 64.
uint32_t InputBindings::actionsOf(Device device, std::string_view name) const {
    if (name.empty()) return 0;
    if (device == Device::Key) name = canonical(name);
    uint32_t mask = 0;
    const auto& table = device == Device::Key ? m_keys : m_pads;
    for (int a = 0; a < kActions; ++a)
        for (const std::string& bound : table[static_cast<size_t>(a)])
            if (bound == name) mask |= 1u << a;
    return mask;
}

// Expects a canonical, non-empty name, which the callers ensure. With the default keys, an empty
// one would find the spare place of RunHold.
bool InputBindings::find(Device device, std::string_view name, Action& action, int& place) const {
    const auto& table = device == Device::Key ? m_keys : m_pads;
    for (int a = 0; a < kActions; ++a)
        for (int p = 0; p < kPlaces; ++p)
            if (table[static_cast<size_t>(a)][static_cast<size_t>(p)] == name) {
                action = static_cast<Action>(a);
                place = p;
                return true;
            }
    return false;
}

InputBindings::Assignment InputBindings::assign(Action action, Device device, int place, std::string_view name) {
    Assignment result;
    if (static_cast<int>(action) >= kActions || place < 0 || place >= kPlaces) {
        log::warn("input", "no binding place {} of action {}; nothing bound", place, static_cast<int>(action));
        return result;
    }
    if (device == Device::Key) name = canonical(name);
    if (reserved(device, name)) {
        log::warn("input", "\"{}\" cannot be bound; {} keeps its keys", name, actionName(action));
        return result;
    }
    std::string& slot = places(action, device)[static_cast<size_t>(place)];
    // Past this test the place does not hold the name, so a hit from find() below is a different
    // place, perhaps the other one of the same action.
    if (slot == name) return result;
    Action other = Action::Count;
    int otherPlace = 0;
    if (!name.empty() && find(device, name, other, otherPlace)) {
        std::string& otherSlot = places(other, device)[static_cast<size_t>(otherPlace)];
        // The old content must move out before the slot is overwritten. Binding "E" to the first
        // Crouch place of the defaults gives Interact "C"; binding it to the empty Run place
        // leaves Interact with no key.
        otherSlot = slot;
        result.swapped = true;
        result.otherAction = other;
        result.otherPlace = otherPlace;
        result.otherNow = otherSlot;
    }
    slot = name;
    result.changed = true;
    ++m_version;
    return result;
}

// Places count from 0 here and from 1 in the key: Crouch, Pad, place 1 gives "gloam.pad2.Crouch".
std::string InputBindings::storeKey(Action action, Device device, int place) {
    std::string key = "gloam.";
    key += device == Device::Key ? "key" : "pad";
    key += static_cast<char>('1' + place);
    key += '.';
    key += actionName(action);
    return key;
}

void InputBindings::load(const SettingsStore& store) {
    for (int a = 0; a < kActions; ++a)
        for (Device device : {Device::Key, Device::Pad})
            for (int p = 0; p < kPlaces; ++p) {
                const Action action = static_cast<Action>(a);
                const std::string key = storeKey(action, device, p);
                // A stored empty string is not the same as no entry: it goes on and empties the
                // place, while a missing entry leaves the place as it is.
                if (!store.hasKey(key)) continue;
                std::string name = store.getString(key);
                if (device == Device::Key) name = std::string(canonical(name));
                Action other = Action::Count;
                int otherPlace = 0;
                if (reserved(device, name)) {
                    log::warn("settings", "\"{}\" = \"{}\" cannot be bound; the place keeps \"{}\"", key, name,
                              binding(action, device, p));
                    continue;
                }
                if (!name.empty() && find(device, name, other, otherPlace) && (other != action || otherPlace != p)) {
                    // Stored places are read in order; one that repeats a name bound by a stored
                    // place before it loses, and a default place that holds it gives it up.
                    const std::string otherKey = storeKey(other, device, otherPlace);
                    // Say MoveForward is stored as "E", the default of Interact. If Interact has
                    // no entry, or one still to be read, its place is cleared and MoveForward
                    // takes "E". If Interact is stored as "E" too, its turn comes later, finds the
                    // earlier stored place and is left out, so it stays empty.
                    if (store.hasKey(otherKey) && (other < action || (other == action && otherPlace < p))) {
                        log::warn("settings", "\"{}\" = \"{}\" is bound already by \"{}\"; left out", key, name, otherKey);
                        continue;
                    }
                    places(other, device)[static_cast<size_t>(otherPlace)].clear();
                }
                places(action, device)[static_cast<size_t>(p)] = std::move(name);
            }
    ++m_version;
}

void InputBindings::save(SettingsStore& store) const {
    // Every place in one transaction: a killed process keeps all of them or none.
    std::vector<std::string> keys;
    std::vector<SettingsStore::Write> writes;
    keys.reserve(kActions * 2 * kPlaces);
    writes.reserve(kActions * 2 * kPlaces);
    for (int a = 0; a < kActions; ++a)
        for (Device device : {Device::Key, Device::Pad})
            for (int p = 0; p < kPlaces; ++p) {
                const Action action = static_cast<Action>(a);
                keys.push_back(storeKey(action, device, p));
                writes.push_back({{}, std::string(binding(action, device, p))});
            }
    // Filled in only now that the vector of strings has stopped growing, so no key can refer to a
    // string that has since moved.
    for (size_t i = 0; i < keys.size(); ++i) writes[i].key = keys[i];
    store.setBatch(writes);
}

}  // namespace gloam
