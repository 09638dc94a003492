/*
 * Holds the GLSL sources of a full-screen pass that turns a frame of eye depths into a lit stock
 * surface. The vertex stage hands each fragment its place in the frame; the fragment stage reads
 * the depth there, rebuilds a world point, takes a normal from neighbouring texels, then colours
 * and lights the result. A depth of zero or less means no surface, and the fragment is discarded.
 * Colour is settled in layers, each able to replace the one before: depth ramp, picture, burn,
 * board shading, collision marks. Depth is written too, so the surface can be depth-tested against
 * other geometry.
 */
#include "DexelShaders.h"

namespace dexel_shaders {

// aPosition is already in clip space, so no matrix is applied. The mapping takes -1..1 to 0..1: a
// vertex at (3, -1) gets vUv (2, 0), and the part of an oversized triangle that lies on screen
// still spans exactly 0..1. The z of 0 only keeps the triangle inside the clip volume, as the
// fragment stage replaces the depth.
const char *const kCompositeVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main()
{
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Depth d is a positive distance along the view's -z axis, so uInvProj and uInvView must be the
// inverses of the matrices the depth frame was made with. surfacePoint projects (0, 0, -d) to find
// its NDC z, then unprojects that z at the fragment's own position. pcbPoint instead scales the
// pixel's ray until its z is -d: a ray z of -2 with d = 10 is scaled by 5. That holds for
// perspective, where uProj[2][3] is -1; an orthographic matrix has 0 there and takes the other
// branch. guard keeps divisors at least 1e-4 from zero without changing their sign.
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
uniform sampler2D uPcbSurface;
uniform int uPcbMaterial;
uniform int uHasPcbSurface;
uniform vec2 uPcbSurfaceMin;
uniform vec2 uPcbSurfaceSize;
uniform vec3 uPcbStockMin;
uniform vec3 uPcbStockMax;
uniform vec3 uPcbStockColor;
uniform vec3 uPcbCopperColor;
uniform vec3 uPcbCutColor;
uniform vec3 uPcbLightDirection;
uniform float uPcbFaceSign;
uniform float uPcbDepthTolerance;
uniform float uPcbAmbient;
uniform float uPcbSpecular;
uniform float uPcbOutline;
uniform sampler2D uBurns;
uniform int uHasBurns;
uniform float uBurnTop;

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

ivec2 framePixel(vec2 uv)
{
    ivec2 size = textureSize(uVolumeFrame, 0);
    return clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1);
}

bool insideFrame(ivec2 q)
{
    ivec2 size = textureSize(uVolumeFrame, 0);
    return q.x >= 0 && q.y >= 0 && q.x < size.x && q.y < size.y;
}

// The point of frame pixel ij at eye depth d, the depth kept linear along the pixel's ray.
vec3 pcbPoint(ivec2 ij, float d)
{
    vec2 size = vec2(textureSize(uVolumeFrame, 0));
    vec2 ndc = (vec2(ij) + vec2(0.5)) / size * 2.0 - 1.0;
    vec4 r = uInvProj * vec4(ndc, 0.0, 1.0);
    vec3 viewPos = abs(uProj[2][3]) > 0.5 ? r.xyz * (-d / guard(r.z))
                                         : vec3(r.xy / guard(r.w), -d);
    return (uInvView * vec4(viewPos, 1.0)).xyz;
}

// A tangent towards the first foreground neighbour along `axis`, pointing the positive way.
bool pcbTangent(ivec2 ij, vec3 p, ivec2 axis, out vec3 tangent)
{
    for (int k = 0; k < 2; ++k) {
        float sgn = k == 0 ? 1.0 : -1.0;
        ivec2 q = ij + axis * int(sgn);
        if (!insideFrame(q))
            continue;
        float dq = texelFetch(uVolumeFrame, q, 0).r;
        if (dq > 0.0) {
            tangent = (pcbPoint(q, dq) - p) * sgn;
            return true;
        }
    }
    tangent = vec3(0.0);
    return false;
}

vec3 pcbNormal(ivec2 ij, vec3 p)
{
    vec3 tx;
    vec3 ty;
    bool hasX = pcbTangent(ij, p, ivec2(1, 0), tx);
    bool hasY = pcbTangent(ij, p, ivec2(0, 1), ty);
    vec3 across = cross(tx, ty);
    if (!hasX || !hasY || dot(across, across) <= 1e-20)
        return vec3(0.0, 0.0, uPcbFaceSign);
    return normalize(across);
}

bool pcbCut(vec3 q)
{
    float face = uPcbFaceSign > 0.0 ? uPcbStockMax.z : uPcbStockMin.z;
    return (face - q.z) * uPcbFaceSign > uPcbDepthTolerance;
}

// Copper where the board face is whole, the substrate where the tools cut through it.
vec3 pcbShade(vec3 p, vec3 n, ivec2 ij, float g, float a)
{
    float F = uPcbFaceSign;
    vec3 delta = min(abs(p - uPcbStockMin), abs(p - uPcbStockMax));
    float nz = n.z * F;
    float back = F > 0.0 ? uPcbStockMin.z : uPcbStockMax.z;
    bool sideWall = (abs(n.x) > 0.5 && delta.x <= 0.05) || (abs(n.y) > 0.5 && delta.y <= 0.05);
    bool backFace = nz < -0.5 && abs(p.z - back) <= 0.05;
    bool cut = pcbCut(p);
    vec3 albedo = uPcbStockColor;
    float reflectivity = 0.06;
    float coverage = cut ? 1.0 : 0.0;
    float surfaceEdge = 0.0;
    if (uHasPcbSurface == 1) {
        coverage = 1.0 - smoothstep(-a, a, g);
        surfaceEdge = 1.0 - smoothstep(a, 2.0 * a, abs(g));
    }
    if (!sideWall && !backFace) {
        vec3 face = vec3(0.0, 0.0, F);
        if (uHasPcbSurface == 1) {
            vec3 cutColour = nz <= 0.45 ? uPcbCutColor * 0.72 : uPcbCutColor;
            albedo = mix(uPcbCopperColor, cutColour, coverage);
            reflectivity = mix(1.0, nz <= 0.45 ? 0.12 : 0.16, coverage);
            vec3 m = mix(face, n, coverage);
            n = dot(m, m) <= 1e-12 ? face : normalize(m);
        } else if (!cut) {
            albedo = uPcbCopperColor;
            reflectivity = 1.0;
            n = face;
        } else if (nz <= 0.45) {
            albedo = uPcbCutColor * 0.72;
            reflectivity = 0.12;
        } else {
            albedo = uPcbCutColor;
            reflectivity = 0.16;
        }
        if (uHasPcbSurface == 1 || !cut || nz > 0.45) {
            float edge = surfaceEdge;
            ivec2 around[4] = ivec2[4](ivec2(1, 0), ivec2(-1, 0), ivec2(0, 1), ivec2(0, -1));
            for (int i = 0; i < 4; ++i) {
                ivec2 q = ij + around[i];
                if (!insideFrame(q))
                    continue;
                float dq = texelFetch(uVolumeFrame, q, 0).r;
                if (dq > 0.0) {
                    if (uHasPcbSurface == 0 && pcbCut(pcbPoint(q, dq)) != cut)
                        edge = 1.0;
                } else if (min(delta.x, delta.y) > 0.05) {
                    edge = 1.0;
                }
            }
            albedo = mix(albedo, vec3(0.94, 0.80, 0.56), edge * uPcbOutline);
        }
    }
    vec3 l = normalize(uPcbLightDirection);
    float diffuse = max(dot(n, l), 0.0);
    vec3 w = normalize(uCameraWorldPos - p);
    float specular = pow(max(dot(reflect(-l, n), w), 0.0), 24.0) * diffuse;
    return albedo * mix(uPcbAmbient, 1.0, diffuse) + vec3(specular * reflectivity * uPcbSpecular);
}

float wrapLight(float x, float w)
{
    float ww = clamp(w, 0.0, 1.0);
    return clamp((x + ww) / (1.0 + ww), 0.0, 1.0);
}

void main()
{
    ivec2 ij = framePixel(vUv);
    bool pcb = uPcbMaterial == 1;
    float d = pcb ? texelFetch(uVolumeFrame, ij, 0).r : depthAt(vUv);
    if (d <= 0.0)
        discard;
    vec3 p = pcb ? pcbPoint(ij, d) : surfacePoint(vUv, d);
    // The cut map's distance and its screen derivative, before any branch of this fragment.
    float g = texture(uPcbSurface, (p.xy - uPcbSurfaceMin) / max(uPcbSurfaceSize, vec2(1e-6))).r;
    float a = max(fwidth(g), 0.00001);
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
    if (pcb)
        n = pcbNormal(ij, p);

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
    // A laser's burn: a burnt column near the top, charred. The frame's depth places a point
    // a few columns off, so a burn a column or two wide is looked for around it; the normals
    // of so narrow a burn lean on its edges, and the stock's sides lie far below.
    bool burnt = false;
    if (uHasBurns == 1 && p.z > uBurnTop - 1.5) {
        vec2 q = (p.xy - uTextureWorldMin) / max(uTextureWorldSize, vec2(0.0001));
        ivec2 size = textureSize(uBurns, 0);
        ivec2 texel = ivec2(floor(q * vec2(size)));
        for (int dy = -2; dy <= 2 && !burnt; ++dy)
            for (int dx = -2; dx <= 2 && !burnt; ++dx) {
                ivec2 t = texel + ivec2(dx, dy);
                burnt = all(greaterThanEqual(t, ivec2(0))) && all(lessThan(t, size)) &&
                        texelFetch(uBurns, t, 0).r > 0.5;
            }
        if (burnt)
            c = vec3(0.11, 0.055, 0.025);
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
    // A burn is a mark on the surface: the shallow groove that records it casts no edges.
    if (!burnt)
        colour *= clamp(exp(-uEdlStrength * response / 8.0), 0.35, 1.0);

    colour = colour * (2.51 * colour + 0.03) / max(colour * (2.43 * colour + 0.59) + 0.14,
                                                   vec3(0.0001));
    colour = pow(max(colour, vec3(0.0)), vec3(1.0 / 2.2));
    if (pcb)
        colour = pcbShade(p, n, ij, g, a);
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
