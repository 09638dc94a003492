/*
 * Draws toolpath lines either in their vertex colours or in one flat colour. applyState only
 * changes members; bind copies them into uniforms, so a new state shows at the next bind. Nothing
 * is drawn or set up until the program is ready.
 */
#include "GCodeMaterial.h"

#include "Geometry.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Gl.h"
#include "internal/VertexColorProgram.h"

using namespace fenrik::render::internal;

namespace {

// The slow-move filter keeps colours within 0.01 of pure blue: (0, 0, 0.995) is 0.005 away and
// stays, red is about 1.41 away and is discarded. It is tested only in the vertex colour branch.
const char *const kGCodeMaterialFragment = R"(
in vec3 fg_color;
uniform int use_vertex_color;
uniform int show_only_slow_move;
uniform vec3 diffuse;
out vec4 color;
void main()
{
    if (use_vertex_color > 0) {
        if (show_only_slow_move > 0 && distance(fg_color, vec3(0.0, 0.0, 1.0)) > 0.01)
            discard;
        color = vec4(fg_color, 1.0);
    } else {
        color = vec4(diffuse, 1.0);
    }
}
)";

} // namespace

GCodeMaterial::GCodeMaterial()
{
    buildProgram();
    name = "GCodeMaterial";
}

void GCodeMaterial::buildProgram()
{
    // Shared by every toolpath mesh of a context (a board's isolation makes tens of
    // thousands); the uniforms are all set at bind.
    createSharedProgram(kVertexColorVertex, kGCodeMaterialFragment);
}

void GCodeMaterial::applyState(int state)
{
    // While dimmed, every move is drawn even with showOnlySlowMove set, because the flat colour
    // branch skips that filter.
    if (state < 0) {
        color = dimColor;
        useVertexColor = false;
    } else {
        color = baseColor;
        useVertexColor = true;
    }
}

void GCodeMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    glLineWidth(2.0f);
    shaderProgram->use();
    setCameraUniforms(camera);
    shaderProgram->setVec3("diffuse", color);
    shaderProgram->setInt("use_vertex_color", useVertexColor ? 1 : 0);
    shaderProgram->setInt("show_only_slow_move", showOnlySlowMove ? 1 : 0);
}

void GCodeMaterial::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    bindColorAttribute(geometry);
    Material::setupVertexAttributes(geometry);
}

Material *GCodeMaterial::clone() const
{
    auto *copy = new GCodeMaterial(*this);
    copy->buildProgram();
    return copy;
}
