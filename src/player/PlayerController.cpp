/*
 * Drives the player each frame: look, walking, crouching, running, stamina, breath sound and the
 * body and camera animations. The methods share moveSpeed, crouch and m_running: SetRun, SetCrouch
 * and Stamina change them, and Movement turns them into motion and animation. In update the look
 * comes before the move, so the player walks along the new facing, and input is read after it, so
 * a run or crouch press changes the speed from the next frame. CatchPlayer sets the two locks,
 * after which update only fades the breath and settles the body animation.
 */
#include "player/PlayerController.h"

#include "game/GameControll.h"
#include "game/Prefs.h"
#include "interaction/Inventory.h"
#include "platform/animation/ClipAnimator.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Image.h"
#include "player/LookScale.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

constexpr float kAnimatorDamping = 0.2f;
constexpr float kMovingSpeed = 0.5f;
// Running at or below this speed costs no stamina.
constexpr float kFastRunSpeed = 3.5f;
constexpr float kHeadroomCastLength = 10.0f;
// Must stay above normalHeight, or SetCrouch would take open space for a ceiling too low to stand
// under.
constexpr float kHeadroomWhenClear = 3.0f;
const Color kExhaustedColor{1, 0, 0, 1};
const Color kRecoveredColor{0, 1, 0, 1};

}  // namespace

// The component lookups replace whatever AS and inventory held before. The pitch count starts at
// 0, so the limits in CameraRotation are measured from the camera's pitch at this moment.
void PlayerController::awake() {
    m_runArrownImage->setActive(m_running);
    AS = getComponent<SoundEmitter>();
    inventory = getComponent<Inventory>();
    characterController = getComponent<CharacterMover>();
    clampX = 0;
    moveSpeed = walkSpeed;
}

void PlayerController::update() {
    PlayerStates();
    // While locked, both directions are damped to 0 so the body settles instead of freezing in
    // mid-step. Stamina stands still too, as it neither drains nor recovers.
    if (locked || lockedByDying) {
        const float dt = runtime().time().deltaTime;
        m_TPS_Player->setFloat("DirectionY", 0.0f, kAnimatorDamping, dt);
        m_TPS_Player->setFloat("DirectionX", 0.0f, kAnimatorDamping, dt);
        m_TPS_Player->setBool("Crouch", crouch);
        m_TPS_Player->setBool("Run", m_running);
        return;
    }
    CameraRotation();
    Movement();
    Controll();
    // Last, so it sees the velocity after this frame's move and any run just started or ended.
    Stamina();
}

void PlayerController::SetRun() {
    // A toggle, except that during recovery it can only switch the run off.
    if (m_running || m_staminaRecovery) {
        m_running = false;
        m_runArrownImage->setActive(false);
        moveSpeed = speedForStance();
    } else {
        m_running = true;
        m_runArrownImage->setActive(true);
        // Running while crouched sets the flag and the arrow but keeps the crouch speed; SetCrouch
        // applies runSpeed on standing up.
        if (!crouch) moveSpeed = runSpeed;
    }
}

void PlayerController::SetCrouch() {
    if (crouch) {
        // Standing up needs more room than the standing height. Otherwise the press does nothing
        // and the player stays crouched.
        if (CheckDistance() > normalHeight) {
            crouch = false;
            moveSpeed = m_running ? runSpeed : walkSpeed;
        }
    } else {
        // Just the state and the speed change here; Controll blends the capsule and the camera
        // over the next frames.
        crouch = true;
        moveSpeed = crouchSpeed;
    }
}

void PlayerController::FootStepPlay() {
    SettingsStore& store = runtime().settings();
    if (store.getInt(kWood) == cero) playStep(footSteps, "footSteps");
    // Read again: the key may be any value, and only 0 and 1 have a sound.
    if (store.getInt(kWood) == uno) playStep(WoodfootSteps, "WoodfootSteps");
}

void PlayerController::playStep(const std::vector<SoundClip*>& steps, const char* listName) {
    // The first clip of a list is never chosen, so a list needs two clips to sound.
    if (steps.size() < 2) {
        // One flag serves both lists, so after the first warning a short second list is not
        // reported.
        if (!m_reportedShortList)
            log::warn("player", "PlayerController on '{}': {} holds {} clip(s), at least 2 are needed; no step sound",
                      sceneObject().path(), listName, steps.size());
        m_reportedShortList = true;
        return;
    }
    const int index = runtime().random().range(1, static_cast<int>(steps.size()));
    // Loudness follows the chosen speed, not the measured one: a moveSpeed of 3 plays at half
    // volume.
    AS->setVolume(moveSpeed / 6.0f);
    AS->playOneShot(steps[static_cast<size_t>(index)]);
}

// State 1 locks the player and resets the stance, state 2 plays the dying sound and starts the
// fade, and other values do nothing.
void PlayerController::CatchPlayer(int state) {
    if (state == 1) {
        gameControll->ResetPlayerStates();
        m_breathAS->sceneObject().setActive(false);
        stopAllRoutines();
        // Set after ResetPlayerStates, so both locks hold whatever that call did to them.
        locked = true;
        lockedByDying = true;
        // A caught crouching player stands up at once: no blend.
        characterController->height = normalHeight;
        cameraTransform->setLocalPosition(Vec3(0.0f, cameraNormalOffset, 0.0f));
        crouch = false;
        moveSpeed = walkSpeed;
    } else if (state == 2) {
        if (dyingSound) AS->playOneShot(dyingSound);
        gameControll->ScreenFade(2);
    }
}

void PlayerController::PlayerStates() {
    const float dt = runtime().time().deltaTime;
    SoundEmitter& breath = *m_breathAS;
    // The breath swells at 0.5 a second, from silence to full in 2 seconds, and fades at 0.15 a
    // second, in about 6.7 seconds.
    if (m_enemySeePlayer) {
        if (breath.volume() < 1.0f) breath.setVolume(breath.volume() + 0.5f * dt);
    } else if (breath.volume() > 0.0f) {
        breath.setVolume(breath.volume() - 0.15f * dt);
    }
}

void PlayerController::Controll() {
    const float dt = runtime().time().deltaTime;
    CharacterMover& mover = *characterController;
    // The share of the remaining gap closed this frame. With lerpSpeed 5 and a frame of 0.02
    // seconds it is a tenth, so the blend slows toward its end. The clamp keeps a long frame from
    // overshooting.
    const float t = std::clamp(dt * lerpSpeed, 0.0f, 1.0f);

    const float targetHeight = crouch ? crouchHeight : normalHeight;
    mover.height += (targetHeight - mover.height) * t;
    // The centre drops by half of what the capsule lost, so its bottom stays on the floor.
    mover.center = Vec3(0.0f, -(normalHeight - mover.height) * 0.5f, 0.0f);

    const float targetCamera = crouch ? cameraCrouchOffset : cameraNormalOffset;
    const Vec3 camera = cameraTransform->localPosition();
    // Only y is blended; x and z are mixed with themselves.
    cameraTransform->setLocalPosition(glm::mix(camera, Vec3(camera.x, targetCamera, camera.z), t));

    const Input& input = runtime().input();
    if (input.buttonDown("Run")) SetRun();
    // Read as held, not as a press: a key let go while the player was locked still ends
    // the run on the next free frame.
    const bool holding = input.buttonHeld("RunHold");
    // With both flags false SetRun is sure to start a run here. A key held through exhaustion
    // starts the run again once recovery ends.
    if (holding && !m_running && !m_staminaRecovery) {
        SetRun();
        m_runByHold = true;
    } else if (!holding && m_runByHold) {
        // m_runByHold marks a run begun by holding, so letting go does not end one begun with
        // "Run". The m_running test is needed because the run may have ended already, and SetRun
        // would then start it.
        m_runByHold = false;
        if (m_running) SetRun();
    }
    if (input.buttonDown("Crouch")) SetCrouch();
}

void PlayerController::Stamina() {
    const float dt = runtime().time().deltaTime;
    // The fill is measured against 100 and not m_maxStamina: a stamina of 50 shows half a bar. It
    // shows the value from before this frame's change.
    m_staminaBar->setFillAmount(m_stamina / 100.0f);
    const float speed = glm::length(characterController->velocity());
    // Drains only for a standing run above kFastRunSpeed. In the other cases it recovers, even
    // with the run flag still set.
    if (m_running && !crouch && speed > kFastRunSpeed && !m_unlimitedStamina) {
        m_stamina -= m_staminaConsumptionSpeed * dt;
        if (m_stamina <= 0.0f) {
            m_running = false;
            m_runArrownImage->setActive(false);
            // Blocks SetRun from starting a run until stamina is back at m_maxStamina, not merely
            // above 0.
            m_staminaRecovery = true;
            m_staminaBar->setColor(kExhaustedColor);
            moveSpeed = speedForStance();
        }
    } else if (m_stamina < m_maxStamina) {
        m_stamina += m_staminaRecoverySpeed * dt;
        if (m_stamina >= m_maxStamina) {
            m_staminaRecovery = false;
            m_staminaBar->setColor(kRecoveredColor);
        }
    }
}

void PlayerController::Movement() {
    const float dt = runtime().time().deltaTime;
    const Input& input = runtime().input();
    // The axis pair is used as it comes: a diagonal of the keyboard is faster than the stick.
    const float h = input.axis("Horizontal") * moveSpeed;
    const float v = input.axis("Vertical") * moveSpeed;
    CharacterMover& mover = *characterController;
    // The vector is a speed, so deltaTime is not multiplied in.
    mover.simpleMove(transform().forward() * v + transform().right() * h);

    StateAnimator& body = *m_TPS_Player;
    // DirectionY carries the sideways speed and DirectionX the forward one, the reverse of what
    // the names suggest. Both include moveSpeed, so they grow with walking and running.
    body.setFloat("DirectionY", h, kAnimatorDamping, dt);
    body.setFloat("DirectionX", v, kAnimatorDamping, dt);
    body.setBool("Crouch", crouch);
    body.setBool("Run", m_running);

    const float speed = glm::length(mover.velocity());
    ClipAnimator& bob = *cameraAnimation;
    bob.moveObjects = headBob;
    if (speed > kMovingSpeed) {
        playerMoving = true;
        bob.play(cameraMoveAnimName);
        // The move clip plays at its normal rate at speed 3; at 4.5 it plays 1.5 times as fast.
        bob.setSpeed(cameraMoveAnimName, speed / 3.0f);
    } else {
        playerMoving = false;
        bob.play(cameraIdleAnimName);
    }
}

void PlayerController::CameraRotation() {
    const float dt = runtime().time().deltaTime;
    const float scale = lookScale(runtime().time());
    const Input& input = runtime().input();
    // With mouseSensetivity 1 and time scale 1, an axis value of 30 gives 30 * 2 / 60 = 1 degree.
    float yaw = input.axis("Mouse X") * (2.0f * mouseSensetivity) * scale;
    float pitch = input.axis("Mouse Y") * (2.0f * mouseSensetivity) * scale;
    // Inverted before it is counted, so clampX and the camera keep turning the same way.
    if (invertLook) pitch = -pitch;
    // Left before clampX and clampY are touched, since a NaN added to them would stay.
    if (!std::isfinite(yaw) || !std::isfinite(pitch)) {
        if (!m_reportedBadLook)
            log::warn("player", "PlayerController on '{}': look step ({}, {}) is not a number (mouseSensetivity {}); "
                      "no look this frame", sceneObject().path(), yaw, pitch, mouseSensetivity);
        m_reportedBadLook = true;
        return;
    }
    m_reportedBadLook = false;

    // clampX sums the pitch with up as positive, alongside the camera's own rotation, and the
    // limits are tested on this sum.
    clampX += pitch;
    clampY += yaw;
    // Upward input is a negative Euler pitch: passing the upper limit puts the camera on the
    // pitch of the lower limit's value, which with the symmetric pair is the limit reached.
    if (clampX > clampXaxis.y) {
        clampX = clampXaxis.y;
        ClampXAxis(clampXaxis.x);
        pitch = 0;
    } else if (clampX < clampXaxis.x) {
        clampX = clampXaxis.x;
        ClampXAxis(clampXaxis.y);
        pitch = 0;
    }
    m_TPS_Player->setFloat("SpineAngle", clampX * 1.3f, kAnimatorDamping, dt);

    Transform& camera = *cameraTransform;
    // The axis points to negative x, so a positive step turns the camera upward, matching the sign
    // of clampX.
    camera.setLocalRotation(camera.localRotation() * glm::angleAxis(glm::radians(pitch), Vec3(-1, 0, 0)));
    transform().setLocalRotation(transform().localRotation() * glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
}

// Sets the camera's world pitch outright and leaves its other two angles as read.
void PlayerController::ClampXAxis(float value) {
    Transform& camera = *cameraTransform;
    Vec3 euler = camera.eulerAngles();
    euler.x = value;
    camera.setEulerAngles(euler);
}

void PlayerController::ClampYAxis(float value) {
    Vec3 euler = transform().eulerAngles();
    euler.y = value;
    transform().setEulerAngles(euler);
}

// Measures the room above the player by sweeping a sphere of the capsule's radius upward from the
// capsule's bottom. With no hit, or no physics world, it returns kHeadroomWhenClear.
float PlayerController::CheckDistance() {
    CharacterMover& mover = *characterController;
    PhysicsWorld* world = PhysicsWorld::of(scene());
    if (!world) return kHeadroomWhenClear;
    // Controll lowers the centre as the capsule shrinks, so this point stays put during a crouch
    // blend and the result can be compared with normalHeight at any moment.
    const Vec3 bottom = transform().position() + mover.center - Vec3(0.0f, mover.height * 0.5f, 0.0f);
    RaycastHit hit;
    if (world->sphereCast(bottom, mover.radius, transform().up(), kHeadroomCastLength, obstacleLayers, hit))
        return hit.distance;
    return kHeadroomWhenClear;
}

// The quoted names are separate from the members, so renaming a member does not by itself change
// the name it is registered under.
GLOAM_COMPONENT_BEGIN(PlayerController)
    t.field("gameControll", &PlayerController::gameControll);
    t.field("inventory", &PlayerController::inventory);
    t.field("walkSpeed", &PlayerController::walkSpeed);
    t.field("runSpeed", &PlayerController::runSpeed);
    t.field("crouchSpeed", &PlayerController::crouchSpeed);
    t.field("locked", &PlayerController::locked);
    t.field("lockedByDying", &PlayerController::lockedByDying);
    t.state("characterController", &PlayerController::characterController);
    t.state("moveSpeed", &PlayerController::moveSpeed);
    t.field("playerMoving", &PlayerController::playerMoving);
    t.field("m_enemySeePlayer", &PlayerController::m_enemySeePlayer);
    t.field("m_staminaBar", &PlayerController::m_staminaBar);
    t.field("m_runArrownImage", &PlayerController::m_runArrownImage);
    t.field("m_stamina", &PlayerController::m_stamina);
    t.field("m_maxStamina", &PlayerController::m_maxStamina);
    t.field("m_unlimitedStamina", &PlayerController::m_unlimitedStamina);
    t.field("m_staminaConsumptionSpeed", &PlayerController::m_staminaConsumptionSpeed);
    t.field("m_staminaRecoverySpeed", &PlayerController::m_staminaRecoverySpeed);
    t.state("m_staminaRecovery", &PlayerController::m_staminaRecovery);
    t.state("m_runByHold", &PlayerController::m_runByHold);
    t.field("m_running", &PlayerController::m_running);
    t.field("mouseSensetivity", &PlayerController::mouseSensetivity);
    t.field("cameraTransform", &PlayerController::cameraTransform);
    t.state("clampX", &PlayerController::clampX);
    t.state("clampY", &PlayerController::clampY);
    t.field("cameraAnimation", &PlayerController::cameraAnimation);
    t.field("cameraHitAnimName", &PlayerController::cameraHitAnimName);
    t.field("cameraIdleAnimName", &PlayerController::cameraIdleAnimName);
    t.field("cameraMoveAnimName", &PlayerController::cameraMoveAnimName);
    t.state("lerpSpeed", &PlayerController::lerpSpeed);
    t.field("normalHeight", &PlayerController::normalHeight);
    t.field("crouchHeight", &PlayerController::crouchHeight);
    t.field("cameraNormalOffset", &PlayerController::cameraNormalOffset);
    t.field("cameraCrouchOffset", &PlayerController::cameraCrouchOffset);
    t.field("obstacleLayers", &PlayerController::obstacleLayers);
    t.field("clampXaxis", &PlayerController::clampXaxis);
    t.field("clampYaxis", &PlayerController::clampYaxis);
    t.field("crouch", &PlayerController::crouch);
    t.field("m_breathAS", &PlayerController::m_breathAS);
    t.field("footSteps", &PlayerController::footSteps);
    t.field("WoodfootSteps", &PlayerController::WoodfootSteps);
    t.state("uno", &PlayerController::uno);
    t.state("cero", &PlayerController::cero);
    t.field("dyingSound", &PlayerController::dyingSound);
    t.field("AS", &PlayerController::AS);
    t.field("m_TPS_Player", &PlayerController::m_TPS_Player);
    t.field("invertLook", &PlayerController::invertLook);
    t.field("headBob", &PlayerController::headBob);
    t.state("m_caught", &PlayerController::m_caught);
    t.op("SetRun", &PlayerController::SetRun);
    t.op("SetCrouch", &PlayerController::SetCrouch);
    t.op("FootStepPlay", &PlayerController::FootStepPlay);
    t.op("CatchPlayer", &PlayerController::CatchPlayer);
GLOAM_COMPONENT_END

}  // namespace gloam
