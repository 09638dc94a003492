#include "PcbOutlineFilter.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

void combine(std::uint64_t &h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

std::uint64_t quantised(float v)
{
    return static_cast<std::uint64_t>(std::llround(double(v) * 10000.0));
}

std::size_t largestContour(const std::vector<PcbOutlineContour> &list)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (std::fabs(list[i].signedArea) > std::fabs(list[best].signedArea))
            best = i;
    return best;
}

thread_local int filtersHere = 0;

} // namespace

int pcbOutlineFiltersHere()
{
    return filtersHere;
}

PcbFilteredLines pcbFilterOutlineSegments(const std::vector<float> &xyz,
                                          const PcbPlacementMatrix &world,
                                          const std::vector<PcbOutlineContour> &outline)
{
    ++filtersHere;
    PcbFilteredLines result;
    const std::size_t vertexCount = xyz.size() / 3;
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
    if (2 * removed.size() >= vertexCount) {
        result.fullyRemoved = true;
        return result;
    }
    const PcbPlacementMatrix &m = world;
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
    std::uint64_t h = 0;
    combine(h, result.kept.size() / 3);
    for (std::uint64_t index : result.removed)
        combine(h, index);
    for (float v : result.kept)
        combine(h, quantised(v));
    result.signature = h;
    return result;
}

void pcbMirrorContoursOnto(std::vector<PcbOutlineContour> &a,
                           const std::vector<PcbOutlineContour> &b)
{
    if (a.empty() || b.empty())
        return;
    const PcbOutlineContour &from = a[largestContour(a)];
    const PcbOutlineContour &to = b[largestContour(b)];
    const double ax = (from.minX + from.maxX) / 2.0, ay = (from.minY + from.maxY) / 2.0;
    const double bx = (to.minX + to.maxX) / 2.0, by = (to.minY + to.maxY) / 2.0;
    for (PcbOutlineContour &contour : a) {
        for (PcbContourPoint &p : contour.points) {
            p.x = 2.0 * ax - p.x + (bx - ax);
            p.y = p.y + (by - ay);
        }
        computeContourMetrics(contour);
    }
}
