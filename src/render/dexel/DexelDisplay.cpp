#include "DexelDisplay.h"

#include "ToolpathLineBuffer.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::releaseGlObject;

namespace {

// How long after the last camera change the view still counts as moving.
constexpr auto kInteractionHold = std::chrono::milliseconds(120);
// Frames while moving are asked at half size so they keep up; still ones at 0.8, sharp
// enough with the eye-dome shading and cheaper than full size.
constexpr float kInteractiveScale = 0.5f;
constexpr float kStillScale = 0.8f;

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
    fragColor = vec4(colour, 1.0);

    float z = -max(d, 0.0001);
    float clipZ = uProj[2][2] * z + uProj[3][2];
    float clipW = guard(uProj[2][3] * z + uProj[3][3]);
    gl_FragDepth = clamp(clipZ / clipW * 0.5 + 0.5, 0.0, 1.0);
}
)";

GLuint compileShader(GLenum kind, const char *source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(std::size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error(dexel_display_text::kShaderCompileFailed + log);
    }
    return shader;
}

GLuint buildProgram(const char *vertexSource, const char *fragmentSource)
{
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = 0;
    try {
        fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(std::size_t(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        throw std::runtime_error(dexel_display_text::kProgramLinkFailed + log);
    }
    return program;
}

void setInt(GLuint program, const char *name, int value)
{
    glUniform1i(glGetUniformLocation(program, name), value);
}

void setFloat(GLuint program, const char *name, float value)
{
    glUniform1f(glGetUniformLocation(program, name), value);
}

void setVec2(GLuint program, const char *name, const glm::vec2 &value)
{
    glUniform2f(glGetUniformLocation(program, name), value.x, value.y);
}

void setVec3(GLuint program, const char *name, const glm::vec3 &value)
{
    glUniform3f(glGetUniformLocation(program, name), value.x, value.y, value.z);
}

void setMat4(GLuint program, const char *name, const glm::mat4 &value)
{
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(value));
}

std::int32_t scaled(std::int32_t side, float scale)
{
    return std::max(1, std::int32_t(float(side) * scale));
}

} // namespace

DexelCamera dexelCameraFrom(const Camera &camera, const glm::vec3 &sceneMin,
                            const glm::vec3 &sceneMax)
{
    DexelCamera c;
    c.eye = camera.eye;
    c.target = camera.target;
    c.up = camera.up;
    c.projection = camera.projectionMatrix();
    c.perspective = camera.perspective;
    c.viewWidth = camera.width;
    c.viewHeight = camera.height;
    c.pixelRatio = camera.pixelRatio;
    c.gesture = camera.rotating || camera.panning || camera.zoomingIn || camera.zoomingOut;
    c.sceneMin = sceneMin;
    c.sceneMax = sceneMax;
    return c;
}

float shadingDepthOffset(const DexelCamera &camera, const glm::mat4 &view)
{
    const glm::vec3 towardEye = camera.eye - camera.target;
    const float distance = glm::length(towardEye);
    const float diagonal = glm::length(camera.sceneMax - camera.sceneMin);
    if (!(distance > 1e-4f) || !(diagonal > 1e-4f))
        return 0.0f;
    const float originZ = (view * glm::vec4(0, 0, 0, 1)).z;
    const float k = camera.perspective ? 0.16f : 1.0f;
    const float offset = originZ + k * diagonal + glm::dot(towardEye / distance, camera.sceneMax);
    return std::isfinite(originZ) && std::isfinite(offset) ? offset : 0.0f;
}

bool matricesDiffer(const glm::mat4 &a, const glm::mat4 &b)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > 1e-5f)
                return true;
    return false;
}

std::vector<std::uint8_t> defaultDisplayPicture()
{
    constexpr int kSide = 256;
    std::vector<std::uint8_t> rgba(std::size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint8_t grey = ((x >> 2) & 1) != ((y >> 2) & 1) ? 192 : 255;
            std::uint8_t *p = &rgba[(std::size_t(y) * kSide + std::size_t(x)) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
    return rgba;
}

DexelDisplay::DexelDisplay(std::function<Clock::time_point()> now)
    : m_now(now ? std::move(now) : [] { return Clock::now(); })
{
}

DexelDisplay::~DexelDisplay()
{
    releaseGl();
}

void DexelDisplay::initDexelDisplay(std::int32_t width, std::int32_t height)
{
    frameWidth = width;
    frameHeight = height;
    if (glReady || !fenrik::render::internal::glReady())
        return;
    m_context = currentGlContext();
    m_compositeProgram = buildProgram(kCompositeVertex, kCompositeFragment);
    m_toolProgram.reset(createToolProgram());
    createTarget(fullFrame);
    createTarget(interactiveFrame);
    const float triangle[] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &m_triangleArray);
    glGenBuffers(1, &m_triangleBuffer);
    glBindVertexArray(m_triangleArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_triangleBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    setConstantUniforms();
    glReady = true;
    SetDisplayTexture(256, 256, defaultDisplayPicture());
}

void DexelDisplay::setConstantUniforms()
{
    const GLuint p = m_compositeProgram;
    glUseProgram(p);
    setInt(p, "uVolumeFrame", 0);
    setInt(p, "uDisplayTexture", 1);
    setFloat(p, "uEdlStrength", 10000.0f);
    setFloat(p, "uDisplayTextureBlend", 0.7f);
    setVec3(p, "uGlobalLightDir", globalLightDir);
    setFloat(p, "uGlobalLightIntensity", globalLightIntensity);
    setFloat(p, "uFillLightIntensity", fillLightIntensity);
    setFloat(p, "uAmbientIntensity", ambientIntensity);
    setFloat(p, "uWrapDiffuse", wrapDiffuse);
    setFloat(p, "uMaxDepth", maxDepth);
    glUseProgram(0);
}

void DexelDisplay::createTarget(FrameTarget &target)
{
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    target.width = 0;
    target.height = 0;
}

void DexelDisplay::SetDisplayTexture(std::int32_t width, std::int32_t height,
                                     const std::vector<std::uint8_t> &rgba)
{
    if (width <= 0 || height <= 0 || rgba.empty())
        return;
    if (rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        throw std::invalid_argument(dexel_display_text::kBadDisplayTexture);
    displayTextureWidth = width;
    displayTextureHeight = height;
    displayTexture = rgba;
    useDisplayTexture = true;
    if (glReady)
        loadDisplayTexture();
}

void DexelDisplay::loadDisplayTexture()
{
    if (displayTextureName == 0) {
        glGenTextures(1, &displayTextureName);
        glBindTexture(GL_TEXTURE_2D, displayTextureName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glBindTexture(GL_TEXTURE_2D, displayTextureName);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, displayTextureWidth, displayTextureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, displayTexture.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void DexelDisplay::uploadDepthFrame(FrameTarget &target, std::int32_t width, std::int32_t height,
                                    const float *pixels, std::size_t count)
{
    if (width <= 0 || height <= 0 || !pixels || count != std::size_t(width) * std::size_t(height))
        throw std::runtime_error(dexel_display_text::kInvalidDepthFrame);
    if (!glReady)
        return;
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, unpackBuffer = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    if (target.width != width || target.height != height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, pixels);
        target.width = width;
        target.height = height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_FLOAT, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
}

void DexelDisplay::setVolumeExtent(const glm::vec3 &stockMin, const glm::vec3 &stockMax,
                                   float cellSize)
{
    const float halfDiagonal = 0.5f * glm::length(stockMax - stockMin);
    maxDepth = std::max(10.0f * cellSize, 4.0f * halfDiagonal);
    textureWorldMin = glm::vec2(stockCenterOffset) + glm::vec2(stockMin);
    textureWorldSize = glm::vec2(std::max(cellSize, stockMax.x - stockMin.x),
                                 std::max(cellSize, stockMax.y - stockMin.y));
    previewShown = true;
    fullFrameValid = false;
    interactiveFrameValid = false;
    if (glReady) {
        glUseProgram(m_compositeProgram);
        setFloat(m_compositeProgram, "uMaxDepth", maxDepth);
        glUseProgram(0);
    }
}

DexelFramePlan DexelDisplay::planDexelFrame(const DexelCamera &camera, const glm::mat4 &view)
{
    DexelFramePlan plan;
    plan.pictureWidth = frameWidth > 0 ? frameWidth
                                       : std::max(1, std::int32_t(camera.viewWidth *
                                                                  camera.pixelRatio));
    plan.pictureHeight = frameHeight > 0 ? frameHeight
                                         : std::max(1, std::int32_t(camera.viewHeight *
                                                                    camera.pixelRatio));
    const bool changed = cameraSeen && (matricesDiffer(view, lastView) ||
                                        matricesDiffer(camera.projection, lastProjection));
    const Clock::time_point now = m_now();
    if (camera.gesture || changed) {
        lastInteraction = now;
        interactionSeen = true;
    }
    plan.interacting =
        camera.gesture || (interactionSeen && now - lastInteraction < kInteractionHold);
    if (frozen)
        plan.interacting = shownInteractive;
    lastView = view;
    lastProjection = camera.projection;
    cameraSeen = true;
    const float scale = plan.interacting ? kInteractiveScale : kStillScale;
    plan.requestWidth = scaled(plan.pictureWidth, scale);
    plan.requestHeight = scaled(plan.pictureHeight, scale);
    return plan;
}

void DexelDisplay::drawDexelFrame(const DexelCamera &camera, DexelFrameSource *source,
                                  std::int32_t currentStep)
{
    if (!glReady || currentGlContext() != m_context)
        return;
    glm::mat4 view = glm::lookAt(camera.eye, camera.target, camera.up);
    glm::mat4 projection = camera.projection;
    if (frozen) {
        view = shownInteractive ? interactiveFrameView : fullFrameView;
        projection = shownInteractive ? interactiveFrameProjection : fullFrameProjection;
    }
    DexelCamera seen = camera;
    seen.projection = projection;
    const DexelFramePlan plan = planDexelFrame(seen, view);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    if (!previewShown || !showMaterial || !source)
        return;

    const bool interactive = plan.interacting;
    const FrameTarget &wanted = interactive ? interactiveFrame : fullFrame;
    const bool valid = interactive ? interactiveFrameValid : fullFrameValid;
    const glm::mat4 &wantedView = interactive ? interactiveFrameView : fullFrameView;
    const glm::mat4 &wantedProjection =
        interactive ? interactiveFrameProjection : fullFrameProjection;
    const bool stale = !valid || wanted.width != plan.requestWidth ||
                       wanted.height != plan.requestHeight || matricesDiffer(wantedView, view) ||
                       matricesDiffer(wantedProjection, projection);
    if (!frozen && (stale || source->hasPendingRendererWork())) {
        source->setDisplayPosition(currentStep);
        DepthFrame frame;
        if (source->requestPreviewFrame(plan.requestWidth, plan.requestHeight, view, projection,
                                        glm::inverse(projection * view), interactive, frame)) {
            FrameTarget &target = frame.interacting ? interactiveFrame : fullFrame;
            uploadDepthFrame(target, frame.width, frame.height, frame.pixels.data(),
                             frame.pixels.size());
            (frame.interacting ? interactiveFrameValid : fullFrameValid) = true;
            (frame.interacting ? interactiveFrameView : fullFrameView) = frame.view;
            (frame.interacting ? interactiveFrameProjection : fullFrameProjection) =
                frame.projection;
            shownInteractive = frame.interacting;
            hasFrame = true;
        }
    }
    const FrameTarget &shown = shownInteractive ? interactiveFrame : fullFrame;
    if (!hasFrame || shown.width <= 0 || shown.height <= 0)
        return;
    view = shownInteractive ? interactiveFrameView : fullFrameView;
    projection = shownInteractive ? interactiveFrameProjection : fullFrameProjection;

    const GLuint p = m_compositeProgram;
    glUseProgram(p);
    setVec2(p, "uResolution", glm::vec2(float(shown.width), float(shown.height)));
    setMat4(p, "uProj", projection);
    setMat4(p, "uInvProj", glm::inverse(projection));
    const glm::mat4 inverseView = glm::inverse(view);
    setMat4(p, "uInvView", inverseView);
    DexelCamera shadingCamera = camera;
    shadingCamera.projection = projection;
    setFloat(p, "uShadingDepthOffset", shadingDepthOffset(shadingCamera, view));
    setVec3(p, "uCameraWorldPos", glm::vec3(inverseView[3]));
    const bool picture = useDisplayTexture && displayTextureName != 0;
    setInt(p, "uHasDisplayTexture", picture ? 1 : 0);
    setVec2(p, "uTextureWorldMin", textureWorldMin);
    setVec2(p, "uTextureWorldSize", textureWorldSize);
    const float lightLength = glm::length(globalLightDir);
    setVec3(p, "uGlobalLightDir",
            lightLength < 1e-4f ? glm::vec3(0, 0, 1) : globalLightDir / lightLength);
    setFloat(p, "uGlobalLightIntensity", globalLightIntensity);
    setFloat(p, "uFillLightIntensity", fillLightIntensity);
    setFloat(p, "uAmbientIntensity", ambientIntensity);
    setFloat(p, "uWrapDiffuse", wrapDiffuse);
    if (picture) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, displayTextureName);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shown.texture);
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_triangleArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    if (culling)
        glEnable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);

    if (lines)
        drawToolpathLines(*lines, lineCount, view, projection);
    if (toolMeshes && m_toolProgram)
        drawToolPose(*toolMeshes, toolPose, *m_toolProgram, view, projection);
}

void DexelDisplay::resetDisplayForRun()
{
    hasFrame = false;
    previewShown = false;
    fullFrameValid = false;
    interactiveFrameValid = false;
}

void DexelDisplay::releaseGl()
{
    for (FrameTarget *target : {&fullFrame, &interactiveFrame}) {
        releaseGlObject(m_context, GlObject::Texture, target->texture);
        *target = FrameTarget{};
    }
    releaseGlObject(m_context, GlObject::Texture, displayTextureName);
    releaseGlObject(m_context, GlObject::VertexArray, m_triangleArray);
    releaseGlObject(m_context, GlObject::Buffer, m_triangleBuffer);
    releaseGlObject(m_context, GlObject::Program, m_compositeProgram);
    displayTextureName = 0;
    m_triangleArray = 0;
    m_triangleBuffer = 0;
    m_compositeProgram = 0;
    m_toolProgram.reset();
    glReady = false;
}
