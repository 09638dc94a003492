/*
 * Shades a surface from up to four point lights plus a small ambient term. The vertex stage passes
 * on world position and normal, and the fragment stage sums the lights, compresses the range and
 * applies gamma. The stock clip chunks are spliced into both stages and supply the opacity
 * multiplier. buildProgram() has to succeed before bind() can upload the camera, the surface
 * values and the lights.
 */
#include "PBRMaterial.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/ShaderChunks.h"

#include <string>

using namespace fenrik::render::internal;

namespace {

// Must match the array sizes and the loop bound of 4 written out in the fragment shader.
constexpr int kLights = 4;

// The normal goes through mat3(model), which keeps its direction under rotation and uniform scale;
// the fragment stage normalizes away the length. stock_local_pos and stockLocal() come from the
// spliced chunk, so that has to stand before main().
const std::string kPbrVertex = std::string(R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec3 worldPosition;
out vec3 worldNormal;
)") + kStockClipVertex + R"(
void main()
{
    vec4 world = model * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(model) * normal;
    stock_local_pos = stockLocal(world);
    gl_Position = projection * (view * world);
}
)";

// F0 blends from 0.04 for a non-metal to the albedo for a metal. The 0.001 in the specular divisor
// keeps it above zero when the view or light grazes the surface or lies behind it. Light falls off
// with the distance, not its square: 3000 at distance 100 leaves 30. The last steps map a sum of 1
// to 0.5, then to about 0.73 after gamma.
const std::string kPbrFragment = std::string(R"(
in vec3 worldPosition;
in vec3 worldNormal;
uniform float metallic;
uniform float roughness;
uniform vec3 albedo;
uniform float ao;
uniform vec3 lightPositions[4];
uniform vec3 lightColors[4];
uniform vec3 camPos;
out vec4 FragColor;
)") + kStockClipFragment + R"(
const float PI = 3.14159265359;
float distributionGGX(vec3 N, vec3 H, float r)
{
    float a = r * r;
    float a2 = a * a;
    float nh = max(dot(N, H), 0.0);
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}
float schlickGGX(float x, float r)
{
    float k = (r + 1.0) * (r + 1.0) / 8.0;
    return x / (x * (1.0 - k) + k);
}
void main()
{
    vec3 N = normalize(worldNormal);
    vec3 V = normalize(camPos - worldPosition);
    vec3 F0 = mix(vec3(0.04), albedo, metallic);
    vec3 Lo = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        vec3 L = normalize(lightPositions[i] - worldPosition);
        vec3 H = normalize(V + L);
        float distance = length(lightPositions[i] - worldPosition);
        vec3 radiance = lightColors[i] / distance;
        float NdotV = max(dot(N, V), 0.0);
        float NdotL = max(dot(N, L), 0.0);
        float D = distributionGGX(N, H, roughness);
        float G = schlickGGX(NdotV, roughness) * schlickGGX(NdotL, roughness);
        vec3 F = F0 + (1.0 - F0) * pow(clamp(1.0 - max(dot(H, V), 0.0), 0.0, 1.0), 5.0);
        vec3 specular = D * G * F / (4.0 * NdotV * NdotL + 0.001);
        vec3 kD = (vec3(1.0) - F) * (1.0 - metallic);
        Lo += (kD * albedo / PI + specular) * radiance * NdotL;
    }
    vec3 c = 0.03 * albedo * ao + Lo;
    c = c / (c + vec3(1.0));
    c = pow(c, vec3(1.0 / 2.2));
    FragColor = vec4(c, stockOpacityMultiplier());
}
)";

} // namespace

PBRMaterial::PBRMaterial()
{
    buildProgram();
}

void PBRMaterial::buildProgram()
{
    createProgram(kPbrVertex, kPbrFragment);
}

void PBRMaterial::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    shaderProgram->use();
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    shaderProgram->setVec3("camPos", camera->eye);
    shaderProgram->setVec3("albedo", color);
    shaderProgram->setFloat("roughness", roughness);
    shaderProgram->setFloat("metallic", metallic);
    shaderProgram->setFloat("ao", ao);
    // Position and colour are paired by index, so the shorter list sets the limit: six positions
    // with three colours upload three lights. Entries past the fourth are ignored, and array slots
    // not reached here are not written.
    for (int i = 0; i < kLights && i < static_cast<int>(lightPositions.size()) &&
                    i < static_cast<int>(lightColors.size());
         ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        // The joined string is a temporary that lives until the call returns, so c_str() stays
        // valid for the lookup.
        shaderProgram->setVec3(("lightPositions" + index).c_str(),
                               lightPositions[static_cast<std::size_t>(i)]);
        shaderProgram->setVec3(("lightColors" + index).c_str(),
                               lightColors[static_cast<std::size_t>(i)]);
    }
}

Material *PBRMaterial::clone() const
{
    auto *copy = new PBRMaterial(*this);
    copy->buildProgram();
    return copy;
}
