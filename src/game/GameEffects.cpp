// Picture effects and eye pills of GameControll: the effect of a read picture and its
// undo, the picture and pill counts, and the view through the nearest monster's eyes with
// its watch-time budget.

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "player/PlayerController.h"

#include <fmt/format.h>

namespace gloam {
namespace {

// What a Random picture acts as, by the number drawn from [0, 4).
constexpr effectType kRandomEffects[] = {effectType::AddEyePills, effectType::EnemyAlwaysSeePlayer,
                                         effectType::EnemyCall, effectType::UnlimitedStamina};
// What a RandomBad picture acts as, by the number drawn from [0, 2): only what helps the monsters.
constexpr effectType kRandomBadEffects[] = {effectType::EnemyAlwaysSeePlayer, effectType::EnemyCall};

constexpr float kNoEnemyNearer = 90000.0f;

}  // namespace

void GameControll::SetEffect(effectType effect) {
    if (static_cast<int>(effect) < static_cast<int>(effectType::Null) ||
        static_cast<int>(effect) > static_cast<int>(effectType::RandomBad)) {
        log::warn("game", "picture effect {} is no effect; the effect in force stays", static_cast<int>(effect));
        return;
    }
    // The lasting effect ends first, also when the new one is the same.
    if (m_currentEffect != effectType::Null) DisableCurrentEffect(m_currentEffect);
    if (effect == effectType::Random)
        effect = kRandomEffects[runtime().random().range(0, static_cast<int>(std::size(kRandomEffects)))];
    else if (effect == effectType::RandomBad)
        effect = kRandomBadEffects[runtime().random().range(0, static_cast<int>(std::size(kRandomBadEffects)))];
    m_currentEffect = effect;

    switch (effect) {
        case effectType::EnemyCall: {
            const Vec3 at = player->transform().position();
            for (const Ref<Enemy>& e : enemy) e->CallEnemy(at);
            break;
        }
        case effectType::EnemyAlwaysSeePlayer:
            for (const Ref<Enemy>& e : enemy) e->alwaysSeePlayer = true;
            break;
        case effectType::UnlimitedStamina:
            player->m_unlimitedStamina = true;
            break;
        case effectType::AddEyePills:
            AddEyePills(1);
            break;
        default:
            break;
    }
}

void GameControll::DisableCurrentEffect(effectType effect) {
    switch (effect) {
        case effectType::UnlimitedStamina:
            player->m_unlimitedStamina = false;
            break;
        case effectType::EnemyAlwaysSeePlayer:
            for (const Ref<Enemy>& e : enemy) {
                e->alwaysSeePlayer = false;
                e->ResetPatrol();
            }
            break;
        default:
            // A call and a pill act once and leave nothing to undo.
            break;
    }
}

void GameControll::AddPaperPicture() {
    m_currenPicturestCount += 1;
    m_paperPicturesAnimationUI->play(m_addPaperPictureAnimation);
    m_currentPapersCountText->setText(fmt::format("{}/{}", m_currenPicturestCount, m_needPicturesCount));
}

void GameControll::AddEyePills(int cnt) {
    m_eyesCount += cnt;
    m_eyesPillsAnimationUI->play(m_addEyesPillsAnimation);
}

void GameControll::ChangePaperPictureIcon() { m_currentPicture->setSprite(m_nextPicture); }

int GameControll::GetNearestEnemy() const {
    float best = kNoEnemyNearer;
    int index = 0;
    const Vec3 at = player->transform().position();
    for (size_t i = 0; i < enemy.size(); ++i) {
        const float d = glm::distance(enemy[i]->transform().position(), at);
        // Strictly less: of two monsters equally near, the earlier in the list is kept.
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return index;
}

void GameControll::SetEnemyEyes() {
    // Also taken while the player is locked for another reason (paused, the camera view),
    // so the button always brings the player's own view and controls back.
    if (m_isOnEnemyEyesView || player->locked) {
        LeaveEnemyEyesView();
        return;
    }
    if (m_eyesCount <= 0) return;
    // Without a monster there are no eyes to look through: the pill is kept and the player
    // stays in the own view.
    if (enemy.empty()) {
        log::warn("game", "no monster takes part in this game; there are no eyes to watch through and the pill is kept");
        return;
    }
    m_eyesCount -= 1;
    gameControllPanel->setActive(false);
    enemyEyesControllPanel->setActive(true);
    m_currentWatchTime = 0.0f;
    m_isOnEnemyEyesView = true;
    player->locked = true;
    player->cameraTransform->sceneObject().setActive(false);
    enemy[static_cast<size_t>(GetNearestEnemy())]->m_enemyHeadCamera->setActive(true);
}

void GameControll::LeaveEnemyEyesView() {
    gameControllPanel->setActive(true);
    enemyEyesControllPanel->setActive(false);
    m_currentWatchTime = 0.0f;
    m_isOnEnemyEyesView = false;
    freePlayer();
    player->cameraTransform->sceneObject().setActive(true);
    for (const Ref<Enemy>& e : enemy) e->m_enemyHeadCamera->setActive(false);
}

void GameControll::WatchTimeBudget() {
    if (!m_isOnEnemyEyesView) return;
    if (m_currentWatchTime >= m_maxWatchTime) SetEnemyEyes();
    else m_currentWatchTime += runtime().time().deltaTime;
}

}  // namespace gloam
