#include "bot/Bot.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/render/Camera.h"

#include <fmt/format.h>

#include <cmath>

namespace gloam {
namespace {

constexpr double kLookEvery = 0.1;     // seconds between two looks round
constexpr float kReach = 1.4f;         // how near it walks to what it will tap (flat metres)
constexpr float kAimTolerance = 5.0f;  // degrees off the thing still good for a tap
constexpr double kStuckAfter = 2.5;    // seconds without half a metre of progress
constexpr double kStuckMemory = 60.0;  // seconds a spot it got stuck at is remembered
constexpr float kStuckRadius = 2.0f;
constexpr int kStuckTimes = 3;          // stuck this often at one spot, it goes other ways for a while
constexpr float kGiveUpRadius = 10.0f;  // metres round a place it could not get to that it gives up with it
constexpr double kGiveUpGoal = 25.0;   // seconds on one goal before trying another
constexpr int kMaxTaps = 4;
constexpr double kFleeMemory = 1.5;    // seconds a monster out of sight still sets the way to flee
constexpr double kReplanEvery = 1.0;   // seconds between two plans of a flight while it is seen
constexpr double kHideSeconds = 10.0;  // seconds without a sight of it before it leaves its hiding place
constexpr double kAvoidMemory = 25.0;  // seconds it keeps away from where a monster was
constexpr float kAvoidRadius = 7.0f;
constexpr double kTrackFor = 8.0;      // seconds it reckons a monster out of sight goes on the way it went
constexpr float kMonsterTopSpeed = 3.0f;
constexpr float kRunNear = 12.0f;      // a monster nearer than this is worth the stamina of a run
constexpr double kBlockedFor = 20.0;   // seconds a thing whose way led nowhere is left alone, per failure
constexpr float kSeenReach = 8.0f;     // the farthest a place counts as looked over
constexpr double kRetryDoorAfter = 15.0;
constexpr float kTryDoorsWithin = 10.0f;  // metres: a door seen this near is tried on the way
constexpr double kGlanceLength = 1.6;  // seconds of a look behind while walking
constexpr float kGlanceAngle = 165.0f;
constexpr float kCornerLook = 3.0f;    // metres before a corner it looks along the way past it
constexpr float kCornerTurn = 35.0f;   // degrees a corner turns for that look
constexpr float kSideAhead = 1.5f;     // metres ahead it looks for an opening to the side
constexpr float kSideOpen = 3.5f;      // floor this far to the side is an opening (a doorway, a corridor)
constexpr float kSideClosed = 2.0f;    // ... where beside the bot it is no farther than this
constexpr double kLookRoundEvery = 8.0;   // seconds: before it stops to use a thing, a look all round
constexpr double kLookRoundLength = 1.3;  // seconds a whole turn takes
constexpr double kHideLookRoundEvery = 4.0;

float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
float headingOf(Vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
float pitchOf(Vec3 d) { return glm::degrees(std::atan2(d.y, glm::length(Vec2(d.x, d.z)))); }
float wrapDegrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}
bool isDoor(SeenKind k) { return k == SeenKind::Door || k == SeenKind::SlidingDoor; }
// What a key or another item may be dragged onto.
bool takesItems(SeenKind k) { return isDoor(k) || k == SeenKind::Fixture; }
bool isTakeable(SeenKind k) { return k == SeenKind::Picture || k == SeenKind::Item; }

const char* goalName(Bot::Goal g) {
    switch (g) {
        case Bot::Goal::Explore: return "explore";
        case Bot::Goal::Take: return "take";
        case Bot::Goal::TryDoor: return "try door";
        case Bot::Goal::UseKey: return "use key";
        case Bot::Goal::Exit: return "exit";
        case Bot::Goal::Flee: return "flee";
        case Bot::Goal::Hide: return "hide";
        case Bot::Goal::Idle: return "idle";
    }
    return "?";
}

}  // namespace

Bot::Bot(BotSkill skill, float level) : m_skill(skill), m_level(level) {}

bool Bot::bindScene(Runtime& runtime, Scene& scene) {
    if (m_scene == &scene && m_map.learned()) return true;
    if (m_scene != &scene) {
        m_scene = &scene;
        m_known.clear();
        m_goal = Goal::Idle;
        m_path.clear();
        m_hud.bind(scene);
    }
    NavigationWorld* navigation = NavigationWorld::of(scene);
    if (!navigation || !navigation->hasMesh() || !m_map.learn(*navigation)) return false;
    log::info("bot", "playing '{}' at skill {:.2f} (reaction {:.2f} s, sight {:.1f} m): {} places on the map",
              scene.name(), m_level, m_skill.reactionTime, m_skill.sightDistance, m_map.placeCount());
    (void)runtime;
    return true;
}

Bot::Known* Bot::remembered(const SceneObject* object) {
    for (Known& k : m_known)
        if (k.object.get() == object) return &k;
    return nullptr;
}

// A sight changes what the bot does only once its reaction time has passed.
bool Bot::ready(const Known& k) const {
    return k.object && m_now - k.firstSeen >= m_skill.reactionTime && m_now >= k.blockedUntil;
}

void Bot::see(Scene& scene, const Camera& camera, Vec2 screen) {
    m_eyes.look(scene, camera, screen, m_skill.sightDistance, m_sightings);
    for (const Sighting& s : m_sightings) {
        Known* k = remembered(s.object.get());
        const bool newMonster = s.kind == SeenKind::Monster && (!k || m_now - k->lastSeen > 1.0);
        if (newMonster) log::debug("bot", "{:.1f} s: a monster in sight at {:.1f} m", m_now, s.distance);
        if (!k) {
            m_known.push_back({s.kind, s.object, s.position, s.object->transform().parent(), m_now, m_now});
            continue;
        }
        // Lifted off its place: taken, it flies to the eyes and on into the inventory.
        if (isTakeable(k->kind) && s.object->transform().parent() != k->parent) k->done = true;
        // A monster out of sight for a while is a new sighting when it comes back; one in
        // sight shows which way it goes.
        if (s.kind == SeenKind::Monster && m_now - k->lastSeen > 1.0) k->firstSeen = m_now, k->velocity = Vec3(0.0f);
        else if (s.kind == SeenKind::Monster && m_now - k->lastSeen > 0.05) {
            const Vec3 v = (s.position - k->position) / static_cast<float>(m_now - k->lastSeen);
            const Vec3 flat(v.x, 0, v.z);
            const float speed = glm::length(flat);
            k->velocity = glm::mix(k->velocity, speed > kMonsterTopSpeed ? flat * (kMonsterTopSpeed / speed) : flat, 0.5f);
        }
        k->position = s.position;
        k->lastSeen = m_now;
    }
    // The places in view are looked over: their part of the map needs no visit.
    const Vec3 eye = camera.transform().position();
    m_map.markSeen(eye, std::min(m_skill.sightDistance, kSeenReach), [&](Vec3 place) {
        const Vec3 p = place + Vec3(0, 0.8f, 0);
        const Vec3 s = camera.worldToScreenPoint(p, screen);
        return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x <= screen.x && s.y <= screen.y && BotEyes::clearLine(scene, eye, p);
    });
    // Things gone from the world (taken, destroyed) are forgotten.
    std::erase_if(m_known, [](const Known& k) { return !k.object || !k.object->activeInHierarchy(); });
}

void Bot::setGoal(Goal goal, Known* target, Vec3 destination, const std::vector<Vec3>& path) {
    if (goal != m_goal || glm::distance(destination, m_destination) > 0.5f)
        log::debug("bot", "{:.1f} s: {} towards ({:.1f}, {:.1f}, {:.1f}), {} corners", m_now, goalName(goal), destination.x,
               destination.y, destination.z, path.size());
    if (goal == Goal::Flee && m_goal != Goal::Flee) ++m_flights;
    m_goal = goal;
    m_target = target ? target->object : Ref<SceneObject>();
    m_destination = destination;
    m_path = path;
    m_corner = 0;
    m_goalSince = m_now;
}

const Bot::Known* Bot::lastThreat(double memory) const {
    const Known* last = nullptr;
    for (const Known& k : m_known)
        if (k.kind == SeenKind::Monster && ready(k) && m_now - k.lastSeen < memory && (!last || k.lastSeen > last->lastSeen))
            last = &k;
    return last;
}

Vec3 Bot::expectedAt(const Known& k) const {
    return k.position + k.velocity * static_cast<float>(std::min(m_now - k.lastSeen, kTrackFor));
}

bool Bot::dangerous(Vec3 p) const {
    for (const Known& k : m_known) {
        if (k.kind != SeenKind::Monster || m_now - k.lastSeen >= kAvoidMemory) continue;
        // Anywhere between where it was seen and where it would be by now, going on as it went.
        const Vec3 a = k.position, b = expectedAt(k);
        const Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
        const float t = glm::dot(ab, ab) > 1e-6f ? std::clamp(glm::dot(ap, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
        if (glm::length(ap - ab * t) < kAvoidRadius) return true;
    }
    return false;
}

bool Bot::pathIsSafe(Vec3 feet, const std::vector<Vec3>& path) const {
    for (const Known& k : m_known) {
        if (k.kind != SeenKind::Monster || m_now - k.lastSeen >= kAvoidMemory) continue;
        const Vec3 ahead = expectedAt(k);
        if (BotMap::passesNear(feet, path, k.position, kAvoidRadius * 0.6f) ||
            BotMap::passesNear(feet, path, ahead, kAvoidRadius * 0.6f) ||
            BotMap::passesNear(feet, path, (k.position + ahead) * 0.5f, kAvoidRadius * 0.6f))
            return false;
    }
    return true;
}

void Bot::noteStuck(Vec3 feet) {
    std::erase_if(m_stuck, [this](const Stuck& s) { return m_now - s.at > kStuckMemory; });
    m_stuck.push_back({feet, m_now});
}

bool Bot::stuckSpot(Vec3 p) const {
    int near = 0;
    for (const Stuck& s : m_stuck) near += m_now - s.at < kStuckMemory && flatDistance(s.where, p) < kStuckRadius ? 1 : 0;
    return near >= kStuckTimes;
}

void Bot::markFailure() {
    Known* k = remembered(m_target.get());
    if (!k) return;
    ++k->failures;
    k->blockedUntil = m_now + kBlockedFor * k->failures;
}

bool Bot::fleeFrom(Vec3 feet) {
    if (const Known* threat = lastThreat(kFleeMemory)) {
        const bool planned = m_goal == Goal::Flee && m_corner < m_path.size();
        if (planned && m_now - m_lastReplan < kReplanEvery) return true;
        m_lastReplan = m_now;
        const Vec3 monsterEye = threat->position;
        const Vec3 monsterFeet = monsterEye - Vec3(0, 1.4f, 0);
        Scene& scene = *m_scene;
        const auto hidden = [&](Vec3 p) { return !BotEyes::clearLine(scene, monsterEye, p + Vec3(0, 1.4f, 0)); };
        Vec3 place;
        std::vector<Vec3> path;
        if (m_map.hidePlace(feet, monsterFeet, hidden, place, path)) {
            if (m_goal != Goal::Flee) m_fleeStart = feet;
            setGoal(Goal::Flee, nullptr, place, path);
            return true;
        }
        // No better way out: keep to the one it is on, else any way away from it.
        if (planned) return true;
        if (m_map.escapePlace(feet, monsterFeet, place, path) || m_map.farthestFrom(feet, monsterFeet, place, path)) {
            if (m_goal != Goal::Flee) m_fleeStart = feet;
            setGoal(Goal::Flee, nullptr, place, path);
            return true;
        }
        // Nowhere better: a step straight back from it, rather than standing still.
        const Vec3 away = Vec3(feet.x - monsterFeet.x, 0, feet.z - monsterFeet.z);
        if (glm::length(away) > 1e-3f && m_map.standPoint(feet + glm::normalize(away) * 2.0f, 1.0f, place)) {
            if (m_goal != Goal::Flee) m_fleeStart = feet;
            setGoal(Goal::Flee, nullptr, place, {place});
            return true;
        }
        return false;
    }
    // Out of sight: on to the hiding place, and there wait until the monster has not been
    // seen for a while.
    if ((m_goal == Goal::Flee || m_goal == Goal::Hide) && lastThreat(kHideSeconds)) {
        if (m_goal == Goal::Flee && m_corner >= m_path.size()) {
            m_goal = Goal::Hide;
            ++m_hides;
            log::debug("bot", "{:.1f} s: hiding at ({:.1f}, {:.1f})", m_now, feet.x, feet.z);
        }
        return true;
    }
    return false;
}

bool Bot::chooseTarget(Vec3 feet) {
    std::vector<Vec3> path;
    Vec3 stand;
    // Where to stand: on the bot's side of the thing, a step from it.
    auto pathNear = [&](const Known& k) {
        Vec3 side = Vec3(feet.x - k.position.x, 0, feet.z - k.position.z);
        side = glm::length(side) > 1e-3f ? glm::normalize(side) : Vec3(0, 0, -1);
        return m_map.standPoint(k.position + side * 1.0f - Vec3(0, 1.0f, 0), 2.0f, stand) &&
               m_map.pathTo(feet, stand, path);
    };
    // Near where a monster was seen lately is no place to go, nor through a spot it keeps
    // getting stuck at.
    const auto avoid = [this, feet](Vec3 p) {
        return dangerous(p) || (stuckSpot(p) && flatDistance(p, feet) > kStuckRadius + 0.5f);
    };
    // The nearest thing to take, then a door to try a key on, then the exit.
    Known* best = nullptr;
    for (Known& k : m_known)
        if (isTakeable(k.kind) && ready(k) && !k.done && k.taps < kMaxTaps && !dangerous(k.position) &&
            (!best || glm::distance(k.position, feet) < glm::distance(best->position, feet)))
            best = &k;
    if (best && pathNear(*best) && pathIsSafe(feet, path)) {
        setGoal(Goal::Take, best, stand, path);
        return true;
    }
    if (m_hud.slotCount() > 0)
        for (Known& k : m_known)
            if (takesItems(k.kind) && !k.done && (k.refused || k.kind == SeenKind::Fixture) && ready(k) &&
                k.keysTried < m_hud.slotCount() && pathNear(k)) {
                setGoal(Goal::UseKey, &k, stand, path);
                return true;
            }
    if (m_hud.allPicturesFound())
        for (Known& k : m_known)
            if (k.kind == SeenKind::Exit && ready(k) && m_map.standPoint(k.position, 2.5f, stand) &&
                m_map.pathTo(feet, stand, path)) {
                setGoal(Goal::Exit, &k, stand, path);
                return true;
            }
    // A door not tried yet, once it is near: tapping opens a hinged one and makes a locked
    // one say why it stays shut.
    for (Known& k : m_known)
        if (takesItems(k.kind) && ready(k) && k.taps == 0 && glm::distance(k.position, feet) < kTryDoorsWithin &&
            pathNear(k) && pathIsSafe(feet, path)) {
            setGoal(Goal::TryDoor, &k, stand, path);
            return true;
        }
    Vec3 place;
    if (m_map.nextPlace(feet, place, path, avoid)) {
        setGoal(Goal::Explore, nullptr, place, path);
        return true;
    }
    // Every way on leads past the monster: wait where it is until that is forgotten.
    if (m_map.nextPlace(feet, place, path, {})) {
        setGoal(Goal::Idle, nullptr, feet, {});
        return false;
    }
    // Places not seen yet with no whole way there: a door it knows may be shut (one that
    // closed behind it, or one it closed itself): tap the nearest one it has not tried lately.
    if (m_map.visitedCount() < m_map.placeCount()) {
        Known* door = nullptr;
        float doorPath = 0;
        std::vector<Vec3> doorWay;
        Vec3 doorStand{0.0f};
        for (Known& k : m_known) {
            if (!isDoor(k.kind) || !ready(k) || k.refused || m_now - k.lastTry < kRetryDoorAfter || !pathNear(k)) continue;
            float length = 0;
            Vec3 at = feet;
            for (const Vec3& c : path) length += glm::distance(at, c), at = c;
            if (!door || length < doorPath) door = &k, doorPath = length, doorWay = path, doorStand = stand;
        }
        if (door) {
            door->lastTry = m_now;
            door->taps = 0;
            setGoal(Goal::TryDoor, door, doorStand, doorWay);
            return true;
        }
    }
    // Everything reachable has been seen: look round again, with what it has learned.
    if (m_map.visitedCount() > 0) {
        m_map.forgetVisits();
        for (Known& k : m_known) k.taps = std::min(k.taps, 1), k.keysTried = 0;
    }
    setGoal(Goal::Idle, nullptr, feet, {});
    return false;
}

void Bot::think(Vec3 feet) {
    m_map.markVisited(feet);
    if (fleeFrom(feet)) return;
    const bool arrived = m_corner >= m_path.size();
    const bool stale = m_now - m_goalSince > kGiveUpGoal;
    const bool lost = m_goal == Goal::Take || m_goal == Goal::TryDoor || m_goal == Goal::UseKey || m_goal == Goal::Exit
                          ? !m_target
                          : false;
    // A new thing to take is worth leaving the exploring for.
    bool better = false;
    if (m_goal == Goal::Explore || m_goal == Goal::Idle)
        for (const Known& k : m_known) better = better || (isTakeable(k.kind) && ready(k) && !k.done && k.taps < kMaxTaps);
    if (m_goal == Goal::Explore && m_hud.allPicturesFound())
        for (const Known& k : m_known) better = better || (k.kind == SeenKind::Exit && ready(k));
    if (m_goal == Goal::Idle || m_goal == Goal::Flee || m_goal == Goal::Hide || (m_goal == Goal::Explore && arrived) ||
        stale || lost || better) {
        if (stale) markFailure();
        chooseTarget(feet);
    }
}

void Bot::afterGesture() {
    Known* k = remembered(m_target.get());
    if (!k) return;
    if (m_gestureKind == 1 && !m_hud.tip().empty()) k->refused = true;
    if (m_gestureKind == 2) {
        ++k->keysTried;
        // The key went into the door: it is open now, and the map's paths through it too.
        if (m_hud.slotCount() < m_slotsBefore) k->refused = false, k->done = true;
    }
    m_gestureKind = 0;
}

void Bot::useTarget(Input& input, const Camera& camera, Vec2 screen, Vec3 feet) {
    Known* k = remembered(m_target.get());
    if (!k) return;
    const Vec3 eye = camera.transform().position();
    const Vec3 to = k->position - eye;
    const Vec3 f = camera.transform().forward();
    const float turn = wrapDegrees(headingOf(to) - headingOf(f));
    const float tilt = pitchOf(to) - pitchOf(f);
    m_hands.walk(input, 0, 0);
    m_hands.look(input, headingOf(f), pitchOf(f), turn, tilt);
    if (std::abs(turn) > kAimTolerance || std::abs(tilt) > kAimTolerance) return;
    const Vec3 point = camera.worldToScreenPoint(k->position, screen);
    if (point.z <= 0) return;
    m_hands.stopLooking(input);
    ++k->taps;
    m_waitUntil = m_now + 0.6;
    if (m_goal == Goal::UseKey) {
        m_slotsBefore = m_hud.slotCount();
        const int slot = std::min(k->keysTried, m_slotsBefore - 1);
        m_hands.drag(m_hud.slotPoint(slot), Vec2(point));
        m_gestureKind = 2;
        m_waitUntil = m_now + 1.2;
        ++m_drags;
    } else {
        m_hands.tap(Vec2(point));
        m_gestureKind = takesItems(k->kind) ? 1 : 0;
        // A thing still where it lay after a few taps is out of reach from here: leave it for
        // a while and come back to it.
        if (isTakeable(k->kind) && k->taps >= kMaxTaps) {
            k->taps = 0;
            ++k->failures;
            k->blockedUntil = m_now + kBlockedFor * k->failures;
        }
        ++m_taps;
    }
    (void)feet;
    // What the gesture did decides the next goal.
    m_goal = Goal::Idle;
}

float Bot::glanceOffset() const {
    const double every = std::max<double>(m_skill.glanceEvery, kGlanceLength + 0.5);
    const double since = std::fmod(m_now, every);
    if (since > kGlanceLength) return 0.0f;
    // Over one shoulder, then the other, the next time.
    const float side = std::fmod(m_now / every, 2.0) < 1.0 ? 1.0f : -1.0f;
    return side * kGlanceAngle * static_cast<float>(std::sin(3.14159265 * since / kGlanceLength));
}

float Bot::sideOpening(Vec3 feet, Vec3 way) const {
    const Vec3 right(way.z, 0, -way.x);
    const Vec3 ahead = feet + way * kSideAhead;
    const bool openRight = m_map.openFloor(ahead, right, kSideOpen) >= kSideOpen && m_map.openFloor(feet, right, kSideClosed) < kSideClosed;
    const bool openLeft = m_map.openFloor(ahead, -right, kSideOpen) >= kSideOpen && m_map.openFloor(feet, -right, kSideClosed) < kSideClosed;
    if (openRight && openLeft) return std::fmod(m_now, 1.0) < 0.5 ? 90.0f : -90.0f;
    return openRight ? 90.0f : openLeft ? -90.0f : 0.0f;
}

float Bot::lookOffset(Vec3 feet, Vec3 way) const {
    // Round the corner ahead before it gets there.
    if (m_corner + 1 < m_path.size() && flatDistance(m_path[m_corner], feet) < kCornerLook) {
        const Vec3 next = m_path[m_corner + 1] - m_path[m_corner];
        const float turn = wrapDegrees(headingOf(next) - headingOf(way));
        if (std::abs(turn) > kCornerTurn && flatDistance(m_path[m_corner + 1], m_path[m_corner]) > 0.5f)
            return std::clamp(turn, -120.0f, 120.0f);
    }
    // Into a doorway or a crossing corridor it is about to pass.
    if (const float side = sideOpening(feet, way); side != 0.0f) return side;
    return glanceOffset();
}

void Bot::startLookRound(const Camera& camera) {
    m_lookRoundFrom = headingOf(camera.transform().forward());
    m_lookRoundAt = m_now;
    m_lastLookRound = m_now;
    // Standing to look round is no sign of a blocked way.
    m_progressSince = m_now + kLookRoundLength;
}

bool Bot::lookRound(Input& input, const Camera& camera) {
    const double t = (m_now - m_lookRoundAt) / kLookRoundLength;
    if (t >= 1.0 || lastThreat(kFleeMemory)) return false;
    const Vec3 f = camera.transform().forward();
    const float want = m_lookRoundFrom + 360.0f * static_cast<float>(t);
    m_hands.walk(input, 0, 0);
    m_hands.look(input, headingOf(f), pitchOf(f), wrapDegrees(want - headingOf(f)), -pitchOf(f));
    return true;
}

void Bot::followPath(Input& input, const Camera& camera, Vec3 feet) {
    while (m_corner < m_path.size() && flatDistance(m_path[m_corner], feet) < 0.45f) ++m_corner;
    if (m_corner >= m_path.size()) {
        m_hands.walk(input, 0, 0);
        m_hands.stopLooking(input);
        return;
    }
    // It walks the way the path goes and looks that way, but for a glance over its shoulder
    // now and then: the move axes follow the path whichever way the camera faces.
    const Vec3 f = camera.transform().forward();
    const Vec3 to = m_path[m_corner] - feet;
    const Vec3 ahead = glm::normalize(Vec3(to.x, 0, to.z) + Vec3(0, 0, 1e-5f));
    const float turn = wrapDegrees(headingOf(to) + lookOffset(feet, ahead) - headingOf(f));
    m_hands.look(input, headingOf(f), pitchOf(f), turn, -pitchOf(f));
    const Vec3 flatForward = glm::normalize(Vec3(f.x, 0, f.z) + Vec3(0, 0, 1e-5f));
    const Vec3 r = camera.transform().right();
    const Vec3 flatRight = glm::normalize(Vec3(r.x, 0, r.z) + Vec3(1e-5f, 0, 0));
    const Vec3 way = glm::normalize(Vec3(to.x, 0, to.z) + Vec3(0, 0, 1e-5f));
    m_hands.walk(input, glm::dot(way, flatForward), glm::dot(way, flatRight));
    // Without progress the way is blocked (a shut door, a thing in the way): tap a door that
    // is near, and plan again.
    if (glm::distance(feet, m_progressAt) > 0.5f) {
        m_progressAt = feet;
        m_progressSince = m_now;
    } else if (m_now - m_progressSince > kStuckAfter) {
        m_progressSince = m_now;
        noteStuck(feet);
        if (m_goal == Goal::Take || m_goal == Goal::Exit || m_goal == Goal::UseKey || m_goal == Goal::TryDoor)
            markFailure();
        // Stuck here again and again, tapping the door has not helped: the floor it was
        // making for is given up for this round, and it goes on elsewhere.
        if (stuckSpot(feet)) {
            m_map.markVisited(m_destination, kGiveUpRadius);
            m_goal = Goal::Idle;
            return;
        }
        for (Known& k : m_known)
            if (isDoor(k.kind) && k.taps < kMaxTaps && glm::distance(k.position, feet) < 3.0f) {
                setGoal(Goal::TryDoor, &k, feet, {});
                return;
            }
        m_map.markVisited(m_destination);
        m_goal = Goal::Idle;
    }
}

void Bot::act(Runtime& runtime, const Camera& camera, Vec3 feet) {
    Input& input = runtime.input();
    const Vec2 screen = input.screenSize();
    const Known* threat = lastThreat(3.0);
    const bool running = m_goal == Goal::Flee && threat && flatDistance(threat->position, feet) < kRunNear;
    if (running != m_running) {
        if (running) input.pressButton("RunHold");
        else input.releaseButton("RunHold");
        m_running = running;
    }
    const bool atTarget = m_corner >= m_path.size() || (m_target && remembered(m_target.get()) &&
                                                        flatDistance(remembered(m_target.get())->position, feet) < kReach);
    if (lookRound(input, camera)) return;
    const bool calm = !lastThreat(kHideSeconds);
    switch (m_goal) {
        case Goal::Take:
        case Goal::TryDoor:
        case Goal::UseKey:
            // Standing still to use a thing, it first makes sure nothing comes from behind.
            if (atTarget && calm && m_now - m_lastLookRound > kLookRoundEvery) startLookRound(camera);
            else if (atTarget) useTarget(input, camera, screen, feet);
            else followPath(input, camera, feet);
            break;
        case Goal::Exit:
        case Goal::Explore:
        case Goal::Flee:
            followPath(input, camera, feet);
            break;
        case Goal::Hide: {
            // Still, watching the way it came in by, and looking all round now and then.
            if (m_now - m_lastLookRound > kHideLookRoundEvery) {
                startLookRound(camera);
                break;
            }
            m_hands.walk(input, 0, 0);
            const Vec3 f = camera.transform().forward();
            const Vec3 to = m_fleeStart - feet;
            m_hands.look(input, headingOf(f), pitchOf(f), wrapDegrees(headingOf(to) - headingOf(f)), -pitchOf(f));
            break;
        }
        case Goal::Idle:
            if (m_now - m_lastLookRound > kHideLookRoundEvery) {
                startLookRound(camera);
                break;
            }
            m_hands.walk(input, 0, 0);
            m_hands.stopLooking(input);
            break;
    }
}

void Bot::noteResult() {
    int found = 0, needed = 0;
    if (m_hud.pictures(found, needed)) m_picturesFound = found, m_picturesNeeded = needed;
    if (m_wonAt < 0 && m_hud.won()) {
        m_wonAt = m_now;
        log::info("bot", "won at {:.1f} s with {}/{} pictures", m_now, m_picturesFound, m_picturesNeeded);
    }
    if (m_caughtAt < 0 && m_hud.caught()) {
        m_caughtAt = m_now;
        log::info("bot", "caught at {:.1f} s with {}/{} pictures", m_now, m_picturesFound, m_picturesNeeded);
    }
}

void Bot::feed(Runtime& runtime) {
    m_now = runtime.time().unscaledTime;
    Scene* scene = runtime.scene();
    if (!scene) return;
    Input& input = runtime.input();
    if (m_hands.busy()) {
        m_hands.feed(input);
        return;
    }
    if (m_scene != scene) m_hud = BotHud();
    if (!bindScene(runtime, *scene) || !m_hud.bound()) return;
    noteResult();
    if (won() || caught()) {
        m_hands.walk(input, 0, 0);
        m_hands.stopLooking(input);
        return;
    }
    Vec2 cutscene;
    if (m_hud.cutscenePoint(cutscene)) {
        if (m_now - m_cutsceneTapAt > 1.0 + m_skill.reactionTime) {
            m_cutsceneTapAt = m_now;
            m_hands.tap(cutscene);
            m_hands.feed(input);
        }
        return;
    }
    Camera* camera = mainCamera(*scene);
    if (!camera) return;
    Vec3 feet;
    if (!m_map.standPoint(camera->transform().position() - Vec3(0, 1.0f, 0), 2.0f, feet)) return;
    // It keeps its eyes open while it waits to see what a gesture did: a monster coming
    // ends the wait.
    const bool look = m_now >= m_nextLook;
    if (look) {
        m_nextLook = m_now + kLookEvery;
        see(*scene, *camera, input.screenSize());
    }
    if (m_now < m_waitUntil && !lastThreat(kFleeMemory)) {
        m_hands.walk(input, 0, 0);
        m_hands.stopLooking(input);
        return;
    }
    m_waitUntil = 0;
    if (m_gestureKind) afterGesture();
    if (look) think(feet);
    act(runtime, *camera, feet);
    if (m_hands.busy()) m_hands.feed(input);
}

std::string Bot::summary() const {
    const char* outcome = m_wonAt >= 0 ? "won" : m_caughtAt >= 0 ? "caught" : "unfinished";
    const double at = m_wonAt >= 0 ? m_wonAt : m_caughtAt >= 0 ? m_caughtAt : m_now;
    return fmt::format("bot: {} at {:.1f} s, pictures {}/{}, slots {}, places seen {}/{}, taps {}, key drags {}, flights {}, hides {}, skill {:.2f}",
                       outcome, at, m_picturesFound, m_picturesNeeded, m_hud.bound() ? m_hud.slotCount() : 0, m_map.visitedCount(), m_map.placeCount(), m_taps,
                       m_drags, m_flights, m_hides, m_level);
}

}  // namespace gloam
