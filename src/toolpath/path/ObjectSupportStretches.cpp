/*
 * Cuts move lists into stretches, passes them with the support footprints to the profile functions
 * and puts the returned points back in place. A contour is raised along a reference lap built from
 * its outline, while fills and turns are described by index ranges into their own list.
 */
#include "internal/ObjectSupportStretches.h"

#include "SupportProfiles.h"

#include <cmath>
#include <iterator>

namespace toolpath {

namespace {

// Both indices are inclusive, so callers pass the last point's index and need at least one point.
PassRange rangeOf(std::size_t first, std::size_t last, bool cyclic)
{
    PassRange range;
    range.first = static_cast<std::int32_t>(first);
    range.last = static_cast<std::int32_t>(last);
    range.cyclic = cyclic;
    return range;
}

} // namespace

void raiseContourStretch(std::vector<ToolpathPoint> &pass, std::size_t first,
                         const std::vector<glm::dvec2> &contour, bool closed, double passZ,
                         const std::vector<ObjectSupportFootprint> &footprints)
{
    if (first < pass.size() && closed && contour.size() >= 2) {
        const ToolpathPoint &last = pass.back();
        const glm::dvec2 &start = contour.front();
        // Written as a negated "within tolerance", so a NaN coordinate counts as not meeting and
        // the closing point is added. That point stays in the pass even if nothing is raised
        // afterwards.
        if (!(std::fabs(last.x - start.x) <= 1e-12 && std::fabs(last.y - start.y) <= 1e-12 &&
              std::fabs(last.z - passZ) <= 1e-9))
            pass.push_back(toolpathPoint(start.x, start.y, passZ, kCutMoveKind));
    }
    if (pass.size() <= first + 1)
        return;
    std::vector<ToolpathPoint> lap;
    lap.reserve(contour.size() + 1);
    for (const glm::dvec2 &p : contour)
        lap.push_back(toolpathPoint(p.x, p.y, passZ, kCutMoveKind));
    // The outline may or may not repeat its first point; the lap gets a closing point only when
    // its ends do not already meet.
    if (closed && lap.size() > 1 && !passEndsMeet(lap.front(), lap.back()))
        lap.push_back(lap.front());
    // Taken after the closing point is appended, since growing the pass could invalidate the
    // iterator.
    const auto from = pass.begin() + static_cast<std::ptrdiff_t>(first);
    const std::vector<ToolpathPoint> stretch(from, pass.end());
    SupportProfileResult raised = applySupportProfilesAlongContour(stretch, footprints, lap, closed);
    if (!raised.bChanged)
        return;
    pass.erase(from, pass.end());
    pass.insert(pass.end(), std::make_move_iterator(raised.lstVertices.begin()),
                std::make_move_iterator(raised.lstVertices.end()));
}

void raiseFillStretches(std::vector<ToolpathPoint> &moves,
                        const std::vector<ObjectSupportFootprint> &footprints)
{
    // Ranges are gathered first and applied in one call, so their indices all refer to the
    // unchanged list.
    std::vector<PassRange> ranges;
    for (std::size_t a = 0; a < moves.size();) {
        std::size_t end = a + 1;
        // A stretch starts at any move and takes in the cuts after it. Non-cut, cut, cut, non-cut,
        // cut gives the ranges 0 to 2 and 3 to 4; a lone point gives none.
        while (end < moves.size() && moves[end].kind == kCutMoveKind)
            ++end;
        if (end - a >= 2)
            ranges.push_back(rangeOf(a, end - 1, passEndsMeet(moves[a], moves[end - 1])));
        a = end;
    }
    SupportProfileResult raised = applySupportProfiles(moves, footprints, ranges);
    if (raised.bChanged)
        moves = std::move(raised.lstVertices);
}

void appendRaisedTurn(std::vector<ToolpathPoint> &pass, const std::vector<ToolpathPoint> &turn,
                      const std::vector<ObjectSupportFootprint> &footprints)
{
    if (turn.size() < 2) {
        pass.insert(pass.end(), turn.begin(), turn.end());
        return;
    }
    // The turn is treated as cyclic without checking that its ends meet.
    const std::vector<PassRange> whole{rangeOf(0, turn.size() - 1, true)};
    SupportProfileResult raised = applySupportProfiles(turn, footprints, whole);
    // Appended without looking at bChanged, so this relies on lstVertices holding the whole turn
    // even when nothing was raised.
    pass.insert(pass.end(), std::make_move_iterator(raised.lstVertices.begin()),
                std::make_move_iterator(raised.lstVertices.end()));
}

} // namespace toolpath
