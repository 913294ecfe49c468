// The run time's display settings read from the store once, with their defaults and the
// repair of bad values, and the frame pacer's schedule on a clock the test turns.

#include "platform/app/DisplaySettings.h"
#include "platform/app/FramePacer.h"
#include "platform/core/Log.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace gloam {
namespace {

// Counts the matching lines still held in the log's recent list, which outlives a single test, so
// a caller after an exact number clears it first. A line with the fragment twice counts once.
int logLinesContaining(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log::recent())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

TEST(DisplaySettings, AnEmptyStoreKeepsTheFullResolutionSixtyFramesAndShadowsAsTheRendererSuits) {
    auto store = SettingsStore::openInMemory();
    const DisplaySettings s = DisplaySettings::read(*store);
    EXPECT_EQ(s.renderScale, 1.0f);
    EXPECT_EQ(s.frameCap, 60);
    // Reading does not know the renderer, so with nothing stored the quality stays empty. The
    // default comes separately from the renderer's name: off for llvmpipe, which draws on the CPU,
    // and low for a graphics chip.
    EXPECT_FALSE(s.shadowQuality.has_value());
    EXPECT_EQ(DisplaySettings::defaultShadowQualityFor("llvmpipe (LLVM 15.0.6, 256 bits)"), ShadowQuality::Off);
    EXPECT_EQ(DisplaySettings::defaultShadowQualityFor("Mali-G78"), ShadowQuality::Low);
}

TEST(DisplaySettings, StoredValuesAreUsedAndBadOnesRepairedWithALogLine) {
    // Each case fills a fresh store and names what read must return, with the number of log lines
    // it may cost. Shadows default to empty, so the scale and cap cases also check that the
    // quality stays unset.
    struct Case {
        const char* what;
        std::function<void(SettingsStore&)> store;
        float scale;
        int cap;
        int warnings;
        std::optional<ShadowQuality> shadows = std::nullopt;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A number out of range moves to the nearer bound: a scale of 0.01 becomes 0.25, a cap of -5
    // becomes 10 and 100000 becomes 1000. NaN has no nearer bound and gives the default 1. A cap
    // of 0 lies below 10 but is kept without a warning, as it means no cap.
    const std::vector<Case> cases = {
        {"three quarters, thirty frames",
         [](SettingsStore& s) {
             s.setFloat(DisplaySettings::kRenderScaleKey, 0.75f);
             s.setInt(DisplaySettings::kFrameCapKey, 30);
         },
         0.75f, 30, 0},
        {"no cap", [](SettingsStore& s) { s.setInt(DisplaySettings::kFrameCapKey, 0); }, 1.0f, 0, 0},
        {"too small a scale", [](SettingsStore& s) { s.setFloat(DisplaySettings::kRenderScaleKey, 0.01f); }, 0.25f, 60, 1},
        {"more than the window", [](SettingsStore& s) { s.setFloat(DisplaySettings::kRenderScaleKey, 2.0f); }, 1.0f, 60, 1},
        {"not a number", [nan](SettingsStore& s) { s.setFloat(DisplaySettings::kRenderScaleKey, nan); }, 1.0f, 60, 1},
        {"a negative cap", [](SettingsStore& s) { s.setInt(DisplaySettings::kFrameCapKey, -5); }, 1.0f, 10, 1},
        {"a cap beyond any screen", [](SettingsStore& s) { s.setInt(DisplaySettings::kFrameCapKey, 100000); }, 1.0f, 1000, 1},
        {"shadows off", [](SettingsStore& s) { s.setString(DisplaySettings::kShadowQualityKey, "off"); }, 1.0f, 60, 0,
         ShadowQuality::Off},
        {"high shadows", [](SettingsStore& s) { s.setString(DisplaySettings::kShadowQualityKey, "high"); }, 1.0f, 60, 0,
         ShadowQuality::High},
        {"no such quality", [](SettingsStore& s) { s.setString(DisplaySettings::kShadowQualityKey, "ultra"); }, 1.0f, 60, 1},
        {"a quality that is a number", [](SettingsStore& s) { s.setInt(DisplaySettings::kShadowQualityKey, 2); }, 1.0f, 60, 1},
    };
    for (const Case& c : cases) {
        auto store = SettingsStore::openInMemory();
        c.store(*store);
        // Cleared after the store is filled and before the read, so that only lines logged by the
        // read are counted.
        log::clearRecent();
        const DisplaySettings s = DisplaySettings::read(*store);
        EXPECT_EQ(s.renderScale, c.scale) << c.what;
        EXPECT_EQ(s.frameCap, c.cap) << c.what;
        EXPECT_EQ(s.shadowQuality, c.shadows) << c.what;
        EXPECT_EQ(logLinesContaining("gloam."), c.warnings) << c.what;
    }
}

// A clock that moves only when a frame "works" or the pacer sleeps.
struct FakeClock {
    FramePacer::Clock::time_point now{std::chrono::seconds(100)};
    std::vector<double> sleepsMs;
    // Both callbacks capture this, so the clock must outlive the pacer and stay where it is.
    // Sleeping records the length asked for and jumps exactly to the wake time, with no oversleep.
    FramePacer pacer(int fps) {
        return FramePacer(
            fps, [this] { return now; },
            [this](FramePacer::Clock::time_point until) {
                sleepsMs.push_back(std::chrono::duration<double, std::milli>(until - now).count());
                now = until;
            });
    }
    // The cast drops any fraction of a clock tick, so the tests compare with a small tolerance.
    void work(double ms) { now += std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<double, std::milli>(ms)); }
};

TEST(FramePacer, SleepsOutTheRestOfEachFrameAndNeverCatchesUpAfterALongOne) {
    FakeClock clock;
    FramePacer pacer = clock.pacer(50);  // 20 ms a frame
    const auto start = clock.now;
    // The first wait, at 5 ms, only sets the next end to 25. The second frame works until 10 and
    // sleeps 15; the third is due at 45, works until 37 and sleeps 8.
    for (double ms : {5.0, 5.0, 12.0}) {
        clock.work(ms);
        pacer.wait();
    }
    ASSERT_EQ(clock.sleepsMs.size(), 2u) << "the first frame sets the schedule";
    EXPECT_NEAR(clock.sleepsMs[0], 15.0, 1e-3);
    EXPECT_NEAR(clock.sleepsMs[1], 8.0, 1e-3);
    const double elapsedMs = std::chrono::duration<double, std::milli>(clock.now - start).count();
    EXPECT_NEAR(elapsedMs, 45.0, 1e-3) << "three frames of 20 ms, less the first one's unknown start";

    clock.sleepsMs.clear();
    // The clock goes from 45 to 115 ms although the frame was due at 65. The next end is then
    // counted from 115: work until 120 and sleep 15, until 135. Keeping the old schedule would
    // leave several ends already past and let frames run without a pause.
    clock.work(70);  // a stall
    pacer.wait();
    EXPECT_TRUE(clock.sleepsMs.empty()) << "a frame that ran long is followed at once";
    clock.work(5);
    pacer.wait();
    ASSERT_EQ(clock.sleepsMs.size(), 1u);
    EXPECT_NEAR(clock.sleepsMs[0], 15.0, 1e-3) << "and then a whole frame's share again, no burst";
}

// A window with vertical sync on a screen a little faster than the cap: each frame ends at
// a refresh, just short of its share. Sleeping out the difference would push the schedule
// later at every frame until a refresh is missed.
TEST(FramePacer, AFrameEndingJustShortOfItsShareIsNotHeld) {
    FakeClock clock;
    FramePacer pacer = clock.pacer(60);
    clock.work(1);
    pacer.wait();
    // A share is 16.667 ms, so each frame is about 0.067 ms short. Over 600 frames that adds up to
    // some 40 ms, which would show as a sleep if the pacer let it pile up.
    for (int i = 0; i < 600; ++i) {
        clock.work(16.6);
        pacer.wait();
    }
    EXPECT_TRUE(clock.sleepsMs.empty());
    clock.work(4);
    pacer.wait();
    ASSERT_EQ(clock.sleepsMs.size(), 1u) << "a frame well inside its share is still held";
    // The sleep of about 12.667 ms is a share less the 4 ms of work, so the schedule runs from the
    // last frame's real end.
    EXPECT_NEAR(clock.sleepsMs[0], 1000.0 / 60 - 4, 1e-3);
}

TEST(FramePacer, NoCapNeverSleeps) {
    FakeClock clock;
    // A rate of 0 means no cap. The frames of 1 ms are short enough that a usual cap would make
    // the pacer sleep.
    FramePacer pacer = clock.pacer(0);
    for (int i = 0; i < 5; ++i) {
        clock.work(1);
        pacer.wait();
    }
    EXPECT_TRUE(clock.sleepsMs.empty());
}

}  // namespace
}  // namespace gloam
