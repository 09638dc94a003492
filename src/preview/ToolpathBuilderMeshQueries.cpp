// The builder's walks over a mesh tree in the work frame: the contours of line meshes and of
// selected faces, the outline of the faces seen along a direction, and the triangles projected
// onto XY. Every walk reads a mesh's indices only after checking them against its positions.

#include "ToolpathBuilder.h"
#include "FeatureQueries.h"
#include "internal/Log.h"

#include <cam/ModelOutlines.h>
#include <cam/Relief3DGenerator.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

namespace preview {

namespace {

bool isLineMeshWithPoints(const Mesh &mesh)
{
    return mesh.kind == MeshKind::Shape && mesh.geometry &&
           !mesh.geometry->position.values.empty();
}

// Visits the mesh, then its children depth first unless visit returns false.
void visitMeshTree(Mesh *mesh, const std::function<bool(Mesh *)> &visit)
{
    if (!mesh || !visit(mesh))
        return;
    for (Mesh *child : mesh->children)
        visitMeshTree(child, visit);
}

bool isTriangleMesh(const Mesh &mesh)
{
    return (mesh.kind == MeshKind::Ordinary || mesh.kind == MeshKind::FaceSelectable) &&
           mesh.geometry;
}

// The mesh and its descendants, parent before children; skip(mesh) leaves out a mesh together
// with its descendants.
void visitTriangleMeshes(Mesh *mesh, const std::function<void(Mesh &)> &visit,
                         const std::function<bool(const Mesh &)> &skip = {})
{
    if (!mesh || (skip && skip(*mesh)))
        return;
    if (isTriangleMesh(*mesh))
        visit(*mesh);
    for (Mesh *child : mesh->children)
        visitTriangleMeshes(child, visit, skip);
}

// The selected faces of a face mesh with a face id per position (selectedFaceIds), sorted:
// every corner of every triangle asks. Empty for other meshes and without a selection.
std::vector<int> sortedFaceSelection(const Mesh &mesh)
{
    const std::vector<float> &faceIds = mesh.geometry->face_id.values;
    if (mesh.kind != MeshKind::FaceSelectable || faceIds.empty() ||
        faceIds.size() != mesh.geometry->position.values.size())
        return {};
    std::vector<int> ids = selectedFaceIds(mesh);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The face selection of a face mesh: a triangle counts when all three corners carry selected
// faces. Meshes without per-vertex face ids or without a selection take every triangle.
class FaceSelectionTest
{
public:
    explicit FaceSelectionTest(const Mesh &mesh)
        : m_faceIds(mesh.geometry->face_id.values), m_selected(sortedFaceSelection(mesh))
    {
    }

    bool passes(const std::array<std::uint32_t, 3> &corners) const
    {
        if (m_selected.empty())
            return true;
        return std::all_of(corners.begin(), corners.end(), [this](std::uint32_t v) {
            return std::binary_search(m_selected.begin(), m_selected.end(),
                                      static_cast<int>(m_faceIds[v]));
        });
    }

private:
    const std::vector<float> &m_faceIds;
    std::vector<int> m_selected;
};

// The mesh's positions, in the work frame when asked.
std::vector<glm::vec3> meshVertices(const Mesh &mesh, const glm::mat4 &frame, bool toWorkFrame)
{
    std::vector<glm::vec3> out = mesh.geometry->position.values;
    if (toWorkFrame) {
        const glm::mat4 toWork = frame * mesh.worldMatrix;
        for (glm::vec3 &v : out)
            v = glm::vec3(toWork * glm::vec4(v, 1.0f));
    }
    return out;
}

// Calls f with the corners of every triangle whose indices name existing vertices.
template <typename F> void forEachTriangle(const Mesh &mesh, std::size_t vertexCount, F &&f)
{
    const std::vector<std::uint32_t> &indices = mesh.geometry->indices.values;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::array<std::uint32_t, 3> corners{indices[t], indices[t + 1], indices[t + 2]};
        if (corners[0] < vertexCount && corners[1] < vertexCount && corners[2] < vertexCount)
            f(corners);
    }
}

// The mesh's triangles as the relief reads them: its data, the frame and its face selection.
cam::ReliefMeshPiece trianglePiece(const Mesh &mesh, const glm::mat4 &frame, bool toWorkFrame)
{
    cam::ReliefMeshPiece piece;
    piece.mesh.positions = mesh.geometry->position.values;
    piece.mesh.indices = mesh.geometry->indices.values;
    piece.toWork = frame * mesh.worldMatrix;
    piece.inWorkFrame = !toWorkFrame;
    piece.selectedFaces = sortedFaceSelection(mesh);
    piece.selectionActive = !piece.selectedFaces.empty();
    if (piece.selectionActive)
        piece.mesh.faceIds = mesh.geometry->face_id.values;
    return piece;
}

void collectTrianglesXY(Mesh &mesh, const glm::mat4 &frame, bool toWorkFrame, bool useSelection,
                        Box3 &bounds, std::vector<glm::dvec2> &out)
{
    const std::vector<glm::vec3> vertices = meshVertices(mesh, frame, toWorkFrame);
    const FaceSelectionTest selection(mesh);
    forEachTriangle(mesh, vertices.size(), [&](const std::array<std::uint32_t, 3> &c) {
        if (useSelection && !selection.passes(c))
            return;
        for (std::uint32_t v : c) {
            bounds.expandByPoint(vertices[v]);
            out.emplace_back(vertices[v].x, vertices[v].y);
        }
    });
}

void collectVisibleTrianglesXY(Mesh &mesh, const glm::mat4 &frame, Box3 &bounds,
                               std::vector<glm::dvec2> &out)
{
    collectTrianglesXY(mesh, frame, true, false, bounds, out);
}

bool hiddenWithAncestors(const Mesh *mesh)
{
    for (; mesh; mesh = mesh->parent)
        if (!mesh->isVisible())
            return true;
    return false;
}

} // namespace

std::vector<glm::dvec2> lineMeshPoints(const Mesh &mesh, const glm::mat4 *toWork, Box3 &bounds)
{
    std::vector<glm::dvec2> points;
    if (!mesh.geometry)
        return points;
    points.reserve(mesh.geometry->position.values.size());
    for (const glm::vec3 &v : mesh.geometry->position.values) {
        const glm::vec3 p = toWork ? glm::vec3(*toWork * glm::vec4(v, 1.0f)) : v;
        bounds.expandByPoint(p);
        points.emplace_back(p.x, p.y);
    }
    return points;
}

void ToolpathBuilder::resetContours(const std::vector<Mesh *> &meshes)
{
    lstContours.clear();
    contourBounds = Box3();
    const glm::mat4 frame = workFrame();
    for (Mesh *root : meshes)
        visitMeshTree(root, [&](Mesh *mesh) {
            if (isLineMeshWithPoints(*mesh)) {
                const glm::mat4 toWork = frame * mesh->worldMatrix;
                lstContours.emplace_back(lineMeshPoints(*mesh, &toWork, contourBounds));
            }
            return true;
        });
}


FlaggedContour ToolpathBuilder::contourFromMesh(Mesh *root, bool transform)
{
    FlaggedContour result;
    const glm::mat4 frame = workFrame();
    visitMeshTree(root, [&](Mesh *mesh) {
        if (!isLineMeshWithPoints(*mesh))
            return true;
        const glm::mat4 toWork = frame * mesh->worldMatrix;
        result =
            FlaggedContour(lineMeshPoints(*mesh, transform ? &toWork : nullptr, contourBounds));
        return false;
    });
    return result;
}

std::vector<std::vector<glm::dvec3>>
ToolpathBuilder::projectedContourLoops(Mesh *mesh, Box3 &bounds, const glm::vec3 &direction,
                                       bool toWorkFrame) const
{
    return cam::facingOutlineLoops(triangleCorners(mesh, toWorkFrame), bounds, direction);
}

std::vector<glm::vec3> ToolpathBuilder::triangleCorners(Mesh *mesh, bool toWorkFrame) const
{
    return cam::reliefPieceCorners(trianglePiecesIn(mesh, workFrame(), toWorkFrame));
}

std::vector<cam::ReliefMeshPiece> trianglePiecesIn(Mesh *mesh, const glm::mat4 &frame,
                                                   bool toWorkFrame)
{
    std::vector<cam::ReliefMeshPiece> pieces;
    visitTriangleMeshes(mesh,
                        [&](Mesh &m) { pieces.push_back(trianglePiece(m, frame, toWorkFrame)); });
    return pieces;
}

std::vector<glm::dvec2> ToolpathBuilder::meshTrianglesXY(Mesh *mesh, Box3 &bounds,
                                                         bool toWorkFrame) const
{
    const glm::mat4 frame = workFrame();
    std::vector<glm::dvec2> out;
    visitTriangleMeshes(
        mesh, [&](Mesh &m) { collectTrianglesXY(m, frame, toWorkFrame, true, bounds, out); });
    return out;
}

std::vector<glm::dvec2> ToolpathBuilder::visibleMeshTrianglesXY(Mesh *mesh, Box3 &bounds) const
{
    if (!mesh || hiddenWithAncestors(mesh))
        return {};
    const glm::mat4 frame = workFrame();
    std::vector<glm::dvec2> out;
    visitTriangleMeshes(
        mesh, [&](Mesh &m) { collectVisibleTrianglesXY(m, frame, bounds, out); },
        [](const Mesh &m) { return !m.isVisible(); });
    return out;
}

} // namespace preview
