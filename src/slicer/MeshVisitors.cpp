#include "MeshVisitors.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

namespace GpuPreview {

namespace {

// The common frame: the work on the mesh's geometry, then the children in order. Recursion
// depth is the depth of the scene tree.
void visitGeometries(Mesh *mesh,
                     const std::function<void(const Mesh &, const GeometryView &)> &work)
{
    if (!mesh)
        return;
    if (const Geometry *g = mesh->geometry)
        work(*mesh, GeometryView{g->position.values, g->normal.values.size(), g->indices.values});
    for (Mesh *child : mesh->children)
        visitGeometries(child, work);
}

} // namespace

MeshVisitor collectFlatHeightAreas(glm::vec3 direction, FlatHeightMap &heights)
{
    return [direction, &heights](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &, const GeometryView &g) {
            addFlatHeightAreas(g, direction, heights);
        });
    };
}

MeshVisitor collectWorldTriangles(float zOffset, std::vector<WorldTriangle> &triangles)
{
    return [zOffset, &triangles](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &m, const GeometryView &g) {
            appendWorldTriangles(g, m.worldMatrix, zOffset, triangles);
        });
    };
}

MeshVisitor collectTriangleNormals(std::vector<TriangleNormal> &normals)
{
    return [&normals](Mesh *mesh) {
        visitGeometries(
            mesh, [&](const Mesh &, const GeometryView &g) { appendTriangleNormals(g, normals); });
    };
}

MeshVisitor collectWallHeights(WallHeightSet &heights)
{
    return [&heights](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &m, const GeometryView &g) {
            addWallHeights(g, m.worldMatrix, heights);
        });
    };
}

MeshVisitor collectTriangleRecords(std::vector<TriangleRecord> &records)
{
    return [&records](Mesh *mesh) {
        visitGeometries(
            mesh, [&](const Mesh &, const GeometryView &g) { appendTriangleRecords(g, records); });
    };
}

MeshVisitor buildHalfEdgeFaces(glm::mat4 transform, HalfEdgeMesh &faces)
{
    return [transform, &faces](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &m, const GeometryView &g) {
            appendHalfEdgeFaces(faces, g.positions, g.indices, transform * m.worldMatrix);
        });
    };
}

} // namespace GpuPreview
