/*
 * Shades a surface in GLSL from a tinted matcap picture, a light at the viewer and a per-vertex
 * occlusion value that darkens the result. The constructor and clone both go through buildProgram,
 * which joins the two shader texts with the shared clipping chunks. On each bind the base material
 * sets its own uniforms first, then the occlusion strength is added.
 */
#include "internal/AOEnhancedMatcapMaterial.h"

#include "../core/ShaderProgram.h"
#include "../internal/ShaderChunks.h"

using fenrik::render::internal::kStockClipFragment;
using fenrik::render::internal::kStockClipVertex;

namespace {

const std::string kAoVertex = std::string(R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
in float ao;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec3 fg_normal;
out vec3 fg_pos;
out vec2 fg_uv;
out float fg_ao;
)") + kStockClipVertex + R"(
void main()
{
    vec4 world = model * vec4(position, 1.0);
    stock_local_pos = stockLocal(world);
    fg_normal = mat3(view) * (mat3(model) * normal);
    fg_pos = (view * world).xyz;
    fg_uv = uv;
    fg_ao = ao;
    gl_Position = projection * (view * world);
}
)";

const std::string kAoFragment = std::string(R"(
in vec3 fg_normal;
in vec3 fg_pos;
in vec2 fg_uv;
in float fg_ao;
uniform float opacity;
uniform vec3 diffuse;
uniform int use_tex;
uniform sampler2D diffuse_map;
uniform float ao_strength;
out vec4 FragColor;
)") + kStockClipFragment + R"(
void main()
{
    vec3 base = diffuse;
    if (use_tex != 0) {
        vec3 r = normalize(reflect(normalize(fg_pos), normalize(fg_normal)));
        r.z += 1.0;
        r = normalize(r);
        vec3 t = texture(diffuse_map, vec2(0.5) + 0.5 * r.xy).rgb;
        float g = 0.2126 * t.r + 0.7152 * t.g + 0.0722 * t.b;
        g = clamp(g * (2.51 * g + 0.03) / (g * (2.43 * g + 0.59) + 0.14), 0.0, 1.0);
        g = pow(g, 1.0 / 2.2);
        base = g * diffuse;
    }
    vec3 L = normalize(-fg_pos);
    float NdotL = max(dot(normalize(fg_normal), L), 0.0);
    vec3 lit = base * (0.60 + NdotL * 0.75);
    float a = clamp(fg_ao, 0.0, 1.0);
    float factor = clamp(1.0 - a * ao_strength, 0.0, 1.0);
    FragColor = vec4(lit * factor, opacity * stockOpacityMultiplier());
}
)";

} // namespace

AOEnhancedMatcapMaterial::AOEnhancedMatcapMaterial()
{
    // The qualified name fixes which buildProgram runs, as virtual dispatch does not reach derived
    // classes during construction.
    AOEnhancedMatcapMaterial::buildProgram();
    name = "AOEnhancedMatcapMaterial";
}

void AOEnhancedMatcapMaterial::buildProgram()
{
    createProgram(kAoVertex, kAoFragment);
}

void AOEnhancedMatcapMaterial::bind(Camera *camera)
{
    MatcapMaterial::bind(camera);
    // Without a ready program or a camera there is nothing to set the uniform on.
    if (programReady() && camera)
        shaderProgram->setFloat("ao_strength", aoStrength);
}

Material *AOEnhancedMatcapMaterial::clone() const
{
    auto *copy = new AOEnhancedMatcapMaterial(*this);
    // Copy construction does not run the default constructor, so the program has to be built here.
    copy->buildProgram();
    return copy;
}
