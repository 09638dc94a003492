// The two ends of the multi-tool pocket preview: closed polylines read out of line meshes into
// contours of the current axis node's frame, and the path work object's results turned into
// the red outline meshes the next tool regroups and the grey path mesh in the scene.

#include "MultiToolPocketPreviewBuilder.h"
#include "internal/Log.h"
#include "ToolpathBuilder.h"

#include <cam/LineShape.h>
#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/Scene.h>
#include <toolpath/path/ContourSet.h>
#include <toolpath/path/PathHelper.h>

#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <exception>

namespace preview {

namespace {

constexpr const char *kOutlineMeshName = "tempmesh";
constexpr const char *kPathMeshName = "gcode_polyline";
constexpr const char *kNoVerticesNote = "no valid vertices generated!";
constexpr float kCutGrey = 220.0f / 255.0f;
constexpr float kTravelGrey = 135.0f / 255.0f;

bool isLineMeshWithPositions(const Mesh &mesh)
{
    return mesh.kind == MeshKind::Shape && mesh.geometry &&
           !mesh.geometry->position.values.empty();
}

// The mesh's positions as a contour: moved by toFrame when given, a point kept only when its
// x or y differs from the one kept before.
FlaggedContour lineMeshContour(const Mesh &mesh, const glm::mat4 *toFrame)
{
    std::vector<glm::dvec2> points;
    for (const glm::vec3 &v : mesh.geometry->position.values) {
        const glm::vec3 p = toFrame ? glm::vec3(*toFrame * glm::vec4(v, 1.0f)) : v;
        const glm::dvec2 q(p.x, p.y);
        if (points.empty() || points.back().x != q.x || points.back().y != q.y)
            points.push_back(q);
    }
    return FlaggedContour(points);
}

bool firstLineContour(Mesh *mesh, const glm::mat4 &toAxis, bool transform, FlaggedContour &out)
{
    if (!mesh)
        return false;
    if (isLineMeshWithPositions(*mesh)) {
        const glm::mat4 toFrame = toAxis * mesh->worldMatrix;
        out = lineMeshContour(*mesh, transform ? &toFrame : nullptr);
        return true;
    }
    for (Mesh *child : mesh->children)
        if (firstLineContour(child, toAxis, transform, out))
            return true;
    return false;
}

void allLineContours(Mesh *mesh, const glm::mat4 &toAxis, std::vector<FlaggedContour> &out)
{
    if (!mesh)
        return;
    if (isLineMeshWithPositions(*mesh)) {
        const glm::mat4 toFrame = toAxis * mesh->worldMatrix;
        out.push_back(lineMeshContour(*mesh, &toFrame));
    }
    for (Mesh *child : mesh->children)
        allLineContours(child, toAxis, out);
}

glm::vec3 positionOf(const toolpath::PathMove &p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

} // namespace

FlaggedContour MultiToolPocketPreviewBuilder::contourFromMesh(Mesh *mesh, bool toAxis)
{
    FlaggedContour contour;
    firstLineContour(mesh, toAxisFrame(), toAxis, contour);
    return contour;
}

void MultiToolPocketPreviewBuilder::loadContours(const std::vector<Mesh *> &meshes)
{
    lstContours.clear();
    const glm::mat4 toAxis = toAxisFrame();
    for (Mesh *mesh : meshes)
        allLineContours(mesh, toAxis, lstContours);
}

void MultiToolPocketPreviewBuilder::makeOutlineMeshes()
{
    if (!pathHelper)
        return;
    const glm::mat4 toWorld = glm::inverse(toAxisFrame());
    for (const Polyline &path : pathHelper->offsetPaths) {
        if (path.size() < 2)
            continue;
        // Segment pairs back to the start: the closed line meshes the grouping reads.
        const std::vector<glm::vec3> segments = cam::closedSegmentPairs(path);
        auto mesh = std::make_unique<Mesh>(new AxisGeometry(segments, glm::vec3(1.0f, 0.0f, 0.0f)),
                                           new MeshBasicMaterial(glm::vec3(1.0f)),
                                           MeshKind::Ordinary);
        mesh->name = kOutlineMeshName;
        mesh->kind = MeshKind::Shape;
        mesh->setMatrix(toWorld, true);
        mesh->updateMatrixWorld();
        lstOutlineMeshes.push_back(std::move(mesh));
    }
}

void MultiToolPocketPreviewBuilder::makePathMesh(LayerPassSettings settings)
{
    if (!pathHelper)
        return;
    std::vector<toolpath::PathMove> kept;
    kept.reserve(pathHelper->moves.size());
    for (const toolpath::PathMove &p : pathHelper->moves) {
        // A travel onto the spot of the travel before replaces it, whatever its height.
        if (!kept.empty() && p.kind == toolpath::kTravelMoveKind &&
            kept.back().kind == toolpath::kTravelMoveKind && kept.back().x == p.x &&
            kept.back().y == p.y)
            kept.back() = p;
        else
            kept.push_back(p);
    }
    if (kept.empty()) {
        qCInfo(lcPreviewPocket) << kNoVerticesNote;
        return;
    }
    std::vector<glm::vec3> positions;
    positions.reserve(2 * kept.size());
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        const toolpath::PathMove &a = kept[k];
        const toolpath::PathMove &b = kept[k + 1];
        positions.push_back(positionOf(a));
        // Where a cut leaves the material the segment is drawn between two zero-length ones.
        if (a.kind == toolpath::kCutMoveKind &&
            (b.kind == toolpath::kTravelMoveKind || b.kind == toolpath::kRampStartMoveKind)) {
            positions.push_back(positionOf(a));
            positions.push_back(positionOf(a));
            positions.push_back(positionOf(b));
            positions.push_back(positionOf(b));
        }
        positions.push_back(positionOf(b));
    }
    if (positions.empty())
        return;
    const float grey = kept[1].kind == toolpath::kCutMoveKind ? kCutGrey : kTravelGrey;
    auto *geometry = new AxisGeometry(positions, glm::vec3(grey));
    geometry->uploadBuffers(true, false);
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f));
    material->setBaseColor(glm::vec3(1.0f));
    auto mesh = std::make_unique<Mesh>(geometry, material, MeshKind::Ordinary);
    mesh->name = kPathMeshName;
    mesh->kind = MeshKind::Shape;
    const std::string id = mesh->id;
    // The positions are in the axis frame: under the axis node they need no matrix of their
    // own; without a node the work frame is the world.
    Mesh *placed = nullptr;
    if (scene) {
        placed = scene->attachToAxisNode(mesh.get());
        if (!placed && scene->add(mesh.get()))
            placed = mesh.get();
    }
    if (!placed)
        return;
    mesh.release();
    placed->updateMatrixWorld();
    lstPreviewMeshNames.push_back(id);
    lstSettings.push_back(settings.params);
}

void MultiToolPocketPreviewBuilder::fitContoursInParallel(
    std::vector<std::vector<gcode::FittedArc>> &segmentsOut,
    std::vector<std::vector<toolpath::PathMove>> &pointsOut,
    const std::vector<FlaggedContour> &contours)
{
    const auto n = static_cast<std::ptrdiff_t>(contours.size());
    segmentsOut.assign(contours.size(), {});
    pointsOut.assign(contours.size(), {});
    // An exception must not leave a worker thread: the first one is thrown after the loop.
    std::exception_ptr failure;
#pragma omp parallel for schedule(static)
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        try {
        std::vector<glm::dvec2> points = contours[slot].points;
        if (!points.empty() &&
            (points.front().x != points.back().x || points.front().y != points.back().y))
            points.push_back(points.front());
        toolpath::ContourSet fitter;
        fitter.fitSegments(points, gcode::CutHeights{});
        segmentsOut[slot] = std::move(fitter.arcs);
        pointsOut[slot] = std::move(fitter.moves);
        } catch (...) {
#pragma omp critical(pocket_fit_failure)
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace preview
