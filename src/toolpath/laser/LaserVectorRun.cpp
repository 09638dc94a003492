/*
 * Sorts selected laser outlines into engraving groups and turns one group at a time into a timed
 * preview path. laserVectorGroups runs first and hands out pointers into the caller's outlines.
 * engraveLaserGroup then takes one such group, builds contours from its stored contour points, has
 * PathHelper lay out the moves that laserVectorPass describes, and feeds them to
 * LaserPathGenerator. Grouping and ordering read the mesh positions, whereas the path is made from
 * contourPoints alone.
 */
#include "LaserVectorRun.h"

#include "../ToolpathError.h"
#include "../path/PassRequest.h"
#include "../path/PathHelper.h"


#include <glm/geometric.hpp>

#include <numeric>
#include <optional>

namespace toolpath {

namespace {

// The nearest-first orderings measure from stored vertices, without the mesh transform.
glm::vec3 firstVertex(const LaserOutlineData &outline)
{
    if (outline.positions.empty())
        throw ToolpathError("laser outline without vertices cannot be ordered");
    return outline.positions.front();
}

glm::vec3 lastVertex(const LaserOutlineData &outline)
{
    if (outline.positions.empty())
        throw ToolpathError("laser outline without vertices cannot be ordered");
    return outline.positions.back();
}

std::vector<PathVertex> pathVertices(const std::vector<PathMove> &moves)
{
    std::vector<PathVertex> vertices;
    vertices.reserve(moves.size());
    // Every move kind other than a cut becomes a travel vertex.
    for (const PathMove &m : moves)
        vertices.push_back({m.x, m.y, m.z, m.kind == kCutMoveKind ? kBurnVertex : kTravelVertex});
    return vertices;
}

} // namespace

LaserOutline LaserOutlineData::view() const
{
    LaserOutline v;
    v.positions = positions;
    v.worldMatrix = worldMatrix;
    v.worldBox = worldBox;
    v.kind = kind;
    return v;
}

bool LaserOutlineData::closedPolyline() const
{
    // The gap is measured on stored positions, before worldMatrix applies. A single position
    // counts as closed, being both front and back.
    return !positions.empty() && glm::length(positions.front() - positions.back()) <= 0.001f;
}

std::vector<glm::dvec2> laserContourPoints(const std::vector<glm::vec3> &positions,
                                           const glm::mat4 &toWork)
{
    std::vector<glm::dvec2> points;
    points.reserve(positions.size());
    for (const glm::vec3 &v : positions) {
        const glm::vec4 p = toWork * glm::vec4(v, 1.0f);
        const glm::dvec2 xy(p.x, p.y);
        // The comparison is exact and looks only at the previous point. Segment pairs A-B, B-C,
        // C-A therefore give A, B, C, A: the shared ends collapse, but the closing A stays.
        if (points.empty() || points.back().x != xy.x || points.back().y != xy.y)
            points.push_back(xy);
    }
    return points;
}

PassRequest laserVectorPass(const VectorEngravingSettings &s)
{
    PassRequest r;
    // The indent is negated in single precision before it widens.
    const double inset = static_cast<double>(-s.indentDistance);
    r.fillAngle = static_cast<double>(s.scanAngle);
    r.fillStep = static_cast<double>(s.lineInterval);
    r.contourOffset = inset;
    switch (s.laserMode) {
    case 1:
        r.mode = s.bidirectional != 0 ? kZigZagFillPass : kOneWayFillPass;
        break;
    case 2:
        r.mode = kOffsetClearingPass;
        // In this mode the indent travels in firstRunOffset alone, so the contourOffset set above
        // is cleared. An indentDistance of 0.5 gives firstRunOffset -0.5 and contourOffset 0.
        r.contourOffset = 0.0;
        r.firstRunOffset = inset;
        break;
    default:
        r.mode = kContourPass;
        break;
    }
    r.secondRadius = 0.0f;
    r.useRamping = false;
    r.firstPass = false;
    r.keepDirection = true;
    r.orderCode = 4;
    r.passZ = 0.0;
    return r;
}

std::optional<LaserVectorPreview>
engraveLaserGroup(const std::vector<const LaserOutlineData *> &group,
                  const VectorEngravingSettings &settings)
{
    std::vector<polygon> contours;
    // Outlines without contour points are skipped, and a group left with no contours yields no
    // preview.
    for (const LaserOutlineData *outline : group)
        if (!outline->contourPoints.empty())
            contours.emplace_back(outline->contourPoints);
    if (contours.empty())
        return std::nullopt;
    PathHelper helper;
    helper.generateSupportedPaths(contours, laserVectorPass(settings));
    LaserPathGenerator core;
    LaserVectorPreview preview;
    preview.params = LaserPathGenerator::vectorParams(settings);
    if (!core.buildPathPreview(pathVertices(helper.moves), preview.params, preview.path))
        return std::nullopt;
    // The estimate is read from the same generator object that has just built the path.
    preview.seconds = core.processingTime();
    return preview;
}

std::int32_t laserVectorGroups(const std::vector<LaserOutlineData> &outlines,
                               const VectorEngravingSettings &settings,
                               std::vector<std::vector<const LaserOutlineData *>> &groups)
{
    // Cleared first, so the early error returns below leave the caller with no groups from a
    // previous run.
    groups.clear();
    // Any nonzero indent, even in mode 0, takes the grouping branch below.
    if (settings.laserMode == 0 && settings.indentDistance == 0.0f) {
        std::vector<const LaserOutlineData *> order;
        for (const LaserOutlineData &outline : outlines)
            order.push_back(&outline);
        // The first callback gives the point where an outline is left, the second the point where
        // the next is entered.
        LaserPathGenerator::orderGreedily(
            order, [](const LaserOutlineData *o) { return lastVertex(*o); },
            [](const LaserOutlineData *o) { return firstVertex(*o); });
        for (const LaserOutlineData *outline : order)
            groups.push_back({outline});
        return kLaserVectorDone;
    }
    // Mode 0 with an indent skips this test and goes straight to grouping.
    if (settings.laserMode != 0) {
        for (const LaserOutlineData &outline : outlines)
            if (!outline.closedPolyline())
                return kLaserVectorNotClosed;
    }
    std::vector<LaserOutline> views;
    for (const LaserOutlineData &outline : outlines)
        views.push_back(outline.view());
    std::vector<std::vector<std::size_t>> indexGroups;
    try {
        indexGroups = LaserPathGenerator::groupOutlines(views);
    } catch (const OutlinesCrossError &) {
        // Crossing outlines end in the same result code as an empty grouping.
        indexGroups.clear();
    }
    if (indexGroups.empty())
        return kLaserVectorNoGroup;
    for (const auto &indexes : indexGroups) {
        std::vector<const LaserOutlineData *> group;
        // Groups hold addresses of elements of outlines, so that vector must outlive them and not
        // be resized meanwhile.
        for (std::size_t i : indexes)
            group.push_back(&outlines[i]);
        groups.push_back(std::move(group));
    }
    // A group is both entered and left at the first vertex of its front outline.
    LaserPathGenerator::orderGreedily(
        groups, [](const auto &g) { return firstVertex(*g.front()); },
        [](const auto &g) { return firstVertex(*g.front()); });
    return kLaserVectorDone;
}

} // namespace toolpath
