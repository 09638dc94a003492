/*
 * Builds and tests hierarchy boxes and snaps coordinates to grids. The box builders combine
 * corners per axis, then go through fromPoints, which orders them, or fromCorners, which stores
 * them as given.
 */
#include "BvhBox.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace {

BvhBox fromCorners(const glm::vec3 &lo, const glm::vec3 &hi)
{
    BvhBox b;
    b.min = lo;
    b.max = hi;
    return b;
}

} // namespace

BvhBox BvhBox::fromPoints(const glm::vec3 &p, const glm::vec3 &q)
{
    return fromCorners(glm::min(p, q), glm::max(p, q));
}

BvhBox BvhBox::unionOf(const BvhBox &a, const BvhBox &b)
{
    return fromCorners(glm::min(a.min, b.min), glm::max(a.max, b.max));
}

BvhBox BvhBox::overlapOrGap(const BvhBox &a, const BvhBox &b)
{
    // Ranges [0, 2] and [5, 7] give 5 and 2, which fromPoints reorders to the gap [2, 5];
    // intersection keeps them inverted.
    return fromPoints(glm::max(a.min, b.min), glm::min(a.max, b.max));
}

BvhBox BvhBox::intersection(const BvhBox &a, const BvhBox &b)
{
    return fromCorners(glm::max(a.min, b.min), glm::min(a.max, b.max));
}

bool BvhBox::containsPoint(const glm::vec3 &p) const
{
    for (int a = 0; a < 3; ++a) {
        // Half extent against distance from the centre: an inverted axis has a negative half
        // extent and holds nothing, and the negated test rejects a NaN.
        if (!((max[a] - min[a]) * 0.5f >= std::fabs((max[a] + min[a]) * 0.5f - p[a])))
            return false;
    }
    return true;
}

bool BvhBox::containsSegment(const glm::vec3 &p, const glm::vec3 &q) const
{
    return containsPoint(p) && containsPoint(q);
}

bool BvhBox::overlaps(const BvhBox &a, const BvhBox &b)
{
    const glm::vec3 ca = a.center();
    const glm::vec3 cb = b.center();
    const glm::vec3 ha = a.extent() * 0.5f;
    const glm::vec3 hb = b.extent() * 0.5f;
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(ca[k] - cb[k]) - (ha[k] + hb[k]) <= 0.0f))
            return false;
    }
    return true;
}

glm::vec3 snapToGrid(const glm::vec3 &p, float h)
{
    const double cell = 2.0 * static_cast<double>(h);
    // Negated so that a NaN spacing returns p too.
    if (!(cell > 0.0) || !std::isfinite(cell))
        return p;
    glm::vec3 r;
    for (int a = 0; a < 3; ++a)
        r[a] = static_cast<float>(std::round(static_cast<double>(p[a]) / cell) * cell);
    return r;
}

float snapToLattice(float v, float step, int count, int offset)
{
    const double s = static_cast<double>(step);
    const double cell = count * s;
    if (!(cell > 0.0) || !std::isfinite(cell))
        return v;
    const double k = std::round(static_cast<double>(v) / cell);
    // The offset joins after the rounding and has no part in choosing k: v 7, step 0.5, count 4,
    // offset 1 give k = 4 and 8.5.
    return static_cast<float>((k * count + offset) * s);
}

void growRange2d(Range2d &range, const glm::vec3 &p)
{
    const double x = p.x;
    const double y = p.y;
    // A NaN fails both comparisons and leaves its axis unchanged.
    if (x > range.maxX)
        range.maxX = x;
    else if (x < range.minX)
        range.minX = x;
    if (y > range.maxY)
        range.maxY = y;
    else if (y < range.minY)
        range.minY = y;
}
