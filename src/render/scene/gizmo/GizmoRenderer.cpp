/*
 * Uploads the line and triangle vertices gathered in the shared gizmo context and draws them with
 * one vertex-colour shader. InitRenderer has to build the program and both batches under a current
 * GL context before Flush can draw. Flush empties both batches on every path, so the handles must
 * be pushed again before the next one. Their vertices are already in world space, which is why the
 * model matrix is identity and the camera alone supplies view and projection.
 */
#include "TransformGizmo.h"

#include "../../core/Camera.h"
#include "../../core/ShaderProgram.h"
#include "../../internal/GizmoContext.h"
#include "../../internal/Gl.h"

#include <glm/gtc/matrix_transform.hpp>

namespace TransformGizmo {

using fenrik::render::internal::gizmo;
using fenrik::render::internal::GizmoVertex;
using fenrik::render::internal::glReady;
using fenrik::render::internal::VertexBatch;

namespace {

constexpr const char *kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec4 a_Color;
uniform mat4 u_View;
uniform mat4 u_Projection;
uniform mat4 u_Model;
out vec4 v_Color;
void main()
{
    v_Color = a_Color;
    gl_Position = u_Projection * (u_View * (u_Model * vec4(a_Position, 1.0)));
}
)";

constexpr const char *kFragment = R"(#version 330 core
in vec4 v_Color;
layout(location = 0) out vec4 color;
void main()
{
    color = v_Color;
}
)";

// The attribute pointers latch whichever buffer is bound to GL_ARRAY_BUFFER at the time, so the
// batch's buffer and vertex array must both be bound first.
void setAttributes()
{
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GizmoVertex), nullptr);
    glEnableVertexAttribArray(0);
    // Colour starts at byte 12, after the three 4-byte floats of the position.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GizmoVertex),
                          reinterpret_cast<const void *>(12));
    glEnableVertexAttribArray(1);
}

void createBatch(VertexBatch &batch)
{
    glGenVertexArrays(1, &batch.vao);
    glBindVertexArray(batch.vao);
    glGenBuffers(1, &batch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    // Buffer storage and the vertex vector are both sized to the capacity; push refuses vertices
    // beyond it, so the vector does not grow past this reserve.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.capacity * sizeof(GizmoVertex)),
                 nullptr, GL_DYNAMIC_DRAW);
    batch.vertices.reserve(batch.capacity);
    setAttributes();
    glBindVertexArray(0);
}

void drawBatch(VertexBatch &batch, GLenum mode)
{
    glBindVertexArray(batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    setAttributes();
    // Respecifying the whole store each draw lets the driver hand out fresh memory instead of
    // waiting for a draw that still reads the old data.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(GizmoVertex)),
                 batch.vertices.data(), GL_DYNAMIC_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(batch.vertices.size()));
}

} // namespace

void InitRenderer()
{
    if (!glReady())
        return;
    auto &g = gizmo();
    createBatch(g.lines);
    createBatch(g.triangles);
    g.program.reset(ShaderProgram::create(kVertex, kFragment, std::string()));
}

void ShutdownRenderer()
{
    auto &g = gizmo();
    g.program.reset();
    g.lines.vertices.clear();
    g.triangles.vertices.clear();
    // The GL objects go with the context.
    g.lines.buffer = g.lines.vao = 0;
    g.triangles.buffer = g.triangles.vao = 0;
}

void Flush(const Camera &camera)
{
    auto &g = gizmo();
    const bool drawable = glReady() && g.program && g.program->isValid() && g.lines.vao &&
                          g.triangles.vao &&
                          !(g.lines.vertices.empty() && g.triangles.vertices.empty());
    // The vertices have to go even when nothing can be drawn, or handles from undrawn frames would
    // pile up to the capacity and appear later at stale positions.
    if (!drawable) {
        g.lines.vertices.clear();
        g.triangles.vertices.clear();
        return;
    }
    const GLboolean depthOn = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blendOn = glIsEnabled(GL_BLEND);
    const GLboolean cullOn = glIsEnabled(GL_CULL_FACE);
    // GL_POLYGON_MODE may return two values, front and back, so it needs room for both.
    GLint program = 0, vao = 0, arrayBuffer = 0, polygon[2] = {GL_FILL, GL_FILL};
    GLint srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0, eqRgb = 0, eqAlpha = 0;
    GLfloat lineWidth = 1.0f;
    GLboolean depthMask = GL_TRUE;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eqAlpha);

    g.program->use();
    // Without the depth test the gizmo shows through any geometry in front of it, and without
    // culling the winding of its quads does not matter.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE as source factor so that an opaque target stays opaque: a 0.5 alpha fill
    // over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const glm::mat4 view = glm::lookAt(camera.eye, camera.target, camera.up);
    auto uniforms = [&] {
        g.program->setMat4("u_View", view);
        g.program->setMat4("u_Projection", camera.projectionMatrix());
        g.program->setMat4("u_Model", glm::mat4(1.0f));
    };
    // With no depth test the later draw wins, so lines go after triangles to stay visible on top
    // of them.
    if (!g.triangles.vertices.empty()) {
        uniforms();
        drawBatch(g.triangles, GL_TRIANGLES);
    }
    if (!g.lines.vertices.empty()) {
        // Core profiles may refuse wide lines; the thick handles are quads.
        glLineWidth(1.0f);
        uniforms();
        drawBatch(g.lines, GL_LINES);
    }
    g.lines.vertices.clear();
    g.triangles.vertices.clear();

    glLineWidth(lineWidth);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygon[0]));
    glDepthMask(depthMask);
    glBlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb),
                        static_cast<GLenum>(srcAlpha), static_cast<GLenum>(dstAlpha));
    glBlendEquationSeparate(static_cast<GLenum>(eqRgb), static_cast<GLenum>(eqAlpha));
    blendOn ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    cullOn ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    depthOn ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    // The array buffer binding is not part of the vertex array's state, so it is put back
    // separately.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindVertexArray(static_cast<GLuint>(vao));
    glUseProgram(static_cast<GLuint>(program));
}

} // namespace TransformGizmo
