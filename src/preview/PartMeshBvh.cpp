#include "internal/PartMeshBvh.h"

#include <geometry/Clipper.h>
#include <geometry/FlaggedContour.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/SceneBvh.h>

#include <toolpath/heightmap/FBVH.h>

#include <compute/bvh/Bvh.h>

#include <glm/matrix.hpp>

#include <cmath>

namespace preview {

namespace {

bool isPartTriangleKind(const Mesh *mesh)
{
    return mesh && (mesh->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0;
}

glm::mat4 toWorkFrame(Scene &scene)
{
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node)
        return glm::mat4(1.0f);
    refreshWorldMatrices(node);
    return glm::inverse(node->worldMatrix);
}

// Appends the mesh's triangles moved by toWork; a triangle with an index past the positions
// is left out (an imported index list may name any number).
void appendMeshTriangles(std::vector<fbvh::BvhTriangle> &out, Mesh *mesh, const glm::mat4 &toWork)
{
    if (!mesh || !mesh->geometry)
        return;
    const std::vector<std::uint32_t> &indices = mesh->geometry->indices.values;
    const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
    if (indices.empty())
        return;
    refreshWorldMatrices(mesh);
    const glm::mat4 m = toWork * mesh->worldMatrix;
    const std::size_t count = positions.size();
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= count || b >= count || c >= count)
            continue;
        out.emplace_back(glm::vec3(m * glm::vec4(positions[a], 1.0f)),
                         glm::vec3(m * glm::vec4(positions[b], 1.0f)),
                         glm::vec3(m * glm::vec4(positions[c], 1.0f)));
    }
}

// The first outline of the triangles' union on the XY plane (non-zero, two decimals); empty
// when they cover no area there.
FlaggedContour firstOutlineFromAbove(const std::vector<fbvh::BvhTriangle> &triangles)
{
    Clip::PathsD projected;
    projected.reserve(triangles.size());
    for (const fbvh::BvhTriangle &t : triangles) {
        const glm::vec3 a = t.vertex0(), b = t.vertex1(), c = t.vertex2();
        const double twiceArea = double(b.x - a.x) * double(c.y - a.y) -
                                 double(c.x - a.x) * double(b.y - a.y);
        if (!(std::fabs(twiceArea) > 0.0))
            continue; // edge-on from above, or not a number
        projected.push_back({{a.x, a.y}, {b.x, b.y}, {c.x, c.y}});
    }
    if (projected.empty())
        return {};
    const Clip::PathsD outlines = Clip::Union(projected, Clip::FillRule::NonZero, 2);
    for (const Clip::PathD &path : outlines) {
        if (path.size() < 3)
            continue;
        std::vector<glm::dvec2> points;
        points.reserve(path.size() + 1);
        for (const Clip::PointD &p : path)
            points.emplace_back(p.x, p.y);
        points.push_back(points.front());
        return FlaggedContour(points);
    }
    return {};
}

} // namespace

std::size_t setPartTriangles(fbvh::FBVH &generator, Scene &scene,
                             const std::vector<Mesh *> &meshes)
{
    if (meshes.empty())
        return generator.triangles.size();
    const glm::mat4 toWork = toWorkFrame(scene);
    std::vector<fbvh::BvhTriangle> triangles;
    std::size_t counted = 0;
    for (Mesh *mesh : meshes) {
        if (isPartTriangleKind(mesh) && mesh->geometry)
            counted += mesh->geometry->indices.values.size() / 3;
    }
    triangles.reserve(counted);
    for (Mesh *mesh : meshes) {
        if (isPartTriangleKind(mesh))
            appendMeshTriangles(triangles, mesh, toWork);
    }
    generator.loadTriangles(std::move(triangles));
    return generator.triangles.size();
}

std::size_t setPartTrianglesFromMesh(fbvh::FBVH &generator, Scene &scene, Mesh *mesh)
{
    if (!mesh)
        return generator.triangles.size();
    std::vector<fbvh::BvhTriangle> triangles;
    appendMeshTriangles(triangles, mesh, toWorkFrame(scene));
    generator.loadTriangles(std::move(triangles));
    FlaggedContour outline = firstOutlineFromAbove(generator.triangles);
    if (!outline.points.empty())
        generator.boundaryContour = std::move(outline);
    return generator.triangles.size();
}

void setPartMesh(fbvh::FBVH &generator, Scene &scene, const std::vector<Mesh *> &meshes)
{
    // Let go of the old part first: its device objects are freed before the new ones exist.
    generator.releaseBvh();
    if (meshes.empty())
        return;
    generator.setPartBvh(buildMeshBvh(scene, meshes));
}

void setSinglePartMesh(fbvh::FBVH &generator, Scene &scene, Mesh *mesh)
{
    setPartMesh(generator, scene, mesh ? std::vector<Mesh *>{mesh} : std::vector<Mesh *>{});
}

void buildBvhFromPartMeshes(fbvh::FBVH &generator, Scene &scene)
{
    setPartMesh(generator, scene, generator.partMeshes);
}

void buildBvhFromResidualMeshes(fbvh::FBVH &generator, Scene &scene)
{
    setPartMesh(generator, scene, generator.residualMeshes);
}

} // namespace preview
