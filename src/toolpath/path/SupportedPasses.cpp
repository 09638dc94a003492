// The one-layer pass generators of PathHelper: line fill, offset ring and profile passes of a
// contour set, in the plain, checked and relief forms, and the hatch linkers they use.

#include "FillLines.h"
#include "OffsetRingWorkers.h"
#include "internal/PassRamps.h"
#include "PassRequest.h"
#include "PathHelper.h"
#include "PointClosures.h"
#include "internal/RasterBlocks.h"
#include "RingOrder.h"
#include "ScanLineLinking.h"

#include "../ToolpathError.h"

#include <gcode/text/GCodeLineWriter.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace toolpath {

namespace {

// Turns one layer's contours into tool moves at a single depth, as contour-parallel rings, profile
// passes or a hatch, and keeps a copy in the PathHelper. Each public generator picks a form and
// calls generateLayer, which validates first, builds the moves by mode, splits profile and fill
// moves at the helper's supports, and then appends to the helper's moves. The form decides which
// offsetting routine, linker and cutting direction apply. PassEmitter writes the entries and
// feeds, while the helper carries state between calls: offsetPaths is replaced by ring clearing,
// and moves and gcodeLines grow with each layer.
enum class PassForm
{
    Plain,
    // Differs from Plain in two places: rings are turned round unless keepDirection is set, and a
    // fill with a nonzero contour offset takes its boundary at kCheckedBoundaryOffset. Profile
    // passes come out the same as Plain.
    Checked,
    Relief,
    // Also hands back the fill lines and the region, so both output pointers must be set when a
    // fill runs in this form.
    ReliefWithOutline,
};

bool isRelief(PassForm form)
{
    return form == PassForm::Relief || form == PassForm::ReliefWithOutline;
}

// The checked form takes its boundary on the contours themselves, whatever the contour
// offset.
constexpr double kCheckedBoundaryOffset = 1e-7;
// Most rings of one clearing; any region runs out of rings long before.
constexpr int kClearingRingCount = 100000;

// Runs before any moves are built, so a rejected request leaves the helper's moves and G-code
// lines as they were. The fill step test is written as a negated comparison so that NaN is refused
// too; a profile pass doesn't use the step and may carry any value there.
void validateLayer(const std::vector<polygon> &contours, const PassRequest &request)
{
    validatePassRequest(request);
    // Lines and rings are stepped by fillStep: zero or below would never end.
    if (request.mode != kContourPass && !(request.fillStep > 0.0))
        throw ToolpathError("pass request: fill step " + std::to_string(request.fillStep) +
                            " is not above 0");
    for (const polygon &contour : contours) {
        for (const glm::dvec2 &p : contour.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                throw ToolpathError("pass request: a contour point is not a finite number");
        }
    }
}

// The stretches of a contour that are cut as passes of their own: a piece starts at each
// point flagged 1. Pieces of one region contour lie apart, and a feed between them would cut
// whatever lies in the gap.
Polylines contourPieces(const polygon &contour)
{
    Polylines pieces;
    for (std::size_t i = 0; i < contour.points.size(); ++i) {
        // The first point opens a piece whether flagged or not, and a flag list shorter than the
        // points counts as unflagged for the rest. Five points with flags 1, 0, 0, 1, 0 give one
        // piece of three points and one of two.
        if (pieces.empty() || (i < contour.edgeFlags.size() && contour.edgeFlags[i] == 1))
            pieces.emplace_back();
        pieces.back().push_back(contour.points[i]);
    }
    return pieces;
}

// One region contour of several: their points one after another, each contour's first point
// flagged 1; contours without points are skipped.
polygon regionContour(const std::vector<polygon> &contours)
{
    polygon region;
    for (const polygon &contour : contours) {
        if (!contour.points.empty())
            region.appendPoints(contour.points, false);
    }
    region.updateBounds(true);
    region.closed = !region.points.empty();
    return region;
}

// Emits passes at the request's depth: each entered by the ramp onto its first point, or by
// a rapid to it when there is no ramp, then fed along.
class PassEmitter
{
public:
    // Both arguments are held by reference, so the request and the output vector must outlive the
    // emitter.
    PassEmitter(const PassRequest &request, std::vector<ToolpathPoint> &out)
        : m_request(request), m_out(out)
    {
    }

    void pass(const Polyline &points)
    {
        // enter reads the first point without a check, so an empty pass has to stop here.
        if (points.empty())
            return;
        enter(points);
        // Starts at the second point because the entry has already brought the tool to the first.
        for (std::size_t i = 1; i < points.size(); ++i)
            feed(points[i]);
    }

    // Every piece of the contour as a pass; reverse turns the whole contour round, close
    // brings each piece back to its start.
    void contour(const polygon &contour, bool reverse, bool close)
    {
        // Pieces are cut apart before any turning, since a flag marks where a piece starts and
        // would sit at its end once the points were reversed. Turning then reverses both levels:
        // pieces A B and C D E become E D C and B A.
        Polylines pieces = contourPieces(contour);
        if (reverse) {
            std::reverse(pieces.begin(), pieces.end());
            for (Polyline &piece : pieces)
                std::reverse(piece.begin(), piece.end());
        }
        for (Polyline &piece : pieces) {
            // The comparison is exact, so a piece that already repeats its first point gets no
            // second copy, while one that ends a hair away gains a short closing feed. A single
            // point is left alone.
            if (close && piece.size() > 1 &&
                (piece.back().x != piece.front().x || piece.back().y != piece.front().y))
                piece.push_back(piece.front());
            pass(piece);
        }
    }

    // The linked fill moves with every run between rapids entered by its ramp; the run's
    // first point is fed again after the ramp.
    void rampedRuns(const std::vector<ToolpathPoint> &moves)
    {
        // Runs carry only XY, so the heights of the incoming moves are dropped and each run is fed
        // at the request's depth.
        for (const Polyline &run : splitAtRapids(moves)) {
            enter(run);
            for (const glm::dvec2 &p : run)
                feed(p);
        }
    }

    // Copies the moves with their own heights and kinds; passZ is not applied here.
    void moves(const std::vector<ToolpathPoint> &moves)
    {
        m_out.insert(m_out.end(), moves.begin(), moves.end());
    }

private:
    void enter(const Polyline &points)
    {
        // An empty ramp is not an error: the pass then falls back to the rapid below, exactly as
        // if ramping were off.
        if (m_request.useRamping) {
            const std::vector<ToolpathPoint> ramp = generateRampPoints(points, m_request);
            if (!ramp.empty()) {
                moves(ramp);
                return;
            }
        }
        appendPoint(m_out, points[0].x, points[0].y, m_request.passZ, kTravelMoveKind);
    }

    void feed(const glm::dvec2 &p) { appendPoint(m_out, p.x, p.y, m_request.passZ, kCutMoveKind); }

    const PassRequest &m_request;
    std::vector<ToolpathPoint> &m_out;
};

// Clears a region with successive offset rings. On the helper's first run with an allowance set,
// the region is first offset once by that allowance and the rings are then made inside each
// resulting part separately. These moves don't go through splitAtSupports.
std::vector<ToolpathPoint> ringPasses(PathHelper &helper, PassForm form,
                                      const std::vector<polygon> &contours,
                                      const PassRequest &request, polygon *outline)
{
    RingOffsetSettings settings = singleRingSettings(request, request.contourOffset);
    // The count is only a ceiling; ring spacing is the fill step with its sign turned.
    settings.ringCount = kClearingRingCount;
    settings.ringSpacing = -request.fillStep;
    std::vector<polygon> rings;
    if (request.firstRunOffset != 0.0 && helper.firstRun) {
        RingOffsetSettings pre = singleRingSettings(request, request.firstRunOffset);
        pre.secondRadius = 0.0;
        // The allowance can part a region where it is narrow: each part is cleared on its own,
        // and what each leaves for the next tool is kept, not just the last part's.
        Polylines left;
        eachPartSideBySide(helper.offsetRings(contours, pre, request.orderCode),
                           [&](const std::vector<polygon> &part) {
                               const std::vector<polygon> more =
                                   helper.offsetRings(part, settings, request.orderCode);
                               // The leftovers in offsetPaths are moved out after each part,
                               // before the next offsetRings call works on the same member.
                               rings.insert(rings.end(), more.begin(), more.end());
                               left.insert(left.end(),
                                           std::make_move_iterator(helper.offsetPaths.begin()),
                                           std::make_move_iterator(helper.offsetPaths.end()));
                           });
        helper.offsetPaths = std::move(left);
    } else {
        rings = helper.offsetRings(contours, settings, request.orderCode);
    }
    // Empty rings go before the chaining and before the outline is taken, so the outline is the
    // first ring that has points.
    rings.erase(std::remove_if(rings.begin(), rings.end(),
                               [](const polygon &ring) { return ring.points.empty(); }),
                rings.end());
    // Only order codes 0 and 1 are rearranged; any other code keeps the order offsetRings
    // returned. Chaining comes before the outline copy, so the outline is the ring cut first.
    if (request.orderCode == 0 || request.orderCode == 1)
        chainNearestEntry(rings, request.keepDirection);
    if (outline && !rings.empty())
        *outline = rings.front();
    std::vector<ToolpathPoint> out;
    PassEmitter emit(request, out);
    const bool reverse = form != PassForm::Plain && !request.keepDirection;
    for (const polygon &ring : rings)
        emit.contour(ring, reverse, false);
    return out;
}

std::vector<ToolpathPoint> profilePasses(PathHelper &helper, PassForm form,
                                         const std::vector<polygon> &contours,
                                         const PassRequest &request, polygon *outline)
{
    const RingOffsetSettings settings = singleRingSettings(request, request.contourOffset);
    std::vector<polygon> passes;
    // Plain and checked profiles go through the flagged offset even at offset zero, whereas a
    // relief profile at zero uses the contours untouched.
    if (!isRelief(form))
        passes = helper.offsetFlaggedRings(contours, settings);
    else if (request.contourOffset == 0.0)
        passes = contours;
    else
        passes = helper.offsetRings(contours, settings, request.orderCode);
    if (outline && !passes.empty())
        *outline = passes.front();

    const bool reverse = isRelief(form) && !request.keepDirection;
    // At offset zero a plain or checked profile ends at its last point, so an open contour is not
    // joined back to its start.
    const bool close = isRelief(form) || request.contourOffset != 0.0;
    std::vector<ToolpathPoint> out;
    PassEmitter emit(request, out);
    for (const polygon &pass : passes)
        emit.contour(pass, reverse, close);
    return out;
}

// Each fill line walked whole, alternately forwards and backwards, as feeds at z 0.
std::vector<ToolpathPoint> walkFillLines(const ScanLines &lines)
{
    // Three lines A B, C D and E F come out as A B D C E F. With no rapid among them, the step
    // from one line to the next is a feed as well.
    std::vector<ToolpathPoint> out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const ScanLine &line = lines[k];
        for (std::size_t i = 0; i < line.size(); ++i) {
            const glm::dvec2 &p = k % 2 == 0 ? line[i] : line[line.size() - 1 - i];
            appendPoint(out, p.x, p.y, 0.0, kCutMoveKind);
        }
    }
    return out;
}

// Cuts the hatch first and the boundary contours after it. A zero contour offset means the hatch
// is cut from the contours themselves; otherwise it is cut from an offset boundary, and the
// linking depends on that boundary.
std::vector<ToolpathPoint> fillPasses(PathHelper &helper, PassForm form,
                                      const std::vector<polygon> &contours,
                                      const PassRequest &request, Polylines *polylines,
                                      polygon *outline)
{
    const bool boundaryAware = request.contourOffset != 0.0;
    std::vector<polygon> boundary;
    ScanLines lines;
    ScanLineEdges edgeIds;
    polygon region;
    if (!boundaryAware) {
        lines = parallelFillLines(contours, request.fillAngle, request.fillStep);
        region = regionContour(contours);
    } else if (isRelief(form)) {
        boundary = helper.offsetRings(contours, singleRingSettings(request, request.contourOffset),
                                      request.orderCode);
        // The parts are merged into one contour before the lines are made, because the edge ids
        // refer to this region and the relief linker needs the same one.
        region = regionContour(boundary);
        lines = parallelFillLinesWithEdges(region, request.fillAngle, request.fillStep, edgeIds);
    } else {
        const double boundaryOffset =
            form == PassForm::Checked ? kCheckedBoundaryOffset : request.contourOffset;
        boundary = helper.offsetRings(contours, singleRingSettings(request, boundaryOffset),
                                      request.orderCode);
        lines = parallelFillLines(boundary, request.fillAngle, request.fillStep);
    }
    // Copied before the order is reversed below, so the caller gets the lines in their generated
    // order whatever the order code, and gets both outputs even when there are no lines.
    if (form == PassForm::ReliefWithOutline) {
        *outline = region;
        *polylines = lines;
    }
    if (request.orderCode == 2) {
        std::reverse(lines.begin(), lines.end());
        // Edge ids run parallel to the lines and must be reversed with them, or each line would be
        // linked along another line's edges.
        std::reverse(edgeIds.begin(), edgeIds.end());
    }
    // Without lines a relief fill yields nothing at all, while the plain and checked forms go on
    // to cut the boundary alone.
    if (isRelief(form) && lines.empty())
        return {};

    std::vector<ToolpathPoint> hatch;
    if (!lines.empty()) {
        if (!boundaryAware)
            hatch = orderSegments(request.mode, lines, request.passZ);
        else if (form == PassForm::Relief)
            hatch = PathHelper::linkReliefHatchSegments(lines, edgeIds, region, request.fillStep,
                                                        request.passZ);
        else if (form == PassForm::ReliefWithOutline)
            hatch = walkFillLines(lines);
        else
            hatch = linkScanLinesInside(lines, boundary, request.passZ);
    }
    std::vector<ToolpathPoint> out;
    PassEmitter emit(request, out);
    // The relief form's one-way and zig-zag fills keep their own entries.
    if (request.useRamping && !(isRelief(form) && !boundaryAware))
        emit.rampedRuns(hatch);
    else
        emit.moves(hatch);
    // Boundary passes are turned round in every form unless keepDirection is set, and they are not
    // closed here.
    for (const polygon &contour : boundaryAware ? boundary : contours)
        emit.contour(contour, !request.keepDirection, false);
    return out;
}

std::vector<ToolpathPoint> generateLayer(PathHelper &helper, PassForm form,
                                         const std::vector<polygon> &contours,
                                         const PassRequest &request, Polylines *polylines,
                                         polygon *outline)
{
    validateLayer(contours, request);
    std::vector<ToolpathPoint> out;
    if (request.mode == kOffsetClearingPass) {
        out = ringPasses(helper, form, contours, request, outline);
    } else {
        out = request.mode == kContourPass
                  ? profilePasses(helper, form, contours, request, outline)
                  : fillPasses(helper, form, contours, request, polylines, outline);
        // A negative stretch mode selects the supports' bridgeStretch instead of raisedStretch.
        // The 0 starts the count of turns that splitAtSupports allows for a stretch running over
        // the path's start.
        if (!out.empty())
            out = helper.splitAtSupports(std::move(out), -1, 0);
    }
    if (request.mode == kContourPass && !out.empty()) {
        gcode::GCodeLineWriter writer(gcode::CutHeights{request.retractPlaneZ, 0.0});
        // Written after the split, so the text includes the support stretches; the writer is told
        // which move is first and which is last.
        for (std::size_t i = 0; i < out.size(); ++i)
            writer.appendMove(out[i], i == 0, i + 1 == out.size());
        helper.gcodeLines.insert(helper.gcodeLines.end(), writer.lines().begin(),
                                 writer.lines().end());
    }
    helper.moves.insert(helper.moves.end(), out.begin(), out.end());
    if (polylines && (request.mode == kOffsetClearingPass || request.mode == kContourPass)) {
        Polyline all;
        all.reserve(helper.moves.size());
        // Built from all moves the helper holds, not only this layer's: with 40 moves from earlier
        // calls and 10 new ones, the polyline has 50 points while the returned vector has 10. Fill
        // mode skips this and keeps the lines stored by fillPasses.
        for (const ToolpathPoint &m : helper.moves)
            all.emplace_back(m.x, m.y);
        polylines->clear();
        polylines->push_back(std::move(all));
    }
    return out;
}

} // namespace

// Describes one offset with no stepping; ringPasses starts from it and overrides the count and
// spacing when it needs many rings.
RingOffsetSettings singleRingSettings(const PassRequest &request, double firstOffset)
{
    RingOffsetSettings settings;
    settings.ringCount = 1;
    settings.ringSpacing = 0.0;
    settings.firstOffset = firstOffset;
    settings.secondRadius = request.secondRadius;
    settings.keepDirection = request.keepDirection;
    return settings;
}

std::vector<ToolpathPoint> PathHelper::generateSupportedPaths(const std::vector<polygon> &contours,
                                                              const PassRequest &request)
{
    return generateLayer(*this, PassForm::Plain, contours, request, nullptr, nullptr);
}

std::vector<ToolpathPoint>
PathHelper::generateSupportedPathsChecked(const std::vector<polygon> &contours,
                                          const PassRequest &request)
{
    return generateLayer(*this, PassForm::Checked, contours, request, nullptr, nullptr);
}

std::vector<ToolpathPoint> PathHelper::generateReliefPasses(const std::vector<polygon> &contours,
                                                            const PassRequest &request)
{
    return generateLayer(*this, PassForm::Relief, contours, request, nullptr, nullptr);
}

// For rings and profiles the outline is assigned only when at least one ring or pass results, so
// otherwise the caller's old value stays. A fill always overwrites it.
std::vector<ToolpathPoint>
PathHelper::generateReliefPassesWithOutline(Polylines &polylines, polygon &outline,
                                            const std::vector<polygon> &contours,
                                            const PassRequest &request)
{
    return generateLayer(*this, PassForm::ReliefWithOutline, contours, request, &polylines,
                         &outline);
}

std::vector<ToolpathPoint>
PathHelper::linkReliefHatchSegments(const Polylines &lines,
                                    const std::vector<std::vector<std::int32_t>> &edgeIds,
                                    const polygon &region, double spacing, double passZ)
{
    // Lines and edge ids must match entry for entry, and the ids must come from this same region.
    return linkScanLinesAlongBoundary(lines, edgeIds, region, spacing, passZ);
}

} // namespace toolpath
