#pragma once
// The main menu: the XP balance, the levels, monster groups and difficulties to choose from
// (levels and groups may be locked and are bought with XP), the settings sliders, and the
// hand-over of the chosen combination to the level through the settings store. When the
// menu loads after a finished game it credits the game's XP and shows what was earned.

#include "menu/DifficultSetup.h"
#include "menu/EnemySetup.h"
#include "menu/LevelSetup.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class Button;
class Slider;
class TextLabel;

class MainMenu : public Component {
    GLOAM_COMPONENT(MainMenu)
public:
    Ref<Slider> volumeSlider;
    Ref<Slider> sensitivitySlider;
    // Shown while the selected level or monster group is locked.
    Ref<SceneObject> m_lockImageGameObject;
    // Interactable only when nothing selected is locked.
    Ref<Button> m_playButton;
    Ref<SceneObject> m_startGameWindow;
    Ref<SceneObject> m_setupGameWindow;
    Ref<SceneObject> m_returnedFormGameWindow;
    Ref<TextLabel> m_plus_Xp_text;
    Ref<TextLabel> m_collectedPicturesCountText;
    std::string m_loadingSceneName;
    std::vector<LevelSetup> m_levels;
    std::vector<EnemySetup> m_enemys;
    std::vector<DifficultSetup> m_difficults;

private:
    int levelID = 0;
    int enemyID = 0;
    int difficultID = 0;

public:
    Ref<TextLabel> m_xp_text;

private:
    // The balance, one value for every menu for the life of the process; re-read from "XP"
    // on every load and written back on every change.
    static int m_XP;

public:
    Ref<TextLabel> m_levelNameText;
    Ref<TextLabel> m_levelDescriptionText;
    Ref<SceneObject> m_buyLevelIconGO;
    Ref<TextLabel> m_levelPriceText;
    Ref<SceneObject> m_level_NotEnoughXP;

private:
    bool m_selectedLevelIsLocked = false;

public:
    Ref<TextLabel> m_enemyNameText;
    Ref<TextLabel> m_enemyDescriptionText;
    Ref<SceneObject> m_buyEnemyIconGO;
    Ref<TextLabel> m_enemyPriceText;
    Ref<SceneObject> m_enemy_NotEnoughXP;

private:
    bool m_selectedEnemyIsLocked = false;

public:
    Ref<TextLabel> m_difficultNameText;
    Ref<TextLabel> m_difficultDescriptionText;

    void awake() override;

    // > 0 next, < 0 previous, 0 refresh; no wrap-around.
    void ChangeLevel(int value);
    void ChangeEnemy(int value);
    void ChangeDifficulty(int value);
    // 1 buys the selected level, 2 the selected monster group, when locked.
    void BuyMode(int modeID);
    void ApplyConfig();
    void ClearAllSaves();
    void StartGame();
    void QuitGame();

    static int xp() { return m_XP; }
    int selectedLevel() const { return levelID; }
    int selectedEnemy() const { return enemyID; }
    int selectedDifficulty() const { return difficultID; }
    bool selectedLevelIsLocked() const { return m_selectedLevelIsLocked; }
    bool selectedEnemyIsLocked() const { return m_selectedEnemyIsLocked; }

private:
    void GameSetup();
    void UpdateGameInfo();

    void checkAuthored();
    void creditFinishedGame();
    LevelSetup& currentLevel();
    EnemySetup& currentEnemy();
    DifficultSetup& currentDifficult();
    // Shown: the selected item's name and description, then its preview; hidden: the preview.
    void showLevel(bool shown);
    void showEnemy(bool shown);
    void showLevelText();
    void showEnemyText();
    void showLevelPreview(bool shown);
    void showEnemyPreview(bool shown);
    void showDifficult();
    // Reads a lock key into the item's m_lockState and returns whether the item is locked.
    bool readLock(const std::string& key, bool lockByDefault, int& lockState);
    void writeXP();
    void showBalance();
};

}  // namespace gloam
