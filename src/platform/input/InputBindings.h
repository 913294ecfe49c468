#pragma once
// The keys and game-controller buttons that do the player's actions in play, which the
// player may change (a Controls page). Each action has two key places and two controller
// places; a place may be empty. The interface's own keys (the arrows, Enter, Space and E to
// press, Escape and Backspace to go back) and Escape as pause stay as they are, so the way
// back out of a menu can never be bound away.
//
// Kept in the settings store under keys of the run time's own, one a place:
//   "gloam.key1.<Action>", "gloam.key2.<Action>", "gloam.pad1.<Action>", "gloam.pad2.<Action>"
// (string: the key's name as SDL gives it, a controller button's as SDL names it, or ""
// for an empty place). A place without a stored value keeps its default.
//
// Keys by SDL's names ("W", "Left Shift", "Space"); the left and right Shift, Ctrl, Alt and
// the two Enter keys count as one key each, under the left one's name ("Return" for Enter).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gloam {

class SettingsStore;

class InputBindings {
public:
    enum class Action : uint8_t {
        MoveForward, MoveBack, MoveLeft, MoveRight, RunHold, Run, Crouch, Interact, Inventory, Pause, Count
    };
    static constexpr int kActions = static_cast<int>(Action::Count);
    enum class Device : uint8_t { Key, Pad };
    static constexpr int kPlaces = 2;

    // The action's name as the store keys and scene files spell it ("MoveForward"), and back
    // (false for an unknown name).
    static std::string_view actionName(Action action);
    static bool actionByName(std::string_view name, Action& out);

    InputBindings();

    // The name in a place; empty when the place is empty.
    std::string_view binding(Action action, Device device, int place) const;
    // Bit (1 << action) set for every action that this key or controller button does.
    uint32_t actionsOf(Device device, std::string_view name) const;

    // What assign did besides filling the place.
    struct Assignment {
        bool changed = false;
        // The name was in another place already: that place now holds what this one held
        // (possibly nothing), so no name ever does two actions.
        bool swapped = false;
        Action otherAction = Action::Count;
        int otherPlace = 0;
        std::string otherNow;  // what the other place holds now
    };
    // Puts `name` into the place (an empty name empties it). Refuses, with a log line, a
    // place that does not exist and a key the player may not bind (reserved()).
    Assignment assign(Action action, Device device, int place, std::string_view name);
    void resetDefaults();

    // Keys that cannot be bound: Escape (pause, and the way back), F3 and F11 (the window's).
    static bool reserved(Device device, std::string_view name);
    // The one name a key goes by here ("Right Shift" -> "Left Shift", "Keypad Enter" -> "Return").
    static std::string_view canonical(std::string_view keyName);

    // Every change adds one, so a reader can tell that the bindings changed since it looked.
    uint32_t version() const { return m_version; }

    // The stored places over the defaults. A stored name that cannot be bound, or one that
    // is already bound elsewhere, is left out with a log line.
    void load(const SettingsStore& store);
    // Writes every place, in one transaction.
    void save(SettingsStore& store) const;
    // The store key of a place ("gloam.key1.MoveForward").
    static std::string storeKey(Action action, Device device, int place);

private:
    using Places = std::array<std::string, kPlaces>;
    Places& places(Action action, Device device);
    const Places& places(Action action, Device device) const;
    // Where the name is bound now; false when nowhere.
    bool find(Device device, std::string_view name, Action& action, int& place) const;

    std::array<Places, kActions> m_keys;
    std::array<Places, kActions> m_pads;
    uint32_t m_version = 0;
};

}  // namespace gloam
