// Outline meshes of objects seen along the z axis of the current coordinate node: the loops of
// their facing faces or the union of their triangles, filtered, selected and drawn as closed
// line meshes under the node.

#include "internal/SectionLineMesh.h"
#include "internal/Log.h"
#include "ToolpathBuilder.h"

#include <geometry/Clipper.h>
#include <geometry/GeometryError.h>
#include <geometry/Polyline.h>
#include <geometry/ClipperHelper.h>
#include <geometry/RegionOps.h>
#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/ToolpathUtils.h>

#include <glm/matrix.hpp>

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace preview {

namespace {

constexpr char kProjectContourName[] = "project_contour";
constexpr char kProjectContourColour[] = "#FF00D9";
constexpr char kGridMeshName[] = "grid";
// Outlines below this area (mm²) are specks of the facing-face loops.
constexpr double kMinOutlineArea = 0.1;
// The union of the facing-face loops works to 0.01 mm.
constexpr int kOutlineUnionPrecision = 2;
// Coordinates beyond this (mm) are no part of a machine's work area.
constexpr double kMaxCoordinate = 1e9;
// Triangles seen edge-on (twice their XY area below this, mm²) face neither way.
constexpr double kMinTwiceTriangleArea = 1e-6;
// The footprint's union drops points nearer than this (mm) to the line of their neighbours.
constexpr double kFootprintSimplify = 0.01;
constexpr double kNoTop = -9999999999.0;
constexpr double kNoBottom = 9999999999.0;
constexpr double kMinHoleSide = 3.2;
constexpr double kHoleSideSlack = 0.011;

enum SelectMode : std::int32_t
{
    kSelectAll = 0,
    kSelectLargest = 1,
    kSelectHoles = 2
};

enum class MaterialKind
{
    Magenta,
    White,
    InstancedLine
};

struct HeightRange
{
    double top = kNoTop;
    double bottom = kNoBottom;

    void fold(const Box3 &box)
    {
        // An object that gave no point has nothing to say about the heights.
        if (box.isEmpty())
            return;
        top = std::max(top, static_cast<double>(box.max.z));
        bottom = std::min(bottom, static_cast<double>(box.min.z));
    }
};

bool hasUsableArea(const ProjectedOutline &outline)
{
    return outline.size() >= 3 && projectedOutlineArea(outline) >= kMinOutlineArea;
}

// The union works on a decimal grid of 0.01 mm: a binary grid near it (1/128) would narrow a
// 3.19 mm hole below the usable size by rounding alone.
std::vector<ProjectedOutline> unitedOutlines(const std::vector<ProjectedOutline> &outlines)
{
    const double scale = std::pow(10.0, kOutlineUnionPrecision);
    Clip::Paths64 paths;
    paths.reserve(outlines.size());
    for (const ProjectedOutline &outline : outlines) {
        Clip::Path64 path;
        path.reserve(outline.size());
        for (const glm::dvec2 &p : outline) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kMaxCoordinate ||
                std::fabs(p.y) > kMaxCoordinate)
                return {};
            path.push_back({static_cast<std::int64_t>(std::llround(p.x * scale)),
                            static_cast<std::int64_t>(std::llround(p.y * scale))});
        }
        paths.push_back(std::move(path));
    }
    Clip::Paths64 united;
    try {
        united =
            Utility::unionPaths64Parallel(std::move(paths), std::thread::hardware_concurrency());
    } catch (const GeometryError &e) {
        qCWarning(lcPreviewContours) << "outline union failed:" << e.what();
        return {};
    }
    std::vector<ProjectedOutline> out;
    for (const Clip::Path64 &path : united) {
        ProjectedOutline outline;
        outline.reserve(path.size());
        for (const Clip::Point64 &p : path)
            outline.emplace_back(static_cast<double>(p.x) / scale,
                                 static_cast<double>(p.y) / scale);
        out.push_back(std::move(outline));
    }
    return out;
}

// The corners three by three as triangles, a trailing incomplete triple dropped.
Polylines cornerTriangles(const std::vector<glm::dvec2> &corners)
{
    Polylines triangles;
    triangles.reserve(corners.size() / 3);
    for (std::size_t i = 0; i + 3 <= corners.size(); i += 3)
        triangles.push_back({corners[i], corners[i + 1], corners[i + 2]});
    return triangles;
}

// The triangles (three points each) as outlines, united with every one counter-clockwise and
// passed through the region clean-up.
std::vector<ProjectedOutline> triangleFootprint(const Utility::ClipperHelper &helper,
                                                const std::vector<glm::dvec2> &corners)
{
    const Polylines triangles = cornerTriangles(corners);
    if (triangles.empty())
        return {};
    // The union of a whole part's triangles is the cost of these outlines: it runs in
    // batches on every core, then simplified as the region union simplifies.
    try {
        Polylines united;
        for (const Clip::PathD &path : Clip::SimplifyPaths(helper.unionPolylinesParallel(triangles),
                                                           kFootprintSimplify, true))
            if (path.size() >= 3)
                united.push_back(helper.toPolyline(path, true));
        return helper.cleanRegions(united);
    } catch (const GeometryError &e) {
        qCWarning(lcPreviewContours) << "footprint union failed:" << e.what();
        return {};
    }
}

// The outlines of the faces of the objects turned up (or, for an object with none, down) in
// the node's frame: the union of those faces' triangles, specks under 0.1 mm² dropped. The
// heights fold in the box of the facing faces. Uniting the triangles rather than the
// faces' boundary loops matters twice: a hole loop of one facing region would cancel another
// region lying under it in a single union of all loops, and a small facing face dropped as a
// speck before the union would leave a gap in the outline.
std::vector<ProjectedOutline> facingFaceOutlines(const ToolpathBuilder &builder,
                                                 const std::vector<Mesh *> &objects,
                                                 HeightRange &range)
{
    std::vector<ProjectedOutline> triangles;
    for (Mesh *object : objects) {
        Box3 box;
        float direction = 1.0f;
        if (builder.projectedContourLoops(object, box, {0.0f, 0.0f, 1.0f}, true).empty()) {
            // Objects with no face turned up (a plate seen from below) show their lower faces.
            direction = -1.0f;
            builder.projectedContourLoops(object, box, {0.0f, 0.0f, -1.0f}, true);
        }
        range.fold(box);
        Box3 unused;
        const std::vector<glm::dvec2> corners = builder.meshTrianglesXY(object, unused, true);
        for (std::size_t i = 0; i + 3 <= corners.size(); i += 3) {
            const glm::dvec2 &a = corners[i], &b = corners[i + 1], &c = corners[i + 2];
            const double twiceArea = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            if (twiceArea * direction < kMinTwiceTriangleArea)
                continue;
            // Counter-clockwise, so that the non-zero union covers every facing face.
            if (direction > 0.0f)
                triangles.push_back({a, b, c});
            else
                triangles.push_back({a, c, b});
        }
    }
    std::vector<ProjectedOutline> outlines;
    for (ProjectedOutline &outline : unitedOutlines(triangles))
        if (hasUsableArea(outline))
            outlines.push_back(std::move(outline));
    return outlines;
}

std::vector<ProjectedOutline> selectOutlines(std::vector<ProjectedOutline> outlines,
                                             std::int32_t selectMode)
{
    if (selectMode == kSelectLargest && outlines.size() >= 2) {
        std::size_t best = 0;
        double bestArea = projectedOutlineArea(outlines[0]);
        for (std::size_t i = 1; i < outlines.size(); ++i) {
            const double area = projectedOutlineArea(outlines[i]);
            if (area > bestArea) {
                best = i;
                bestArea = area;
            }
        }
        return {outlines[best]};
    }
    if (selectMode == kSelectHoles) {
        std::vector<ProjectedOutline> holes;
        for (std::size_t i : holeOutlineIndices(outlines))
            if (isUsableHoleSize(outlines[i]))
                holes.push_back(outlines[i]);
        return holes;
    }
    return outlines;
}

Material *newContourMaterial(MaterialKind kind)
{
    switch (kind) {
    case MaterialKind::White:
        return new MeshBasicMaterial(glm::vec3(1.0f));
    case MaterialKind::InstancedLine:
        return new MeshInstanceLineMaterial();
    case MaterialKind::Magenta:
        break;
    }
    const toolpath::ColorTriple c = toolpath::colorFromName(kProjectContourColour);
    return new MeshBasicMaterial(glm::vec3(c.r, c.g, c.b));
}

// One contour mesh per outline at height z under the current node. A mesh the scene does not
// take would belong to nobody: it is deleted and left out, and the names count only the
// meshes kept.
std::vector<Mesh *> placeContourMeshes(Scene *scene, const std::vector<ProjectedOutline> &outlines,
                                       double z, const glm::vec3 &colour, MaterialKind material)
{
    std::vector<Mesh *> made;
    if (!scene)
        return made;
    for (const ProjectedOutline &outline : outlines) {
        auto *geometry =
            new AxisGeometry(preview::closedLineList(outline, static_cast<float>(z)), colour);
        geometry->upload();
        auto mesh =
            std::make_unique<Mesh>(geometry, newContourMaterial(material), MeshKind::Ordinary);
        mesh->kind = MeshKind::Shape;
        mesh->name = kProjectContourName + std::to_string(made.size());
        if (!scene->attachToAxisNode(mesh.get()))
            continue;
        made.push_back(mesh.release());
    }
    return made;
}

// The grid box's height range in the current node's frame from all eight corners: two mapped
// corners alone swap or flatten the range under a turned or flipped node.
bool gridPlaneRange(Scene *scene, HeightRange &range)
{
    if (!scene)
        return false;
    Mesh *grid = scene->findMesh(kGridMeshName);
    AxisNodeMesh *node = scene->currentAxisNode();
    if (!grid || !node || grid->worldBox.isEmpty())
        return false;
    const Box3 inFrame = transformedBox(grid->worldBox, glm::inverse(node->worldMatrix));
    range.fold(inFrame);
    return true;
}

// Face wrapper: the model's face selection replaced by faceIds for the run, put back after.
template <typename Run>
std::vector<Mesh *> withFaceSelection(Mesh *model, const std::vector<int> &faceIds, Run run)
{
    if (!model || model->kind != MeshKind::FaceSelectable || !model->geometry ||
        model->geometry->face_id.values.empty() || faceIds.empty())
        return {};
    const int savedPicked = model->pickedFace;
    const std::vector<int> savedSelection = model->selectedFaces;
    const auto restore = qScopeGuard([&] {
        model->pickedFace = savedPicked;
        model->selectedFaces = savedSelection;
    });
    model->pickedFace = faceIds.back();
    model->selectedFaces = faceIds;
    std::vector<Mesh *> objects{model};
    return run(objects);
}

// The work-frame XY corners of the objects' triangles for a grid-plane footprint, each
// object's box brought up to date after it is read.
std::vector<glm::dvec2> gridFootprintCorners(const ToolpathBuilder &builder,
                                             const std::vector<Mesh *> &objects)
{
    std::vector<glm::dvec2> corners;
    for (Mesh *object : objects) {
        Box3 box;
        const std::vector<glm::dvec2> own = builder.meshTrianglesXY(object, box, true);
        corners.insert(corners.end(), own.begin(), own.end());
        if (object)
            object->updateBoundingBox();
    }
    return corners;
}

} // namespace

double projectedOutlineArea(const ProjectedOutline &outline)
{
    if (outline.empty())
        return 0.0;
    double sum = 0.0;
    glm::dvec2 prev = outline.back();
    for (const glm::dvec2 &p : outline) {
        sum += (prev.y + p.y) * (prev.x - p.x);
        prev = p;
    }
    return std::fabs(sum) / 2.0;
}

namespace {

bool onOrInside(const glm::dvec2 &p, const ProjectedOutline &outline)
{
    bool inside = false;
    glm::dvec2 prev = outline.back();
    for (const glm::dvec2 &cur : outline) {
        const glm::dvec2 e = cur - prev;
        const double length2 = e.x * e.x + e.y * e.y;
        const glm::dvec2 d = p - prev;
        if (length2 > 1e-16) {
            const double cross = d.y * e.x - e.y * d.x;
            const double dot = d.x * e.x + d.y * e.y;
            if (std::fabs(cross) <= 1e-8 && dot >= -1e-8 && dot <= length2 + 1e-8)
                return true;
        } else if (d.x * d.x + d.y * d.y <= 1e-16) {
            return true;
        }
        if ((cur.y > p.y) != (prev.y > p.y) &&
            p.x < (prev.x - cur.x) * (p.y - cur.y) / (prev.y - cur.y) + cur.x)
            inside = !inside;
        prev = cur;
    }
    return inside;
}

} // namespace

std::vector<std::size_t> holeOutlineIndices(const std::vector<ProjectedOutline> &outlines)
{
    std::vector<std::size_t> holes;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        if (outlines[i].size() < 3)
            continue;
        const glm::dvec2 &first = outlines[i].front();
        int containers = 0;
        for (std::size_t j = 0; j < outlines.size(); ++j)
            if (j != i && outlines[j].size() >= 3 && onOrInside(first, outlines[j]))
                ++containers;
        if (containers % 2 == 1)
            holes.push_back(i);
    }
    return holes;
}

bool isUsableHoleSize(const ProjectedOutline &outline)
{
    if (outline.empty())
        return false;
    glm::dvec2 lo = outline.front(), hi = outline.front();
    for (const glm::dvec2 &p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return std::min(hi.x - lo.x, hi.y - lo.y) + kHoleSideSlack >= kMinHoleSide;
}

std::vector<Mesh *> ToolpathBuilder::buildProjectedContourMesh(std::vector<Mesh *> &objects,
                                                               const glm::vec3 &colour, bool atTop,
                                                               std::int32_t selectMode)
{
    HeightRange range;
    std::vector<ProjectedOutline> outlines = facingFaceOutlines(*this, objects, range);
    if (outlines.empty())
        return {};
    return placeContourMeshes(scene, selectOutlines(std::move(outlines), selectMode),
                              atTop ? range.top : range.bottom, colour, MaterialKind::Magenta);
}

std::vector<Mesh *> ToolpathBuilder::buildProjectedContourMeshForFaces(Mesh *model,
                                                                       std::vector<int> &faceIds,
                                                                       const glm::vec3 &colour,
                                                                       bool atTop,
                                                                       std::int32_t selectMode)
{
    return withFaceSelection(model, faceIds, [&](std::vector<Mesh *> &objects) {
        return buildProjectedContourMesh(objects, colour, atTop, selectMode);
    });
}

std::vector<Mesh *> ToolpathBuilder::buildGridPlaneFootprintLines(std::vector<Mesh *> &objects,
                                                                  const glm::vec3 &colour,
                                                                  bool atTop)
{
    HeightRange range;
    if (!gridPlaneRange(scene, range))
        return {};
    const std::vector<glm::dvec2> corners = gridFootprintCorners(*this, objects);
    return placeContourMeshes(scene, triangleFootprint(*clipperHelper, corners),
                              atTop ? range.top : range.bottom, colour,
                              MaterialKind::InstancedLine);
}

std::vector<Mesh *> ToolpathBuilder::buildHoleContourMeshes(Mesh *model,
                                                            HoleContourRequest &request)
{
    std::vector<Mesh *> made;
    Box3 box;
    const std::vector<glm::dvec2> corners = visibleMeshTrianglesXY(model, box);
    if (corners.size() < 3 || box.isEmpty())
        return made;
    const double zDefault = box.min.z;
    const std::vector<ProjectedOutline> outlines = triangleFootprint(*clipperHelper, corners);
    const glm::vec3 red(1.0f, 0.0f, 0.0f);
    int j = 0;
    for (std::size_t index : holeOutlineIndices(outlines)) {
        const ProjectedOutline &outline = outlines[index];
        double z = zDefault;
        if (request.outlineHeight) {
            double asked = zDefault;
            if (request.outlineHeight(j, outline, asked) && std::isfinite(asked))
                z = asked;
        }
        const bool accepted = request.acceptOutline
                                  ? request.acceptOutline(j, outline)
                                  : outline.size() >= 3 && isUsableHoleSize(outline);
        Mesh *mesh = nullptr;
        if (accepted && request.createMeshes) {
            std::vector<Mesh *> one =
                placeContourMeshes(scene, {outline}, z, red, MaterialKind::White);
            if (!one.empty()) {
                mesh = one.front();
                mesh->name = kProjectContourName + std::to_string(made.size());
                made.push_back(mesh);
            }
        }
        if (request.onOutline)
            request.onOutline(j, outline, mesh, accepted);
        ++j;
    }
    return made;
}

} // namespace preview
