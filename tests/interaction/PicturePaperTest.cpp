/*
 * Runs PicturePaper on a small scene written as YAML text and checks which objects change layer,
 * which clip plays and which one-shot sounds are heard. pictureScene puts the wanted read sounds
 * into the text, and PictureLevel loads it, steps one frame and looks up the component. The tests
 * then call ShowPaper or ReadPaper and inspect the object layers, the animator and the voices of
 * the audio world. They assert loaded and paper first, because the scene and component pointers
 * stay null after a failed load.
 */
#include "interaction/PicturePaper.h"

#include "platform/animation/ClipAnimator.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace gloam::test {
namespace {

// A picture whose first child (Paper) holds two visible parts, one of them with a part of
// its own, and a second child that is no visible part.
std::string pictureScene(const std::string& readSounds) {
    // readSounds is pasted in as a YAML list, so "[]" gives a picture without sounds. Paper, Print
    // and Frame start on Props, which the tests read as 13, so an object moved by mistake to layer
    // 12 stands out.
    return R"(animations:
  - {name: Show, length: 0.5, tracks: [{path: Paper, property: position, keys: [[0, 0, 0, 0], [0.5, 0, 0.2, 0]]}]}
  - {name: Read, length: 0.5, tracks: [{path: Paper, property: position, keys: [[0, 0, 0.2, 0], [0.5, 0, 0, 0]]}]}
objects:
  - name: Picture
    position: [2, 1, 3]
    components:
      - ClipAnimator: {clips: [Show, Read], playAutomatically: false}
      - PicturePaper: {m_pictureEffectType: UnlimitedStamina, m_showAnimationName: Show, m_readAnimationName: Read, m_readSound: )" +
           readSounds + R"(}
    children:
      - name: Paper
        layer: Props
        children:
          - name: Front
            children:
              - {name: Print, layer: Props}
          - {name: Back, layer: Interact}
      - {name: Frame, layer: Props}
)";
}

struct PictureLevel {
    explicit PictureLevel(const std::string& readSounds) {
        // The recent log outlives a single level, so it is emptied before the load. Otherwise the
        // exact line counts in the last test could include lines from earlier tests.
        log::clearRecent();
        std::vector<DocError> errors;
        loaded = runtime.scenes().loadFromText(pictureScene(readSounds), "PictureLevel", &errors);
        for (const DocError& e : errors) problems += e.text() + "\n";
        if (!loaded) return;
        runtime.step(1.0f / 60.0f);
        scene = runtime.scene();
        paper = scene->findFirst<PicturePaper>();
    }
    int layer(const char* path) const { return scene->findByPath(path)->layer(); }
    ClipAnimator& animator() const { return *paper->getComponent<ClipAnimator>(); }
    // The clip names of the point one-shots sounding now.
    std::vector<std::string> pointSounds() const {
        std::vector<std::string> names;
        // Voices of other kinds are passed over, so looping or interface sounds would not disturb
        // the checks.
        for (const Voice& v : AudioWorld::of(*scene)->voices())
            if (v.kind == VoiceKind::PointOneShot) names.push_back(v.clip->name());
        return names;
    }

    Runtime runtime;
    Scene* scene = nullptr;
    PicturePaper* paper = nullptr;
    bool loaded = false;
    std::string problems;
};

TEST(PicturePaper, ShowPaperMovesOnlyTheFirstChildsOwnChildrenAndPlaysTheShowClip) {
    PictureLevel level("[synth/picture_read]");
    ASSERT_TRUE(level.loaded && level.paper) << level.problems;
    EXPECT_EQ(level.paper->pictureLayer, 12) << "default";
    // No frame is stepped before the checks: the layer changes and the start of the clip happen
    // within the call.
    level.paper->ShowPaper();

    EXPECT_EQ(level.layer("Picture/Paper/Front"), 12);
    EXPECT_EQ(level.layer("Picture/Paper/Back"), 12);
    EXPECT_EQ(level.layer("Picture/Paper"), 13) << "the first child keeps its layer";
    EXPECT_EQ(level.layer("Picture/Paper/Front/Print"), 13) << "deeper parts keep theirs";
    EXPECT_EQ(level.layer("Picture/Frame"), 13) << "the second child is no visible part";
    EXPECT_EQ(level.layer("Picture"), 0);
    EXPECT_TRUE(level.animator().isPlaying("Show"));
    EXPECT_TRUE(level.pointSounds().empty()) << "showing plays no sound";
}

TEST(PicturePaper, ReadPaperPlaysTheReadClipAndOneReadSoundAtThePicture) {
    PictureLevel level("[synth/picture_read]");
    ASSERT_TRUE(level.loaded && level.paper) << level.problems;
    level.paper->ReadPaper();
    level.runtime.step(1.0f / 60.0f);
    EXPECT_TRUE(level.animator().isPlaying("Read"));
    ASSERT_EQ(level.pointSounds(), std::vector<std::string>{"synth/picture_read"});
    for (const Voice& v : AudioWorld::of(*level.scene)->voices())
        if (v.kind == VoiceKind::PointOneShot) {
            // Picture is a root object, so the position in its YAML is also its world position,
            // where the sound must be.
            EXPECT_EQ(v.position, Vec3(2, 1, 3));
            EXPECT_FLOAT_EQ(v.volume, 1.0f);
        }

    // A single read sound is the one that plays every time.
    for (int i = 0; i < 5; ++i) level.paper->ReadPaper();
    level.runtime.step(1.0f / 60.0f);
    // One voice from the first call and five from the loop make six: repeated reads overlap
    // instead of cutting each other off, and the first is still sounding two frames after it
    // began.
    ASSERT_EQ(level.pointSounds().size(), 6u);
    for (const std::string& name : level.pointSounds()) EXPECT_EQ(name, "synth/picture_read");
}

TEST(PicturePaper, EveryReadSoundCanBeDrawn) {
    PictureLevel level("[synth/picture_read, synth/pickup, synth/camera_click]");
    ASSERT_TRUE(level.loaded && level.paper) << level.problems;
    std::set<std::string> heard;
    // The sound is drawn at random, so the test relies on many draws. If the three are equally
    // likely, the chance that a given one is missed 60 times is (2/3)^60, about 3 in 100 billion.
    // Names are gathered after every frame, so a sound that ends early still counts.
    for (int i = 0; i < 60; ++i) {
        level.paper->ReadPaper();
        level.runtime.step(1.0f / 60.0f);
        for (const std::string& name : level.pointSounds()) heard.insert(name);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"synth/picture_read", "synth/pickup", "synth/camera_click"}));
}

TEST(PicturePaper, APictureWithoutReadSoundsOrPartsIsLoggedNotBroken) {
    PictureLevel level("[]");
    ASSERT_TRUE(level.loaded && level.paper) << level.problems;
    level.paper->ReadPaper();
    level.runtime.step(1.0f / 60.0f);
    EXPECT_TRUE(level.animator().isPlaying("Read")) << "the clip still plays";
    EXPECT_TRUE(level.pointSounds().empty());
    // One call logs one line. The message names the object, which keeps this count apart from the
    // one for 'Bare' below.
    EXPECT_EQ(log::countOf("pictures: picture 'Picture' has no read sound; it is read in silence"), 1);

    // Without children nothing changes layer; the show clip still plays.
    SceneObject& bare = level.scene->createObject("Bare");
    bare.addComponent<ClipAnimator>();
    auto* lone = bare.addComponent<PicturePaper>();
    lone->ShowPaper();
    // The object itself is not moved to the picture layer in place of the missing child.
    EXPECT_EQ(bare.layer(), 0);
    EXPECT_EQ(log::countOf("pictures: picture 'Bare' has no child holding its visible parts; nothing changes layer"), 1);
}

}  // namespace
}  // namespace gloam::test
