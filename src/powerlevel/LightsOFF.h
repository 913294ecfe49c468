#pragma once
// The level's light system: 26 lights, the red lamp's sound and three lamp materials.
// LightsOFFSystem switches all 26 lights off, stops the red lamp's sound, plays the
// power-off sound and puts out the three materials' glow. LightsONSystem brings back 25 of
// the lights (m_luz24 keeps its state, so after an off switch it stays dark), the red lamp's
// sound and the glow, without a sound. The lights are switched as components; their objects
// keep their own state.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Light;
class Material;
class SoundEmitter;

class LightsOFF : public Component {
    GLOAM_COMPONENT(LightsOFF)
public:
    static constexpr int kLightCount = 26;
    // The one light the on switch leaves as it is.
    static constexpr int kLeftDark = 24;

    Ref<Light> m_luz1;
    Ref<Light> m_luz2;
    Ref<Light> m_luz3;
    Ref<Light> m_luz4;
    Ref<Light> m_luz5;
    Ref<Light> m_luz6;
    Ref<Light> m_luz7;
    Ref<Light> m_luz8;
    Ref<Light> m_luz9;
    Ref<Light> m_luz10;
    Ref<Light> m_luz11;
    Ref<Light> m_luz12;
    Ref<Light> m_luz13;
    Ref<Light> m_luz14;
    Ref<Light> m_luz15;
    Ref<Light> m_luz16;
    Ref<Light> m_luz17;
    Ref<Light> m_luz18;
    Ref<Light> m_luz19;
    Ref<Light> m_luz20;
    Ref<Light> m_luz21;
    Ref<Light> m_luz22;
    Ref<Light> m_luz23;
    Ref<Light> m_luz24;
    Ref<Light> m_luz25;
    Ref<Light> m_luz26;
    Ref<SoundEmitter> m_myaudioLightsOFF;
    Ref<SoundEmitter> m_myaudioLuzRoja;
    Material* m_MaterialLamp = nullptr;
    Material* m_MaterialLamp2 = nullptr;
    Material* m_MaterialLamp3 = nullptr;

    void LightsOFFSystem();
    void LightsONSystem();

    // Light `number` of the system (1 to 26).
    Ref<Light>& luz(int number);

private:
    void setGlow(bool on);
};

}  // namespace gloam
