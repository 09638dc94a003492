#pragma once

// Offsetting of line-and-arc polylines by a signed distance: positive moves a path to the left
// of its direction of travel (inward for a counter-clockwise loop). The raw offset joins the
// moved segments; slicing cuts it where it crosses itself or comes closer to the input than
// the distance; stitching chains the kept pieces into the result.

#include "PackedBoxIndex.h"
#include "Polyline.h"

#include <limits>
#include <vector>

namespace cavc {

struct OffsetSegment
{
    PolylineVertex<double> start;
    PolylineVertex<double> end;
    Vector2<double> inputCorner{0.0};
    bool collapsedArc = false;
};

struct OffsetSlice
{
    static constexpr std::size_t kWholeCurve = std::numeric_limits<std::size_t>::max();

    std::size_t intrStartIndex = kWholeCurve;
    Path3d pline; // always open

    OffsetSlice() = default;
    OffsetSlice(std::size_t startIndex, Path3d &&slice)
        : intrStartIndex(startIndex), pline(std::move(slice))
    {
    }
};

// The trimmed offset: every returned polyline keeps at least |distance| - 1e-4 from pline.
std::vector<Path3d> offsetPolyline(const Path3d &pline, double distance,
                                   bool hasSelfIntersects = false);
// The joined, untrimmed offset curve; closed exactly when the input is.
Path3d rawOffsetPolyline(const Path3d &pline, double distance);
std::vector<OffsetSegment> untrimmedOffsetSegments(const Path3d &pline, double distance);

// Valid pieces of the raw offset of a closed input without self-crossings.
std::vector<OffsetSlice> sliceClosedOffset(const Path3d &input, const Path3d &raw, double distance);
// Valid pieces for open or self-crossing inputs; dualRaw is the raw offset at -distance.
std::vector<OffsetSlice> sliceDualOffset(const Path3d &input, const Path3d &raw,
                                         const Path3d &dualRaw, double distance);

// True when point keeps more than |distance| - tolerance from every segment of input
// (inputIndex: its segment index; queryStack: scratch).
bool isPointValidForOffset(const Path3d &input, double distance,
                           const PackedBoxIndex<double> &inputIndex, const Vector2<double> &point,
                           std::vector<std::size_t> &queryStack, double tolerance = 1e-4);

// Chains slices whose ends meet within 2t into polylines, preferring the continuation that
// started next along the raw curve.
std::vector<Path3d> stitchOffsetSlices(const std::vector<OffsetSlice> &slices, bool closeLoops,
                                       std::size_t indexModulus, double t);
// Chains open pieces and keeps only the chains that close onto themselves.
std::vector<Path3d> stitchClosedLoops(const std::vector<Path3d> &slices, double t);

} // namespace cavc
