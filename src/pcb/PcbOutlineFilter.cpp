/*
 * Finds which segments of a line object retrace the board outline and returns the rest in world
 * coordinates, so that the outline is not drawn twice. pcbFilterOutlineSegments first runs a cheap
 * box test, then builds the object's closed loops and compares each with the outline contours.
 * When some segments remain, it also hashes the result into a signature. Separately,
 * pcbMoveContoursOnto shifts one set of contours onto another by the centres of their largest
 * loops.
 */
#include "PcbOutlineFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

// Mixes v into h so that order counts: the same values in another sequence give another hash.
void combine(std::uint64_t &h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

std::uint64_t quantised(float v)
{
    // Rounds to steps of 0.0001 so smaller noise seldom changes the hash: 1.23456 becomes 12346.
    // Negative values wrap round in the unsigned type, which does no harm in a hash.
    return static_cast<std::uint64_t>(std::llround(double(v) * 10000.0));
}

std::size_t largestContour(const std::vector<PcbOutlineContour> &list)
{
    // Index 0 is returned for an empty list too, so callers must check for that first. Ties go to
    // the earlier contour.
    std::size_t best = 0;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (std::fabs(list[i].signedArea) > std::fabs(list[best].signedArea))
            best = i;
    return best;
}

// One counter per thread, so calls on other threads do not show in pcbOutlineFiltersHere.
thread_local int filtersHere = 0;

// Whether the segments reach far enough for one of their loops to match a contour of the
// outline: a loop's box lies in the box of the segments' ends, and a match's box within 0.01
// of the contour's. Copper that stays off the board's edge, as it mostly does, is then not
// welded into loops for nothing. Ends placed as the loops' points are, and some to spare.
bool mayHoldOutlineLoop(const std::vector<float> &xyz, const PcbPlacementMatrix &m,
                        const std::vector<PcbOutlineContour> &outline)
{
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (std::size_t k = 0; k + 2 < xyz.size(); k += 3) {
        const double x = xyz[k], y = xyz[k + 1], z = xyz[k + 2];
        const double px = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double py = m[1] * x + m[5] * y + m[9] * z + m[13];
        // A box cannot be trusted with such a point in it, so the answer is yes and the full
        // comparison decides.
        if (!std::isfinite(px) || !std::isfinite(py))
            return true;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // Twice the 0.01 match tolerance, leaving room for rounding. Without vertices the box stays
    // inverted at infinity and no finite contour is reached.
    constexpr double kReach = 0.02;
    for (const PcbOutlineContour &c : outline)
        if (minX <= c.minX + kReach && minY <= c.minY + kReach && maxX >= c.maxX - kReach &&
            maxY >= c.maxY - kReach)
            return true;
    return false;
}

} // namespace

int pcbOutlineFiltersHere()
{
    return filtersHere;
}

PcbFilteredLines pcbFilterOutlineSegments(const std::vector<float> &xyz,
                                          const PcbPlacementMatrix &world,
                                          const std::vector<PcbOutlineContour> &outline)
{
    // Counted before the box test, so calls that return early are included.
    ++filtersHere;
    PcbFilteredLines result;
    const std::size_t vertexCount = xyz.size() / 3;
    if (!mayHoldOutlineLoop(xyz, world, outline))
        return result;
    // Ordered and free of repeats, which gives result.removed, and through it the signature, a
    // fixed order.
    std::set<std::uint64_t> removed;
    for (const PcbOutlineContour &contour : pcbClosedContours(xyz, world))
        for (const PcbOutlineContour &line : outline)
            if (PcbOutlineContour::matches(contour, line)) {
                removed.insert(contour.segmentIndices.begin(), contour.segmentIndices.end());
                break;
            }
    if (removed.empty() || vertexCount == 0)
        return result;
    result.removed.assign(removed.begin(), removed.end());
    // Each index stands for two vertices: with 8 vertices and 4 removed segments, 8 >= 8 and
    // nothing is left. kept and signature are then not filled.
    if (2 * removed.size() >= vertexCount) {
        result.fullyRemoved = true;
        return result;
    }
    const PcbPlacementMatrix &m = world;
    // Steps by whole segments, so k is a first vertex index like those in removed.
    for (std::size_t k = 0; k + 1 < vertexCount; k += 2) {
        if (removed.count(k))
            continue;
        for (std::size_t v = k; v <= k + 1; ++v) {
            const float x = xyz[3 * v], y = xyz[3 * v + 1], z = xyz[3 * v + 2];
            result.kept.push_back(m[0] * x + m[4] * y + m[8] * z + m[12]);
            result.kept.push_back(m[1] * x + m[5] * y + m[9] * z + m[13]);
            result.kept.push_back(m[2] * x + m[6] * y + m[10] * z + m[14]);
        }
    }
    // Covers the kept vertex count, the removed indices and the kept positions, so moving the
    // object changes it as well as removing other segments.
    std::uint64_t h = 0;
    combine(h, result.kept.size() / 3);
    for (std::uint64_t index : result.removed)
        combine(h, index);
    for (float v : result.kept)
        combine(h, quantised(v));
    result.signature = h;
    return result;
}

void pcbMoveContoursOnto(std::vector<PcbOutlineContour> &a,
                         const std::vector<PcbOutlineContour> &b)
{
    if (a.empty() || b.empty())
        return;
    const PcbOutlineContour &from = a[largestContour(a)];
    const PcbOutlineContour &to = b[largestContour(b)];
    // The shift is worked out before the loop, because from refers into a and moves with it. Only
    // the box centres are aligned, with no turning or scaling.
    const double dx = (to.minX + to.maxX) / 2.0 - (from.minX + from.maxX) / 2.0;
    const double dy = (to.minY + to.maxY) / 2.0 - (from.minY + from.maxY) / 2.0;
    for (PcbOutlineContour &contour : a) {
        for (PcbContourPoint &p : contour.points) {
            p.x += dx;
            p.y += dy;
        }
        // The box must follow the moved points, since later matching compares boxes as well.
        computeContourMetrics(contour);
    }
}
