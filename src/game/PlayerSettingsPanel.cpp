/*
 * Lets the player change a copy of the settings, which takes effect at once but is stored later.
 * Opening the panel loads the copy from the store and sets up the sliders and labels. A slider or
 * toggle then alters the copy and goes through changed, which applies it, marks it dirty and notes
 * the time. update writes it once no change has come for storeDelay seconds, and onDisable writes
 * what is still waiting. Sliders and labels may be absent; their rows are then skipped.
 */
#include "game/PlayerSettingsPanel.h"

#include "platform/core/Runtime.h"
#include "platform/render/Brightness.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

#include <fmt/format.h>

#include <cmath>

namespace gloam {

void PlayerSettingsPanel::setRanges() {
    if (Slider* s = brightnessSlider.get()) {
        s->minValue = Brightness::kMin;
        s->maxValue = Brightness::kMax;
        s->wholeNumbers = false;
    }
    if (Slider* s = fieldOfViewSlider.get()) {
        s->minValue = PlayerSettings::kMinFieldOfView;
        s->maxValue = PlayerSettings::kMaxFieldOfView;
        s->wholeNumbers = false;
    }
    // The slider moves over places in kFrameCapChoices, not over frame rates: five choices give
    // whole steps 0 to 4.
    if (Slider* s = frameCapSlider.get()) {
        s->minValue = 0;
        s->maxValue = static_cast<float>(PlayerSettings::kFrameCapChoices.size() - 1);
        s->wholeNumbers = true;
    }
}

void PlayerSettingsPanel::onEnable() {
    m_values = PlayerSettings::read(runtime().settings());
    m_dirty = false;
    // Ranges go in before the values, so that each slider takes its value against the right
    // limits.
    setRanges();
    // Without notifying: the sliders' own events would read the other sliders half set.
    if (Slider* s = brightnessSlider.get()) s->setValueWithoutNotify(m_values.brightness);
    if (Slider* s = fieldOfViewSlider.get()) s->setValueWithoutNotify(m_values.fieldOfView);
    if (Slider* s = frameCapSlider.get())
        s->setValueWithoutNotify(static_cast<float>(PlayerSettings::frameCapChoice(m_values.frameCap)));
    showValues();
}

// Without this, a change made less than storeDelay before the panel closes would be lost, as the
// next onEnable reads the store afresh.
void PlayerSettingsPanel::onDisable() { Store(); }

void PlayerSettingsPanel::update() {
    if (m_dirty && runtime().time().unscaledTime - m_changedAt >= storeDelay) Store();
}

void PlayerSettingsPanel::ReadSliders() {
    if (const Slider* s = brightnessSlider.get()) m_values.brightness = Brightness::usable(s->value());
    if (const Slider* s = fieldOfViewSlider.get()) m_values.fieldOfView = PlayerSettings::usableFieldOfView(s->value());
    if (const Slider* s = frameCapSlider.get()) {
        // Place 3 gives 144 and place 4 gives 0, no cap. A negative value turns into a huge size_t
        // and fails the range check, leaving the cap as it was.
        const auto place = static_cast<size_t>(std::lround(s->value()));
        if (place < PlayerSettings::kFrameCapChoices.size()) m_values.frameCap = PlayerSettings::kFrameCapChoices[place];
    }
    changed();
}

void PlayerSettingsPanel::ToggleHeadBob() {
    m_values.headBob = !m_values.headBob;
    changed();
}

void PlayerSettingsPanel::ToggleInvertLook() {
    m_values.invertLook = !m_values.invertLook;
    changed();
}

void PlayerSettingsPanel::ToggleSubtitles() {
    m_values.subtitles = !m_values.subtitles;
    changed();
}

void PlayerSettingsPanel::Store() {
    if (!m_dirty) return;
    m_values.write(runtime().settings());
    m_dirty = false;
}

// Applies the whole record, so the player sees a change before it is stored. Each call restarts
// the wait in update.
void PlayerSettingsPanel::changed() {
    m_values.apply(runtime(), scene());
    m_dirty = true;
    m_changedAt = runtime().time().unscaledTime;
    showValues();
}

void PlayerSettingsPanel::showValues() {
    // Built only when a value changes or the rows open, never per frame.
    if (TextLabel* l = brightnessValue.get()) l->setText(fmt::format("{:.2f}", m_values.brightness));
    // The rounding is for the label alone: 72.6 shows as 73 and is stored as 72.6.
    if (TextLabel* l = fieldOfViewValue.get()) l->setNumber(std::lround(m_values.fieldOfView));
    if (TextLabel* l = headBobValue.get()) l->setText(m_values.headBob ? onText : offText);
    if (TextLabel* l = invertLookValue.get()) l->setText(m_values.invertLook ? onText : offText);
    if (TextLabel* l = subtitlesValue.get()) l->setText(m_values.subtitles ? onText : offText);
    if (TextLabel* l = frameCapValue.get()) {
        if (m_values.frameCap == 0) l->setText(noFrameCapText);
        else l->setNumber(m_values.frameCap);
    }
}

GLOAM_COMPONENT_BEGIN(PlayerSettingsPanel)
    t.field("brightnessSlider", &PlayerSettingsPanel::brightnessSlider);
    t.field("brightnessValue", &PlayerSettingsPanel::brightnessValue);
    t.field("fieldOfViewSlider", &PlayerSettingsPanel::fieldOfViewSlider);
    t.field("fieldOfViewValue", &PlayerSettingsPanel::fieldOfViewValue);
    t.field("headBobValue", &PlayerSettingsPanel::headBobValue);
    t.field("invertLookValue", &PlayerSettingsPanel::invertLookValue);
    t.field("subtitlesValue", &PlayerSettingsPanel::subtitlesValue);
    t.field("frameCapSlider", &PlayerSettingsPanel::frameCapSlider);
    t.field("frameCapValue", &PlayerSettingsPanel::frameCapValue);
    t.field("onText", &PlayerSettingsPanel::onText);
    t.field("offText", &PlayerSettingsPanel::offText);
    t.field("noFrameCapText", &PlayerSettingsPanel::noFrameCapText);
    t.field("storeDelay", &PlayerSettingsPanel::storeDelay);
    t.state("m_dirty", &PlayerSettingsPanel::m_dirty);
    t.op("ReadSliders", &PlayerSettingsPanel::ReadSliders);
    t.op("ToggleHeadBob", &PlayerSettingsPanel::ToggleHeadBob);
    t.op("ToggleInvertLook", &PlayerSettingsPanel::ToggleInvertLook);
    t.op("ToggleSubtitles", &PlayerSettingsPanel::ToggleSubtitles);
    t.op("Store", &PlayerSettingsPanel::Store);
GLOAM_COMPONENT_END

}  // namespace gloam
