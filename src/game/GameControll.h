#pragma once
// The controller of one game: every level scene holds exactly one. When it loads it finds
// the player, the monsters and the security cameras, hides every monster, shows the opening
// cutscene with the player locked, applies the stored volume and look sensitivity, chooses
// the stored monster group and tunes it with the stored difficulty. Before its first frame
// the spawner beside it places the game's pictures and eye pills. Dismissing the
// cutscene frees the player and shows the chosen monsters a second later. Every frame it
// polls the pause button and tells the player whether a monster sees it; it pauses and
// resumes the game, runs the game-over fade after a catch, ends a won game, and on leaving
// hands the result over to the menu through the settings store, or plays the level again.
//
// On a desktop it also keeps the pointer captured while the player plays (free in the
// cutscene, the pause and every panel; Tab frees it for the inventory), pauses when the
// window loses the focus or the game goes to the background, and hides the HUD once a
// monster has caught the player. The run's input mode decides m_mobileTouchInput.
//
// Sources: GameControll.cpp (data, loading, first frame, cutscene), GameLoop.cpp (frame
// tick, pause, settings, end of the game), GameWatch.cpp (why the player was seen, WATCH),
// GameEffects.cpp (picture effects, the picture and pill counts, the monster-eyes view),
// GameSecurityCameras.cpp (the security-camera view), GameTips.cpp (the tip line).

#include "game/DifficultyModes.h"
#include "game/EnemyModes.h"
#include "interaction/effectType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/scene/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gloam {

class ClipAnimator;
class Enemy;
class Image;
class Inventory;
class ItemsSpawner;
class PlayerController;
class Slider;
class SoundClip;
class SoundEmitter;
class Sprite;
class TextLabel;
class Videcam;

// XP paid per picture by MainMenuExit type 1 and type 2.
inline constexpr int kXPPerPictureType1 = 100;
inline constexpr int kXPPerPictureType2 = 250;

// The earned XP: pictures × xpPerPicture as an int, times the multiplier in single
// precision, rounded to the nearest integer with halves to the even neighbour. Counts or
// multipliers that give no usable number pay 0 (or the int limit) with a log line.
int earnedXP(int pictures, int xpPerPicture, float multiplier);

class GameControll : public Component {
    GLOAM_COMPONENT(GameControll)
public:
    bool m_mobileTouchInput = false;
    Ref<PlayerController> player;
    Ref<ItemsSpawner> m_spawner;
    Ref<Inventory> inventory;
    bool pause = false;
    Ref<SoundEmitter> MusicDeath;
    Ref<SoundEmitter> m_Timer;
    Ref<SoundEmitter> EnemySteps;
    Ref<SoundEmitter> EnemyRun;
    Ref<SoundEmitter> m_light1;
    Ref<SoundEmitter> m_light2;
    std::string m_loadingSceneName;
    std::string m_mainMenuSceneName;
    std::vector<DifficultyModes> m_difficultyModes;
    Ref<TextLabel> m_eyesPillsCountText;
    std::vector<Ref<Enemy>> enemy;
    Ref<ClipAnimator> m_eyesPillsAnimationUI;
    std::string m_addEyesPillsAnimation;
    int m_eyesCount = 0;
    float m_maxWatchTime = 0.0f;

private:
    float m_currentWatchTime = 0.0f;
    bool m_isOnEnemyEyesView = false;

public:
    std::vector<EnemyModes> m_enemyModes;
    SoundClip* m_videcamChangeSound = nullptr;
    SoundClip* m_videcamOnSound = nullptr;
    SoundClip* m_videcamOffSound = nullptr;

private:
    bool m_isOnSecurityCamerasView = false;

public:
    std::vector<Ref<Videcam>> m_videcams;
    Ref<SceneObject> videcamControllPanel;
    Ref<TextLabel> m_videcamRoomNameText;

private:
    int m_currentVidecam = 0;

public:
    Ref<ClipAnimator> fadeScreen;
    std::string fadeOutAnimName;
    std::string fadeInAnimName;
    Ref<SceneObject> enemyEyesControllPanel;
    Ref<SceneObject> gameControllPanel;
    Ref<SceneObject> pausePanel;
    Ref<SceneObject> gameOverPanel;
    Ref<SceneObject> gameWinPanel;
    // On the game-over panel: the line that says why the player was seen, and WATCH.
    Ref<TextLabel> m_catchReasonText;
    Ref<SceneObject> m_watchButton;
    Ref<Slider> volumeSlider;
    Ref<Slider> sensitivitySlider;
    Ref<TextLabel> m_TipText;
    float m_TipShowTime = 0.0f;
    Ref<Image> m_currentPicture;
    Sprite* m_nextPicture = nullptr;
    Ref<TextLabel> m_currentPapersCountText;
    int m_needPicturesCount = 0;
    int m_currenPicturestCount = 0;
    Ref<ClipAnimator> m_paperPicturesAnimationUI;
    std::string m_addPaperPictureAnimation;

private:
    effectType m_currentEffect = effectType::Null;

public:
    std::string m_cutsceneText;
    Ref<SceneObject> m_cutscenePanel;
    Ref<TextLabel> m_cutsceneTextArea;

private:
    float m_gameHadrnesMultip = 0.0f;

public:
    // Lifecycle.
    void awake() override;
    void start() override;
    void update() override;

    // Start-up and modes.
    // Index in m_enemyModes of the first group with this id, or -1.
    int GetEnemyModeById(int id) const;
    // Index in m_difficultyModes of the first difficulty with this id, or -1.
    int GetDifficultyModeById(int id) const;
    void SkipCutscene();

    // Game loop, pause and end states.
    void PauseGame();
    void ConfigureApply();
    void ResetPlayerStates();
    void ScreenFade(int state);
    void GameOver();
    void GameWin();
    void MainMenuExit(int type);
    // Plays the level again, with the same monster group and difficulty, through the
    // loading scene. Types 1 and 2 credit the game's XP to the balance at once (as
    // MainMenuExit of that type would through the menu), type 0 credits nothing, other
    // types do nothing. Once the game is being left, a second TryAgain does nothing, and
    // neither does MainMenuExit after it, so a game is never credited twice.
    void TryAgain(int type);
    // Watches the catch again: the last seconds of the game re-simulated from its
    // recording, circling the player and then through the eyes of the monster that caught
    // it, with the line that says why it was seen; then back to the game-over panel.
    void Watch();
    // Why the catching monster saw the player ("It saw you at 9 m, running under a lamp
    // and followed you for 14 s"), in the scene's language; empty without a catch.
    std::string CatchReason() const;

    // m_mobileTouchInput as the run's input mode has it now: taken when the controller
    // loads and again whenever the mode changes (a finger on the screen, a key or the
    // mouse). Readers call this, so the frame in which the mode changes already uses it.
    bool mobileTouchInput();
    // Whether the player has freed the pointer (Tab) to use the inventory.
    bool pointerFreed() const { return m_freePointer; }

    // Picture effects and eye pills.
    // Ends the lasting effect in force, then applies this one; Random and RandomBad act as
    // the effect drawn, which becomes the one in force.
    void SetEffect(effectType effect);
    // Counts one picture (no upper limit) and shows the count.
    void AddPaperPicture();
    void AddEyePills(int cnt);
    // Puts m_nextPicture into the counter's picture icon.
    void ChangePaperPictureIcon();
    // Toggles the view through the nearest monster's eyes; entering takes a pill.
    void SetEnemyEyes();

    // Security cameras. The ring follows m_videcams, the cameras in scene order.
    void SetSecurityCameras();
    // id > 0 steps forward, id <= 0 back, wrapping round the ring.
    void SetSecurityCamerasChange(int id);

    // Tips. Types: 0 "You need a" + item name, 1 door jammed, 3 pictures missing at the
    // exit, 4 "Used a" + item name, 5 no power, 6 "You take a" + item name; other types do
    // nothing. A new tip replaces the shown one and restarts its time.
    void ShowTip(int itemId, int type);

private:
    void PrepareGame();
    Routine WaitCutscene();

    // Unlocks the player, unless a monster caught it: nothing undoes a catch.
    void freePlayer();
    // Back to the player's own view and controls.
    void LeaveEnemyEyesView();
    void LeaveSecurityCamerasView();
    void ControllGame();
    void UpdateStats();
    bool SomeEnemySeePlayer() const;
    Routine WaitKillAnim(float killTime);
    Routine WaitFadeAnim(std::string name);
    // The monster whose catch came first, or nullptr.
    const Enemy* CatchingEnemy() const;
    // The catch's line and WATCH on the game-over panel (hidden when nothing caught).
    void ShowCatchReason();

    void DisableCurrentEffect(effectType effect);
    // Index in `enemy` of the monster nearest the player (0 when none is nearer than 90000).
    int GetNearestEnemy() const;
    // Ends the monster-eyes view once its pill's watch time is spent.
    void WatchTimeBudget();

    Routine WaitForTip();
    // The name of the item at this position of the inventory's item database.
    std::string TipItemName(int itemId, int type) const;

    // The pending hide of the tip on screen (0: none).
    RoutineId m_tipRoutine = 0;

    // Captures the pointer while the player plays; "Inventory" frees it until pressed again.
    void CapturePointer();
    // Hides the on-screen controls and the canvas of the counters and the tip line.
    void HideHUD();
    uint32_t m_seenModeChanges = 0;
    bool m_freePointer = false;
    bool m_hudHidden = false;

    // Set by MainMenuExit and TryAgain: the scene is being left at the end of the frame.
    bool m_leavingGame = false;
    bool m_retrying = false;
};

}  // namespace gloam
