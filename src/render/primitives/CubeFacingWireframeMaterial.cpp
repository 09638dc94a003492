/*
 * Draws the outline of a triangulated box without the diagonals of its faces. The geometry stage
 * turns each triangle into a strip of its two shorter sides, and the fragment stage can drop
 * triangles by their orientation to the view. bind() sets the camera uniforms and the line width
 * but not the model matrix, which has to be set separately before drawing.
 */
#include "internal/CubeFacingWireframeMaterial.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Gl.h"

using namespace fenrik::render::internal;

namespace {

const char *const kCubeFacingWireframeMaterialVertex = R"(
in vec3 position;
in vec3 normal;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec4 vs_pos;
out vec3 vs_normal;
out vec3 vertPos;
flat out vec3 startPos;
void main()
{
    vs_pos = model * vec4(position, 1.0);
    gl_Position = projection * (view * vs_pos);
    vs_normal = normal;
    vertPos = gl_Position.xyz / gl_Position.w;
    startPos = vertPos;
}
)";

// Emitting three vertices draws two sides, and the order decides which one is left out. For side
// lengths a = 5, b = 4, c = 3 the order is 1, 2, 0, so the side from 0 to 1 is skipped: the
// diagonal of a rectangle's half. When the longest sides tie, the order stays 0, 1, 2.
const char *const kCubeFacingWireframeMaterialGeometry = R"(
layout(triangles) in;
layout(line_strip, max_vertices = 3) out;
in vec4 vs_pos[];
in vec3 vs_normal[];
in vec3 vertPos[];
flat in vec3 startPos[];
out vec3 gs_normal;
out vec4 gs_pos;
flat out vec3 gs_startPos;
out vec3 gs_vertPos;
out vec3 barycentric;
void main()
{
    vec3 p0 = vs_pos[0].xyz;
    vec3 p1 = vs_pos[1].xyz;
    vec3 p2 = vs_pos[2].xyz;
    vec3 N = cross(p0 - p1, p2 - p1);
    float a = length(p0 - p1);
    float b = length(p1 - p2);
    float c = length(p0 - p2);
    ivec3 order = ivec3(0, 1, 2);
    if (a > b && a > c)
        order = ivec3(1, 2, 0);
    else if (a < b && b > c)
        order = ivec3(2, 0, 1);
    vec3 bary[3] = vec3[3](vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0));
    for (int k = 0; k < 3; ++k) {
        int i = order[k];
        gl_Position = gl_in[i].gl_Position;
        gs_normal = N;
        gs_pos = vs_pos[i];
        gs_startPos = startPos[i];
        gs_vertPos = vertPos[i];
        barycentric = bary[k];
        EmitVertex();
    }
    EndPrimitive();
}
)";

// gs_normal is the reverse of the counterclockwise normal, so with outward winding the test picks
// triangles turned away from the eye. An edge shared with a kept triangle is still drawn by that
// one.
const char *const kCubeFacingWireframeMaterialFragment = R"(
in vec3 gs_normal;
in vec4 gs_pos;
flat in vec3 gs_startPos;
in vec3 gs_vertPos;
in vec3 barycentric;
uniform vec3 eyedir;
uniform int u_dotted;
out vec4 color;
void main()
{
    bool facing = dot(eyedir, gs_normal) < 0.0;
    if (facing && u_dotted > 0)
        discard;
    color = vec4(0.529, 0.529, 0.529, 1.0);
}
)";

} // namespace

CubeFacingWireframeMaterial::CubeFacingWireframeMaterial(const glm::vec3 &c, float width)
    : lineWidth(width), lineColor(c)
{
    color = c;
    buildProgram();
    name = "CubeFacingMaterial";
    // A material may be created before any context is current, when no GL call is possible.
    if (glReady())
        glLineWidth(lineWidth);
}

void CubeFacingWireframeMaterial::buildProgram()
{
    // The geometry stage is passed last, after the fragment stage.
    createProgram(kCubeFacingWireframeMaterialVertex, kCubeFacingWireframeMaterialFragment, kCubeFacingWireframeMaterialGeometry);
}

void CubeFacingWireframeMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    // Line width is context state, not part of the program, so another material may have changed
    // it since.
    glLineWidth(lineWidth);
    shaderProgram->use();
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    // The view direction is in world space, as are the positions from which the geometry stage
    // computes its normal.
    shaderProgram->setVec3("eyedir", camera->target - camera->eye);
    shaderProgram->setVec3("diffuse", useColor ? color : glm::vec3(1.0f));
    shaderProgram->setInt("u_dotted", facingDotted ? 1 : 0);
}

Material *CubeFacingWireframeMaterial::clone() const
{
    auto *copy = new CubeFacingWireframeMaterial(*this);
    copy->buildProgram();
    return copy;
}
