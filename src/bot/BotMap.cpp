/*
 * Spreads places over the walkable floor and answers from them where to explore, hide or flee. The
 * queries share one pattern: filter and rank the places by cheap distances, ask the navigation
 * mesh for whole paths to the promising ones, and keep the best path found. learn() has to run
 * first, as it fills the places and keeps the pointer to the navigation world, which must outlive
 * this map. Exploring changes the marks on the places; the queries for hiding and fleeing only
 * read them.
 */
#include "bot/BotMap.h"

#include "platform/navigation/NavMeshBake.h"
#include "platform/navigation/NavigationWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gloam {
namespace {

float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

bool BotMap::learn(NavigationWorld& navigation) {
    // Set before the early returns, so paths can still be asked for when no places could be laid
    // out.
    m_navigation = &navigation;
    m_places.clear();
    if (!navigation.hasMesh()) return false;
    NavGeometry geometry;
    navigation.collectGeometry(geometry);
    if (geometry.vertices.size() < 3) return false;
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    // The vertices are a flat run of x, y, z, hence the steps of three.
    for (size_t i = 0; i + 2 < geometry.vertices.size(); i += 3) {
        const Vec3 v(geometry.vertices[i], geometry.vertices[i + 1], geometry.vertices[i + 2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Rows of points at every floor height in steps of a storey's fraction.
    for (float y = lo.y; y <= hi.y + 0.01f; y += 1.5f)
        for (float x = lo.x + kSpacing * 0.5f; x < hi.x; x += kSpacing)
            for (float z = lo.z + kSpacing * 0.5f; z < hi.z; z += kSpacing) {
                Vec3 p;
                // Half a spacing of reach gives each grid point its own cell: a floor 10 m wide
                // has columns at 1.25, 3.75, 6.25 and 8.75 m.
                if (!navigation.samplePosition(Vec3(x, y, z), kSpacing * 0.5f, p)) continue;
                bool known = false;
                // Grid points of neighbouring heights can snap to the same floor, so one that
                // lands within 1.25 m of a known place is dropped.
                for (const Place& q : m_places) known = known || glm::distance(q.position, p) < kSpacing * 0.5f;
                if (!known) m_places.push_back({p});
            }
    return !m_places.empty();
}

void BotMap::markVisited(Vec3 at, float radius) {
    for (Place& p : m_places)
        if (flatDistance(p.position, at) < radius && std::abs(p.position.y - at.y) < 1.5f) p.visited = true;
}

void BotMap::markSeen(Vec3 eye, float reach, const std::function<bool(Vec3)>& visible) {
    for (Place& p : m_places)
        if (!p.visited && glm::distance(p.position, eye) < reach && visible(p.position)) p.visited = true;
}

void BotMap::forgetVisits() {
    // Clears the unreachable marks too, which lets hidePlace() consider those places again, for
    // instance after a door has opened.
    for (Place& p : m_places) p.visited = p.unreachable = false;
}

int BotMap::visitedCount() const {
    int n = 0;
    for (const Place& p : m_places) n += p.visited ? 1 : 0;
    return n;
}

float BotMap::pathLength(Vec3 from, const std::vector<Vec3>& path) {
    float length = 0;
    for (const Vec3& c : path) {
        length += glm::distance(from, c);
        from = c;
    }
    return length;
}

bool BotMap::pathTo(Vec3 from, Vec3 to, std::vector<Vec3>& path) const {
    if (!m_navigation) return false;
    path.clear();
    // A partial path counts as none. `path` is cleared even on failure, so the searches below pass
    // a scratch vector and copy it only on success.
    return m_navigation->findPath(from, to, path) == NavPathStatus::Complete && !path.empty();
}

bool BotMap::nextPlace(Vec3 from, Vec3& place, std::vector<Vec3>& path, const std::function<bool(Vec3)>& avoid) {
    // Nearest first by straight line; the first few with a whole path compete on its length.
    std::vector<std::pair<float, size_t>> order;
    for (size_t i = 0; i < m_places.size(); ++i)
        if (!m_places[i].visited && !(avoid && avoid(m_places[i].position))) order.push_back({glm::distance(from, m_places[i].position), i});
    std::sort(order.begin(), order.end());
    float best = std::numeric_limits<float>::max();
    int tried = 0;
    std::vector<Vec3> candidate;
    for (const auto& [straight, i] : order) {
        // A path cannot be shorter than the straight line, so once that exceeds the best length no
        // later place can win: with a best of 7 m, a place 8 m off ends the search.
        if (straight > best || tried >= 12) break;
        if (!pathTo(from, m_places[i].position, candidate)) {
            m_places[i].unreachable = true;
            continue;
        }
        // Only places with a whole path use up the twelve tries, so a group of places behind a
        // locked door does not exhaust them. Paths refused by `avoid` do count.
        ++tried;
        bool refused = false;
        for (const Vec3& c : candidate) refused = refused || (avoid && avoid(c));
        if (refused) continue;
        const float length = pathLength(from, candidate);
        if (length < best) {
            best = length;
            place = m_places[i].position;
            path = candidate;
        }
    }
    return best < std::numeric_limits<float>::max();
}

int BotMap::placesBeyond(Vec3 p, Vec3 danger) const {
    const float own = flatDistance(p, danger);
    int n = 0;
    NavRaycastHit hit;
    for (const Place& q : m_places)
        if (flatDistance(q.position, p) < 3.0f * kSpacing && flatDistance(q.position, danger) > own + 1.0f &&
            std::abs(q.position.y - p.y) < 1.5f && !m_navigation->raycast(p, q.position, hit))
            ++n;
    return n;
}

bool BotMap::trapped(Vec3 p, const std::vector<Vec3>& theirs, Vec3 danger) const {
    // The monster's way in, but for its last steps onto p.
    constexpr float kStep = 0.5f;
    constexpr float kNearP = 2.5f;
    std::vector<Vec3> approach;
    Vec3 at = danger;
    for (const Vec3& c : theirs) {
        const int steps = std::max(1, static_cast<int>(glm::distance(at, c) / kStep));
        for (int i = 1; i <= steps; ++i) {
            const Vec3 q = glm::mix(at, c, static_cast<float>(i) / steps);
            // The last 2.5 m are left out because any way out of p has to share them; otherwise
            // every place would look trapped.
            if (flatDistance(q, p) > kNearP) approach.push_back(q);
        }
        at = c;
    }
    // The monster's whole way lies close to p, so there is nothing to compare the ways out with.
    if (approach.empty()) return false;
    // Ways on to floor well beyond p, spread over the map: one that keeps off the monster's
    // way is a way out.
    const size_t stride = std::max<size_t>(1, m_places.size() / 48);
    std::vector<Vec3> path;
    int tried = 0;
    for (size_t i = 0; i < m_places.size() && tried < 8; i += stride) {
        const Vec3 q = m_places[i].position;
        const float d = flatDistance(q, p);
        if (d < 10.0f || d > 30.0f || std::abs(q.y - p.y) > 1.5f || !pathTo(p, q, path)) continue;
        ++tried;
        bool alongTheirs = false;
        Vec3 from = p;
        float walked = 0;
        for (const Vec3& c : path) {
            const float leg = glm::distance(from, c);
            const int steps = std::max(1, static_cast<int>(leg / kStep));
            // Only the first 12 m of a way out matter. With 8 m walked, a leg of 10 m is sampled
            // for its first 4 m.
            for (int k = 1; k <= steps && !alongTheirs && walked + leg * k / steps < 12.0f; ++k) {
                const Vec3 s = glm::mix(from, c, static_cast<float>(k) / steps);
                if (flatDistance(s, p) < 1.5f) continue;
                for (const Vec3& a : approach)
                    if (flatDistance(s, a) < 2.0f) {
                        alongTheirs = true;
                        break;
                    }
            }
            walked += leg;
            from = c;
            if (alongTheirs || walked >= 12.0f) break;
        }
        // One way that keeps 2 m off the approach is enough to settle it.
        if (!alongTheirs) return false;
    }
    // When no way on could be tested, p is not called trapped.
    return tried > 0;
}

bool BotMap::passesNear(Vec3 from, const std::vector<Vec3>& path, Vec3 danger, float radius) {
    for (const Vec3& c : path) {
        const float length = flatDistance(from, c);
        const int steps = std::max(1, static_cast<int>(length / 0.5f));
        // Starts at 1, so the starting point itself is not tested, only the points walked to.
        for (int i = 1; i <= steps; ++i)
            if (flatDistance(glm::mix(from, c, static_cast<float>(i) / steps), danger) < radius) return true;
        from = c;
    }
    return false;
}

bool BotMap::hidePlace(Vec3 from, Vec3 danger, const std::function<bool(Vec3)>& hidden, Vec3& place,
                       std::vector<Vec3>& path) const {
    if (!m_navigation) return false;
    // The candidates by a first guess (away from the monster, not too far), then the best few
    // with whole paths on what the paths say.
    const float near = flatDistance(from, danger);
    std::vector<std::pair<float, size_t>> order;
    for (size_t i = 0; i < m_places.size(); ++i) {
        const Place& p = m_places[i];
        const float d = flatDistance(p.position, from);
        if (d < 3.0f || d > 24.0f || p.unreachable || std::abs(p.position.y - from.y) > 1.5f) continue;
        // Away from it, or across its way (in the open, round it beats a room it comes to).
        const float gain = flatDistance(p.position, danger) - near;
        if (gain < -1.0f) continue;
        // Negated so that an ascending sort puts the best guess first: 6 m gained at 10 m distance
        // scores 4 and is stored as -4.
        order.push_back({-(gain - 0.2f * d), i});
    }
    std::sort(order.begin(), order.end());
    // Where a follower will be in a moment: on its way to the bot.
    const Vec3 toBot = Vec3(from.x - danger.x, 0, from.z - danger.z);
    // Up to 3 m along the line to the bot, at most half the gap. The length test avoids
    // normalizing a zero vector when both stand on one spot.
    const Vec3 ahead = danger + (glm::length(toBot) > 1e-3f ? glm::normalize(toBot) : Vec3(0.0f)) * std::min(3.0f, near * 0.5f);
    // Stays below the present distance, or a bot already close would have its first steps refused:
    // 2 m away gives 1.6 m.
    const float clearance = std::min(2.5f, near * 0.8f);
    float best = std::numeric_limits<float>::lowest();
    bool bestCornered = false;
    std::vector<Vec3> candidate, theirs;
    int tried = 0;
    for (const auto& [guess, i] : order) {
        if (tried >= 20) break;
        const Vec3 p = m_places[i].position;
        if (!pathTo(from, p, candidate) || passesNear(from, candidate, danger, clearance) ||
            passesNear(from, candidate, ahead, clearance))
            continue;
        ++tried;
        const float mine = pathLength(from, candidate);
        // How much sooner the bot is there than a monster walking its own way.
        float lead = 30.0f;
        bool cornered = false;
        if (m_navigation->findPath(danger, p, theirs) == NavPathStatus::Complete) {
            lead = pathLength(danger, theirs) - mine;
            cornered = trapped(p, theirs, danger);
        }
        const int beyond = cornered ? -20 : placesBeyond(p, danger);
        // Hidden, lead 6, 12 m from the danger, 10 m to walk and 4 places beyond give 15 + 6 + 6 -
        // 2 + 10 = 35. A cornered place loses 40 through `beyond`, so it wins only when the others
        // are worse still.
        const float score = (hidden(p) ? 15.0f : 0.0f) + std::min(lead, 15.0f) + (lead < 1.0f ? -20.0f : 0.0f) +
                            0.5f * flatDistance(p, danger) - 0.2f * mine + (beyond >= 3 ? 10.0f : beyond * 2.0f);
        if (score > best) {
            best = score;
            bestCornered = cornered;
            place = p;
            path = candidate;
        }
    }
    // A room the monster comes to is no hiding place: better any other way away from it.
    return best > std::numeric_limits<float>::lowest() && !bestCornered;
}

bool BotMap::escapePlace(Vec3 from, Vec3 danger, Vec3& place, std::vector<Vec3>& path) const {
    // The tiny offset keeps normalize() from a zero vector when bot and monster share a spot.
    const Vec3 away = glm::normalize(Vec3(from.x - danger.x, 0, from.z - danger.z) + Vec3(1e-4f, 0, 0));
    float best = -1;
    std::vector<Vec3> candidate, theirs;
    for (const Place& p : m_places) {
        const float d = flatDistance(p.position, from);
        if (d < 2.0f || d > 12.0f || std::abs(p.position.y - from.y) > 1.5f) continue;
        const float score = flatDistance(p.position, danger);
        // Before the costly path search: a place must beat the best so far and lie at least 1 m
        // farther from the danger than the bot does now.
        if (score <= best || score < flatDistance(from, danger) + 1.0f) continue;
        if (!pathTo(from, p.position, candidate) || passesNear(from, candidate, danger, 1.2f)) continue;
        // m_navigation needs no check here, since pathTo() has just succeeded with it.
        if (m_navigation->findPath(danger, p.position, theirs) == NavPathStatus::Complete && trapped(p.position, theirs, danger))
            continue;
        // The first leg leads away, not past the monster.
        const Vec3 first = candidate.size() > 1 ? candidate[1] : candidate[0];
        const Vec3 leg = Vec3(first.x - from.x, 0, first.z - from.z);
        if (glm::length(leg) > 0.3f && glm::dot(glm::normalize(leg), away) < 0.0f) continue;
        best = score;
        place = p.position;
        path = candidate;
    }
    return best >= 0;
}

bool BotMap::farthestFrom(Vec3 from, Vec3 danger, Vec3& place, std::vector<Vec3>& path) const {
    std::vector<std::pair<float, size_t>> order;
    for (size_t i = 0; i < m_places.size(); ++i) {
        const float d = flatDistance(m_places[i].position, from);
        if (d > 1.5f && d < 20.0f && std::abs(m_places[i].position.y - from.y) < 1.5f)
            order.push_back({-flatDistance(m_places[i].position, danger), i});
    }
    std::sort(order.begin(), order.end());
    // The way that keeps farthest out of its reach on the way, then ends farthest from it.
    float best = std::numeric_limits<float>::lowest();
    std::vector<Vec3> candidate;
    int tried = 0;
    // Near and far ones alike: the far ones may all lie past it.
    const size_t stride = std::max<size_t>(1, order.size() / 80);
    for (size_t n = 0; n < order.size(); n += stride) {
        const auto& [far, i] = order[n];
        const Vec3 p = m_places[i].position;
        if (!pathTo(from, p, candidate)) continue;
        ++tried;
        // Begins at the present distance, so the path can only lower it.
        float clearance = flatDistance(from, danger);
        Vec3 at = from;
        for (const Vec3& c : candidate) {
            const int steps = std::max(1, static_cast<int>(glm::distance(at, c) / 0.5f));
            for (int k = 1; k <= steps; ++k)
                clearance = std::min(clearance, flatDistance(glm::mix(at, c, static_cast<float>(k) / steps), danger));
            at = c;
        }
        // `far` is a negated distance, so subtracting it adds the distance. Clearance weighs more,
        // up to 3 m: 3 m clear ending 8 m off scores 38 and beats 2 m clear ending 15 m off with
        // 35.
        const float score = 10.0f * std::min(clearance, 3.0f) - far;
        if (score > best) {
            best = score;
            place = p;
            path = candidate;
        }
    }
    return tried > 0;
}

float BotMap::openFloor(Vec3 from, Vec3 direction, float reach) const {
    if (!m_navigation) return 0.0f;
    NavRaycastHit hit;
    // The mesh ray stops at the floor's edge; without a hit the floor goes on for at least
    // `reach`.
    return m_navigation->raycast(from, from + direction * reach, hit) ? hit.distance : reach;
}

bool BotMap::standPoint(Vec3 point, float reach, Vec3& out) const {
    return m_navigation && m_navigation->samplePosition(point, reach, out);
}

}  // namespace gloam
