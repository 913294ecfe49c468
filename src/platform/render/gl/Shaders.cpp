#include "platform/render/gl/Shaders.h"

namespace gloam::gl::shaders {

// Forward shading: the view's lights sit in one uniform block per camera; every object
// names the (at most eight) that reach it, chosen on the CPU, so many lamps stay cheap.
// A skinned mesh (uSkinned 1) blends up to four bone matrices per vertex first; its bone
// indices and weights are attributes 3 and 4 (SkinBinding.h).
const char* const kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(std140) uniform Bones { mat4 uBones[64]; };
uniform int uSkinned;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
// Every variant of the surface program, and the depth pass, must put a vertex at the same
// depth, or coplanar faces drawn by different variants would fight.
invariant gl_Position;
void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    if (uSkinned != 0) {
        mat4 skin = uBones[int(aJoints.x)] * aWeights.x + uBones[int(aJoints.y)] * aWeights.y +
                    uBones[int(aJoints.z)] * aWeights.z + uBones[int(aJoints.w)] * aWeights.w;
        local = skin * local;
        normal = mat3(skin) * normal;
    }
    vec4 world = uModel * local;
    vWorld = world.xyz;
    vNormal = uNormalMatrix * normal;
    vUV = aUV * uTiling;
    gl_Position = uViewProjection * world;
}
)";

// The object's lights come grouped by kind (point lamps, shadowed point lamps, spots,
// shadowed spots, then directional lights), each kind in a loop of its own: software
// rasterisers run both sides of every branch, so a loop that never asks which kind it holds
// does only the work of that kind. Such a rasteriser also runs a loop's body once with every
// pixel switched off before it learns that the loop is empty, so the loops of shadowed
// lights, and their depth comparisons, are only in the variant built with SHADOWS, which
// draws the objects that have a shadowed light. The highlight's power of 32 is five
// squarings, much cheaper than pow().
//
// A shadowed light names its first depth image (cone.z); a point lamp's six follow in the
// order +x, -x, +y, -y, +z, -z. A shaded point looks up its shadow a few texels off its
// surface (cone.w: a texel's width a metre from the light), so it never shadows itself, with
// uShadowTaps filtered comparisons around it for a soft edge.
//
// uBlendMode: 0 opaque, 1 alpha (lit, covering by its alpha; an opaque material's colour
// alpha is 1), 2 additive (unlit: colour and emission, fading edge-on and into black fog).
// The additive glows are drawn with the variant built with UNLIT, which has no light loops
// at all: even empty, each loop would cost a software rasteriser one pass of its body. For
// the same reason an object lit by point lamps alone is drawn with the variant built with
// POINTS_ONLY, which has only their loop.
const char* const kSurfaceFragmentBody = R"(
struct LightData {
    vec4 positionRange;   // xyz position, w 1 / range
    vec4 directionType;   // xyz direction the light shines, w 0 point, 1 spot, 2 directional
    vec4 color;           // rgb colour times intensity
    vec4 cone;            // x cos of the outer half angle, y cos of the inner one,
                          // z first depth image, w texel width a metre from the light
};
layout(std140) uniform ViewLights { LightData uLights[128]; };
uniform int uLightCounts[5];  // point, shadowed point, spot, shadowed spot, directional
uniform int uLightIndex[8];
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform int uBlendMode;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPosition;
uniform float uInverseGamma;  // the brightness: 1 / gamma
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;

float highlight(vec3 n, vec3 l, vec3 v) {
    float s = max(dot(n, normalize(l + v)), 0.0);
    s *= s;
    s *= s;
    s *= s;
    s *= s;
    s *= s;
    return s * 0.15;
}

// The lamp's fall-off: smooth to nothing at its range.
float falloff(float distance, float inverseRange) {
    float x = distance * inverseRange;
    float x2 = x * x;
    float window = clamp(1.0 - x2 * x2, 0.0, 1.0);
    return window * window / (1.0 + 25.0 * x2);
}

vec3 pointLight(LightData light, vec3 albedo, vec3 n, vec3 v) {
    vec3 d = light.positionRange.xyz - vWorld;
    float distance = length(d);
    vec3 l = d / max(distance, 1e-4);
    float diffuse = max(dot(n, l), 0.0);
    return (albedo + highlight(n, l, v)) * (diffuse * falloff(distance, light.positionRange.w)) * light.color.rgb;
}

vec3 spotLight(LightData light, vec3 albedo, vec3 n, vec3 v) {
    vec3 d = light.positionRange.xyz - vWorld;
    float distance = length(d);
    vec3 l = d / max(distance, 1e-4);
    float attenuation = falloff(distance, light.positionRange.w) *
                        smoothstep(light.cone.x, light.cone.y, dot(-l, light.directionType.xyz));
    float diffuse = max(dot(n, l), 0.0);
    return (albedo + highlight(n, l, v)) * (diffuse * attenuation) * light.color.rgb;
}

#ifdef SHADOWS
layout(std140) uniform ShadowImages { mat4 uShadowMatrix[24]; };
uniform sampler2DArrayShadow uShadowMaps;
uniform int uShadowTaps;
uniform float uShadowSpread;  // between taps, in texture units

const vec2 kTaps[9] = vec2[9](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, 0.5),
                              vec2(-1.5, 0.0), vec2(1.5, 0.0), vec2(0.0, -1.5), vec2(0.0, 1.5), vec2(0.0, 0.0));
const float kOffsetTexels = 1.5;

// How much of the light reaches `world` past what depth image `image` holds, 0..1.
float unshadowed(int image, vec3 world) {
    vec4 p = uShadowMatrix[image] * vec4(world, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    float sum = 0.0;
    for (int k = 0; k < uShadowTaps; ++k)
        sum += texture(uShadowMaps, vec4(q.xy + kTaps[k] * uShadowSpread, float(image), q.z));
    return sum / float(uShadowTaps);
}

int cubeFace(vec3 d) {
    vec3 a = abs(d);
    if (a.x >= a.y && a.x >= a.z) return d.x >= 0.0 ? 0 : 1;
    if (a.y >= a.z) return d.y >= 0.0 ? 2 : 3;
    return d.z >= 0.0 ? 4 : 5;
}

// The point a shadow is looked up at: off the surface by a few texels at its distance.
vec3 lookupPoint(LightData light, vec3 n) {
    return vWorld + n * (length(vWorld - light.positionRange.xyz) * light.cone.w * kOffsetTexels);
}

#endif

void main() {
    vec4 albedo = texture(uTexture, vUV) * uColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = uCameraPosition - vWorld;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-4);
    vec3 lit = uAmbient * albedo.rgb;
#ifndef UNLIT
    int i = 0;
    int end = uLightCounts[0];
    for (; i < end; ++i) lit += pointLight(uLights[uLightIndex[i]], albedo.rgb, n, v);
    end += uLightCounts[1];
#ifdef SHADOWS
    for (; i < end; ++i) {
        LightData light = uLights[uLightIndex[i]];
        vec3 at = lookupPoint(light, n);
        int image = int(light.cone.z) + cubeFace(at - light.positionRange.xyz);
        lit += pointLight(light, albedo.rgb, n, v) * unshadowed(image, at);
    }
#endif
#ifndef POINTS_ONLY
    end += uLightCounts[2];
    for (; i < end; ++i) lit += spotLight(uLights[uLightIndex[i]], albedo.rgb, n, v);
    end += uLightCounts[3];
#ifdef SHADOWS
    for (; i < end; ++i) {
        LightData light = uLights[uLightIndex[i]];
        lit += spotLight(light, albedo.rgb, n, v) * unshadowed(int(light.cone.z), lookupPoint(light, n));
    }
#endif
    end += uLightCounts[4];
    for (; i < end; ++i) {
        LightData light = uLights[uLightIndex[i]];
        vec3 l = -light.directionType.xyz;
        float diffuse = max(dot(n, l), 0.0);
        lit += (albedo.rgb + highlight(n, l, v)) * diffuse * light.color.rgb;
    }
#endif
#endif
    lit += uEmission;
    bool additive = uBlendMode == 2;
    if (additive) lit = albedo.rgb + uEmission;
    float fog = uFogDensity * eyeDistance;
    vec3 shown = mix(additive ? vec3(0.0) : uFogColor, lit, exp(-fog * fog));
    // An additive surface fades as the square of how far it faces away: a sphere glows
    // softly from its middle out, a cone of dust thins at its sides.
    float facing = abs(dot(n, v));
    fragColor = vec4(pow(max(shown, vec3(0.0)), vec3(uInverseGamma)), albedo.a * (additive ? facing * facing : 1.0));
}
)";

std::string surfaceFragment(SurfaceVariant variant) {
    const char* defines = variant == SurfaceVariant::Shadowed     ? "#define SHADOWS 1\n"
                          : variant == SurfaceVariant::Unlit      ? "#define UNLIT 1\n"
                          : variant == SurfaceVariant::PointsOnly ? "#define POINTS_ONLY 1\n"
                                                                  : "";
    return std::string("#version 330 core\n") + defines + kSurfaceFragmentBody;
}

// The depth images of shadowed lights need only the depth the vertex stage gives.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// One triangle that covers the viewport; uv runs 0..1 across it.
const char* const kFullScreenVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kPostFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec4 uSource;        // the camera's part of the scene image: uv offset, uv size
uniform int uEffects;        // 0: a plain copy
uniform float uTime;
uniform float uExposure;
uniform float uContrast;
uniform float uSaturation;
uniform vec3 uTint;
uniform int uToneMapping;
uniform float uVignette;
uniform float uAberration;
uniform float uGrain;
uniform float uScanlines;
uniform float uScanlineWidth;
uniform float uScanlineSpeed;
in vec2 vUV;
out vec4 fragColor;

float hash(vec2 p) {
    p = fract(p * vec2(443.897, 441.423));
    p += dot(p, p.yx + 19.19);
    return fract((p.x + p.y) * p.x);
}

void main() {
    vec2 uv = uSource.xy + vUV * uSource.zw;
    if (uEffects == 0) {
        fragColor = vec4(texture(uScene, uv).rgb, 1.0);
        return;
    }
    vec2 centred = vUV - 0.5;
    float r2 = dot(centred, centred);
    vec2 shift = centred * uAberration * 0.02 * uSource.zw;
    vec3 c = vec3(texture(uScene, uv + shift).r, texture(uScene, uv).g, texture(uScene, uv - shift).b);
    c *= uExposure * uTint;
    if (uToneMapping == 1) c = c / (1.0 + c);
    c = (c - 0.5) * uContrast + 0.5;
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(luma), c, uSaturation);
    c *= 1.0 - uVignette * smoothstep(0.05, 0.5, r2);
    c += (hash(gl_FragCoord.xy + fract(uTime * 7.31) * 617.0) - 0.5) * uGrain * 0.3;
    float line = floor((gl_FragCoord.y + uTime * uScanlineSpeed) / uScanlineWidth);
    c *= 1.0 - uScanlines * 0.5 * mod(line, 2.0);
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Text: quads in pixels (origin bottom-left) sampling a one-channel glyph atlas.
const char* const kTextVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
uniform vec2 uScreen;
out vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kTextFragment = R"(#version 330 core
uniform sampler2D uAtlas;
uniform vec4 uColor;
in vec2 vUV;
out vec4 fragColor;
void main() {
    fragColor = vec4(uColor.rgb, uColor.a * texture(uAtlas, vUV).r);
}
)";

}  // namespace gloam::gl::shaders
