/*
 * Renders objects or faces in colours that encode an id, so that a pixel read back tells what was
 * drawn there. The shader and pickIdColor() must keep the same byte order.
 */
#include "internal/PickMaterial.h"

namespace {

const char *const kPickMaterialVertex = R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
in float face_id;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
flat out float faceId;
void main()
{
    faceId = face_id;
    gl_Position = projection * (view * (model * vec4(position, 1.0)));
}
)";

// A face_id of 0 falls back to the diffuse colour. Otherwise a base of 100 and face 3 give id 103.
const char *const kPickMaterialFragment = R"(
flat in float faceId;
uniform vec3 diffuse;
uniform int u_use_face_id;
uniform int u_base_idx;
out vec4 color;
void main()
{
    if (u_use_face_id > 0 && faceId > 0.0) {
        int id = u_base_idx + int(faceId);
        color = vec4(float(id & 0xFF) / 255.0, float((id >> 8) & 0xFF) / 255.0,
                     float((id >> 16) & 0xFF) / 255.0, 1.0);
    } else {
        color = vec4(diffuse, 1.0);
    }
}
)";

} // namespace

// The low byte goes to red: 0x012345 gives 0x45, 0x23, 0x01. Bits above the 24th are dropped.
glm::vec3 pickIdColor(unsigned int id)
{
    return glm::vec3(static_cast<float>(id & 0xFFu) / 255.0f,
                     static_cast<float>((id >> 8) & 0xFFu) / 255.0f,
                     static_cast<float>((id >> 16) & 0xFFu) / 255.0f);
}

PickMaterial::PickMaterial()
{
    buildProgram();
    name = "PickMaterial";
}

void PickMaterial::buildProgram()
{
    createProgram(kPickMaterialVertex, kPickMaterialFragment);
}

Material *PickMaterial::clone() const
{
    auto *copy = new PickMaterial(*this);
    copy->buildProgram();
    return copy;
}
