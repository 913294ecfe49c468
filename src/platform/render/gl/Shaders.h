#pragma once
// GLSL 3.30 sources of the renderer's passes.

#include <string>

namespace gloam::gl::shaders {

// Lights per drawn object, and lights one camera's view may hold.
inline constexpr int kLightsPerObject = 8;
inline constexpr int kMaxViewLights = 128;

extern const char* const kSurfaceVertex;
// The surface program's fragment stage; with `shadows`, the variant that also shades
// shadowed lights through their depth images (Shaders.cpp).
std::string surfaceFragment(bool shadows);
extern const char* const kDepthFragment;
extern const char* const kFullScreenVertex;
extern const char* const kPostFragment;
extern const char* const kTextVertex;
extern const char* const kTextFragment;

}  // namespace gloam::gl::shaders
