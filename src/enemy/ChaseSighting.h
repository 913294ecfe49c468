#pragma once
// What a monster took in when it first saw the player on a chase: how far away the player
// was, how it moved and how much light fell on it, and, once the chase ends in a catch,
// when that was. The game-over panel tells the player from it why it was seen.

#include "platform/core/Types.h"

#include <cstdint>
#include <vector>

namespace gloam {

class Light;
class PhysicsWorld;
class PlayerController;
class Scene;
class SceneObject;

enum class PlayerGait { Standing, Walking, Running, Crouching };
enum class LightOnPlayer { Dark, Lamp, Flashlight };

// The lamps' light at the player's position from which it counts as standing under a lamp:
// the sum over the lamps that reach it unblocked of intensity times the drawing's fall-off.
// A lamp of intensity 2.6 and range 9 gives it about 5 m away; a lamp behind a wall gives
// nothing. Below it the player is in the dark, or in its flashlight's beam when it carries
// one that is lit.
inline constexpr float kLampLight = 0.25f;

struct ChaseSighting {
    bool seen = false;
    float distance = 0;  // metres between the monster and the player
    PlayerGait gait = PlayerGait::Standing;
    LightOnPlayer light = LightOnPlayer::Dark;
    float lamplight = 0;  // the lamps' light at the player's position
    float seenAt = 0;     // game time of the sighting
    bool caught = false;
    float caughtAt = 0;        // game time of the catch
    uint64_t caughtFrame = 0;  // the frame of the catch
};

// The lights of a scene in the order findAll gives them, gathered again only when the
// scene's structure version says that list may have changed.
struct SceneLights {
    std::vector<Light*> lights;
    const Scene* scene = nullptr;
    uint64_t version = 0;
    const std::vector<Light*>& of(const Scene& scene);
};

PlayerGait gaitOf(const PlayerController& player);
// The enabled lights of the scene that reach `at` and are not carried by `carrier`; a light
// counts only when no collider on `blockers` lies between it and the point. `lights` is room
// the scene's lights, kept by the caller so that a sighting neither allocates nor walks the
// whole scene while it stays as it was.
float lamplightAt(const Scene& scene, Vec3 at, const SceneObject& carrier, LayerMask blockers, SceneLights& lights);
// Whether a light carried below `carrier` (the player's flashlight) is lit.
bool carriesLitLight(const SceneObject& carrier, SceneLights& lights);
LightOnPlayer lightOnPlayer(float lamplight, bool flashlightLit);

}  // namespace gloam
