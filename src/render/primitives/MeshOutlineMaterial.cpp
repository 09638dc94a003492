/*
 * Draws a mesh in one flat colour and alpha, shifted across the screen by a fixed offset; bind
 * reads the offset, colour and alpha from the fields each time, so they can change between draws
 * without a rebuild.
 */
#include "internal/MeshOutlineMaterial.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"

namespace {

// Scaling the offset by w cancels the perspective divide, so the shift is the same at every depth:
// 0.01 at w = 5 adds 0.05 and comes out as 0.01 again, 4 pixels on a view 800 pixels wide.
const char *const kMeshOutlineMaterialVertex = R"(
in vec3 position;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
uniform vec2 u_screen_offset;
void main()
{
    vec4 p = projection * (view * (model * vec4(position, 1.0)));
    p.xy += u_screen_offset * p.w;
    gl_Position = p;
}
)";

const char *const kMeshOutlineMaterialFragment = R"(
uniform vec3 u_outline_color;
uniform float u_outline_alpha;
out vec4 FragColor;
void main()
{
    FragColor = vec4(u_outline_color, u_outline_alpha);
}
)";

} // namespace

MeshOutlineMaterial::MeshOutlineMaterial()
{
    buildProgram();
}

void MeshOutlineMaterial::buildProgram()
{
    createProgram(kMeshOutlineMaterialVertex, kMeshOutlineMaterialFragment);
}

void MeshOutlineMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    shaderProgram->use();
    shaderProgram->setVec2("u_screen_offset", screenOffset);
    shaderProgram->setVec3("u_outline_color", outlineColor);
    shaderProgram->setFloat("u_outline_alpha", outlineAlpha);
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
}

Material *MeshOutlineMaterial::clone() const
{
    auto *copy = new MeshOutlineMaterial(*this);
    copy->buildProgram();
    return copy;
}
