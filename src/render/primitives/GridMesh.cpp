/*
 * Draws the work area's box together with a dotted outline that is its child mesh. setBounds
 * resizes both so that they stay the same extent. draw ends any open line run, binds the material
 * and the attribute buffers, draws the box blended with back faces culled, then draws the children
 * and puts the culling and blending switches back.
 */
#include "GridMesh.h"

#include "../core/ShaderProgram.h"
#include "CubeGeometry.h"
#include "internal/CubeLineGeometry.h"
#include "Geometry.h"
#include "Material.h"
#include "internal/MeshLineMaterial.h"
#include "internal/Gl.h"
#include "internal/LineRunCache.h"

namespace {

constexpr glm::vec3 kGridOutlineColour(0.529f);

// The attribute's name is also the shader input it is bound to. A missing or foreign buffer is
// uploaded first, which covers an attribute that was not enabled at the geometry's own upload.
template <typename T>
void bindGridAttribute(ShaderProgram &program, GeometryAttribute<T> &attribute, int components)
{
    // A buffer made in another context names nothing here.
    if (!attribute.buffer || attribute.bufferContext != fenrik::render::internal::currentGlContext())
        attribute.uploadBuffer(true);
    program.bindAttributeBuffer(attribute.name.c_str(), attribute.buffer, components, GL_FLOAT,
                                false, 0, 0);
}

} // namespace

GridMesh::GridMesh() : Mesh("grid", nullptr, MeshKind::Ordinary)
{
    outline = new Mesh(std::string(), nullptr, MeshKind::Ordinary);
    // The outline starts as a box of 400 x 400 x 10 centred on the origin, until setBounds gives
    // it another extent.
    outline->setGeometry(
        new CubeLineGeometry(glm::vec3(-200.0f, -200.0f, -5.0f), glm::vec3(200.0f, 200.0f, 5.0f)));
    auto *dots = new MeshLineMaterial(kGridOutlineColour, 2.0f);
    dots->dotted = true;
    outline->material = dots;
    add(outline);
}

GridMesh::~GridMesh() = default;

void GridMesh::setBounds(const glm::vec3 &min, const glm::vec3 &max)
{
    // The cast gives null for a missing geometry or one of another class, so box and outline are
    // each resized only if they can be.
    if (auto *box = dynamic_cast<CubeGeometry *>(geometry))
        box->setBox(min, max);
    if (auto *lines = dynamic_cast<CubeLineGeometry *>(outline ? outline->geometry : nullptr))
        lines->setBox(min, max);
    if (outline)
        outline->markDirty();
    markDirty();
    rebuildBoxOutline(boxOutline && boxOutline->visible);
}

void GridMesh::draw(Camera *camera, bool, int pass)
{
    if (!visible || !geometry || !material)
        return;
    if (LineRunCache *run = lineRun())
        run->end();
    updateMatrixWorld();
    // Both switches are read before anything below changes them; the end of draw turns off only
    // those that were off here.
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    material->bind(camera);
    // The children are drawn inside this branch, so the outline is skipped too when the program or
    // the vertex array is not available.
    if (material->programReady() && geometry->bindVertexArray()) {
        ShaderProgram &program = *material->shaderProgram;
        program.setModel(worldMatrix);
        bindGridAttribute(program, geometry->position, 3);
        bindGridAttribute(program, geometry->normal, 3);
        bindGridAttribute(program, geometry->uv, 2);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry->indexBuffer);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(static_cast<GLenum>(geometry->drawMode),
                       static_cast<GLsizei>(geometry->indexCount()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        for (Mesh *child : children)
            child->draw(camera, false, pass);
    }
    if (!cull)
        glDisable(GL_CULL_FACE);
    if (!blend)
        glDisable(GL_BLEND);
}
