#pragma once
// The game's side of `gloam --games`: starts each game of a picture-hunt level (the opening
// dismissed at once), walks the player, tells caught from won, and measures how long any
// patrolling monster gets nowhere. It drives the game only through what a person uses (the
// move axis) and the player's heading; everything else it only reads.

#include "platform/app/BatchRun.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

#include <random>
#include <vector>

namespace gloam {

class Enemy;
class GameControll;
class PlayerController;

class GameBatchProbe final : public BatchProbe {
public:
    // The walker aims for a new place after this long without getting anywhere.
    static constexpr float kWalkerPatience = 3.0f;

    void begin(Runtime& runtime, uint64_t seed, bool walk) override;
    void input(Runtime& runtime) override;
    GameOutcome observe(Runtime& runtime) override;
    double longestStall() const override { return m_longestStall; }
    void describe(Runtime& runtime, BatchGame& game) override;

private:
    struct Watched {
        Ref<Enemy> enemy;
        Vec3 anchor{0.0f};    // where it was when it last got somewhere
        double stalled = 0;   // game seconds since then, while on its way to a waypoint
    };
    enum class Patrol { No, Choosing, OnTheWay };
    // On its way to a waypoint, choosing the next one, or not walking a patrol at all
    // (chasing, searching, at an interact point, waiting at its waypoint, out of play).
    Patrol patrolOf(Enemy& e) const;
    void chooseGoal(Runtime& runtime, Vec3 from);
    void setMove(Runtime& runtime, float value);

    Ref<GameControll> m_game;
    Ref<PlayerController> m_player;
    std::vector<Watched> m_monsters;
    double m_longestStall = 0;

    // The walker: waypoint to waypoint over the navigation mesh.
    bool m_walk = false;
    std::mt19937_64 m_rng;
    std::vector<Vec3> m_goals;    // where it may go: the level's waypoints
    std::vector<Vec3> m_corners;  // the path it follows
    size_t m_next = 0;            // the corner it heads for
    Vec3 m_walkAnchor{0.0f};
    float m_walkStalled = 0;
    float m_move = 0;  // the move axis as last written
};

}  // namespace gloam
