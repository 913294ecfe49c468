// The running game of GameControll: the frame tick, pause, the level's settings, the
// game-over sequence, the win and the way back to the menu.

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "game/Prefs.h"
#include "game/Videcam.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UINavigation.h"
#include "player/PlayerController.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace gloam {

int earnedXP(int pictures, int xpPerPicture, float multiplier) {
    const int64_t wide = static_cast<int64_t>(pictures) * xpPerPicture;
    int raw = 0;
    if (wide > std::numeric_limits<int>::max() || wide < std::numeric_limits<int>::min()) {
        log::warn("game", "{} pictures x {} XP is out of range; counted as {}", pictures, xpPerPicture,
                  wide > 0 ? "the largest int" : "the smallest int");
        raw = wide > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    } else {
        raw = static_cast<int>(wide);
    }
    // Single precision on purpose: the pay is the float product.
    const float product = static_cast<float>(raw) * multiplier;
    // The default rounding mode rounds halves to the even neighbour.
    const float rounded = std::nearbyint(product);
    if (std::isnan(rounded)) {
        log::warn("game", "XP multiplier {} is not a number; the game pays 0 XP", multiplier);
        return 0;
    }
    // 2^31 is the first float above the int range.
    if (rounded >= 2147483648.0f || rounded < -2147483648.0f) {
        log::warn("game", "earned XP {} is out of range; paying the int limit", rounded);
        return rounded > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    return static_cast<int>(rounded);
}

void GameControll::update() {
    ControllGame();
    UpdateStats();
}

void GameControll::ControllGame() {
    const Input& in = runtime().input();
    // Leaving the game's window pauses it, and only the player resumes: a lost focus never
    // toggles a pause off, and a press of Pause in the same frame does not undo it.
    // Escape is also the way back: a press that closed a page over the pause panel (the
    // controls) leaves the game paused.
    const UINavigation* nav = UINavigation::of(scene());
    if (in.focusLost()) {
        if (!pause) PauseGame();
    } else if (in.buttonDown("Pause") && !(pause && nav && nav->cancelClicked())) {
        PauseGame();
    }
    WatchTimeBudget();
    if (player->caught() || player->lockedByDying) HideHUD();
    CapturePointer();
}

bool GameControll::mobileTouchInput() {
    const Input& in = runtime().input();
    if (in.modeChanges() != m_seenModeChanges) {
        m_seenModeChanges = in.modeChanges();
        m_mobileTouchInput = in.touchMode();
    }
    return m_mobileTouchInput;
}

void GameControll::CapturePointer() {
    Input& in = runtime().input();
    const bool playing = !pause && !player->locked && !player->lockedByDying;
    if (!playing) m_freePointer = false;
    else if (in.buttonDown("Inventory")) m_freePointer = !m_freePointer;
    in.setCursorLocked(playing && !m_freePointer);
}

namespace {

// The outermost canvas object above an object (itself included), or nullptr.
SceneObject* canvasRoot(SceneObject* object) {
    SceneObject* root = nullptr;
    for (SceneObject* o = object; o; o = o->parentObject())
        if (o->getComponent<Canvas>()) root = o;
    return root;
}

bool holds(const SceneObject& root, const SceneObject* other) {
    return other && (other == &root || other->transform().isChildOf(&root.transform()));
}

}  // namespace

void GameControll::HideHUD() {
    // Again every frame: leaving a camera or monster-eyes view at the catch shows the
    // controls panel once more.
    if (SceneObject* controls = gameControllPanel.get()) controls->setActive(false);
    if (m_hudHidden) return;
    m_hudHidden = true;
    const ClipAnimator* fade = fadeScreen.get();
    const SceneObject* panels[] = {pausePanel.get(), gameOverPanel.get(), gameWinPanel.get(), m_cutscenePanel.get(),
                                   fade ? &fade->sceneObject() : nullptr};
    for (TextLabel* label : {m_currentPapersCountText.get(), m_eyesPillsCountText.get(), m_TipText.get()}) {
        if (!label) continue;
        SceneObject* hud = canvasRoot(&label->sceneObject());
        bool holdsPanel = false;
        for (const SceneObject* p : panels) holdsPanel = holdsPanel || (hud && holds(*hud, p));
        // A canvas that also holds an end-of-game panel stays; only the label goes.
        (hud && !holdsPanel ? *hud : label->sceneObject()).setActive(false);
    }
}

void GameControll::UpdateStats() {
    m_eyesPillsCountText->setNumber(m_eyesCount);
    player->m_enemySeePlayer = SomeEnemySeePlayer();
}

bool GameControll::SomeEnemySeePlayer() const {
    for (const Ref<Enemy>& e : enemy)
        if (e->seePlayer) return true;
    return false;
}

void GameControll::PauseGame() {
    if (pause) {
        pause = false;
        pausePanel->setActive(false);
        runtime().setTimeScale(1.0f);
        // Resuming frees the player from whatever else locked it, but never from a catch.
        freePlayer();
        MusicDeath->resume();
        m_Timer->resume();
        EnemySteps->resume();
        EnemyRun->resume();
        m_light1->resume();
        m_light2->resume();
        return;
    }
    if (player->lockedByDying) return;
    pause = true;
    pausePanel->setActive(true);
    runtime().setTimeScale(0.0f);
    player->locked = true;
    MusicDeath->pause();
    m_Timer->pause();
    EnemySteps->pause();
    EnemyRun->pause();
    m_light1->pause();
    m_light2->pause();
}

void GameControll::ConfigureApply() {
    SettingsStore& store = runtime().settings();
    store.setFloat(kVolume, volumeSlider->value());
    store.setFloat(kSensitivity, sensitivitySlider->value());
    runtime().setListenerVolume(store.getFloat(kVolume));
    player->mouseSensetivity = store.getFloat(kSensitivity);
}

void GameControll::freePlayer() {
    if (!player->caught()) player->locked = false;
}

void GameControll::ResetPlayerStates() {
    if (m_isOnEnemyEyesView) LeaveEnemyEyesView();
    if (m_isOnSecurityCamerasView) LeaveSecurityCamerasView();
}

void GameControll::ScreenFade(int state) {
    switch (state) {
        case 0:
            fadeScreen->play(fadeOutAnimName);
            break;
        case 1:
            fadeScreen->play(fadeInAnimName);
            break;
        case 2:
            startRoutine(WaitKillAnim(1.2f));
            break;
        default:
            break;
    }
}

Routine GameControll::WaitKillAnim(float killTime) {
    co_await wait(killTime);
    fadeScreen->play(fadeInAnimName);
    startRoutine(WaitFadeAnim(fadeInAnimName));
}

Routine GameControll::WaitFadeAnim(std::string name) {
    co_await wait(fadeScreen->clipLength(name));
    GameOver();
}

void GameControll::GameOver() {
    gameOverPanel->setActive(true);
    ShowCatchReason();
}

void GameControll::GameWin() {
    gameControllPanel->setActive(false);
    gameWinPanel->setActive(true);
    player->locked = true;
    player->lockedByDying = true;
    for (const Ref<Enemy>& e : enemy) e->sceneObject().setActive(false);
}

namespace {

int xpPerPicture(int type) { return type == 1 ? kXPPerPictureType1 : kXPPerPictureType2; }

// The balance after a credit, held to the int range.
int creditedBalance(int balance, int earned) {
    const int64_t sum = int64_t{balance} + earned;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()) {
        const int kept = sum > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        log::warn("game", "crediting {} XP to a balance of {} goes beyond an int; {} is kept", earned, balance, kept);
        return kept;
    }
    return static_cast<int>(sum);
}

}  // namespace

void GameControll::MainMenuExit(int type) {
    if (type < 0 || type > 2 || m_retrying) return;
    SettingsStore& store = runtime().settings();
    if (type == 1 || type == 2) {
        // One transaction: a process killed part-way must not leave "ReturnFromGame" = 1
        // beside the XP of an earlier game.
        store.setBatch({{kReturnFromGame, 1},
                        {kCollectedPictures, m_currenPicturestCount},
                        {kPlusXP, earnedXP(m_currenPicturestCount, xpPerPicture(type), m_gameHadrnesMultip)},
                        {kGameLevel, m_mainMenuSceneName}});
    } else {
        store.setString(kGameLevel, m_mainMenuSceneName);
    }
    m_leavingGame = true;
    runtime().scenes().loadScene(m_loadingSceneName);
}

void GameControll::TryAgain(int type) {
    if (type < 0 || type > 2 || m_leavingGame) return;
    const std::string& level = scene().name();
    if (!runtime().scenes().exists(level)) {
        log::warn("game", "TryAgain: '{}' is no scene the loading scene can load; the game stays", level);
        return;
    }
    // "EnemyMode" and "GameDifficulty" stay as they are, so the level loads again with the
    // same monster group and difficulty. The menu is not passed, so the XP goes straight to
    // the balance, in the same transaction as the way back into the level: a process killed
    // while leaving credits the game once or not at all.
    SettingsStore& store = runtime().settings();
    if (type == 0) {
        store.setString(kGameLevel, level);
    } else {
        const int earned = earnedXP(m_currenPicturestCount, xpPerPicture(type), m_gameHadrnesMultip);
        store.setBatch({{kXP, creditedBalance(store.getInt(kXP), earned)}, {kGameLevel, level}});
    }
    m_leavingGame = true;
    m_retrying = true;
    runtime().scenes().loadScene(m_loadingSceneName);
}

}  // namespace gloam
