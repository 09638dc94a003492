// The 3D chamfer along edges of solid models: outlines of the selected faces, offset to the
// side away from the object and cut level by level over the object's height.

#include "ToolpathBuilder.h"

#include "FeatureQueries.h"
#include "MeshOrdering.h"

#include <geometry/FinitePoint.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/core/BoundaryLoops.h>
#include <toolpath/core/PolylineSideOffsets.h>
#include <toolpath/fitting/PointSetShapes.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/ToolpathUtils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace toolpath {

namespace {

// More levels than this over one edge is a request error.
constexpr double kMostEdgeLevels = 100000.0;

struct OutlineHalfEdge
{
    OutlineHalfEdge *next = nullptr;
    OutlineHalfEdge *twin = nullptr;
    std::uint32_t from = 0;
};

struct OutlineTriangle
{
    std::vector<OutlineHalfEdge *> halfEdges;
};

// The border loops of the selected faces of a face model, in world coordinates, each closed
// (its first point repeated at the end). Corners are joined by exact position, as the faces
// of one solid share their edge points.
std::vector<std::vector<glm::vec3>> selectedFaceLoops(const Mesh &model)
{
    const Geometry *g = model.geometry;
    const std::vector<std::int32_t> selected = selectedFaceIds(model);
    if (!g || selected.empty() || g->face_id.values.size() != g->position.values.size())
        return {};
    const std::unordered_set<std::int32_t> wanted(selected.begin(), selected.end());
    const auto &positions = g->position.values;
    const auto &indices = g->indices.values;

    std::vector<glm::vec3> corners;
    std::map<std::array<float, 3>, std::uint32_t> cornerOf;
    auto cornerIndex = [&](std::uint32_t v) {
        const glm::vec3 p = glm::vec3(model.worldMatrix * glm::vec4(positions[v], 1.0f));
        const auto [it, fresh] =
            cornerOf.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(corners.size()));
        if (fresh)
            corners.push_back(p);
        return it->second;
    };

    auto usable = [&](std::uint32_t v) {
        return v < positions.size() && geometry::isFinitePoint(positions[v]);
    };
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const std::uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        // A corner that is not a number would also break the ordering of the corner map.
        if (!usable(a) || !usable(b) || !usable(c) ||
            !wanted.count(static_cast<std::int32_t>(g->face_id.values[a])))
            continue;
        const std::array<std::uint32_t, 3> t{cornerIndex(a), cornerIndex(b), cornerIndex(c)};
        if (t[0] != t[1] && t[1] != t[2] && t[2] != t[0])
            triangles.push_back(t);
    }

    std::vector<OutlineHalfEdge> edges(triangles.size() * 3);
    std::vector<OutlineTriangle> faces(triangles.size());
    std::map<std::pair<std::uint32_t, std::uint32_t>, OutlineHalfEdge *> edgeOf;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t c = 0; c < 3; ++c) {
            OutlineHalfEdge &e = edges[t * 3 + c];
            e.from = triangles[t][c];
            e.next = &edges[t * 3 + (c + 1) % 3];
            faces[t].halfEdges.push_back(&e);
            edgeOf.emplace(std::make_pair(triangles[t][c], triangles[t][(c + 1) % 3]), &e);
        }
    }
    for (const auto &[key, e] : edgeOf) {
        const auto twin = edgeOf.find({key.second, key.first});
        if (twin != edgeOf.end())
            e->twin = twin->second;
    }
    std::vector<OutlineTriangle *> group;
    for (OutlineTriangle &f : faces)
        group.push_back(&f);

    std::vector<std::vector<glm::vec3>> loops;
    for (const auto &loop : boundaryLoops<OutlineTriangle>({group})) {
        if (loop.size() < 2)
            continue;
        std::vector<glm::vec3> points;
        for (const OutlineHalfEdge *e : loop)
            points.push_back(corners[e->from]);
        points.push_back(points.front());
        loops.push_back(std::move(points));
    }
    return loops;
}

// A closed line mesh (one position pair per segment) through the points.
std::unique_ptr<Mesh> faceOutlineMesh(const std::vector<glm::vec3> &points)
{
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        positions.push_back(points[i]);
        positions.push_back(points[i + 1]);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(std::move(positions));
    geometry->drawMode = kDrawLines;
    auto mesh = std::make_unique<Mesh>(geometry, nullptr, MeshKind::Shape);
    mesh->name = "face_outline";
    return mesh;
}

// Whether the polyline runs on a circle: its segments sampled every 0.01 mm lie within 0.01 mm
// of their mean radius, more than 95 % of them.
bool isCircularEdge(const std::vector<glm::vec2> &points)
{
    std::vector<glm::vec2> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        segments.push_back(points[i]);
        segments.push_back(points[i + 1]);
    }
    return isCircleLike(segments);
}

bool edgeTouchesBoxXY(const std::vector<glm::vec2> &points, const Box3 &box)
{
    return std::any_of(points.begin(), points.end(), [&](const glm::vec2 &p) {
        return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
    });
}

// Levels over the box's height in the work frame, top to bottom, the last at the bottom.
std::vector<double> edgeLevels(const Box3 &workBox, double stepDown)
{
    std::vector<double> levels;
    if (workBox.isEmpty() || !(stepDown > 0.0))
        return levels;
    const double top = workBox.max.z, bottom = workBox.min.z;
    const double height = top - bottom;
    const double count = std::ceil(height / stepDown - 1e-9);
    if (!(count >= 1.0) || count > kMostEdgeLevels)
        return levels;
    const double step = height / count;
    for (int i = 1; i <= static_cast<int>(count); ++i)
        levels.push_back(i == static_cast<int>(count) ? bottom : top - i * step);
    return levels;
}

} // namespace

std::vector<Mesh *> ToolpathBuilder::selectedFaceOutlines(std::vector<Box3> &boxes)
{
    lstEdgeOutlines.clear();
    std::vector<Mesh *> outlines;
    if (!scene)
        return outlines;
    std::unordered_set<const Mesh *> seen;
    for (Mesh *selected : scene->selection) {
        if (!selected)
            continue;
        selected->traverse([&](Mesh *m) {
            if (m->kind != MeshKind::FaceSelectable || !m->geometry || !seen.insert(m).second)
                return;
            const std::vector<std::vector<glm::vec3>> loops = selectedFaceLoops(*m);
            if (loops.empty())
                return;
            // The whole object: the mesh's own world box shrinks to a picked face.
            Box3 box;
            for (const glm::vec3 &p : m->geometry->position.values)
                box.expandByPoint(glm::vec3(m->worldMatrix * glm::vec4(p, 1.0f)));
            for (const std::vector<glm::vec3> &loop : loops) {
                lstEdgeOutlines.push_back(faceOutlineMesh(loop));
                lstEdgeOutlines.back()->updateMatrixWorld();
                outlines.push_back(lstEdgeOutlines.back().get());
                boxes.push_back(box);
            }
        });
    }
    return outlines;
}

std::int32_t ToolpathBuilder::generateEdgesEntry(PathGenParams &params)
{
    std::vector<Box3> boxes;
    std::vector<Mesh *> outlines = selectedFaceOutlines(boxes);
    return generateFromEdges(std::move(boxes), std::move(outlines), params, bEdgeEndFromTop,
                             bEdgeStartFromTop);
}

std::int32_t ToolpathBuilder::generateFromEdges(std::vector<Box3> boxes, std::vector<Mesh *> meshes,
                                                PathGenParams &params, bool bEndFromTop,
                                                bool bStartFromTop)
{
    if (!scene || (params.pathKind != OnPathInside && params.pathKind != OnPathOutside))
        return kGenerationDone;
    if (!geometry::allFinite({params.toolRadius, params.chamferTipOffset, params.chamferClearance,
                              params.stepDown, params.offset, params.parallelAngle,
                              params.objectEndDepth, params.startDepth, params.endDepth,
                              params.startX, params.startY, params.startZ}))
        return kInvalidRequest;

    // Each edge keeps the box of its own object, whatever group it lands in.
    const std::vector<Mesh *> &source = params.fromEdges ? meshes : lstInputMeshes;
    std::unordered_map<const Mesh *, Box3> boxOf;
    for (std::size_t i = 0; i < source.size(); ++i)
        boxOf.emplace(source[i], i < boxes.size() ? boxes[i] : source[i]->worldBoundingBox());

    std::vector<MeshGroup> groups = groupContoursByNesting(source, true);
    if (groups.empty())
        return kNoMachinableRegion;
    if (params.pathOrder == 0) {
        std::sort(groups.begin(), groups.end(), MeshGroupDistanceOrder(*scene, params));
        const MeshStartFrame frame(*scene);
        // Nearest next: each place goes to the group starting nearest to the one before.
        for (std::size_t i = 0; i + 2 < groups.size(); ++i) {
            const glm::vec2 from(frame.startPoint(groups[i]));
            std::sort(groups.begin() + std::ptrdiff_t(i) + 1, groups.end(),
                      MeshGroupDistanceOrder(*scene, from, false));
        }
    }

    const glm::mat4 frame = workFrame();
    std::int32_t total = 0;
    for (const MeshGroup &group : groups)
        for (Mesh *mesh : group)
            total += static_cast<std::int32_t>(
                edgeLevels(transformedBox(boxOf[mesh], frame), std::fabs(params.stepDown)).size());
    startProgress("1/1", total);

    for (const MeshGroup &group : groups) {
        std::vector<Box3> groupBoxes;
        for (Mesh *mesh : group) {
            groupBoxes.push_back(boxOf[mesh]);
            const Box3 own = transformedBox(mesh->worldBoundingBox(), frame);
            if (own.isEmpty())
                continue;
            const float zLow = own.min.z;
            const float height = own.max.z - own.min.z;
            if (bEndFromTop)
                params.endDepth = params.objectEndDepth - zLow;
            if (bStartFromTop)
                params.startDepth = params.chamferTipOffset - zLow;
            if (params.fromEdges) {
                params.endDepth = params.objectEndDepth - zLow;
                params.startDepth = params.chamferTipOffset - zLow - height;
            }
        }
        if (params.endDepth > params.startDepth)
            generateEdgeContours(groupBoxes, group, params, 0);
    }
    return kGenerationDone;
}

void ToolpathBuilder::generateEdgeContours(std::vector<Box3> boxes, std::vector<Mesh *> meshes,
                                           const PathGenParams &params, std::int32_t secondRadio)
{
    if (meshes.empty())
        return;
    lstContours.clear();
    const glm::mat4 frame = workFrame();
    const double reach = double(params.toolRadius) + params.chamferTipOffset;
    // Beside each contour, its object's box in the work frame.
    std::vector<Box3> workBoxes;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        // In the work frame, like the object's box it is tested against.
        const FlaggedContour edge = contourFromMesh(meshes[i], true);
        std::vector<glm::vec2> points;
        for (const glm::dvec2 &p : edge.points)
            points.emplace_back(p);
        const Box3 workBox =
            transformedBox(i < boxes.size() ? boxes[i] : meshes[i]->worldBoundingBox(), frame);

        std::vector<glm::vec2> chosen;
        if (isCircularEdge(points)) {
            if (points.back() != points.front())
                points.push_back(points.front());
            chosen = offsetCircularPolyline(points, static_cast<float>(reach));
        } else {
            const bool leftOutside = !edgeTouchesBoxXY(offsetOpenPolyline(points, 0.1f), workBox);
            const bool rightOutside = !edgeTouchesBoxXY(offsetOpenPolyline(points, -0.1f), workBox);
            if (leftOutside)
                chosen = trimPathEnds(offsetOpenPolyline(points, static_cast<float>(reach)),
                                      params.chamferClearance);
            else if (rightOutside)
                chosen = trimPathEnds(offsetOpenPolyline(points, static_cast<float>(-reach)),
                                      params.chamferClearance);
            else
                continue;
        }
        FlaggedContour contour;
        for (const glm::vec2 &p : chosen)
            contour.points.emplace_back(p);
        contour.edgeFlags.assign(contour.points.size(), 0);
        lstContours.push_back(std::move(contour));
        workBoxes.push_back(workBox);
    }
    if (lstContours.empty())
        return;
    if (!pathHelper)
        pathHelper = makePathHelper();
    SupportPathProcessor::clear(*pathHelper);
    const double stepDown = std::fabs(double(params.stepDown));
    if (stepDown == 0.0)
        return;

    PassRequest request;
    request.mode = kContourPass;
    request.fillAngle = params.parallelAngle;
    request.fillStep = 0.0;
    request.contourOffset = 0.0;
    request.firstRunOffset = -double(params.offset);
    request.secondRadius = static_cast<float>(secondRadio);
    request.keepDirection = params.workDirection != 0;
    request.orderCode = 4;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    // Each edge over the height of its own object: mixing objects of different heights must
    // not cut one over the other's.
    std::size_t box = 0;
    for (const FlaggedContour &contour : lstContours) {
        const std::vector<double> levels = edgeLevels(workBoxes[box++], stepDown);
        if (contour.points.empty())
            continue;
        request.layerStep = levels.size() > 1 ? float(levels[0] - levels[1]) : 0.0f;
        for (double z : levels) {
            request.passZ = z;
            pathHelper->generateProfilePasses({contour}, request);
            stepProgress();
        }
    }
    storePassPreview(params);
}

} // namespace toolpath
