/*
 * Finds triangles near each corner, welds vertices, offsets outlines, finds flat levels, and sorts
 * and walks mesh faces. The search for near triangles has a device and a host version behind
 * nearTrianglesPerVertex; both return one ascending index list per corner, so either can stand in
 * for the other. The face routines build on each other: collectMeshFaces makes the half-edge mesh,
 * groupFacesByPlane picks faces out of it by pointer, and gatherAdjacentFaces walks from a face to
 * its neighbours. No state survives a call.
 */
#include "meshkernels/internal/MeshRoutines.h"

#include "meshkernels/internal/FaceOrientation.h"
#include "meshkernels/KernelRecords.h"
#include "meshkernels/internal/KernelTwins.h"
#include "meshkernels/internal/MeshKernels.h"

#include <compute/opencl/ClRuntime.h>
#include <geometry/Clipper.h>
#include <geometry/SplitBvh.h>
#include <geometry/mesh/NearPointGrid.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace simulation {

namespace {

constexpr std::size_t kPointBatch = 200;
// Has to match the reach of 1 in triangleNearPoint: a smaller value would make the tree query lose
// triangles that the test accepts.
constexpr float kNearHalfSize = 1.0f;

bool finite(const glm::vec3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finiteTriangle(const SliceTriangle &t)
{
    return finite(t.corner0) && finite(t.corner1) && finite(t.corner2);
}

// Corner c of triangle t lands at 3 * t + c, so corner 1 of triangle 2 is entry 7; the result
// lists below use the same numbering.
std::vector<glm::vec3> cornersOf(const std::vector<SliceTriangle> &triangles)
{
    std::vector<glm::vec3> points;
    points.reserve(triangles.size() * 3);
    for (const SliceTriangle &t : triangles) {
        points.push_back(t.corner0);
        points.push_back(t.corner1);
        points.push_back(t.corner2);
    }
    return points;
}

Triangle_CL kernelTriangleOf(const SliceTriangle &t)
{
    return {{t.corner0.x, t.corner0.y, t.corner0.z},
            {t.corner1.x, t.corner1.y, t.corner1.z},
            {t.corner2.x, t.corner2.y, t.corner2.z}};
}

std::vector<std::vector<int>> nearTrianglesOnDevice(const std::vector<SliceTriangle> &triangles)
{
    const std::vector<glm::vec3> points = cornersOf(triangles);
    std::vector<std::vector<int>> lists(points.size());
    if (triangles.empty())
        return lists;
    std::vector<Triangle_CL> records;
    records.reserve(triangles.size());
    // Triangles with NaN or infinite corners are still sent, so that row position equals triangle
    // index; this mask drops them from the answer.
    std::vector<bool> usable(triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        records.push_back(kernelTriangleOf(triangles[t]));
        usable[t] = finiteTriangle(triangles[t]);
    }
    // Declared before query, so it is destroyed after it.
    const ClRuntime runtime;
    const NearTrianglesQuery query(runtime, records);
    // Batches of 200 points keep the pair buffer at 200 bytes a triangle.
    std::vector<Point_CL> batch;
    for (std::size_t first = 0; first < points.size(); first += kPointBatch) {
        const std::size_t count = std::min(kPointBatch, points.size() - first);
        batch.clear();
        for (std::size_t i = 0; i < count; ++i)
            batch.push_back({points[first + i].x, points[first + i].y, points[first + i].z});
        const std::vector<std::uint8_t> near = query.near(batch);
        for (std::size_t i = 0; i < count; ++i) {
            // Each point owns triangles.size() consecutive bytes; t runs upwards, so the list is
            // ascending.
            const std::uint8_t *row = near.data() + i * triangles.size();
            std::vector<int> &list = lists[first + i];
            for (std::size_t t = 0; t < triangles.size(); ++t)
                if (row[t] != 0 && usable[t])
                    list.push_back(static_cast<int>(t));
        }
    }
    return lists;
}

// The outgoing half-edge of e's end that comes back to e's start.
const geometry::HalfEdge *oppositeOf(const geometry::HalfEdge &e)
{
    if (!e.destination)
        return nullptr;
    // Scans the outgoing edges and takes the first match; on an open border there is none and null
    // comes back.
    for (const geometry::HalfEdge *candidate : e.destination->outgoing)
        if (candidate && candidate->destination == e.origin)
            return candidate;
    return nullptr;
}

} // namespace

// Skips triangles and corners with NaN or infinite values; such a corner keeps an empty list, so
// the positions still match.
std::vector<std::vector<int>> nearTrianglesPerVertexHost(
    const std::vector<SliceTriangle> &triangles)
{
    const std::vector<glm::vec3> points = cornersOf(triangles);
    std::vector<std::vector<int>> lists(points.size());
    std::vector<Triangle_CL> records;
    std::vector<BvhBox> boxes;
    std::vector<int> index;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (!finiteTriangle(triangles[t]))
            continue;
        records.push_back(kernelTriangleOf(triangles[t]));
        const Point_CL lo = triangleMin(records.back()), hi = triangleMax(records.back());
        boxes.push_back(BvhBox::fromPoints({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}));
        // Maps the packed records back: with triangle 1 of three skipped, index is {0, 2} and
        // record 1 stands for triangle 2.
        index.push_back(static_cast<int>(t));
    }
    if (boxes.empty())
        return lists;
    SplitBvh bvh;
    // Whole boxes only: a clipped reference could miss a query box that touches the
    // triangle's box outside the triangle, which the device counts.
    bvh.maxSplitDepth = 0;
    bvh.build(boxes.data(), static_cast<int>(boxes.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 &p = points[i];
        if (!finite(p))
            continue;
        const BvhBox query = BvhBox::fromPoints(p - glm::vec3(kNearHalfSize),
                                                p + glm::vec3(kNearHalfSize));
        const Point_CL point{p.x, p.y, p.z};
        for (std::uint32_t k : bvh.trianglesInBox(query))
            if (triangleNearPoint(point, records[k]))
                lists[i].push_back(index[k]);
        // The tree yields its own order; sorting gives the ascending lists of the device version.
        std::sort(lists[i].begin(), lists[i].end());
    }
    return lists;
}

std::vector<std::vector<int>> nearTrianglesPerVertex(const std::vector<SliceTriangle> &triangles)
{
    return runOnDeviceOrHost(
        "intersect_triangles", [&triangles] { return nearTrianglesOnDevice(triangles); },
        [&triangles] { return nearTrianglesPerVertexHost(triangles); });
}

// Vertices the grid joins share the position of the first one met; no average is taken. For
// (1,0,0), (0,0,0), (1,0,0) the ids are 0, 1, 0; sorting by x puts vertex 1 first, slot becomes
// {1, 0, 0} and the indices 0, 1, 2 turn into 1, 0, 1.
WeldedVertices weldVertices(const std::vector<glm::vec3> &vertices,
                            const std::vector<std::uint32_t> &indices)
{
    // firstOf[i]: the vertex whose key i joined; grid ids count the distinct ones in order.
    NearPointGrid grid(0.001);
    std::vector<std::size_t> firstOf(vertices.size());
    std::vector<std::size_t> distinct;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const std::uint32_t id = grid.idOf(vertices[i]);
        if (id == distinct.size())
            distinct.push_back(i);
        firstOf[i] = distinct[id];
    }
    // Sorting by position makes the numbering follow the coordinates, not the input order. firstOf
    // holds vertex numbers, not ids, so it stays valid after the reordering.
    std::stable_sort(distinct.begin(), distinct.end(), [&vertices](std::size_t a, std::size_t b) {
        const glm::vec3 &p = vertices[a], &q = vertices[b];
        if (p.x != q.x)
            return p.x < q.x;
        if (p.y != q.y)
            return p.y < q.y;
        return p.z < q.z;
    });
    std::vector<std::uint32_t> slot(vertices.size(), 0);
    WeldedVertices welded;
    welded.vertices.reserve(distinct.size());
    for (std::size_t k = 0; k < distinct.size(); ++k) {
        slot[distinct[k]] = static_cast<std::uint32_t>(k);
        welded.vertices.push_back(vertices[distinct[k]]);
    }
    welded.indices.reserve(indices.size());
    for (std::uint32_t i : indices)
        if (i < vertices.size())
            welded.indices.push_back(slot[firstOf[i]]);
    return welded;
}

// Handles each outer path by itself, so grown paths may overlap, unlike the merged ones of
// compensateLayerPaths. With a negative distance one path can give several results or none. All
// take the z of the first path's first point.
std::vector<LayerPath> offsetOuterPaths(const std::vector<LayerPath> &paths, double distance)
{
    std::vector<LayerPath> result;
    if (paths.empty() || paths.front().points.empty())
        return result;
    const float z = paths.front().points.front().z;
    for (const LayerPath &path : paths) {
        if (!path.outer)
            continue;
        Clip::PathD source;
        source.reserve(path.points.size());
        for (const glm::vec3 &p : path.points)
            source.push_back({p.x, p.y});
        const Clip::PathsD grown = Clip::InflatePaths({source}, distance, Clip::JoinType::Round,
                                                      Clip::EndType::Polygon, 2.0, 2, 0.0);
        for (const Clip::PathD &g : grown) {
            const Clip::PathD simple = Clip::SimplifyPath(g, 0.05, true);
            if (simple.empty())
                continue;
            LayerPath out;
            out.outer = path.outer;
            out.clockwise = path.clockwise;
            out.points.reserve(simple.size());
            for (const Clip::PointD &p : simple)
                out.points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), z);
            result.push_back(std::move(out));
        }
    }
    return result;
}

std::vector<float> horizontalFaceLevels(const std::vector<const MeshData *> &meshes)
{
    // One-dimensional welding of the levels: z goes in as x, y and z stay 0.
    NearPointGrid grid(0.001);
    std::vector<float> level;
    std::vector<double> weight;
    forEachTriangleCross(meshes, [&](const glm::vec3 &first, const glm::vec3 &n) {
        const float length = glm::length(n);
        // Keeps faces whose normal lies within about 2.6 degrees of +z; faces looking down fail.
        // Written with negations so that NaN and zero length are rejected too.
        if (!(length > 0.0f) || !(n.z / length > 0.999f))
            return;
        const std::size_t id = grid.idOf(glm::vec3(first.z, 0.0f, 0.0f));
        if (id == level.size()) {
            level.push_back(first.z);
            weight.push_back(0.0);
        }
        // The cross product's length is twice the area, so the limit of 2.0 below asks for more
        // than 1 square unit summed over a level.
        weight[id] += length;
    });
    std::vector<float> levels;
    for (std::size_t i = 0; i < level.size(); ++i)
        if (weight[i] > 2.0)
            levels.push_back(level[i]);
    std::sort(levels.begin(), levels.end());
    return levels;
}

geometry::HalfEdgeMesh collectMeshFaces(const std::vector<PlacedMesh> &meshes,
                                        const glm::mat4 &axisWorld)
{
    geometry::HalfEdgeMesh faces;
    const glm::mat4 toAxis = glm::inverse(axisWorld);
    for (const PlacedMesh &placed : meshes) {
        if (!placed.mesh || placed.mesh->isLines())
            continue;
        // Only whole triangles of known positions; appendHalfEdgeFaces refuses anything else.
        std::vector<std::uint32_t> indices;
        const MeshData &mesh = *placed.mesh;
        // Stops before an incomplete last triple: 7 indices give two triangles. A bad index drops
        // its whole triangle, which keeps the rest in threes.
        for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3)
            if (mesh.indices[k] < mesh.positions.size() &&
                mesh.indices[k + 1] < mesh.positions.size() &&
                mesh.indices[k + 2] < mesh.positions.size())
                indices.insert(indices.end(), mesh.indices.begin() + static_cast<long>(k),
                               mesh.indices.begin() + static_cast<long>(k + 3));
        geometry::appendHalfEdgeFaces(faces, mesh.positions, indices, toAxis * placed.world);
    }
    return faces;
}

// A face joins the first plane that fits, so the order of planes decides between close ones. The
// map holds pointers into mesh, which has to outlive it, and planes without faces have no entry.
std::map<int, std::vector<const geometry::HalfEdgeFace *>>
groupFacesByPlane(const geometry::HalfEdgeMesh &mesh, const std::vector<ReferencePlane> &planes)
{
    std::map<int, std::vector<const geometry::HalfEdgeFace *>> groups;
    for (const auto &face : mesh.faces) {
        const glm::vec3 start = face->edges[0]->origin->position;
        for (std::size_t p = 0; p < planes.size(); ++p) {
            const ReferencePlane &plane = planes[p];
            // The absolute value accepts faces turned either way.
            if (!(std::abs(glm::dot(face->normal, plane.normal)) >= 0.999f))
                continue;
            // Measures from the face's first corner along plane.normal, which must have length 1
            // for the result to be a distance.
            if (!(std::abs(glm::dot(start - plane.point, plane.normal)) < 1.0f))
                continue;
            groups[static_cast<int>(p)].push_back(face.get());
            break;
        }
    }
    return groups;
}

// The first path is the outline, the rest are holes. A corner on either kind of border still
// passes, z is ignored, and nothing but the three corners is tested.
bool triangleInsideRegion(const Clip::PathsD &region, const SliceTriangle &triangle)
{
    if (region.empty())
        return false;
    for (const glm::vec3 &c : {triangle.corner0, triangle.corner1, triangle.corner2}) {
        const Clip::PointD p{c.x, c.y};
        if (Clip::PointInPolygon(p, region.front()) == Clip::PointInPolygonResult::IsOutside)
            return false;
        for (std::size_t h = 1; h < region.size(); ++h)
            if (Clip::PointInPolygon(p, region[h]) == Clip::PointInPolygonResult::IsInside)
                return false;
    }
    return true;
}

// Appends neighbours depth first, each getting a smaller budget by its place: from budget 3 they
// get 2, 1 and 0. They are listed on entering their parent, so a neighbour with 0 is in out but is
// not walked from there. The start face is not added at first, though a walk back from a neighbour
// can list it.
void gatherAdjacentFaces(const geometry::HalfEdgeFace &face, int budget,
                         std::vector<const geometry::HalfEdgeFace *> &out)
{
    using Face = geometry::HalfEdgeFace;
    // Seeded from out, so faces already there are not repeated.
    std::unordered_set<const Face *> listed(out.begin(), out.end());
    // The largest budget each face was walked with: a walk with less reaches no more.
    std::unordered_map<const Face *, int> walked;
    struct Frame
    {
        const Face *face;
        int budget;
        const Face *neighbours[3];
        int count;
        int next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const Face *f, int b) {
        if (b <= 0)
            return;
        const auto seen = walked.find(f);
        if (seen != walked.end() && seen->second >= b)
            return;
        walked[f] = b;
        Frame frame{f, b, {nullptr, nullptr, nullptr}, 0, 0};
        for (const geometry::HalfEdge *e : f->edges) {
            const geometry::HalfEdge *opposite = e ? oppositeOf(*e) : nullptr;
            if (!opposite || !opposite->face)
                continue;
            frame.neighbours[frame.count++] = opposite->face;
            if (listed.insert(opposite->face).second)
                out.push_back(opposite->face);
        }
        stack.push_back(frame);
    };
    enter(&face, budget);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next >= top.count) {
            stack.pop_back();
            continue;
        }
        // top refers into stack, and enter may push and move its storage; child, budget and next
        // must therefore be settled before the call.
        const Face *child = top.neighbours[top.next];
        const int childBudget = top.budget - (top.next + 1);
        ++top.next;
        enter(child, childBudget);
    }
}

} // namespace simulation
