// The pass processors of PathHelper: one pass of a contour, offset clearing or line fill
// operation turned into moves with ramps and supports applied.

#include "PassRequest.h"

#include "ContourSet.h"
#include "CuboidSupport.h"
#include "FillLines.h"
#include "internal/FeedStarts.h"
#include "internal/HelicalMoves.h"
#include "internal/ObjectSupportStretches.h"
#include "OffsetRingWorkers.h"
#include "internal/PassRamps.h"
#include "PathHelper.h"
#include "PointClosures.h"
#include "RingClosures.h"
#include "RingOrder.h"
#include "internal/RasterBlocks.h"
#include "ScanLineLinking.h"
#include "internal/SupportPathError.h"
#include "ToolpathUtils.h"
#include "internal/TriangleSupport.h"

#include "../ToolpathError.h"
#include "../fitting/PathGenParams.h"

#include <gcode/text/GCodeLineWriter.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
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

HelixLapRequest lapRequest(const PathGenParams &params, const PassRequest &request)
{
    HelixLapRequest lap;
    lap.passZ = request.passZ;
    lap.layerStep = request.layerStep;
    lap.helixStartOffset = params.helixStartOffset;
    lap.endDepth = params.endDepth;
    lap.finishStepDown = params.finishStepDown;
    lap.retractPlaneZ = request.retractPlaneZ;
    lap.firstPass = request.firstPass;
    lap.enableLastLayer = params.enableLastLayer;
    lap.useHelixRetract = params.useHelixRetract;
    return lap;
}

// The helical contour lap of one closed ring. Layer and retract laps go over the supports and
// straight to the helper's moves (they make no G-code text lines); what stays in the pass is
// appended to it.
void helicalContourLap(PathHelper &helper, const PathGenParams &params, const polygon &ring,
                       const PassRequest &request, std::vector<ToolpathPoint> &pass)
{
    std::vector<glm::dvec2> points = ring.points;
    // The laps take the ring without its closing point.
    if (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    const HelixLapRequest lap = lapRequest(params, request);
    auto toMoves = [&helper](std::vector<ToolpathPoint> moves) {
        if (moves.empty())
            return;
        moves = helper.splitAtSupports(std::move(moves), 0, 0);
        helper.moves.insert(helper.moves.end(), moves.begin(), moves.end());
    };
    if (request.retractPass) {
        if (!params.useHelixRetract)
            return;
        for (std::vector<ToolpathPoint> &climb : helicalRetractLaps(
                 points, request.passZ, request.retractPlaneZ, params.retractLayerDepth))
            toMoves(std::move(climb));
    } else if (request.finishPass) {
        const std::vector<ToolpathPoint> finish = helicalFinishLaps(points, lap);
        pass.insert(pass.end(), finish.begin(), finish.end());
    } else {
        HelixLayerLaps laps = helicalLayerLaps(points, lap);
        toMoves(std::move(laps.lap));
        pass.insert(pass.end(), laps.tail.begin(), laps.tail.end());
    }
}

// The helical turns of one closed ring over box and triangle supports: each turn is raised
// over them and stays in the pass.
void helicalContourTurns(const PathGenParams &params, const polygon &ring,
                         const PassRequest &request,
                         const std::vector<ObjectSupportFootprint> &objects,
                         std::vector<ToolpathPoint> &pass)
{
    const std::vector<ToolpathPoint> reference = helixReferenceLap(ring.points, request.passZ);
    std::vector<std::vector<ToolpathPoint>> turns;
    if (!request.retractPass)
        turns = helicalLayerTurns(reference, lapRequest(params, request), request.finishPass);
    else if (params.useHelixRetract)
        turns = helicalRetractTurns(reference, request.passZ, request.retractPlaneZ,
                                    params.retractLayerDepth);
    for (const std::vector<ToolpathPoint> &turn : turns)
        appendRaisedTurn(pass, turn, objects);
}

// The helical entry of offset clearing, from the auxiliary polygons of the ring offset. With
// object supports its circle keeps clear of the contours handed in.
std::vector<ToolpathPoint> helicalClearingEntry(const PathGenParams &params,
                                                const Polylines &auxiliary,
                                                const std::vector<polygon> &contours,
                                                const PassRequest &request, bool withSupports)
{
    Polylines outlines;
    if (withSupports) {
        for (const polygon &contour : contours)
            outlines.push_back(contour.points);
    }
    HelixEntryRequest entry;
    entry.auxiliaryPolygons = &auxiliary;
    entry.contours = &outlines;
    entry.withSupports = withSupports;
    entry.firstPass = request.firstPass;
    entry.toolRadius = request.toolRadius;
    entry.stepDown = params.stepDown;
    entry.passZ = request.passZ;
    entry.retractPlaneZ = request.retractPlaneZ;
    return helicalEntryPoints(entry);
}

// auxiliary, when given, receives what the builder keeps for the next tool. Without it the
// builder is not asked to keep anything: the second radius changes only what is kept, and on
// a whole board keeping it grows the rings out and unites them again.
std::vector<polygon> offsetRingSet(const std::vector<polygon> &contours, double firstOffset,
                                   const PassRequest &request, Polylines *auxiliary)
{
    RingOffsetSettings settings = singleRingSettings(request, firstOffset);
    if (!auxiliary)
        settings.secondRadius = 0.0;
    Polylines unused;
    std::vector<polygon> rings;
    collectOffsetRings(contours, settings, auxiliary ? *auxiliary : unused, rings);
    return rings;
}

// The pass's ring set: the one handed in with the request, else made into own.
const std::vector<polygon> &passRings(const std::vector<polygon> &contours,
                                      const PassRequest &request, std::vector<polygon> &own)
{
    if (request.ringSet)
        return *request.ringSet;
    own = offsetRingSet(contours, request.contourOffset, request, nullptr);
    return own;
}

// The ramp entry onto the first of the points. The pass's moves are rapids and feeds only,
// so the ramp's start is reached by a rapid.
std::vector<ToolpathPoint> rampOnto(const std::vector<glm::dvec2> &points,
                                    const PassRequest &request)
{
    std::vector<ToolpathPoint> ramp = generateRampPoints(points, request);
    if (!ramp.empty())
        ramp.front().kind = kTravelMoveKind;
    return ramp;
}

// Whether the straight link from a to b keeps the tool centre inside the rings (even-odd): the
// centres the pass may take, the region shrunk by the tool radius. Every stretch between the
// link's crossings with the rings must lie inside, or run along one of them.
bool linkStaysInside(const glm::dvec2 &a, const glm::dvec2 &b, const std::vector<polygon> &rings)
{
    constexpr double kOnRing = 1e-6; // mm: a centre on a ring is a radius off the outline
    const glm::dvec2 d = b - a;
    std::vector<double> cuts{0.0, 1.0};
    auto forEdge = [&rings](auto &&visit) {
        for (const polygon &ring : rings) {
            const std::size_t n = ring.points.size();
            for (std::size_t i = 0; i + 1 < n + (ring.closed ? 1 : 0); ++i)
                visit(ring.points[i], ring.points[(i + 1) % n]);
        }
    };
    forEdge([&](const glm::dvec2 &p, const glm::dvec2 &q) {
        const glm::dvec2 e = q - p;
        const double den = d.x * e.y - d.y * e.x;
        if (std::abs(den) < 1e-15)
            return;
        const double t = ((p.x - a.x) * e.y - (p.y - a.y) * e.x) / den;
        const double u = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / den;
        if (t > 0.0 && t < 1.0 && u >= -1e-12 && u <= 1.0 + 1e-12)
            cuts.push_back(t);
    });
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (cuts[k + 1] - cuts[k] < 1e-12)
            continue;
        const glm::dvec2 m = a + d * (0.5 * (cuts[k] + cuts[k + 1]));
        bool onRing = false;
        forEdge([&](const glm::dvec2 &p, const glm::dvec2 &q) {
            const glm::dvec2 e = q - p;
            const double len2 = glm::dot(e, e);
            const double t = len2 > 0.0 ? std::clamp(glm::dot(m - p, e) / len2, 0.0, 1.0) : 0.0;
            onRing = onRing || glm::distance(m, p + e * t) < kOnRing;
        });
        if (onRing)
            continue;
        bool inside = false;
        for (const polygon &ring : rings)
            if (ring.closed && closures::pointInPolygon(m, ring.points))
                inside = !inside;
        if (!inside)
            return false;
    }
    return true;
}

// Before a ramp entry that starts at start: where the pass has cut up to here and the straight
// link there would leave centres (or no centres are known), the tool goes up to the retract
// plane and over; the writer would otherwise feed along the link at depth.
void retractBeforeEntry(std::vector<ToolpathPoint> &pass, const glm::dvec2 &start,
                        const PassRequest &request, const std::vector<polygon> *centres)
{
    if (pass.empty() || pass.back().kind != kCutMoveKind)
        return;
    const glm::dvec2 from(pass.back().x, pass.back().y);
    if (glm::distance(from, start) < 1e-9 || (centres && linkStaysInside(from, start, *centres)))
        return;
    appendPoint(pass, from.x, from.y, request.retractPlaneZ, kTravelMoveKind);
    appendPoint(pass, start.x, start.y, request.retractPlaneZ, kTravelMoveKind);
}

// The ramp onto the first point followed by the rest of the points as feeds. Without ramp
// moves the first point comes as a rapid, so the pass never feeds across from the previous
// ring to the second point.
void appendRamped(const polygon &ring, const PassRequest &request, std::vector<ToolpathPoint> &pass,
                  const std::vector<polygon> *centres)
{
    std::vector<ToolpathPoint> ramp = rampOnto(ring.points, request);
    if (ramp.empty())
        appendPoint(pass, ring.points[0].x, ring.points[0].y, request.passZ, kTravelMoveKind);
    else
        retractBeforeEntry(pass, ring.points[0], request, centres);
    pass.insert(pass.end(), ramp.begin(), ramp.end());
    for (std::size_t i = 1; i < ring.points.size(); ++i)
        appendPoint(pass, ring.points[i].x, ring.points[i].y, request.passZ, kCutMoveKind);
}

// objects: the box and triangle supports, or nullptr for a helper without any.
using ObjectSupports = std::vector<ObjectSupportFootprint>;

// The ring ramped into or entered by a rapid, then raised along itself over the box and
// triangle supports when there are any. centres: where a link to the ramp may stay at depth
// (null: nowhere).
void appendRing(const polygon &ring, const PassRequest &request, const ObjectSupports *objects,
                std::vector<ToolpathPoint> &pass, const std::vector<polygon> *centres)
{
    const std::size_t first = pass.size();
    if (request.useRamping)
        appendRamped(ring, request, pass, centres);
    else
        appendPassPoints(pass, ring.points, request.passZ);
    if (objects)
        raiseContourStretch(pass, first, ring.points, ring.closed, request.passZ, *objects);
}

std::vector<ToolpathPoint> contourPass(PathHelper &helper, const PathGenParams &params,
                                       const std::vector<polygon> &contours,
                                       const PassRequest &request, const ObjectSupports *objects)
{
    std::vector<polygon> own;
    const std::vector<polygon> &rings = passRings(contours, request, own);
    std::vector<ToolpathPoint> pass;
    for (const polygon &ring : rings) {
        if (ring.points.empty())
            continue;
        const bool helical = params.useHelix && ring.closed && rings.size() == 1;
        if (request.useRamping || !helical)
            appendRing(ring, request, objects, pass, nullptr);
        else if (objects)
            helicalContourTurns(params, ring, request, *objects, pass);
        else
            helicalContourLap(helper, params, ring, request, pass);
    }
    if (objects)
        insertFeedStarts(pass);
    else if (!pass.empty())
        pass = helper.splitAtSupports(std::move(pass), 0, 0);
    return pass;
}

std::vector<ToolpathPoint> clearingPass(const PathGenParams &params,
                                        const std::vector<polygon> &contours,
                                        const PassRequest &request, const ObjectSupports *objects)
{
    Polylines auxiliary;
    std::vector<polygon> rings =
        offsetRingSet(contours, request.contourOffset, request, &auxiliary);
    if (rings.size() >= 3 && (request.orderCode == 0 || request.orderCode == 1))
        chainNearestEntry(rings, request.keepDirection);
    std::vector<ToolpathPoint> pass;
    const bool helical = params.spiral && contours.size() == 1 && !request.useRamping &&
                         request.layerStep > 0.0f && !auxiliary.empty();
    if (helical) {
        pass = helicalClearingEntry(params, auxiliary, contours, request, objects != nullptr);
        // The helix ends where the first ring starts; every other ring is entered by a rapid,
        // since a feed between separate rings may cross what must stay uncut.
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const polygon &ring = rings[r];
            const std::size_t first = pass.size();
            for (std::size_t i = 0; i < ring.points.size(); ++i) {
                const bool rapid = i == 0 && (r > 0 || pass.empty());
                appendPoint(pass, ring.points[i].x, ring.points[i].y, request.passZ,
                            rapid ? kTravelMoveKind : kCutMoveKind);
            }
            if (objects)
                raiseContourStretch(pass, first, ring.points, ring.closed, request.passZ, *objects);
        }
    } else {
        for (const polygon &ring : rings) {
            if (!ring.points.empty())
                appendRing(ring, request, objects, pass, &rings);
        }
    }
    if (objects)
        insertFeedStarts(pass);
    return pass;
}

// rest, when given, receives what the boundary rings leave for the next tool.
std::vector<ToolpathPoint> fillPass(const PathHelper &helper, const std::vector<polygon> &contours,
                                    const PassRequest &request, const ObjectSupports *objects,
                                    Polylines *rest)
{
    // A level that keeps the rest makes its rings with it; the others take the levels' set.
    std::vector<polygon> own;
    const std::vector<polygon> *rings = &own;
    if (request.contourOffset != 0.0) {
        if (rest)
            own = offsetRingSet(contours, request.contourOffset, request, rest);
        else
            rings = &passRings(contours, request, own);
    }
    const std::vector<polygon> &offsetSet = *rings;
    const std::vector<polygon> &contourSet = request.contourOffset != 0.0 ? offsetSet : contours;
    ScanLines lines;
    if (request.fillStep > 0.0)
        lines = parallelFillLines(contourSet, request.fillAngle, request.fillStep);
    if (request.orderCode == 2)
        std::reverse(lines.begin(), lines.end());

    std::vector<ToolpathPoint> fill;
    if (!lines.empty()) {
        // The lines end on the offset rings, so their joins are tested against the region
        // the rings bound: a join that leaves it, even by a hair, would take the tool nearer
        // the contours than the offset.
        fill = request.contourOffset == 0.0 ? orderSegments(request.mode, lines, request.passZ)
                                            : linkScanLinesInside(lines, offsetSet, request.passZ);
    }
    std::vector<ToolpathPoint> pass;
    if (request.useRamping) {
        for (const Polyline &run : splitAtRapids(fill)) {
            std::vector<ToolpathPoint> ramp = rampOnto(run, request);
            if (ramp.empty())
                appendPoint(pass, run[0].x, run[0].y, request.passZ, kTravelMoveKind);
            else
                retractBeforeEntry(pass, run[0], request, &contourSet);
            pass.insert(pass.end(), ramp.begin(), ramp.end());
            for (std::size_t i = ramp.empty() ? 1 : 0; i < run.size(); ++i)
                appendPoint(pass, run[i].x, run[i].y, request.passZ, kCutMoveKind);
        }
    } else {
        pass = std::move(fill);
    }
    if (objects) {
        clearTrailingFields(pass);
        raiseFillStretches(pass, *objects);
    }

    for (polygon contour : contourSet) {
        if (contour.points.empty())
            continue;
        if (!request.keepDirection) {
            std::reverse(contour.points.begin(), contour.points.end());
            std::reverse(contour.edgeFlags.begin(), contour.edgeFlags.end());
        }
        appendRing(contour, request, objects, pass, &contourSet);
    }
    if (objects)
        insertFeedStarts(pass);
    else if (!pass.empty())
        pass = helper.splitAtSupports(std::move(pass), -1, 0);
    return pass;
}

// One pass appended to the helper's moves (and, for a contour pass, its G-code lines); nothing
// is appended when the request is refused or a step fails.
std::vector<ToolpathPoint> runPass(PathHelper &helper, const PathGenParams &params,
                                   const std::vector<polygon> &contours, const PassRequest &request,
                                   const ObjectSupports *objects)
{
    validatePassRequest(request);
    std::vector<ToolpathPoint> pass;
    if (request.mode == kContourPass) {
        pass = contourPass(helper, params, contours, request, objects);
        const std::vector<std::string> lines =
            gcodeMoveLines(pass, gcode::CutHeights{request.retractPlaneZ, 0.0});
        helper.gcodeLines.insert(helper.gcodeLines.end(), lines.begin(), lines.end());
    } else if (request.mode == kOffsetClearingPass) {
        pass = clearingPass(params, contours, request, objects);
    } else if (request.keepRest && request.contourOffset != 0.0) {
        Polylines rest;
        pass = fillPass(helper, contours, request, objects, &rest);
        helper.offsetPaths = std::move(rest);
    } else {
        pass = fillPass(helper, contours, request, objects, nullptr);
    }
    helper.appendPass(request, pass);
    return pass;
}

} // namespace

void PathHelper::appendPass(const PassRequest &request, const std::vector<ToolpathPoint> &pass)
{
    // A level whose entry starts above where the level before ended (a ramp's top) is reached
    // over the retract plane: the writer feeds a rising link straight along at depth. A
    // lower entry it reaches over the retract plane itself.
    if (!pass.empty() && pass.front().kind == kTravelMoveKind && !moves.empty() &&
        moves.back().kind == kCutMoveKind && pass.front().z > moves.back().z &&
        (pass.front().x != moves.back().x || pass.front().y != moves.back().y)) {
        const ToolpathPoint from = moves.back();
        appendPoint(moves, from.x, from.y, request.retractPlaneZ, kTravelMoveKind);
        appendPoint(moves, pass.front().x, pass.front().y, request.retractPlaneZ,
                    kTravelMoveKind);
    }
    moves.insert(moves.end(), pass.begin(), pass.end());
}

std::vector<ToolpathPoint> PathHelper::clearingPassMoves(const PathGenParams &params,
                                                         const std::vector<polygon> &contours,
                                                         const PassRequest &request) const
{
    checkClearingRequest(request);
    return clearingPassMoves(params, contours, request, collectObjectSupports());
}

void PathHelper::checkClearingRequest(const PassRequest &request)
{
    if (request.mode != kOffsetClearingPass)
        throw ToolpathError("clearing pass: the request is not an offset clearing");
    validatePassRequest(request);
}

std::vector<ToolpathPoint>
PathHelper::clearingPassMoves(const PathGenParams &params, const std::vector<polygon> &contours,
                              const PassRequest &request,
                              const std::vector<ObjectSupportFootprint> &objects)
{
    return clearingPass(params, contours, request, objects.empty() ? nullptr : &objects);
}

std::vector<polygon> passRingSet(const std::vector<polygon> &contours, const PassRequest &request)
{
    validatePassRequest(request);
    return offsetRingSet(contours, request.contourOffset, request, nullptr);
}

void validatePassRequest(const PassRequest &request)
{
    requirePassNumber(request.fillAngle, "fill angle");
    requirePassNumber(request.fillStep, "fill step");
    requirePassNumber(request.contourOffset, "contour offset");
    requirePassNumber(request.firstRunOffset, "first run offset");
    requirePassNumber(request.secondRadius, "second radius");
    requirePassNumber(request.rampDistance, "ramp distance");
    requirePassNumber(request.rampAngle, "ramp angle");
    requirePassNumber(request.rampEntryAngle, "ramp entry angle");
    requirePassNumber(request.rampZ, "ramp height");
    requirePassNumber(request.layerStep, "layer step");
    requirePassNumber(request.toolRadius, "tool radius");
    requirePassNumber(request.passZ, "pass depth");
    requirePassNumber(request.retractPlaneZ, "retract plane");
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
            f.width = box->size.y;
            f.topZ = box->topZ;
            f.bottomZ = box->bottomZ;
            f.shape = kBoxFootprint;
        } else if (const auto *tri = dynamic_cast<const TriangleSupport *>(support.get())) {
            f.length = tri->size.x;
            f.width = tri->size.y;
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
    return runPass(*this, params, contours, request, nullptr);
}

std::vector<ToolpathPoint> PathHelper::processPassWithSupports(const PathGenParams &params,
                                                               const std::vector<polygon> &contours,
                                                               const PassRequest &request)
{
    // Refuses unknown support kinds before anything is emitted.
    const ObjectSupports objects = collectObjectSupports();
    if (objects.empty())
        return processPass(params, contours, request);
    return runPass(*this, params, contours, request, &objects);
}

} // namespace toolpath
