// Why the player was seen, and WATCH: the game-over panel's line about the sighting that
// began the chase which ended in the catch, and the replay of the catch from the game's own
// recording.

#include "enemy/Enemy.h"
#include "game/GameControll.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/WatchRequest.h"
#include "platform/scene/Texts.h"
#include "platform/ui/TextLabel.h"
#include "player/PlayerController.h"

#include <cmath>
#include <string>

namespace gloam {
namespace {

const TextKey kCatchReason("hud.catchReason", 4);
const TextKey kStanding("hud.gait.standing");
const TextKey kWalking("hud.gait.walking");
const TextKey kRunning("hud.gait.running");
const TextKey kCrouching("hud.gait.crouching");
const TextKey kUnderALamp("hud.light.lamp");
const TextKey kInTheBeam("hud.light.flashlight");
const TextKey kInTheDark("hud.light.dark");
const TextKey kRewinding("hud.rewinding");

// The catch is watched from this long before it to this long after it (the lunge, before
// the fade), the last seconds through the monster's eyes.
constexpr float kWatchBefore = 20.0f;
constexpr float kWatchAfter = 1.0f;
constexpr float kWatchEyes = 5.0f;

const TextKey& gaitText(PlayerGait gait) {
    switch (gait) {
        case PlayerGait::Walking: return kWalking;
        case PlayerGait::Running: return kRunning;
        case PlayerGait::Crouching: return kCrouching;
        case PlayerGait::Standing: break;
    }
    return kStanding;
}

const TextKey& lightText(LightOnPlayer light) {
    switch (light) {
        case LightOnPlayer::Lamp: return kUnderALamp;
        case LightOnPlayer::Flashlight: return kInTheBeam;
        case LightOnPlayer::Dark: break;
    }
    return kInTheDark;
}

}  // namespace

const Enemy* GameControll::CatchingEnemy() const {
    const Enemy* first = nullptr;
    for (const Ref<Enemy>& ref : enemy) {
        const Enemy* e = ref.get();
        if (!e || !e->sighting().caught) continue;
        if (!first || e->sighting().caughtFrame < first->sighting().caughtFrame) first = e;
    }
    return first;
}

std::string GameControll::CatchReason() const {
    const Enemy* monster = CatchingEnemy();
    if (!monster || !monster->sighting().seen) return {};
    const ChaseSighting& s = monster->sighting();
    const std::string metres = std::to_string(std::lround(s.distance));
    const std::string seconds = std::to_string(std::lround(std::max(0.0f, s.caughtAt - s.seenAt)));
    return fillText(textOf(scene(), kCatchReason),
                    {metres, textOf(scene(), gaitText(s.gait)), textOf(scene(), lightText(s.light)), seconds});
}

void GameControll::ShowCatchReason() {
    const std::string reason = CatchReason();
    if (TextLabel* line = m_catchReasonText.get()) {
        line->setText(reason);
        line->sceneObject().setActive(!reason.empty());
    }
    if (SceneObject* watch = m_watchButton.get()) watch->setActive(CatchingEnemy() != nullptr);
}

void GameControll::Watch() {
    // TRY AGAIN or MAIN MENU in the same frame: the game is being left, not watched.
    if (m_leavingGame) return;
    const Enemy* monster = CatchingEnemy();
    if (!monster) {
        log::warn("watch", "WATCH: no monster caught the player in this game; there is nothing to watch");
        return;
    }
    WatchRequest request;
    request.frame = monster->sighting().caughtFrame;
    request.secondsBefore = kWatchBefore;
    request.secondsAfter = kWatchAfter;
    request.eyesSeconds = kWatchEyes;
    request.subject = player->sceneObject().path();
    const SceneObject* eyes = monster->m_enemyHeadCamera.get();
    if (!eyes && monster->head) eyes = &monster->head->sceneObject();
    request.eyes = (eyes ? *eyes : monster->sceneObject()).path();
    request.eyesBody = monster->sceneObject().path();
    request.caption = CatchReason();
    request.rewinding = std::string(textOf(scene(), kRewinding));
    runtime().requestWatch(std::move(request));
}

}  // namespace gloam
