#pragma once
// A countdown of seconds, shown in an optional text label and ending in a scene-bound
// event list:
//
//   - CountdownTimer:
//       startSeconds: 300          # where the countdown starts
//       speed: 1                   # seconds counted per second of game time
//       format: MinutesSeconds     # the label shows "5:00"; Seconds shows "300"
//       display: HUD/TimeLabel     # a TextLabel, optional
//       onTimeUp: [{target: Doors/Final, call: SetActive, arg: false}]
//
// Enabling the component starts it: before its first frame tick (once, the first time it
// is enabled on an active object) secondsLeft is set to startSeconds; from then on every
// frame tick lowers it by the scaled frame time times speed, so a paused game (time scale
// 0) stops it and a disabled timer holds its value. Game code may raise secondsLeft at any
// time; the countdown goes on from the raised value. When it reaches zero it stays at zero
// and onTimeUp runs once; raised above zero again, it counts again and runs onTimeUp again
// the next time it reaches zero. The label is rewritten only when its whole second changes.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/EventList.h"
#include "platform/scene/Registry.h"

namespace gloam {

class TextLabel;

enum class CountdownFormat { MinutesSeconds, Seconds };
GLOAM_ENUM_NAMES(CountdownFormat, {"MinutesSeconds", 0}, {"Seconds", 1})

class CountdownTimer : public Component {
    GLOAM_COMPONENT(CountdownTimer)
public:
    double startSeconds = 60.0;
    float speed = 1.0f;
    CountdownFormat format = CountdownFormat::MinutesSeconds;
    Ref<TextLabel> display;
    EventList onTimeUp;

    // Seconds left: set from startSeconds when the countdown starts, then counted down.
    double secondsLeft = 0.0;

    void start() override;
    void update() override;

    bool timeIsUp() const { return m_timeUp; }

private:
    void show();

    bool m_timeUp = false;  // onTimeUp has run for the current arrival at zero
    long long m_shown = -1;  // the whole second the label shows
};

}  // namespace gloam
