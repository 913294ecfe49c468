#pragma once
// The opening lamp wave. Before its first frame it starts a routine that lights the level's
// 92 lamps (activates their lit forms) in seven groups half a second apart from 1.5 s on,
// hiding lamp 1's unlit form in the same tick as lamp 1 lights, and 10 s after the last
// group (14.5 s in) enables the TurnOffLights component found on GO, which throws the main
// lever off. Nothing here switches a lamp off again.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

namespace gloam {

class TurnOffLights;

// The lamp fields after the first: Foco2 ... Foco92, in numeric order.
#define GLOAM_FOCOS_2_TO_92(X) \
    X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) \
    X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) \
    X(35) X(36) X(37) X(38) X(39) X(40) X(41) X(42) X(43) X(44) X(45) X(46) X(47) X(48) X(49) X(50) \
    X(51) X(52) X(53) X(54) X(55) X(56) X(57) X(58) X(59) X(60) X(61) X(62) X(63) X(64) X(65) X(66) \
    X(67) X(68) X(69) X(70) X(71) X(72) X(73) X(74) X(75) X(76) X(77) X(78) X(79) X(80) X(81) X(82) \
    X(83) X(84) X(85) X(86) X(87) X(88) X(89) X(90) X(91) X(92)

class FirstTurnLightsON : public Component {
    GLOAM_COMPONENT(FirstTurnLightsON)
public:
    static constexpr int kLampCount = 92;
    // One group of the wave: the wait before it and its first and last lamp numbers.
    struct Group {
        float wait;
        int first;
        int last;
    };
    static constexpr Group kWave[] = {{1.5f, 1, 8}, {0.5f, 9, 20}, {0.5f, 21, 33}, {0.5f, 34, 53},
                                      {0.5f, 54, 69}, {0.5f, 70, 81}, {0.5f, 82, 92}};
    // From the last group to the hand-over to TurnOffLights.
    static constexpr float kHandOverWait = 10.0f;

    Ref<SceneObject> GO;

private:
    Ref<TurnOffLights> Script;

public:
    Ref<SceneObject> Foco1;
    Ref<SceneObject> Foco1_OFF;
#define GLOAM_DECLARE_FOCO(n) Ref<SceneObject> Foco##n;
    GLOAM_FOCOS_2_TO_92(GLOAM_DECLARE_FOCO)
#undef GLOAM_DECLARE_FOCO

    void awake() override;
    void start() override;

    // The lit form of lamp `number` (1 to 92).
    Ref<SceneObject>& foco(int number);

private:
    Routine LightWave();
};

}  // namespace gloam
