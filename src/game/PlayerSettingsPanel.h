#pragma once
// The rows of the settings panels that hold the settings of our own (PlayerSettings): the
// brightness and field-of-view sliders, the head-bob, invert-look and subtitles switches
// and the frame-cap slider over its choices. The menu's settings panel and the pause panel
// place the same rows, so every slider has the same range wherever it appears.
//
// Opening the rows shows the stored values. A change applies at once (the picture, the
// player's view, the subtitles) and is stored when the player has let the control rest a
// moment, when the rows close, or on Store (the panel's apply button).

#include "game/PlayerSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Slider;
class TextLabel;

class PlayerSettingsPanel : public Component {
    GLOAM_COMPONENT(PlayerSettingsPanel)
public:
    Ref<Slider> brightnessSlider;
    Ref<TextLabel> brightnessValue;
    Ref<Slider> fieldOfViewSlider;
    Ref<TextLabel> fieldOfViewValue;
    Ref<TextLabel> headBobValue;
    Ref<TextLabel> invertLookValue;
    Ref<TextLabel> subtitlesValue;
    // Over the places of PlayerSettings::kFrameCapChoices.
    Ref<Slider> frameCapSlider;
    Ref<TextLabel> frameCapValue;
    std::string onText = "ON";
    std::string offText = "OFF";
    std::string noFrameCapText = "NONE";
    // A change is stored once the controls have rested this long (seconds of real time).
    float storeDelay = 0.5f;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Bound to the sliders' onValueChanged.
    void ReadSliders();
    void ToggleHeadBob();
    void ToggleInvertLook();
    void ToggleSubtitles();
    // Stores whatever changed now.
    void Store();

    const PlayerSettings& values() const { return m_values; }

private:
    void changed();
    void showValues();
    // The slider ranges, the same in every panel.
    void setRanges();

    PlayerSettings m_values;
    bool m_dirty = false;
    double m_changedAt = 0;
};

}  // namespace gloam
