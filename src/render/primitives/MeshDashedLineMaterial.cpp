/*
 * Draws a line list with one program that cuts dashes from a distance given for each vertex.
 * bind() comes first: it makes the program current, sends the camera and dash settings and keeps
 * the camera, which setupVertexAttributes() then hands to the DashDistances object when the
 * distances are bound beside the geometry's own attributes. The distances belong to the material
 * and not to the geometry, so a copy gets a DashDistances of its own.
 */
#include "internal/MeshDashedLineMaterial.h"

#include "Geometry.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/DashDistances.h"
#include "internal/Gl.h"
#include "internal/ShaderChunks.h"

using namespace fenrik::render::internal;

namespace {

constexpr unsigned int kInitialDistanceBytes = 10000;

const char *const kMeshDashedLineMaterialVertex = R"(
in vec3 position;
in vec3 normal;
in float distance;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out float fg_distance;
void main()
{
    gl_Position = projection * (view * (model * vec4(position, 1.0)));
    fg_distance = distance;
}
)";

// The dash chunk is spliced in between the declarations and main(), because GLSL needs applyDash
// declared before it is called.
const std::string kMeshDashedLineMaterialFragment = std::string(R"(
in float fg_distance;
uniform vec3 diffuse;
uniform float u_dashSize;
uniform float u_gapSize;
out vec4 color;
)") + kDashFunction + R"(
void main()
{
    applyDash(fg_distance, u_dashSize, u_gapSize);
    color = vec4(diffuse, 1.0);
}
)";

} // namespace

MeshDashedLineMaterial::MeshDashedLineMaterial() : dashes(std::make_unique<DashDistances>())
{
    buildProgram();
    name = "MeshDashedLineMaterial";
    dashes->reserve(kInitialDistanceBytes);
}

// dashSizesSent is not taken from the source: it tells what a program has received, and the copy
// gets its program from clone().
MeshDashedLineMaterial::MeshDashedLineMaterial(const MeshDashedLineMaterial &other)
    : Material(other), lastCamera(other.lastCamera), lineWidth(other.lineWidth),
      auxLineColor1(other.auxLineColor1), auxLineColor2(other.auxLineColor2),
      auxLineFlag(other.auxLineFlag), dotted(other.dotted), dashSize(other.dashSize),
      gapSize(other.gapSize), dashes(std::make_unique<DashDistances>(*other.dashes))
{
    dashes->reserve(other.dashes->capacity);
}

MeshDashedLineMaterial::~MeshDashedLineMaterial() = default;

void MeshDashedLineMaterial::buildProgram()
{
    createProgram(kMeshDashedLineMaterialVertex, kMeshDashedLineMaterialFragment);
}

void MeshDashedLineMaterial::bind(Camera *camera)
{
    lastCamera = camera;
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    glLineWidth(lineWidth);
    shaderProgram->use();
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    shaderProgram->setVec3("eyedir", camera->target - camera->eye);
    shaderProgram->setVec3("diffuse", useColor ? color : glm::vec3(1.0f));
    shaderProgram->setInt("u_dotted", dotted ? 1 : 0);
    if (dotted) {
        shaderProgram->setVec2("u_resolution", glm::vec2(camera->width, camera->height));
        shaderProgram->setFloat("u_dashSize", dashSize);
        shaderProgram->setFloat("u_gapSize", gapSize);
    } else if (!dashSizesSent) {
        // Never dotted yet: both sizes 0, the line is solid.
        shaderProgram->setFloat("u_dashSize", 0.0f);
        shaderProgram->setFloat("u_gapSize", 0.0f);
    }
    dashSizesSent = dashSizesSent || dotted;
}

void MeshDashedLineMaterial::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    bindGeometryAttributes(geometry, true);
    dashes->bind(*shaderProgram, geometry->position.values, lastCamera);
    // The element buffer binding is recorded in the vertex array bound at this moment, so the
    // caller must have bound the geometry's vertex array before this call for glDrawElements to
    // find these indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry->indexBuffer);
}

Material *MeshDashedLineMaterial::clone() const
{
    // The copy constructor builds no program, so it is built here. The caller owns the result.
    auto *copy = new MeshDashedLineMaterial(*this);
    copy->buildProgram();
    return copy;
}
