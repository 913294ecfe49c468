#pragma once
// The first-person player: looks from the look axes "Mouse X"/"Mouse Y", moves its
// character mover from "Horizontal"/"Vertical", crouches and runs on the "Crouch"/"Run"
// buttons, spends and recovers stamina, fades its breathing in while a monster sees it,
// plays footsteps (FootStepPlay, bound to the head-bob clip's events) and feeds the
// third-person body animator. `locked` or `lockedByDying` freeze all of it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <string>
#include <vector>

namespace gloam {

class CharacterMover;
class ClipAnimator;
class GameControll;
class Image;
class Inventory;
class SoundClip;
class SoundEmitter;
class StateAnimator;

class PlayerController : public Component {
    GLOAM_COMPONENT(PlayerController)
public:
    Ref<GameControll> gameControll;
    // The Inventory on the player's own object, if it has one; the inventory in use is the
    // one beside the game controller.
    Ref<Inventory> inventory;
    float walkSpeed = 0;
    float runSpeed = 0;
    float crouchSpeed = 0;
    bool locked = false;
    bool lockedByDying = false;

private:
    Ref<CharacterMover> characterController;
    float moveSpeed = 0;

public:
    bool playerMoving = false;
    bool m_enemySeePlayer = false;
    Ref<Image> m_staminaBar;
    Ref<SceneObject> m_runArrownImage;
    float m_stamina = 100;
    float m_maxStamina = 100;
    bool m_unlimitedStamina = false;
    float m_staminaConsumptionSpeed = 0;
    float m_staminaRecoverySpeed = 0;

private:
    bool m_staminaRecovery = false;

public:
    bool m_running = false;
    float mouseSensetivity = 0;
    Ref<Transform> cameraTransform;

private:
    float clampX = 0;
    float clampY = 0;

public:
    Ref<ClipAnimator> cameraAnimation;
    std::string cameraHitAnimName;
    std::string cameraIdleAnimName;
    std::string cameraMoveAnimName;

private:
    float lerpSpeed = 10;

public:
    float normalHeight = 0;
    float crouchHeight = 0;
    float cameraNormalOffset = 0;
    float cameraCrouchOffset = 0;
    LayerMask obstacleLayers;
    Vec2 clampXaxis{0.0f};
    Vec2 clampYaxis{0.0f};
    bool crouch = false;
    Ref<SoundEmitter> m_breathAS;
    std::vector<SoundClip*> footSteps;
    std::vector<SoundClip*> WoodfootSteps;

private:
    int uno = 1;
    int cero = 0;

public:
    SoundClip* dyingSound = nullptr;
    Ref<SoundEmitter> AS;
    Ref<StateAnimator> m_TPS_Player;
    // The player's own view settings (the settings panels write them): looking up and down
    // the other way round, and the head-bob, whose clips still time the steps when it is off.
    bool invertLook = false;
    bool headBob = true;

    void awake() override;
    void update() override;

    // Toggles run mode; switching on is refused while exhausted. Holding "RunHold" runs
    // while it is held (once the stamina is back, if it ran out).
    void SetRun();
    // Crouches, or stands up where the headroom allows it.
    void SetCrouch();
    // One step sound from the set the settings key "Wood" selects.
    void FootStepPlay();
    // The player's side of being caught: 1 freezes it, 2 starts the dying fade.
    void CatchPlayer(int state);

    // The catching monster marks the player caught as it locks it; from then on no pause or
    // resume unlocks it (CatchPlayer(1), which sets lockedByDying, may come later).
    void markCaught() { m_caught = true; }
    bool caught() const { return m_caught; }

    float currentMoveSpeed() const { return moveSpeed; }
    bool exhausted() const { return m_staminaRecovery; }
    float pitchInput() const { return clampX; }

private:
    void PlayerStates();
    void Controll();
    void Stamina();
    void Movement();
    void CameraRotation();
    void ClampXAxis(float value);
    void ClampYAxis(float value);
    float CheckDistance();
    void playStep(const std::vector<SoundClip*>& steps, const char* listName);
    float speedForStance() const { return crouch ? crouchSpeed : walkSpeed; }

    bool m_caught = false;
    // Running was switched on by holding "RunHold" (Shift, a pad's shoulder): letting go
    // switches it off again; a run toggled by the "Run" button stays.
    bool m_runByHold = false;
    bool m_reportedBadLook = false;
    bool m_reportedShortList = false;
};

}  // namespace gloam
