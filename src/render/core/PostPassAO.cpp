/*
 * Darkens a rendered colour image where nearby G-buffer surfaces block ambient light. One draw()
 * runs up to four full-screen passes over the same triangle: raw occlusion into aoTarget at half
 * size, a horizontal blur into blurTarget, a vertical blur back into aoTarget, then a full-size
 * composite that upsamples aoTarget. The GLSL bodies are completed with shared G-buffer functions
 * before the constructor hands them to ShaderProgram. aoTarget outlives the draw, and occlusionKey
 * records what it was computed for, so a later draw with an equal key goes straight to the
 * composite.
 */
#include "PostPassAO.h"

#include "Camera.h"
#include "internal/FrameBuffer.h"
#include "ShaderProgram.h"
#include "internal/Digest.h"
#include "internal/Gl.h"
#include "internal/Log.h"
#include "internal/ScreenQuad.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cstdlib>

using fenrik::render::internal::digestMix;
using fenrik::render::internal::digestMixFloats;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::kScreenQuadVertex;
using fenrik::render::internal::releaseGlObject;

namespace {

// Becomes NUM_SAMPLES in the occlusion shader as well as the length of samples. The shader splits
// the kernel at index 8 and spaces the samples with i % 8, so another count also needs a change to
// that spacing.
constexpr int kKernelSize = 16;

// Functions of the G-buffer encoding shared by the three fragment stages.
const char *const kGbufferFunctions = R"(
bool hasGeometry(float depth) { return abs(depth) > 0.000001; }
vec3 decodeNormal(vec2 stored)
{
    vec2 e = stored * 2.0 - 1.0;
    vec3 n = vec3(e.xy, 1.0 - abs(e.x) - abs(e.y));
    if (n.z < 0.0) {
        vec2 old = n.xy;
        n.x = (1.0 - abs(old.y)) * (old.x >= 0.0 ? 1.0 : -1.0);
        n.y = (1.0 - abs(old.x)) * (old.y >= 0.0 ? 1.0 : -1.0);
    }
    return normalize(n);
}
float viewUnitsPerPixel(float depth)
{
    float projectionScale = max(abs(projection[1][1]), 0.0001);
    bool perspective = abs(projection[3][3]) < 0.5;
    if (perspective)
        return 2.0 * abs(depth) / (projectionScale * fullResolution.y);
    return 2.0 / (projectionScale * fullResolution.y);
}
)";

// Works in view space, where a larger z is nearer the eye, so a stored depth above the sample's z
// counts as a blocker. The radius is given in pixels and converted at the fragment's depth: with
// projection[1][1] = 2, height 1000 and depth -10, a pixel is 2 * 10 / (2 * 1000) = 0.01 units, so
// 24 pixels give 0.24. Samples 0 to 7 reach 0.05 to 0.35 of that, 8 to 15 reach 0.35 to 1.
// Dividing by at least 8 stops a few valid samples from dominating: two full blockers alone give
// 0.75, not 0.
const char *const kOcclusionBody = R"(
in vec2 v_uv;
layout(location = 0) out float FragAO;
uniform mat4 projection;
uniform mat4 inverseProjection;
uniform vec2 fullResolution;
uniform float radiusPixels;
uniform float biasRatio;
uniform float aoPower;
uniform vec3 samples[NUM_SAMPLES];
uniform sampler2D gDepth;
uniform sampler2D gNormal;
%FUNCTIONS%
uint hashPixel(uvec2 p)
{
    uint s = p.x * 747796405u + p.y * 2891336453u + 277803737u;
    s = (s ^ (s >> 16u)) * 2246822519u;
    s = (s ^ (s >> 13u)) * 3266489917u;
    return s ^ (s >> 16u);
}
void main()
{
    float viewDepth = texture(gDepth, v_uv).r;
    if (!hasGeometry(viewDepth)) {
        FragAO = 1.0;
        return;
    }
    vec4 c = projection * vec4(0.0, 0.0, viewDepth, 1.0);
    vec4 q = inverseProjection * vec4(v_uv * 2.0 - 1.0, c.z / c.w, 1.0);
    vec3 fragPos = q.xyz / q.w;
    vec3 normal = decodeNormal(texture(gNormal, v_uv).rg);
    if (dot(normal, -fragPos) < 0.0)
        normal = -normal;
    uint h = hashPixel(uvec2(gl_FragCoord.xy));
    float angle = (float(h & 0x00FFFFFFu) / 16777216.0) * 6.28318530718;
    vec3 r = vec3(cos(angle), sin(angle), 0.0);
    vec3 tangent = r - normal * dot(r, normal);
    if (dot(tangent, tangent) < 0.0001)
        tangent = abs(normal.z) < 0.999 ? cross(normal, vec3(0.0, 0.0, 1.0))
                                        : cross(normal, vec3(0.0, 1.0, 0.0));
    tangent = normalize(tangent);
    vec3 bitangent = cross(normal, tangent);
    mat3 basis = mat3(tangent, bitangent, normal);
    float unitsPerPixel = viewUnitsPerPixel(fragPos.z);
    float radius = max(radiusPixels * unitsPerPixel, 0.0001);
    float bias = max(radius * biasRatio, unitsPerPixel * 0.35);
    float fade = max(unitsPerPixel, radius * 0.03);
    float occlusion = 0.0;
    int valid = 0;
    for (int i = 0; i < NUM_SAMPLES; ++i) {
        float g = float(i % 8) / 7.0;
        float sampleScale = i < 8 ? mix(0.05, 0.35, g) : mix(0.35, 1.0, g);
        vec3 dir = samples[i] / max(length(samples[i]), 0.0001);
        vec3 samplePos = fragPos + (basis * dir) * radius * sampleScale;
        vec4 o = projection * vec4(samplePos, 1.0);
        o.xyz /= o.w;
        o.xyz = o.xyz * 0.5 + 0.5;
        if (o.x < 0.0 || o.x > 1.0 || o.y < 0.0 || o.y > 1.0)
            continue;
        float sampleDepth = texture(gDepth, o.xy).r;
        if (!hasGeometry(sampleDepth))
            continue;
        ++valid;
        float rangeCheck = smoothstep(0.0, 1.0, radius / max(abs(fragPos.z - sampleDepth), 0.0001));
        occlusion += smoothstep(bias, bias + fade, sampleDepth - samplePos.z) * rangeCheck;
    }
    float ao = 1.0;
    if (valid > 0)
        ao = clamp(1.0 - occlusion / float(max(valid, NUM_SAMPLES / 2)), 0.35, 1.0);
    FragAO = pow(ao, max(aoPower, 0.01));
}
)";

// One direction of a five-tap blur that smooths the noise of the per-pixel kernel rotation without
// bleeding over edges. A tap loses weight with depth distance, falling to about 0.37 when it is
// depthScale away, and with the eighth power of the normals' agreement. Taps on background are
// skipped, and the result is divided by the weights actually used, so edges do not darken. The
// shared functions read projection and fullResolution, which is why they are declared before the
// marker.
const char *const kBlurBody = R"(#version 330
in vec2 v_uv;
layout(location = 0) out float FragAO;
uniform sampler2D aoMap;
uniform sampler2D gDepth;
uniform sampler2D gNormal;
uniform vec2 aoTexelSize;
uniform vec2 blurDirection;
uniform mat4 projection;
uniform vec2 fullResolution;
uniform float radiusPixels;
%FUNCTIONS%
void main()
{
    float centerDepth = texture(gDepth, v_uv).r;
    if (!hasGeometry(centerDepth)) {
        FragAO = 1.0;
        return;
    }
    vec3 centerNormal = decodeNormal(texture(gNormal, v_uv).rg);
    float unitsPerPixel = viewUnitsPerPixel(centerDepth);
    float depthScale = max(radiusPixels * unitsPerPixel * 0.5, unitsPerPixel);
    const float weights[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
    float sum = 0.0;
    float weightSum = 0.0;
    for (int k = -2; k <= 2; ++k) {
        vec2 sampleUv = v_uv + blurDirection * float(k) * aoTexelSize;
        float sampleDepth = texture(gDepth, sampleUv).r;
        if (!hasGeometry(sampleDepth))
            continue;
        float depthWeight = exp(-abs(sampleDepth - centerDepth) / depthScale);
        float normalWeight = pow(clamp(abs(dot(centerNormal,
                                 decodeNormal(texture(gNormal, sampleUv).rg))), 0.0, 1.0), 8.0);
        float w = weights[k + 2] * depthWeight * normalWeight;
        sum += texture(aoMap, sampleUv).r * w;
        weightSum += w;
    }
    FragAO = weightSum > 0.0 ? sum / weightSum : texture(aoMap, v_uv).r;
}
)";

const char *const kCompositeBody = R"(#version 330
in vec2 v_uv;
out vec4 FragColor;
uniform sampler2D rt_map;
uniform sampler2D aoMap;
uniform sampler2D gDepth;
uniform sampler2D gNormal;
uniform float aoStrength;
uniform int debugView;
uniform vec2 aoTexelSize;
uniform mat4 projection;
uniform vec2 fullResolution;
uniform float radiusPixels;
%FUNCTIONS%
float upsampleAO(vec2 uv)
{
    float centerDepth = texture(gDepth, uv).r;
    if (!hasGeometry(centerDepth))
        return 1.0;
    vec2 a = uv / aoTexelSize - 0.5;
    vec2 base = floor(a);
    vec2 f = fract(a);
    float unitsPerPixel = viewUnitsPerPixel(centerDepth);
    float depthScale = max(radiusPixels * unitsPerPixel * 0.25, unitsPerPixel);
    float closestDiff = 3.402823e38;
    float closestAO = 1.0;
    float sum = 0.0;
    float weightSum = 0.0;
    for (int y = 0; y <= 1; ++y) {
        for (int x = 0; x <= 1; ++x) {
            vec2 tapUv = (base + vec2(x, y) + 0.5) * aoTexelSize;
            float tapDepth = texture(gDepth, tapUv).r;
            if (!hasGeometry(tapDepth))
                continue;
            float diff = abs(tapDepth - centerDepth);
            float tapAO = texture(aoMap, tapUv).r;
            if (diff < closestDiff) {
                closestDiff = diff;
                closestAO = tapAO;
            }
            float w = (x == 0 ? 1.0 - f.x : f.x) * (y == 0 ? 1.0 - f.y : f.y)
                      * exp(-diff / depthScale);
            sum += tapAO * w;
            weightSum += w;
        }
    }
    return weightSum > 0.0001 ? sum / weightSum : closestAO;
}
void main()
{
    vec4 color = texture(rt_map, v_uv);
    if (debugView >= 2 && debugView <= 4) {
        float depth = texture(gDepth, v_uv).r;
        bool present = hasGeometry(depth);
        if (debugView == 2)
            FragColor = vec4(vec3(present ? 1.0 : 0.0), 1.0);
        else if (debugView == 3)
            FragColor = vec4(vec3(present ? 1.0 - exp(-abs(depth) * 0.002) : 0.0), 1.0);
        else
            FragColor = vec4(present ? decodeNormal(texture(gNormal, v_uv).rg) * 0.5 + 0.5
                                     : vec3(0.0), 1.0);
        return;
    }
    float ao = upsampleAO(v_uv);
    if (debugView == 1) {
        FragColor = vec4(ao, ao, ao, 1.0);
        return;
    }
    float factor = 1.0 + (ao - 1.0) * clamp(aoStrength, 0.0, 1.0);
    FragColor = vec4(color.rgb * factor, color.a);
}
)";

// Replaces the first %FUNCTIONS% marker. The body must contain one: find would otherwise give
// npos, and replace throws std::out_of_range for that.
std::string withFunctions(const std::string &body)
{
    std::string text = body;
    const std::string marker = "%FUNCTIONS%";
    text.replace(text.find(marker), marker.size(), kGbufferFunctions);
    return text;
}

// The occlusion source is assembled once for the process.
const std::string &occlusionSource()
{
    // The occlusion body has no #version of its own because the define has to follow that
    // directive and precede the first use of NUM_SAMPLES. The other two bodies start with their
    // own #version.
    static const std::string source = "#version 330\n#define NUM_SAMPLES " +
                                      std::to_string(kKernelSize) + "\n" +
                                      withFunctions(kOcclusionBody);
    return source;
}

// Gives 0 for a name that is not in the map, which draw() takes as a missing input. Using find
// rather than operator[] keeps the lookup from adding an entry.
unsigned int inputTexture(const PostPassAO &pass, const char *name)
{
    const auto found = pass.inputTextures.find(name);
    return found == pass.inputTextures.end() ? 0 : found->second.first;
}

} // namespace

// The programs are compiled here if a context is ready, otherwise at their first use(), so the
// pass can be constructed before GL is up. The raw pointers returned by create() are owned by the
// unique_ptr members from here on.
PostPassAO::PostPassAO()
    : ssaoProgram(ShaderProgram::create(kScreenQuadVertex, occlusionSource())),
      blurProgram(ShaderProgram::create(kScreenQuadVertex, withFunctions(kBlurBody))),
      compositeProgram(ShaderProgram::create(kScreenQuadVertex, withFunctions(kCompositeBody)))
{
    // Directions in the +z hemisphere; the shader uses only their directions.
    constexpr float randMax = static_cast<float>(RAND_MAX);
    // Four rand() calls per sample in a fixed order, so the kernel follows from the state of the C
    // generator at construction.
    for (int i = 0; i < kKernelSize; ++i) {
        const float z = static_cast<float>(std::rand()) / randMax;
        const float y = static_cast<float>(std::rand()) / randMax * 2.0f - 1.0f;
        const float x = static_cast<float>(std::rand()) / randMax * 2.0f - 1.0f;
        glm::vec3 v(x, y, z);
        // Three draws can land on the exact zero vector, which normalize would turn into NaN;
        // straight up replaces it.
        v = glm::length(v) > 0.0f ? glm::normalize(v) : glm::vec3(0.0f, 0.0f, 1.0f);
        // s may be 0 and leave a zero-length sample. The shader divides by max(length, 0.0001), so
        // such a sample stays finite and falls on the fragment itself.
        const float s = static_cast<float>(std::rand()) / randMax;
        const float t = static_cast<float>(i) * 0.0625f;
        samples.push_back(v * s * (0.1f + 0.9f * t * t));
    }
}

// The triangle's names are still 0 if nothing was ever drawn. Programs and targets are freed
// afterwards by their unique_ptr members, which need the complete types included in this file.
PostPassAO::~PostPassAO()
{
    releaseGlObject(ownerContext, GlObject::Buffer, triangleBuffer);
    releaseGlObject(ownerContext, GlObject::VertexArray, triangleArray);
}

// Draws one triangle that covers the whole viewport, using whichever program is current. The
// vertex array and buffer are made on the first call, and both bindings are 0 again on return.
void PostPassAO::drawTriangle()
{
    if (triangleArray == 0) {
        // Each row holds position x, y and then u, v. The corners at 3 lie outside clip space, so
        // clipping leaves exactly the square from -1 to 1, over which u and v run from 0 to 1. A
        // single triangle has no diagonal seam.
        const float vertices[] = {-1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f,
                                  -1.0f, 3.0f,  0.0f, 2.0f};
        // Kept for the destructor, which passes it along when releasing the two names.
        ownerContext = fenrik::render::internal::currentGlContext();
        glGenVertexArrays(1, &triangleArray);
        glGenBuffers(1, &triangleBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, triangleBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    }
    glBindVertexArray(triangleArray);
    glBindBuffer(GL_ARRAY_BUFFER, triangleBuffer);
    glEnableVertexAttribArray(0);
    // The stride of 16 bytes is four floats; the texture coordinates start 8 bytes in, after the
    // two position floats.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribDivisor(0, 0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void *>(8));
    glVertexAttribDivisor(1, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Fills aoTarget with blurred occlusion. Expects draw() to have sized both targets and switched
// off blending, depth test and culling, so that the shader output replaces the target's contents.
void PostPassAO::occlusion(const glm::mat4 &projection, unsigned int depthMap,
                           unsigned int normalMap, int hw, int hh, const glm::vec2 &full,
                           const glm::vec2 &texel)
{
    aoTarget->bind();
    glViewport(0, 0, hw, hh);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // use() comes before the uniforms because glUniform calls act on the current program, and
    // because it restarts the texture units that setTexture() hands out: gDepth gets 0 and gNormal
    // 1.
    ssaoProgram->use();
    ssaoProgram->setMat4("projection", projection);
    ssaoProgram->setMat4("inverseProjection", glm::inverse(projection));
    ssaoProgram->setVec2("fullResolution", full);
    ssaoProgram->setFloat("radiusPixels", radiusPixels);
    ssaoProgram->setFloat("biasRatio", biasRatio);
    ssaoProgram->setFloat("aoPower", aoPower);
    ssaoProgram->setVec3Array("samples", samples.data(), static_cast<int>(samples.size()));
    ssaoProgram->setTexture("gDepth", depthMap);
    ssaoProgram->setTexture("gNormal", normalMap);
    drawTriangle();
    glUseProgram(0);
    aoTarget->unbind();

    // The texture read and the target written must differ, since sampling the attachment being
    // rendered to is undefined in GL. That is why a second target exists.
    const auto blurPass = [&](FrameBuffer &into, unsigned int from, const glm::vec2 &direction) {
        into.bind();
        glViewport(0, 0, hw, hh);
        glClear(GL_COLOR_BUFFER_BIT);
        blurProgram->use();
        blurProgram->setVec2("aoTexelSize", texel);
        blurProgram->setVec2("blurDirection", direction);
        blurProgram->setMat4("projection", projection);
        blurProgram->setVec2("fullResolution", full);
        blurProgram->setFloat("radiusPixels", radiusPixels);
        blurProgram->setTexture("aoMap", from);
        blurProgram->setTexture("gDepth", depthMap);
        blurProgram->setTexture("gNormal", normalMap);
        drawTriangle();
        glUseProgram(0);
        into.unbind();
    };
    // Horizontal first, then vertical back into aoTarget. The finished result has to end there, as
    // the composite and later reusing draws read aoTarget.
    blurPass(*blurTarget, aoTarget->attachments[0].first, glm::vec2(1.0f, 0.0f));
    blurPass(*aoTarget, blurTarget->attachments[0].first, glm::vec2(0.0f, 1.0f));
}

// Composites into the framebuffer bound on entry. Any early return happens before GL state or the
// stored key is touched. On a full run depth test, depth mask, blending and culling are put back,
// while the viewport stays at width by height.
void PostPassAO::draw(Camera *camera, int width, int height, std::uint64_t inputs)
{
    if (!camera || !ssaoProgram || !blurProgram || !compositeProgram || width <= 0 || height <= 0 ||
        !fenrik::render::internal::glReady()) {
        qCWarning(lcRender, "POSTPass AO shader not ready");
        return;
    }
    const unsigned int colorMap = inputTexture(*this, "rt_map");
    const unsigned int depthMap = inputTexture(*this, "gDepth");
    const unsigned int normalMap = inputTexture(*this, "gNormal");
    if (colorMap == 0 || depthMap == 0 || normalMap == 0)
        return;
    // Halves round down, so 1919 becomes 959, and the lower bound of 1 keeps a one-pixel-wide view
    // from asking for an empty target.
    const int hw = std::max(width / 2, 1);
    const int hh = std::max(height / 2, 1);
    const auto uw = static_cast<unsigned int>(hw);
    const auto uh = static_cast<unsigned int>(hh);
    if (!aoTarget)
        aoTarget = std::make_unique<FrameBuffer>(uw, uh, false, std::vector<int>{GL_R16F});
    else
        aoTarget->resize(uw, uh);
    if (!blurTarget)
        blurTarget = std::make_unique<FrameBuffer>(uw, uh, false, std::vector<int>{GL_R16F});
    else
        blurTarget->resize(uw, uh);

    // Saved before anything is switched off. A depth test, culling or blending left on by the
    // caller could reject the triangle or mix its output with old contents.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    const glm::mat4 projection = camera->projectionMatrix();
    const glm::vec2 full(static_cast<float>(width), static_cast<float>(height));
    // Size of one half-resolution texel in texture coordinates, the step used by the blur and the
    // upsampling.
    const glm::vec2 texel(1.0f / static_cast<float>(hw), 1.0f / static_cast<float>(hh));

    // 0 means the G-buffer's contents are unknown and rules out reuse.
    std::uint64_t key = 0;
    if (inputs != 0) {
        // Only settings read by the occlusion and blur passes belong in the key. aoStrength,
        // debugView and the colour texture act in the composite, which runs on every draw, so
        // changing them keeps the stored occlusion usable. A new setting that affects the earlier
        // passes must be added here.
        const float settings[] = {radiusPixels, biasRatio, aoPower};
        // Full width and height are included although the targets have half that size: 1918 and
        // 1919 both give 959, but fullResolution differs. A program still waiting to be built
        // contributes 0, so the key changes once it has a name.
        const std::uint64_t words[] = {depthMap,
                                       normalMap,
                                       static_cast<std::uint64_t>(width),
                                       static_cast<std::uint64_t>(height),
                                       aoTarget->creation,
                                       blurTarget->creation,
                                       ssaoProgram->program,
                                       blurProgram->program,
                                       samples.size(),
                                       fenrik::render::internal::currentGlContext()};
        key = inputs;
        for (const std::uint64_t w : words)
            key = digestMix(key, w);
        // Reads the matrix as 16 consecutive floats. The view matrix is not consulted, so a moved
        // camera has to show in inputs.
        key = digestMixFloats(key, &projection[0][0], 16);
        key = digestMixFloats(key, settings, 3);
        if (!samples.empty())
            key = digestMixFloats(key, &samples[0].x, samples.size() * 3);
    }
    // The key is stored even when it is 0, because the coming pass overwrites aoTarget. After
    // draws with inputs A, unknown, A, the third computes again instead of matching the first.
    const bool reuse = key != 0 && key == occlusionKey;
    occlusionKey = key;
    if (reuse) {
        ++reusedOcclusion;
        // The clear colour the occlusion passes leave (their targets' bind).
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        occlusion(projection, depthMap, normalMap, hw, hh, full, texel);
    }

    // The occlusion passes leave a half-size viewport, so the full size is set again before
    // compositing.
    glViewport(0, 0, width, height);
    compositeProgram->use();
    compositeProgram->setTexture("rt_map", colorMap);
    // Holds finished occlusion on both paths, either just computed or left by an earlier draw.
    compositeProgram->setTexture("aoMap", aoTarget->attachments[0].first);
    compositeProgram->setTexture("gDepth", depthMap);
    compositeProgram->setTexture("gNormal", normalMap);
    compositeProgram->setVec2("aoTexelSize", texel);
    compositeProgram->setMat4("projection", projection);
    compositeProgram->setVec2("fullResolution", full);
    compositeProgram->setFloat("radiusPixels", radiusPixels);
    compositeProgram->setFloat("aoStrength", aoStrength);
    compositeProgram->setInt("debugView", debugView);
    drawTriangle();
    glUseProgram(0);

    // These were switched off above, so only the ones that had been on need a call.
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    glDepthMask(depthMask);
    if (blend)
        glEnable(GL_BLEND);
    if (cull)
        glEnable(GL_CULL_FACE);
}
