// The pass processors of PathHelper: one pass of a contour, offset clearing or line fill
// operation turned into moves with ramps and supports applied.

#include "PassRequest.h"

#include "CuboidSupport.h"
#include "OffsetRingWorkers.h"
#include "PassRamps.h"
#include "PathHelper.h"
#include "PointClosures.h"
#include "SupportPathError.h"
#include "TriangleSupport.h"

#include "../ToolpathError.h"
#include "../fitting/PathGenParams.h"

#include <gcode/text/GCodeLineWriter.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

namespace toolpath {

namespace {

// Ramp angles must lie strictly between flat and vertical.
constexpr double kRightAngle = 1.57079632679489661923;

void requirePassNumber(double value, const char *name)
{
    if (!std::isfinite(value))
        throw ToolpathError(std::string("pass request: ") + name + " is not a finite number");
}

// Stand-in for the helical contour lap until the helical moves land: the ring cut flat at
// the pass depth, entered with a rapid.
void helicalContourLapStub(const polygon &ring, double passZ, std::vector<ToolpathPoint> &pass)
{
    for (std::size_t i = 0; i < ring.points.size(); ++i)
        appendPoint(pass, ring.points[i].x, ring.points[i].y, passZ,
                    i == 0 ? kTravelMoveKind : kCutMoveKind);
}

std::vector<polygon> offsetRingSet(const std::vector<polygon> &contours, double firstOffset,
                                   const PassRequest &request, Polylines *auxiliary)
{
    RingOffsetSettings settings;
    settings.ringCount = 1;
    settings.ringSpacing = 0.0;
    settings.firstOffset = firstOffset;
    settings.secondRadius = request.secondRadius;
    settings.keepDirection = request.keepDirection;
    Polylines unused;
    std::vector<polygon> rings;
    collectOffsetRings(contours, settings, auxiliary ? *auxiliary : unused, rings);
    return rings;
}

// The ramp onto the first point followed by the rest of the points as feeds. Without ramp
// moves the first point comes as a rapid, so the pass never feeds across from the previous
// ring to the second point.
void appendRamped(const polygon &ring, const PassRequest &request, std::vector<ToolpathPoint> &pass)
{
    std::vector<ToolpathPoint> ramp = rampEntryMoves(ring.points, request);
    if (ramp.empty())
        appendPoint(pass, ring.points[0].x, ring.points[0].y, request.passZ, kTravelMoveKind);
    pass.insert(pass.end(), ramp.begin(), ramp.end());
    for (std::size_t i = 1; i < ring.points.size(); ++i)
        appendPoint(pass, ring.points[i].x, ring.points[i].y, request.passZ, kCutMoveKind);
}

void appendPlain(const polygon &ring, double passZ, std::vector<ToolpathPoint> &pass)
{
    for (std::size_t i = 0; i < ring.points.size(); ++i)
        appendPoint(pass, ring.points[i].x, ring.points[i].y, passZ,
                    i == 0 ? kTravelMoveKind : kCutMoveKind);
}

std::vector<ToolpathPoint> contourPass(const PathHelper &helper, const PathGenParams &params,
                                       const std::vector<polygon> &contours,
                                       const PassRequest &request)
{
    const std::vector<polygon> rings =
        offsetRingSet(contours, request.contourOffset, request, nullptr);
    std::vector<ToolpathPoint> pass;
    for (const polygon &ring : rings) {
        if (ring.points.empty())
            continue;
        if (request.useRamping)
            appendRamped(ring, request, pass);
        else if (params.useHelix && ring.closed && rings.size() == 1)
            helicalContourLapStub(ring, request.passZ, pass);
        else
            appendPlain(ring, request.passZ, pass);
    }
    if (!pass.empty())
        pass = helper.splitAtSupports(std::move(pass), 0, 0);
    return pass;
}

} // namespace

void validatePassRequest(const PassRequest &request)
{
    requirePassNumber(request.fillAngle, "fill angle");
    requirePassNumber(request.fillStep, "fill step");
    requirePassNumber(request.contourOffset, "contour offset");
    requirePassNumber(request.secondRadius, "second radius");
    requirePassNumber(request.rampDistance, "ramp distance");
    requirePassNumber(request.rampAngle, "ramp angle");
    requirePassNumber(request.rampEntryAngle, "ramp entry angle");
    requirePassNumber(request.rampZ, "ramp height");
    requirePassNumber(request.layerStep, "layer step");
    requirePassNumber(request.toolRadius, "tool radius");
    requirePassNumber(request.passZ, "pass depth");
    if (request.rampZ < 0.0f || request.layerStep < 0.0f)
        throw ToolpathError("pass request: a ramp height or layer step is negative");
    if (request.useRamping) {
        const bool angleOk = request.rampAngle > 0.0f && request.rampAngle < kRightAngle;
        const bool entryOk = !request.firstPass || (request.rampEntryAngle > 0.0f &&
                                                    request.rampEntryAngle < kRightAngle);
        if (!angleOk || !entryOk)
            throw ToolpathError("pass request: a ramp angle lies outside (0, 90) degrees");
    }
}

std::vector<ObjectSupportFootprint> PathHelper::collectObjectSupports() const
{
    std::vector<ObjectSupportFootprint> out;
    for (const std::unique_ptr<PathSupport> &support : supports) {
        if (!support)
            continue;
        ObjectSupportFootprint f;
        f.x = support->values[0];
        f.y = support->values[1];
        if (const auto *box = dynamic_cast<const CuboidSupport *>(support.get())) {
            f.length = box->size.x;
            f.topZ = box->topZ;
            f.bottomZ = box->bottomZ;
            f.shape = kBoxFootprint;
        } else if (const auto *tri = dynamic_cast<const TriangleSupport *>(support.get())) {
            f.length = tri->size.x;
            f.topZ = tri->topZ;
            f.bottomZ = tri->bottomZ;
            f.shape = kTriangleFootprint;
        } else if (dynamic_cast<const PathSupportPoint *>(support.get())) {
            continue;
        } else {
            throwSupportPathError("unsupported PathSupport type in NewNew processing");
        }
        out.push_back(f);
    }
    return out;
}

std::vector<ToolpathPoint> PathHelper::processPass(const PathGenParams &params,
                                                   const std::vector<polygon> &contours,
                                                   const PassRequest &request)
{
    validatePassRequest(request);
    std::vector<ToolpathPoint> pass;
    if (request.mode == kContourPass) {
        pass = contourPass(*this, params, contours, request);
        gcode::GCodeLineWriter writer;
        for (std::size_t i = 0; i < pass.size(); ++i)
            writer.appendMove(pass[i], i == 0, i + 1 == pass.size());
        gcodeLines.insert(gcodeLines.end(), writer.lines().begin(), writer.lines().end());
    } else {
        throw ToolpathError("pass mode " + std::to_string(request.mode) + " is not available");
    }
    moves.insert(moves.end(), pass.begin(), pass.end());
    return pass;
}

std::vector<ToolpathPoint> PathHelper::processPassWithSupports(const PathGenParams &params,
                                                               const std::vector<polygon> &contours,
                                                               const PassRequest &request)
{
    // Refuses unknown support kinds before anything is emitted. Box and triangle supports
    // lift the pass through the same splicing as tabs.
    (void)collectObjectSupports();
    return processPass(params, contours, request);
}

} // namespace toolpath
