#pragma once
// A camera: draws what lies in front of its object's forward axis through a perspective
// projection. Every camera whose object is active and which is enabled draws, in rising
// `depth` (later ones over earlier ones); the game switches the view by activating and
// deactivating camera objects. Screen positions are pixels with the origin bottom-left.
//
// The scene's main camera (mainCamera below), from which taps are cast into the world, is
// the camera tagged "MainCamera"; the player template's camera carries that tag.

#include "platform/core/Component.h"
#include "platform/core/Types.h"
#include "platform/scene/Registry.h"

namespace gloam {

class Scene;

inline constexpr const char* kMainCameraTag = "MainCamera";

class Camera : public Component {
    GLOAM_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float depth = 0.0f;  // draw order among the active cameras
    LayerMask cullingMask = LayerMask::all();
    // Layers of the culling mask drawn after the rest of the view, over it, so nothing in the
    // world hides them (the player's camera: a picture held in front of it).
    LayerMask overlayLayers;
    Color clearColor{0, 0, 0, 1};
    Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as parts of the screen

    // The ray from the near plane through a pixel of the screen (Input::screenSize()).
    // False for a pixel or a camera that makes no ray (NaN, an empty viewport); origin and
    // direction are then the camera's position and forward axis.
    bool screenPointToRay(Vec2 pixel, Vec3& origin, Vec3& direction) const;
    bool screenPointToRay(Vec2 pixel, Vec2 screenSize, Vec3& origin, Vec3& direction) const;
    // The pixel a world point projects to, and in z its distance in front of the camera
    // (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;

    // Drawing's view of the camera. Values a scene or game code made unusable (NaN, a far
    // plane before the near one, an angle outside 1..179) are replaced by workable ones.
    Mat4 viewMatrix() const;  // world to view space, looking down -z
    Mat4 projectionMatrix(float aspect) const;
    // The viewport in pixels (x, y, width, height), clipped to the screen.
    Vec4 pixelRect(Vec2 screenSize) const;
    float safeFieldOfView() const;
    float safeNear() const;
    float safeFar() const;

private:
    void checkFields(FieldCheck& check);
};

// The scene's main camera: the first enabled camera, in hierarchy order, on an active object
// tagged "MainCamera"; without one, the enabled camera on an active object with the lowest
// depth (the first drawn; equal depths: the first in the hierarchy). nullptr when no camera
// is active. Allocates nothing.
Camera* mainCamera(const Scene& scene);

}  // namespace gloam
