/*
 * Takes a mesh tree through its rendering and its interaction: colour passes, a normals pass,
 * draws with a substitute material, picking by id, frustum selection, and the selected, hovered
 * and dimmed states. The draw methods handle the mesh itself first and then its children, so a
 * parent's world matrix is ready before a child uses it. drawPick() hands out ids by counting
 * meshes and faces, and pickById() repeats the same count to find the owner of an id, so the
 * conditions of the two must stay alike. Where a digest pointer is given, a method hashes what its
 * draw would read and issues no draw.
 */
#include "Mesh.h"

#include "internal/Frustum.h"
#include "Geometry.h"
#include "Material.h"
#include "MeshBasicLineMaterial.h"
#include "MeshInstanceLineMaterial.h"
#include "internal/LineRunCache.h"
#include "internal/PickMaterial.h"
#include "StockClip.h"
#include "../core/Camera.h"
#include "../core/ShaderProgram.h"
#include "internal/Digest.h"
#include "internal/Gl.h"
#include "internal/NormalMatrix.h"

#include <algorithm>
#include <string>

using fenrik::render::internal::digestMix;
using fenrik::render::internal::digestMixFloats;

namespace {

// The most selected faces sent to the shader; those beyond it in the list are left out.
constexpr int kMaxShaderFaces = 512;
const glm::vec3 kFaceHighlight(0.471f, 0.722f, 0.996f);

// This test splits meshes between the passes: while the clip is enabled a body leaves pass 1 and
// is drawn in passes 3, 4 and 5 instead.
bool isClippedBody(const Mesh &m)
{
    const StockClip *clip = stockClip();
    return m.isBody && clip && clip->enabled;
}

void applyStockClipUniforms(ShaderProgram &program, int pass)
{
    // Pass 4 gives mode 1, pass 5 gives mode 2 and the others 0. The mode is written even when it
    // is 0, since a uniform keeps its value in the program and an earlier clipped draw would
    // otherwise still apply.
    const int mode = pass == 4 ? 1 : (pass == 5 ? 2 : 0);
    program.setInt("u_stock_clip_mode", mode);
    const StockClip *clip = stockClip();
    if (mode == 0 || !clip || !clip->enabled)
        return;
    program.setInt("u_stock_shape", clip->shape);
    program.setMat4("u_stock_world_to_local", clip->worldToLocal);
    program.setVec3("u_stock_half_size", clip->halfSize);
    program.setFloat("u_stock_radius", clip->radius);
    program.setFloat("u_stock_outside_opacity", clip->outsideOpacity);
}

void applyFaceUniforms(ShaderProgram &program, const Mesh &m)
{
    program.setInt("u_selected_face_id", m.pickedFace);
    program.setInt("u_hover_face_id", m.hoveredFace);
    std::vector<int> list = m.selectedFaces;
    // A picked face without a selection list counts as a list of one: pickedFace 7 with an empty
    // list sends a count of 1 and the id 7. Face ids start at 1, and -1 means none.
    if (list.empty() && m.pickedFace > 0)
        list.push_back(m.pickedFace);
    const int n = std::min(static_cast<int>(list.size()), kMaxShaderFaces);
    program.setInt("u_selected_face_count", n);
    for (int i = 0; i < n; ++i)
        program.setInt(("u_selected_face_ids[" + std::to_string(i) + "]").c_str(),
                       list[static_cast<std::size_t>(i)]);
    program.setVec3("u_highlight_color", kFaceHighlight);
}

// Needs the geometry's vertex array bound. The null pointer is an offset of 0 into the element
// buffer which that vertex array holds.
void drawElements(const Geometry &g)
{
    if (g.drawsInOrder()) {
        glDrawArrays(static_cast<GLenum>(g.drawMode), 0, static_cast<GLsizei>(g.drawCount()));
        return;
    }
    glDrawElements(static_cast<GLenum>(g.drawMode), static_cast<GLsizei>(g.indexCount()),
                   GL_UNSIGNED_INT, nullptr);
}

// Sets both polygon mode and culling in either direction, so nothing carries over from the mesh
// drawn before.
void applyRasterState(const Material &m)
{
    glPolygonMode(GL_FRONT_AND_BACK, m.wireframe ? GL_LINE : GL_FILL);
    if (m.cullFrontFaces) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

bool notPickable(int kind)
{
    return kind == MeshKind::NotPickable || kind == MeshKind::Hidden;
}

// What a draw of the mesh's geometry reads, into the digest: the mesh, its matrix, the pass's
// own words (pass, pick ids) and the buffers by their uploads, as a pending upload (or one of
// the attribute binding) changes them at the draw.
template <typename Attribute>
std::uint64_t digestMeshDraw(std::uint64_t h, const Mesh &mesh, std::uint64_t first,
                             std::uint64_t second, const Attribute &attribute)
{
    const Geometry &g = *mesh.geometry;
    h = digestMix(h, reinterpret_cast<std::uintptr_t>(&mesh));
    // The matrix is read as it stands, so callers run updateMatrixWorld() first.
    h = digestMixFloats(h, &mesh.worldMatrix[0][0], 16);
    const std::uint64_t words[] = {first,
                                   second,
                                   static_cast<std::uint64_t>(g.drawMode),
                                   g.drawCount(),
                                   static_cast<std::uint64_t>(g.drawsInOrder()),
                                   g.indexUploadSerial,
                                   g.position.values.size(),
                                   g.position.uploadSerial,
                                   attribute.values.size(),
                                   attribute.uploadSerial,
                                   g.vao,
                                   g.ownerContext,
                                   g.uploadPending()};
    for (const std::uint64_t w : words)
        h = digestMix(h, w);
    return h;
}

} // namespace

// Draws only this mesh, without its children. An instanced line material with line geometry takes
// a path of its own; everything else is bound, given its uniforms and drawn here.
void Mesh::drawOwn(Camera *camera, int pass)
{
    LineRunCache *run = lineRun();
    if (auto *instanced = dynamic_cast<MeshInstanceLineMaterial *>(material);
        instanced && geometry->drawMode == kDrawLines) {
        // When the run takes the stroke, this mesh issues no draw of its own. The raster state is
        // still applied, so polygon mode and culling end up as drawLineList() would have left
        // them.
        if (run && run->take(*this, instanced->strokeDigest(*geometry, *camera, worldMatrix))) {
            applyRasterState(*material);
            return;
        }
        drawLineList(camera);
        return;
    }
    if (run)
        run->end();
    // A material may turn depth writes off (translucent draws); what follows
    // must not inherit that.
    GLboolean depthMask = GL_TRUE;
    // Read before bind(), which may already change the mask.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    material->bind(camera);
    if (!material->programReady())
        return;
    // Translucent passes blend over what is there and write no depth, so surfaces behind them are
    // not hidden from later draws.
    if (pass == 2 || pass == 5) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    applyRasterState(*material);
    ShaderProgram &program = *material->shaderProgram;
    program.setModel(worldMatrix);
    applyStockClipUniforms(program, pass);
    if (kind == MeshKind::FaceSelectable)
        applyFaceUniforms(program, *this);
    // The vertex array must be bound before setupVertexAttributes(), because attribute pointers
    // and the element buffer are recorded in whichever one is bound.
    if (!geometry->bindVertexArray()) {
        glDepthMask(depthMask);
        return;
    }
    material->setupVertexAttributes(geometry);
    auto *line = dynamic_cast<MeshBasicLineMaterial *>(material);
    const bool overlay = line && line->noDepthTest;
    GLboolean depthTest = GL_FALSE, overlayMask = GL_TRUE;
    // An overlay line ignores depth and writes none. The mask is read a second time because the
    // pass or the material may have changed it since the first reading.
    if (overlay) {
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &overlayMask);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    drawElements(*geometry);
    if (overlay && depthTest)
        glEnable(GL_DEPTH_TEST);
    // In passes 2 and 5 the depth mask is left off after the draw, so an overlay line goes back to
    // the mask found just before it and not to the one from the start of the method.
    if (pass != 2 && pass != 5)
        glDepthMask(depthMask);
    else if (overlay)
        glDepthMask(overlayMask);
    // Unbound so that a later element buffer binding cannot end up in this geometry's vertex
    // array.
    glBindVertexArray(0);
}

void Mesh::drawLineList(Camera *camera)
{
    auto *instanced = dynamic_cast<MeshInstanceLineMaterial *>(material);
    if (!instanced || !geometry || !camera)
        return;
    applyRasterState(*material);
    instanced->drawInstanced(geometry, camera, worldMatrix);
}

// Pass 0 draws every kind, pass 1 what is neither transparent nor clipped, pass 2 the transparent
// meshes, and passes 3 to 5 the clipped bodies that are not transparent. A mesh that does not
// belong to the pass still passes the call on to its children.
void Mesh::draw(Camera *camera, bool selectableOnly, int pass)
{
    updateMatrixWorld();
    const bool clipped = isClippedBody(*this);
    bool drawsHere = false;
    switch (pass) {
    case 0:
        drawsHere = true;
        break;
    case 1:
        drawsHere = kind != MeshKind::Transparent && !clipped;
        break;
    case 2:
        drawsHere = kind == MeshKind::Transparent;
        break;
    case 3:
    case 4:
    case 5:
        drawsHere = clipped && kind != MeshKind::Transparent;
        break;
    default:
        break;
    }
    // Ends the walk for the whole subtree, box outline included.
    if (!visible || (selectableOnly && !pickable))
        return;
    if (drawsHere && material && geometry && camera)
        drawOwn(camera, pass);
    for (Mesh *child : children)
        child->draw(camera, selectableOnly, pass);
    // selectableOnly is dropped here, so the outline of a pickable mesh shows even if the outline
    // itself is not pickable.
    if (boxOutline)
        boxOutline->draw(camera, false, pass);
}

// Returns whether this mesh or one below it was drawn or, with a digest, was added to the digest.
// Transparent meshes take no part, and passes 2 and 5 match nothing.
bool Mesh::drawGbuffer(Camera *camera, Material *gbuffer, int pass, std::uint64_t *digest)
{
    if (!visible)
        return false;
    updateMatrixWorld();
    // The pass needs a normal at each vertex, so lines and geometry without normals are left out.
    const bool triangles = geometry &&
                           (geometry->drawMode == GL_TRIANGLES ||
                            geometry->drawMode == GL_TRIANGLE_STRIP ||
                            geometry->drawMode == GL_TRIANGLE_FAN) &&
                           geometry->position.enabled && geometry->normal.enabled;
    const bool clipped = isClippedBody(*this);
    const bool passMatches =
        pass == 0 || (pass == 1 && !clipped) || ((pass == 3 || pass == 4) && clipped);
    bool drew = false;
    if (passMatches && kind != MeshKind::Transparent && gbuffer && gbuffer->programReady() &&
        triangles) {
        if (digest) {
            *digest = digestMeshDraw(*digest, *this, static_cast<std::uint64_t>(pass), 0,
                                     geometry->normal);
            drew = true;
        } else {
            ShaderProgram &program = *gbuffer->shaderProgram;
            program.setModel(worldMatrix);
            // Normals in the view's frame: the inverse transpose of view x model, once per draw.
            const glm::mat4 view = camera ? camera->viewMatrix() : glm::mat4(1.0f);
            // The inverse transpose keeps normals perpendicular under uneven scale: with x
            // doubled, the normal (1, 1, 0) must become (0.5, 1, 0) before normalising, where the
            // plain matrix would give (2, 1, 0).
            program.setMat3("view_normal_matrix",
                            fenrik::render::internal::normalMatrix(view * worldMatrix));
            applyStockClipUniforms(program, pass);
            if (!geometry->bindVertexArray())
                return false;
            gbuffer->setupVertexAttributes(geometry);
            drawElements(*geometry);
            glBindVertexArray(0);
            drew = true;
        }
    }
    for (Mesh *child : children) {
        if (child && child->drawGbuffer(camera, gbuffer, pass, digest))
            drew = true;
    }
    return drew;
}

// Draws the subtree with m in place of each mesh's own material. m->bind() is not called here, so
// its camera uniforms are the caller's to set beforehand.
void Mesh::drawWithMaterial(Camera *camera, Material *m)
{
    if (!visible)
        return;
    if (m && geometry && m->programReady()) {
        worldMatrix = parent ? parent->worldMatrix * localMatrix : localMatrix;
        m->shaderProgram->setModel(worldMatrix);
        if (!geometry->bindVertexArray())
            return;
        m->setupVertexAttributes(geometry);
        drawElements(*geometry);
        glBindVertexArray(0);
    }
    for (Mesh *child : children)
        child->drawWithMaterial(camera, m);
}

// As drawWithMaterial(), but hidden meshes are drawn too, at every level below this one.
void Mesh::drawWithMaterialAlways(Camera *camera, Material *m)
{
    if (m && geometry && m->programReady()) {
        worldMatrix = parent ? parent->worldMatrix * localMatrix : localMatrix;
        m->shaderProgram->setModel(worldMatrix);
        if (!geometry->bindVertexArray())
            return;
        m->setupVertexAttributes(geometry);
        drawElements(*geometry);
        glBindVertexArray(0);
    }
    for (Mesh *child : children)
        child->drawWithMaterialAlways(camera, m);
}

// counter holds the next free id and runs on through the whole tree. A mesh with selectable faces
// uses faceCount ids, another pickable mesh uses one, and a mesh that is skipped uses none.
void Mesh::drawPick(Camera *camera, Material *pick, unsigned int &counter, std::uint64_t *digest)
{
    updateMatrixWorld();
    // A model root (pickChildren) takes no id: its children are picked instead.
    if (pick && pick->programReady() && visible && geometry && pickable && !pickChildren &&
        !notPickable(kind)) {
        const bool faces = kind == MeshKind::FaceSelectable && faceCount > 0;
        if (digest) {
            *digest = digestMeshDraw(*digest, *this, counter, faces, geometry->face_id);
            // The count advances just as in a real draw, so the meshes that follow are hashed with
            // the ids they would be drawn with.
            counter += faces ? static_cast<unsigned int>(faceCount) : 1;
        } else {
            ShaderProgram &program = *pick->shaderProgram;
            program.setModel(worldMatrix);
            if (faces) {
                program.setInt("u_use_face_id", 1);
                // One less than the first id, because face ids start at 1: with counter 10 and six
                // faces the base is 9, face 1 gets id 10 and face 6 gets id 15.
                program.setInt("u_base_idx", static_cast<int>(counter) - 1);
                counter += static_cast<unsigned int>(faceCount);
            } else {
                program.setInt("u_use_face_id", 0);
                program.setVec3("diffuse", pickIdColor(counter));
                counter += 1;
            }
            if (!geometry->bindVertexArray())
                return;
            pick->setupVertexAttributes(geometry);
            drawElements(*geometry);
            glBindVertexArray(0);
        }
    }
    for (Mesh *child : children) {
        if (child->pickable && child->visible)
            child->drawPick(camera, pick, counter, digest);
    }
}

// Must start from the counter value drawPick() started from, on an unchanged tree, or the ids fall
// on other meshes. Returns the mesh that owns pickId, or null, and on a face hit records the face
// as well.
Mesh *Mesh::pickById(unsigned int pickId, unsigned int &counter, bool clear, bool hover)
{
    if (geometry && visible && pickable && !pickChildren && !notPickable(kind)) {
        if (kind == MeshKind::FaceSelectable && faceCount > 0) {
            const unsigned int first = counter;
            const auto span = static_cast<unsigned int>(faceCount);
            // The ids of this mesh are first up to but not including first + span. An id outside
            // them moves the counter past the whole block, as drawing did.
            if (pickId < first || pickId >= first + span) {
                counter = first + span;
            } else {
                // Undoes the numbering of drawPick(): with first 10, id 12 is face 3.
                const int face = static_cast<int>(pickId - first) + 1;
                // Clearing with hover set removes just the hovered face. Without it the picked,
                // selected and second faces go too, and the mesh is marked dirty.
                if (clear) {
                    hoveredFace = -1;
                    if (!hover) {
                        pickedFace = -1;
                        selectedFaces.clear();
                        secondFace = -1;
                        secondFaces.clear();
                        markDirty();
                    }
                } else if (hover) {
                    hoveredFace = face;
                } else {
                    pickedFace = face;
                    hoveredFace = -1;
                    markDirty();
                }
                return this;
            }
        } else {
            if (pickId == counter)
                return this;
            counter += 1;
        }
    }
    for (Mesh *child : children) {
        if (!child->pickable || !child->visible)
            continue;
        if (Mesh *hit = child->pickById(pickId, counter, clear, hover))
            return hit;
    }
    return nullptr;
}

// Tests the eight corners of the world bounding box. With three corners inside, the mesh is found
// when allCorners is false and not when it is true.
std::vector<Mesh *> Mesh::collectInFrustum(const Frustum &frustum, bool allCorners)
{
    std::vector<Mesh *> result;
    if (geometry && visible && pickable && !pickChildren && !notPickable(kind)) {
        int inside = 0;
        const std::vector<glm::vec3> corners = worldBoundingBox().corners();
        for (const glm::vec3 &corner : corners) {
            if (frustum.containsPoint(corner, false))
                ++inside;
        }
        // A mesh that qualifies stands for its subtree, so its children are not searched.
        if ((allCorners && inside == 8) || (!allCorners && inside > 0))
            return {this};
    }
    if (pickable) {
        for (Mesh *child : children) {
            if (!child->pickable)
                continue;
            const std::vector<Mesh *> found = child->collectInFrustum(frustum, allCorners);
            result.insert(result.end(), found.begin(), found.end());
        }
    }
    return result;
}

// A positive code selects, 0 returns to normal and a negative code dims. With apply false the
// selection fields stay as they are and just the material's look changes, which is how setHover()
// uses it.
void Mesh::setState(int code, bool apply)
{
    if (kind & MeshKind::IgnoresStates)
        return;
    // Code 10 is the way out of the dimmed state. On a dimmed mesh a plain 0 becomes -1 below and
    // the mesh stays dimmed, while 10 clears the flag first and then goes on as 0.
    if (code == 10) {
        dimmed = false;
        code = 0;
    }
    if (code == 0 && dimmed)
        code = -1;
    if (apply) {
        if (code > 0) {
            if (kind == MeshKind::Transparent && material) {
                Mesh *outline = boundingBoxOutline();
                if (outline && outline->material)
                    outline->material->color = material->color;
            }
            selected = true;
            if (kind == MeshKind::FaceSelectable) {
                hoveredFace = -1;
                // A face picked through pickById() becomes the selection list here, unless a list
                // already exists.
                if (pickedFace > 0 && selectedFaces.empty())
                    selectedFaces = {pickedFace};
            }
        } else if (code == 0) {
            if (boxOutline)
                boxOutline->visible = false;
            selected = false;
            if (kind == MeshKind::FaceSelectable) {
                pickedFace = -1;
                hoveredFace = -1;
                selectedFaces.clear();
            } else {
                pickedFace = secondFace;
            }
        } else {
            if (boxOutline)
                boxOutline->visible = false;
            selected = false;
            dimmed = true;
            if (kind == MeshKind::FaceSelectable)
                hoveredFace = -1;
        }
    }
    if (!material)
        return;
    if (kind == MeshKind::FaceSelectable && code > 0) {
        const auto &allowed = meshSceneHooks().facePickingAllowed;
        const bool facePicking = !allowed || allowed();
        // While faces can be picked, or one is already marked, the body keeps its normal look and
        // the highlight is left to the face uniforms. An unset hook counts as permission.
        if (facePicking || pickedFace != -1 || !selectedFaces.empty() || secondFace != -1 ||
            !secondFaces.empty()) {
            material->applyState(0);
            return;
        }
    }
    material->applyState(code);
}

// Picks the look from hover and selection: 1 is hovered, 3 hovered while selected, 2 selected and
// 0 neither. On a dimmed mesh the 0 turns into -1 in setState(), so it goes back to its dimmed
// look when the pointer leaves.
void Mesh::setHover(bool on)
{
    const auto &exempt = meshSceneHooks().hoverExempt;
    if (exempt && exempt(this))
        return;
    int code = 0;
    if (on) {
        // A selected transparent mesh keeps its look both when the pointer enters and when it
        // leaves.
        if (selected && kind == MeshKind::Transparent)
            return;
        code = selected ? 3 : 1;
    } else {
        if (kind == MeshKind::FaceSelectable) {
            hoveredFace = -1;
            // The picked face is forgotten on leaving unless a selection or a second face still
            // depends on it.
            if (!selected && secondFace == -1 && secondFaces.empty() && selectedFaces.empty())
                pickedFace = -1;
        }
        if (selected && kind == MeshKind::Transparent)
            return;
        code = selected ? 2 : 0;
    }
    setState(code, false);
}
