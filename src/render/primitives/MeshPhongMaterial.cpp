/*
 * Lights a surface per pixel from one point light with ambient, diffuse and specular terms. The
 * vertex shader hands on the world-space position and normal, and the fragment shader works out
 * the lighting from them. This class only builds and clones the program, so the matrices, view
 * position and diffuse colour have to be set from outside it.
 */
#include "MeshPhongMaterial.h"

#include "internal/ShaderChunks.h"

using namespace fenrik::render::internal;

namespace {

const char *const kPhongVertex = R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform mat3 normal_matrix;
out vec3 fragPosition;
out vec3 fragNormal;
void main()
{
    vec4 world = model * vec4(position, 1.0);
    fragPosition = world.xyz;
    fragNormal = normal_matrix * normal;
    gl_Position = projection * (view * world);
}
)";

// Interpolation can shorten a normal, hence the normalize. With white light, a face turned away
// gets no diffuse term and keeps the 0.1 ambient, while one facing the light squarely with diffuse
// 0.6 reaches 0.7 before the specular and derivative terms. The highlight is narrow: a dot(R, V)
// of 0.9 ends as about 0.034, halved to 0.017.
const std::string kPhongFragment = std::string(R"(
in vec3 fragPosition;
in vec3 fragNormal;
uniform vec3 view_pos;
uniform vec3 diffuse;
uniform vec3 light_pos = vec3(2000.0, 2000.0, 2000.0);
uniform vec3 light_color = vec3(1.0, 1.0, 1.0);
uniform vec3 object_color = vec3(1.0, 1.0, 1.0);
out vec4 color;
)") + kStockClipWorldFragment + R"(
void main()
{
    vec3 N = normalize(fragNormal);
    vec3 ambient = 0.1 * light_color;
    vec3 L = normalize(light_pos - fragPosition);
    vec3 diffuseTerm = max(dot(N, L), 0.0) * light_color * diffuse;
    vec3 V = normalize(view_pos - fragPosition);
    vec3 R = reflect(-L, N);
    // The 32nd power by squaring: a software GL's pow is a log and an exponential per pixel.
    float s = max(dot(R, V), 0.0);
    s *= s;
    s *= s;
    s *= s;
    s *= s;
    s *= s;
    vec3 specular = 0.5 * s * light_color;
    vec3 result = (ambient + diffuseTerm + specular) * object_color;
    result += (dFdx(result) + dFdy(result)) * 0.5;
    result += abs(dFdx(result) + dFdy(result)) * 0.5;
    color = vec4(result, stockOpacityMultiplier(fragPosition));
}
)";

} // namespace

MeshPhongMaterial::MeshPhongMaterial()
{
    buildProgram();
    name = "MeshPhongMaterial";
}

void MeshPhongMaterial::buildProgram()
{
    createProgram(kPhongVertex, kPhongFragment);
}

Material *MeshPhongMaterial::clone() const
{
    auto *copy = new MeshPhongMaterial(*this);
    copy->buildProgram();
    return copy;
}
