/*
 * Draws triangle meshes as white edge lines whose alpha fades with the distance from the edge. The
 * geometry stage gives each corner a barycentric coordinate and suppresses one edge per triangle;
 * the fragment stage turns the smallest coordinate into alpha. The constructor and clone() both
 * call buildProgram(), and bind() sets the camera matrices only once that program is ready.
 */
#include "internal/MeshWireframeMaterial.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Gl.h"

using namespace fenrik::render::internal;

namespace {

const char *const kMeshWireframeMaterialVertex = R"(
in vec3 position;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec4 vs_pos;
void main()
{
    vs_pos = model * vec4(position, 1.0);
    gl_Position = projection * (view * vs_pos);
}
)";

// Adding 1 to one coordinate at all three corners keeps it from being the smallest, so the edge
// opposite that corner is not drawn. The longest edge is picked, which hides the diagonal of a
// split rectangle: with a = 3, b = 4, c = 5, lift.y is set and edge p0-p2 vanishes. Ties for the
// longest edge end in the last branch too.
const char *const kMeshWireframeMaterialGeometry = R"(
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in vec4 vs_pos[];
out vec3 barycentric;
void main()
{
    vec3 p0 = vs_pos[0].xyz;
    vec3 p1 = vs_pos[1].xyz;
    vec3 p2 = vs_pos[2].xyz;
    float a = length(p0 - p1);
    float b = length(p1 - p2);
    float c = length(p0 - p2);
    vec3 lift = vec3(0.0);
    if (a > b && a > c)
        lift.z = 1.0;
    else if (a < b && b > c)
        lift.x = 1.0;
    else
        lift.y = 1.0;
    vec3 bary[3] = vec3[3](vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0));
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        barycentric = bary[i] + lift;
        EmitVertex();
    }
    EndPrimitive();
}
)";

// Front faces fade out at 1.3 * 9 = 11.7 times fwidth(d) from the edge. Back faces use a factor of
// 4 and a thickness that repeats 16 times per unit of barycentric coordinate, which breaks the
// line into dashes.
const char *const kMeshWireframeMaterialFragment = R"(
in vec3 barycentric;
out vec4 color;
void main()
{
    float thickness = 1.3;
    if (!gl_FrontFacing) {
        float s = max(barycentric.x, barycentric.y);
        float pattern = fract((s + 0.0625) * 16.0);
        float dp = fwidth(pattern);
        thickness = 1.0 - smoothstep(1.0 - 5.0 * dp, 1.0, pattern);
    }
    float d = min(min(barycentric.x, barycentric.y), barycentric.z);
    float delta = fwidth(d) * (gl_FrontFacing ? 9.0 : 4.0);
    float threshold = thickness * delta;
    float t = 1.0 - smoothstep(threshold - 2.0 * delta, threshold, d);
    color = vec4(1.0, 1.0, 1.0, t);
}
)";

} // namespace

MeshWireframeMaterial::MeshWireframeMaterial(const glm::vec3 &c, float width)
    : lineWidth(width), lineColor(c)
{
    color = c;
    buildProgram();
    name = "MeshLineMaterial";
    if (glReady())
        glLineWidth(lineWidth);
}

void MeshWireframeMaterial::buildProgram()
{
    createProgram(kMeshWireframeMaterialVertex, kMeshWireframeMaterialFragment, kMeshWireframeMaterialGeometry);
}

void MeshWireframeMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    // Line width is state of the GL context, not of the program, so it is set again at every bind.
    glLineWidth(lineWidth);
    shaderProgram->use();
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    shaderProgram->setVec3("diffuse", useColor ? color : glm::vec3(1.0f));
}

Material *MeshWireframeMaterial::clone() const
{
    auto *copy = new MeshWireframeMaterial(*this);
    copy->buildProgram();
    return copy;
}
