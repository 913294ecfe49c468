// The line on the game-over panel that says why the caught player was seen, and WATCH, on a
// small level (tests/fixtures/scenes/CatchTestLevel.yaml): the shipped monster walks down
// the hall toward the shipped player and sees it at 9 m.

#include "GameTestSupport.h"

#include "platform/app/GameRecording.h"
#include "platform/app/InputScript.h"
#include "platform/app/ReplayWatch.h"
#include "platform/render/Light.h"
#include "platform/ui/TextLabel.h"

#include <map>
#include <optional>

namespace gloam::test {
namespace {

std::string catchLevelPath() { return std::string(GLOAM_TEST_FIXTURES) + "/scenes/CatchTestLevel.yaml"; }

// One game of the level, from loading to the game-over panel, with its recording kept as
// the application keeps it.
class CatchGame {
public:
    static constexpr uint64_t kSeed = 11;

    explicit CatchGame(const std::string& scriptText) {
        log::clearRecent();
        std::vector<std::string> errors;
        EXPECT_TRUE(script.parse(scriptText, "catch script", errors)) << (errors.empty() ? "" : errors.front());
        RecordingHeader header;
        header.seed = kSeed;
        header.scene = catchLevelPath();
        recorder.begin(runtime, header, &script);
        runtime.allowWatching(true);
        loaded = runtime.scenes().loadNow(header.scene);
        runtime.setInputHook([this](Runtime& rt) {
            script.apply(rt);
            recorder.recordFrame(rt);
        });
    }
    Scene& scene() { return *runtime.scene(); }
    GameControll& game() { return *scene().findFirst<GameControll>(); }
    PlayerController& player() { return *scene().findFirst<PlayerController>(); }
    Enemy& monster() { return *scene().findByPath("Monsters/A")->getComponent<Enemy>(); }
    SceneObject& object(const std::string& path) { return *scene().findByPath(path); }

    // Steps until the game-over panel shows (at most `limit` seconds), noting the game time
    // at which the monster first sees the player and at which it catches it.
    bool playToTheGameOverPanel(float limit, const std::function<void()>& everyFrame = {}) {
        for (int i = 0; i < static_cast<int>(limit / GameLevel::kFrame); ++i) {
            runtime.step(GameLevel::kFrame);
            if (everyFrame) everyFrame();
            const float now = static_cast<float>(runtime.time().time);
            if (!seenAt && monster().seePlayer) seenAt = now;
            if (!caughtAt && player().caught()) caughtAt = now;
            if (object("UI/GameOver").activeInHierarchy()) return true;
        }
        return false;
    }

    Runtime runtime{RuntimeOptions{"", kSeed}};
    InputScript script;
    GameRecorder recorder;
    bool loaded = false;
    std::optional<float> seenAt, caughtAt;
};

// A scripted catch for each way of being seen: how the player moves, and the lamps and its
// flashlight. The distance is the monster's sight; the seconds are those between the first
// sighting and the catch as the test saw them.
TEST(CatchReason, TheGameOverPanelSaysHowFarHowTheLightFellAndHowLongItFollowed) {
    struct Case {
        const char* name;
        const char* script;
        const char* lampOn;  // a lamp switched on before the game, or ""
        bool flashlight;
        const char* expected;  // the line up to the seconds
    };
    const Case cases[] = {
        {"standing under the lamp", "0.2 call GameControll SkipCutscene\n", "Lamps/OverThePlayer", false,
         "It saw you at 9 m, standing still under a lamp"},
        {"crouching, the lamp behind the wall", "0.2 call GameControll SkipCutscene\n0.3 call PlayerController SetCrouch\n",
         "Lamps/BehindTheWall", false, "It saw you at 9 m, crouching in the dark"},
        {"walking toward it, the flashlight on", "0.2 call GameControll SkipCutscene\n1.5 axis Vertical 1\n", "", true,
         "It saw you at 9 m, walking in the flashlight's beam"},
        {"running toward it in the dark",
         "0.2 call GameControll SkipCutscene\n1.5 call PlayerController SetRun\n1.5 axis Vertical 1\n", "", false,
         "It saw you at 9 m, running in the dark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchGame run(c.script);
        ASSERT_TRUE(run.loaded);
        if (*c.lampOn) run.object(c.lampOn).getComponent<Light>()->setEnabled(true);
        run.object("Player/Body/PlayerCamera/Gear").setActive(c.flashlight);
        ASSERT_TRUE(run.playToTheGameOverPanel(30.0f));
        ASSERT_TRUE(run.seenAt && run.caughtAt);
        const std::string expected =
            std::string(c.expected) + ", and followed you for " + std::to_string(std::lround(*run.caughtAt - *run.seenAt)) + " s";
        EXPECT_EQ(run.object("UI/GameOver/Why").getComponent<TextLabel>()->text(), expected);
        EXPECT_TRUE(run.object("UI/GameOver/Watch").activeInHierarchy());
    }
}

// WATCH replays the end of the game from its recording: every frame of the stretch, circling
// the player and then through the monster's eyes, the player where it was in the game; and
// the game it was asked from is as it was, store included.
TEST(CatchWatch, ReplaysTheCatchCirclingThePlayerThenThroughTheMonstersEyesAndLeavesTheGameAsItWas) {
    CatchGame run("0.2 call GameControll SkipCutscene\n");
    ASSERT_TRUE(run.loaded);
    std::map<uint64_t, Vec3> playerAt;
    ASSERT_TRUE(run.playToTheGameOverPanel(30.0f, [&] {
        playerAt[run.runtime.time().frameCount] = run.player().transform().position();
    }));
    // Written after the recording began, so a watch that shared the game's store and put
    // the recorded one back would lose it.
    run.runtime.settings().setInt("WatchMarker", 7);
    const std::vector<SettingsStore::Entry> storeBefore = run.runtime.settings().entries();

    run.game().Watch();
    std::optional<WatchRequest> request = run.runtime.takeWatchRequest();
    ASSERT_TRUE(request);
    std::vector<WatchShot> shots;
    WatchOptions options;
    options.onShot = [&](const WatchShot& s) { shots.push_back(s); };
    const WatchResult result = watchAgain(run.recorder.text(), *request, options);

    ASSERT_TRUE(result.played);
    EXPECT_FALSE(result.skipped);
    ASSERT_EQ(shots.size(), result.lastFrame - result.firstFrame + 1);
    EXPECT_EQ(result.lastFrame, request->frame + 60);  // a second after the catch
    EXPECT_NEAR(static_cast<double>(result.lastFrame - result.eyesFrame), 5.0 / GameLevel::kFrame, 1.0);
    size_t switches = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        const WatchShot& s = shots[i];
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        ASSERT_TRUE(playerAt.count(s.frame));
        EXPECT_LT(glm::distance(s.subject, playerAt[s.frame]), 1e-4f);
        if (i > 0 && s.view != shots[i - 1].view) ++switches;
        if (s.view == WatchShot::View::Orbit) {
            EXPECT_LT(s.frame, result.eyesFrame);
            const Vec3 out = s.camera - s.subject;
            EXPECT_NEAR(out.y, kOrbitHeight, 1e-3f);
            EXPECT_NEAR(glm::length(Vec3(out.x, 0, out.z)), kOrbitDistance, 1e-3f);
        } else {
            EXPECT_GE(s.frame, result.eyesFrame);
            EXPECT_LT(glm::distance(s.camera, s.eyes), 1e-5f);
        }
    }
    EXPECT_EQ(switches, 1u);
    EXPECT_EQ(shots.front().view, WatchShot::View::Orbit);
    EXPECT_EQ(shots.back().view, WatchShot::View::Eyes);
    // Behind the player: it faced the monster, up the hall.
    EXPECT_LT(shots.front().camera.z, shots.front().subject.z);
    // The eyes are the catching monster's, close to the player at the end.
    EXPECT_LT(glm::distance(shots.back().eyes, shots.back().subject), 4.0f);

    // Back to the panel of the game that asked, with its store untouched.
    EXPECT_TRUE(run.object("UI/GameOver").activeInHierarchy());
    run.runtime.step(GameLevel::kFrame);
    EXPECT_TRUE(run.object("UI/GameOver").activeInHierarchy());
    const std::vector<SettingsStore::Entry> storeAfter = run.runtime.settings().entries();
    ASSERT_EQ(storeAfter.size(), storeBefore.size());
    for (size_t i = 0; i < storeBefore.size(); ++i) {
        EXPECT_EQ(storeAfter[i].key, storeBefore[i].key);
        EXPECT_TRUE(storeAfter[i].type == storeBefore[i].type && storeAfter[i].value == storeBefore[i].value)
            << storeBefore[i].key;
    }
    EXPECT_EQ(run.runtime.settings().getInt("WatchMarker"), 7);
}

}  // namespace
}  // namespace gloam::test
