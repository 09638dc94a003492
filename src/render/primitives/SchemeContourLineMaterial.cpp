/*
 * Draws line segments at a constant pixel width by widening each into a screen-facing quad in the
 * geometry stage, which also moves it close to the near plane so it shows in front. The fragment
 * stage cuts the dashes and trims the edges. applyState() chooses width and dashes, and bind()
 * passes them on, so a state change shows at the next bind. applySchemeContourLineMaterial() puts
 * a material of this kind on each mesh in a list.
 */
#include "SchemeContourLineMaterial.h"

#include "Geometry.h"
#include "Mesh.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Gl.h"

#include <glm/gtc/matrix_transform.hpp>

#include <QColor>

namespace {

const char *const kVertex = R"(in vec3 position;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
void main()
{
    gl_Position = projection * (view * (model * vec4(position, 1.0)));
}
)";

// The quad is one pixel wider than the line; the fragment stage trims the extra half pixel on
// each side, so the edges are not left to the rasteriser's rounding.
const char *const kGeometry = R"(layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform vec2 u_resolution;
uniform float u_lineWidth;
uniform int u_runOnDashes;
noperspective out float g_lineDistance;
noperspective out float g_lineSide;
void emitAt(vec4 c, vec2 offset, float distance, float side)
{
    vec4 p = c;
    p.xy += offset * c.w;
    p.z = -0.9999 * c.w;
    gl_Position = p;
    g_lineDistance = distance;
    g_lineSide = side;
    EmitVertex();
}
void main()
{
    vec4 c0 = gl_in[0].gl_Position;
    vec4 c1 = gl_in[1].gl_Position;
    if (abs(c0.w) <= 0.000001 || abs(c1.w) <= 0.000001)
        return;
    vec2 resolution = max(u_resolution, vec2(1.0));
    vec2 delta = (c1.xy / c1.w - c0.xy / c0.w) * resolution;
    float len = length(delta);
    if (len <= 0.000001)
        return;
    vec2 normal = normalize(vec2(-delta.y, delta.x));
    float expanded = u_lineWidth + 1.0;
    vec2 offset = normal * expanded * 0.5 * 2.0 / resolution;
    // Run on, each segment's dash phase is its index times its own length (in pixels): on a
    // circle of equal segments the pattern runs on around it.
    float segment = u_runOnDashes > 0 ? len * 0.5 : len;
    float start = u_runOnDashes > 0 ? float(gl_PrimitiveIDIn) * segment : 0.0;
    emitAt(c0, -offset, start, -1.0);
    emitAt(c0, offset, start, 1.0);
    emitAt(c1, -offset, start + segment, -1.0);
    emitAt(c1, offset, start + segment, 1.0);
    EndPrimitive();
}
)";

// With dash 5 and gap 5, distance 12 is 0.2 into its pattern and drawn, while 17 is at 0.7 and
// cut. The distance is in pixels when dashes run on and in half pixels otherwise, since clip
// coordinates span 2 across the view. A width of 3 makes a quad 4 wide, of which the inner 0.75 on
// each side is kept.
const char *const kFragment = R"(uniform vec3 diffuse;
uniform float u_lineWidth;
uniform int u_dotted;
uniform float u_dashSize;
uniform float u_gapSize;
noperspective in float g_lineDistance;
noperspective in float g_lineSide;
out vec4 color;
void main()
{
    if (u_dotted > 0) {
        float pattern = u_dashSize + u_gapSize;
        if (pattern > 0.000001 && fract(g_lineDistance / pattern) > u_dashSize / pattern)
            discard;
    }
    float expanded = u_lineWidth + 1.0;
    if (abs(g_lineSide) > u_lineWidth / expanded)
        discard;
    color = vec4(diffuse, 1.0);
}
)";

struct LineState
{
    float width;
    bool dotted;
    float dash;
};

// State 4 has dashes of 15, which with the gap of 5 set in applyState() draws three quarters of
// the line. Unlisted states give a plain line of width 2.
LineState lineStateFor(int state)
{
    switch (state) {
    case 1:
        return {3.0f, false, 5.0f};
    case 2:
        return {2.0f, true, 5.0f};
    case 3:
        return {3.0f, true, 5.0f};
    case 4:
        return {4.0f, true, 15.0f};
    default:
        return {2.0f, false, 5.0f};
    }
}

} // namespace

SchemeContourLineMaterial::SchemeContourLineMaterial(const glm::vec3 &c)
{
    name = "SchemeContourLineMaterial";
    baseColor = color = c;
    // A virtual call in a constructor runs this class's version, so a subclass with its own
    // shaders must build them again in its own constructor.
    buildProgram();
}

void SchemeContourLineMaterial::buildProgram()
{
    createProgram(kVertex, kFragment, kGeometry);
}

Material *SchemeContourLineMaterial::clone() const
{
    auto *copy = new SchemeContourLineMaterial(baseColor);
    // The constructor set color to baseColor, so the current color has to be restored separately.
    copy->color = color;
    copy->lineWidth = lineWidth;
    copy->dotted = dotted;
    copy->dashSize = dashSize;
    copy->gapSize = gapSize;
    copy->runOnDashes = runOnDashes;
    return copy;
}

void SchemeContourLineMaterial::applyState(int state)
{
    gapSize = 5.0f;
    Material::applyState(state);
    // Written after the base class call, so these three values win over anything it sets. Negative
    // states get the same plain line as the default case.
    const LineState s = state < 0 ? LineState{2.0f, false, 5.0f} : lineStateFor(state);
    lineWidth = s.width;
    dotted = s.dotted;
    dashSize = s.dash;
}

void SchemeContourLineMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera)
        return;
    shaderProgram->use();
    // The view is computed from eye, target and up here rather than taken from viewMatrix().
    shaderProgram->setMat4("view", glm::lookAtRH(camera->eye, camera->target, camera->up));
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    // The shader converts pixels to clip space with this size, so it must match the viewport or
    // the line width is no longer in pixels.
    shaderProgram->setVec2("u_resolution", glm::vec2(camera->width, camera->height));
    shaderProgram->setFloat("u_lineWidth", lineWidth);
    shaderProgram->setInt("u_dotted", dotted ? 1 : 0);
    shaderProgram->setFloat("u_dashSize", dashSize);
    shaderProgram->setFloat("u_gapSize", gapSize);
    shaderProgram->setInt("u_runOnDashes", runOnDashes ? 1 : 0);
    shaderProgram->setVec3("diffuse", color);
}

void SchemeContourLineMaterial::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    // Uploads the positions on first use, when no GL buffer exists yet.
    if (geometry->position.buffer == 0)
        geometry->position.uploadBuffer(false);
    shaderProgram->bindAttributeBuffer("position", geometry->position.buffer, 3, GL_FLOAT, false, 0,
                                       0);
    // This binding is recorded in the vertex array object bound at the time, so the mesh's own
    // must be current.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry->indexBuffer);
}

// Gives each mesh a new material of its own, which needs a current GL context because the
// constructor builds a shader program. Null meshes are skipped.
void applySchemeContourLineMaterial(const std::vector<Mesh *> &meshes)
{
    const QColor c{QLatin1String(kSchemeContourColor)};
    const glm::vec3 colour(float(c.redF()), float(c.greenF()), float(c.blueF()));
    for (Mesh *mesh : meshes) {
        if (!mesh)
            continue;
        Material *previous = mesh->material;
        mesh->material = new SchemeContourLineMaterial(colour);
        // The new material is already in place, so the mesh does not point at the deleted one. A
        // material that is also savedMaterial is kept, since the mesh still refers to it.
        if (previous && previous != mesh->savedMaterial && meshOwnsMaterial(previous))
            delete previous;
    }
}
