/*
 * Draws line segments as flat quads: the geometry stage turns each segment into a four-vertex
 * strip, and the fragment stage applies colour, texture and dashes. A draw needs bind() before
 * setupVertexAttributes(), because bind() records the camera that the dash distances are then set
 * up with. A display state shows only from the next bind(), which uploads the width and dash
 * fields that applyState() filled.
 */
#include "MeshBasicLineMaterial.h"

#include "Geometry.h"
#include "MeshBasicMaterial.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../core/Texture.h"
#include "internal/DashDistances.h"
#include "internal/Gl.h"
#include "internal/ShaderChunks.h"

using namespace fenrik::render::internal;

namespace {

const char *const kLineVertex = R"(#version 330 core
in vec3 position;
in vec3 normal;
in vec2 uv;
in float distance;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out VS_OUT {
    vec3 fg_pos;
    vec3 fg_normal;
    vec2 fg_uv;
    float dist;
} vs_out;
void main()
{
    vec4 world = model * vec4(position, 1.0);
    vs_out.fg_pos = (view * world).xyz;
    vs_out.fg_normal = normal;
    vs_out.fg_uv = uv;
    vs_out.dist = distance;
    gl_Position = projection * (view * world);
}
)";

// Half the width goes to each side: at a line_width of 1.2 the offset is 1.2 * 0.5 * 0.002 =
// 0.0012, so the quad is 0.0024 across in clip units. The offset has zero z and w, so widening
// leaves the depth alone. The strip needs its corners in zigzag order (start+, start-, end+,
// end-); going round the outline instead would twist the quad.
const char *const kLineGeometry = R"(#version 330 core
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform float line_width;
in VS_OUT {
    vec3 fg_pos;
    vec3 fg_normal;
    vec2 fg_uv;
    float dist;
} gs_in[];
out GS_OUT {
    vec3 fg_pos;
    vec3 fg_normal;
    vec2 fg_uv;
    float dist;
} gs_out;
void emit(int i, vec4 offset)
{
    gs_out.fg_pos = gs_in[i].fg_pos;
    gs_out.fg_normal = gs_in[i].fg_normal;
    gs_out.fg_uv = gs_in[i].fg_uv;
    gs_out.dist = gs_in[i].dist;
    gl_Position = gl_in[i].gl_Position + offset;
    EmitVertex();
}
void main()
{
    vec3 dir = normalize(gl_in[1].gl_Position.xyz - gl_in[0].gl_Position.xyz);
    vec3 side = normalize(vec3(dir.y, -dir.x, 0.0));
    vec4 offset = vec4(side * line_width * 0.5 * 0.002, 0.0);
    emit(0, offset);
    emit(0, -offset);
    emit(1, offset);
    emit(1, -offset);
    EndPrimitive();
}
)";

// The GS_OUT block has to match the geometry stage's block member for member, or the program does
// not link. The dash chunk stands before main() because GLSL needs a function declared before its
// call.
std::string lineFragment()
{
    return std::string(R"(#version 330 core
in GS_OUT {
    vec3 fg_pos;
    vec3 fg_normal;
    vec2 fg_uv;
    float dist;
} fs_in;
uniform vec3 diffuse;
uniform int use_tex;
uniform sampler2D diffuse_map;
uniform int u_dotted;
uniform float u_dashSize;
uniform float u_gapSize;
out vec4 color;
)") + kDashFunction + R"(
void main()
{
    vec4 c = vec4(diffuse, 1.0);
    if (use_tex > 0) {
        vec4 t = texture(diffuse_map, fs_in.fg_uv);
        if (t.a < 0.0001)
            discard;
        c *= t;
    }
    if (u_dotted > 0)
        applyDash(fs_in.dist, u_dashSize, u_gapSize);
    color = c;
}
)";
}

} // namespace

MeshBasicLineMaterial::MeshBasicLineMaterial(const glm::vec3 &c, const std::string &path,
                                             bool deferBuild)
    : texturePath(path), dashes(std::make_unique<DashDistances>())
{
    name = "MeshBasicLineMaterial";
    color = baseColor = c;
    // A virtual call in a constructor runs this class's version, never a subclass's override, so a
    // subclass with its own shaders passes deferBuild and builds them in its own constructor.
    if (!deferBuild)
        buildProgram();
}

// ownTexture and textureTried are left at their defaults, so a copy with a texturePath loads its
// own texture at its first bind.
MeshBasicLineMaterial::MeshBasicLineMaterial(const MeshBasicLineMaterial &other)
    : Material(other), lastCamera(other.lastCamera), lineWidth(other.lineWidth),
      dotted(other.dotted), noDepthTest(other.noDepthTest), dashSize(other.dashSize),
      gapSize(other.gapSize), texturePath(other.texturePath),
      dashes(std::make_unique<DashDistances>(*other.dashes))
{
}

MeshBasicLineMaterial::~MeshBasicLineMaterial() = default;

void MeshBasicLineMaterial::buildProgram()
{
    // One program for every line material of a context: a board's tens of thousands of loop
    // meshes compiled one each took gigabytes on a software GL. The uniforms are set at bind.
    shaderProgram.reset(ShaderProgram::createShared(kLineVertex, lineFragment(), kLineGeometry));
}

Material *MeshBasicLineMaterial::clone() const
{
    auto *copy = new MeshBasicLineMaterial(*this);
    copy->buildProgram();
    return copy;
}

void MeshBasicLineMaterial::applyState(int state)
{
    Material::applyState(state);
    const DashState s = dashStateFor(state);
    lineWidth = s.lineWidth;
    dotted = s.dotted;
    dashSize = s.dashSize;
    gapSize = 5.0f;
}

void MeshBasicLineMaterial::ensureTexture()
{
    if (textureTried || texturePath.empty())
        return;
    // Set before the load, so that a file that fails to load is not tried again at each bind.
    textureTried = true;
    ownTexture.reset(TextureManager::instance()->loadTexture(texturePath, false));
}

void MeshBasicLineMaterial::bind(Camera *camera)
{
    lastCamera = camera;
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    ensureTexture();
    glLineWidth(lineWidth);
    shaderProgram->use();
    setCameraUniforms(camera);
    shaderProgram->setVec3("eyedir", camera->target - camera->eye);
    shaderProgram->setFloat("line_width", lineWidth);
    setTextureAndDashUniforms(camera, ownTexture.get(), dotted, dashSize, gapSize);
}

void MeshBasicLineMaterial::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    bindDashedGeometry(geometry, dotted, *dashes, lastCamera);
}
