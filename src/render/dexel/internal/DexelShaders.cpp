#include "DexelShaders.h"

namespace dexel_shaders {

const char *const kCompositeVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main()
{
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

const char *const kCompositeFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uVolumeFrame;
uniform sampler2D uDisplayTexture;
uniform sampler2D uShankCollisionRanges;
uniform sampler2D uStopCollarCollisionRanges;
uniform sampler2D uSpindleCollisionRanges;
uniform int uHasShankCollisionRanges;
uniform int uHasStopCollarCollisionRanges;
uniform int uHasSpindleCollisionRanges;
uniform float uCollisionTolerance;
uniform vec2 uResolution;
uniform mat4 uProj;
uniform mat4 uInvProj;
uniform mat4 uInvView;
uniform float uShadingDepthOffset;
uniform vec3 uCameraWorldPos;
uniform int uHasDisplayTexture;
uniform float uDisplayTextureBlend;
uniform vec2 uTextureWorldMin;
uniform vec2 uTextureWorldSize;
uniform float uMaxDepth;
uniform float uEdlStrength;
uniform vec3 uGlobalLightDir;
uniform float uGlobalLightIntensity;
uniform float uFillLightIntensity;
uniform float uAmbientIntensity;
uniform float uWrapDiffuse;

float guard(float v)
{
    return abs(v) < 1e-4 ? (v < 0.0 ? -1e-4 : 1e-4) : v;
}

float depthAt(vec2 uv)
{
    return texture(uVolumeFrame, clamp(uv, 0.0, 1.0)).r;
}

vec3 surfacePoint(vec2 uv, float d)
{
    vec2 ndc = uv * 2.0 - 1.0;
    vec4 clip = uProj * vec4(0.0, 0.0, -d, 1.0);
    float ndcZ = clip.z / guard(clip.w);
    vec4 viewPos = uInvProj * vec4(ndc, ndcZ, 1.0);
    viewPos /= guard(viewPos.w);
    return (uInvView * vec4(viewPos.xyz, 1.0)).xyz;
}

float shadingDepth(float d)
{
    return max(d + uShadingDepthOffset, 0.0001);
}

// Texel-exact, as the ranges are per column.
bool inRange(sampler2D ranges, vec2 q, float z)
{
    ivec2 size = textureSize(ranges, 0);
    ivec2 texel = clamp(ivec2(floor(q * vec2(size))), ivec2(0), size - 1);
    vec2 r = texelFetch(ranges, texel, 0).rg;
    return r.x <= r.y && r.x - uCollisionTolerance <= z && z <= r.y + uCollisionTolerance;
}

float wrapLight(float x, float w)
{
    float ww = clamp(w, 0.0, 1.0);
    return clamp((x + ww) / (1.0 + ww), 0.0, 1.0);
}

void main()
{
    float d = depthAt(vUv);
    if (d <= 0.0)
        discard;
    vec3 p = surfacePoint(vUv, d);
    vec2 texel = 1.0 / vec2(textureSize(uVolumeFrame, 0));

    vec2 xStep = vec2(texel.x, 0.0);
    float dx = depthAt(vUv + xStep);
    if (dx <= 0.0) {
        xStep = -xStep;
        dx = depthAt(vUv + xStep);
    }
    vec2 yStep = vec2(0.0, texel.y);
    float dy = depthAt(vUv + yStep);
    if (dy <= 0.0) {
        yStep = -yStep;
        dy = depthAt(vUv + yStep);
    }
    vec3 px = dx > 0.0 ? surfacePoint(vUv + xStep, dx) : p + vec3(texel.x, 0.0, 0.0);
    vec3 py = dy > 0.0 ? surfacePoint(vUv + yStep, dy) : p + vec3(0.0, texel.y, 0.0);
    vec3 across = cross(px - p, py - p);
    vec3 n = length(across) < 1e-4 ? vec3(0.0, 0.0, 1.0) : normalize(across);

    vec3 v = normalize(uCameraWorldPos - p);
    float nv = dot(n, v);
    if (nv < 0.0) {
        n = -n;
        nv = -nv;
    }

    float t = clamp(shadingDepth(d) / max(uMaxDepth, 0.0001), 0.0, 1.0);
    vec3 c = mix(vec3(0.86, 0.88, 0.82), vec3(0.50, 0.66, 0.74), smoothstep(0.0, 0.55, t));
    c = mix(c, vec3(0.18, 0.24, 0.30), smoothstep(0.45, 1.0, t));

    if (uHasDisplayTexture == 1) {
        vec2 s = max(uTextureWorldSize, vec2(0.0001));
        float zScale = max(max(s.x, s.y), 0.0001);
        vec2 uvXY = ((p.xy - uTextureWorldMin) / s) * 6.0;
        vec2 uvXZ = vec2((p.x - uTextureWorldMin.x) / s.x, p.z / zScale) * 6.0;
        vec2 uvYZ = vec2((p.y - uTextureWorldMin.y) / s.y, p.z / zScale) * 6.0;
        vec3 cXY = texture(uDisplayTexture, fract(vec2(uvXY.x, 1.0 - uvXY.y))).rgb;
        vec3 cXZ = texture(uDisplayTexture, fract(vec2(uvXZ.x, 1.0 - uvXZ.y))).rgb;
        vec3 cYZ = texture(uDisplayTexture, fract(vec2(uvYZ.x, 1.0 - uvYZ.y))).rgb;
        vec3 w = pow(abs(n), vec3(4.0));
        w /= max(w.x + w.y + w.z, 0.0001);
        vec3 picture = cXY * w.z + cXZ * w.y + cYZ * w.x;
        c = mix(c, picture, clamp(uDisplayTextureBlend, 0.0, 1.0));
    }

    int kind = -1;
    if (uHasShankCollisionRanges + uHasStopCollarCollisionRanges + uHasSpindleCollisionRanges > 0) {
        vec2 q = (p.xy - uTextureWorldMin) / max(uTextureWorldSize, vec2(0.0001));
        if (all(greaterThanEqual(q, vec2(0.0))) && all(lessThanEqual(q, vec2(1.0)))) {
            if (uHasShankCollisionRanges == 1 && inRange(uShankCollisionRanges, q, p.z))
                kind = 0;
            if (uHasStopCollarCollisionRanges == 1 && inRange(uStopCollarCollisionRanges, q, p.z))
                kind = 1;
            if (uHasSpindleCollisionRanges == 1 && inRange(uSpindleCollisionRanges, q, p.z))
                kind = 2;
        }
    }

    vec3 l1 = normalize(uGlobalLightDir);
    vec3 l2 = normalize(v + vec3(0.2, 0.5, 0.3));
    float mainDiffuse = mix(0.15, 1.0, wrapLight(dot(n, l1), uWrapDiffuse));
    float fillDiffuse = mix(0.10, 1.0, wrapLight(dot(n, l2), 0.4));
    float direct = mainDiffuse * uGlobalLightIntensity + fillDiffuse * uFillLightIntensity;
    float ambient = uAmbientIntensity + mix(0.05, 0.25, clamp(n.z * 0.5 + 0.5, 0.0, 1.0));
    vec3 h1 = normalize(l1 + v);
    vec3 h2 = normalize(l2 + v);
    float s1 = pow(max(dot(n, h1), 0.0), 16.0) * smoothstep(-0.1, 0.1, dot(n, l1));
    float s2 = pow(max(dot(n, h2), 0.0), 12.8) * smoothstep(-0.1, 0.1, dot(n, l2));
    float f0 = mix(0.04, 1.0, 0.12);
    float fresnel = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0);
    float specular = (s1 * uGlobalLightIntensity * 0.4 + s2 * uFillLightIntensity * 0.2) *
                     (fresnel + 0.05);
    float rim = pow(1.0 - nv, 5.0) * 0.12 * (direct + ambient);
    vec3 colour = c * (ambient + direct) + vec3(specular + rim);

    vec2 px1 = 1.0 / max(uResolution, vec2(1.0));
    vec2 offsets[8] = vec2[8](vec2(1.5, 0.0), vec2(-1.5, 0.0), vec2(0.0, 1.5), vec2(0.0, -1.5),
                              vec2(1.1, 1.1), vec2(-1.1, 1.1), vec2(1.1, -1.1), vec2(-1.1, -1.1));
    float response = 0.0;
    float here = log(shadingDepth(d));
    for (int i = 0; i < 8; ++i) {
        float di = depthAt(vUv + offsets[i] * px1);
        response += di > 0.0 ? abs(here - log(shadingDepth(di))) : 0.5;
    }
    colour *= clamp(exp(-uEdlStrength * response / 8.0), 0.35, 1.0);

    colour = colour * (2.51 * colour + 0.03) / max(colour * (2.43 * colour + 0.59) + 0.14,
                                                   vec3(0.0001));
    colour = pow(max(colour, vec3(0.0)), vec3(1.0 / 2.2));
    if (kind == 0)
        colour = vec3(0.95, 0.08, 0.04);
    else if (kind == 1)
        colour = vec3(0.68, 0.12, 0.92);
    else if (kind == 2)
        colour = vec3(1.00, 0.38, 0.02);
    fragColor = vec4(colour, 1.0);

    float z = -max(d, 0.0001);
    float clipZ = uProj[2][2] * z + uProj[3][2];
    float clipW = guard(uProj[2][3] * z + uProj[3][3]);
    gl_FragDepth = clamp(clipZ / clipW * 0.5 + 0.5, 0.0, 1.0);
}
)";

} // namespace dexel_shaders
