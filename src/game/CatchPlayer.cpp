#include "game/CatchPlayer.h"

#include "game/GameControll.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterMover.h"
#include "platform/scene/Registry.h"
#include "player/PlayerController.h"

namespace gloam {
namespace {

// The player's speed in use is its own run-time state; it is written through the
// component's registered description, the same one the state dump reads.
void setMoveSpeed(PlayerController& player, float speed) {
    const FieldInfo* field = PlayerController::staticType().field("moveSpeed");
    if (!field || !field->codec || field->codec->kind() != "float") {
        log::error("game", "PlayerController has no float field 'moveSpeed'; the caught player keeps its speed");
        return;
    }
    *static_cast<float*>(field->address(static_cast<Component*>(&player))) = speed;
}

}  // namespace

void CatchPlayer(PlayerController& player, const Ref<GameControll>& gameControll, int state) {
    if (state == 1) {
        gameControll->ResetPlayerStates();
        player.m_breathAS->sceneObject().setActive(false);
        player.stopAllRoutines();
        player.locked = true;
        player.lockedByDying = true;
        // The mover on the player's object is the one the controller moves.
        Ref<CharacterMover> characterController(player.getComponent<CharacterMover>());
        characterController.setFieldName("characterController");
        characterController->height = player.normalHeight;
        player.cameraTransform->setLocalPosition(Vec3(0.0f, player.cameraNormalOffset, 0.0f));
        player.crouch = false;
        setMoveSpeed(player, player.walkSpeed);
    } else if (state == 2) {
        if (player.dyingSound) player.AS->playOneShot(player.dyingSound);
        gameControll->ScreenFade(2);
    }
}

}  // namespace gloam
