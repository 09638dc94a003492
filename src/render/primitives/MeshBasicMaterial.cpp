/*
 * Draws geometry in one flat colour, optionally textured, dashed, translucent and clipped to the
 * stock. bind() makes a pending texture, sets the blend state and uploads the uniforms;
 * setupVertexAttributes() must follow it, since it uses the camera recorded there. setPicture()
 * and applyState() can be called between draws, and what they store is picked up by the next
 * bind(). The state table here also serves the line material.
 */
#include "MeshBasicMaterial.h"

#include "Geometry.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../core/Texture.h"
#include "internal/DashDistances.h"
#include "internal/Gl.h"
#include "internal/ShaderChunks.h"

using namespace fenrik::render::internal;

namespace {

const std::string kBasicVertex = std::string(R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
in float distance;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
out vec3 fg_pos;
out vec3 fg_normal;
out vec2 fg_uv;
out float fg_distance;
)") + kStockClipVertex + R"(
void main()
{
    vec4 world = model * vec4(position, 1.0);
    stock_local_pos = stockLocal(world);
    fg_pos = (view * world).xyz;
    fg_normal = normal;
    fg_uv = uv;
    fg_distance = distance;
    gl_Position = projection * (view * world);
}
)";

// The alphas multiply: a texel of 0.5 with u_alpha 0.5 gives 0.25 before the stock multiplier.
// Texels below 0.0001 are discarded, so they write no depth either.
const std::string kBasicFragment = std::string(R"(
in vec3 fg_pos;
in vec3 fg_normal;
in vec2 fg_uv;
in float fg_distance;
uniform vec3 diffuse;
uniform int use_tex;
uniform sampler2D diffuse_map;
uniform int u_dotted;
uniform float u_dashSize;
uniform float u_gapSize;
uniform float u_alpha;
out vec4 color;
)") + kStockClipFragment + kDashFunction + R"(
void main()
{
    vec4 c = vec4(diffuse, 1.0);
    if (use_tex > 0) {
        vec4 t = texture(diffuse_map, fg_uv);
        if (t.a < 0.0001)
            discard;
        c *= t;
    }
    if (u_dotted > 0)
        applyDash(fg_distance, u_dashSize, u_gapSize);
    c.a *= u_alpha * stockOpacityMultiplier();
    color = c;
}
)";

} // namespace

DashState dashStateFor(int state)
{
    if (state < 0)
        return {1.2f, false, 5.0f};
    switch (state) {
    case 1:
        return {3.0f, false, 5.0f};
    case 2:
        return {1.2f, true, 5.0f};
    case 3:
        return {3.0f, true, 5.0f};
    case 4:
        return {4.0f, true, 15.0f};
    default:
        return {1.2f, false, 5.0f};
    }
}

MeshBasicMaterial::MeshBasicMaterial(const glm::vec3 &c, const std::string &path)
    : texturePath(path), dashes(std::make_unique<DashDistances>())
{
    color = baseColor = c;
    name = "MeshBasicMaterial";
    buildProgram();
}

// The texture itself is not copied, but the picture and the path are, so the copy makes its own
// texture at its first bind.
MeshBasicMaterial::MeshBasicMaterial(const MeshBasicMaterial &other)
    : Material(other), lastCamera(other.lastCamera), lineWidth(other.lineWidth),
      dotted(other.dotted), dashSize(other.dashSize), gapSize(other.gapSize),
      alpha(other.alpha), role(other.role), texturePath(other.texturePath),
      dashes(std::make_unique<DashDistances>(*other.dashes)), shownPicture(other.shownPicture)
{
}

MeshBasicMaterial::~MeshBasicMaterial() = default;

void MeshBasicMaterial::buildProgram()
{
    // Shared within the context, as the line materials: every uniform is set at bind.
    createSharedProgram(kBasicVertex, kBasicFragment);
}

Material *MeshBasicMaterial::clone() const
{
    auto *copy = new MeshBasicMaterial(*this);
    copy->buildProgram();
    return copy;
}

void MeshBasicMaterial::applyState(int state)
{
    Material::applyState(state);
    const DashState s = dashStateFor(state);
    // Overwrites whatever width or dash values were set by hand: a new material starts at width
    // 2.0, and state 0 makes it 1.2.
    lineWidth = s.lineWidth;
    dotted = s.dotted;
    dashSize = s.dashSize;
    gapSize = 5.0f;
}

void MeshBasicMaterial::setPicture(const QImage &picture)
{
    shownPicture = picture;
    if (ownTexture && (ownTexture->channels == 3 || ownTexture->channels == 4) &&
        ownTexture->width == picture.width() && ownTexture->height == picture.height()) {
        // The pixels are converted to the channel count the texture already has, 3 or 4, so the
        // buffer fits its storage.
        ownTexture->update(texturePixels(picture, ownTexture->channels).data());
        return;
    }
    // Made at the next bind, where the view's context is current.
    textureTried = false;
}

void MeshBasicMaterial::bind(Camera *camera)
{
    lastCamera = camera;
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    // A picture wins over texturePath; the file is read only while no picture is set. Either way
    // textureTried is set before loading, so a failure is not repeated at each bind.
    if (!textureTried && !shownPicture.isNull()) {
        textureTried = true;
        const std::vector<unsigned char> pixels = texturePixels(shownPicture, 4);
        ownTexture.reset(TextureManager::instance()->loadFromMemory(
            pixels.data(), shownPicture.width(), shownPicture.height(), 4));
    } else if (!textureTried && !texturePath.empty()) {
        textureTried = true;
        ownTexture.reset(TextureManager::instance()->loadTexture(texturePath, false));
    }
    glLineWidth(lineWidth);
    shaderProgram->use();
    setCameraUniforms(camera);
    shaderProgram->setVec3("eyedir", camera->target - camera->eye);
    shaderProgram->setFloat("u_alpha", alpha);
    shaderProgram->setInt("u_role", role);
    // An alpha of 0.999 or more counts as opaque unless the texture has transparency. Translucent
    // surfaces leave depth unwritten so that they do not hide what is drawn behind them later.
    const bool translucent = alpha < 0.999f || (ownTexture && ownTexture->hasAlpha);
    if (translucent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        // GL keeps this state between draws, so the opaque case has to undo what an earlier
        // translucent bind left.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    setTextureAndDashUniforms(camera, ownTexture.get(), dotted, dashSize, gapSize);
}

void MeshBasicMaterial::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    bindDashedGeometry(geometry, dotted, *dashes, lastCamera);
}
