/*
 * Switches a numbered set of lights, a sound emitter and three glowing materials between dark and
 * lit. Both switches reach the lights through luz, which turns a number into a member by way of
 * the kLights table, and both end in setGlow. No on/off state is remembered here, so either switch
 * can come first or be repeated.
 */
#include "powerlevel/LightsOFF.h"

#include "platform/audio/SoundEmitter.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/scene/FieldCodecs.h"
#include "powerlevel/SceneAssets.h"

#include <cassert>

namespace gloam {
namespace {

using LightField = Ref<Light> LightsOFF::*;
// Pointers to members in number order: entry 0 is m_luz1 and entry 25 is m_luz26. Both luz and
// kLeftDark rely on this order. Too many entries would not compile, but too few would leave null
// member pointers at the end.
const LightField kLights[LightsOFF::kLightCount] = {&LightsOFF::m_luz1, &LightsOFF::m_luz2, &LightsOFF::m_luz3, &LightsOFF::m_luz4, &LightsOFF::m_luz5, &LightsOFF::m_luz6, &LightsOFF::m_luz7, &LightsOFF::m_luz8, &LightsOFF::m_luz9, &LightsOFF::m_luz10, &LightsOFF::m_luz11, &LightsOFF::m_luz12, &LightsOFF::m_luz13, &LightsOFF::m_luz14, &LightsOFF::m_luz15, &LightsOFF::m_luz16, &LightsOFF::m_luz17, &LightsOFF::m_luz18, &LightsOFF::m_luz19, &LightsOFF::m_luz20, &LightsOFF::m_luz21, &LightsOFF::m_luz22, &LightsOFF::m_luz23, &LightsOFF::m_luz24, &LightsOFF::m_luz25, &LightsOFF::m_luz26};

}  // namespace

// Turns a 1-based number into the field itself: luz(24) takes entry 23, m_luz24. The result is a
// reference to the member, so assigning to it changes the component.
Ref<Light>& LightsOFF::luz(int number) {
    // assert is compiled out when NDEBUG is defined, so callers must keep to the range themselves,
    // as both loops below do.
    assert(number >= 1 && number <= kLightCount);
    return this->*kLights[number - 1];
}

void LightsOFF::LightsOFFSystem() {
    for (int n = 1; n <= kLightCount; ++n) luz(n)->setEnabled(false);
    m_myaudioLuzRoja->setEnabled(false);
    m_myaudioLightsOFF->play();
    // Comes last, so if a material field is empty and this throws, the lights and sounds have
    // already been switched.
    setGlow(false);
}

void LightsOFF::LightsONSystem() {
    for (int n = 1; n <= kLightCount; ++n)
        if (n != kLeftDark) luz(n)->setEnabled(true);
    // Enabling the emitter restarts the red lamp's sound when it is set to play on enable.
    m_myaudioLuzRoja->setEnabled(true);
    setGlow(true);
}

void LightsOFF::setGlow(bool on) {
    // Each material travels with its field name so that requireMaterial can name the empty one.
    // They are handled in order: with m_MaterialLamp2 empty, the first material has already
    // changed and the third is not reached.
    for (auto [material, field] : {std::pair{m_MaterialLamp, "m_MaterialLamp"}, std::pair{m_MaterialLamp2, "m_MaterialLamp2"},
                                   std::pair{m_MaterialLamp3, "m_MaterialLamp3"}}) {
        Material& m = requireMaterial(material, field);
        if (on) m.enableKeyword("_EMISSION");
        else m.disableKeyword("_EMISSION");
    }
}

// Fields are registered one by one under string names, so a further light needs a line here as
// well as a member, a kLights entry and a higher kLightCount.
GLOAM_COMPONENT_BEGIN(LightsOFF)
    t.field("m_luz1", &LightsOFF::m_luz1);
    t.field("m_luz2", &LightsOFF::m_luz2);
    t.field("m_luz3", &LightsOFF::m_luz3);
    t.field("m_luz4", &LightsOFF::m_luz4);
    t.field("m_luz5", &LightsOFF::m_luz5);
    t.field("m_luz6", &LightsOFF::m_luz6);
    t.field("m_luz7", &LightsOFF::m_luz7);
    t.field("m_luz8", &LightsOFF::m_luz8);
    t.field("m_luz9", &LightsOFF::m_luz9);
    t.field("m_luz10", &LightsOFF::m_luz10);
    t.field("m_luz11", &LightsOFF::m_luz11);
    t.field("m_luz12", &LightsOFF::m_luz12);
    t.field("m_luz13", &LightsOFF::m_luz13);
    t.field("m_luz14", &LightsOFF::m_luz14);
    t.field("m_luz15", &LightsOFF::m_luz15);
    t.field("m_luz16", &LightsOFF::m_luz16);
    t.field("m_luz17", &LightsOFF::m_luz17);
    t.field("m_luz18", &LightsOFF::m_luz18);
    t.field("m_luz19", &LightsOFF::m_luz19);
    t.field("m_luz20", &LightsOFF::m_luz20);
    t.field("m_luz21", &LightsOFF::m_luz21);
    t.field("m_luz22", &LightsOFF::m_luz22);
    t.field("m_luz23", &LightsOFF::m_luz23);
    t.field("m_luz24", &LightsOFF::m_luz24);
    t.field("m_luz25", &LightsOFF::m_luz25);
    t.field("m_luz26", &LightsOFF::m_luz26);
    t.field("m_myaudioLightsOFF", &LightsOFF::m_myaudioLightsOFF);
    t.field("m_myaudioLuzRoja", &LightsOFF::m_myaudioLuzRoja);
    t.field("m_MaterialLamp", &LightsOFF::m_MaterialLamp);
    t.field("m_MaterialLamp2", &LightsOFF::m_MaterialLamp2);
    t.field("m_MaterialLamp3", &LightsOFF::m_MaterialLamp3);
    t.op("LightsOFFSystem", &LightsOFF::LightsOFFSystem);
    t.op("LightsONSystem", &LightsOFF::LightsONSystem);
GLOAM_COMPONENT_END

}  // namespace gloam
