/*
 * Draws lines in one flat colour at the GL's own line width, optionally broken into dashes
 * measured on screen. buildProgram makes the program from the two shader strings, and bind then
 * loads the camera matrices, the colour and the dash settings for a draw. bind leaves the model
 * matrix unset, so that has to be supplied separately before drawing.
 */
#include "internal/MeshLineMaterial.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Gl.h"
#include "internal/ShaderChunks.h"

using namespace fenrik::render::internal;

namespace {

const char *const kMeshLineMaterialVertex = R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec3 vertPos;
flat out vec3 startPos;
out vec4 worldpos;
void main()
{
    gl_Position = projection * (view * (model * vec4(position, 1.0)));
    vertPos = gl_Position.xyz / gl_Position.w;
    startPos = vertPos;
    worldpos = model * vec4(position, 1.0);
}
)";

// The NDC difference times half the resolution is a length in pixels: 0.5 across a view 800 pixels
// wide gives 0.5 * 800 / 2 = 200. startPos is flat, so it holds one end of the segment and the
// dash pattern starts anew with each segment.
const std::string kMeshLineMaterialFragment = std::string(R"(
in vec3 vertPos;
flat in vec3 startPos;
in vec4 worldpos;
uniform vec3 diffuse;
uniform vec2 u_resolution;
uniform float u_dashSize;
uniform float u_gapSize;
uniform int u_dotted;
out vec4 color;
)") + kDashFunction + R"(
void main()
{
    if (u_dotted > 0)
        applyDash(length((vertPos.xy - startPos.xy) * u_resolution / 2.0), u_dashSize, u_gapSize);
    color = vec4(diffuse, 1.0);
}
)";

} // namespace

MeshLineMaterial::MeshLineMaterial(const glm::vec3 &c, float width)
    : lineWidth(width), lineColor(c)
{
    color = c;
    buildProgram();
    name = "MeshLineMaterial";
    if (glReady())
        glLineWidth(width);
}

void MeshLineMaterial::buildProgram()
{
    createSharedProgram(kMeshLineMaterialVertex, kMeshLineMaterialFragment);
}

void MeshLineMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    // Line width is context state, not part of the program, so another draw may have changed it
    // since the constructor set it.
    glLineWidth(lineWidth);
    shaderProgram->use();
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    shaderProgram->setVec3("view_dir", camera->target - camera->eye);
    shaderProgram->setVec3("diffuse", color);
    shaderProgram->setInt("u_dotted", dotted ? 1 : 0);
    if (dotted) {
        shaderProgram->setVec2("u_resolution", glm::vec2(camera->width, camera->height));
        shaderProgram->setFloat("u_dashSize", dashSize);
        shaderProgram->setFloat("u_gapSize", gapSize);
    }
}

Material *MeshLineMaterial::clone() const
{
    auto *copy = new MeshLineMaterial(*this);
    copy->buildProgram();
    return copy;
}
