#pragma once
// GLSL 3.30 sources of the renderer's passes.

namespace gloam::gl::shaders {

// Lights per drawn object, and lights one camera's view may hold.
inline constexpr int kLightsPerObject = 8;
inline constexpr int kMaxViewLights = 128;

extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;
extern const char* const kDepthFragment;
extern const char* const kFullScreenVertex;
extern const char* const kPostFragment;
extern const char* const kTextVertex;
extern const char* const kTextFragment;

}  // namespace gloam::gl::shaders
