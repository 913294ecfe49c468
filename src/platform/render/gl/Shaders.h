#pragma once
// GLSL 3.30 sources of the renderer's passes.

#include <string>

namespace gloam::gl::shaders {

// Lights per drawn object, and lights one camera's view may hold.
inline constexpr int kLightsPerObject = 8;
inline constexpr int kMaxViewLights = 128;

extern const char* const kSurfaceVertex;
// The surface program's fragment stage in four variants: lit by the object's lights, lit
// and also shading shadowed lights through their depth images, unlit for the additive
// glows, and lit by point lamps only (Shaders.cpp).
enum class SurfaceVariant { Lit = 0, Shadowed = 1, Unlit = 2, PointsOnly = 3 };
std::string surfaceFragment(SurfaceVariant variant);
extern const char* const kDepthFragment;
extern const char* const kFullScreenVertex;
extern const char* const kPostFragment;
extern const char* const kTextVertex;
extern const char* const kTextFragment;

}  // namespace gloam::gl::shaders
