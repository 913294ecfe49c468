/*
 * Sets a level up in stages. awake gathers the objects the controller works with, hides the
 * monsters and calls PrepareGame, which applies the stored settings, picks the monster group and
 * writes the difficulty into it. start then places the items and sets the panels and the counter.
 * SkipCutscene waits a second before it frees the player and shows the monsters. The enemy list
 * links these stages: it first holds every active monster, then only the chosen group, so the
 * others are not switched on again here.
 */
#include "game/GameControll.h"

#include "enemy/Enemy.h"
#include "game/PlayerSettings.h"
#include "game/Prefs.h"
#include "game/ItemsSpawner.h"
#include "game/Videcam.h"
#include "interaction/Inventory.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavAgent.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "player/PlayerController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace gloam {
namespace {

constexpr std::string_view kWrongEnemyMode = "Wrond enemy mode id, cant find mode in Enemy Modes list";
constexpr std::string_view kWrongDifficulty = "Wrond difficulty mode id, cant find mode in difficulty Modes list";

// Every component of type T on an object active in the scene, in hierarchy order.
template <class T>
void findActive(const Scene& scene, std::vector<T*>& out) {
    out.clear();
    scene.findAll(out, true);
    // Removal keeps the order of what remains, which matters because awake takes the first player
    // found.
    std::erase_if(out, [](T* c) { return !c->sceneObject().activeInScene(); });
}

// A stored float that is no usable number counts as missing.
bool readStoredFloat(const SettingsStore& store, std::string_view key, float& out) {
    // out is written only on success, so the caller's default survives a missing key as well as a
    // stored NaN or infinity.
    if (!store.hasKey(key)) return false;
    const float v = store.getFloat(key);
    if (!std::isfinite(v)) {
        log::warn("game", "stored \"{}\" is {}, not a number; using the default", key, v);
        return false;
    }
    out = v;
    return true;
}

}  // namespace

void GameControll::awake() {
    std::vector<Enemy*> monsters;
    // Collected while the monsters are still active; after they are switched off below, this
    // search would leave them out.
    findActive(scene(), monsters);
    enemy.clear();
    enemy.reserve(monsters.size());
    for (Enemy* e : monsters) enemy.emplace_back(e).setFieldName("enemy");

    std::vector<PlayerController*> players;
    findActive(scene(), players);
    player = players.empty() ? nullptr : players.front();
    std::vector<Videcam*> cams;
    findActive(scene(), cams);
    m_videcams.clear();
    for (Videcam* c : cams) m_videcams.emplace_back(c).setFieldName("m_videcams");
    // Both are looked up on the controller's own object, and start copes with a missing spawner.
    m_spawner = getComponent<ItemsSpawner>();
    inventory = getComponent<Inventory>();
    // The run's input mode decides, whatever the scene authored.
    m_mobileTouchInput = runtime().input().touchMode();
    m_seenModeChanges = runtime().input().modeChanges();

    m_cutscenePanel->setActive(true);
    // WaitCutscene releases this lock in the same step that closes the panel.
    player->locked = true;

    m_TipText->setText("");
    m_TipText->sceneObject().setActive(false);

    for (const Ref<Enemy>& e : enemy) e->sceneObject().setActive(false);
    // Emptied so that PrepareGame can refill it with the chosen group alone; otherwise every
    // monster would appear when the opening ends.
    enemy.clear();

    // Comes last, because it writes to the player found above and appends to the list just
    // emptied.
    PrepareGame();
}

void GameControll::PrepareGame() {
    SettingsStore& store = runtime().settings();

    float volume = 1.0f;
    // The result can be ignored: on failure volume keeps the full 1.0 set above.
    readStoredFloat(store, kVolume, volume);
    runtime().setListenerVolume(volume);
    // Without notifying: a slider bound to ConfigureApply would store the other slider's
    // value before it has been read.
    volumeSlider->setValueWithoutNotify(volume);

    float sensitivity = 0.0f;
    if (readStoredFloat(store, kSensitivity, sensitivity)) {
        player->mouseSensetivity = sensitivity;
        sensitivitySlider->setValueWithoutNotify(sensitivity);
    } else {
        // With a maxValue of 10 the slider is placed at 5, and the player takes the value read
        // back from it, so the two agree from the start.
        sensitivitySlider->setValueWithoutNotify(sensitivitySlider->maxValue / 2.0f);
        player->mouseSensetivity = sensitivitySlider->value();
    }
    // The settings of our own: the brightness, the player's view and the subtitles.
    PlayerSettings::read(store).apply(runtime(), scene());

    // The default is the group whose id is 0, not the first in the list, so the order of the
    // groups in the scene does not matter.
    const int modeId = store.hasKey(kEnemyMode) ? store.getInt(kEnemyMode) : 0;
    const int mode = GetEnemyModeById(modeId);
    if (mode >= 0) {
        for (const Ref<Enemy>& e : m_enemyModes[static_cast<size_t>(mode)].m_enemys)
            enemy.emplace_back(e).setFieldName("enemy");
    } else {
        // Only logged: setup goes on with an empty enemy list, and the difficulty below then finds
        // no monster to tune.
        log::line(kWrongEnemyMode);
    }

    int difficulty = -1;
    if (store.hasKey(kGameDifficulty)) {
        difficulty = GetDifficultyModeById(store.getInt(kGameDifficulty));
        // An unknown stored id does not fall back to mode 0. The chosen monsters stay in the list
        // with their authored values, and the multiplier is left alone.
        if (difficulty < 0) {
            log::line(kWrongDifficulty);
            return;
        }
    } else {
        difficulty = GetDifficultyModeById(0);
        // With no stored choice, a level that lists no mode 0 is accepted without a message and
        // keeps its authored values too.
        if (difficulty < 0) return;
    }
    const DifficultyModes& d = m_difficultyModes[static_cast<size_t>(difficulty)];
    for (const Ref<Enemy>& m : enemy) {
        m->seeDistance = d.m_enemySeeDistance;
        m->enemyFOV = d.m_enemyFOV;
        m->lostTime = d.m_enemyLostTime;
        m->walkSpeed = d.m_enemyMoveSpeed;
        // A monster that loaded before this controller has already given its agent the
        // authored speed; one that loads later copies the tuned walkSpeed itself.
        if (NavAgent* agent = m->agent.get()) agent->speed = m->walkSpeed;
        // Taken inside the loop: a game without monsters keeps a multiplier of 0.
        m_gameHadrnesMultip = d.m_XP_Multiplayer;
    }
}

void GameControll::start() {
    // A level without a spawner still starts; it only has no pictures or pills to find.
    if (m_spawner) {
        // Asks for as many pictures as the counter below shows as needed, so both follow the same
        // field.
        m_spawner->SpawnPictures(m_needPicturesCount);
        m_spawner->SpawnPills();
    } else {
        log::warn("game", "no ItemsSpawner beside the game controller on '{}'; no pictures or pills are placed",
                  sceneObject().path());
    }
    // The time scale is held by the runtime and not by this level, so normal speed is set
    // explicitly.
    runtime().setTimeScale(1.0f);
    pausePanel->setActive(false);
    enemyEyesControllPanel->setActive(false);
    // With none found of 8 needed this reads "0/8".
    m_currentPapersCountText->setText(fmt::format("{}/{}", m_currenPicturestCount, m_needPicturesCount));
}

// Turns an id into a position: with ids 5, 7 and 9, asking for 7 gives 1. The first match wins if
// an id occurs twice, and -1 means there is none.
int GameControll::GetEnemyModeById(int id) const {
    for (size_t i = 0; i < m_enemyModes.size(); ++i)
        if (m_enemyModes[i].m_enemyModeId == id) return static_cast<int>(i);
    return -1;
}

// Follows the same rule as GetEnemyModeById. The caller must test for -1 before using the result,
// since the cast to size_t would turn it into a huge index.
int GameControll::GetDifficultyModeById(int id) const {
    for (size_t i = 0; i < m_difficultyModes.size(); ++i)
        if (m_difficultyModes[i].m_DifficultyModeId == id) return static_cast<int>(i);
    return -1;
}

void GameControll::SkipCutscene() {
    // Also ends a wait already running, so a second press starts the second again.
    stopAllRoutines();
    // The whole text appears at once and stays up for the second that WaitCutscene waits.
    m_cutsceneTextArea->setText(m_cutsceneText);
    startRoutine(WaitCutscene());
}

// Everything after the wait runs without another pause, so no frame shows a free player behind the
// open panel. If the routine is stopped during the wait, none of it happens: the player stays
// locked and the monsters stay hidden.
Routine GameControll::WaitCutscene() {
    co_await wait(1.0f);
    fadeScreen->play(fadeOutAnimName);
    m_cutscenePanel->setActive(false);
    player->locked = false;
    // By now the list holds the chosen group, already tuned by PrepareGame, so no monster appears
    // before its difficulty was settled.
    for (const Ref<Enemy>& e : enemy) e->sceneObject().setActive(true);
}

// The strings are the names the data is matched by, so a member can be renamed freely as long as
// its string stays the same.
void EnemyModes::describe(RecordBuilder<EnemyModes>& r) {
    r.field("name", &EnemyModes::name);
    r.field("m_enemyModeId", &EnemyModes::m_enemyModeId);
    r.field("m_enemys", &EnemyModes::m_enemys);
}

// PrepareGame finds a record by its id and applies the numbers after it; the name plays no part in
// the choice.
void DifficultyModes::describe(RecordBuilder<DifficultyModes>& r) {
    r.field("name", &DifficultyModes::name);
    r.field("m_DifficultyModeId", &DifficultyModes::m_DifficultyModeId);
    r.field("m_XP_Multiplayer", &DifficultyModes::m_XP_Multiplayer);
    r.field("m_enemySeeDistance", &DifficultyModes::m_enemySeeDistance);
    r.field("m_enemyMoveSpeed", &DifficultyModes::m_enemyMoveSpeed);
    r.field("m_enemyLostTime", &DifficultyModes::m_enemyLostTime);
    r.field("m_enemyFOV", &DifficultyModes::m_enemyFOV);
}

GLOAM_COMPONENT_BEGIN(GameControll)
    t.field("m_mobileTouchInput", &GameControll::m_mobileTouchInput);
    // Values authored for the player, the spawner and the inventory do not last: awake overwrites
    // them with what it finds.
    t.field("player", &GameControll::player);
    t.field("m_spawner", &GameControll::m_spawner);
    t.field("inventory", &GameControll::inventory);
    t.field("pause", &GameControll::pause);
    t.field("MusicDeath", &GameControll::MusicDeath);
    t.field("m_Timer", &GameControll::m_Timer);
    t.field("EnemySteps", &GameControll::EnemySteps);
    t.field("EnemyRun", &GameControll::EnemyRun);
    t.field("m_light1", &GameControll::m_light1);
    t.field("m_light2", &GameControll::m_light2);
    t.field("m_loadingSceneName", &GameControll::m_loadingSceneName);
    t.field("m_mainMenuSceneName", &GameControll::m_mainMenuSceneName);
    t.field("m_difficultyModes", &GameControll::m_difficultyModes);
    t.field("m_eyesPillsCountText", &GameControll::m_eyesPillsCountText);
    // An authored list is replaced as well, first by the active monsters and then by the chosen
    // group from m_enemyModes.
    t.field("enemy", &GameControll::enemy);
    t.field("m_eyesPillsAnimationUI", &GameControll::m_eyesPillsAnimationUI);
    t.field("m_addEyesPillsAnimation", &GameControll::m_addEyesPillsAnimation);
    t.field("m_eyesCount", &GameControll::m_eyesCount);
    t.field("m_maxWatchTime", &GameControll::m_maxWatchTime);
    // Entries registered with state hold values of the running game, such as the watch time so
    // far, as opposed to authored settings.
    t.state("m_currentWatchTime", &GameControll::m_currentWatchTime);
    t.state("m_isOnEnemyEyesView", &GameControll::m_isOnEnemyEyesView);
    t.field("m_enemyModes", &GameControll::m_enemyModes);
    t.field("m_videcamChangeSound", &GameControll::m_videcamChangeSound);
    t.field("m_videcamOnSound", &GameControll::m_videcamOnSound);
    t.field("m_videcamOffSound", &GameControll::m_videcamOffSound);
    t.state("m_isOnSecurityCamerasView", &GameControll::m_isOnSecurityCamerasView);
    // Rebuilt by awake from the active cameras in hierarchy order, so that order decides each
    // camera's index.
    t.field("m_videcams", &GameControll::m_videcams);
    t.field("videcamControllPanel", &GameControll::videcamControllPanel);
    t.field("m_videcamRoomNameText", &GameControll::m_videcamRoomNameText);
    t.state("m_currentVidecam", &GameControll::m_currentVidecam);
    t.field("fadeScreen", &GameControll::fadeScreen);
    t.field("fadeOutAnimName", &GameControll::fadeOutAnimName);
    t.field("fadeInAnimName", &GameControll::fadeInAnimName);
    t.field("enemyEyesControllPanel", &GameControll::enemyEyesControllPanel);
    t.field("gameControllPanel", &GameControll::gameControllPanel);
    t.field("pausePanel", &GameControll::pausePanel);
    t.field("gameOverPanel", &GameControll::gameOverPanel);
    t.field("gameWinPanel", &GameControll::gameWinPanel);
    t.field("m_catchReasonText", &GameControll::m_catchReasonText);
    t.field("m_watchButton", &GameControll::m_watchButton);
    t.field("volumeSlider", &GameControll::volumeSlider);
    t.field("sensitivitySlider", &GameControll::sensitivitySlider);
    t.field("m_TipText", &GameControll::m_TipText);
    t.field("m_TipShowTime", &GameControll::m_TipShowTime);
    t.field("m_currentPicture", &GameControll::m_currentPicture);
    t.field("m_nextPicture", &GameControll::m_nextPicture);
    t.field("m_currentPapersCountText", &GameControll::m_currentPapersCountText);
    t.field("m_needPicturesCount", &GameControll::m_needPicturesCount);
    // Being a field, the count can start above zero: an authored 2 of 8 makes start show "2/8".
    t.field("m_currenPicturestCount", &GameControll::m_currenPicturestCount);
    t.field("m_paperPicturesAnimationUI", &GameControll::m_paperPicturesAnimationUI);
    t.field("m_addPaperPictureAnimation", &GameControll::m_addPaperPictureAnimation);
    t.state("m_currentEffect", &GameControll::m_currentEffect);
    t.field("m_cutsceneText", &GameControll::m_cutsceneText);
    t.field("m_cutscenePanel", &GameControll::m_cutscenePanel);
    t.field("m_cutsceneTextArea", &GameControll::m_cutsceneTextArea);
    t.state("m_gameHadrnesMultip", &GameControll::m_gameHadrnesMultip);
    t.state("m_freePointer", &GameControll::m_freePointer);
    t.state("m_hudHidden", &GameControll::m_hudHidden);
    t.state("m_leavingGame", &GameControll::m_leavingGame);
    t.state("m_retrying", &GameControll::m_retrying);
    // Operations are found by these strings, so a name has to stay as it is while anything in a
    // scene calls it.
    t.op("SkipCutscene", &GameControll::SkipCutscene);
    t.op("PauseGame", &GameControll::PauseGame);
    t.op("ConfigureApply", &GameControll::ConfigureApply);
    t.op("ResetPlayerStates", &GameControll::ResetPlayerStates);
    t.op("ScreenFade", &GameControll::ScreenFade);
    t.op("GameOver", &GameControll::GameOver);
    t.op("GameWin", &GameControll::GameWin);
    t.op("MainMenuExit", &GameControll::MainMenuExit);
    // The last argument gives the operation's parameters their names, in the order in which they
    // are passed.
    t.op("TryAgain", &GameControll::TryAgain, {"type"});
    t.op("Watch", &GameControll::Watch);
    t.op("SetEffect", &GameControll::SetEffect, {"effectType"});
    t.op("AddPaperPicture", &GameControll::AddPaperPicture);
    t.op("AddEyePills", &GameControll::AddEyePills, {"cnt"});
    t.op("ChangePaperPictureIcon", &GameControll::ChangePaperPictureIcon);
    t.op("SetEnemyEyes", &GameControll::SetEnemyEyes);
    t.op("SetSecurityCameras", &GameControll::SetSecurityCameras);
    t.op("SetSecurityCamerasChange", &GameControll::SetSecurityCamerasChange, {"id"});
    t.op("ShowTip", &GameControll::ShowTip, {"itemId", "type"});
GLOAM_COMPONENT_END

}  // namespace gloam
