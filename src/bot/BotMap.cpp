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
    m_navigation = &navigation;
    m_places.clear();
    if (!navigation.hasMesh()) return false;
    NavGeometry geometry;
    navigation.collectGeometry(geometry);
    if (geometry.vertices.size() < 3) return false;
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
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
                if (!navigation.samplePosition(Vec3(x, y, z), kSpacing * 0.5f, p)) continue;
                bool known = false;
                for (const Place& q : m_places) known = known || glm::distance(q.position, p) < kSpacing * 0.5f;
                if (!known) m_places.push_back({p});
            }
    return !m_places.empty();
}

void BotMap::markVisited(Vec3 at) {
    for (Place& p : m_places)
        if (flatDistance(p.position, at) < kSeenRadius && std::abs(p.position.y - at.y) < 1.5f) p.visited = true;
}

void BotMap::forgetVisits() {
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
        if (straight > best || tried >= 12) break;
        if (!pathTo(from, m_places[i].position, candidate)) {
            m_places[i].unreachable = true;
            continue;
        }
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

bool BotMap::fleePlace(Vec3 from, Vec3 danger, Vec3& place, std::vector<Vec3>& path) const {
    float best = -1;
    std::vector<Vec3> candidate;
    const Vec3 away = glm::normalize(Vec3(from.x - danger.x, 0, from.z - danger.z) + Vec3(1e-4f, 0, 0));
    for (const Place& p : m_places) {
        const float d = flatDistance(p.position, from);
        if (d < 4.0f || d > 16.0f) continue;
        const Vec3 dir = glm::normalize(Vec3(p.position.x - from.x, 0, p.position.z - from.z));
        const float score = glm::dot(dir, away) * 10.0f + flatDistance(p.position, danger);
        if (score <= best || glm::dot(dir, away) < 0.2f) continue;
        if (!pathTo(from, p.position, candidate)) continue;
        // A path that runs past the monster is no escape.
        bool pastDanger = false;
        for (const Vec3& c : candidate) pastDanger = pastDanger || flatDistance(c, danger) < 2.5f;
        if (pastDanger) continue;
        best = score;
        place = p.position;
        path = candidate;
    }
    return best >= 0;
}

bool BotMap::standPoint(Vec3 point, float reach, Vec3& out) const {
    return m_navigation && m_navigation->samplePosition(point, reach, out);
}

}  // namespace gloam
