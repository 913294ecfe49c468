#pragma once
// The hunting monster. On every frame tick it looks for the player (a field-of-view band
// from its head, then a line-of-sight ray), chases while it sees the player, follows for a
// while after losing sight, searches the last seen point, and otherwise patrols random
// waypoints of the level; within its catch distance it catches the player.
//
// Modes, from the flags:
//   Patrol  seePlayer false, searchPlayer false   heads for its waypoint
//   Chase   seePlayer true, player in sight       heads for the player
//   Follow  seePlayer true, player out of sight   heads for the player's live position
//   Search  seePlayer false, searchPlayer true    heads for lastSawPoint
//
// Sources: Enemy.cpp (data, loading, frame tick, calls, gait), EnemySight.cpp (sight,
// chase, follow, search), EnemyPatrol.cpp (waypoints, final run), EnemyKill.cpp (catch),
// EnemyInteract.cpp (finding, taking and dropping interact points).

#include "enemy/ChaseSighting.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

#include <vector>

namespace gloam {

class EnemyInteractPoint;
class Light;
class NavAgent;
class PlayerController;
class SoundClip;
class SoundEmitter;
class StateAnimator;

class Enemy : public Component {
    GLOAM_COMPONENT(Enemy)
public:
    // Gait speeds and accelerations written to m_navMesh.
    static constexpr float kPowerSpeeds[5] = {1.5f, 1.8f, 2.1f, 2.4f, 2.6f};  // normal gait, by power count 0..4
    static constexpr float kNormalAcceleration = 20.0f;
    static constexpr float kFurySpeed = 10.0f;
    static constexpr float kFuryAcceleration = 100.0f;
    static constexpr float kFinalSpeed = 2.6f;
    static constexpr float kFinalAcceleration = 100.0f;
    static constexpr float kFinalStaminaRecovery = 10.0f;
    // A search ends only once the monster is this close to the point.
    static constexpr float kSearchReach = 2.0f;
    // A patrol that stays within kPatrolProgress metres of one place for this many seconds
    // on its way to a waypoint (pressed against another monster in a doorway, a waypoint it
    // cannot reach) gives that waypoint up for another one.
    static constexpr float kPatrolStallSeconds = 4.0f;
    static constexpr float kPatrolProgress = 0.5f;
    // Pressing on faster than this when it gives up, it has a way it could not go; a way
    // that starts within about 60 degrees of it counts as the same way.
    static constexpr float kPatrolPressing = 0.2f;
    static constexpr float kSameWay = 0.5f;
    static constexpr size_t kPatrolCornersCapacity = 256;
    static constexpr size_t kLightsCapacity = 512;
    // lastSawPoint closer than this (squared) to the world origin means "no point".
    static constexpr float kNoPointSqr = 9.9999994e-11f;
    // A searching monster takes a search point only this close to its last seen point.
    static constexpr float kSearchPointReach = 15.0f;
    // How much further than the farthest point of the player's colliders the sight ray goes.
    static constexpr float kSightSlack = 0.01f;
    // The catch's camera keeps this far in front of a wall, and at least kCatchViewNearest
    // in front of the monster's middle when a wall makes it come closer.
    static constexpr float kCatchViewClearance = 0.25f;
    static constexpr float kCatchViewNearest = 0.6f;

    Ref<StateAnimator> MonsterAnim;
    Ref<SoundEmitter> MonsterSound1;
    Ref<SoundEmitter> MonsterSound1Reverb;
    Ref<SceneObject> m_monsterSoundSteps;
    Ref<SceneObject> m_monsterRUNSteps;
    Ref<SoundEmitter> MonsterSteps1;
    Ref<SoundEmitter> MonsterRun2;
    Ref<SceneObject> m_monsterENDSteps;
    Ref<SceneObject> m_deathGO;
    Ref<SceneObject> m_myPlayer;
    Ref<NavAgent> m_navMesh;
    Ref<StateAnimator> MonsterTrans;
    bool Fury = false;
    Ref<SceneObject> BreathMonster;

private:
    int cero = 0;
    int uno = 1;
    int dos = 2;
    int tres = 3;
    int cuatro = 4;

public:
    Ref<PlayerController> m_player;

private:
    Ref<PlayerController> player;

public:
    Ref<Transform> head;
    LayerMask searchLayers;
    Ref<NavAgent> agent;           // run-time
    Ref<StateAnimator> animator;   // run-time
    float seeDistance = 0;
    Vec2 enemyFOV{0.0f};
    float lostTime = 0;

private:
    float m_currentSearchTime = 0;
    float m_currentFollowTime = 0;

public:
    float patrolTime = 0;
    float walkSpeed = 0;
    bool seePlayer = false;        // run-time
    bool searchPlayer = false;     // run-time
    bool alwaysSeePlayer = false;  // run-time
    float killDistance = 0;
    Ref<SceneObject> m_enemyHeadCamera;
    std::vector<Ref<Transform>> wayPoints;

private:
    int wpID = -1;
    Vec3 lastSawPoint{0.0f};

public:
    bool m_useEnemyInteractPoints = false;
    Ref<EnemyInteractPoint> m_interactPoint;  // run-time
    bool m_enemyUsingPoint = false;           // run-time
    std::vector<Ref<SceneObject>> m_enemyHandsObjects;
    float m_radiusToFindInteractObjects = 0;

private:
    float m_findRadius = 0;
    int radDegres = 0;

public:
    // Authored values that nothing reads.
    float closeDistance = 0;
    std::vector<SoundClip*> footSteps;
    SoundClip* catchSound = nullptr;
    SoundClip* killSound = nullptr;
    Ref<Transform> playerKillPos;
    float playerLookSpeed = 0;
    float wayPointWaitTime = 0;

    void awake() override;
    void update() override;

    void CallEnemy(Vec3 pos);
    void ChangeFury();
    void ChangeFuryNO();
    void ResetPatrol();
    void Final();
    Routine Repeat();

    void UpdateMovement();
    void SearchPlayer();
    bool PlayerFOV();
    bool PlayerRaycast();
    void EnemySetDestination(Vec3 pos);

    // Read-only views of the private state.
    int currentWayPoint() const { return wpID; }
    Vec3 lastSeenPoint() const { return lastSawPoint; }
    float currentFollowTime() const { return m_currentFollowTime; }
    float currentSearchTime() const { return m_currentSearchTime; }
    float findRadius() const { return m_findRadius; }
    // The first sighting of the chase now running or last run, and its catch, if any.
    const ChaseSighting& sighting() const { return m_sighting; }

private:
    void PatrolWayPoints();
    void giveUpStalledWayPoint();
    int wayPointAwayFromStall(int first, int count);
    Routine WaitPatrolTime();
    void KillPlayer();
    void faceCaughtPlayer(const PlayerController& target);
    void keepCatchViewOutOfWalls();
    // Takes in the facts of a sighting that starts a chase.
    void recordSighting();
    void SearchInteractPoints();

    bool interactPointTaken() const;
    void findInteractPoint();
    void releaseInteractPoint();
    void abandonLostPoint();
    void swingFindRadius();
    bool noPoint(Vec3 p) const { return p.x * p.x + p.y * p.y + p.z * p.z < kNoPointSqr; }
    Vec3 playerPosition() const;
    void sanitiseAuthored();

    Ref<SoundEmitter> AS;  // looked up at load, not used afterwards
    RoutineId m_patrolWait = 0;  // the wait at the current waypoint, while it runs
    bool m_reportedFewWayPoints = false;
    // Progress on the way to the waypoint: where the monster last got somewhere, the game
    // time since, and a waypoint just given up (not chosen again at once).
    Vec3 m_patrolAnchor{0.0f};
    float m_patrolStalled = 0;
    int m_patrolGivenUp = -1;
    Vec3 m_patrolBlocked{0.0f};         // the way it pressed when it gave up (flat, unit, or zero)
    std::vector<Vec3> m_patrolCorners;  // a way to a waypoint it might choose instead
    ChaseSighting m_sighting;
    SceneLights m_lightsInReach;  // the lights a sighting weighs
};

}  // namespace gloam
