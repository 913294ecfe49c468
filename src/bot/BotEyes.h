#pragma once
// What the bot sees through the player's camera: the things a player would recognise on
// the screen (pictures, items, doors, the exit, monsters) that lie in the camera's view,
// within the bot's sight distance, with nothing solid between the eye and them.

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Types.h"

#include <vector>

namespace gloam {

class Camera;
class Scene;
class SceneObject;

// Fixture: a thing in the world that takes an item (a fuse box).
enum class SeenKind { Picture, Item, Door, SlidingDoor, Fixture, Exit, Monster };

struct Sighting {
    SeenKind kind = SeenKind::Item;
    Ref<SceneObject> object;
    Vec3 position{0.0f};
    float distance = 0;
};

class BotEyes {
public:
    // Looks once: `out` gets everything seen now (cleared first).
    void look(Scene& scene, const Camera& camera, Vec2 screenSize, float sightDistance, std::vector<Sighting>& out);
    // Whether the point is in view and not hidden from the camera, `target` not counting.
    bool inSight(Scene& scene, const Camera& camera, Vec3 point, const SceneObject* target, float sightDistance);
    // Whether nothing solid stands between the two points (the player and the monsters do
    // not count): what the bot judges from the walls and doors it has seen.
    static bool clearLine(Scene& scene, Vec3 from, Vec3 to);

private:
    template <class T>
    void lookFor(Scene& scene, const Camera& camera, float sightDistance, SeenKind kind, std::vector<Sighting>& out);

    Vec2 m_screen{1280.0f, 720.0f};
};

}  // namespace gloam
