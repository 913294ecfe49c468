/*
 * Sets the monster up, runs its frame tick and holds the calls that steer it from outside. awake
 * gathers the waypoints, the player and the monster's own components. update then works from the
 * flags seePlayer and searchPlayer, with SearchPlayer run before the catch is considered.
 * CallEnemy only sets the search flag and target point for later ticks to act on, while
 * ResetPatrol clears them and also applies the gait.
 */
#include "enemy/Enemy.h"

#include "enemy/EnemyInteractPoint.h"
#include "enemy/WayPoints.h"
#include "game/Prefs.h"
#include "player/PlayerController.h"
#include "platform/animation/StateAnimator.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/settings/SettingsStore.h"

#include <cmath>

namespace gloam {

void Enemy::awake() {
    // Comes first so that walkSpeed, copied to the agent below, is already a finite number.
    sanitiseAuthored();

    // Whatever the field was loaded with is dropped: the list is rebuilt from the direct children
    // of the WayPoints object, and stays empty when there is none.
    wayPoints.clear();
    if (WayPoints* points = scene().findFirst<WayPoints>()) {
        const Transform& holder = points->transform();
        wayPoints.reserve(holder.childCount());
        for (Transform* child : holder.children()) wayPoints.emplace_back(child);
    } else {
        log::warn("enemy", "Enemy on '{}': the scene has no active WayPoints object; the monster has nowhere to patrol",
                  sceneObject().path());
    }

    player = scene().findFirst<PlayerController>();
    if (!player)
        log::warn("enemy", "Enemy on '{}': the scene has no active PlayerController; the monster has no one to hunt",
                  sceneObject().path());

    AS = getComponent<SoundEmitter>();
    agent = getComponent<NavAgent>();
    if (NavAgent* own = agent.get()) own->speed = walkSpeed;
    else log::warn("enemy", "Enemy on '{}': no NavAgent on the monster's object; it cannot move", sceneObject().path());
    animator = getComponent<StateAnimator>();

    // -1 stands for no waypoint chosen, and a point at the world origin reads as no point in
    // noPoint.
    wpID = -1;
    lastSawPoint = Vec3(0.0f);
    // Room is taken once at load, so the patrol's corners and the sighting's lights need no
    // allocation in play until they outgrow it.
    m_patrolCorners.reserve(kPatrolCornersCapacity);
    m_lightsInReach.lights.reserve(kLightsCapacity);
}

// Frame tick. The order is part of the behaviour: patrol first, then the forced sighting,
// then sight, chase and search, and the catch last, on the result of this tick's search.
void Enemy::update() {
    // The flag says a point is in use while the reference is empty, so the point went away during
    // use. This is cleared up first, because the flag would otherwise hold back the catch below.
    if (m_enemyUsingPoint && !interactPointTaken()) abandonLostPoint();
    UpdateMovement();
    if (!seePlayer) {
        if (!searchPlayer && !interactPointTaken()) PatrolWayPoints();
        if (!seePlayer && m_useEnemyInteractPoints) {
            swingFindRadius();
            SearchInteractPoints();
        }
    }
    // Sets the search flag rather than seePlayer, and refreshes the point on each tick so that it
    // follows the player. It has to precede SearchPlayer, which works with both values.
    if (alwaysSeePlayer) {
        searchPlayer = true;
        lastSawPoint = playerPosition();
    }
    SearchPlayer();
    // seePlayer is read again here because SearchPlayer may have changed it. A monster busy with
    // an interact point does not catch.
    if (seePlayer && !m_enemyUsingPoint) {
        if (player->lockedByDying) agent->setEnabled(false);
        KillPlayer();
    }
}

// Feeds the animation from the agent's velocity, not its speed setting, so a monster standing
// still does not walk on the spot.
void Enemy::UpdateMovement() {
    animator->setFloat("MoveSpeed", glm::length(agent->velocity()), 0.2f, runtime().time().deltaTime);
}

// Once the agent is disabled, as update does when the player is locked by dying, new destinations
// are dropped.
void Enemy::EnemySetDestination(Vec3 pos) {
    if (agent->enabled()) agent->setDestination(pos);
}

// A monster that sees the player ignores the call. Otherwise it lets go of its interact point and
// searches the given place; a later call replaces the earlier place.
void Enemy::CallEnemy(Vec3 pos) {
    if (seePlayer) return;
    if (interactPointTaken()) releaseInteractPoint();
    lastSawPoint = pos;
    searchPlayer = true;
}

// Only raises the flag: the run animation, steps and speed are applied by the next ResetPatrol.
// ChangeFuryNO makes that call itself, so its change shows at once.
void Enemy::ChangeFury() { Fury = true; }

void Enemy::ChangeFuryNO() {
    Fury = false;
    ResetPatrol();
}

// Ends a search and forgets the waypoint and last seen point, then applies the gait that Fury
// selects. seePlayer is left alone, so a chase is not ended here. Speeds go to the authored
// m_navMesh, not to the agent found in awake.
void Enemy::ResetPatrol() {
    m_currentSearchTime = 0;
    searchPlayer = false;
    wpID = -1;
    lastSawPoint = Vec3(0.0f);

    if (Fury) {
        MonsterAnim->setBool("Fury", true);
        m_monsterRUNSteps->setActive(true);
        m_monsterSoundSteps->setActive(false);
        m_navMesh->speed = kFurySpeed;
        m_navMesh->acceleration = kFuryAcceleration;
        return;
    }
    MonsterAnim->setBool("Idle", false);
    m_monsterRUNSteps->setActive(false);
    m_monsterSoundSteps->setActive(true);
    m_navMesh->acceleration = kNormalAcceleration;
    // The stored power count picks the speed; a value that matches no constant leaves it.
    const int power = runtime().settings().getInt(kLevel1Power, 0);
    // With the default constants a stored 3 equals tres at index 3 and gives speed 2.4, and a
    // stored 0 gives 1.5. The loop does not stop at a match, so if two constants were equal the
    // later one would decide.
    const int constants[5] = {cero, uno, dos, tres, cuatro};
    for (int i = 0; i < 5; ++i)
        if (power == constants[i]) m_navMesh->speed = kPowerSpeeds[i];
}

// Uses player directly, so it may be called only when awake has found one.
Vec3 Enemy::playerPosition() const { return player->transform().position(); }

bool Enemy::interactPointTaken() const { return m_interactPoint.get() != nullptr; }

void Enemy::sanitiseAuthored() {
    // Takes the member by reference and overwrites it in place. Only NaN and the infinities are
    // replaced; a negative number passes unchanged.
    auto check = [this](const char* name, float& value) {
        if (std::isfinite(value)) return;
        log::warn("enemy", "Enemy on '{}': {} is {}, not a number of use; it counts as 0", sceneObject().path(), name, value);
        value = 0;
    };
    check("seeDistance", seeDistance);
    check("enemyFOV.x", enemyFOV.x);
    check("enemyFOV.y", enemyFOV.y);
    check("lostTime", lostTime);
    check("patrolTime", patrolTime);
    check("walkSpeed", walkSpeed);
    check("killDistance", killDistance);
    check("m_radiusToFindInteractObjects", m_radiusToFindInteractObjects);
}

// Members the header marks as run-time are registered with t.state, the authored ones with
// t.field. The patrol's stall values, the sighting and the light cache are not registered.
GLOAM_COMPONENT_BEGIN(Enemy)
    t.field("MonsterAnim", &Enemy::MonsterAnim);
    t.field("MonsterSound1", &Enemy::MonsterSound1);
    t.field("MonsterSound1Reverb", &Enemy::MonsterSound1Reverb);
    t.field("m_monsterSoundSteps", &Enemy::m_monsterSoundSteps);
    t.field("m_monsterRUNSteps", &Enemy::m_monsterRUNSteps);
    t.field("MonsterSteps1", &Enemy::MonsterSteps1);
    t.field("MonsterRun2", &Enemy::MonsterRun2);
    t.field("m_monsterENDSteps", &Enemy::m_monsterENDSteps);
    t.field("m_deathGO", &Enemy::m_deathGO);
    t.field("m_myPlayer", &Enemy::m_myPlayer);
    t.field("m_navMesh", &Enemy::m_navMesh);
    t.field("MonsterTrans", &Enemy::MonsterTrans);
    t.field("Fury", &Enemy::Fury);
    t.field("BreathMonster", &Enemy::BreathMonster);
    t.state("cero", &Enemy::cero);
    t.state("uno", &Enemy::uno);
    t.state("dos", &Enemy::dos);
    t.state("tres", &Enemy::tres);
    t.state("cuatro", &Enemy::cuatro);
    t.field("m_player", &Enemy::m_player);
    t.state("player", &Enemy::player);
    t.field("head", &Enemy::head);
    t.field("searchLayers", &Enemy::searchLayers);
    t.state("agent", &Enemy::agent);
    t.state("animator", &Enemy::animator);
    // seeDistance and enemyFOV also declare a range here; the other numbers sanitiseAuthored
    // checks are only tested for being finite.
    t.field("seeDistance", &Enemy::seeDistance, FieldRange::within(0, 1e4));
    t.field("enemyFOV", &Enemy::enemyFOV, FieldRange::clampedTo(0, 180));
    t.field("lostTime", &Enemy::lostTime);
    t.state("m_currentSearchTime", &Enemy::m_currentSearchTime);
    t.state("m_currentFollowTime", &Enemy::m_currentFollowTime);
    t.field("patrolTime", &Enemy::patrolTime);
    t.field("walkSpeed", &Enemy::walkSpeed);
    t.state("seePlayer", &Enemy::seePlayer);
    t.state("searchPlayer", &Enemy::searchPlayer);
    t.state("alwaysSeePlayer", &Enemy::alwaysSeePlayer);
    t.field("killDistance", &Enemy::killDistance);
    t.field("m_enemyHeadCamera", &Enemy::m_enemyHeadCamera);
    t.field("wayPoints", &Enemy::wayPoints);
    t.state("wpID", &Enemy::wpID);
    t.state("lastSawPoint", &Enemy::lastSawPoint);
    t.field("m_useEnemyInteractPoints", &Enemy::m_useEnemyInteractPoints);
    t.state("m_interactPoint", &Enemy::m_interactPoint);
    t.state("m_enemyUsingPoint", &Enemy::m_enemyUsingPoint);
    t.field("m_enemyHandsObjects", &Enemy::m_enemyHandsObjects);
    t.field("m_radiusToFindInteractObjects", &Enemy::m_radiusToFindInteractObjects);
    t.state("m_findRadius", &Enemy::m_findRadius);
    t.state("radDegres", &Enemy::radDegres);
    t.field("closeDistance", &Enemy::closeDistance);
    t.field("footSteps", &Enemy::footSteps);
    t.field("catchSound", &Enemy::catchSound);
    t.field("killSound", &Enemy::killSound);
    t.field("playerKillPos", &Enemy::playerKillPos);
    t.field("playerLookSpeed", &Enemy::playerLookSpeed);
    t.field("wayPointWaitTime", &Enemy::wayPointWaitTime);
    t.state("AS", &Enemy::AS);
    // These names are strings apart from the methods, so renaming a method does not rename its
    // operation.
    t.op("ChangeFury", &Enemy::ChangeFury);
    t.op("ChangeFuryNO", &Enemy::ChangeFuryNO);
    t.op("ResetPatrol", &Enemy::ResetPatrol);
    t.op("Final", &Enemy::Final);
GLOAM_COMPONENT_END

}  // namespace gloam
