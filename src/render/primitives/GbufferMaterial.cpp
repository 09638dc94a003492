/*
 * Writes view-space depth and an encoded view-space normal into two colour outputs. The vertex
 * shader passes each position on in stock-local and in view space: the first decides whether a
 * fragment is clipped, the second gives the depth and the side the normal must face. Each material
 * builds its own program, and a clone does so again.
 */
#include "internal/GbufferMaterial.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"

namespace {

const char *const kGbufferVertex = R"(#version 330
in vec3 position;
in vec3 normal;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
uniform mat3 view_normal_matrix;
uniform mat4 u_stock_world_to_local;
out vec3 stock_local_pos;
out vec3 viewPosition;
out vec3 viewNormal;
void main()
{
    vec4 world = model * vec4(position, 1.0);
    vec4 vp = view * world;
    stock_local_pos = (u_stock_world_to_local * world).xyz;
    viewPosition = vp.xyz;
    viewNormal = view_normal_matrix * normal;
    gl_Position = projection * vp;
}
)";

// Shape 0 is a box; any other value is a cylinder along x. The 0.0001 margin keeps fragments lying
// on the stock surface from being lost to rounding. The normal is turned towards the camera, which
// is the origin of view space. Octahedral encoding puts (0, 0, 1) at (0.5, 0.5) and (0, 0, -1) at
// (1, 1); signNotZero is needed because the built-in sign(0) is 0 and would put both at (0.5,
// 0.5).
const char *const kGbufferFragment = R"(#version 330
in vec3 stock_local_pos;
in vec3 viewPosition;
in vec3 viewNormal;
uniform int u_stock_clip_mode;
uniform int u_stock_shape;
uniform vec3 u_stock_half_size;
uniform float u_stock_radius;
layout(location = 0) out float out_depth;
layout(location = 1) out vec2 out_normal;
bool isInsideStock(vec3 p)
{
    vec3 h = u_stock_half_size + vec3(0.0001);
    if (u_stock_shape == 0)
        return abs(p.x) <= h.x && abs(p.y) <= h.y && abs(p.z) <= h.z;
    float r = u_stock_radius + 0.0001;
    return abs(p.x) <= h.x && p.y * p.y + p.z * p.z <= r * r;
}
vec2 signNotZero(vec2 v) { return vec2(v.x >= 0.0 ? 1.0 : -1.0, v.y >= 0.0 ? 1.0 : -1.0); }
vec2 encodeOctahedral(vec3 n)
{
    n /= abs(n.x) + abs(n.y) + abs(n.z);
    vec2 e = n.xy;
    if (n.z < 0.0)
        e = (1.0 - abs(n.yx)) * signNotZero(n.xy);
    return e * 0.5 + 0.5;
}
void main()
{
    if (u_stock_clip_mode == 1 && !isInsideStock(stock_local_pos))
        discard;
    vec3 n = normalize(viewNormal);
    if (dot(n, -viewPosition) < 0.0)
        n = -n;
    out_depth = viewPosition.z;
    out_normal = encodeOctahedral(n);
}
)";

} // namespace

GbufferMaterial::GbufferMaterial()
{
    buildProgram();
    name = "GbufferMaterial";
}

void GbufferMaterial::buildProgram()
{
    createProgram(kGbufferVertex, kGbufferFragment, std::string(), false);
}

void GbufferMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    shaderProgram->use();
    setCameraUniforms(camera);
    shaderProgram->setVec3("eyedir", camera->target - camera->eye);
    shaderProgram->setVec3("diffuse", color);
    shaderProgram->setInt("use_tex", 0);
}

Material *GbufferMaterial::clone() const
{
    auto *copy = new GbufferMaterial(*this);
    copy->buildProgram();
    return copy;
}
