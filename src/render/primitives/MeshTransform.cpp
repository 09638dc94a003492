#include "Mesh.h"

#include "CubeGeometry.h"
#include "internal/CubeLineGeometry.h"
#include "Geometry.h"
#include "Material.h"
#include "internal/NormalMatrix.h"

#include <geometry/features/UcsFaceRecords.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <glm/gtx/quaternion.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

Mesh *cloneNode(const Mesh &source)
{
    auto *copy = new Mesh(makeCloneName(source.name), nullptr, 1);
    if (source.geometry) {
        copy->setGeometry(source.geometry->clone());
        copy->geometry->drawMode = source.geometry->drawMode;
    }
    const Material *own = source.savedMaterial ? source.savedMaterial : source.material;
    copy->material = own ? own->clone() : nullptr;
    copy->localMatrix = source.localMatrix;
    copy->kind = source.kind;
    copy->isBody = source.isBody;
    copy->pickable = source.pickable;
    copy->faceCount = source.faceCount;
    copy->pickChildren = source.pickChildren;
    // A face model's root is named after its file, which feature recognition
    // reads again by that name.
    if (source.kind == MeshKind::FaceSelectable && source.pickChildren)
        copy->name = source.name;
    copy->faceTriangles = source.faceTriangles;
    copy->worldFaceTriangles =
        copy->faceTriangles.empty() ? source.worldFaceTriangles : copy->faceTriangles;
    copy->faceCacheValid = false;
    copy->faceRecords = source.faceRecords;
    copy->ucsFaceRecords = source.ucsFaceRecords;
    copy->ucsMatrix = source.ucsMatrix;
    copy->ucsFacesValid = false; // the copy moves on its own
    copy->faceAdjacency = source.faceAdjacency;
    // A picture plane's copy shows what the source shows, so it needs the
    // same colour source and attributes for its own adjustments.
    copy->sourceImage = source.sourceImage;
    copy->imageAdjustments = source.imageAdjustments;
    copy->imageValue = source.imageValue;
    for (const Mesh *child : source.children)
        copy->add(cloneNode(*child));
    return copy;
}

// Turns every triangle of values (one entry per corner, in threes) the other way round; a
// list that is not one entry per corner is left alone.
template <typename T> void swapSecondAndThirdCorners(std::vector<T> &values, std::size_t corners)
{
    if (values.size() != corners)
        return;
    for (std::size_t i = 0; i + 2 < values.size(); i += 3)
        std::swap(values[i + 1], values[i + 2]);
}

glm::mat4 aboutPoint(const glm::vec3 &c, const glm::mat4 &m)
{
    return glm::translate(glm::mat4(1.0f), c) * m * glm::translate(glm::mat4(1.0f), -c);
}

} // namespace

bool isFaceModelRoot(const Mesh *m)
{
    return m && m->kind == MeshKind::FaceSelectable && m->pickChildren;
}

std::string makeCloneName(const std::string &name)
{
    // The suffix goes before the extension of the last path part.
    const std::size_t slash = name.find_last_of("/\\");
    const long s = slash == std::string::npos ? -1 : static_cast<long>(slash);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && s + 1 < static_cast<long>(dot))
        return name.substr(0, dot) + "_clone" + name.substr(dot);
    return name + "_clone";
}

Mesh *Mesh::clone() const
{
    Mesh *copy = cloneNode(*this);
    copy->parent = nullptr;
    copy->updateBoundingBox();
    return copy;
}

Mesh *Mesh::cloneWithoutChildren() const
{
    Mesh *copy = clone();
    const std::vector<Mesh *> cloned = copy->children;
    for (Mesh *child : cloned) {
        copy->remove(child);
        delete child;
    }
    copy->updateBoundingBox();
    return copy;
}

void Mesh::applyMatrix(const glm::mat4 &m, bool aboutCenter, bool inLocalSpace)
{
    if (!inLocalSpace)
        localMatrix = m * localMatrix;
    else if (!aboutCenter)
        localMatrix = localMatrix * m;
    else
        localMatrix = localMatrix * aboutPoint(localBoxCenter(), m);
    updateMatrixWorld();
    markDirty();
}

void Mesh::rotate(const glm::quat &q, bool aboutCenter)
{
    const glm::mat4 r = glm::mat4_cast(q);
    localMatrix = localMatrix * (aboutCenter ? aboutPoint(localBoxCenter(), r) : r);
    updateMatrixWorld();
    markDirty();
}

void Mesh::setScale(const glm::vec3 &s, bool aboutCenter)
{
    const glm::vec3 c = localBoxCenter();
    glm::mat4 m = aboutCenter ? localMatrix * glm::translate(glm::mat4(1.0f), c) : localMatrix;
    m[0][0] = s.x;
    m[1][1] = s.y;
    m[2][2] = s.z;
    localMatrix = aboutCenter ? m * glm::translate(glm::mat4(1.0f), -c) : m;
    updateMatrixWorld();
    markDirty();
}

void Mesh::bakeTransform()
{
    if (localMatrix[0][0] == 1.0f && localMatrix[1][1] == 1.0f && localMatrix[2][2] == 1.0f)
        return;
    if (!geometry)
        return;
    Geometry *baked = geometry->clone();
    for (glm::vec3 &p : baked->position.values)
        p = glm::vec3(localMatrix * glm::vec4(p, 1.0f));
    baked->position.enabled = true;
    const glm::mat3 normalMatrix = fenrik::render::internal::normalMatrix(localMatrix);
    for (glm::vec3 &n : baked->normal.values) {
        const glm::vec3 t = normalMatrix * n;
        const float length = glm::length(t);
        n = length > 0.0f ? t / length : t;
    }
    // A mirroring transform turns front faces into back faces: swap two
    // corners of every triangle to keep them facing out.
    const bool mirrored = glm::determinant(glm::mat3(localMatrix)) < 0.0f;
    if (mirrored && baked->drawMode == kDrawTriangles) {
        auto &indices = baked->indices.values;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
        // Without an index list the vertices themselves are the corners, in threes.
        if (indices.empty()) {
            const std::size_t corners = baked->position.values.size();
            swapSecondAndThirdCorners(baked->position.values, corners);
            swapSecondAndThirdCorners(baked->normal.values, corners);
            swapSecondAndThirdCorners(baked->uv.values, corners);
            swapSecondAndThirdCorners(baked->color.values, corners);
            swapSecondAndThirdCorners(baked->ao.values, corners);
            swapSecondAndThirdCorners(baked->face_id.values, corners);
            swapSecondAndThirdCorners(baked->tangent.values, corners);
        }
    }
    // The picking triangles are in the same coordinates as the positions.
    for (FaceTriangle &t : faceTriangles) {
        t.a = glm::vec3(localMatrix * glm::vec4(t.a, 1.0f));
        t.b = glm::vec3(localMatrix * glm::vec4(t.b, 1.0f));
        t.c = glm::vec3(localMatrix * glm::vec4(t.c, 1.0f));
        if (mirrored)
            std::swap(t.b, t.c);
    }
    faceCacheValid = false;
    // So are the face records recognition reads; a copy holding only the user-coordinate ones
    // takes them back to model coordinates first, through the matrix they were made with.
    if (faceRecords.empty() && !ucsFaceRecords.empty())
        faceRecords = features::modelFaceRecordsOf(ucsFaceRecords, ucsMatrix);
    if (!faceRecords.empty()) {
        faceRecords = features::movedFaceRecords(localMatrix, faceRecords, baked->position.values,
                                                 baked->face_id.values);
        ucsFaceRecords = faceRecords;
        ucsMatrix = glm::mat4(1.0f);
        ucsFacesValid = false;
    }
    localMatrix = glm::mat4(1.0f);
    updateMatrixWorld();
    const bool hadOutline = boxOutline != nullptr || outlinePending;
    setGeometry(baked);
    if (!hadOutline) {
        delete boxOutline;
        boxOutline = nullptr;
        outlinePending = false;
    }
    markDirty();
}

Box3 Mesh::scaledGeometryBox() const
{
    if (!geometry)
        return Box3();
    glm::vec3 scale, translation, skew;
    glm::quat orientation;
    glm::vec4 perspective;
    if (!glm::decompose(localMatrix, scale, orientation, translation, skew, perspective))
        return Box3();
    Box3 box = geometry->boundingBox;
    box.scale(scale);
    return box;
}

glm::vec3 Mesh::centerInParent() const
{
    return glm::vec3(localMatrix * glm::vec4(geometry->boundingBox.center(), 1.0f));
}

bool Mesh::isClosedPolyline() const
{
    const auto &positions = geometry->position.values;
    if (positions.empty())
        return false;
    return glm::length(positions.front() - positions.back()) <= 0.001f;
}
