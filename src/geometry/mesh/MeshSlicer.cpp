/*
 * Cuts triangle meshes with parallel planes and keeps the cuts of the last run. A slicing call
 * flattens its meshes with triangles() into a list of corners turned into the slicing frame, then
 * slice() cuts that list and stores polygons, planes and direction. The calls that return points
 * turn them back with TriangleList::transformInPlace. sliceCentres and sliceToSegmentMap work on
 * the mesh list, addPlanePolylineMeshes and sliceAtPlanes on the single target. setMeshes reads
 * the matrix given to setAxisMatrix, so that matrix has to be set first for the model box to lie
 * in its frame.
 */
#include "MeshSlicer.h"

#include "internal/SlicePlanes.h"
#include "TriangleList.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <utility>

namespace {

// Slicing planes always sit on this grid; layers are multiples of twice it.
constexpr double kPlaneGrid = 0.004;

glm::vec3 apply(const glm::mat4 &m, const glm::vec3 &p)
{
    // With w = 1 the matrix's translation takes effect; the resulting w is dropped without a
    // division, so the matrices must be affine.
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// Every three corners one triangle, through the index list when there is one.
template <typename Visit> void forEachCorner(const MeshData &mesh, Visit visit)
{
    if (mesh.isLines())
        return;
    const std::size_t count = mesh.positions.size();
    if (mesh.indices.empty()) {
        for (std::size_t i = 0; i + 2 < count; i += 3) {
            visit(mesh.positions[i]);
            visit(mesh.positions[i + 1]);
            visit(mesh.positions[i + 2]);
        }
        return;
    }
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // All three indices are checked before the first visit, so a bad triple drops out whole
        // and the visited corners stay a multiple of three.
        if (a >= count || b >= count || c >= count)
            continue;
        visit(mesh.positions[a]);
        visit(mesh.positions[b]);
        visit(mesh.positions[c]);
    }
}

Box3 boxOf(const std::vector<glm::vec3> &points)
{
    Box3 box;
    for (const glm::vec3 &p : points)
        box.expandByPoint(p);
    return box;
}

} // namespace

void MeshSlicer::setAxisMatrix(const glm::mat4 &axisWorld)
{
    m_axisWorld = axisWorld;
    // axisWorld must be invertible. A model box that is already built is not recomputed here.
    m_axisInverse = glm::inverse(axisWorld);
}

void MeshSlicer::setMeshes(std::vector<SliceMesh> meshes)
{
    m_meshes = std::move(meshes);
    m_modelBox = Box3::makeEmpty();
    for (const SliceMesh &m : m_meshes) {
        if (m.mesh == nullptr)
            continue;
        const glm::mat4 toAxis = m_axisInverse * m.world;
        forEachCorner(*m.mesh,
                      [&](const glm::vec3 &p) { m_modelBox.expandByPoint(apply(toAxis, p)); });
    }
}

void MeshSlicer::setTargetMesh(const SliceMesh &mesh)
{
    m_target = mesh;
}

std::vector<glm::vec3> MeshSlicer::triangles(const std::vector<SliceMesh> &meshes, bool axisFrame,
                                             Box3 *axisBox, const glm::vec3 &direction) const
{
    std::vector<glm::vec3> points;
    for (const SliceMesh &m : meshes) {
        if (m.mesh == nullptr)
            continue;
        const glm::mat4 to = axisFrame ? m_axisInverse * m.world : m.world;
        forEachCorner(*m.mesh, [&](const glm::vec3 &p) {
            // The box takes the point before the turn into the slicing frame below, so it is in
            // the axis frame (or world when axisFrame is false).
            points.push_back(apply(to, p));
            if (axisBox != nullptr)
                axisBox->expandByPoint(points.back());
        });
    }
    return TriangleList::transformCopy(points, direction);
}

void MeshSlicer::slice(const std::vector<glm::vec3> &soup, std::vector<float> planes, float spacing,
                       bool keepTriangles, const glm::vec3 &direction, JobContext *context)
{
    // The cut fills local lists and the members change only after it returns, so a cancellation
    // thrown from it leaves the previous results whole. The planes are moved last because the cut
    // still reads them.
    std::vector<std::vector<SlicePolygon>> polygons(planes.size());
    auto crossed = sliceTrianglesAtPlanes(soup, planes, spacing, polygons, context);
    if (keepTriangles)
        m_planeTriangles = std::move(crossed);
    m_planePolygons = std::move(polygons);
    m_planes = std::move(planes);
    m_direction = direction;
}

std::vector<glm::vec3> MeshSlicer::sliceCentres(const glm::vec3 &direction, JobContext *context)
{
    if (m_meshes.empty())
        return {};
    const std::vector<glm::vec3> soup = triangles(m_meshes, false, nullptr, direction);
    float spacing = 0.0f;
    // The soup is already turned into the slicing frame, so its box gives the extent along
    // direction that the planes have to cover.
    std::vector<float> planes = computeSlicePlanes(boxOf(soup), 1.0f, kPlaneGrid, spacing);
    slice(soup, std::move(planes), spacing, false, direction, context);
    std::vector<glm::vec3> centres;
    for (const auto &plane : m_planePolygons) {
        Box3 box;
        for (const SlicePolygon &p : plane) {
            for (const glm::vec3 &q : p.points)
                box.expandByPoint(q);
        }
        if (!box.isEmpty())
            centres.push_back(box.center());
    }
    // The order matters: first out of the slicing frame into world, where the soup was gathered,
    // then from world into the axis frame.
    centres = TriangleList::transformInPlace(centres, direction);
    for (glm::vec3 &c : centres)
        c = apply(m_axisInverse, c);
    return centres;
}

void MeshSlicer::addPlanePolylineMeshes(const glm::vec3 &direction, float thickness,
                                        JobContext *context)
{
    if (m_target.mesh == nullptr)
        return;
    const std::vector<glm::vec3> soup = triangles({m_target}, false, nullptr, direction);
    float spacing = 0.0f;
    std::vector<float> planes = computeSlicePlanes(boxOf(soup), thickness, kPlaneGrid, spacing);
    slice(soup, std::move(planes), spacing, true, direction, context);
}

void MeshSlicer::sliceAtPlanes(std::vector<float> planes, const glm::vec3 &direction,
                               JobContext *context)
{
    if (m_target.mesh == nullptr)
        return;
    // Spacing 0 goes with heights the caller picked, which need not be evenly spaced.
    slice(triangles({m_target}, false, nullptr, direction), std::move(planes), 0.0f, true,
          direction, context);
}

std::map<float, std::vector<glm::vec3>> MeshSlicer::sliceToSegmentMap(std::vector<float> planes,
                                                                      const glm::vec3 &direction,
                                                                      JobContext *context)
{
    std::map<float, std::vector<glm::vec3>> segments;
    if (m_meshes.empty())
        return segments;
    Box3 modelBox = Box3::makeEmpty();
    // Gathered in the axis frame, unlike in sliceCentres, so undoing the turn for direction is all
    // the points need at the end.
    const std::vector<glm::vec3> soup = triangles(m_meshes, true, &modelBox, direction);
    slice(soup, std::move(planes), 0.0f, true, direction, context);
    // Set only once slice has returned, so a cancelled call keeps the old box along with the old
    // polygons.
    m_modelBox = modelBox;
    for (const auto &plane : m_planePolygons) {
        std::vector<glm::vec3> pairs;
        for (const SlicePolygon &p : plane) {
            // A polygon of 4 points gives 3 segments, 6 entries in pairs; starting at 1 lets one
            // with fewer than two points add nothing.
            for (std::size_t i = 1; i < p.points.size(); ++i) {
                pairs.push_back(p.points[i - 1]);
                pairs.push_back(p.points[i]);
            }
        }
        if (pairs.empty())
            continue;
        pairs = TriangleList::transformInPlace(pairs, direction);
        // Read after the points are turned back, so the key is a z of the axis frame and not the
        // plane's height in the slicing frame.
        const float key = pairs.front().z;
        segments[key] = std::move(pairs);
    }
    return segments;
}
