/*
 * Gives materials their program, colours and blending, and connects geometry buffers to the shader
 * inputs by name. bind() makes the program current and writes the camera and colour uniforms;
 * setupVertexAttributes() then binds the buffers for the draw. An input without usable data gets a
 * constant instead of a buffer. The protected helpers serve derived materials, and several of them
 * use shaderProgram without a check, so their callers test programReady() first.
 */
#include "Material.h"

#include "Geometry.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "../core/Texture.h"
#include "internal/DashDistances.h"
#include "internal/Gl.h"
#include "internal/Log.h"
#include "internal/ShaderChunks.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

using namespace fenrik::render::internal;

namespace {

const std::string kFlatVertex = std::string(R"(
in vec3 position;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
)") + kStockClipVertex + R"(
void main()
{
    vec4 world = model * vec4(position, 1.0);
    stock_local_pos = stockLocal(world);
    gl_Position = projection * (view * world);
}
)";

const std::string kFlatFragment = std::string(R"(
uniform vec3 diffuse;
uniform float opacity;
out vec4 color;
)") + kStockClipFragment + R"(
void main()
{
    color = vec4(diffuse, opacity * stockOpacityMultiplier());
}
)";

void disableUnused(ShaderProgram &program, const char *name);

// Binds an attribute's buffer, or gives the input its constant when the list
// does not cover every vertex (reading past a buffer is undefined).
template <typename T>
void bindFloats(ShaderProgram &program, GeometryAttribute<T> &attribute, int components,
                std::size_t vertexCount)
{
    // With 300 positions, a list of 299 normals is not used at all: the shader reads the constant
    // for the whole mesh.
    if (attribute.values.size() < vertexCount || attribute.values.empty()) {
        disableUnused(program, attribute.name.c_str());
        return;
    }
    // A buffer name of 0 means not uploaded yet, so the upload happens at first use.
    if (attribute.buffer == 0)
        attribute.uploadBuffer(false);
    program.bindAttributeBuffer(attribute.name.c_str(), attribute.buffer, components, GL_FLOAT,
                                false, 0, 0);
}

void disableUnused(ShaderProgram &program, const char *name)
{
    // The location is negative when the program has no such input or the linker dropped it as
    // unused.
    const GLint location = glGetAttribLocation(program.program, name);
    if (location < 0)
        return;
    // The enabled state outlives a draw, so an array left on by an earlier mesh would still be
    // read here. The constant is a vec4; narrower inputs take its leading components, zeros.
    glDisableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttrib4f(static_cast<GLuint>(location), 0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

void warnProgramMissing()
{
    qCWarning(lcRender, "warning: program is empty. need generate?");
}

Material::Material() = default;

// Every field is copied except shaderProgram, which a unique_ptr cannot share. A copy is therefore
// not ready to draw until buildProgram() has run, and a field added to the class must be added to
// this list too.
Material::Material(const Material &other)
    : auxColor1(other.auxColor1), baseColor(other.baseColor), dimColor(other.dimColor),
      auxColor2(other.auxColor2), auxColor3(other.auxColor3), color(other.color),
      auxColor4(other.auxColor4), transparent(other.transparent), auxFlag(other.auxFlag),
      cullFrontFaces(other.cullFrontFaces), wireframe(other.wireframe),
      auxVector(other.auxVector), useColor(other.useColor), opacity(other.opacity),
      auxScale(other.auxScale), name(other.name)
{
}

Material::~Material() = default;

bool Material::programReady() const
{
    return shaderProgram && shaderProgram->isValid();
}

void Material::createProgram(const std::string &vertex, const std::string &fragment,
                             const std::string &geometry, bool addVersion)
{
    if (addVersion)
        shaderProgram.reset(ShaderProgram::create(
            glslVersionHeader(vertex), glslVersionHeader(fragment),
            geometry.empty() ? std::string() : glslVersionHeader(geometry)));
    else
        shaderProgram.reset(ShaderProgram::create(vertex, fragment, geometry));
}

void Material::createSharedProgram(const std::string &vertex, const std::string &fragment)
{
    shaderProgram.reset(
        ShaderProgram::createShared(glslVersionHeader(vertex), glslVersionHeader(fragment)));
}

void Material::buildProgram()
{
    createProgram(kFlatVertex, kFlatFragment);
}

// Overwrites color, so a value from setColor() lasts until the next state change, while one from
// setBaseColor() shows only after it.
void Material::applyState(int state)
{
    color = state < 0 ? dimColor : baseColor;
}

bool Material::setOpacity(float value)
{
    // NaN needs its own test: it fails the comparison with 1, and std::max(NaN, 0.0f) would return
    // NaN. So 1.7 gives 1 and opaque, -0.2 gives 0 and transparent.
    if (std::isnan(value) || value >= 1.0f)
        opacity = 1.0f;
    else
        opacity = std::max(value, 0.0f);
    transparent = opacity < 1.0f;
    return transparent;
}

// Turns blending on or off without touching opacity. The next setOpacity() call sets the flag
// again from its value.
void Material::setTransparent(bool on)
{
    transparent = on;
}

void Material::setCameraUniforms(Camera *camera)
{
    shaderProgram->setMat4("view", camera->viewMatrix());
    shaderProgram->setMat4("projection", camera->projectionMatrix());
    shaderProgram->setVec3("view_pos", camera->eye);
}

void Material::bind(Camera *camera)
{
    if (!programReady() || !camera) {
        warnProgramMissing();
        return;
    }
    // The program must be current before uniforms are written, since glUniform calls act on the
    // current program.
    shaderProgram->use();
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // Blending is global GL state, so an opaque material has to switch off what a transparent
        // one left on.
        glDisable(GL_BLEND);
    }
    setCameraUniforms(camera);
    shaderProgram->setVec3("diffuse", useColor ? color : glm::vec3(1.0f));
    shaderProgram->setFloat("opacity", opacity);
}

void Material::setBaseColor(const glm::vec3 &c)
{
    baseColor = c;
}

void Material::setColor(const glm::vec3 &c)
{
    color = c;
}

Material *Material::clone() const
{
    auto *copy = new Material(*this);
    copy->buildProgram();
    return copy;
}

// The position count is the measure for all other lists. Each input that is not in use is switched
// off explicitly, so nothing from the previous mesh is read. Tangents have no flag check and count
// as used when their list is not empty.
void Material::bindGeometryAttributes(Geometry *geometry, bool alwaysNormalUv)
{
    ShaderProgram &program = *shaderProgram;
    const std::size_t count = geometry->position.values.size();
    bindFloats(program, geometry->position, 3, count);
    if (alwaysNormalUv || geometry->normal.enabled)
        bindFloats(program, geometry->normal, 3, count);
    else
        disableUnused(program, "normal");
    if (alwaysNormalUv || geometry->uv.enabled)
        bindFloats(program, geometry->uv, 2, count);
    else
        disableUnused(program, "uv");
    if (geometry->ao.enabled)
        bindFloats(program, geometry->ao, 1, count);
    else
        disableUnused(program, "ao");
    if (geometry->face_id.enabled)
        bindFloats(program, geometry->face_id, 1, count);
    else
        disableUnused(program, "face_id");
    if (!geometry->tangent.values.empty())
        bindFloats(program, geometry->tangent, 4, count);
    else
        disableUnused(program, "tangent");
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry->indexBuffer);
}

void Material::bindColorAttribute(Geometry *geometry)
{
    bindFloats(*shaderProgram, geometry->color, 3, geometry->position.values.size());
}

void Material::setupVertexAttributes(Geometry *geometry)
{
    if (!programReady() || !geometry)
        return;
    bindGeometryAttributes(geometry, false);
}

// The camera is read only for a dotted line, where its size in pixels becomes u_resolution. When
// not dotted, the dash sizes keep their former values and u_dotted is 0.
void Material::setTextureAndDashUniforms(Camera *camera, const Texture *texture, bool dotted,
                                         float dashSize, float gapSize)
{
    shaderProgram->setVec3("diffuse", useColor ? color : glm::vec3(1.0f));
    if (texture) {
        shaderProgram->setInt("use_tex", 1);
        shaderProgram->setTexture("diffuse_map", texture->textureId);
    } else {
        shaderProgram->setInt("use_tex", 0);
    }
    shaderProgram->setInt("u_dotted", dotted ? 1 : 0);
    if (dotted) {
        shaderProgram->setVec2("u_resolution", glm::vec2(camera->width, camera->height));
        shaderProgram->setFloat("u_dashSize", dashSize);
        shaderProgram->setFloat("u_gapSize", gapSize);
    }
}

void Material::bindDashedGeometry(Geometry *geometry, bool dotted,
                                  fenrik::render::internal::DashDistances &dashes, Camera *camera)
{
    bindGeometryAttributes(geometry, true);
    if (dotted)
        dashes.bind(*shaderProgram, geometry->position.values, camera);
    // Bound once more so that the indices are in place whatever dashes.bind() has bound in
    // between.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry->indexBuffer);
}
