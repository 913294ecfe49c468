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

// The object's lights come grouped by kind (point lamps, then spots, then directional
// lights), each kind in a loop of its own: software rasterisers run both sides of every
// branch, so a loop that never asks which kind it holds does only the work of that kind.
// The highlight's power of 32 is five squarings, much cheaper than pow().
const char* const kSurfaceFragment = R"(#version 330 core
struct LightData {
    vec4 positionRange;   // xyz position, w 1 / range
    vec4 directionType;   // xyz direction the light shines, w 0 point, 1 spot, 2 directional
    vec4 color;           // rgb colour times intensity
    vec4 cone;            // x cos of the outer half angle, y cos of the inner one
};
layout(std140) uniform ViewLights { LightData uLights[128]; };
uniform ivec3 uLightCounts;   // point, spot and directional lights of uLightIndex, in that order
uniform int uLightIndex[8];
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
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

void main() {
    vec4 albedo = texture(uTexture, vUV) * uColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = uCameraPosition - vWorld;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-4);
    vec3 lit = uAmbient * albedo.rgb;
    int i = 0;
    int end = uLightCounts.x;
    for (; i < end; ++i) {
        LightData light = uLights[uLightIndex[i]];
        vec3 d = light.positionRange.xyz - vWorld;
        float distance = length(d);
        vec3 l = d / max(distance, 1e-4);
        float attenuation = falloff(distance, light.positionRange.w);
        float diffuse = max(dot(n, l), 0.0);
        lit += (albedo.rgb + highlight(n, l, v)) * (diffuse * attenuation) * light.color.rgb;
    }
    end += uLightCounts.y;
    for (; i < end; ++i) {
        LightData light = uLights[uLightIndex[i]];
        vec3 d = light.positionRange.xyz - vWorld;
        float distance = length(d);
        vec3 l = d / max(distance, 1e-4);
        float attenuation = falloff(distance, light.positionRange.w) *
                            smoothstep(light.cone.x, light.cone.y, dot(-l, light.directionType.xyz));
        float diffuse = max(dot(n, l), 0.0);
        lit += (albedo.rgb + highlight(n, l, v)) * (diffuse * attenuation) * light.color.rgb;
    }
    end += uLightCounts.z;
    for (; i < end; ++i) {
        LightData light = uLights[uLightIndex[i]];
        vec3 l = -light.directionType.xyz;
        float diffuse = max(dot(n, l), 0.0);
        lit += (albedo.rgb + highlight(n, l, v)) * diffuse * light.color.rgb;
    }
    lit += uEmission;
    float fog = uFogDensity * eyeDistance;
    vec3 shown = mix(uFogColor, lit, exp(-fog * fog));
    fragColor = vec4(pow(max(shown, vec3(0.0)), vec3(uInverseGamma)), albedo.a);
}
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
