// The countdown timer: started by enabling it, counting scaled time from its start value,
// raised by game code, ending once at zero in its scene-bound event list.

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CountdownTimer.h"
#include "platform/ui/TextLabel.h"

#include <gtest/gtest.h>

namespace gloam {
namespace {

constexpr float kStep = 0.25f;  // exact in binary, so the seconds below are exact too

TEST(CountdownTimerTest, StartsWhenEnabledCountsScaledTimeMayBeRaisedAndEndsOnceAtZero) {
    Runtime runtime;
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(objects:
  - name: Timer
    components:
      - CountdownTimer:
          enabled: false
          startSeconds: 3
          display: Label
          onTimeUp: [{target: Door, call: SetActive, arg: false}]
  - name: Fast
    components:
      - CountdownTimer: {startSeconds: 90.5, speed: 2, format: Seconds, display: Label}
  - name: Label
    components: [TextLabel]
  - name: Door
)",
                                              "Level", &errors))
        << (errors.empty() ? "" : errors[0].text());
    Scene& s = *runtime.scene();
    auto* timer = s.findByPath("Timer")->getComponent<CountdownTimer>();
    auto* label = s.findByPath("Label")->getComponent<TextLabel>();
    auto* fast = s.findByPath("Fast")->getComponent<CountdownTimer>();
    SceneObject* door = s.findByPath("Door");
    runtime.step(kStep);
    EXPECT_DOUBLE_EQ(fast->secondsLeft, 90.0) << "speed 2 counts two seconds a second";
    EXPECT_EQ(label->text(), "90") << "Seconds shows whole seconds, rounded up";
    fast->display = nullptr;  // the label is the other timer's from here on

    // Time given before the countdown starts is lost: starting sets the start value.
    EXPECT_DOUBLE_EQ(timer->secondsLeft, 0.0);
    timer->secondsLeft += 60.0;
    runtime.step(kStep);
    EXPECT_DOUBLE_EQ(timer->secondsLeft, 60.0) << "a disabled timer does not count";
    timer->setEnabled(true);
    runtime.step(kStep);
    EXPECT_DOUBLE_EQ(timer->secondsLeft, 2.75);
    EXPECT_EQ(label->text(), "0:03");

    timer->secondsLeft += 60.0;
    runtime.step(kStep);
    EXPECT_DOUBLE_EQ(timer->secondsLeft, 62.5) << "it goes on from the raised value";
    EXPECT_EQ(label->text(), "1:03");

    runtime.setTimeScale(0);
    runtime.step(kStep);
    EXPECT_DOUBLE_EQ(timer->secondsLeft, 62.5) << "paused, it stands still";
    runtime.setTimeScale(1);

    timer->setEnabled(false);
    runtime.step(kStep);
    timer->setEnabled(true);
    runtime.step(kStep);
    EXPECT_DOUBLE_EQ(timer->secondsLeft, 62.25) << "enabled again, it goes on and does not start over";

    timer->secondsLeft = 0.3;
    runtime.step(kStep);
    EXPECT_TRUE(door->activeSelf());
    EXPECT_EQ(label->text(), "0:01");
    runtime.step(kStep);
    EXPECT_DOUBLE_EQ(timer->secondsLeft, 0.0) << "it stops at zero";
    EXPECT_FALSE(door->activeSelf()) << "the time-up event list ran";
    EXPECT_TRUE(timer->timeIsUp());
    EXPECT_EQ(label->text(), "0:00");

    door->setActive(true);
    runtime.step(kStep);
    EXPECT_TRUE(door->activeSelf()) << "time-up runs once for one arrival at zero";

    timer->secondsLeft += 0.25;
    runtime.step(kStep);
    EXPECT_FALSE(door->activeSelf()) << "raised and run out again, it is time-up again";
}

}  // namespace
}  // namespace gloam
