#pragma once
// The Controls page of the settings: every action of play with its two keys and two
// controller buttons, each a button that, pressed, waits for the next key (or controller
// button) and binds it there. Escape (or the controller's Back) cancels the wait, Delete
// empties the place. A key that is bound elsewhere already moves here and the place it
// left takes what this one held, and the note line says so. Every change is stored at
// once and does what it says at the next press.
//
// The page's rows are named after the actions (InputBindings::actionName) and hold four
// buttons named Key1, Key2, Pad1 and Pad2, each with a Label; a button's click calls
// Capture with its cell: the action's number times 4 plus the button's (0 to 3).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/InputBindings.h"
#include "platform/scene/Registry.h"

#include <array>
#include <string>
#include <string_view>

namespace gloam {

class TextLabel;

class ControlsPage : public Component {
    GLOAM_COMPONENT(ControlsPage)
public:
    // The object whose children are the rows.
    Ref<SceneObject> rows;
    // The line under the rows: what to do, and what a change moved (texts controls.*).
    Ref<TextLabel> note;
    // The actions' names as the page shows them, in the order of InputBindings::Action.
    std::vector<std::string> actionLabels;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Starts waiting for the press that goes into this cell.
    void Capture(int cell);
    void ResetDefaults();

    // What a key or controller button is called on the page ("Left Shift" is "Shift").
    static std::string displayName(InputBindings::Device device, std::string_view name);

private:
    static constexpr int kColumns = 4;
    static constexpr int kCells = InputBindings::kActions * kColumns;

    void finishCapture();
    void showBindings();
    std::string actionLabel(InputBindings::Action action) const;
    void setNote(std::string_view text);

    std::array<Ref<TextLabel>, kCells> m_cellLabels;
    int m_capturing = -1;  // the cell waiting for a press, or -1
};

}  // namespace gloam
