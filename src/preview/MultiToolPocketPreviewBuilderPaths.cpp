// The passes of one layer of the multi-tool pocket preview: the ring contours a further tool
// works in, the offset rings of the operation's tool and the rings or parallel lines of a
// further tool, appended to the path work object's moves at currentPassZ.

#include "MultiToolPocketPreviewBuilder.h"

#include <geometry/ClipperHelper.h>
#include <toolpath/path/FillLines.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRamps.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/RingOrder.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace preview {

namespace {

constexpr std::int32_t kPrimaryRingLimit = 200;
constexpr std::int32_t kToolRingLimit = 100000;
// The clip rings of a parallel layer lie this much outside its inner rings, so a line that
// ends on an inner ring is not cut short by rounding.
constexpr double kClipMargin = 0.02;

std::vector<FlaggedContour> offsetRingsOf(toolpath::PathHelper &helper,
                                          const std::vector<FlaggedContour> &contours,
                                          double spacing, double offset, float nextRadius,
                                          bool keep, std::int32_t ringLimit)
{
    toolpath::RingOffsetSettings settings;
    settings.ringCount = ringLimit;
    settings.ringSpacing = spacing;
    settings.firstOffset = offset;
    settings.secondRadius = nextRadius;
    settings.keepDirection = keep;
    // As built: the ring order and direction are this layer's own.
    return helper.offsetRings(contours, settings, 4);
}

void orderLayerRings(std::vector<FlaggedContour> &rings, bool keep, std::int32_t code)
{
    if (rings.size() >= 3 && (code == 0 || code == 1))
        toolpath::chainNearestEntry(rings, keep);
}

toolpath::PassRequest rampRequest(const LayerRamp &ramp, bool firstLayer, double step, double z)
{
    toolpath::PassRequest request;
    request.useRamping = true;
    request.rampDistance = ramp.rampingDistance;
    request.rampAngle = ramp.rampAngle;
    request.rampEntryAngle = ramp.rampAngle2;
    request.firstPass = firstLayer;
    request.rampZ = ramp.rampingZ;
    request.layerStep = static_cast<float>(std::abs(step));
    request.passZ = z;
    return request;
}

// One ring into out: entered by a travel to its first point, or by the ramp onto it.
void emitRing(std::vector<toolpath::PathMove> &out, std::vector<glm::dvec2> points,
              const LayerRamp &ramp, bool firstLayer, double step, bool keep, double z)
{
    if (points.empty())
        return;
    if (!keep)
        std::reverse(points.begin(), points.end());
    if (ramp.useRamping) {
        const std::vector<toolpath::PathMove> entry =
            generateRampPoints(points, rampRequest(ramp, firstLayer, step, z));
        out.insert(out.end(), entry.begin(), entry.end());
    } else {
        out.push_back(
            toolpath::toolpathPoint(points[0].x, points[0].y, z, toolpath::kTravelMoveKind));
    }
    for (std::size_t k = 1; k < points.size(); ++k)
        out.push_back(toolpath::toolpathPoint(points[k].x, points[k].y, z, toolpath::kCutMoveKind));
}

// The rings of one layer, ordered and emitted.
std::vector<toolpath::PathMove>
ringLayer(toolpath::PathHelper &helper, const std::vector<FlaggedContour> &contours, double spacing,
          double offset, float nextRadius, const LayerRamp &ramp, bool firstLayer, double step,
          bool keep, std::int32_t code, std::int32_t ringLimit, double z)
{
    std::vector<FlaggedContour> rings =
        offsetRingsOf(helper, contours, -spacing, offset, nextRadius, keep, ringLimit);
    orderLayerRings(rings, keep, code);
    std::vector<toolpath::PathMove> out;
    for (const FlaggedContour &ring : rings)
        emitRing(out, ring.points, ramp, firstLayer, step, keep, z);
    return out;
}

// The rings as one region contour, its flag 1 where each ring starts, so the fill lines
// cross every ring as its own closed piece.
FlaggedContour joinedRegion(const std::vector<FlaggedContour> &rings)
{
    FlaggedContour region;
    for (const FlaggedContour &ring : rings)
        region.appendPoints(ring.points, false);
    region.updateBounds(true);
    region.closed = true;
    return region;
}

} // namespace

std::vector<toolpath::PathMove> MultiToolPocketPreviewBuilder::generatePrimaryLayerPaths(
    toolpath::PathHelper &helper, const std::vector<FlaggedContour> &contours, bool singleRing,
    std::int32_t mode, float, double spacing, double offset, float nextRadius,
    const LayerRamp &ramp, bool firstLayer, double step, bool keep, std::int32_t code)
{
    if (mode != toolpath::kOffsetClearingPass)
        return {};
    std::vector<toolpath::PathMove> out =
        ringLayer(helper, contours, spacing, offset, nextRadius, ramp, firstLayer, step, keep, code,
                  singleRing ? 1 : kPrimaryRingLimit, currentPassZ);
    helper.moves.insert(helper.moves.end(), out.begin(), out.end());
    return out;
}

std::vector<toolpath::PathMove> MultiToolPocketPreviewBuilder::generateLayerPaths(
    toolpath::PathHelper &helper, const std::vector<FlaggedContour> &contours, std::int32_t mode,
    float hatchAngle, double spacing, double offset, float nextRadius, const LayerRamp &ramp,
    bool layerFlag, double step, bool keep, std::int32_t code)
{
    const double z = currentPassZ;
    if (mode == toolpath::kOffsetClearingPass) {
        std::vector<toolpath::PathMove> out =
            ringLayer(helper, contours, spacing, offset, nextRadius, ramp, layerFlag, step, keep,
                      code, kToolRingLimit, z);
        helper.moves.insert(helper.moves.end(), out.begin(), out.end());
        return out;
    }

    std::vector<FlaggedContour> inner;
    std::vector<FlaggedContour> clip;
    if (offset != 0.0) {
        inner = offsetRingsOf(helper, contours, 0.0, offset, nextRadius, keep, 1);
        clip = offsetRingsOf(helper, contours, 0.0, offset + kClipMargin, nextRadius, keep, 1);
    } else {
        inner = contours;
    }
    Polylines lines;
    // No spacing gives no lines: a spacing of 0 would never advance across the region.
    if (spacing > 0.0 && std::isfinite(spacing) && !inner.empty())
        lines = toolpath::parallelFillLines(joinedRegion(inner), hatchAngle, spacing);
    if (code == 2)
        std::reverse(lines.begin(), lines.end());

    std::vector<toolpath::PathMove> out;
    if (!lines.empty() && offset != 0.0) {
        std::vector<toolpath::PathMove> linked =
            toolpath::PathHelper::linkHatchSegments(lines, clip, z);
        if (ramp.useRamping) {
            for (const Polyline &path : splitPointsAtTravel(linked)) {
                const std::vector<toolpath::PathMove> entry =
                    generateRampPoints(path, rampRequest(ramp, layerFlag, step, z));
                out.insert(out.end(), entry.begin(), entry.end());
                for (const glm::dvec2 &p : path)
                    out.push_back(toolpath::toolpathPoint(p.x, p.y, z, toolpath::kCutMoveKind));
            }
        } else {
            out = std::move(linked);
        }
        for (const FlaggedContour &ring : inner)
            emitRing(out, ring.points, ramp, layerFlag, step, keep, z);
    } else if (!lines.empty()) {
        out = hatchSegmentsToPoints(mode, lines, z);
        for (const FlaggedContour &ring : contours)
            emitRing(out, ring.points, ramp, layerFlag, step, keep, z);
    }
    out = helper.splitAtSupports(std::move(out), -1);
    helper.moves.insert(helper.moves.end(), out.begin(), out.end());
    return out;
}

std::vector<toolpath::PathMove>
MultiToolPocketPreviewBuilder::hatchSegmentsToPoints(std::int32_t mode, const Polylines &lines,
                                                     double z)
{
    std::vector<toolpath::PathMove> out;
    auto forward = [&](const Polyline &line) {
        for (std::size_t k = 0; k < line.size(); k += 2) {
            out.push_back(
                toolpath::toolpathPoint(line[k].x, line[k].y, z, toolpath::kTravelMoveKind));
            if (k + 1 < line.size())
                out.push_back(toolpath::toolpathPoint(line[k + 1].x, line[k + 1].y, z,
                                                      toolpath::kCutMoveKind));
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (mode == toolpath::kZigZagFillPass && i % 2 == 1) {
            Polyline backward(lines[i].rbegin(), lines[i].rend());
            forward(backward);
        } else {
            forward(lines[i]);
        }
    }
    return out;
}

Polylines
MultiToolPocketPreviewBuilder::splitPointsAtTravel(const std::vector<toolpath::PathMove> &points)
{
    Polylines paths;
    Polyline current;
    for (const toolpath::PathMove &p : points) {
        if (p.kind == toolpath::kTravelMoveKind && !current.empty()) {
            paths.push_back(std::move(current));
            current.clear();
        }
        current.emplace_back(p.x, p.y);
    }
    if (!current.empty())
        paths.push_back(std::move(current));
    return paths;
}

std::vector<FlaggedContour> MultiToolPocketPreviewBuilder::layerRingContours(
    const std::vector<FlaggedContour> &base, double spacing, double offset, float nextRadius,
    bool keep, std::int32_t code)
{
    // At no offset the region is its own ring; the ring builder would take the spacing as
    // the first ring's distance instead.
    if (offset == 0.0 || !std::isfinite(offset))
        return base;
    if (base.empty())
        return {};
    Utility::ClipperHelper builder;
    RingMap levels;
    if (base.size() == 1) {
        const FlaggedContour &only = base.front();
        levels = only.closed ? builder.contourRingGroups(only.points, 1, spacing, offset,
                                                         nextRadius)
                             : builder.polylineRingMap(only.points, 1, spacing, offset);
    } else {
        Polylines paths;
        std::vector<int> flags;
        for (std::size_t i = 0; i < base.size(); ++i) {
            paths.push_back(base[i].points);
            flags.push_back(i == 0 ? 1 : 0);
        }
        levels = builder.contourRingGroups(paths, flags, 1, spacing, offset, nextRadius);
    }
    std::vector<FlaggedContour> result;
    for (auto &level : levels) {
        Polylines &paths = level.second;
        if (keep && code == 0) {
            for (Polyline &path : paths)
                std::reverse(path.begin(), path.end());
            std::reverse(paths.begin(), paths.end());
        } else if (!keep && code == 1) {
            std::reverse(paths.begin(), paths.end());
        } else if (!keep && code == 0) {
            for (Polyline &path : paths)
                std::reverse(path.begin(), path.end());
        }
        // One contour per ring, closed back to its start: joining the rings of a level into
        // one outline would bridge separate islands with edges that cross the region.
        for (Polyline &path : paths) {
            if (path.empty())
                continue;
            path.push_back(path.front());
            result.emplace_back(path);
        }
    }
    return result;
}

} // namespace preview
