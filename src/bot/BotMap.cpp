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

void BotMap::markSeen(Vec3 eye, float reach, const std::function<bool(Vec3)>& visible) {
    for (Place& p : m_places)
        if (!p.visited && glm::distance(p.position, eye) < reach && visible(p.position)) p.visited = true;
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

int BotMap::placesBeyond(Vec3 p, Vec3 danger) const {
    const float own = flatDistance(p, danger);
    int n = 0;
    for (const Place& q : m_places)
        if (flatDistance(q.position, p) < 2.2f * kSpacing && flatDistance(q.position, danger) > own + 1.0f &&
            std::abs(q.position.y - p.y) < 1.5f)
            ++n;
    return n;
}

bool BotMap::passesNear(Vec3 from, const std::vector<Vec3>& path, Vec3 danger, float radius) {
    for (const Vec3& c : path) {
        const float length = flatDistance(from, c);
        const int steps = std::max(1, static_cast<int>(length / 0.5f));
        for (int i = 1; i <= steps; ++i)
            if (flatDistance(glm::mix(from, c, static_cast<float>(i) / steps), danger) < radius) return true;
        from = c;
    }
    return false;
}

bool BotMap::hidePlace(Vec3 from, Vec3 danger, const std::function<bool(Vec3)>& hidden, Vec3& place,
                       std::vector<Vec3>& path) const {
    // The candidates by a first guess (away from the monster, not too far), then the best few
    // with whole paths on what the paths say.
    const float near = flatDistance(from, danger);
    std::vector<std::pair<float, size_t>> order;
    for (size_t i = 0; i < m_places.size(); ++i) {
        const Place& p = m_places[i];
        const float d = flatDistance(p.position, from);
        if (d < 3.0f || d > 22.0f || p.unreachable || std::abs(p.position.y - from.y) > 1.5f) continue;
        const float gain = flatDistance(p.position, danger) - near;
        if (gain < 2.0f) continue;
        order.push_back({-(gain - 0.3f * d), i});
    }
    std::sort(order.begin(), order.end());
    float best = std::numeric_limits<float>::lowest();
    std::vector<Vec3> candidate, theirs;
    int tried = 0;
    for (const auto& [guess, i] : order) {
        if (tried >= 16) break;
        const Vec3 p = m_places[i].position;
        if (!pathTo(from, p, candidate) || passesNear(from, candidate, danger, 2.5f)) continue;
        ++tried;
        const float mine = pathLength(from, candidate);
        // How much sooner the bot is there than a monster walking its own way.
        float lead = 30.0f;
        if (m_navigation && m_navigation->findPath(danger, p, theirs) == NavPathStatus::Complete)
            lead = pathLength(danger, theirs) - mine;
        if (lead < 2.0f) continue;
        const float score = (hidden(p) ? 20.0f : 0.0f) + std::min(lead, 20.0f) - 0.4f * mine +
                            (placesBeyond(p, danger) >= 2 ? 8.0f : 0.0f);
        if (score > best) {
            best = score;
            place = p;
            path = candidate;
        }
    }
    return best > std::numeric_limits<float>::lowest();
}

bool BotMap::standPoint(Vec3 point, float reach, Vec3& out) const {
    return m_navigation && m_navigation->samplePosition(point, reach, out);
}

}  // namespace gloam
