/*
 * Draws step boundaries as GL lines in one colour, pulled slightly towards the viewer and faded by
 * the stock clipping. The constructor builds the program from the two sources below, and bind sets
 * the line width, blending, depth state and uniforms before a draw. It does not restore the GL
 * state it changes.
 */
#include "internal/StepBoundaryMaterial.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Gl.h"
#include "internal/ShaderChunks.h"

#include <glm/mat4x4.hpp>

using namespace fenrik::render::internal;

namespace {

const std::string kStepBoundaryMaterialVertex = std::string(R"(
in vec3 position;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
)") + kStockClipVertex + R"(
void main()
{
    vec4 world = model * vec4(position, 1.0);
    stock_local_pos = stockLocal(world);
    vec4 p = projection * (view * world);
    p.z -= 0.0001;
    gl_Position = p;
}
)";

const std::string kStepBoundaryMaterialFragment = std::string(R"(
uniform vec3 diffuse;
uniform float opacity;
out vec4 color;
)") + kStockClipFragment + R"(
void main()
{
    color = vec4(diffuse, opacity * stockOpacityMultiplier());
}
)";

} // namespace

StepBoundaryMaterial::StepBoundaryMaterial(const glm::vec3 &c, float width)
    : lineWidth(width), boundaryColor(c)
{
    // Holds only until the first bind, which overwrites color with boundaryColor; to recolour the
    // lines, change boundaryColor.
    color = glm::vec3(38.0f, 39.0f, 38.0f) / 255.0f;
    buildProgram();
    name = "StepBoundaryMaterial";
}

void StepBoundaryMaterial::buildProgram()
{
    createSharedProgram(kStepBoundaryMaterialVertex, kStepBoundaryMaterialFragment);
}

void StepBoundaryMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera)
        return;
    glLineWidth(lineWidth);
    shaderProgram->use();
    color = boundaryColor;
    // Both branches set blending and the depth mask outright, since an earlier draw may have left
    // either value. Transparent lines write no depth, so they do not hide what is drawn after
    // them.
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_DEPTH_TEST);
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    // With the identity, positions count as world coordinates unless the model matrix is set again
    // after bind.
    shaderProgram->setMat4("model", glm::mat4(1.0f));
    shaderProgram->setFloat("opacity", opacity);
    shaderProgram->setVec3("diffuse", color);
}

Material *StepBoundaryMaterial::clone() const
{
    auto *copy = new StepBoundaryMaterial(*this);
    copy->buildProgram();
    return copy;
}
