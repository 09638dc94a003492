/*
 * Draws a soft outline around the given meshes on top of the current target. The meshes are first
 * drawn into a mask of half the viewport's size, a second target takes the mask spread sideways,
 * and the composite spreads that vertically and blends the colour outside the shape. The projected
 * bounding boxes limit all three steps to a scissor rectangle. Targets, programs and the quad are
 * made when first needed and kept for later frames, so rendering needs the GL context current.
 */
#include "internal/SelectionOutlinePass.h"

#include "../core/Camera.h"
#include "../core/internal/FrameBuffer.h"
#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"
#include "../internal/ScreenQuad.h"
#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"
#include "../primitives/internal/MeshOutlineMaterial.h"

#include <algorithm>
#include <cmath>
#include <limits>

using fenrik::render::internal::createScreenQuad;
using fenrik::render::internal::kScreenQuadVertex;

namespace {

// Each texel takes the strongest mask value in its row, weighted by distance: with radius 3 the
// weights are 1, 0.75, 0.5 and 0.25 for 0 to 3 texels. The loop is fixed at -3..3, so a larger
// radius changes the weights but reaches no further.
const char *kSpreadFragment = R"(#version 330 core
in vec2 v_uv;
out vec4 FragColor;
uniform sampler2D u_mask;
uniform vec2 u_texel_size;
uniform int u_radius;
void main()
{
    float m = 0.0;
    for (int x = -3; x <= 3; ++x) {
        if (abs(x) > u_radius)
            continue;
        float w = 1.0 - float(abs(x)) / float(u_radius + 1);
        m = max(m, texture(u_mask, v_uv + vec2(float(x), 0.0) * u_texel_size).r * w);
    }
    FragColor = vec4(m, 0.0, 0.0, 1.0);
}
)";

// Repeats the spread along the column on the horizontal result, so the weights multiply: 2 texels
// aside and 1 up gives 0.5 * 0.75 = 0.375. Pixels inside the mask are discarded first, which
// leaves the shape itself uncovered. fade is 0 next to the shape and grows towards 1 at the rim,
// moving from the near colour and alpha to the far ones.
const char *kCompositeFragment = R"(#version 330 core
in vec2 v_uv;
out vec4 FragColor;
uniform sampler2D u_mask;
uniform sampler2D u_horizontal_mask;
uniform vec2 u_texel_size;
uniform int u_radius;
uniform vec3 u_outline_near_color;
uniform vec3 u_outline_far_color;
uniform float u_outline_near_alpha;
uniform float u_outline_far_alpha;
void main()
{
    if (texture(u_mask, v_uv).r > 0.5)
        discard;
    float m = 0.0;
    for (int y = -3; y <= 3; ++y) {
        if (abs(y) > u_radius)
            continue;
        float w = 1.0 - float(abs(y)) / float(u_radius + 1);
        m = max(m, texture(u_horizontal_mask, v_uv + vec2(0.0, float(y)) * u_texel_size).r * w);
    }
    if (m <= 0.0)
        discard;
    float fade = 1.0 - clamp(m, 0.0, 1.0);
    FragColor = vec4(mix(u_outline_near_color, u_outline_far_color, fade),
                     mix(u_outline_near_alpha, u_outline_far_alpha, fade));
}
)";

// Null entries are allowed in the list and simply do not count.
bool qualifies(const Mesh *m)
{
    return m && m->isVisible() && !(m->kind & 2);
}

// Pixel bounds of what was projected so far. The minimum starts above the maximum, so the first
// corner sets all four values. projected tells that at least one corner was counted; unbounded
// tells that some corner had no usable screen position, so the rectangle can't be relied on.
struct ScreenBounds
{
    float minX = std::numeric_limits<float>::max(), minY = std::numeric_limits<float>::max();
    float maxX = -std::numeric_limits<float>::max(), maxY = -std::numeric_limits<float>::max();
    bool projected = false;
    bool unbounded = false;
};

// Adds the box corners of a mesh and, recursively, of its children to the bounds. A hidden mesh
// ends the walk for its whole subtree. A mesh without geometry or with an empty box adds nothing
// itself, but its children are still visited.
void widen(const Mesh *m, const glm::mat4 &vp, int W, int H, ScreenBounds &b)
{
    if (!m || !m->isVisible())
        return;
    if (m->geometry) {
        const Box3 box = m->geometry->boundingBox;
        if (!box.isEmpty()) {
            for (int i = 0; i < 8; ++i) {
                const glm::vec4 corner((i & 1) ? box.max.x : box.min.x,
                                       (i & 2) ? box.max.y : box.min.y,
                                       (i & 4) ? box.max.z : box.min.z, 1.0f);
                const glm::vec4 clip = vp * m->worldMatrix * corner;
                // A corner level with the eye or behind it has no meaningful position after the
                // division by w. The remaining corners would give too small a rectangle, so the
                // flag makes render use the whole viewport.
                if (clip.w <= 1e-5f) {
                    b.unbounded = true;
                    continue;
                }
                // From clip space to pixels: x = -1 with w = 2 in a view 800 wide gives (-0.25 +
                // 0.5) * 800 = 200.
                const float sx = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(W);
                const float sy = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(H);
                if (!std::isfinite(sx) || !std::isfinite(sy)) {
                    b.unbounded = true;
                    continue;
                }
                b.minX = std::min(b.minX, sx);
                b.minY = std::min(b.minY, sy);
                b.maxX = std::max(b.maxX, sx);
                b.maxY = std::max(b.maxY, sy);
                b.projected = true;
            }
        }
    }
    for (const Mesh *child : m->children)
        widen(child, vp, W, H, b);
}

// The state the pass changes, put back in the order it was saved.
class OutlineStateGuard
{
public:
    // Reads the state at construction, so the guard must exist before the first change. The
    // viewport, the program and the frame buffer binding are not among the saved values; render
    // deals with those itself.
    OutlineStateGuard()
    {
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        blend = glIsEnabled(GL_BLEND);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendFactors[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendFactors[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFactors[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFactors[3]);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    }
    ~OutlineStateGuard()
    {
        // The factors are put back separately for colour and alpha because the caller may have set
        // them apart, while the pass sets both with one glBlendFunc.
        glBlendFuncSeparate(static_cast<GLenum>(blendFactors[0]),
                            static_cast<GLenum>(blendFactors[1]),
                            static_cast<GLenum>(blendFactors[2]),
                            static_cast<GLenum>(blendFactors[3]));
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthFunc(static_cast<GLenum>(depthFunc));
        glDepthMask(depthMask);
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        // Core profiles keep one mode for both faces.
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        glActiveTexture(static_cast<GLenum>(activeUnit));
        glBindVertexArray(static_cast<GLuint>(vao));
    }
    OutlineStateGuard(const OutlineStateGuard &) = delete;
    OutlineStateGuard &operator=(const OutlineStateGuard &) = delete;

private:
    GLboolean depthTest = GL_FALSE, cull = GL_FALSE, blend = GL_FALSE, scissor = GL_FALSE;
    GLboolean depthMask = GL_TRUE;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint depthFunc = GL_LESS;
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLint activeUnit = GL_TEXTURE0;
    GLint blendFactors[4] = {0, 0, 0, 0};
    GLint vao = 0;
};

} // namespace

SelectionOutlinePass::~SelectionOutlinePass()
{
    // Without a usable GL the names are left alone, since deleting them takes GL calls.
    if (fenrik::render::internal::glReady()) {
        if (quadVbo)
            glDeleteBuffers(1, &quadVbo);
        if (quadVao)
            glDeleteVertexArrays(1, &quadVao);
    }
}

// Both targets are created and resized together, so comparing the size of the mask is enough. With
// an unchanged size the call returns at once and the filters keep their setting.
void SelectionOutlinePass::ensureTargets(int width, int height)
{
    const auto w = static_cast<unsigned int>(width), h = static_cast<unsigned int>(height);
    if (maskTarget) {
        if (maskTarget->width == width && maskTarget->height == height)
            return;
        maskTarget->resize(w, h);
        spreadTarget->resize(w, h);
    } else {
        // One red channel is enough, as both shaders read only .r of these textures.
        maskTarget = std::make_unique<FrameBuffer>(w, h, true, std::vector<int>{GL_RED});
        spreadTarget = std::make_unique<FrameBuffer>(w, h, false, std::vector<int>{GL_RED});
    }
    auto filter = [](GLuint texture, GLint mode) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    // The mask is sampled unblended so that the comparison with 0.5 gets a texel's own value. The
    // spread is interpolated, which smooths the outline when the half-size texture is read at full
    // size.
    filter(maskTarget->attachments.at(0).first, GL_NEAREST);
    filter(spreadTarget->attachments.at(0).first, GL_LINEAR);
}

void SelectionOutlinePass::ensurePrograms()
{
    if (spreadProgram && compositeProgram)
        return;
    spreadProgram.reset(ShaderProgram::create(kScreenQuadVertex, kSpreadFragment));
    compositeProgram.reset(ShaderProgram::create(kScreenQuadVertex, kCompositeFragment));
}

void SelectionOutlinePass::ensureQuad()
{
    if (quadVao)
        return;
    createScreenQuad(quadVao, quadVbo);
}

void SelectionOutlinePass::drawQuad()
{
    // The caller's vertex array is put back after each quad, so drawing one leaves the binding as
    // it was.
    GLint savedVao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVao);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(static_cast<GLuint>(savedVao));
}

void SelectionOutlinePass::render(Camera *camera, MeshOutlineMaterial *material,
                                  const std::vector<Mesh *> &meshes)
{
    // With nothing to outline the pass ends here. This return and those below come before the pass
    // changes any GL state, so they have nothing to restore.
    if (!camera || !material || std::none_of(meshes.begin(), meshes.end(), qualifies))
        return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    // At least 1 each way, since the scale factors below divide by W and H.
    const int W = std::max(vp[2], 1), H = std::max(vp[3], 1);
    // Half size, rounded up: a width of 801 gives 401.
    const int W2 = std::max((W + 1) / 2, 1), H2 = std::max((H + 1) / 2, 1);

    ScreenBounds b;
    const glm::mat4 viewProjection = camera->projectionMatrix() * camera->viewMatrix();
    // Visibility is left to widen, which tests it for each mesh it visits; the kind bit is tested
    // only here, for the entries of the list and not for their children.
    for (const Mesh *m : meshes)
        if (m && !(m->kind & 2))
            widen(m, viewProjection, W, H, b);
    // No corner was met at all: the meshes have no geometry or only empty boxes.
    if (!b.projected && !b.unbounded)
        return;
    int x0 = 0, y0 = 0, x1 = W, y1 = H;
    if (!b.unbounded) {
        if (b.maxX < 0 || b.maxY < 0 || b.minX > W || b.minY > H)
            return;
        // The outline reaches 3 texels of the half-size targets, about 6 pixels here, so a margin
        // of 8 keeps the scissor from cutting it off. The result is clamped to the viewport.
        x0 = std::max(static_cast<int>(std::floor(b.minX)) - 8, 0);
        y0 = std::max(static_cast<int>(std::floor(b.minY)) - 8, 0);
        x1 = std::min(static_cast<int>(std::ceil(b.maxX)) + 8, W);
        y1 = std::min(static_cast<int>(std::ceil(b.maxY)) + 8, H);
    }
    if (x1 <= x0 || y1 <= y0)
        return;
    const float fx = static_cast<float>(W2) / static_cast<float>(W);
    const float fy = static_cast<float>(H2) / static_cast<float>(H);
    // The same rectangle in half-size texels, rounded outwards so that no edge is lost: with W =
    // 801 and W2 = 401, x from 101 to 300 becomes 50 to 151.
    const int hx0 = std::max(static_cast<int>(std::floor(static_cast<float>(x0) * fx)), 0);
    const int hy0 = std::max(static_cast<int>(std::floor(static_cast<float>(y0) * fy)), 0);
    const int hx1 = std::min(static_cast<int>(std::ceil(static_cast<float>(x1) * fx)), W2);
    const int hy1 = std::min(static_cast<int>(std::ceil(static_cast<float>(y1) * fy)), H2);

    ensureTargets(W2, H2);
    ensurePrograms();
    ensureQuad();
    // Lives to the end of the function, so the state goes back after the composite has been drawn.
    OutlineStateGuard guard;

    // Mask.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, W2, H2);
    maskTarget->bind();
    // glClear obeys the scissor box, so the stencil is cleared while the test is off and the
    // rectangle is set only afterwards.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(hx0, hy0, hx1 - hx0, hy1 - hy0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The caller may have switched colour or depth writes off; the mask needs both.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // The material belongs to the caller and keeps these values after the pass. White stands for
    // the shape, as the later steps read the red channel as coverage.
    material->screenOffset = glm::vec2(0.0f);
    material->outlineColor = glm::vec3(1.0f);
    material->outlineAlpha = 1.0f;
    material->bind(camera);
    for (Mesh *m : meshes)
        if (qualifies(m))
            m->drawWithMaterial(camera, material);
    maskTarget->unbind();

    // Horizontal spread.
    glDisable(GL_SCISSOR_TEST);
    spreadTarget->bind();
    glViewport(0, 0, W2, H2);
    glEnable(GL_SCISSOR_TEST);
    glScissor(hx0, hy0, hx1 - hx0, hy1 - hy0);
    // The quad has to cover the rectangle whatever depth is there, so it neither tests nor writes
    // depth.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    // One texel of the half-size targets. Both shaders step by it, also in the composite at full
    // size, so the two spreads reach equally far.
    const glm::vec2 texel(1.0f / static_cast<float>(W2), 1.0f / static_cast<float>(H2));
    spreadProgram->use();
    spreadProgram->setTexture("u_mask", maskTarget->attachments.at(0).first);
    spreadProgram->setVec2("u_texel_size", texel);
    spreadProgram->setInt("u_radius", 3);
    drawQuad();
    glUseProgram(0);
    spreadTarget->unbind();

    // Composite onto the target bound when the pass began.
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    // The full-size rectangle with its margin again, matching the viewport just put back.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glEnable(GL_BLEND);
    // Blends by the alpha from the shader, so the outline fades into the picture already in the
    // target.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    compositeProgram->use();
    compositeProgram->setTexture("u_mask", maskTarget->attachments.at(0).first);
    compositeProgram->setTexture("u_horizontal_mask", spreadTarget->attachments.at(0).first);
    compositeProgram->setVec2("u_texel_size", texel);
    compositeProgram->setInt("u_radius", 3);
    const glm::vec3 orange(1.0f, 0.717647f, 0.301961f);
    // Near and far share one colour, so only the alpha changes with distance: a spread value of
    // 0.375 gives fade 0.625 and alpha 0.375.
    compositeProgram->setVec3("u_outline_near_color", orange);
    compositeProgram->setVec3("u_outline_far_color", orange);
    compositeProgram->setFloat("u_outline_near_alpha", 1.0f);
    compositeProgram->setFloat("u_outline_far_alpha", 0.0f);
    drawQuad();
    // The guard does not keep the program, so none is in use after the pass and the next draw has
    // to select its own.
    glUseProgram(0);
}
