/*
 * Checks how the text of a scene becomes sound clips. One test loads well-formed text through a
 * Runtime's scene manager and follows each emitter to the clip it was given; the other loads bad
 * declarations and reads the collected errors. Clips under `sounds:` are declared by length or by
 * synth, while a `synth/` name in an emitter needs no declaration.
 */
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gloam::test {
namespace {

// Joins the errors one to a line, so a failed load shows every reason in the assertion's message.
std::string joined(const std::vector<DocError>& errors) {
    std::string s;
    for (const DocError& e : errors) s += e.text() + "\n";
    return s;
}

TEST(SoundClipTest, ScenesDeclareClipsByLengthOrSynthesisAndNameBuiltInSounds) {
    Runtime runtime;
    std::vector<DocError> errors;
    ASSERT_TRUE(runtime.scenes().loadFromText(R"(sounds:
  - {name: Announcement, length: 4.5}
  - {name: HeavyDoor, synth: door_open, pitch: 0.8, seed: 3, sampleRate: 44100}
objects:
  - name: Speaker
    components:
      - SoundEmitter: {clip: Announcement, volume: 0.7, loop: true}
  - name: Door
    components:
      - SoundEmitter: {clip: HeavyDoor}
  - name: Player
    components:
      - SoundEmitter: {clip: synth/footstep2}
)", "Sounds", &errors)) << joined(errors);

    Scene& scene = *runtime.scene();
    const SoundEmitter* speaker = scene.findObject("Speaker")->getComponent<SoundEmitter>();
    ASSERT_NE(speaker->clip(), nullptr);
    EXPECT_EQ(speaker->clip()->name(), "Announcement");
    EXPECT_FLOAT_EQ(speaker->clip()->length(), 4.5f);
    EXPECT_TRUE(speaker->clip()->samples().empty()) << "a clip by length keeps time without samples";
    EXPECT_FLOAT_EQ(speaker->volume(), 0.7f);
    EXPECT_TRUE(speaker->loop);

    const SoundClip* door = scene.findObject("Door")->getComponent<SoundEmitter>()->clip();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->synthName(), "door_open");
    EXPECT_EQ(door->sampleRate(), 44100);
    // Must come before the call to samples() below, which is what renders them.
    EXPECT_FALSE(door->samplesReady()) << "nothing is rendered until the samples are asked for";
    // Adding 0.5 before the cast rounds to the nearest whole sample instead of cutting down:
    // 1000.7 becomes 1201.2 with 200.5 added, but 1001.2 with 0.5, and so 1001.
    EXPECT_EQ(door->samples().size(), static_cast<size_t>(door->length() * 44100 + 0.5f));

    const SoundClip* step = scene.findObject("Player")->getComponent<SoundEmitter>()->clip();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->synthName(), "footstep2");
    // Compares addresses, not names: the lookup has to give the very clip the emitter holds.
    EXPECT_EQ(runtime.assets().find<SoundClip>("synth/footstep2"), step) << "one built-in clip per name";
    EXPECT_EQ(runtime.assets().find<SoundClip>("synth/nothing"), nullptr);
}

TEST(SoundClipTest, BadDeclarationsAreRefusedWithWhereAndWhat) {
    struct Case {
        const char* declaration;
        const char* message;
    } cases[] = {
        {"{name: A}", "sound clip 'A' needs length: (seconds) or synth:"},
        {"{name: A, length: -1}", "a clip's length is more than 0 and at most 3600 seconds, not -1"},
        {"{name: A, synth: kazoo}", "no synthesised sound 'kazoo'"},
        {"{name: A, synth: breath, sampleRate: 8000}", "a synthesised clip's sampleRate is 22050 or 44100"},
        {"{name: A, synth: breath, pitch: 10}", "sound clip 'A': pitch is 0.25..4"},
        {"{name: A, length: 1, pitch: 2}", "a sound clip has no key 'pitch'"},
        {"{length: 1}", "a sound clip declaration needs a name"},
    };
    for (const Case& c : cases) {
        // A new Runtime and error list for each case, so errors[0] belongs to this declaration
        // alone.
        Runtime runtime;
        std::vector<DocError> errors;
        const std::string text = std::string("sounds:\n  - ") + c.declaration + "\nobjects: []\n";
        EXPECT_FALSE(runtime.scenes().loadFromText(text, "Bad", &errors)) << c.declaration;
        ASSERT_FALSE(errors.empty()) << c.declaration;
        EXPECT_NE(errors[0].text().find(c.message), std::string::npos) << errors[0].text();
        EXPECT_EQ(errors[0].mark.line, 2) << errors[0].text();
    }
}

}  // namespace
}  // namespace gloam::test
