// The per-contour passes of PathHelper: drill points, profiles, fitted offset rings that keep
// their arcs, and line fills of single contours; and the conversion between contours and
// line-and-arc paths the arc-keeping offsets work on.

#include "PathHelper.h"

#include "ContourSet.h"
#include "FillLines.h"
#include "OffsetRingWorkers.h"
#include "PassRequest.h"
#include "PointClosures.h"
#include "internal/RasterBlocks.h"
#include "internal/RingFitting.h"

#include "../ToolpathError.h"
#include "../core/internal/PolylinePoints.h"

#include <gcode/text/GCodeLineWriter.h>
#include <geometry/Box3.h>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

// Bounds the rings of one fitted ring set, whatever its spacing.
constexpr int kMostFittedRings = 1000;

// A NaN or infinite coordinate would run on into the offsets, the fills and the written lines, so
// it is refused before anything is appended.
void requireFinitePoints(const polygon &contour)
{
    for (const glm::dvec2 &p : contour.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw ToolpathError("contour passes: a contour point is not finite");
}

// Every mode but these three counts as a fill, the same split that the last branch of
// contourPasses relies on once drill points are dealt with.
bool isFillMode(std::int32_t mode)
{
    return mode != kOffsetClearingPass && mode != kContourPass && mode != kDrillPointPass;
}

// Everything a pass of the request needs before anything is generated, so that a refused
// request or contour leaves the helper as it was.
void checkContourRequest(const PassRequest &request)
{
    validatePassRequest(request);
    // Only a zero spacing is refused for rings, not a negative one: contourPasses takes the
    // absolute value, so -2 and 2 give the same rings.
    if (request.mode == kOffsetClearingPass && request.fillStep == 0.0)
        throw ToolpathError("contour passes: the ring spacing is 0");
    // The negated test refuses NaN along with zero and negative spacings.
    if (isFillMode(request.mode) && !(request.fillStep > 0.0))
        throw ToolpathError("contour passes: the fill line spacing is not above 0");
}

// An empty contour is an error only for a contour pass; the other modes let it through.
void checkContour(const polygon &contour, const PassRequest &request)
{
    requireFinitePoints(contour);
    if (request.mode == kContourPass && contour.points.empty())
        throw ToolpathError("no valid points");
}

// The points as one pass: a rapid to the first, feeds to the rest, and with close a feed back
// to the first when the last differs from it.
void appendContourPass(const std::vector<glm::dvec2> &points, double z, bool close,
                       std::vector<ToolpathPoint> &pass)
{
    appendPassPoints(pass, points, z);
    if (close && points.size() > 1 &&
        (points.back().x != points.front().x || points.back().y != points.front().y))
        appendPoint(pass, points.front().x, points.front().y, z, kCutMoveKind);
}

std::vector<std::string> moveLines(const std::vector<ToolpathPoint> &moves, double travelHeight)
{
    return gcodeMoveLines(moves, gcode::CutHeights{travelHeight, 0.0});
}

// Same positions (PathMove's ==) and kinds, move by move.
bool sameMoves(const std::vector<ToolpathPoint> &a, const std::vector<ToolpathPoint> &b)
{
    // This form of std::equal compares the lengths too, so a split that added or dropped moves
    // counts as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ToolpathPoint &p, const ToolpathPoint &q) {
                          return p == q && p.kind == q.kind;
                      });
}

} // namespace

// Makes a closed path of straight edges that has no positive signed area, so an offset's sign
// means the same side for every contour. The square (0, 0), (10, 0), (10, 10), (0, 10), (0, 0)
// loses its repeated last point, has area +100 and is reversed. An open contour is closed as well.
cavc::Path3d PathHelper::toBulgePath(const polygon &contour)
{
    cavc::Path3d path;
    std::size_t n = contour.points.size();
    if (n > 1 && contour.points.back() == contour.points.front())
        --n;
    for (std::size_t i = 0; i < n; ++i)
        path.addVertex(contour.points[i].x, contour.points[i].y, 0.0);
    path.closed = true;
    if (path.size() > 1 && path.signedArea() > 0.0)
        path.reverse();
    return path;
}

polygon PathHelper::contourFromBulgePath(const cavc::Path3d &path)
{
    return polygon(cavc::toPoints(path));
}

// The offsetting is done on the bulge path and each ring is turned back into points only at the
// end. The signs of step and firstOffset rely on the winding that toBulgePath sets.
std::vector<polygon> PathHelper::arcOffsetRings(const polygon &contour, double step,
                                                double firstOffset, int maxRings)
{
    std::vector<cavc::Path3d> paths;
    islandOffsetRings(toBulgePath(contour), maxRings, step, firstOffset, paths);
    std::vector<polygon> rings;
    rings.reserve(paths.size());
    for (const cavc::Path3d &path : paths)
        rings.push_back(contourFromBulgePath(path));
    return rings;
}

// Checks first, then collects the pass in a local list, sends it through splitAtSupports and
// appends it to moves last. Returns the moves of this call alone. The G-code lines are appended
// before the moves, so a failure in between could leave one list ahead of the other;
// contoursForKindAt restores both for that reason.
std::vector<ToolpathPoint> PathHelper::contourPasses(const polygon &contour,
                                                     const PassRequest &request)
{
    checkContourRequest(request);
    checkContour(contour, request);
    std::vector<ToolpathPoint> pass;
    if (request.mode == kOffsetClearingPass) {
        // Both distances are made negative whatever sign the request has: a fillStep of 2 with a
        // contourOffset of 0.5 gives a first offset of -0.5 and a step of -2.
        const std::vector<polygon> rings =
            arcOffsetRings(contour, -std::fabs(request.fillStep), -std::fabs(request.contourOffset),
                           kMostFittedRings);
        const std::vector<ContourSet> fitted =
            fitRingsInParallel(rings, gcode::CutHeights{request.retractPlaneZ, request.passZ});
        for (const ContourSet &set : fitted)
            pass.insert(pass.end(), set.moves.begin(), set.moves.end());
        // pass is not moved from here, because it is compared with the result below.
        std::vector<ToolpathPoint> split = splitAtSupports(pass, -1, 0);
        // The fitted lines keep the arcs as G2/G3; only where a support reshapes the rings do
        // the lines follow the reshaped moves instead.
        if (sameMoves(split, pass)) {
            for (const ContourSet &set : fitted)
                gcodeLines.insert(gcodeLines.end(), set.gcodeLines.begin(), set.gcodeLines.end());
        } else {
            const std::vector<std::string> lines = moveLines(split, request.retractPlaneZ);
            gcodeLines.insert(gcodeLines.end(), lines.begin(), lines.end());
        }
        pass = std::move(split);
    } else if (request.mode == kContourPass) {
        if (request.contourOffset != 0.0) {
            // A single ring needs no spacing, hence the step of 0. The offset keeps the sign of
            // the request, unlike in the clearing mode.
            for (const polygon &ring : arcOffsetRings(contour, 0.0, request.contourOffset, 1))
                appendContourPass(ring.points, request.passZ, true, pass);
        } else {
            appendContourPass(contour.points, request.passZ, true, pass);
        }
        pass = splitAtSupports(std::move(pass), -1, 0);
        const std::vector<std::string> lines = moveLines(pass, request.retractPlaneZ);
        gcodeLines.insert(gcodeLines.end(), lines.begin(), lines.end());
    } else {
        // Without an offset the contour itself is filled. The rings are hatched one at a time, so
        // a ring lying inside another is not left out of the outer one's fill.
        const std::vector<polygon> rings =
            request.contourOffset != 0.0 ? arcOffsetRings(contour, 0.0, request.contourOffset, 1)
                                         : std::vector<polygon>{contour};
        for (const polygon &ring : rings) {
            const ScanLines lines = parallelFillLines({ring}, request.fillAngle, request.fillStep);
            // A ring that yields no fill line gets no outline either.
            if (lines.empty())
                continue;
            const std::vector<ToolpathPoint> hatch =
                orderSegments(request.mode, lines, request.passZ);
            pass.insert(pass.end(), hatch.begin(), hatch.end());
            // The outline follows the hatch and is not closed here: it ends at the ring's last
            // point.
            appendContourPass(ring.points, request.passZ, false, pass);
        }
        pass = splitAtSupports(std::move(pass), -1, 0);
    }
    moves.insert(moves.end(), pass.begin(), pass.end());
    return pass;
}

// Checks every contour before the first is generated, so a bad last contour costs no work on the
// ones before it. Returns the whole moves list, including what earlier calls left there, not only
// the moves added now.
std::vector<ToolpathPoint> PathHelper::contoursForKindAt(const std::vector<polygon> &contours,
                                                         const glm::vec2 &centre,
                                                         const PassRequest &request)
{
    checkContourRequest(request);
    for (const polygon &contour : contours)
        checkContour(contour, request);
    // A drill pass adds one point at centre, however many contours there are, and no G-code line.
    // A fillStep of 0 makes it a rapid, any other value a cut.
    if (request.mode == kDrillPointPass) {
        appendPoint(moves, double(centre.x), double(centre.y), request.passZ,
                    request.fillStep == 0.0 ? kTravelMoveKind : kCutMoveKind);
        return moves;
    }
    // A contour refused half way leaves the helper as it was, like a refused request.
    const std::size_t movesBefore = moves.size();
    const std::size_t linesBefore = gcodeLines.size();
    try {
        for (const polygon &contour : contours)
            contourPasses(contour, request);
    } catch (...) {
        // Cutting both lists back to their old lengths is enough because contourPasses inserts at
        // their ends; moves and lines from before the call stay untouched.
        moves.resize(movesBefore);
        gcodeLines.resize(linesBefore);
        throw;
    }
    return moves;
}

std::vector<ToolpathPoint> PathHelper::contoursForKind(const std::vector<polygon> &contours,
                                                       const PassRequest &request)
{
    // The centre is that of the bounding box, not of the enclosed area: x from 0 to 10 and y from
    // 0 to 4 give (5, 2). Only the drill mode uses it, and it has float precision.
    Box3 box;
    for (const polygon &contour : contours)
        for (const glm::dvec2 &p : contour.points)
            box.expandByPoint(glm::vec3(float(p.x), float(p.y), float(request.passZ)));
    const glm::vec3 centre = box.center();
    return contoursForKindAt(contours, glm::vec2(centre.x, centre.y), request);
}

std::vector<ToolpathPoint> PathHelper::generateProfilePasses(const std::vector<polygon> &contours,
                                                             const PassRequest &request)
{
    // Another mode is not an error here: it gives an empty result, even when the rest of the
    // request would not pass validation.
    if (request.mode != kContourPass)
        return {};
    validatePassRequest(request);
    // Only finiteness is checked, so an empty contour is let through here, while contourPasses
    // refuses it for the same mode.
    for (const polygon &contour : contours)
        requireFinitePoints(contour);
    std::vector<ToolpathPoint> pass;
    // The points come in by value because they may be reversed in place; the caller's contour
    // keeps its order.
    auto appendTurned = [&](std::vector<glm::dvec2> points, bool close) {
        if (!request.keepDirection)
            std::reverse(points.begin(), points.end());
        appendContourPass(points, request.passZ, close, pass);
    };
    if (request.contourOffset != 0.0) {
        RingOffsetSettings settings;
        settings.ringCount = 1;
        settings.ringSpacing = 0.0;
        settings.firstOffset = request.contourOffset;
        settings.secondRadius = request.secondRadius;
        settings.keepDirection = request.keepDirection;
        for (const polygon &ring : offsetRings(contours, settings, request.orderCode))
            appendTurned(ring.points, true);
    } else {
        // Contours taken as they are stay open unless their last point repeats the first, while
        // the offset rings above get a feed back to their start.
        for (const polygon &contour : contours)
            appendTurned(contour.points, false);
    }
    pass = splitAtSupports(std::move(pass), -1, 0);
    const std::vector<std::string> lines = moveLines(pass, request.retractPlaneZ);
    gcodeLines.insert(gcodeLines.end(), lines.begin(), lines.end());
    moves.insert(moves.end(), pass.begin(), pass.end());
    return pass;
}

} // namespace toolpath
