/*
 * Counts secondsLeft down by frame time and runs onTimeUp on arrival at zero. The value is loaded
 * in start; update lowers it, refreshes the label through show and then runs the event, with
 * m_timeUp limiting it to one run per arrival. Since secondsLeft is public, update checks it
 * afresh on each tick.
 */
#include "platform/ui/CountdownTimer.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gloam {

void CountdownTimer::start() {
    if (startSeconds < 0) {
        log::warn("ui", "CountdownTimer on '{}': startSeconds {} is below 0; it starts at 0", sceneObject().path(),
                  startSeconds);
    }
    // This only warns: speed keeps its value, and update counts at rate 0 for as long as it is
    // unusable.
    if (!(speed >= 0) || !std::isfinite(speed))
        log::warn("ui", "CountdownTimer on '{}': speed {} is not a number of 0 or more; it stands still",
                  sceneObject().path(), speed);
    // NaN fails the comparison, so it starts at 0 too.
    secondsLeft = startSeconds > 0 ? startSeconds : 0.0;
    m_timeUp = false;
    show();
}

void CountdownTimer::update() {
    if (!std::isfinite(secondsLeft)) {
        log::warn("ui", "CountdownTimer on '{}': secondsLeft is not a number; the time is up", sceneObject().path());
        secondsLeft = 0;
    }
    if (secondsLeft > 0) {
        // Time above zero re-arms the event, whether it came from start or from code that raised
        // secondsLeft.
        m_timeUp = false;
        const double rate = std::isfinite(speed) && speed > 0 ? speed : 0.0;
        secondsLeft -= static_cast<double>(runtime().time().deltaTime) * rate;
        if (secondsLeft < 0) secondsLeft = 0;
    }
    show();
    // The label is already written and m_timeUp set when the listeners run. A countdown that
    // starts at 0 gets here on its first update.
    if (secondsLeft <= 0 && !m_timeUp) {
        m_timeUp = true;
        onTimeUp.invoke();
    }
}

void CountdownTimer::show() {
    TextLabel* label = display.get();
    if (!label) return;
    // Whole seconds rounded up: "0:00" only once the time is up.
    const long long whole = static_cast<long long>(std::ceil(std::max(secondsLeft, 0.0)));
    // The initial -1 matches no real count, so the first call that has a label writes it.
    if (whole == m_shown) return;
    m_shown = whole;
    char text[32];
    char* end = text;
    if (format == CountdownFormat::Seconds) {
        end = std::to_chars(text, text + sizeof text, whole).ptr;
    } else {
        // Three bytes are held back for the colon and two digits: 65 gives 1 minute and 5 seconds,
        // "1:05". Minutes are not capped, so 3600 shows "60:00".
        end = std::to_chars(text, text + sizeof text - 3, whole / 60).ptr;
        const int seconds = static_cast<int>(whole % 60);
        *end++ = ':';
        *end++ = static_cast<char>('0' + seconds / 10);
        *end++ = static_cast<char>('0' + seconds % 10);
    }
    label->setText(std::string_view(text, static_cast<size_t>(end - text)));
}

GLOAM_COMPONENT_BEGIN(CountdownTimer)
    t.field("startSeconds", &CountdownTimer::startSeconds);
    t.field("speed", &CountdownTimer::speed);
    t.field("format", &CountdownTimer::format);
    t.field("display", &CountdownTimer::display);
    t.field("onTimeUp", &CountdownTimer::onTimeUp);
    t.state("secondsLeft", &CountdownTimer::secondsLeft);
    t.state("m_timeUp", &CountdownTimer::m_timeUp);
GLOAM_COMPONENT_END

}  // namespace gloam
