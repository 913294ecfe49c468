/*
 * Runs the menu's selection, purchase and start logic on top of the settings store. awake credits
 * a finished game first, then loads the balance and the sliders, and ends in GameSetup, which
 * shows the first choices. Each change of level or monster group ends in UpdateGameInfo, which
 * re-reads the lock keys and derives the two lock flags that BuyMode and StartGame rely on. A
 * purchase writes the new lock state and balance to the store, and StartGame leaves the chosen
 * combination there before it changes scene.
 */
#include "menu/MainMenu.h"

#include "game/Prefs.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Texts.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

#include <fmt/format.h>

#include <climits>
#include <cstdint>
#include <stdexcept>

namespace gloam {
namespace {

const TextKey kCollectedPicturesText("menu.collectedPictures", 1);

// An element of one of the menu's lists; an empty list (which the scene must not have) or
// a bad index stops the operation with a line naming the list.
template <class T>
T& element(std::vector<T>& list, int index, const char* listName) {
    // The sign is tested first, because a negative index cast to size_t would turn into a huge
    // number.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw std::out_of_range(fmt::format("{} has no element {} (it holds {})", listName, index, list.size()));
    return list[static_cast<size_t>(index)];
}

// The new index of a selection moved by `value`, clamped to the list (no wrap-around).
int stepped(int index, int value, size_t count) {
    // Only the sign of value counts: with 3 items last is 2, so index 1 and value 5 give 2, and
    // index 2 stays put. An empty list gives last = -1, and index 0 comes back unchanged.
    const int last = static_cast<int>(count) - 1;
    if (value > 0 && index < last) return index + 1;
    if (value < 0 && index > 0) return index - 1;
    return index;
}

// A balance that stays an int whatever a damaged store or scene holds.
int clampedBalance(int64_t value, const char* what) {
    // Callers compute in 64 bits, so the exact result arrives here and can be compared with the
    // int limits before it is narrowed.
    if (value > INT_MAX || value < INT_MIN) {
        const int kept = value > INT_MAX ? INT_MAX : INT_MIN;
        log::warn("menu", "MainMenu: {} gives an XP balance of {}, beyond an int; {} is kept", what, value, kept);
        return kept;
    }
    return static_cast<int>(value);
}

}  // namespace

int MainMenu::m_XP = 0;

void MainMenu::awake() {
    // Comes first so that negative prices are corrected before a label or a purchase uses them,
    // and the preview references have their names before GameSetup follows them.
    checkAuthored();
    SettingsStore& store = runtime().settings();

    // Must run before the balance is read below: creditFinishedGame writes the new total under
    // kXP, and that read picks it up.
    if (store.hasKey(kReturnFromGame) && store.getInt(kReturnFromGame) == 1) creditFinishedGame();

    m_XP = store.hasKey(kXP) ? store.getInt(kXP) : 0;
    showBalance();

    // Without notifying: a slider bound to ApplyConfig would store the other slider's value
    // before it has been read.
    if (store.hasKey(kVolume)) {
        const float volume = store.getFloat(kVolume, 1.0f);
        runtime().setListenerVolume(volume);
        volumeSlider->setValueWithoutNotify(volume);
    } else {
        runtime().setListenerVolume(1.0f);
        volumeSlider->setValueWithoutNotify(1.0f);
    }

    // Half the slider's range is the default: a maxValue of 10 gives 5 when no sensitivity is
    // stored. The default is not written to the store until ApplyConfig runs.
    const float halfMaximum = sensitivitySlider->maxValue / 2.0f;
    sensitivitySlider->setValueWithoutNotify(store.hasKey(kSensitivity) ? store.getFloat(kSensitivity, halfMaximum)
                                                                        : halfMaximum);

    GameSetup();
}

void MainMenu::ChangeLevel(int value) {
    const int next = stepped(levelID, value, m_levels.size());
    // The old preview is hidden while levelID still points at it; after the assignment showLevel
    // acts on the new item. At either end of the list nothing is hidden and the current item is
    // just shown again.
    if (next != levelID) {
        showLevel(false);
        levelID = next;
    }
    showLevel(true);
    UpdateGameInfo();
}

void MainMenu::ChangeEnemy(int value) {
    const int next = stepped(enemyID, value, m_enemys.size());
    if (next != enemyID) {
        showEnemy(false);
        enemyID = next;
    }
    showEnemy(true);
    UpdateGameInfo();
}

void MainMenu::ChangeDifficulty(int value) {
    // UpdateGameInfo is not needed here, since a difficulty has no lock or price that could affect
    // the play button.
    difficultID = stepped(difficultID, value, m_difficults.size());
    showDifficult();
}

void MainMenu::BuyMode(int modeID) {
    if (modeID == 1) {
        // The flag was set by the last UpdateGameInfo, so a level that is already bought is not
        // charged again.
        if (!m_selectedLevelIsLocked) return;
        LevelSetup& level = currentLevel();
        // A balance equal to the price is enough: 100 XP buys a level priced 100 and leaves 0. A
        // refusal changes neither the balance nor the store.
        if (m_XP < level.m_price) {
            m_level_NotEnoughXP->setActive(true);
            return;
        }
        m_XP = clampedBalance(int64_t{m_XP} - level.m_price, "buying a level");
        level.m_lockState = 1;
        // This stored 1 is what unlocks the level, because the UpdateGameInfo below decides by the
        // key and not by m_lockState.
        runtime().settings().setInt(levelLockKey(level.m_sceneName), 1);
    } else if (modeID == 2) {
        if (!m_selectedEnemyIsLocked) return;
        EnemySetup& group = currentEnemy();
        if (m_XP < group.m_price) {
            m_enemy_NotEnoughXP->setActive(true);
            return;
        }
        m_XP = clampedBalance(int64_t{m_XP} - group.m_price, "buying a monster group");
        group.m_lockState = 1;
        runtime().settings().setInt(enemyLockKey(group.m_enemyModeId), 1);
    } else {
        return;
    }
    writeXP();
    m_setupGameWindow->setActive(true);
    UpdateGameInfo();
}

void MainMenu::ApplyConfig() {
    SettingsStore& store = runtime().settings();
    store.setFloat(kVolume, volumeSlider->value());
    store.setFloat(kSensitivity, sensitivitySlider->value());
    runtime().setListenerVolume(store.getFloat(kVolume));
}

void MainMenu::ClearAllSaves() {
    m_XP = 0;
    m_xp_text->setNumber(0);
    // The lock keys go too, so the UpdateGameInfo below falls back to m_lockByDefault and bought
    // items that started locked are locked again. The stored volume and sensitivity are also
    // removed, while the sliders keep their positions.
    runtime().settings().deleteAll();
    UpdateGameInfo();
}

void MainMenu::StartGame() {
    // Checked here as well as on the play button, so that a call made any other way cannot start a
    // locked choice.
    if (m_selectedLevelIsLocked || m_selectedEnemyIsLocked) return;
    SettingsStore& store = runtime().settings();
    store.setInt(kEnemyMode, currentEnemy().m_enemyModeId);
    store.setString(kGameLevel, currentLevel().m_sceneName);
    store.setInt(kGameDifficulty, currentDifficult().m_difficultId);
    runtime().scenes().loadScene(m_loadingSceneName);
}

void MainMenu::QuitGame() { runtime().quit(); }

void MainMenu::GameSetup() {
    // Every name and description before the previews: a missing preview reference stops the
    // load at that step, and the texts of the first choices must be on screen by then.
    showLevelText();
    showEnemyText();
    showDifficult();
    showLevelPreview(true);
    showEnemyPreview(true);
    UpdateGameInfo();
}

// Brings the flags, icons, play button and prices in line with the selection and the store. Call
// it after changing levelID, enemyID, m_XP or a lock key; otherwise BuyMode and StartGame act on
// old flags.
void MainMenu::UpdateGameInfo() {
    showBalance();

    LevelSetup& level = currentLevel();
    m_selectedLevelIsLocked = readLock(levelLockKey(level.m_sceneName), level.m_lockByDefault, level.m_lockState);
    m_buyLevelIconGO->setActive(m_selectedLevelIsLocked);

    EnemySetup& group = currentEnemy();
    m_selectedEnemyIsLocked = readLock(enemyLockKey(group.m_enemyModeId), group.m_lockByDefault, group.m_lockState);
    m_buyEnemyIconGO->setActive(m_selectedEnemyIsLocked);

    // One locked item is enough to block play: an unlocked level with a locked monster group still
    // shows the lock image.
    const bool locked = m_selectedLevelIsLocked || m_selectedEnemyIsLocked;
    m_lockImageGameObject->setActive(locked);
    m_playButton->setInteractable(!locked);

    m_levelPriceText->setNumber(level.m_price);
    m_enemyPriceText->setNumber(group.m_price);
}

void MainMenu::checkAuthored() {
    // The lists' references are named for the missing-reference lines.
    for (LevelSetup& level : m_levels) level.m_levelShowGameobject.setFieldName("m_levelShowGameobject");
    for (EnemySetup& group : m_enemys)
        for (Ref<SceneObject>& shown : group.m_enemyShowGameobject) shown.setFieldName("m_enemyShowGameobject");

    // A negative price would pay XP for a purchase.
    for (LevelSetup& level : m_levels)
        if (level.m_price < 0) {
            log::warn("menu", "MainMenu on '{}': level '{}' has the price {}; 0 is used", sceneObject().path(),
                      level.name, level.m_price);
            level.m_price = 0;
        }
    for (EnemySetup& group : m_enemys)
        if (group.m_price < 0) {
            log::warn("menu", "MainMenu on '{}': monster group '{}' has the price {}; 0 is used",
                      sceneObject().path(), group.name, group.m_price);
            group.m_price = 0;
        }
}

// Adds a finished game's XP to the stored balance: 120 stored and 30 earned give 150, and the
// label reads "+ 30". awake calls it only while kReturnFromGame is 1, and the batch below resets
// that to 0, so the next load skips it.
void MainMenu::creditFinishedGame() {
    SettingsStore& store = runtime().settings();
    m_returnedFormGameWindow->setActive(true);
    m_startGameWindow->setActive(false);

    const int earned = store.hasKey(kPlusXP) ? store.getInt(kPlusXP) : 0;
    m_XP = clampedBalance(int64_t{store.getInt(kXP, 0)} + earned, "crediting the last game");
    // Both values are taken before the batch, which itself writes kCollectedPictures: afterwards
    // the key would always exist and the count would be 0.
    const bool hasPictures = store.hasKey(kCollectedPictures);
    const int pictures = store.getInt(kCollectedPictures);
    // The new balance and the end of the pending result in one transaction: a process killed
    // in between would otherwise credit the same game again at the next launch.
    store.setBatch({{kXP, m_XP}, {kReturnFromGame, 0}, {kCollectedPictures, 0}});

    m_plus_Xp_text->setText(fmt::format("+ {}", earned));
    // Without a stored count the label keeps the text it already has.
    if (hasPictures)
        m_collectedPicturesCountText->setText(fillText(textOf(scene(), kCollectedPicturesText), {std::to_string(pictures)}));
}

LevelSetup& MainMenu::currentLevel() { return element(m_levels, levelID, "m_levels"); }
EnemySetup& MainMenu::currentEnemy() { return element(m_enemys, enemyID, "m_enemys"); }
DifficultSetup& MainMenu::currentDifficult() { return element(m_difficults, difficultID, "m_difficults"); }

void MainMenu::showLevel(bool shown) {
    if (shown) showLevelText();
    showLevelPreview(shown);
}

void MainMenu::showEnemy(bool shown) {
    if (shown) showEnemyText();
    showEnemyPreview(shown);
}

void MainMenu::showLevelText() {
    LevelSetup& level = currentLevel();
    m_levelNameText->setText(level.name);
    m_levelDescriptionText->setText(level.m_description);
}

void MainMenu::showEnemyText() {
    EnemySetup& group = currentEnemy();
    m_enemyNameText->setText(group.name);
    m_enemyDescriptionText->setText(group.m_description);
}

void MainMenu::showLevelPreview(bool shown) { currentLevel().m_levelShowGameobject->setActive(shown); }

void MainMenu::showEnemyPreview(bool shown) {
    for (const Ref<SceneObject>& object : currentEnemy().m_enemyShowGameobject) object->setActive(shown);
}

void MainMenu::showDifficult() {
    DifficultSetup& difficult = currentDifficult();
    m_difficultNameText->setText(difficult.name);
    m_difficultDescriptionText->setText(difficult.m_description);
}

// A stored key takes precedence over lockByDefault. With no key, lockState is left as it was; a
// stored 1 means unlocked, and 0 or any other number, say 2, means locked.
bool MainMenu::readLock(const std::string& key, bool lockByDefault, int& lockState) {
    SettingsStore& store = runtime().settings();
    if (!store.hasKey(key)) return lockByDefault;
    lockState = store.getInt(key);
    if (lockState == 1) return false;
    if (lockState != 0)
        log::warn("menu", "MainMenu: '{}' holds {}, neither 1 (bought) nor 0 (locked); it counts as locked", key,
                  lockState);
    return true;
}

void MainMenu::writeXP() { runtime().settings().setInt(kXP, m_XP); }

void MainMenu::showBalance() { m_xp_text->setText(fmt::format("{} XP", m_XP)); }

GLOAM_COMPONENT_BEGIN(MainMenu)
t.field("volumeSlider", &MainMenu::volumeSlider);
t.field("sensitivitySlider", &MainMenu::sensitivitySlider);
t.field("m_lockImageGameObject", &MainMenu::m_lockImageGameObject);
t.field("m_playButton", &MainMenu::m_playButton);
t.field("m_startGameWindow", &MainMenu::m_startGameWindow);
t.field("m_setupGameWindow", &MainMenu::m_setupGameWindow);
t.field("m_returnedFormGameWindow", &MainMenu::m_returnedFormGameWindow);
t.field("m_plus_Xp_text", &MainMenu::m_plus_Xp_text);
t.field("m_collectedPicturesCountText", &MainMenu::m_collectedPicturesCountText);
t.field("m_loadingSceneName", &MainMenu::m_loadingSceneName);
t.field("m_levels", &MainMenu::m_levels);
t.field("m_enemys", &MainMenu::m_enemys);
t.field("m_difficults", &MainMenu::m_difficults);
t.state("levelID", &MainMenu::levelID);
t.state("enemyID", &MainMenu::enemyID);
t.state("difficultID", &MainMenu::difficultID);
t.field("m_xp_text", &MainMenu::m_xp_text);
// Registered as shared state because m_XP is static and belongs to no single menu.
t.sharedState("m_XP", &MainMenu::m_XP);
t.field("m_levelNameText", &MainMenu::m_levelNameText);
t.field("m_levelDescriptionText", &MainMenu::m_levelDescriptionText);
t.field("m_buyLevelIconGO", &MainMenu::m_buyLevelIconGO);
t.field("m_levelPriceText", &MainMenu::m_levelPriceText);
t.field("m_level_NotEnoughXP", &MainMenu::m_level_NotEnoughXP);
t.state("m_selectedLevelIsLocked", &MainMenu::m_selectedLevelIsLocked);
t.field("m_enemyNameText", &MainMenu::m_enemyNameText);
t.field("m_enemyDescriptionText", &MainMenu::m_enemyDescriptionText);
t.field("m_buyEnemyIconGO", &MainMenu::m_buyEnemyIconGO);
t.field("m_enemyPriceText", &MainMenu::m_enemyPriceText);
t.field("m_enemy_NotEnoughXP", &MainMenu::m_enemy_NotEnoughXP);
t.state("m_selectedEnemyIsLocked", &MainMenu::m_selectedEnemyIsLocked);
t.field("m_difficultNameText", &MainMenu::m_difficultNameText);
t.field("m_difficultDescriptionText", &MainMenu::m_difficultDescriptionText);
t.op("ChangeLevel", &MainMenu::ChangeLevel);
t.op("ChangeEnemy", &MainMenu::ChangeEnemy);
t.op("ChangeDifficulty", &MainMenu::ChangeDifficulty);
t.op("BuyMode", &MainMenu::BuyMode);
t.op("ApplyConfig", &MainMenu::ApplyConfig);
t.op("ClearAllSaves", &MainMenu::ClearAllSaves);
t.op("StartGame", &MainMenu::StartGame);
t.op("QuitGame", &MainMenu::QuitGame);
GLOAM_COMPONENT_END

}  // namespace gloam
