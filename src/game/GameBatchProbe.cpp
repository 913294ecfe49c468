/*
 * Plays one game at a time for a batch run. begin looks up the game, player, monsters and goals,
 * and must come first because it replaces those of the previous game; input then steers the player
 * along navigation paths, while observe reads the outcome and advances the stall clocks. Walker
 * and monsters are timed the same way: each has an anchor point, and moving more than kStallReach
 * from it sets a new anchor and restarts the clock. The walker's goals come from a generator
 * seeded in begin, so its draws do not depend on earlier games.
 */
#include "game/GameBatchProbe.h"

#include "enemy/Enemy.h"
#include "enemy/WayPoints.h"
#include "game/GameControll.h"
#include "game/RoomName.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace gloam {
namespace {

constexpr float kCornerReach = 0.4f;  // a path corner this near is passed
constexpr float kGoalReach = 0.8f;

// Height is left out, so a body whose origin sits above the path still reaches its corners: (0, 5,
// 0) and (3, 0, 4) are 5 apart.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void GameBatchProbe::begin(Runtime& runtime, uint64_t seed, bool walk) {
    Scene& scene = *runtime.scene();
    m_game = scene.findFirst<GameControll>();
    m_player = scene.findFirst<PlayerController>();
    m_monsters.clear();
    m_longestStall = 0;
    if (GameControll* game = m_game.get()) {
        // The monsters of the game's group, hidden until the opening ends.
        for (const Ref<Enemy>& e : game->enemy)
            if (Enemy* enemy = e.get()) m_monsters.push_back({enemy, enemy->transform().position(), 0});
        game->SkipCutscene();
    }

    m_walk = walk;
    m_rng.seed(seed);
    m_goals.clear();
    if (const WayPoints* points = scene.findFirst<WayPoints>())
        for (const Transform* child : points->transform().children()) m_goals.push_back(child->position());
    m_corners.clear();
    m_corners.reserve(256);
    m_next = 0;
    m_walkStalled = 0;
    m_move = 0;
    // Written directly, since setMove would skip the write: m_move has just been set to 0.
    runtime.input().setAxis("Vertical", 0);
    runtime.input().setAxis("Horizontal", 0);
}

void GameBatchProbe::setMove(Runtime& runtime, float value) {
    if (value == m_move) return;
    m_move = value;
    runtime.input().setAxis("Vertical", value);
}

void GameBatchProbe::chooseGoal(Runtime& runtime, Vec3 from) {
    m_corners.clear();
    m_next = 0;
    const NavigationWorld* nav = NavigationWorld::of(*runtime.scene());
    if (!nav || m_goals.empty()) return;
    const Vec3 goal = m_goals[std::uniform_int_distribution<size_t>(0, m_goals.size() - 1)(m_rng)];
    // An invalid path leaves no corners, which input takes as the sign to stand still this tick
    // and choose again on the next.
    if (nav->findPath(from, goal, m_corners) == NavPathStatus::Invalid) m_corners.clear();
}

void GameBatchProbe::input(Runtime& runtime) {
    PlayerController* player = m_player.get();
    if (!m_walk || !player || player->locked || player->lockedByDying) {
        setMove(runtime, 0);
        return;
    }
    Transform& body = player->transform();
    const Vec3 at = body.position();
    const float dt = runtime.time().deltaTime;
    // Jitter against a wall does not restart the clock, because the distance is measured from the
    // anchor and not from the last tick.
    if (flatDistance(at, m_walkAnchor) > kStallReach) {
        m_walkAnchor = at;
        m_walkStalled = 0;
    } else {
        m_walkStalled += dt;
    }
    // Tests the end of the path that was found, which need not be the exact point drawn as the
    // goal.
    const bool arrived = !m_corners.empty() && flatDistance(at, m_corners.back()) < kGoalReach;
    if (m_corners.empty() || arrived || m_walkStalled > kWalkerPatience) {
        chooseGoal(runtime, at);
        m_walkAnchor = at;
        m_walkStalled = 0;
        if (m_corners.empty()) {
            setMove(runtime, 0);
            return;
        }
    }
    while (m_next + 1 < m_corners.size() && flatDistance(at, m_corners[m_next]) < kCornerReach) ++m_next;
    // The loop above may pass several near corners in one tick but never the last, so m_next stays
    // a valid index.
    const Vec3 to = m_corners[m_next] - at;
    // Forward is +Z: the heading of (x, z) is atan2(x, z) about the up axis.
    if (to.x != 0 || to.z != 0) body.setRotation(glm::angleAxis(std::atan2(to.x, to.z), Vec3(0, 1, 0)));
    setMove(runtime, 1);
}

// The tests narrow down: a monster with another reason to stand still or walk elsewhere returns
// No, so only one that should be advancing reaches OnTheWay.
GameBatchProbe::Patrol GameBatchProbe::patrolOf(Enemy& e) const {
    // At an interact point it does what the point asks, which is no patrol either.
    if (!e.sceneObject().activeInHierarchy() || !e.enabled() || e.seePlayer || e.searchPlayer ||
        Object::resolve(e.m_interactPoint.handle()))
        return Patrol::No;
    const NavAgent* agent = e.agent.get();
    if (!agent || !agent->enabled()) return Patrol::No;
    const int wp = e.currentWayPoint();
    // Between one waypoint given up and the next one chosen.
    if (wp < 0) return Patrol::Choosing;
    if (wp >= static_cast<int>(e.wayPoints.size())) return Patrol::No;
    const Transform* point = e.wayPoints[static_cast<size_t>(wp)].get();
    // Within the stopping distance it waits at the waypoint, which is no stall.
    if (!point || glm::distance(e.transform().position(), point->position()) <= agent->stoppingDistance)
        return Patrol::No;
    return Patrol::OnTheWay;
}

GameOutcome GameBatchProbe::observe(Runtime& runtime) {
    const double dt = runtime.time().deltaTime;
    for (Watched& w : m_monsters) {
        Enemy* e = w.enemy.get();
        if (!e) continue;
        const Vec3 at = e->transform().position();
        // A monster that gives its waypoint up for another and still gets nowhere stays
        // stalled: the count goes on over the change of waypoint.
        const Patrol patrol = patrolOf(*e);
        if (patrol == Patrol::No || glm::distance(at, w.anchor) > kStallReach) {
            w.anchor = at;
            w.stalled = 0;
            continue;
        }
        // Neither adds time nor clears it: 2 seconds towards one waypoint, a new choice, then 1
        // second towards the next make a stall of 3.
        if (patrol == Patrol::Choosing) continue;
        w.stalled += dt;
        m_longestStall = std::max(m_longestStall, w.stalled);
    }
    const PlayerController* player = m_player.get();
    // The dying lock marks the end of either kind; the win panel being switched on is what tells
    // Won from Caught.
    if (!player || !player->lockedByDying) return GameOutcome::Playing;
    const GameControll* game = m_game.get();
    const SceneObject* won = game ? game->gameWinPanel.get() : nullptr;
    return won && won->activeSelf() ? GameOutcome::Won : GameOutcome::Caught;
}

void GameBatchProbe::describe(Runtime& runtime, BatchGame& game) {
    // Without a controller or a player, the matching entries keep the values the caller gave them.
    if (const GameControll* controll = m_game.get()) {
        game.picturesFound = controll->m_currenPicturestCount;
        game.picturesNeeded = controll->m_needPicturesCount;
    }
    if (const PlayerController* player = m_player.get())
        game.place = RoomName::roomAt(*runtime.scene(), player->transform().position());
}

// Initialising this constant registers the probe before main asks for one, with no explicit call;
// the value itself is never read, hence maybe_unused.
[[maybe_unused]] const bool g_registered = [] {
    registerBatchProbe([] { return std::make_unique<GameBatchProbe>(); });
    return true;
}();

}  // namespace gloam
