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

    // The places within `radius` of `at` count as been to.
    void markVisited(Vec3 at, float radius = kSeenRadius);
    // Marks the places within `reach` of `eye` that `visible` says the bot can see now: a
    // room looked over is explored without walking every corner of it.
    void markSeen(Vec3 eye, float reach, const std::function<bool(Vec3)>& visible);
    // Forgets which places the bot has been to (everything explored, look again).
    void forgetVisits();
    // The nearest place not yet visited with a whole path from `from`, none of whose corners
    // `avoid` refuses; false when none.
    bool nextPlace(Vec3 from, Vec3& place, std::vector<Vec3>& path, const std::function<bool(Vec3)>& avoid);
    // Any way away from a monster too near for a hiding place: a place whose path starts
    // away from it and keeps a step clear of it, not into a room it comes to, the farthest
    // from it preferred.
    bool escapePlace(Vec3 from, Vec3 danger, Vec3& place, std::vector<Vec3>& path) const;
    // The last way out, when no other is left: the way that keeps farthest from the monster
    // as it goes, whichever way it starts, and then ends farthest from it.
    bool farthestFrom(Vec3 from, Vec3 danger, Vec3& place, std::vector<Vec3>& path) const;
    // A whole path; false when there is none.
    bool pathTo(Vec3 from, Vec3 to, std::vector<Vec3>& path) const;
    // A place to hide from a monster at `danger`: one with a whole path that keeps away from
    // it, that `hidden` says it cannot see, that the bot reaches well before the monster
    // would, and with more floor beyond it; false when none, or when the best of them is a
    // room whose one way out the monster comes by.
    bool hidePlace(Vec3 from, Vec3 danger, const std::function<bool(Vec3)>& hidden, Vec3& place,
                   std::vector<Vec3>& path) const;
    // How far the floor goes from `from` along `direction` (unit, flat), up to `reach`.
    float openFloor(Vec3 from, Vec3 direction, float reach) const;
    // Whether every way on from `p` to floor farther off runs along `theirs`, the monster's
    // way from `danger` to p: a room with one door and the monster coming through it.
    bool trapped(Vec3 p, const std::vector<Vec3>& theirs, Vec3 danger) const;
    // The walkable point nearest `point` within `reach`.
    bool standPoint(Vec3 point, float reach, Vec3& out) const;

    // Whether a walk from `from` along the path comes within `radius` of `point`.
    static bool passesNear(Vec3 from, const std::vector<Vec3>& path, Vec3 point, float radius);

    int placeCount() const { return static_cast<int>(m_places.size()); }
    int visitedCount() const;

private:
    static float pathLength(Vec3 from, const std::vector<Vec3>& path);
    // How many places near `p` lie farther from `danger` than `p` does: few means a dead end.
    int placesBeyond(Vec3 p, Vec3 danger) const;

    struct Place {
        Vec3 position{0.0f};
        bool visited = false;
        bool unreachable = false;  // no whole path the last time it was asked
    };
    NavigationWorld* m_navigation = nullptr;
    std::vector<Place> m_places;
};

}  // namespace gloam
