/*
 * Draws a picture on a flat quad that is turned to the view each time it is drawn. The constructor
 * makes the quad and its material; draw then picks the passes the sprite takes part in, binds the
 * material, works out the turned world matrix and issues the indexed draw. Children get the same
 * pass, after the sprite itself. Blending and depth writes changed for pass 2 are put back at the
 * end.
 */
#include "internal/Sprite.h"

#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "Geometry.h"
#include "Material.h"
#include "MeshBasicMaterial.h"
#include "PlaneGeometry.h"
#include "internal/Gl.h"
#include "internal/LineRunCache.h"

#include <glm/mat3x3.hpp>

namespace {

// Needs the sprite's vertex array bound. The component count must match T (3 for vec3, 2 for
// vec2), since stride 0 reads the floats as tightly packed.
template <typename T>
void bindSpriteAttribute(ShaderProgram &program, GeometryAttribute<T> &attribute, int components)
{
    // A buffer made in another context names nothing here.
    if (!attribute.buffer || attribute.bufferContext != fenrik::render::internal::currentGlContext())
        attribute.uploadBuffer(true);
    program.bindAttributeBuffer(attribute.name.c_str(), attribute.buffer, components, GL_FLOAT,
                                false, 0, 0);
}

} // namespace

Sprite::Sprite(const glm::vec2 &halfSize, const std::string &picturePath)
    : Mesh(std::string(), nullptr, MeshKind::Ordinary)
{
    // Half extents along Y and X: halfSize (2, 1) gives corners (-2, -1), (2, -1), (2, 1) and (-2,
    // 1), a quad 4 wide and 2 high.
    const glm::vec3 a(0.0f, halfSize.y, 0.0f);
    const glm::vec3 b(halfSize.x, 0.0f, 0.0f);
    // Set directly: a sprite has no box outline.
    geometry = new PlaneGeometry(-a - b, a - b, a + b, -a + b);
    material = new MeshBasicMaterial(glm::vec3(1.0f), picturePath);
}

Sprite::~Sprite() = default;

void Sprite::draw(Camera *camera, bool selectableOnly, int pass)
{
    // Pass 0 takes either kind, pass 1 the non-transparent and pass 2 the transparent ones. In
    // other passes the sprite only hands the call on to its children.
    const bool drawsHere = pass == 0 || (pass == 1 && kind != MeshKind::Transparent) ||
                           (pass == 2 && kind == MeshKind::Transparent);
    if (!drawsHere) {
        for (Mesh *child : children)
            child->draw(camera, selectableOnly, pass);
        return;
    }
    if (!visible || !camera || !geometry || !material)
        return;
    // Ending the run may draw lines it had held back, so it comes before this sprite sets any GL
    // state or puts pixels over them.
    if (LineRunCache *run = lineRun())
        run->end();
    glEnable(GL_DEPTH_TEST);
    material->bind(camera);
    if (!material->programReady())
        return;
    // Read after the material's bind, so what is restored below is the state that bind left.
    const GLboolean blend = glIsEnabled(GL_BLEND);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    if (pass == 2) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, material->wireframe ? GL_LINE : GL_FILL);
    if (material->cullFrontFaces) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // The inverse of the view's rotation turns the XY quad towards the eye.
    const glm::mat3 viewRotation(camera->viewMatrix());
    // Multiplied in last, the turn acts on the quad about its own origin before any placement.
    // With a placement that only translates, it cancels the view's rotation R (R times its
    // inverse) and the quad lies parallel to the screen.
    const glm::mat4 billboard(glm::inverse(viewRotation));
    // The transform records keep the unturned placement.
    worldMatrix = (parent ? parent->worldMatrix * localMatrix : localMatrix) * billboard;
    ShaderProgram &program = *material->shaderProgram;
    program.setModel(worldMatrix);
    if (geometry->bindVertexArray()) {
        bindSpriteAttribute(program, geometry->position, 3);
        bindSpriteAttribute(program, geometry->normal, 3);
        bindSpriteAttribute(program, geometry->uv, 2);
        // The element buffer binding belongs to the vertex array, so it is made while that is
        // still bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry->indexBuffer);
        glDrawElements(static_cast<GLenum>(geometry->drawMode),
                       static_cast<GLsizei>(geometry->indexCount()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        // Children are drawn before the pass 2 state is restored, so they start with blending on
        // and depth writes off.
        for (Mesh *child : children)
            child->draw(camera, false, pass);
    }
    if (pass == 2) {
        if (!blend)
            glDisable(GL_BLEND);
        glDepthMask(depthMask);
    }
}
