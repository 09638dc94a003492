/*
 * Draws toolpath lines and an optional axis gizmo, both made of GcodeVertex and sharing one shader
 * program. The constructor creates the line buffers and passes its geometry to upload, which
 * resets the per-path state, builds the gizmo if wanted and streams the vertices to the GPU. The
 * gizmo is split in two: its arrows are indexed triangles in buffers of their own, while its
 * letters join the toolpath's line vertices. draw then sets the uniforms and issues the lines
 * before the arrows. The GL work needs a current context.
 */
#include "GcodeRenderer.h"

#include "internal/GcodeShaders.h"

#include "../core/ShaderProgram.h"
#include "../internal/Gl.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::glReady;
using fenrik::render::internal::releaseGlObject;

namespace {

constexpr int kRing = 16;

// The four attributes of GcodeVertex, for the bound vertex array and buffer.
void declareAttributes()
{
    const GLsizei stride = sizeof(GcodeVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void *>(offsetof(GcodeVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void *>(offsetof(GcodeVertex, power)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void *>(offsetof(GcodeVertex, line)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void *>(offsetof(GcodeVertex, tool)));
}

// Gizmo vertices reuse the toolpath layout: power carries a negative axis number, -1 for X to -3
// for Z, and tool is nonzero only for letters.
GcodeVertex axisVertex(const glm::vec3 &p, float axisValue, float tool = 0.0f)
{
    GcodeVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.power = axisValue;
    v.tool = tool;
    return v;
}

} // namespace

GcodeRenderer::GcodeRenderer(GcodeLineGeometry geometry)
    : shaderProgram(ShaderProgram::create(GcodeShaders::kLineVertex, GcodeShaders::kLineFragment)),
      context(currentGlContext())
{
    // Loads the entry points of the host's context on first use.
    if (!glReady())
        return;
    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
    // The vertex array records the buffer bound at this moment, so upload can resize lineVbo's
    // storage later without declaring the attributes again.
    declareAttributes();
    glBindVertexArray(0);
    upload(std::move(geometry));
}

GcodeRenderer::~GcodeRenderer()
{
    // GL names mean something only in the context that made them, or one sharing with it, so the
    // recorded context goes along with each.
    releaseGlObject(context, GlObject::VertexArray, lineVao);
    releaseGlObject(context, GlObject::Buffer, lineVbo);
    releaseGlObject(context, GlObject::VertexArray, axisVao);
    releaseGlObject(context, GlObject::Buffer, axisVbo);
    releaseGlObject(context, GlObject::Buffer, axisEbo);
}

bool GcodeRenderer::programValid() const
{
    return shaderProgram && shaderProgram->isValid();
}

void GcodeRenderer::upload(GcodeLineGeometry geometry)
{
    if (!glReady() || lineVbo == 0)
        return;
    // This must come before the count is read: the gizmo may append its letters to the geometry, 8
    // strokes or 16 vertices.
    takeGeometry(geometry);
    const std::size_t count = geometry.vertexCount();
    vertexCount = std::int32_t(count);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    // A null pointer reserves the full size without filling it; the pieces below must fit within
    // it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(GcodeVertex)), nullptr, GL_STATIC_DRAW);
    // No client copy: the vertices go to the GPU as they are made, a piece at a time.
    std::size_t written = 0;
    geometry.writeVertices([&written](const GcodeVertex *vertices, std::size_t n) {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(written * sizeof(GcodeVertex)),
                        GLsizeiptr(n * sizeof(GcodeVertex)), vertices);
        // Counted in vertices, not bytes: after pieces of 1000 and 500, the next starts at vertex
        // 1500.
        written += n;
    });
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GcodeRenderer::takeGeometry(GcodeLineGeometry &geometry)
{
    displayIndex = 0;
    maxLine = geometry.maxLine;
    geometryMin = geometry.boxMin;
    geometryMax = geometry.boxMax;
    // Cleared even when no gizmo follows, because draw takes an empty index list as the sign to
    // skip arrows left in the buffers by an earlier path.
    axisVertices.clear();
    axisIndices.clear();
    axisLabelAnchors = {};
    if (showAxes && maxLine > 0)
        buildAxisGizmo(geometry.boxMin, geometry.boxMax, geometry.vertices);
}

void GcodeRenderer::buildAxisGizmo(const std::array<float, 3> &boxMin,
                                   const std::array<float, 3> &boxMax,
                                   std::vector<GcodeVertex> &letters)
{
    // Starting at 1 keeps the gizmo visible for an empty or very small box.
    float size = 1.0f;
    for (int i = 0; i < 3; ++i)
        size = std::max(size, boxMax[i] - boxMin[i]);
    // For a box of 100 x 60 x 20 the length is 25 and the head 4; the shaft ends at 26.2, the tip
    // is at 29 and the label anchor at 32.
    const float length = 0.25f * size;
    const float head = 0.16f * length;
    const float shaftEnd = length + 0.3f * head;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Two directions across each axis with u x v along it, so the triangles face outwards.
    const glm::vec3 across[3][2] = {
        {{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}};
    for (int a = 0; a < 3; ++a) {
        const float value = -float(a + 1);
        const glm::vec3 &w = axes[a];
        // Appends one circle of kRing vertices and returns the index of its first, from which the
        // triangles below count.
        auto ring = [&](float radius, float along) {
            const auto first = std::uint32_t(axisVertices.size());
            for (int k = 0; k < kRing; ++k) {
                const double angle = 2.0 * M_PI * k / kRing;
                const glm::vec3 p = radius * (float(std::cos(angle)) * across[a][0] +
                                              float(std::sin(angle)) * across[a][1]) +
                                    along * w;
                axisVertices.push_back(axisVertex(p, value));
            }
            return first;
        };
        const std::uint32_t low = ring(0.045f * length, 0.0f);
        const std::uint32_t high = ring(0.045f * length, shaftEnd);
        for (std::uint32_t k = 0; k < kRing; ++k) {
            const std::uint32_t next = (k + 1) % kRing;
            // Each side panel is two triangles, counter-clockwise seen from outside, since draw
            // culls back faces. The modulo joins point 15 back to point 0 and closes the tube.
            axisIndices.insert(axisIndices.end(), {low + k, low + next, high + next});
            axisIndices.insert(axisIndices.end(), {low + k, high + next, high + k});
        }
        const std::uint32_t base = ring(0.09f * length, shaftEnd);
        const auto apex = std::uint32_t(axisVertices.size());
        axisVertices.push_back(axisVertex((length + head) * w, value));
        for (std::uint32_t k = 0; k < kRing; ++k)
            axisIndices.insert(axisIndices.end(), {base + k, base + (k + 1) % kRing, apex});
        axisLabelAnchors[a] = (length + head + 0.12f * length) * w;
    }

    // Letters in billboard units about their anchors.
    const float s = 0.18f * length;
    // Strokes are stored around the origin, not at their anchors; tool values 100 to 102 tell
    // which axis a letter belongs to.
    auto segment = [&letters](int axis, float x0, float y0, float x1, float y1) {
        const float value = -float(axis + 1);
        const float tool = 100.0f + float(axis);
        letters.push_back(axisVertex({x0, y0, 0}, value, tool));
        letters.push_back(axisVertex({x1, y1, 0}, value, tool));
    };
    segment(0, -s, -s, s, s);
    segment(0, -s, s, s, -s);
    segment(1, -s, s, 0, 0);
    segment(1, s, s, 0, 0);
    segment(1, 0, 0, 0, -s);
    segment(2, -s, s, s, s);
    segment(2, s, s, -s, -s);
    segment(2, -s, -s, s, -s);

    // The names are created once and reused; later uploads only replace the contents.
    if (axisVao == 0) {
        glGenVertexArrays(1, &axisVao);
        glGenBuffers(1, &axisVbo);
        glGenBuffers(1, &axisEbo);
    }
    glBindVertexArray(axisVao);
    glBindBuffer(GL_ARRAY_BUFFER, axisVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(axisVertices.size() * sizeof(GcodeVertex)),
                 axisVertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it is made while axisVao is bound
    // and is not undone before the array is released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, axisEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(axisIndices.size() * sizeof(std::uint32_t)),
                 axisIndices.data(), GL_STATIC_DRAW);
    declareAttributes();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GcodeRenderer::setDisplayIndexClamped(std::int32_t index)
{
    // The upper limit applies only when maxLine is known: with maxLine 500, 800 becomes 500, but
    // with maxLine 0 it stays 800. Negative values become 0.
    if (maxLine > 0 && index > maxLine)
        displayIndex = maxLine;
    else if (index < 0)
        displayIndex = 0;
    else
        displayIndex = index;
}

void GcodeRenderer::draw(const glm::mat4 &view, const glm::mat4 &projection)
{
    if (!glReady() || !programValid())
        return;
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), offset);
    ShaderProgram &program = *shaderProgram;
    program.use();
    program.setMat4("model", model);
    program.setMat4("view", view);
    program.setMat4("projection", projection);
    program.setVec3("objectColor", glm::vec3(1.0f, 0.5f, 0.2f));
    program.setInt("displayIndex", displayIndex);
    program.setFloat("vertex_type_display", float(vertexTypeMask));
    program.setInt("hideFastMoves", hideFastMoves);
    program.setInt("axisBillboardEnabled", 1);
    // The first two columns of the inverse view are the camera's right and up directions in world
    // space, which billboards need to face the viewer.
    const glm::mat4 inverseView = glm::inverse(view);
    program.setVec3("cameraRight", glm::normalize(glm::vec3(inverseView[0])));
    program.setVec3("cameraUp", glm::normalize(glm::vec3(inverseView[1])));
    program.setVec3Array("axisLabelAnchors", axisLabelAnchors.data(), 3);
    program.setInt("edlEnabled", edlEnabled);
    program.setFloat("edlStrength", edlStrength);
    program.setFloat("edlRadius", edlRadius);

    glBindVertexArray(lineVao);
    // Culling affects only the arrow triangles, as lines have no faces. It is left disabled at the
    // end, whatever its state was on entry.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (vertexCount > 0)
        glDrawArrays(GL_LINES, 0, vertexCount);
    if (showAxes && axisVao != 0 && !axisIndices.empty()) {
        glBindVertexArray(axisVao);
        glDrawElements(GL_TRIANGLES, GLsizei(axisIndices.size()), GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
}
