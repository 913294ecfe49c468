// The music chain: the first music plays once, then the second takes over.

#include "behaviours/LoopMusicLevels.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/Document.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>

namespace gloam::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(LoopMusicLevelsTest, TheSecondMusicStartsOnceTheFirstIsNotPlaying) {
    struct Case {
        const char* what;
        bool firstPlays;   // the first music starts with the scene
        int framesSilent;  // frames before the second music starts
    };
    // A 0.5 s first music ends within its 30th frame; the chain sees it on the next tick.
    const Case cases[] = {{"a first music that plays", true, 31}, {"a first music that never played", false, 0}};
    for (const Case& c : cases) {
        Runtime runtime;
        std::vector<DocError> errors;
        const std::string yaml = std::string(R"(
sounds:
  - {name: Intro, length: 0.5}
  - {name: Theme, length: 8}
objects:
  - {name: First, components: [SoundEmitter: {clip: Intro, loop: true, playOnEnable: )") +
                                 (c.firstPlays ? "true" : "false") + R"(}]}
  - {name: Second, components: [SoundEmitter: {enabled: false, clip: Theme, loop: true, playOnEnable: true}]}
  - {name: Chain, components: [LoopMusicLevels: {m_loopMusic1: First, m_loopMusic2: Second}]}
)";
        ASSERT_TRUE(runtime.scenes().loadFromText(yaml, "Music", &errors)) << (errors.empty() ? "" : errors[0].text());
        Scene& scene = *runtime.scene();
        SoundEmitter& first = *scene.findObject("First")->getComponent<SoundEmitter>();
        SoundEmitter& second = *scene.findObject("Second")->getComponent<SoundEmitter>();
        int frames = 0;
        runtime.step(kFrame);
        EXPECT_FALSE(first.loop) << c.what << ": the first music plays once";
        while (!second.enabled() && frames < 120) {
            runtime.step(kFrame);
            ++frames;
        }
        EXPECT_NEAR(frames, c.framesSilent, 1) << c.what;
        EXPECT_TRUE(second.isPlaying()) << c.what;
        EXPECT_FALSE(first.isPlaying()) << c.what;
    }
}

}  // namespace
}  // namespace gloam::test
