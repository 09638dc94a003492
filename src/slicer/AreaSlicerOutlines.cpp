// Outline contours of the area slicer: footprints of mesh lists united into regions.

#include "AreaSlicer.h"

#include "internal/SlicerMeshes.h"

#include <geometry/ClipperHelper.h>
#include <geometry/ContourRebuild.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

using slicer::isModelMesh;
using slicer::sceneToWork;
namespace region = slicer::region;

namespace {

// Rings of this area (mm²) or less are slivers of the union, not raised areas.
constexpr float kMinMergedArea = 0.005f;

// The footprint triangles of one mesh tree as rings; with honourHoles a mesh with a selected
// hole face gives the hull of its footprint instead, so the hole is cut as one pocket. Only
// that mesh: a hull over every mesh would cover the others' concave notches.
void appendOutlineRings(AreaSlicer &slicer, Mesh *mesh, Box3 &box, bool honourHoles,
                        Polylines &rings)
{
    const std::vector<glm::dvec2> footprint = slicer.collectFootprintTriangles(mesh, box, true);
    if (honourHoles && slicer.selectionHasHoleFace(mesh)) {
        if (!footprint.empty())
            rings.push_back(convexHullOfPoints(footprint));
        return;
    }
    Polylines triangles = groupTriangles(footprint);
    rings.insert(rings.end(), std::make_move_iterator(triangles.begin()),
                 std::make_move_iterator(triangles.end()));
}

// Cell of the 0.001 grid for the duplicate test of faceContour.
struct CellKey
{
    long long x, y, z;
    bool operator==(const CellKey &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash
{
    std::size_t operator()(const CellKey &k) const
    {
        return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
    }
};

} // namespace

std::vector<FlaggedContour> AreaSlicer::outlineContours(std::vector<Mesh *> meshes, Box3 &box,
                                                        bool ignoreHoleFaces)
{
    Polylines rings;
    for (Mesh *mesh : meshes) {
        Box3 own;
        appendOutlineRings(*this, mesh, own, !ignoreHoleFaces, rings);
        box.unionWith(own);
    }
    return ringsToOutlineContours(rings, false, true);
}

std::vector<FlaggedContour> AreaSlicer::mergedOutlineContours(std::vector<Mesh *> meshes,
                                                              Box3 &box)
{
    std::vector<glm::dvec2> footprint;
    for (Mesh *mesh : meshes) {
        Box3 own;
        const std::vector<glm::dvec2> part = collectFootprintTriangles(mesh, own, true);
        box.unionWith(own);
        footprint.insert(footprint.end(), part.begin(), part.end());
    }
    const Polylines triangles = groupTriangles(footprint);
    if (triangles.empty())
        return {};
    const Utility::ClipperHelper helper;
    const Polylines united = helper.unionRegions(triangles, static_cast<int>(triangles.size()));
    std::vector<FlaggedContour> contours;
    for (const Polyline &ring : united) {
        if (ring.empty())
            continue;
        FlaggedContour contour = contoursFromPolylines({ring}, false).front();
        if (contourArea(contour) > kMinMergedArea)
            contours.push_back(std::move(contour));
    }
    sortLargestFirst(contours);
    return contours;
}

std::vector<FlaggedContour> AreaSlicer::innerMeshOutlines(std::vector<Mesh *> meshes,
                                                          const Box3 &regionBox)
{
    std::vector<Mesh *> kept;
    for (Mesh *mesh : meshes) {
        const Box3 b = workBox(mesh, true);
        if (regionBox.min.z <= b.min.z && regionBox.min.z < b.max.z &&
            region::strictlyInsideXY(b, regionBox))
            kept.push_back(mesh);
    }
    Box3 box;
    return outlineContours(std::move(kept), box, false);
}

std::vector<FlaggedContour>
AreaSlicer::innerAndCrossingOutlines(std::vector<Mesh *> meshes,
                                     const std::vector<Mesh *> &excluded,
                                     std::vector<FlaggedContour> &crossing, const Box3 &regionBox)
{
    std::vector<Mesh *> inner;
    std::vector<Mesh *> crossingMeshes;
    for (Mesh *mesh : meshes) {
        if (std::find(excluded.begin(), excluded.end(), mesh) != excluded.end())
            continue;
        const Box3 b = workBox(mesh, true);
        if (!region::risesAboveBottom(b, regionBox))
            continue;
        if (region::strictlyInsideXY(b, regionBox))
            inner.push_back(mesh);
        else if (!region::equalXY(b, regionBox) && !region::exactlyFlatAtTop(b, regionBox) &&
                 risesAbove(mesh, regionBox.min.z))
            crossingMeshes.push_back(mesh);
    }
    Box3 crossingBox;
    crossing = outlineContours(std::move(crossingMeshes), crossingBox, false);
    Box3 innerBox;
    return outlineContours(std::move(inner), innerBox, false);
}

FlaggedContour AreaSlicer::faceContour(Mesh *mesh, Box3 &box)
{
    if (!isModelMesh(mesh))
        return FlaggedContour();
    mesh->updateBoundingBox();
    const Box3 world = mesh->worldBoundingBox();
    const glm::mat4 toWork = sceneToWork(scene);
    const float bottom = glm::vec3(toWork * glm::vec4(world.min, 1.0f)).z;
    const glm::mat4 matrix = toWork * mesh->worldMatrix;

    // Kept vertices by their 0.001 cell: a vertex within 0.001 of a kept one lies in one of
    // the 27 cells around its own, so the test stays linear in the vertices.
    constexpr double kCell = 0.001;
    std::unordered_multimap<CellKey, glm::vec3, CellHash> kept;
    std::vector<glm::dvec2> points;
    for (const glm::vec3 &stored : mesh->geometry->position.values) {
        const glm::vec3 p(matrix * glm::vec4(stored, 1.0f));
        // Beyond 1e12 mm no grid cell fits an integer; such a vertex is no model's.
        if (!(std::fabs(p.z - bottom) < 0.001f) || !(std::fabs(p.x) < 1e12f) ||
            !(std::fabs(p.y) < 1e12f) || !(std::fabs(p.z) < 1e12f))
            continue;
        const CellKey cell{static_cast<long long>(std::floor(p.x / kCell)),
                           static_cast<long long>(std::floor(p.y / kCell)),
                           static_cast<long long>(std::floor(p.z / kCell))};
        bool duplicate = false;
        for (long long dx = -1; dx <= 1 && !duplicate; ++dx) {
            for (long long dy = -1; dy <= 1 && !duplicate; ++dy) {
                for (long long dz = -1; dz <= 1 && !duplicate; ++dz) {
                    const auto range = kept.equal_range({cell.x + dx, cell.y + dy, cell.z + dz});
                    for (auto it = range.first; it != range.second; ++it) {
                        const glm::vec3 &q = it->second;
                        if (std::fabs(q.x - p.x) < 0.001f && std::fabs(q.y - p.y) < 0.001f &&
                            std::fabs(q.z - p.z) < 0.001f) {
                            duplicate = true;
                            break;
                        }
                    }
                }
            }
        }
        if (duplicate)
            continue;
        kept.emplace(cell, p);
        points.emplace_back(p.x, p.y);
    }
    if (points.empty())
        return FlaggedContour();
    box = world;
    return FlaggedContour(points);
}
