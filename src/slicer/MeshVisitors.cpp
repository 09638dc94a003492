#include "internal/MeshVisitors.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

namespace slicer {

namespace {

// The common frame: the work on the mesh's geometry, then the children in order. Recursion
// depth is the depth of the scene tree.
void visitGeometries(Mesh *mesh,
                     const std::function<void(const Mesh &, const geometry::GeometryView &)> &work)
{
    if (!mesh)
        return;
    if (const Geometry *g = mesh->geometry)
        work(*mesh, geometry::GeometryView{g->position.values, g->normal.values.size(),
                                           g->indices.values});
    for (Mesh *child : mesh->children)
        visitGeometries(child, work);
}

} // namespace

MeshVisitor collectFlatHeightAreas(glm::vec3 direction, geometry::FlatHeightMap &heights)
{
    return [direction, &heights](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &, const geometry::GeometryView &g) {
            geometry::addFlatHeightAreas(g, direction, heights);
        });
    };
}

MeshVisitor collectWorldTriangles(float zOffset, std::vector<geometry::WorldTriangle> &triangles)
{
    return [zOffset, &triangles](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &m, const geometry::GeometryView &g) {
            geometry::appendWorldTriangles(g, m.worldMatrix, zOffset, triangles);
        });
    };
}

MeshVisitor collectTriangleNormals(std::vector<geometry::TriangleNormal> &normals)
{
    return [&normals](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &, const geometry::GeometryView &g) {
            geometry::appendTriangleNormals(g, normals);
        });
    };
}

MeshVisitor collectWallHeights(geometry::WallHeightSet &heights)
{
    return [&heights](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &m, const geometry::GeometryView &g) {
            geometry::addWallHeights(g, m.worldMatrix, heights);
        });
    };
}

MeshVisitor collectTriangleRecords(std::vector<geometry::TriangleRecord> &records)
{
    return [&records](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &, const geometry::GeometryView &g) {
            geometry::appendTriangleRecords(g, records);
        });
    };
}

MeshVisitor buildHalfEdgeFaces(glm::mat4 transform, geometry::HalfEdgeMesh &faces)
{
    return [transform, &faces](Mesh *mesh) {
        visitGeometries(mesh, [&](const Mesh &m, const geometry::GeometryView &g) {
            geometry::appendHalfEdgeFaces(faces, g.positions, g.indices, transform * m.worldMatrix);
        });
    };
}

} // namespace slicer
