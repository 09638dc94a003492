/*
 * Pairs a new geometry with a new material for each kind of ready-made mesh, with attach() joining
 * the two. The flat outlines go through shapeMesh(), which makes them pickable and gives them a
 * white instanced line material. Solids with a position are built without it and moved there by
 * their pivot. Mesh::createPhongMesh() works from raw vertex lists instead and computes normals
 * when none are given.
 */
#include "MeshFactory.h"

#include "AxisGeometry.h"
#include "CircleGeometry.h"
#include "internal/CubeLineGeometry.h"
#include "internal/CubeFacingWireframeMaterial.h"
#include "CubeGeometry.h"
#include "internal/CuboidSupportGeometry.h"
#include "internal/EllipseGeometry.h"
#include "Geometry.h"
#include "GridMesh.h"
#include "Mesh.h"
#include "MeshBasicMaterial.h"
#include "MeshInstanceLineMaterial.h"
#include "internal/MeshLineMaterial.h"
#include "MeshPhongMaterial.h"
#include "internal/MeshWireframeMaterial.h"
#include "internal/PointWithColorMaterial.h"
#include "internal/RectGeometry.h"
#include "internal/RulerGeomertry.h"
#include "internal/SphereGeometry.h"
#include "internal/TriSupportGeometry.h"
#include "TriangleGeometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Hands back the mesh it was given, so a factory can create, fill and return it in one expression.
Mesh *attach(Mesh *mesh, Geometry *geometry, Material *material)
{
    mesh->setGeometry(geometry);
    mesh->material = material;
    return mesh;
}

Mesh *newMesh(int kind)
{
    return new Mesh(std::string(), nullptr, kind);
}

Mesh *shapeMesh(Geometry *geometry)
{
    Mesh *mesh = newMesh(MeshKind::Shape);
    mesh->pickable = true;
    return attach(mesh, geometry, new MeshInstanceLineMaterial(glm::vec3(1.0f)));
}

} // namespace

Mesh *makeMarkerMesh(const glm::vec3 &p, float halfSize)
{
    Mesh *mesh = newMesh(MeshKind::Ordinary);
    mesh->setPosition(p);
    // The kind becomes Marker only after setPosition() has run on an Ordinary mesh.
    mesh->kind = MeshKind::Marker;
    attach(mesh, new TriangleGeometry(0.0f, 0.0f, halfSize), new MeshPhongMaterial);
    mesh->setPivot(p);
    return mesh;
}

Mesh *makeBoxOutlineMesh(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &colour)
{
    return attach(newMesh(MeshKind::BoxOutline), new CubeLineGeometry(a, b),
                  new MeshLineMaterial(colour, 2.0f));
}

Mesh *makeBoxLineMesh(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &colour)
{
    return attach(newMesh(MeshKind::Ordinary), new CubeLineGeometry(a, b),
                  new MeshLineMaterial(colour, 2.0f));
}

Mesh *makeCircleMesh(const glm::vec2 &centre, float r)
{
    // The finite test is needed beside the comparison: a NaN radius is not less than anything and
    // would slip through.
    if (!std::isfinite(r) || r < 1e-7f)
        r = 10.0f;
    return shapeMesh(new CircleGeometry(centre.x, centre.y, r));
}

Mesh *makeEllipseMesh(const glm::vec2 &centre, float rx, float ry)
{
    return shapeMesh(new EllipseGeometry(centre.x, centre.y, rx, ry));
}

Mesh *makeRectMesh(const glm::vec2 &centre, float width, float height)
{
    return shapeMesh(new RectGeometry(centre.x, centre.y, width, height));
}

Mesh *makeRoundedRectMesh(const glm::vec2 &centre, float width, float height, float radius)
{
    // Checked before anything is allocated. A radius of exactly half the smaller side passes: a 10
    // by 4 rectangle accepts 2 and returns null for 2.1.
    if (static_cast<double>(radius) > static_cast<double>(std::min(width, height)) * 0.5)
        return nullptr;
    return shapeMesh(new RectGeometry(centre.x, centre.y, width, height, radius));
}

// The four radii go to the geometry as they are; the half-side limit of makeRoundedRectMesh() is
// not applied here.
Mesh *makeCornerRoundedRectMesh(const glm::vec2 &centre, float width, float height, float topLeft,
                                float topRight, float bottomRight, float bottomLeft)
{
    return shapeMesh(new RectGeometry(centre.x, centre.y, width, height, topLeft, topRight,
                                      bottomRight, bottomLeft));
}

Mesh *makeCuboidSupportMesh(const glm::vec3 &p, const glm::vec3 &size, const glm::vec3 &direction)
{
    // The geometry is made about the origin and p enters through the pivot alone. Passing p to
    // both would apply it twice.
    Mesh *mesh = attach(newMesh(MeshKind::Ordinary),
                        new CuboidSupportGeometry(glm::vec3(0.0f), size, direction),
                        new MeshBasicMaterial(glm::vec3(1.0f)));
    mesh->setPivot(p);
    return mesh;
}

Mesh *makeTriSupportMesh(const glm::vec3 &p, const glm::vec3 &size, const glm::vec3 &direction)
{
    Mesh *mesh = attach(newMesh(MeshKind::Ordinary),
                        new TriSupportGeometry(glm::vec3(0.0f), size, direction),
                        new MeshBasicMaterial(glm::vec3(1.0f)));
    mesh->setPivot(p);
    return mesh;
}

Mesh *makeSphereMesh(const glm::vec3 &p, float radius)
{
    Mesh *mesh =
        attach(newMesh(MeshKind::Shape), new SphereGeometry(radius), new MeshPhongMaterial);
    mesh->setPivot(p);
    return mesh;
}

GridMesh *makeGridMesh(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &colour)
{
    auto *grid = new GridMesh;
    // attach() returns a plain Mesh pointer, so its result is ignored and the typed grid pointer
    // is returned.
    attach(grid, new CubeGeometry(a, b), new CubeFacingWireframeMaterial(colour, 2.0f));
    return grid;
}

Mesh *makeRulerMesh(const glm::vec4 &rect, float h)
{
    auto *material = new PointWithColorMaterial;
    material->color = glm::vec3(0.5f);
    return attach(newMesh(MeshKind::Ordinary), new RulerGeomertry(rect, h), material);
}

// Returns null without positions or indices. The lists are taken as triangles, three indices each,
// and are left untouched for the caller.
Mesh *Mesh::createPhongMesh(const std::vector<glm::vec3> &positions,
                            const std::vector<std::uint32_t> &indexList,
                            const std::vector<glm::vec3> &normals,
                            const std::vector<glm::vec2> &uvs)
{
    if (positions.empty() || indexList.empty())
        return nullptr;
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->indices.setData(indexList);
    if (!normals.empty()) {
        geometry->normal.setData(normals);
    } else {
        std::vector<glm::vec3> sums(positions.size(), glm::vec3(0.0f));
        std::vector<int> counts(positions.size(), 0);
        // The bound drops an incomplete last triangle: seven indices give two triangles and the
        // seventh is ignored.
        for (std::size_t i = 0; i + 2 < indexList.size(); i += 3) {
            const std::uint32_t a = indexList[i], b = indexList[i + 1], c = indexList[i + 2];
            // sums and counts have one entry per position, so an index beyond them would write
            // outside both.
            if (a >= positions.size() || b >= positions.size() || c >= positions.size())
                continue;
            // The direction follows the winding: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
            // Normalising before the sum gives small and large triangles the same weight at a
            // shared vertex.
            const glm::vec3 n = glm::normalize(
                glm::cross(positions[b] - positions[a], positions[c] - positions[a]));
            for (std::uint32_t v : {a, b, c}) {
                sums[v] += n;
                ++counts[v];
            }
        }
        // Takes the mean at each vertex: one shared by faces pointing along x and along z gets
        // (0.5, 0, 0.5). A vertex that no triangle used points up, which also avoids dividing by
        // zero.
        for (std::size_t v = 0; v < sums.size(); ++v)
            sums[v] = counts[v] > 0 ? sums[v] / static_cast<float>(counts[v])
                                    : glm::vec3(0.0f, 1.0f, 0.0f);
        geometry->normal.setData(sums);
    }
    if (!uvs.empty())
        geometry->uv.setData(uvs);
    return new Mesh(geometry, new MeshPhongMaterial, MeshKind::Ordinary);
}
