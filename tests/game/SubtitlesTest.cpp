// Subtitles: a line for each captioned sound the player can hear, naming its source and
// where it is; held a while after a single sound, kept while a loop is heard; nothing while
// the setting is off. On Floor1 the sounds the level is played by are captioned.

#include "GameTestSupport.h"

#include "game/PlayerSettings.h"
#include "game/Subtitles.h"
#include "interaction/Door.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/ui/TextLabel.h"

#include <string>
#include <vector>

namespace gloam::test {
namespace {

// Starts sounds, steps the run time and reads the captions back from the text labels on screen,
// first in a small room built from text and then on the shipped level. The Subtitles component
// stands between the two ends: it takes up the sounds that are heard, fills the line objects and
// switches them and their panel on and off, so the helpers look at whether an object is active
// before they read its text. The setting has to be in the store before a level loads, and frames
// have to run between starting a sound and reading its line. Time passes in fixed steps, so waits
// are written as seconds divided by the step.
constexpr float kFrame = 1.0f / 60.0f;

// The listener stands at the origin and faces +z. Right and Left are also a little ahead and
// behind (5 sideways against 1 along z), so the larger part has to decide the direction; Behind is
// raised by 1, which must not matter. FarAway lies at 38, inside its maxDistance of 40 but near
// the end of it. Machine has no spatial blend and gets a line without a direction. Radio's clip is
// missing from the captions on purpose.
const char* const kRoom = R"(
sounds:
  - {name: Growl, length: 0.2}
  - {name: Hum, length: 1.0}
  - {name: Music, length: 1.0}
objects:
  - name: Listener
    tag: MainCamera
    components: [Camera]
  - name: Ahead
    position: [0, 0, 5]
    components: [SoundEmitter: {clip: Growl, spatialBlend: 1, minDistance: 2, maxDistance: 40}]
  - name: Behind
    position: [0, 1, -5]
    components: [SoundEmitter: {clip: Growl, spatialBlend: 1, minDistance: 2, maxDistance: 40}]
  - name: Right
    position: [5, 0, 1]
    components: [SoundEmitter: {clip: Growl, spatialBlend: 1, minDistance: 2, maxDistance: 40}]
  - name: Left
    position: [-5, 0, -1]
    components: [SoundEmitter: {clip: Growl, spatialBlend: 1, minDistance: 2, maxDistance: 40}]
  - name: FarAway
    position: [0, 0, 38]
    components: [SoundEmitter: {clip: Growl, spatialBlend: 1, minDistance: 2, maxDistance: 40}]
  - name: Machine
    components: [SoundEmitter: {clip: Hum, loop: true}]
  - name: Radio
    components: [SoundEmitter: {clip: Music, loop: true}]
  - name: Captions
    components:
      - Canvas
      - Subtitles:
          lines: [Captions/Panel/Line1, Captions/Panel/Line2]
          panel: Captions/Panel
          shown: true
          captions:
            - {clip: Growl, text: a growl, source: THE DOG}
            - {clip: Hum, text: a steady hum, source: A MACHINE}
    children:
      - name: Panel
        components: [UIRect]
        children:
          - {name: Line1, components: [UIRect, TextLabel]}
          - {name: Line2, components: [UIRect, TextLabel]}
)";

// The run time is a member, so each test starts with its own store and scene.
class SubtitlesRoom : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting on: the component takes the stored one when it loads.
        runtime.settings().setInt(PlayerSettings::kSubtitlesKey, 1);
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime.scenes().loadFromText(kRoom, "SubtitlesRoom", &errors))
            << (errors.empty() ? "" : errors.front().text());
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kFrame);
    }
    SoundEmitter& emitter(const char* name) { return *runtime.scene()->findByPath(name)->getComponent<SoundEmitter>(); }
    // An inactive line reads as "", so the text it last held cannot pass for a shown one.
    std::string line(int i) {
        SceneObject* o = runtime.scene()->findByPath(i == 1 ? "Captions/Panel/Line1" : "Captions/Panel/Line2");
        return o->activeSelf() ? o->getComponent<TextLabel>()->text() : "";
    }
    bool panelShown() { return runtime.scene()->findByPath("Captions/Panel")->activeSelf(); }

    Runtime runtime;
};

TEST_F(SubtitlesRoom, AHeardSoundNamesItsSourceAndWhereItIs) {
    struct Case {
        const char* emitter;
        const char* line;
    };
    const Case cases[] = {
        {"Ahead", "THE DOG: a growl, ahead"},
        {"Behind", "THE DOG: a growl, behind you"},
        {"Right", "THE DOG: a growl, to the right"},
        {"Left", "THE DOG: a growl, to the left"},
        {"Machine", "A MACHINE: a steady hum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emitter);
        // Also checks that the line of the case before has gone.
        EXPECT_FALSE(panelShown());
        emitter(c.emitter).play();
        frames(2);  // heard as the sound output takes it up, after the frame it starts in
        EXPECT_EQ(line(1), c.line);
        EXPECT_TRUE(panelShown());
        emitter(c.emitter).stop();
        // Outlasts the hold of a single sound, so that the next case starts with the panel hidden.
        frames(static_cast<int>(3.0f / kFrame));
    }
    // Too far to be heard, and a sound without a caption.
    emitter("FarAway").play();
    // Both play together, since either of them alone would bring up the panel.
    emitter("Radio").play();
    frames(2);
    EXPECT_FALSE(panelShown());
}

TEST_F(SubtitlesRoom, ASingleSoundHoldsItsLineAndALoopKeepsItWhileItSounds) {
    emitter("Ahead").play();  // 0.2 s long
    // The growl ends after 0.2 s, yet its line still stands at 2 s and is gone at 2.7 s, so the
    // hold ends between the two.
    frames(static_cast<int>(2.0f / kFrame));
    EXPECT_EQ(line(1), "THE DOG: a growl, ahead") << "read after the sound has ended";
    frames(static_cast<int>(0.7f / kFrame));
    EXPECT_EQ(line(1), "");

    emitter("Machine").play();
    emitter("Behind").play();
    // By 4 s the growl's line has run out, while the hum that began before it still holds the
    // first line.
    frames(static_cast<int>(4.0f / kFrame));
    EXPECT_EQ(line(1), "A MACHINE: a steady hum") << "lines keep the order their sounds began in";
    EXPECT_EQ(line(2), "");
    emitter("Machine").stop();
    // A stopped loop loses its line within 0.6 s, much sooner than a single sound, whose line is
    // still there after 2 s.
    frames(static_cast<int>(0.6f / kFrame));
    EXPECT_FALSE(panelShown());

    // Switched off: nothing, even while the loop sounds.
    runtime.scene()->findFirst<Subtitles>()->setShown(false);
    // Started after the switch, and given the two frames that were enough to show a line in the
    // test above.
    emitter("Machine").play();
    frames(2);
    EXPECT_FALSE(panelShown());
}

class Floor1Subtitles : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.settings().setInt(PlayerSettings::kSubtitlesKey, 1);
        std::vector<DocError> errors;
        ASSERT_TRUE(runtime.scenes().loadNow("Floor1", &errors)) << (errors.empty() ? "" : errors.front().text());
        // Kept for the whole test, as is the player: both belong to the run time and hold while
        // this level stays loaded.
        scene = runtime.scene();
        player = scene->findFirst<PlayerController>(true);
        frames(1);
        scene->findFirst<GameControll>()->SkipCutscene();
        frames(70);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.step(kFrame);
    }
    // Hidden lines are left out, so a place in the result need not be the number of the line on
    // screen.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const char* p : {"Subtitles/Panel/Line1", "Subtitles/Panel/Line2", "Subtitles/Panel/Line3"}) {
            SceneObject* o = scene->findByPath(p);
            if (o && o->activeSelf()) out.push_back(o->getComponent<TextLabel>()->text());
        }
        return out;
    }
    // Compares the beginning alone, because the direction at the end depends on how the player is
    // turned; rfind with position 0 looks at no later place.
    bool shows(const std::string& start) {
        for (const std::string& l : lines())
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
    void standAt(Vec3 p) {
        // Moves the player at once, without walking, then gives the captions two frames to follow.
        player->transform().setPosition(p);
        frames(2);
    }

    Runtime runtime;
    Scene* scene = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(Floor1Subtitles, TheLevelsSoundsOfDangerAreCaptionedWithTheirSource) {
    EXPECT_TRUE(lines().empty()) << "the monster is far off at the start";
    std::vector<Door*> doors;
    scene->findAll(doors);
    ASSERT_FALSE(doors.empty());
    Door& door = *doors.front();
    // Beside the door, near enough to hear it.
    standAt(door.transform().position() + Vec3(1.5f, 0, 0));
    door.Interact();
    frames(2);
    EXPECT_TRUE(shows("A DOOR: a door creaks open")) << (lines().empty() ? "" : lines().front());

    // The monster on its way, near.
    SceneObject& monster = *scene->findByPath("Monsters/Monster1");
    // Checked first, so that a monster that is not out is not taken for a missing caption.
    ASSERT_TRUE(monster.activeInHierarchy());
    // The test starts no sound here: the footsteps are the monster's own, heard from 3 units away.
    standAt(monster.transform().position() + Vec3(0, 1, -3));
    EXPECT_TRUE(shows("THE MONSTER: heavy footsteps"));

    // The dying sound, the player's own; the newest sound shows when the lines are full.
    player->CatchPlayer(2);
    frames(2);
    // The message gives the number of lines, which tells full lines from a caption that did not
    // come.
    EXPECT_TRUE(shows("YOU: a last choking gasp")) << lines().size() << " lines";
}

}  // namespace
}  // namespace gloam::test
