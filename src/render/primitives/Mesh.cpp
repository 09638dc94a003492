/*
 * Implements the scene tree: each mesh owns its geometry, children and usually its material, and
 * has a local matrix from which its world matrix follows. Changes to a transform or to the tree
 * mark world boxes dirty downwards and upwards, and worldBoundingBox() rescans the vertices when
 * it is next asked. The outline of the box is also made late: its corners are noted and the mesh
 * is built when boundingBoxOutline() is called. World matrices are refreshed one mesh at a time,
 * parents before children.
 */
#include "Mesh.h"

#include "internal/CubeLineGeometry.h"
#include "Geometry.h"
#include "Material.h"
#include "internal/MeshDashedLineMaterial.h"
#include "MeshFactory.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <atomic>
#include <random>

#include <thread>

namespace {

std::atomic<int> liveMeshes{0};

// Above these counts the world box scan is split over the worker threads.
constexpr std::size_t kParallelIndices = 100000;
constexpr std::size_t kParallelPositions = 50000;

// Splits [0, count) statically over the hardware threads, each growing a box
// of its own; the boxes are united in thread order.
template <typename Visit>
Box3 parallelBox(std::size_t count, const Visit &visit)
{
    // hardware_concurrency() may return 0 when the number is unknown, so at least one thread is
    // used.
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Box3> boxes(threads);
    std::vector<std::thread> workers;
    // Rounded up so that no element is left over: 100001 elements on 8 threads give chunks of
    // 12501, and the last thread takes the remaining 12494.
    const std::size_t chunk = (count + threads - 1) / threads;
    for (std::size_t t = 0; t < threads; ++t) {
        const std::size_t begin = t * chunk;
        const std::size_t end = std::min(count, begin + chunk);
        if (begin >= end)
            break;
        // Each worker writes to its own box and boxes is never resized meanwhile, so no lock is
        // needed. visit runs on several threads at once and must only read shared data.
        workers.emplace_back([&, t, begin, end] {
            for (std::size_t i = begin; i < end; ++i)
                visit(i, boxes[t]);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    Box3 box;
    for (const Box3 &part : boxes)
        box.unionWith(part);
    return box;
}

Box3 scanPositions(const std::vector<glm::vec3> &positions, const glm::mat4 &m)
{
    Box3 box;
    if (positions.size() > kParallelPositions)
        return parallelBox(positions.size(), [&](std::size_t i, Box3 &into) {
            into.expandByPoint(glm::vec3(m * glm::vec4(positions[i], 1.0f)));
        });
    for (const glm::vec3 &p : positions)
        box.expandByPoint(glm::vec3(m * glm::vec4(p, 1.0f)));
    return box;
}

// Goes through the index list, so vertices that no triangle uses do not count. Face numbers are
// stored as floats and cut to int for the comparison, and an index beyond either list is passed
// over.
Box3 scanFace(const Geometry &g, int face, const glm::mat4 &m)
{
    Box3 box;
    const auto &indices = g.indices.values;
    const auto &faces = g.face_id.values;
    const auto &positions = g.position.values;
    const auto visit = [&](std::size_t k, Box3 &into) {
        const std::uint32_t index = indices[k];
        if (index < faces.size() && index < positions.size() &&
            static_cast<int>(faces[index]) == face)
            into.expandByPoint(glm::vec3(m * glm::vec4(positions[index], 1.0f)));
    };
    if (indices.size() > kParallelIndices)
        return parallelBox(indices.size(), visit);
    for (std::size_t k = 0; k < indices.size(); ++k)
        visit(k, box);
    return box;
}

} // namespace

MeshSceneHooks &meshSceneHooks()
{
    static MeshSceneHooks hooks;
    return hooks;
}

// Tells whether the destructor may delete the material. A MeshDashedLineMaterial is left to
// others, and null gives false.
bool meshOwnsMaterial(const Material *m)
{
    return m && !dynamic_cast<const MeshDashedLineMaterial *>(m);
}

// Splits a matrix into translation, column lengths as scale, and rotation. Shear has no place in
// the record.
TransformRecord decomposeAffine(const glm::mat4 &m)
{
    TransformRecord r;
    r.position = glm::vec3(m[3]);
    glm::vec3 columns[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
    r.scale = glm::vec3(glm::length(columns[0]), glm::length(columns[1]),
                        glm::length(columns[2]));
    // A mirrored matrix has no pure rotation, so the mirroring goes into the x scale. For the
    // diagonal (2, 3, -4) the lengths are 2, 3, 4 and the triple product is -24; the scale becomes
    // (-2, 3, 4) and the rest is a half turn about y.
    if (glm::dot(columns[0], glm::cross(columns[1], columns[2])) < 0.0f)
        r.scale.x = -r.scale.x;
    for (int i = 0; i < 3; ++i) {
        // An axis scaled to zero keeps its zero column instead of being divided into NaN.
        if (r.scale[i] != 0.0f)
            columns[i] /= r.scale[i];
    }
    r.rotation = glm::quat_cast(glm::mat3(columns[0], columns[1], columns[2]));
    return r;
}

std::string makeUniqueId()
{
    static const char alphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // One generator per thread, seeded once from the whole state's worth of
    // entropy: a fresh 32-bit seed per id made ids of large imports collide.
    thread_local std::mt19937_64 generator = [] {
        std::random_device source;
        std::seed_seq seeds{source(), source(), source(), source(), source(), source()};
        return std::mt19937_64(seeds);
    }();
    // Integer picks: a real one costs a logarithm per character, felt on boards of
    // thousands of shapes.
    std::uniform_int_distribution<std::size_t> pick(0, 61);
    // Starts as all dashes; the four positions skipped below keep theirs, which gives groups of 8,
    // 4, 4, 4 and 12 characters.
    std::string text(36, '-');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        text[i] = alphabet[pick(generator)];
    }
    return text;
}

// Takes over the geometry, which the destructor deletes. Null is allowed and leaves the mesh
// without an outline.
Mesh::Mesh(Geometry *g, Material *m, int meshKind)
{
    geometry = g;
    if (geometry) {
        geometry->upload();
        markDirty();
        rebuildBoxOutline(false);
    }
    material = m;
    id = makeUniqueId();
    name = id;
    kind = meshKind;
    ++liveMeshes;
}

Mesh::Mesh(const std::string &meshName, Mesh *parentMesh, int meshKind)
    : name(meshName), kind(meshKind)
{
    id = makeUniqueId();
    if (name.empty())
        name = id;
    // Sets only the link upwards. The parent's walks reach this mesh once add() has put it into
    // the children list.
    parent = parentMesh;
    ++liveMeshes;
}

int Mesh::liveCount()
{
    return liveMeshes.load();
}

Mesh::~Mesh()
{
    --liveMeshes;
    // Leaves the parent's list first, so that the parent keeps no dangling pointer.
    if (parent)
        parent->remove(this);
    if (meshOwnsMaterial(savedMaterial))
        delete savedMaterial;
    // Both pointers may name the same material, which must be deleted once.
    if (meshOwnsMaterial(material) && material != savedMaterial)
        delete material;
    delete geometry;
    detachChildren();
    delete boxOutline;
    delete auxiliaryMesh;
    delete bvh;
}

void Mesh::detachChildren()
{
    std::vector<Mesh *> owned;
    // The list is emptied before any child is deleted, and each child loses its parent link, so a
    // child's destructor does not call back into remove().
    owned.swap(children);
    for (Mesh *child : owned) {
        child->parent = nullptr;
        // Someone still holds it: it lives on, detached, until released.
        if (child->refCount <= 0)
            delete child;
    }
}

// Visits a mesh before its children, which updateBoundingBox() relies on. The callback must not
// add or remove children of a mesh being walked, as that would invalidate the loop.
void Mesh::traverse(const std::function<void(Mesh *)> &f)
{
    f(this);
    for (Mesh *child : children)
        child->traverse(f);
}

// Searches this mesh and everything below it. The walk does not stop early, so with duplicate ids
// the last one visited is returned.
Mesh *Mesh::findById(const std::string &s)
{
    Mesh *found = nullptr;
    traverse([&](Mesh *m) {
        if (m->id == s)
            found = m;
    });
    return found;
}

void Mesh::add(Mesh *child)
{
    if (!child || child == this)
        return;
    for (Mesh *ancestor = parent; ancestor; ancestor = ancestor->parent) {
        if (ancestor == child)
            return; // would make a cycle
    }
    // Also covers a child that is already here: it is taken out and appended again, so it cannot
    // be listed twice. Its local matrix stays, so its world position follows the new parent.
    if (child->parent)
        child->parent->remove(child);
    children.push_back(child);
    child->parent = this;
    child->updateMatrixWorld();
    child->markDirty();
    // The siblings keep their boxes: only this mesh and its ancestors change,
    // so adding many children stays linear.
    for (Mesh *m = this; m; m = m->parent) {
        m->worldBoxDirty = true;
        m->bodyBoxDirty = true;
    }
}

// Unlinks without deleting: the child now belongs to the caller. A mesh that is not a direct child
// is ignored.
void Mesh::remove(Mesh *child)
{
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return;
    children.erase(found);
    child->parent = nullptr;
    markDirty();
}

void Mesh::setGeometry(Geometry *g)
{
    // Passing the present geometry again deletes nothing and just uploads it anew.
    if (g != geometry)
        delete geometry;
    geometry = g;
    if (!geometry)
        return;
    geometry->upload();
    markDirty();
    if (kind != MeshKind::BoxOutline)
        rebuildBoxOutline(false);
}

// Notes the corners and drops the old outline mesh. They come from the local box moved by the
// world translation alone: a box from -1 to 1 in x at world x 10 gives 9 to 11.
// updateBoundingBox() later replaces them with the scanned world box.
void Mesh::rebuildBoxOutline(bool show)
{
    if (!geometry)
        return;
    const glm::vec3 c(worldMatrix[3]);
    const Box3 &b = geometry->boundingBox;
    delete boxOutline;
    boxOutline = nullptr;
    outlinePending = true;
    outlineMin = c + b.min;
    outlineMax = c + b.max;
    if (show)
        boundingBoxOutline()->visible = true;
}

// Builds a noted outline on the first call and returns the same mesh afterwards. The result is
// null when none was noted.
Mesh *Mesh::boundingBoxOutline()
{
    if (!outlinePending)
        return boxOutline;
    outlinePending = false;
    Mesh *outline = makeBoxOutlineMesh(outlineMin, outlineMax, glm::vec3(0.5f));
    outline->name = name + "_boundingbox";
    outline->pickable = false;
    outline->parent = nullptr;
    outline->markDirty();
    outline->visible = false;
    boxOutline = outline;
    return outline;
}

// Refreshes this mesh alone and trusts the parent's world matrix to be current; descendants keep
// their old one until updated themselves.
void Mesh::updateMatrixWorld()
{
    localTransform = decomposeAffine(localMatrix);
    if (!parent) {
        worldMatrix = localMatrix;
        worldTransform = localTransform;
        return;
    }
    worldMatrix = parent->worldMatrix * localMatrix;
    const TransformRecord &p = parent->worldTransform;
    // Combined part by part rather than split from worldMatrix. A parent at x 10 with scale 2 and
    // no rotation puts a child at local x 1 at 10 + 2 * 1 = 12. Where a rotation sits under uneven
    // scale the matrix holds shear, which this record cannot express.
    worldTransform.scale = p.scale * localTransform.scale;
    worldTransform.rotation = p.rotation * localTransform.rotation;
    worldTransform.position =
        p.position + glm::rotate(p.rotation, p.scale * localTransform.position);
}

glm::vec3 Mesh::getPosition() const
{
    return glm::vec3(localMatrix[3]);
}

void Mesh::setPosition(const glm::vec3 &p)
{
    localMatrix[3] = glm::vec4(p, localMatrix[3].w);
    updateMatrixWorld();
    markDirty();
}

void Mesh::translate(const glm::vec3 &d)
{
    localMatrix[3] += glm::vec4(d, 0.0f);
    updateMatrixWorld();
    markDirty();
}

glm::vec3 Mesh::getPivot() const
{
    return glm::vec3(worldMatrix[3]);
}

// Moves the origin to a point given in world space. Under a parent moved by 10 in x, a pivot at x
// 12 becomes local x 2. The parent's matrix must be invertible.
void Mesh::setPivot(const glm::vec3 &p)
{
    worldMatrix[3] = glm::vec4(p, worldMatrix[3].w);
    const glm::vec3 local =
        parent ? glm::vec3(glm::inverse(parent->worldMatrix) * glm::vec4(p, 1.0f)) : p;
    localMatrix[3] = glm::vec4(local, localMatrix[3].w);
    updateMatrixWorld();
    markDirty();
}

void Mesh::setMatrix(const glm::mat4 &m, bool inWorld)
{
    glm::mat4 local = m;
    if (inWorld && parent)
        local = glm::inverse(parent->worldMatrix) * m;
    localMatrix = local;
    localTransform = decomposeAffine(local);
    updateMatrixWorld();
    markDirty();
}

void Mesh::setTransform(const TransformRecord &r, bool inWorld)
{
    TransformRecord local = r;
    if (inWorld && parent) {
        const TransformRecord &p = parent->worldTransform;
        // Dividing the conjugate by the squared length gives the true inverse even when the
        // quaternion is not of unit length.
        const glm::quat inverseRotation = glm::conjugate(p.rotation) / glm::dot(p.rotation, p.rotation);
        local.position = glm::rotate(inverseRotation, (r.position - p.position) / p.scale);
        local.rotation = inverseRotation * r.rotation;
        local.scale = r.scale / p.scale;
    }
    // Read from right to left: scale first, then rotate, then move.
    localMatrix = glm::translate(glm::mat4(1.0f), local.position) * glm::mat4_cast(local.rotation) *
                  glm::scale(glm::mat4(1.0f), local.scale);
    updateMatrixWorld();
    markDirty();
}

// Marks this mesh, everything below and every ancestor. Each child's call climbs to the root
// again, so the cost grows with depth as well as with the number of meshes.
void Mesh::markDirty()
{
    worldBoxDirty = true;
    bodyBoxDirty = true;
    for (Mesh *child : children) {
        if (child)
            child->markDirty();
    }
    for (Mesh *ancestor = parent; ancestor; ancestor = ancestor->parent) {
        ancestor->worldBoxDirty = true;
        ancestor->bodyBoxDirty = true;
    }
}

Box3 Mesh::worldBoundingBox()
{
    // pickedFace can change without markDirty(), so the face the box was made for is remembered
    // and compared.
    if (kind == MeshKind::FaceSelectable && pickedFace != worldBoxFace)
        worldBoxDirty = true;
    // An empty box is scanned again at each call, even when it is not marked dirty.
    if (worldBoxDirty || worldBox.isEmpty())
        updateBoundingBox();
    return worldBox;
}

void Mesh::updateBoundingBox()
{
    Box3 box;
    updateMatrixWorld();
    // Markers do not enlarge the box of what they sit on; they count only when the box is asked of
    // a marker itself. The walk still goes on to a skipped marker's children.
    const bool includeMarkers = kind == MeshKind::Marker;
    traverse([&](Mesh *m) {
        // A child's world matrix follows its parent's, which the walk has
        // just refreshed.
        if (m != this)
            m->updateMatrixWorld();
        if (!m->geometry || (!includeMarkers && m->kind == MeshKind::Marker))
            return;
        // A picked face narrows the box to that face; -1 stands for the whole mesh, as does a
        // geometry without face numbers.
        if (m->kind == MeshKind::FaceSelectable && m->pickedFace != -1 &&
            !m->geometry->face_id.values.empty())
            box.unionWith(scanFace(*m->geometry, m->pickedFace, m->worldMatrix));
        else
            box.unionWith(scanPositions(m->geometry->position.values, m->worldMatrix));
    });
    worldBox = box;
    worldBoxDirty = false;
    worldBoxFace = pickedFace;
    // An outline not built yet just gets new corners, and an existing one is resized in place.
    if (outlinePending) {
        outlineMin = box.min;
        outlineMax = box.max;
    } else if (boxOutline && boxOutline->kind == MeshKind::BoxOutline) {
        if (auto *outline = dynamic_cast<CubeLineGeometry *>(boxOutline->geometry))
            outline->setBox(box.min, box.max);
    }
}

// Sets or clears the body mark for the whole subtree. Meshes of kinds other than the three listed
// are cleared even when flag is true.
void Mesh::markBodies(bool flag)
{
    traverse([flag](Mesh *m) {
        m->bodyBoxDirty = true;
        m->isBody = flag && (m->kind == MeshKind::Ordinary ||
                             m->kind == MeshKind::FaceSelectable ||
                             m->kind == MeshKind::IgnoresStates);
    });
}

// Without geometry of its own, the mesh unites the boxes of the nearest descendants that have
// some, and does not look below those. No matrices are applied, so each box stays in its own
// mesh's coordinates.
Box3 Mesh::localBoundingBox() const
{
    if (geometry)
        return geometry->boundingBox;
    Box3 box;
    std::function<void(const Mesh *)> visit = [&](const Mesh *m) {
        for (const Mesh *child : m->children) {
            if (child->geometry)
                box.unionWith(child->geometry->boundingBox);
            else
                visit(child);
        }
    };
    visit(this);
    return box;
}

glm::vec3 Mesh::localBoxCenter() const
{
    return localBoundingBox().center();
}

void Mesh::showBoundingBox(bool on)
{
    // A noted outline is hidden already: hiding it needs none made.
    if (Mesh *outline = on ? boundingBoxOutline() : boxOutline)
        outline->visible = on;
}
