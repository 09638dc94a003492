/*
 * Draws faces by the brightness of a matcap picture tinted with the material colour, or in plain
 * colour without the picture. The picture is looked up at the first bind, which also resets the
 * face highlight uniforms to none so that a mesh can set its own afterwards. Programs come from
 * createSharedProgram, so values left by another material may still be in them and bind() has to
 * write each one again.
 */
#include "MatcapMaterial.h"

#include "../core/Camera.h"
#include "../core/internal/DataPaths.h"
#include "../core/ShaderProgram.h"
#include "../core/Texture.h"
#include "internal/Gl.h"
#include "internal/ShaderChunks.h"

using namespace fenrik::render::internal;

namespace {

// Highest number of selected faces the shader takes.
constexpr int kMaxSelectedFaces = 512;

const std::string kMatcapVertex = std::string(R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
in float face_id;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec3 viewNormal;
out vec3 viewPosition;
flat out float faceId;
)") + kStockClipVertex + R"(
void main()
{
    faceId = face_id;
    vec4 world = model * vec4(position, 1.0);
    stock_local_pos = stockLocal(world);
    viewNormal = mat3(view) * (mat3(model) * normal);
    viewPosition = (view * world).xyz;
    gl_Position = projection * (view * world);
}
)";

// The reflected view ray picks the texel: a face seen straight on reflects to (0, 0, 1) and gives
// matcapUv (0.5, 0.5), the middle of the picture. Just the luminance of the sample is used, tone
// mapped and gamma encoded, so the picture's own hue is lost.
std::string matcapFragment()
{
    return std::string(R"(
in vec3 viewNormal;
in vec3 viewPosition;
flat in float faceId;
uniform float opacity;
uniform vec3 diffuse;
uniform int use_tex;
uniform sampler2D diffuse_map;
uniform int u_selected_face_id;
uniform int u_hover_face_id;
uniform int u_selected_face_count;
uniform int u_selected_face_ids[)") +
           std::to_string(kMaxSelectedFaces) + R"(];
uniform vec3 u_highlight_color;
out vec4 FragColor;
)" + kStockClipFragment +
           R"(
void main()
{
    int fid = int(faceId);
    bool highlighted = (u_selected_face_id > 0 && fid == u_selected_face_id)
                       || (u_hover_face_id > 0 && fid == u_hover_face_id);
    for (int i = 0; i < u_selected_face_count && !highlighted; ++i)
        highlighted = fid == u_selected_face_ids[i];
    vec3 base = highlighted ? u_highlight_color : diffuse;
    float s = stockOpacityMultiplier();
    if (use_tex == 0) {
        FragColor = vec4(base, s);
        return;
    }
    vec3 r = normalize(reflect(normalize(viewPosition), normalize(viewNormal)));
    r.z += 1.0;
    r = normalize(r);
    vec2 matcapUv = vec2(0.5) + r.xy * 0.5;
    vec3 sampled = texture(diffuse_map, matcapUv).rgb;
    float g = dot(sampled, vec3(0.2126, 0.7152, 0.0722));
    g = clamp((g * (2.51 * g + 0.03)) / (g * (2.43 * g + 0.59) + 0.14), 0.0, 1.0);
    g = pow(g, 1.0 / 2.2);
    FragColor = vec4(g * base, opacity * s);
}
)";
}

} // namespace

MatcapMaterial::MatcapMaterial()
{
    buildProgram();
    name = "MatcapMaterial";
}

void MatcapMaterial::buildProgram()
{
    createSharedProgram(kMatcapVertex, matcapFragment());
}

void MatcapMaterial::applyState(int state)
{
    if (state < 0) {
        color = dimColor;
        return;
    }
    color = baseColor;
    // color has just become baseColor, so savedColor receives the base colour. When base and hover
    // colours are equal nothing changes and savedColor keeps its earlier value.
    if ((state == 1 || state == 3) && color != auxColor2) {
        savedColor = color;
        color = auxColor2;
    } else if (state == 2) {
        color = auxColor3;
    }
}

void MatcapMaterial::bind(Camera *camera)
{
    if (!textureTried) {
        // Set before the load, so a missing picture is tried once and not at every bind.
        textureTried = true;
        texture = TextureManager::instance()->loadTexture(predefinedDataPath("RI_Raz.uvo"), true);
    }
    Material::bind(camera);
    // Material::bind() has already warned in this case; the uniforms below need a program and a
    // camera.
    if (!programReady() || !camera)
        return;
    // Transparent faces leave depth untouched, so what lies behind them can still be drawn later.
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    shaderProgram->setVec3("eyedir", camera->target - camera->eye);
    // The mesh draw sets real face values after this for face models.
    shaderProgram->setInt("u_selected_face_id", -1);
    shaderProgram->setInt("u_hover_face_id", -1);
    shaderProgram->setInt("u_selected_face_count", 0);
    shaderProgram->setVec3("u_highlight_color", glm::vec3(0.0f));
    if (texture && !textureDisabled) {
        shaderProgram->setInt("use_tex", 1);
        shaderProgram->setTexture("diffuse_map", texture->textureId);
    } else {
        shaderProgram->setInt("use_tex", 0);
    }
}

Material *MatcapMaterial::clone() const
{
    // The copy shares the texture pointer and textureTried, but the base copy constructor leaves
    // the program empty, hence the build.
    auto *copy = new MatcapMaterial(*this);
    copy->buildProgram();
    return copy;
}
