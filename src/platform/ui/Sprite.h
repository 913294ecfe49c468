#pragma once
// A sprite: the picture an interface image shows. Sprites are procedural: a shape in a
// colour, or a texture (a generated one, such as a picture's motif). Scene files declare
// them in a `sprites:` section:
//
//   sprites:
//     - {name: StickBase, shape: Ring, color: [1, 1, 1, 0.4], size: [256, 256], thickness: 12}
//     - {name: StickKnob, shape: Circle, color: [1, 1, 1, 0.8]}
//     - {name: PictureIcon1, texture: picture_1}
//
// Three built-in sprites need no declaration: "White" (a plain rectangle), "Circle" and
// "Ring".

#include "platform/core/Types.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Registry.h"

#include <string>

namespace gloam {

class Texture;

enum class SpriteShape { Rect, RoundedRect, Circle, Ring };
GLOAM_ENUM_NAMES(SpriteShape, {"Rect", 0}, {"RoundedRect", 1}, {"Circle", 2}, {"Ring", 3})

class Sprite : public Asset {
public:
    explicit Sprite(std::string name) : Asset(std::move(name)) {}
    static const char* assetKind() { return "sprite"; }
    const char* kind() const override { return assetKind(); }

    SpriteShape shape = SpriteShape::Rect;
    Color color;                 // multiplies the image's own colour
    Vec2 size{64.0f, 64.0f};     // natural size in pixels (aspect for preserveAspect)
    float cornerRadius = 8.0f;   // RoundedRect, pixels of `size`
    float thickness = 4.0f;      // Ring, pixels of `size`
    Texture* texture = nullptr;  // drawn instead of the shape when set
};

}  // namespace gloam
