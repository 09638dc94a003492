/*
 * Draws geometry in flat opaque white, with positions run through the model, view and projection
 * matrices.
 */
#include "internal/OutlineMaterial.h"

namespace {

const char *const kOutlineMaterialVertex = R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
void main()
{
    gl_Position = projection * (view * (model * vec4(position, 1.0)));
}
)";

const char *const kOutlineMaterialFragment = R"(
out vec4 color;
void main()
{
    color = vec4(1.0);
}
)";

} // namespace

OutlineMaterial::OutlineMaterial()
{
    buildProgram();
    name = "OutlineMaterial";
}

void OutlineMaterial::buildProgram()
{
    createProgram(kOutlineMaterialVertex, kOutlineMaterialFragment);
}

Material *OutlineMaterial::clone() const
{
    // Nothing here keeps the raw pointer, so the caller has to delete the copy.
    auto *copy = new OutlineMaterial(*this);
    copy->buildProgram();
    return copy;
}
