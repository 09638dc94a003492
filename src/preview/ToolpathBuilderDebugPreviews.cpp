// The builder's diagnostic previews: offset rings of selected outlines with their filled
// regions, and the outlines of meshes seen from above.

#include "ToolpathBuilder.h"

#include "internal/FilledRegionMesh.h"
#include "ToolpathMesh.h"

#include <geometry/Clipper.h>
#include <geometry/ClipperHelper.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PathHelper.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace preview {

namespace {

constexpr char kClippedRingsName[] = "gcode_clipper";
constexpr char kDebugOutlineName[] = "debug_path";
constexpr char kNoPolylineNote[] = "no polyline can be generated";
const glm::vec3 kRingYellow(1.0f, 1.0f, 0.0f);
constexpr double kSmallestDebugLoop = 0.1; // mm^2
constexpr int kFilledRegionPrecision = 4;
constexpr int kFilledRegionColourCycle = 2;

double shoelaceArea(const Polyline &path)
{
    if (path.size() < 3)
        return 0.0;
    double twice = 0.0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const glm::dvec2 &a = path[i], &b = path[(i + 1) % path.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

// The ring as segment pairs, every edge and the closing one, with one zero-length pair at its
// last point, at z 0.
void appendRingPairs(std::vector<glm::vec3> &positions, const Polyline &ring)
{
    if (ring.size() < 2)
        return;
    auto at = [](const glm::dvec2 &p) { return glm::vec3(float(p.x), float(p.y), 0.0f); };
    positions.push_back(at(ring.front()));
    for (std::size_t i = 1; i < ring.size(); ++i) {
        positions.push_back(at(ring[i]));
        positions.push_back(at(ring[i]));
    }
    positions.push_back(at(ring.back()));
    positions.push_back(at(ring.back()));
    positions.push_back(at(ring.front()));
}

// Under the current axis node, else at the scene's top; the id, or empty when the scene
// refused the mesh (it is then freed).
std::string placeUnderAxisNode(Scene &scene, std::unique_ptr<Mesh> mesh)
{
    const std::string id = mesh->id;
    if (!scene.attachToAxisNode(mesh.get()) && !scene.add(mesh.get()))
        return {};
    mesh.release();
    return id;
}

} // namespace

toolpath::Toolpath mergedPreviewSegments(const std::vector<toolpath::PathMove> &moves)
{
    std::vector<toolpath::PathMove> merged;
    merged.reserve(moves.size());
    for (const toolpath::PathMove &m : moves) {
        if (!merged.empty() && merged.back().kind == toolpath::kTravelMoveKind &&
            m.kind == toolpath::kTravelMoveKind)
            merged.back() = m;
        else
            merged.push_back(m);
    }
    toolpath::Toolpath path;
    if (merged.size() < 2)
        return path;
    path.positions.reserve(2 * merged.size());
    path.kinds.reserve(2 * merged.size());
    auto add = [&path](const toolpath::PathMove &p, toolpath::MoveKind kind) {
        path.positions.emplace_back(float(p.x), float(p.y), float(p.z));
        path.kinds.push_back(kind);
    };
    for (std::size_t i = 0; i + 1 < merged.size(); ++i) {
        const toolpath::PathMove &from = merged[i], &to = merged[i + 1];
        const toolpath::MoveKind kind =
            to.kind == toolpath::kCutMoveKind ? toolpath::MoveKind::Cut : toolpath::MoveKind::Rapid;
        add(from, kind);
        if (from.kind == toolpath::kCutMoveKind && to.kind == toolpath::kTravelMoveKind) {
            add(from, kind);
            add(from, kind);
            add(to, kind);
            add(to, kind);
        }
        add(to, kind);
    }
    return path;
}

std::string ToolpathBuilder::addMergedPolylinePreview()
{
    if (!scene || !pathHelper || pathHelper->moves.empty())
        return {};
    preview::ToolpathColours colours;
    colours.cut = glm::vec3(0.0f, 1.0f, 1.0f);
    const std::string id = placeUnderAxisNode(
        *scene, preview::makeToolpathMesh(
                    std::make_shared<toolpath::Toolpath>(mergedPreviewSegments(pathHelper->moves)),
                    colours));
    if (!id.empty())
        mapMeshNames[nLayerIndex].push_back(id);
    return id;
}

std::vector<std::string>
ToolpathBuilder::buildClippedGCodeMesh(const std::vector<Mesh *> &meshes,
                                       const toolpath::PathGenParams &params,
                                       std::uint32_t ringCount)
{
    lstNames.clear();
    if (!scene)
        return lstNames;
    const double distance = double(params.offset);
    if (!std::isfinite(distance))
        return lstNames;
    const bool offsetting = std::fabs(distance) > 1e-6;
    const int single = int(std::min<std::uint64_t>(2 * std::uint64_t(ringCount),
                                                   std::numeric_limits<int>::max()));
    const int several =
        int(std::min<std::uint64_t>(ringCount, std::numeric_limits<int>::max()));

    std::vector<std::vector<Mesh *>> groups = groupContoursByNesting(meshes, workFrame());
    orderSupportGroups(groups, params);
    for (const std::vector<Mesh *> &group : groups) {
        if (group.empty())
            continue;
        Polylines contours;
        std::vector<bool> closed;
        for (Mesh *mesh : group) {
            const FlaggedContour contour = contourFromMesh(mesh, true);
            contours.push_back(contour.points);
            closed.push_back(contour.closed);
        }
        Polylines rings;
        if (contours.size() == 1) {
            rings = closed.front() ? clipperHelper->contourRings(contours.front(), single, distance)
                                   : clipperHelper->polylineRings(contours.front(), single,
                                                                  std::fabs(distance));
        } else {
            std::vector<int> marks(contours.size(), 0);
            marks.front() = 1;
            rings = clipperHelper->contourRings(contours, marks, several, distance);
        }
        std::vector<std::vector<glm::vec3>> polylines;
        std::vector<glm::vec3> positions;
        for (const Polyline &ring : rings) {
            if (offsetting || polylines.empty() || contours.size() > 1) {
                std::vector<glm::vec3> &kept = polylines.emplace_back();
                for (const glm::dvec2 &p : ring)
                    kept.emplace_back(float(p.x), float(p.y), 0.0f);
            }
            appendRingPairs(positions, ring);
        }
        std::unique_ptr<Mesh> filled =
            makeFilledRegionMesh(polylines, kFilledRegionPrecision, kFilledRegionColourCycle);
        if (!positions.empty() && offsetting) {
            const std::vector<glm::vec3> colours(positions.size(), kRingYellow);
            auto geometry = std::make_unique<GCodeGeometry>(positions, colours);
            auto ringsMesh = std::make_unique<Mesh>(geometry.release(), new GCodeMaterial(),
                                                    MeshKind::Toolpath);
            ringsMesh->name = kClippedRingsName;
            const std::string id = placeUnderAxisNode(*scene, std::move(ringsMesh));
            if (!id.empty())
                lstNames.push_back(id);
            const std::string filledId = placeUnderAxisNode(*scene, std::move(filled));
            if (!filledId.empty())
                lstNames.push_back(filledId);
        } else {
            const std::string filledId = placeUnderAxisNode(*scene, std::move(filled));
            if (!filledId.empty())
                lstNames.push_back(filledId);
            std::cout << kNoPolylineNote << std::flush;
        }
    }
    return lstNames;
}

std::vector<std::string> ToolpathBuilder::addDebugOutlines(const std::vector<Mesh *> &meshes,
                                                           const glm::vec3 &colour)
{
    std::vector<std::string> ids;
    if (!scene)
        return ids;
    Box3 bounds;
    Clip::PathsD loops;
    for (Mesh *mesh : meshes) {
        if (!mesh)
            continue;
        std::vector<std::vector<glm::dvec3>> found =
            projectedContourLoops(mesh, bounds, glm::vec3(0.0f, 0.0f, 1.0f), true);
        if (found.empty())
            found = projectedContourLoops(mesh, bounds, glm::vec3(0.0f, 0.0f, -1.0f), true);
        for (const std::vector<glm::dvec3> &loop : found) {
            Polyline path;
            path.reserve(loop.size());
            for (const glm::dvec3 &p : loop)
                path.emplace_back(p.x, p.y);
            if (path.size() < 3 || shoelaceArea(path) < kSmallestDebugLoop)
                continue;
            Clip::PathD clipPath;
            clipPath.reserve(path.size());
            for (const glm::dvec2 &p : path)
                clipPath.push_back({p.x, p.y});
            loops.push_back(std::move(clipPath));
        }
    }
    if (loops.empty())
        return ids;
    int index = 0;
    for (const Clip::PathD &outline : Clip::Union(loops, Clip::FillRule::NonZero, 2)) {
        Polyline path;
        for (const Clip::PointD &p : outline)
            path.emplace_back(p.x, p.y);
        if (shoelaceArea(path) < kSmallestDebugLoop)
            continue;
        std::vector<glm::vec3> positions;
        positions.reserve(2 * path.size());
        for (std::size_t i = 0; i < path.size(); ++i) {
            const glm::dvec2 &a = path[i], &b = path[(i + 1) % path.size()];
            positions.emplace_back(float(a.x), float(a.y), 0.0f);
            positions.emplace_back(float(b.x), float(b.y), 0.0f);
        }
        const std::vector<glm::vec3> colours(positions.size(), colour);
        auto geometry = std::make_unique<GCodeGeometry>(positions, colours);
        auto mesh =
            std::make_unique<Mesh>(geometry.release(), new GCodeMaterial(), MeshKind::Toolpath);
        mesh->name = kDebugOutlineName + std::to_string(index++);
        const std::string id = placeUnderAxisNode(*scene, std::move(mesh));
        if (!id.empty())
            ids.push_back(id);
    }
    return ids;
}

} // namespace preview
