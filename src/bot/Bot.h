#pragma once
// A player for headless runs. It plays through the input model only, as a person does:
// the move and look axes, taps on what it sees, drags of inventory icons. What it knows
// is what a player knows: what the camera shows (BotEyes), the interface's counter, tip
// and slots (BotHud), and a memory of the map's floor (BotMap). It explores the places it
// has not seen, taps the pictures and items it sees (and remembers the ones it could not
// reach yet), taps doors, drags its keys onto a door that stays shut, and goes to the exit
// once the counter shows every picture. A monster it sees makes it hide as a cautious
// player does: away along a path that keeps clear of the monster and does not end in a
// dead end it knows, to a place the monster cannot see, and there it waits until it has
// not seen the monster for a while. It walks, and runs only from a monster near it (running
// spends the stamina a flight needs).

#include "bot/BotEyes.h"
#include "bot/BotHands.h"
#include "bot/BotHud.h"
#include "bot/BotMap.h"
#include "bot/BotSkill.h"
#include "platform/app/App.h"

#include <string>
#include <vector>

namespace gloam {

class Camera;
class Input;
class Scene;
class Transform;

class Bot : public InputAgent {
public:
    explicit Bot(BotSkill skill, float level = 0.5f);
    void feed(Runtime& runtime) override;
    std::string summary() const override;

    enum class Goal { Explore, Take, TryDoor, UseKey, Exit, Flee, Hide, Idle };
    Goal goal() const { return m_goal; }
    bool won() const { return m_wonAt >= 0; }
    bool caught() const { return m_caughtAt >= 0; }
    int hides() const { return m_hides; }

private:
    struct Known {
        SeenKind kind = SeenKind::Item;
        Ref<SceneObject> object;
        Vec3 position{0.0f};
        const Transform* parent = nullptr;  // where it lay when first seen
        double firstSeen = 0;
        double lastSeen = 0;
        int taps = 0;
        bool refused = false;  // tapped, and the tip line said why it stays shut
        int keysTried = 0;
        bool done = false;
        int failures = 0;          // times the way to it led nowhere
        double blockedUntil = 0;   // it is not tried again before then
        double lastTry = -100;     // a door: when it was last tried for a way on
        Vec3 velocity{0.0f};       // a monster: how it moved while in sight (flat)
    };

    bool bindScene(Runtime& runtime, Scene& scene);
    void see(Scene& scene, const Camera& camera, Vec2 screen);
    void think(Vec3 feet);
    void act(Runtime& runtime, const Camera& camera, Vec3 feet);
    void noteResult();

    // Goals.
    // The monster seen most lately, if within `memory` seconds.
    const Known* lastThreat(double memory) const;
    bool fleeFrom(Vec3 feet);
    // Where a monster seen going somewhere would be by now.
    Vec3 expectedAt(const Known& k) const;
    bool dangerous(Vec3 p) const;
    bool pathIsSafe(Vec3 feet, const std::vector<Vec3>& path) const;
    void markFailure();
    // Where the way was blocked: a spot it got stuck at again and again is left alone.
    void noteStuck(Vec3 feet);
    bool stuckSpot(Vec3 p) const;
    bool chooseTarget(Vec3 feet);
    void setGoal(Goal goal, Known* target, Vec3 destination, const std::vector<Vec3>& path);
    // The thing tapped or dragged onto is used: look at it, then put a finger on it.
    void useTarget(Input& input, const Camera& camera, Vec2 screen, Vec3 feet);
    void followPath(Input& input, const Camera& camera, Vec3 feet);
    // How far from the way ahead (`way`, flat and unit) it looks now, in degrees: along the
    // way past a corner it nears, into an opening to the side it is about to pass, else a
    // glance behind every few seconds.
    float lookOffset(Vec3 feet, Vec3 way) const;
    float glanceOffset() const;
    // +90 or -90 for an opening to the right or left just ahead, 0 for none.
    float sideOpening(Vec3 feet, Vec3 way) const;
    // A whole turn on the spot; lookRound feeds it and is false once it is done (or a
    // monster is in sight).
    void startLookRound(const Camera& camera);
    bool lookRound(Input& input, const Camera& camera);
    void afterGesture();
    Known* remembered(const SceneObject* object);
    bool ready(const Known& k) const;

    BotSkill m_skill;
    float m_level;
    BotEyes m_eyes;
    BotHands m_hands;
    BotHud m_hud;
    BotMap m_map;
    Scene* m_scene = nullptr;
    std::vector<Sighting> m_sightings;
    std::vector<Known> m_known;
    double m_now = 0;
    double m_nextLook = 0;
    double m_nextThink = 0;

    Goal m_goal = Goal::Idle;
    Ref<SceneObject> m_target;
    Vec3 m_destination{0.0f};
    std::vector<Vec3> m_path;
    size_t m_corner = 0;
    double m_goalSince = 0;
    double m_waitUntil = 0;       // after a gesture, what it did shows on the screen
    int m_gestureKind = 0;        // 1 a tap on a door, 2 a key dragged
    int m_slotsBefore = 0;
    int m_slotsSeen = 0;          // the slot count at the last look
    Vec3 m_progressAt{0.0f};
    double m_progressSince = 0;
    double m_cutsceneTapAt = -10;
    bool m_running = false;
    double m_lastReplan = -10;
    Vec3 m_fleeStart{0.0f};  // where the last flight began: the way a follower would come
    int m_hides = 0;
    struct Stuck {
        Vec3 where{0.0f};
        double at = 0;
    };
    std::vector<Stuck> m_stuck;
    float m_lookRoundFrom = 0;  // heading the look round began at
    double m_lookRoundAt = -10;
    double m_lastLookRound = -10;

    double m_wonAt = -1;
    double m_caughtAt = -1;
    int m_picturesFound = 0;
    int m_picturesNeeded = 0;
    int m_taps = 0;
    int m_drags = 0;
    int m_flights = 0;
};

}  // namespace gloam
