/*
 * Draws triangle parts with one GL program that has two looks: a lit, depth-tinted and optionally
 * textured stock surface, and a plain one-colour shade for other solids.
 * buildTriDexelPreviewProgram has to succeed first with a context current; until then
 * setDisplayTexture refuses images and draws do nothing. Both draw overloads end in drawRanges,
 * which sets the uniforms anew on every call, so between draws the object itself keeps only the
 * program and the texture. release, which the destructor also runs, gives both back under the
 * context recorded at build time.
 */
#include "TriDexelStockShading.h"

#include "DrawnStockBuffer.h"
#include "ToolMeshes.h"
#include "internal/ProgramBuild.h"
#include "internal/VertexLayout.h"

#include "../internal/Gl.h"
#include "../internal/NormalMatrix.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::releaseGlObject;

namespace {

// The untransformed position and normal go along with the world ones because the texture is
// projected in the part's own space and stays fixed to it when the model matrix moves it, while
// lighting works in world space. The eye looks down -z, so the negated z makes eyeDepth positive
// in front of the camera.
const char *const kTriDexelVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat3 normalMatrix;
uniform mat4 viewMatrix;
uniform mat4 viewProjection;
out vec3 localPosition;
out vec3 localNormal;
out vec3 worldPosition;
out vec3 worldNormal;
out float eyeDepth;
void main()
{
    localPosition = position;
    localNormal = normal;
    vec4 world = model * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = normalMatrix * normal;
    eyeDepth = -(viewMatrix * world).z;
    gl_Position = viewProjection * world;
}
)";

// Non-stock parts return early with a brightness between 0.38 and 1.0, where abs lights both faces
// alike. For stock the normal is turned towards the camera, so triangle winding does not affect
// the light. Depth t then blends pale to blue-grey to dark: at t = 0.5 the first blend is about
// 98% done and the second about 2%. The texture is mixed from three axis projections weighted by
// the fourth power of the normal, so a face looking straight up takes the top projection alone.
// Tone mapping comes before the 2.2 gamma, which expects values already brought into display
// range.
const char *const kTriDexelFragment = R"(#version 330 core
in vec3 localPosition;
in vec3 localNormal;
in vec3 worldPosition;
in vec3 worldNormal;
in float eyeDepth;
out vec4 color;
uniform bool stockSurface;
uniform bool textured;
uniform sampler2D materialImage;
uniform vec3 baseColor;
uniform vec3 cameraPosition;
uniform vec3 uGlobalLightDir;
uniform float uGlobalLightIntensity;
uniform float uFillLightIntensity;
uniform float uAmbientIntensity;
uniform float uWrapDiffuse;
uniform float uDisplayTextureBlend;
uniform vec2 uTextureWorldMin;
uniform vec2 uTextureWorldSize;
uniform float uMaxDepth;
uniform float uShadingDepthOffset;
uniform vec3 uStockTint;
uniform bool burnMarks;
uniform float uBurnTop;

float wrapLight(float x, float a)
{
    float w = clamp(a, 0.0, 1.0);
    return clamp((x + w) / (1.0 + w), 0.0, 1.0);
}

vec3 triplanar(vec3 p, vec3 m)
{
    vec2 size = max(uTextureWorldSize, vec2(0.0001));
    float zScale = max(max(size.x, size.y), 0.0001);
    vec2 top = (p.xy - uTextureWorldMin) / size * 6.0;
    vec2 front = vec2((p.x - uTextureWorldMin.x) / size.x, p.z / zScale) * 6.0;
    vec2 side = vec2((p.y - uTextureWorldMin.y) / size.y, p.z / zScale) * 6.0;
    vec3 cTop = texture(materialImage, vec2(fract(top.x), fract(1.0 - top.y))).rgb;
    vec3 cFront = texture(materialImage, vec2(fract(front.x), fract(1.0 - front.y))).rgb;
    vec3 cSide = texture(materialImage, vec2(fract(side.x), fract(1.0 - side.y))).rgb;
    vec3 w = pow(abs(m), vec3(4.0));
    w /= max(w.x + w.y + w.z, 0.0001);
    return cTop * w.z + cFront * w.y + cSide * w.x;
}

void main()
{
    vec3 n = normalize(worldNormal);
    if (!stockSurface) {
        color = vec4(baseColor * (0.38 + 0.62 * abs(dot(n, normalize(vec3(0.3, 0.5, 0.8))))),
                     1.0);
        return;
    }
    vec3 v = normalize(cameraPosition - worldPosition);
    if (dot(n, v) < 0.0)
        n = -n;
    float c = abs(dot(n, v));
    float s = max(eyeDepth + uShadingDepthOffset, 0.0001);
    float t = clamp(s / max(uMaxDepth, 0.0001), 0.0, 1.0);
    vec3 base = mix(vec3(0.86, 0.88, 0.82), vec3(0.50, 0.66, 0.74), smoothstep(0.0, 0.55, t));
    base = mix(base, vec3(0.18, 0.24, 0.30), smoothstep(0.45, 1.0, t)) * uStockTint;
    if (textured)
        base = mix(base, triplanar(localPosition, normalize(localNormal)),
                   clamp(uDisplayTextureBlend, 0.0, 1.0));
    // A laser's burn: a floor a little below the top, charred.
    float below = uBurnTop - worldPosition.z;
    if (burnMarks && below > 0.02 && below < 1.0 && abs(n.z) > 0.7)
        base = mix(base, vec3(0.16, 0.10, 0.06), 0.85);
    vec3 l1 = normalize(uGlobalLightDir);
    vec3 l2 = normalize(v + vec3(0.2, 0.5, 0.3));
    float d1 = mix(0.15, 1.0, wrapLight(dot(n, l1), uWrapDiffuse));
    float d2 = mix(0.10, 1.0, wrapLight(dot(n, l2), 0.4));
    float direct = d1 * uGlobalLightIntensity + d2 * uFillLightIntensity;
    float ambient = uAmbientIntensity + mix(0.05, 0.25, clamp(n.z * 0.5 + 0.5, 0.0, 1.0));
    float s1 = pow(max(dot(n, normalize(l1 + v)), 0.0), 16.0) * smoothstep(-0.1, 0.1, dot(n, l1));
    float s2 = pow(max(dot(n, normalize(l2 + v)), 0.0), 12.8) * smoothstep(-0.1, 0.1, dot(n, l2));
    float f0 = mix(0.04, 1.0, 0.12);
    float fresnel = f0 + (1.0 - f0) * pow(1.0 - c, 5.0);
    float specular = (s1 * uGlobalLightIntensity * 0.4 + s2 * uFillLightIntensity * 0.2) *
                     (fresnel + 0.05);
    float rim = pow(1.0 - c, 5.0) * 0.12 * (direct + ambient);
    vec3 x = base * (ambient + direct) + vec3(specular + rim);
    x = x * (2.51 * x + 0.03) / max(x * (2.43 * x + 0.59) + 0.14, vec3(0.0001));
    color = vec4(pow(max(x, vec3(0.0)), vec3(1.0 / 2.2)), 1.0);
}
)";

// Gives -1 for a name that is not an active uniform, and glUniform calls ignore -1 without an
// error, so a misspelt name shows up only as a wrong picture.
GLint at(GLuint program, const char *name)
{
    return glGetUniformLocation(program, name);
}

} // namespace

TriDexelStockShading::~TriDexelStockShading()
{
    release();
}

void TriDexelStockShading::buildTriDexelPreviewProgram()
{
    // A second call keeps the existing program. Without a context nothing is stored, so a later
    // call can still build it.
    if (m_program != 0 || !fenrik::render::internal::glReady())
        return;
    // Held in a local first: should the build throw, m_program stays 0 and drawing stays off.
    const GLuint program =
        dexel_program::buildProgram(kTriDexelVertex, kTriDexelFragment,
                                    tridexel_shading_text::kShaderFailed,
                                    tridexel_shading_text::kLinkFailed);
    m_program = program;
    m_context = currentGlContext();
}

void TriDexelStockShading::setDisplayTexture(std::int32_t width, std::int32_t height,
                                             const std::vector<std::uint8_t> &rgba)
{
    // Cleared before the checks, so a rejected image switches texturing off instead of leaving the
    // earlier one on show. The texture object itself is kept for the next upload.
    m_textured = false;
    // glTexImage2D reads width * height * 4 bytes through a bare pointer, so the size has to
    // match: a 2 by 2 image needs 16. The signs are tested before the casts, which would turn a
    // negative into a huge number.
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4 ||
        m_program == 0)
        return;
    if (m_texture == 0)
        glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The shader already wraps coordinates with fract; repeating here lets linear filtering at an
    // edge blend with the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The rows are tightly packed. An alignment of 8 left by other code would have a 3-pixel row
    // of 12 bytes read as 16, so it is set to 1 and put back after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_textured = true;
}

void TriDexelStockShading::draw(ToolMeshPart &part, const TriDexelShadingInputs &in,
                                bool stockSurface, const glm::vec3 &baseColor)
{
    const std::int32_t first = 0;
    drawRanges(part, &first, &part.vertexCount, 1, in, stockSurface, baseColor);
}

void TriDexelStockShading::draw(DrawnStockBuffer &stock, const TriDexelShadingInputs &in,
                                bool stockSurface, const glm::vec3 &baseColor)
{
    // Firsts and counts are parallel arrays; the number of ranges comes from the firsts, so there
    // must be at least as many counts.
    drawRanges(stock.part(), stock.drawFirsts().data(), stock.drawCounts().data(),
               std::int32_t(stock.drawFirsts().size()), in, stockSurface, baseColor);
}

void TriDexelStockShading::drawRanges(ToolMeshPart &part, const std::int32_t *firsts,
                                      const std::int32_t *counts, std::int32_t ranges,
                                      const TriDexelShadingInputs &in, bool stockSurface,
                                      const glm::vec3 &baseColor)
{
    // Returns before any GL call, so a draw with nothing to show leaves the GL state untouched.
    if (m_program == 0 || part.vertexBuffer == 0 || part.vertexCount <= 0 || ranges <= 0)
        return;
    const GLuint p = m_program;
    glUseProgram(p);
    glUniformMatrix4fv(at(p, "model"), 1, GL_FALSE, glm::value_ptr(in.model));
    // Once per draw rather than at every vertex of the stock.
    const glm::mat3 normalMatrix = fenrik::render::internal::normalMatrix(in.model);
    glUniformMatrix3fv(at(p, "normalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniformMatrix4fv(at(p, "viewMatrix"), 1, GL_FALSE, glm::value_ptr(in.view));
    const glm::mat4 viewProjection = in.projection * in.view;
    glUniformMatrix4fv(at(p, "viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(at(p, "stockSurface"), stockSurface ? 1 : 0);
    glUniform1i(at(p, "textured"), m_textured ? 1 : 0);
    // Unit 0, matching the GL_TEXTURE0 that the texture is bound to below.
    glUniform1i(at(p, "materialImage"), 0);
    glUniform3fv(at(p, "baseColor"), 1, glm::value_ptr(baseColor));
    glUniform3fv(at(p, "cameraPosition"), 1, glm::value_ptr(in.cameraPosition));
    // A direction in world space; the shader normalises it, so its length does not matter.
    glUniform3f(at(p, "uGlobalLightDir"), 0.13f, 0.52f, 0.78f);
    glUniform1f(at(p, "uGlobalLightIntensity"), 0.13f);
    glUniform1f(at(p, "uFillLightIntensity"), 0.64f);
    glUniform1f(at(p, "uAmbientIntensity"), 0.06f);
    glUniform1f(at(p, "uWrapDiffuse"), 0.22f);
    glUniform1f(at(p, "uDisplayTextureBlend"), 0.7f);
    // The stock's x and y extent spans six texture repeats. For stock from x = 0 to 300, a point
    // at x = 100 gets 100 / 300 * 6 = 2, so the image repeats every 50 units. The shader raises a
    // zero extent to 0.0001 before dividing.
    glUniform2f(at(p, "uTextureWorldMin"), in.stockMin.x, in.stockMin.y);
    glUniform2f(at(p, "uTextureWorldSize"), in.stockMax.x - in.stockMin.x,
                in.stockMax.y - in.stockMin.y);
    glUniform1f(at(p, "uMaxDepth"), in.maxDepth);
    glUniform1f(at(p, "uShadingDepthOffset"), in.shadingDepthOffset);
    glUniform3fv(at(p, "uStockTint"), 1, glm::value_ptr(in.tint));
    glUniform1i(at(p, "burnMarks"), in.burnMarks ? 1 : 0);
    // Compared with the world z of each fragment: the burn tint applies only between 0.02 and 1.0
    // below this height.
    glUniform1f(at(p, "uBurnTop"), in.stockMax.z);
    if (m_textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_texture);
    }
    // Culling and blending are remembered and restored after the draw. The depth test, function
    // and mask set below stay as they are left here, so later drawing inherits them.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // The part's own array serves this program too: the layout is the same.
    glBindVertexArray(part.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, part.vertexBuffer);
    // Points the array's attributes at this part's buffer, so both have to be bound by now.
    dexel_vertex::bindTwoVec3Attributes();
    // Firsts and counts are in vertices, not bytes. Several ranges go out in one call and share
    // the uniforms set above.
    if (ranges == 1)
        glDrawArrays(GL_TRIANGLES, firsts[0], counts[0]);
    else
        glMultiDrawArrays(GL_TRIANGLES, firsts, counts, ranges);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (culling)
        glEnable(GL_CULL_FACE);
    if (blending)
        glEnable(GL_BLEND);
    glUseProgram(0);
}

void TriDexelStockShading::release()
{
    releaseGlObject(m_context, GlObject::Texture, m_texture);
    releaseGlObject(m_context, GlObject::Program, m_program);
    // Zeroed names let buildTriDexelPreviewProgram build again, as it tests m_program. The image
    // has to be set again too, since m_textured is cleared.
    m_texture = 0;
    m_program = 0;
    m_textured = false;
}

float triDexelMaxDepth(const glm::vec3 &stockMin, const glm::vec3 &stockMax, float cellSize)
{
    // Twice the box diagonal, but at least ten cells, which keeps the result above zero for a box
    // without extent if the cell size is positive. A 300 by 400 by 0 box with cell 0.5 gives
    // max(5, 1000) = 1000; a 3 by 4 by 0 box with cell 2 gives max(20, 10) = 20.
    return std::max(10.0f * cellSize, 2.0f * glm::length(stockMax - stockMin));
}
