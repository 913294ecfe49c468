#pragma once
// Procedural images for walls, floors, ceilings, framed pictures and inventory icons. Everything is drawn
// from a seed with tileable value noise, so the game ships no image files of its own. The
// same recipe always gives the same pixels.

#include "platform/core/Types.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace gloam {

struct EnumName;

// Dust, Cobweb, Grime, Stain and Peeling are sheer: their alpha says how much of the surface
// is there, for blended materials (motes in a lamp's light, a web across a corner, the film
// on a window). Stain and Peeling are decals, clear all round their edges: a mark run down a
// wall, paint lifting off it.
enum class TextureGenerator {
    Flat, Noise, Plaster, Brick, WoodFloor, ConcreteFloor, Tiles, Ceiling, Picture, Icon, Dust, Cobweb, Grime,
    Stain, Peeling
};

struct TextureRecipe {
    TextureGenerator generator = TextureGenerator::Flat;
    int size = 256;      // width and height in pixels, 8..2048
    uint32_t seed = 1;   // pictures and icons choose their motif from it
    Color tint{1, 1, 1, 1};  // multiplies the generated colour (and alpha)
};

inline constexpr int kMinTextureSize = 8;
inline constexpr int kMaxTextureSize = 2048;

// RGBA8, size * size * 4 bytes, row 0 at the bottom. Sizes outside the limits are clamped.
std::vector<uint8_t> generateTexture(const TextureRecipe& recipe);

// Scene-file names of the generators ("plaster", "wood_floor" ...).
std::span<const EnumName> textureGeneratorNames();
bool textureGeneratorFromName(std::string_view name, TextureGenerator& out);

}  // namespace gloam
