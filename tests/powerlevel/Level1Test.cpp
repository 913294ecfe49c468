// The shipped power level: the menu's road into it and its intro, the power failing at the
// breaker and the materials across loads, the perks, the three ways a game ends, and the
// whole level played by an input script.

#include "PowerLevelTestSupport.h"

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "game/Prefs.h"
#include "interaction/AutomaticDoor.h"
#include "interaction/InteractObject.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/animation/StateAnimator.h"
#include "platform/app/InputScript.h"
#include "platform/app/StateDump.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/input/Input.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/scene/Assets.h"
#include "platform/ui/CountdownTimer.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerController.h"
#include "powerlevel/FirstTurnLightsON.h"
#include "powerlevel/LightsOFF.h"
#include "powerlevel/TurnOffLights.h"

#include <fmt/format.h>

#include <cmath>

namespace gloam::test {
namespace {

class Level1 : public PowerLevelTest {
protected:
    // The light system's lights that shine, by number.
    std::vector<int> shining() {
        std::vector<int> on;
        LightsOFF& system = component<LightsOFF>("Control/MainLever");
        for (int n = 1; n <= LightsOFF::kLightCount; ++n)
            if (system.luz(n)->isActiveAndEnabled()) on.push_back(n);
        return on;
    }
    int lampsLit() {
        FirstTurnLightsON& wave = component<FirstTurnLightsON>("Wave");
        int n = 0;
        for (int i = 1; i <= FirstTurnLightsON::kLampCount; ++i) n += wave.foco(i)->activeInHierarchy();
        return n;
    }
    bool glows(const char* material) { return runtime.assets().find<Material>(material)->emissionEnabled(); }
    double countdown() { return component<CountdownTimer>("TimerUI/Countdown").secondsLeft; }
    // Loads the level with no monster group chosen and feeds it the input script of that
    // name; at() then plays up to a moment of the script.
    void playScript(const char* name) {
        store().setInt(kEnemyMode, 99);
        loadScene("Level1");
        std::vector<std::string> errors;
        ASSERT_TRUE(script.load(std::string(GLOAM_TEST_FIXTURES) + "/input/" + name, errors))
            << (errors.empty() ? "" : errors.front());
        runtime.setInputHook([this](Runtime& rt) { script.apply(rt); });
    }
    void at(double seconds) {
        while (runtime.time().unscaledTime + 1e-6 < seconds) runtime.step(kFrame);
    }
    int power() { return store().getInt(kLevel1Power, -1); }
    InputScript script;

    // Runs until the player is up and free (the opening ends with the wake-up).
    void untilAwake() {
        until(8.28);
        while (component<PlayerController>("Player/Body").locked && now() < 20) frames(1);
        ASSERT_FALSE(component<PlayerController>("Player/Body").locked);
    }
};

TEST_F(Level1, BuyingThePowerPlantAndStartingItReachesLevel1ThroughTheLoadingScene) {
    store().setInt(kXP, 2000);
    loadScene("MainMenu");
    frames(1);
    call("Menu", "MainMenu", "ChangeLevel", "1");
    call("Menu", "MainMenu", "BuyMode", "1");
    EXPECT_EQ(store().getInt(kXP), 0);
    EXPECT_EQ(store().getInt(levelLockKey("Level1")), 1);
    call("Menu", "MainMenu", "StartGame");
    std::vector<std::string> road{scene().name()};
    for (int i = 0; i < 600 && scene().name() != "Level1"; ++i) {
        frames(1);
        if (scene().name() != road.back()) road.push_back(scene().name());
    }
    EXPECT_EQ(road, (std::vector<std::string>{"MainMenu", "Loading", "Level1"}));
}

TEST_F(Level1, TheIntroLoadsTheLevelAfterTwentyTwoSeconds) {
    loadScene("PreLevel1");
    until(22 - kFrame);
    EXPECT_EQ(scene().name(), "PreLevel1");
    // The asynchronous load finishes within a few frames.
    for (int i = 0; i < 10 && scene().name() == "PreLevel1"; ++i) frames(1);
    EXPECT_EQ(scene().name(), "Level1");
}

// Everything the level's components name is there, and a count left by an earlier game is
// gone before the first frame.
TEST_F(Level1, TheLevelStartsAtPowerZeroWithItsLampsDarkAndItsDoorLocked) {
    store().setInt(kLevel1Power, 4);
    loadScene("Level1");
    FirstTurnLightsON& wave = component<FirstTurnLightsON>("Wave");
    for (int n = 1; n <= FirstTurnLightsON::kLampCount; ++n) {
        ASSERT_TRUE(wave.foco(n)) << "lamp " << n;
        EXPECT_FALSE(wave.foco(n)->activeSelf()) << "lamp " << n;
    }
    for (int n = 1; n <= LightsOFF::kLightCount; ++n) ASSERT_TRUE(component<LightsOFF>("Control/MainLever").luz(n)) << n;
    EXPECT_TRUE(active("Level/Lamps/Foco1_OFF"));
    EXPECT_EQ(shining(), std::vector<int>{24}) << "only the breaker's lamp before the wave";
    frames(1);
    EXPECT_FALSE(store().hasKey(kLevel1Power));
    EXPECT_TRUE(component<AutomaticDoor>("FinalDoor/Leaf").m_locked);
    GameControll& game = component<GameControll>("Game");
    for (int id : {0, 1, 2}) {
        EXPECT_GE(game.GetEnemyModeById(id), 0) << "monster group " << id;
        EXPECT_GE(game.GetDifficultyModeById(id), 0) << "difficulty " << id;
    }
    EXPECT_TRUE(runtime.scenes().exists(game.m_loadingSceneName));
    EXPECT_TRUE(runtime.scenes().exists(game.m_mainMenuSceneName));
}

// The power comes on with the wave's first lamp and fails at the breaker's off throw; the
// emergency row follows. A reload, with the lamps' materials left dark by the last game,
// lights them again with the wave.
TEST_F(Level1, TheLightsComeOnWithTheWaveAndFailAtTheBreaker) {
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        loadScene("Level1");
        if (load == 2) {
            EXPECT_FALSE(glows("LampTube")) << "the glow the last game put out lasts";
        }
        until(1.5 - kFrame);
        EXPECT_EQ(lampsLit(), 0);
        until(1.5 + 4 * kFrame);
        EXPECT_EQ(lampsLit(), 8);
        EXPECT_EQ(shining().size(), 26u);
        EXPECT_TRUE(glows("LampTube") && glows("FixtureRoom") && glows("FixtureCage"));
        until(4.5);
        EXPECT_EQ(lampsLit(), 92);
        until(14.5 - kFrame);
        EXPECT_FALSE(component<TurnOffLights>("Control/MainLever").enabled());
        EXPECT_EQ(shining().size(), 26u);
        // The breaker's animator runs from 15 s; its off throw ends half a second later.
        until(15.5 - kFrame);
        EXPECT_EQ(shining().size(), 26u);
        until(15.5 + 2 * kFrame);
        EXPECT_TRUE(shining().empty());
        EXPECT_FALSE(glows("LampTube"));
        EXPECT_EQ(lampsLit(), 92) << "the lamps stay where they are; their glow is out";
        EXPECT_TRUE(component<SoundEmitter>("Control/PowerOffSound").isPlaying());
        until(16.5 - kFrame);
        EXPECT_FALSE(active("Control/EmergencyRow/Lamp1/On"));
        until(17.25);
        for (int n = 1; n <= 4; ++n) EXPECT_TRUE(active(fmt::format("Control/EmergencyRow/Lamp{}/On", n))) << n;
    }
}

TEST_F(Level1, TheLeverIndicatorsLitInOneGameAreDarkInTheNext) {
    loadScene("Level1");
    frames(1);
    for (int n = 1; n <= 4; ++n) runtime.assets().find<Material>(fmt::format("LampGreen{}", n))->enableKeyword("_EMISSION");
    loadScene("Level1");
    EXPECT_TRUE(glows("LampGreen3"));
    frames(1);
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(glows(fmt::format("LampGreen{}", n).c_str())) << n;
}

TEST_F(Level1, ThePerksGrantTwoSecondsAfterTheyAreTaken) {
    loadScene("Level1");
    untilAwake();
    GameControll& game = component<GameControll>("Game");
    EXPECT_EQ(component<TextLabel>("GameUI/Keys/Count").text(), "0/2");

    const double before = countdown();
    call("Perks/Stopwatch", "InteractObject", "Interact");
    call("Perks/Key1", "InteractObject", "Interact");
    EXPECT_FALSE(active("Perks/Stopwatch") || active("Perks/Key1")) << "taken";
    run(2 - 2 * kFrame);
    EXPECT_EQ(game.m_currenPicturestCount, 0);
    run(3 * kFrame);
    EXPECT_NEAR(countdown() - before, 60 - 2 - kFrame, 1e-3);
    EXPECT_EQ(game.m_currenPicturestCount, 1);
    EXPECT_EQ(component<TextLabel>("GameUI/Keys/Count").text(), "1/2");
    EXPECT_TRUE(component<ClipAnimator>("GameUI/Keys").isPlaying("CounterPulse"));
}

TEST_F(Level1, TheCountdownRunningOutEndsTheGame) {
    loadScene("Level1");
    untilAwake();
    CountdownTimer& timer = component<CountdownTimer>("TimerUI/Countdown");
    EXPECT_EQ(component<TextLabel>("TimerUI/Countdown").text(), fmt::format("{}:{:02}", static_cast<int>(std::ceil(timer.secondsLeft)) / 60,
                                                                         static_cast<int>(std::ceil(timer.secondsLeft)) % 60));
    timer.secondsLeft = 1;
    run(1.1f);
    EXPECT_TRUE(active("Deaths/TimeUp"));
    run(0.2f);
    EXPECT_TRUE(component<PlayerController>("Player/Body").lockedByDying);
    run(3.5f);
    EXPECT_TRUE(active("Panels/GameOverPanel"));
}

TEST_F(Level1, AFallIntoThePitStartsTheLevelAgain) {
    loadScene("Level1");
    untilAwake();
    ASSERT_EQ(lampsLit(), 92);
    object("Player/Body").transform().setPosition(Vec3(-4, -3, 32.5));
    while (!active("DeathUI/RedDeath") && now() < 30) frames(1);
    ASSERT_TRUE(active("DeathUI/RedDeath")) << "the fall is seen";
    EXPECT_FALSE(component<SoundEmitter>("Player/Body").enabled());
    run(1.5f - 2 * kFrame);
    EXPECT_EQ(lampsLit(), 92);
    run(3 * kFrame);
    EXPECT_EQ(scene().name(), "Level1");
    EXPECT_EQ(lampsLit(), 0) << "a fresh load: the wave is still to come";
    EXPECT_TRUE(component<PlayerController>("Player/Body").locked) << "the opening starts again";
}

// The whole level by touch on a 1280 x 720 screen, as `gloam --headless --input` plays it.
// No monster group is chosen, so the only monster is the one the final run sends.
TEST_F(Level1, AnInputScriptThrowsTheFourLeversSolvesBothPanelsAndLeavesWhileTheMonsterRuns) {
    playScript("Level1Walkthrough.txt");
    // An on-screen button is shown and lies under the script's tap.
    auto shownAt = [&](const char* path, Vec2 point) {
        SceneObject& button = object(path);
        const ScreenRect r = button.getComponent<UIRect>()->screenRect();
        return button.activeInHierarchy() && point.x > r.min.x && point.x < r.max().x && point.y > r.min.y &&
               point.y < r.max().y;
    };

    at(16.5);
    EXPECT_EQ(power(), 1) << "lever 1, in the control room";
    at(32.2);
    EXPECT_TRUE(shownAt("GameUI/MeterButtons/Lamp2", {510, 250}));
    EXPECT_FALSE(active("GameUI/MeterButtons/Lamp2/Hint")) << "a finger reaches it as it is";
    at(34.85);
    EXPECT_TRUE(shownAt("GameUI/MeterButtons/Lamp1", {770, 250}));
    at(36.5);
    EXPECT_TRUE(active("RoomC/SequenceLamp") && active("RoomB/SequenceLamp")) << "both sequences burn";
    at(52.5);
    EXPECT_EQ(power(), 2) << "lever 3, while sequence 2 burns";
    at(71.5);
    EXPECT_EQ(power(), 3) << "lever 2, while sequence 1 burns";
    EXPECT_TRUE(active("RoomB/SequenceLamp"));
    EXPECT_FALSE(active("RoomC/SequenceLamp")) << "sequence 2 is over";
    at(73.7);
    EXPECT_TRUE(shownAt("GameUI/MeterButtons/Clock2", {770, 170}));
    at(90.45);
    EXPECT_TRUE(shownAt("GameUI/MeterButtons/Clock1", {510, 170}));
    EXPECT_TRUE(component<SoundEmitter>("RoomB/ClockSwitch/Ticking").enabled());
    EXPECT_FALSE(active("RoomD/Result/GreenObj"));
    at(91.5);
    EXPECT_TRUE(active("RoomD/Result/GreenObj") && !active("RoomD/Result/RedObj")) << "both clocks tick";
    EXPECT_EQ(power(), 3);

    at(94.6);
    EXPECT_EQ(power(), 4) << "lever 4, once the panel is green";
    Enemy& monster = component<Enemy>("Monsters/Monster1");
    EXPECT_TRUE(monster.sceneObject().activeInHierarchy()) << "the final run brings the monster";
    EXPECT_TRUE(monster.alwaysSeePlayer);
    EXPECT_TRUE(monster.MonsterAnim->getBool("End"));
    const Vec3 runStart = monster.transform().position();
    at(96);
    EXPECT_FALSE(component<AutomaticDoor>("FinalDoor/Leaf").m_locked);
    EXPECT_TRUE(active("FinalSounds/Alarm") && active("FinalSounds/PowerBack"));
    at(100);
    EXPECT_GT(glm::distance(monster.transform().position(), runStart), 8.0f) << "it runs after the player";
    EXPECT_EQ(shining().size(), 25u) << "the power is back, but for the breaker's lamp";
    EXPECT_FALSE(component<Light>("Level/LightSystem/Luz24").enabled());

    at(110);
    EXPECT_GT(object("Player/Body").transform().position().z, 41.0f) << "through the final door";
    EXPECT_TRUE(active("Panels/GameWinPanel"));
    EXPECT_FALSE(monster.sceneObject().activeInHierarchy());
    EXPECT_FALSE(component<PlayerController>("Player/Body").lockedByDying && active("Panels/GameOverPanel"));
    const std::string json = dumpState(runtime);
    EXPECT_NE(json.find("\"Level1Power\": 4"), std::string::npos);
    at(122);
    EXPECT_EQ(scene().name(), "En_MainMenu") << "the ending loads the menu";
}

// The same way with keyboard and mouse: E at the crosshair throws the levers, and the
// panels' buttons, which say how to reach them, are clicked with the pointer Tab frees.
TEST_F(Level1, WithKeyboardAndMouseTheSameWayLeadsOutToo) {
    playScript("Level1WalkthroughDesktop.txt");
    at(16.5);
    EXPECT_EQ(power(), 1);
    EXPECT_TRUE(runtime.input().cursorLocked()) << "the pointer is captured in play";
    at(32.2);
    EXPECT_TRUE(active("GameUI/MeterButtons/Lamp2/Hint"));
    at(36.5);
    EXPECT_TRUE(active("RoomC/SequenceLamp") && active("RoomB/SequenceLamp"));
    EXPECT_TRUE(runtime.input().cursorLocked()) << "Tab again gives the look back";
    at(91.5);
    EXPECT_TRUE(active("RoomD/Result/GreenObj"));
    at(96);
    EXPECT_EQ(power(), 4);
    EXPECT_FALSE(component<AutomaticDoor>("FinalDoor/Leaf").m_locked);
    at(110);
    EXPECT_TRUE(active("Panels/GameWinPanel"));
    at(122);
    EXPECT_EQ(scene().name(), "En_MainMenu");
}

}  // namespace
}  // namespace gloam::test
