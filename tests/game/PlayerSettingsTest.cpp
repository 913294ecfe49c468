// The settings of our own on the shipped Floor1: changed in the pause panel they apply at
// once, are kept in the settings store, and after a restart reach the renderer (the
// brightness), the player's camera (the field of view) and its look and head-bob; stored
// values out of range are brought into it.

#include "GameTestSupport.h"

#include "game/PlayerSettings.h"
#include "game/PlayerSettingsPanel.h"
#include "platform/input/Input.h"
#include "platform/render/Brightness.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace gloam::test {
namespace {

// Plays a restart with two run times built one after the other over the same store directory. The
// first changes settings through the pause panel's own widgets and is destroyed at the end of its
// block; the second has nothing but the stored values to start from. The fixture owns the
// directory, while the test owns the run times and has play() bring each to the free player before
// it looks at the camera or the controller. The second test needs no level: it writes raw values
// to an in-memory store and checks what PlayerSettings::read makes of them.
class PlayerSettingsRestart : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's store.
        dir = std::filesystem::temp_directory_path() /
              ("gloam_settings_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its directory behind and process ids come round again; old
        // values in it would break the check of a first start.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // The run times are locals of the test body, so they are gone before their directory is
    // deleted here.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Floor1 in a run time that keeps its store in `dir`, played up to the free player.
    static void play(Runtime& rt) {
        std::vector<DocError> errors;
        // play() has to return void, since a failing ASSERT_TRUE leaves the function with a bare
        // return.
        ASSERT_TRUE(rt.scenes().loadNow("Floor1", &errors)) << (errors.empty() ? "" : errors.front().text());
        rt.step(GameLevel::kFrame);
        rt.scene()->findFirst<GameControll>()->SkipCutscene();
        for (int i = 0; i < 70; ++i) rt.step(GameLevel::kFrame);
    }
    static SceneObject& at(Runtime& rt, const char* path) {
        SceneObject* o = rt.scene()->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    static Camera& eye(Runtime& rt) { return *at(rt, "Player/Body/PlayerCamera/Eye").getComponent<Camera>(); }
    static PlayerController& player(Runtime& rt) { return *rt.scene()->findFirst<PlayerController>(true); }

    std::filesystem::path dir;
};

TEST_F(PlayerSettingsRestart, ChangedInThePauseTheyApplyAtOnceAndAgainAfterARestart) {
    {
        // Lives to the end of this block, so it is closed before the second run time opens the
        // same directory.
        Runtime rt({dir.string(), 1});
        EXPECT_FLOAT_EQ(rt.displayGamma(), Brightness::kDefault) << "a first start";
        play(rt);
        EXPECT_FLOAT_EQ(eye(rt).fieldOfView, PlayerSettings::kDefaultFieldOfView);
        rt.scene()->findFirst<GameControll>()->PauseGame();
        rt.step(GameLevel::kFrame);
        const char* rows = "Panels/PausePanel/PlayerSettings";
        SceneObject& panel = at(rt, rows);
        ASSERT_NE(panel.getComponent<PlayerSettingsPanel>(), nullptr);
        // A row holds its control in a child named Slider or Switch. Driving those controls, not
        // PlayerSettings itself, puts the panel's wiring under test as well.
        auto slider = [&](const char* row) { return panel.transform().find(std::string(row) + "/Slider")->sceneObject().getComponent<Slider>(); };
        auto click = [&](const char* row) { panel.transform().find(std::string(row) + "/Switch")->sceneObject().getComponent<Button>()->Click(); };

        slider("Brightness")->setValue(2.0f);
        slider("FieldOfView")->setValue(80.0f);
        // The slider holds a place in the list of caps, not a cap: place 4 stands for no cap, so
        // the label reads NONE and the stored value is 0.
        slider("FrameCap")->setValue(4.0f);
        // A click flips the switch from its default: inverted look goes from off to on, head-bob
        // from on to off, subtitles from off to on.
        click("InvertLook");
        click("HeadBob");
        click("Subtitles");
        // At once, before anything is stored.
        EXPECT_FLOAT_EQ(rt.displayGamma(), 2.0f);
        // No frame has run since the controls were moved, so these checks fail if a change waits
        // for the next step.
        EXPECT_FLOAT_EQ(eye(rt).fieldOfView, 80.0f);
        EXPECT_TRUE(player(rt).invertLook);
        EXPECT_FALSE(player(rt).headBob);
        EXPECT_EQ(panel.transform().find("FrameCap/Value")->sceneObject().getComponent<TextLabel>()->text(), "NONE");
        EXPECT_FALSE(rt.settings().hasKey(PlayerSettings::kFieldOfViewKey)) << "stored once the controls rest";
        // Gives the delayed write its time; the check above has to come before these frames.
        for (int i = 0; i < 40; ++i) rt.step(GameLevel::kFrame);
        EXPECT_FLOAT_EQ(rt.settings().getFloat(PlayerSettings::kFieldOfViewKey), 80.0f);
        // The fallback of -1 tells a missing key from a stored 0.
        EXPECT_EQ(rt.settings().getInt(PlayerSettings::kFrameCapKey, -1), 0) << "the run time's key for no cap";
    }
    Runtime rt({dir.string(), 1});
    // No level is loaded yet, so the value cannot have come from the panel or from a scene.
    EXPECT_FLOAT_EQ(rt.displayGamma(), 2.0f) << "the renderer draws at the stored brightness from the start";
    play(rt);
    EXPECT_FLOAT_EQ(eye(rt).fieldOfView, 80.0f);
    PlayerController& p = player(rt);
    EXPECT_TRUE(p.invertLook);
    EXPECT_FALSE(p.headBob);
    EXPECT_EQ(rt.settings().getInt(PlayerSettings::kSubtitlesKey), 1);

    // Pushing the look up turns the view down.
    const float pitch = p.pitchInput();
    // The axis keeps its value over the five steps and is set back to 0, so that the walk below
    // goes straight.
    rt.input().setAxis("Mouse Y", 1.0f);
    for (int i = 0; i < 5; ++i) rt.step(GameLevel::kFrame);
    rt.input().setAxis("Mouse Y", 0.0f);
    EXPECT_LT(p.pitchInput(), pitch);

    // Walking without the head-bob leaves the eye still, and the steps still sound.
    Transform& eyeAt = at(rt, "Player/Body/PlayerCamera/Eye").transform();
    // Local position, so that the walking body's own movement does not count as bobbing.
    const Vec3 rest = eyeAt.localPosition();
    rt.input().setAxis("Vertical", 1.0f);
    float moved = 0;
    for (int i = 0; i < 60; ++i) {
        rt.step(GameLevel::kFrame);
        // Keeps the largest offset over the frames, since a bobbing eye also passes through its
        // rest position.
        moved = std::max(moved, glm::length(eyeAt.localPosition() - rest));
    }
    EXPECT_EQ(moved, 0.0f);
    // Without this the zero above would prove nothing: an eye also stays still on a player who is
    // not walking.
    EXPECT_TRUE(p.playerMoving);
    // Starts from the stored record, so that apply() hands back the other settings unchanged and
    // the head-bob alone differs.
    PlayerSettings on = PlayerSettings::read(rt.settings());
    on.headBob = true;
    on.apply(rt);
    // The Vertical axis is still held at 1, so the player goes on walking, and `moved` comes in at
    // 0.
    for (int i = 0; i < 30; ++i) {
        rt.step(GameLevel::kFrame);
        moved = std::max(moved, glm::length(eyeAt.localPosition() - rest));
    }
    EXPECT_GT(moved, 0.005f) << "the eye bobs again";
}

TEST(PlayerSettingsStore, StoredValuesOutOfRangeAreBroughtIntoIt) {
    struct Case {
        const char* what;
        std::function<void(SettingsStore&)> write;
        std::function<void(const PlayerSettings&)> check;
    };
    // A NaN compares false with both limits, so a plain clamp would let it through; its case
    // expects the defaults, not a limit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The keys are spelled out instead of taken from the constants, which pins the stored names:
    // renaming one would lose the players' settings. The limits show in the results: brightness 9
    // becomes 2.5 and 0.1 becomes 1, a view of 170 becomes 90 and 5 becomes 50, a cap of 3 becomes
    // 10.
    const Case cases[] = {
        {"nothing stored", [](SettingsStore&) {},
         [](const PlayerSettings& s) {
             EXPECT_FLOAT_EQ(s.brightness, Brightness::kDefault);
             EXPECT_FLOAT_EQ(s.fieldOfView, 65.0f);
             EXPECT_TRUE(s.headBob);
             EXPECT_FALSE(s.invertLook);
             EXPECT_FALSE(s.subtitles);
             EXPECT_EQ(s.frameCap, 60);
         }},
        {"too bright, too wide", [](SettingsStore& st) { st.setFloat("gloam.brightness", 9.0f); st.setFloat("gloam.fieldOfView", 170.0f); },
         [](const PlayerSettings& s) { EXPECT_FLOAT_EQ(s.brightness, 2.5f); EXPECT_FLOAT_EQ(s.fieldOfView, 90.0f); }},
        {"too dark, too narrow", [](SettingsStore& st) { st.setFloat("gloam.brightness", 0.1f); st.setFloat("gloam.fieldOfView", 5.0f); },
         [](const PlayerSettings& s) { EXPECT_FLOAT_EQ(s.brightness, 1.0f); EXPECT_FLOAT_EQ(s.fieldOfView, 50.0f); }},
        {"no numbers", [nan](SettingsStore& st) { st.setFloat("gloam.brightness", nan); st.setFloat("gloam.fieldOfView", nan); },
         [](const PlayerSettings& s) { EXPECT_FLOAT_EQ(s.brightness, Brightness::kDefault); EXPECT_FLOAT_EQ(s.fieldOfView, 65.0f); }},
        {"caps", [](SettingsStore& st) { st.setInt("gloam.frameCap", 3); },
         [](const PlayerSettings& s) { EXPECT_EQ(s.frameCap, 10); }},
        {"switches not 0 or 1", [](SettingsStore& st) { st.setInt("gloam.headBob", 0); st.setInt("gloam.invertLook", 7); },
         [](const PlayerSettings& s) { EXPECT_FALSE(s.headBob); EXPECT_TRUE(s.invertLook); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so that no case reads what an earlier one wrote.
        auto store = SettingsStore::openInMemory();
        c.write(*store);
        c.check(PlayerSettings::read(*store));
    }
    // The frame cap's places: an unlisted cap shows at the nearest.
    EXPECT_EQ(PlayerSettings::frameCapChoice(60), 1);
    // 0 means no cap and takes the last place, although it is the smallest number.
    EXPECT_EQ(PlayerSettings::frameCapChoice(0), 4);
    EXPECT_EQ(PlayerSettings::frameCapChoice(75), 1);
    EXPECT_EQ(PlayerSettings::frameCapChoice(1000), 4);
}

}  // namespace
}  // namespace gloam::test
