#pragma once
// The bot's memory of the map: places to go and see spread over the walkable floor of the
// level's navigation mesh, which of them it has been near, and paths between points. A
// place behind a locked door has no whole path until the door opens.

#include "platform/core/Types.h"

#include <functional>
#include <vector>

namespace gloam {

class NavigationWorld;

class BotMap {
public:
    static constexpr float kSpacing = 2.5f;   // metres between places
    static constexpr float kSeenRadius = 2.0f; // a place this near counts as been to

    // Lays the places out over the mesh's floor; false without a mesh.
    bool learn(NavigationWorld& navigation);
    bool learned() const { return !m_places.empty(); }

    void markVisited(Vec3 at);
    // Forgets which places the bot has been to (everything explored, look again).
    void forgetVisits();
    // The nearest place not yet visited with a whole path from `from`, none of whose corners
    // `avoid` refuses; false when none.
    bool nextPlace(Vec3 from, Vec3& place, std::vector<Vec3>& path, const std::function<bool(Vec3)>& avoid);
    // A whole path; false when there is none.
    bool pathTo(Vec3 from, Vec3 to, std::vector<Vec3>& path) const;
    // A place away from `danger` with a whole path, the far side from it preferred.
    bool fleePlace(Vec3 from, Vec3 danger, Vec3& place, std::vector<Vec3>& path) const;
    // The walkable point nearest `point` within `reach`.
    bool standPoint(Vec3 point, float reach, Vec3& out) const;

    int placeCount() const { return static_cast<int>(m_places.size()); }
    int visitedCount() const;

private:
    static float pathLength(Vec3 from, const std::vector<Vec3>& path);

    struct Place {
        Vec3 position{0.0f};
        bool visited = false;
        bool unreachable = false;  // no whole path the last time it was asked
    };
    NavigationWorld* m_navigation = nullptr;
    std::vector<Place> m_places;
};

}  // namespace gloam
