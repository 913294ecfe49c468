/*
 * Runs a capture cycle over a grid of labels. A click passes a cell number to Capture, which asks
 * the input system for the next press; update polls that request and hands over to finishCapture
 * once it no longer waits. The result goes through InputBindings, is saved to the settings, and
 * the labels are redrawn from the bindings rather than edited one by one. m_capturing ties the
 * steps together: it is -1 while no cell waits, and each way out of a wait resets it.
 */
#include "game/ControlsPage.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/Texts.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/TextLabel.h"

#include <cctype>

namespace gloam {
namespace {

using Action = InputBindings::Action;
using Device = InputBindings::Device;

// Indexed by column, so the order must agree with deviceOfColumn and placeOfColumn: keys before
// pad buttons, first place before second.
constexpr std::string_view kColumnNames[] = {"Key1", "Key2", "Pad1", "Pad2"};

const TextKey kPressKey("controls.pressKey", 1);
const TextKey kPressButton("controls.pressButton", 1);
const TextKey kMoved("controls.moved", 3);
const TextKey kHint("controls.hint");
const TextKey kNone("controls.none");
const TextKey kWaiting("controls.waiting");

Device deviceOfColumn(int column) { return column < 2 ? Device::Key : Device::Pad; }
// Column 3 is Pad2: 3 is not below 2, so the device is Pad, and 3 % 2 gives place 1.
int placeOfColumn(int column) { return column % 2; }

struct PadName {
    std::string_view sdl, shown;
};
constexpr PadName kPadNames[] = {
    {"a", "A"},           {"b", "B"},           {"x", "X"},           {"y", "Y"},
    {"back", "Back"},     {"guide", "Guide"},   {"start", "Start"},   {"leftstick", "L stick"},
    {"rightstick", "R stick"}, {"leftshoulder", "L shoulder"}, {"rightshoulder", "R shoulder"},
    {"dpup", "D-pad up"}, {"dpdown", "D-pad down"}, {"dpleft", "D-pad left"}, {"dpright", "D-pad right"},
};

}  // namespace

std::string ControlsPage::displayName(Device device, std::string_view name) {
    if (device == Device::Pad) {
        for (const PadName& p : kPadNames)
            if (p.sdl == name) return std::string(p.shown);
        // A button missing from the table is still shown, under the name the input system gives
        // it.
        return std::string(name);
    }
    if (name == "Left Shift") return "Shift";
    if (name == "Left Ctrl") return "Ctrl";
    if (name == "Left Alt") return "Alt";
    if (name == "Return") return "Enter";
    return std::string(name);
}

void ControlsPage::awake() {
    SceneObject* parent = rows.get();
    if (!parent) {
        log::warn("settings", "ControlsPage on '{}': no rows; nothing to show", sceneObject().path());
        return;
    }
    for (int a = 0; a < InputBindings::kActions; ++a) {
        const std::string_view action = InputBindings::actionName(static_cast<Action>(a));
        for (int c = 0; c < kColumns; ++c) {
            std::string path(action);
            path.append("/").append(kColumnNames[c]).append("/Label");
            Transform* cell = parent->transform().find(path);
            TextLabel* label = cell ? cell->sceneObject().getComponent<TextLabel>() : nullptr;
            if (!label) log::warn("settings", "ControlsPage on '{}': no label at '{}'", sceneObject().path(), path);
            // Row by row: action 1, column 2 lands in slot 1 * 4 + 2 = 6, the number its button
            // passes to Capture. A missing label is stored as null, which later code tests, so the
            // rest of the page still works.
            m_cellLabels[static_cast<size_t>(a * kColumns + c)] = label;
        }
    }
}

void ControlsPage::onEnable() {
    m_capturing = -1;
    showBindings();
    setNote(textOf(scene(), kHint));
}

void ControlsPage::onDisable() {
    // Closing the page while it waits gives the press back to the game.
    Input& in = runtime().input();
    if (m_capturing >= 0 && in.bindingCaptureState() != Input::BindingCapture::Idle) in.endBindingCapture();
    m_capturing = -1;
}

void ControlsPage::Capture(int cell) {
    // The number is authored on each button in the scene, so it is checked before it serves as an
    // index.
    if (cell < 0 || cell >= kCells) {
        log::warn("settings", "ControlsPage on '{}': no cell {} (0..{})", sceneObject().path(), cell, kCells - 1);
        return;
    }
    Input& in = runtime().input();
    // Another cell pressed while one waits takes the wait over.
    if (m_capturing >= 0) showBindings();
    m_capturing = cell;
    const int column = cell % kColumns;
    in.beginBindingCapture(deviceOfColumn(column));
    if (TextLabel* l = m_cellLabels[static_cast<size_t>(cell)].get()) l->setText(textOf(scene(), kWaiting));
    const TextKey& prompt = deviceOfColumn(column) == Device::Key ? kPressKey : kPressButton;
    // Cell 6 is action 6 / 4 = 1 in column 6 % 4 = 2, so the note asks for a controller button for
    // action 1.
    setNote(fillText(textOf(scene(), prompt), {actionLabel(static_cast<Action>(cell / kColumns))}));
}

void ControlsPage::update() {
    if (m_capturing < 0) return;
    const Input::BindingCapture state = runtime().input().bindingCaptureState();
    if (state == Input::BindingCapture::Waiting) return;
    finishCapture();
}

void ControlsPage::finishCapture() {
    Input& in = runtime().input();
    const int cell = m_capturing;
    // Copied and cleared up front, so that each return below leaves no cell waiting and update
    // goes quiet.
    m_capturing = -1;
    const int column = cell % kColumns;
    const Action action = static_cast<Action>(cell / kColumns);
    const Device device = deviceOfColumn(column);
    // An ending other than Taken, such as a cancel, leaves the bindings untouched; the redraw only
    // removes the waiting text.
    if (in.bindingCaptureState() != Input::BindingCapture::Taken) {
        in.endBindingCapture();
        showBindings();
        setNote(textOf(scene(), kHint));
        return;
    }
    // Copied before the capture is ended, because the name is still needed for the binding and for
    // the note.
    const std::string taken(in.bindingCaptured());
    in.endBindingCapture();
    InputBindings& bindings = in.bindings();
    const InputBindings::Assignment done = bindings.assign(action, device, placeOfColumn(column), taken);
    // An assignment that alters nothing causes no write to the settings.
    if (done.changed) bindings.save(runtime().settings());
    showBindings();
    if (!done.swapped) {
        setNote(textOf(scene(), kHint));
        return;
    }
    // If this place was empty when it took another action's key, that action is left with nothing,
    // and the note says so with the text for none.
    const std::string now =
        done.otherNow.empty() ? std::string(textOf(scene(), kNone)) : displayName(device, done.otherNow);
    setNote(fillText(textOf(scene(), kMoved), {displayName(device, taken), actionLabel(done.otherAction), now}));
}

void ControlsPage::ResetDefaults() {
    Input& in = runtime().input();
    // A running wait is dropped first, or its press would still be bound over the fresh defaults.
    if (m_capturing >= 0) in.endBindingCapture();
    m_capturing = -1;
    in.bindings().resetDefaults();
    in.bindings().save(runtime().settings());
    showBindings();
    setNote(textOf(scene(), kHint));
}

void ControlsPage::showBindings() {
    const InputBindings& bindings = runtime().input().bindings();
    for (int cell = 0; cell < kCells; ++cell) {
        TextLabel* label = m_cellLabels[static_cast<size_t>(cell)].get();
        if (!label) continue;
        const int column = cell % kColumns;
        const std::string_view name =
            bindings.binding(static_cast<Action>(cell / kColumns), deviceOfColumn(column), placeOfColumn(column));
        if (name.empty()) label->setText(textOf(scene(), kNone));
        else label->setText(displayName(deviceOfColumn(column), name));
    }
}

std::string ControlsPage::actionLabel(Action action) const {
    const auto i = static_cast<size_t>(action);
    // When the scene lists fewer labels than there are actions, the remaining ones show their
    // internal names.
    if (i < actionLabels.size()) return actionLabels[i];
    return std::string(InputBindings::actionName(action));
}

void ControlsPage::setNote(std::string_view text) {
    if (TextLabel* l = note.get()) l->setText(text);
}

GLOAM_COMPONENT_BEGIN(ControlsPage)
    t.field("rows", &ControlsPage::rows);
    t.field("note", &ControlsPage::note);
    t.field("actionLabels", &ControlsPage::actionLabels);
    t.state("m_capturing", &ControlsPage::m_capturing);
    t.op("Capture", &ControlsPage::Capture);
    t.op("ResetDefaults", &ControlsPage::ResetDefaults);
GLOAM_COMPONENT_END

}  // namespace gloam
