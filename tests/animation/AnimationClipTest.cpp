/*
 * Checks clip timing without a scene first, then clip declarations read from scene text. One small
 * clip with three events serves the timing tests: passEvents reports which events a step meets and
 * the time reached, while localTime and track sampling turn a playing time into a pose. The last
 * test loads declarations through a Runtime and checks both the defaults and the error messages.
 */
#include "platform/animation/AnimationClip.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {
namespace {

// A clip of length 1 with events at its start, middle and end.
AnimationClip markedClip() {
    // The events are added out of time order on purpose of the check: the expected lists below
    // follow playback order, not the order of adding.
    AnimationClip clip("Marked");
    clip.length = 1.0f;
    clip.addEvent(1.0f, "end");
    clip.addEvent(0.0f, "start");
    clip.addEvent(0.5f, "mid");
    return clip;
}

// Joins the event names with single spaces, so a whole pass compares as one string; no events
// gives an empty string.
std::string names(const std::vector<const ClipEvent*>& events) {
    std::string s;
    for (const ClipEvent* e : events) s += (s.empty() ? "" : " ") + e->name;
    return s;
}

TEST(AnimationClipTest, EventsAreMetOncePerPassInPlaybackOrder) {
    const AnimationClip clip = markedClip();
    // Going forward, a step includes its starting time but leaves out an event at its stopping
    // time: 0 to 0.5 meets only start, and mid falls to the step from 0.5. The clip's end is the
    // exception, met by the step that arrives there. The reached time is clamped for Once and
    // Clamp, but runs on past the length for Loop and PingPong.
    struct Case {
        WrapMode wrap;
        double from, to;
        const char* events;
        double reached;
    } cases[] = {
        {WrapMode::Once, 0.0, 0.5, "start", 0.5},
        {WrapMode::Once, 0.5, 3.0, "mid end", 1.0},  // the end it stops at counts as met
        {WrapMode::Once, 1.0, 2.0, "", 1.0},         // held at the end: nothing again
        {WrapMode::Clamp, 0.25, 1.0, "mid end", 1.0},
        {WrapMode::Once, 0.75, -1.0, "mid start", 0.0},  // backwards
        {WrapMode::Loop, 0.75, 2.25, "end start mid end start", 2.25},
        {WrapMode::Loop, 0.5, 1.0, "mid end", 1.0},  // a frame ending on the wrap still meets the end
        {WrapMode::Loop, 1.0, 1.25, "start", 1.25},  // and the next one the start
        {WrapMode::Loop, 0.25, -0.25, "start end", -0.25},
        {WrapMode::PingPong, 0.75, 2.25, "end mid start", 2.25},  // turns meet each end once
        {WrapMode::PingPong, 1.6, 3.5, "start mid end", 3.5},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so that events from one case cannot show up in the next.
        std::vector<const ClipEvent*> met;
        const double reached = passEvents(clip, c.wrap, c.from, c.to, met);
        EXPECT_EQ(names(met), c.events) << "wrap " << static_cast<int>(c.wrap) << " from " << c.from << " to " << c.to;
        EXPECT_DOUBLE_EQ(reached, c.reached);
    }
}

TEST(AnimationClipTest, FramesThatCutTimeDifferentlyMeetTheSameEvents) {
    const AnimationClip clip = markedClip();
    // Frame times of 0.1, 0.3 and 0.7 do not divide the clip evenly, so rounding near an event
    // would show up as a missing or doubled name.
    for (double dt : {0.125, 0.1, 0.3, 0.7}) {
        std::vector<const ClipEvent*> met;
        // Each call starts from the time the last one returned. Up to 2.5 that makes two full
        // passes and a third start; mid at 2.5 is left out, because the last step stops there.
        double t = 0;
        while (t < 2.5 - 1e-9) t = passEvents(clip, WrapMode::Loop, t, std::min(2.5, t + dt), met);
        EXPECT_EQ(names(met), "start mid end start mid end start") << "frame time " << dt;
    }
    // Ten million passes in one step would give some thirty million events; the limit checked is
    // 64 times the clip's three events, or 192.
    std::vector<const ClipEvent*> met;
    passEvents(clip, WrapMode::Loop, 0.0, 1e7, met);
    EXPECT_LE(met.size(), 64u * 3u) << "a huge step reports a bounded number of events";
}

TEST(AnimationClipTest, ClipTimeWrapsAndTracksInterpolate) {
    AnimationClip clip = markedClip();
    struct Case {
        WrapMode wrap;
        double playing;
        float local;
    } times[] = {{WrapMode::Loop, 2.25, 0.25f}, {WrapMode::PingPong, 1.25, 0.75f}, {WrapMode::PingPong, 2.25, 0.25f},
                 {WrapMode::Once, 5.0, 1.0f},   {WrapMode::Clamp, -1.0, 0.0f},       {WrapMode::Loop, -0.25, 0.75f}};
    // PingPong runs back on its second pass, so 1.25 becomes 2 - 1.25 = 0.75. Loop wraps negative
    // times upwards, so -0.25 becomes 0.75.
    for (const Case& c : times) EXPECT_FLOAT_EQ(clip.localTime(c.playing, c.wrap), c.local) << c.playing;

    AnimationTrack position;
    // Time 0.75 lies halfway between the keys and gives half of the second value. Before the first
    // key and after the last one, the nearest key's value holds.
    position.keys = {{0.5f, {0, 0, 0}}, {1.0f, {2, 4, -2}}};
    AnimationTrack active;
    active.property = AnimatedProperty::Active;
    active.width = 1;
    // An active track steps instead of blending: at 0.49 it still gives 0, where a blend would
    // give 0.98.
    active.keys = {{0.0f, {0}}, {0.5f, {1}}};
    struct Sample {
        const AnimationTrack& track;
        float time;
        float expect[3];
    } samples[] = {{position, 0.0f, {0, 0, 0}},   {position, 0.75f, {1, 2, -1}}, {position, 3.0f, {2, 4, -2}},
                   {active, 0.49f, {0, 0, 0}},    {active, 0.5f, {1, 0, 0}}};
    for (const Sample& s : samples) {
        // Room for four channels, the most a colour with alpha needs; only the track's own width
        // is compared.
        float v[4];
        s.track.sample(s.time, v);
        for (int i = 0; i < s.track.width; ++i) EXPECT_FLOAT_EQ(v[i], s.expect[i]) << "at " << s.time;
    }
}

TEST(AnimationClipTest, ScenesDeclareClipsAndBadOnesAreRefusedWithWhereAndWhat) {
    Runtime runtime;
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(animations:
  - name: Bob
    wrap: pingpong
    tracks:
      - {path: "", property: position, keys: [[0, 0, 1, 0], [0.4, 0, 1.1, 0]]}
      - {path: Lamp, property: color, keys: [[0, 1, 1, 1]]}
    events:
      - {time: 0.6, name: FootStep}
objects: []
)", "Clips", &errors));
    // The last key is at 0.4 and the event at 0.6, so the default length has to come from the
    // later of the two.
    const AnimationClip* bob = runtime.assets().find<AnimationClip>("Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->wrap, WrapMode::PingPong);
    EXPECT_FLOAT_EQ(bob->length, 0.6f) << "the length defaults to the last key or event";
    ASSERT_EQ(bob->tracks.size(), 2u);
    EXPECT_EQ(bob->tracks[1].path, "Lamp");
    EXPECT_EQ(bob->tracks[1].width, 3) << "a colour track may leave alpha alone";

    struct Case {
        const char* declaration;
        const char* message;
    } cases[] = {
        {"{name: A, tracks: [{property: position, keys: [[1, 0, 0, 0], [0.5, 0, 0, 0]]}]}", "do not go back"},
        {"{name: A, tracks: [{property: scale, keys: [[0, 1, 1]]}]}", "a scale key is [time, x, y, z]"},
        {"{name: A, tracks: [{property: size, keys: [[0, 1]]}]}", "a track needs a property"},
        {"{name: A, wrap: loop}", "clip 'A' repeats, so it needs a length above 0"},
        {"{name: A, wrap: sideways, length: 1}", "expected a wrap mode (once, loop, pingpong, clamp)"},
        {"{name: A, length: 1, events: [{time: 2, name: X}]}", "clip 'A' has an event after its length"},
        {"{name: A, length: 1, speed: 2}", "an animation clip has no key 'speed'"},
    };
    for (const Case& c : cases) {
        // Clearing makes errors[0] belong to this declaration and not to an earlier one.
        errors.clear();
        // The declaration sits on the second line of the text, which is the line the error's mark
        // must name.
        const std::string text = std::string("animations:\n  - ") + c.declaration + "\nobjects: []\n";
        EXPECT_FALSE(runtime.scenes().loadFromText(text, "Bad", &errors)) << c.declaration;
        ASSERT_FALSE(errors.empty()) << c.declaration;
        EXPECT_NE(errors[0].text().find(c.message), std::string::npos) << errors[0].text();
        EXPECT_EQ(errors[0].mark.line, 2) << errors[0].text();
    }
}

}  // namespace
}  // namespace gloam::test
