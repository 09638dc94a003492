/*
 * Axis-aligned box arithmetic, plus a ray with a unit direction. A box starts empty and gets its
 * bounds by taking in points; most queries test for emptiness first, because an empty box has no
 * meaningful min and max. Bounds are inclusive, so boxes that merely touch still meet.
 */
#include "Box3.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kZTolerance = 1e-6f;
}

Box3 Box3::fromPoints(const glm::vec3 &a, const glm::vec3 &b)
{
    Box3 box;
    box.expandByPoint(a);
    box.expandByPoint(b);
    return box;
}

Box3 Box3::copy(const Box3 &other)
{
    Box3 box;
    if (other.isEmpty())
        return box;
    box.min = other.min;
    box.max = other.min;
    box.expandByPoint(other.max);
    return box;
}

// Moves the eight corners and boxes them again, so the result is aligned to the axes and may be
// larger than the shape: a square of side 2 turned by 45 degrees gets a box about 2.83 wide.
Box3 transformedBox(const Box3 &box, const glm::mat4 &m)
{
    Box3 moved;
    if (box.isEmpty())
        return moved;
    for (const glm::vec3 &c : box.corners())
        moved.expandByPoint(glm::vec3(m * glm::vec4(c, 1.0f)));
    return moved;
}

bool Box3::containsPoint(const glm::vec3 &p) const
{
    return !isEmpty() && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y &&
           p.z >= min.z && p.z <= max.z;
}

bool Box3::containsPointXY(const glm::vec3 &p) const
{
    return !isEmpty() && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

void Box3::expandByPoints(const glm::vec3 *points, std::size_t count)
{
    if (count == 0)
        return;
    // The first point goes through expandByPoint so that an empty box has real bounds before the
    // loop reads them. The loop then works on local copies.
    expandByPoint(points[0]);
    glm::vec3 low = min, high = max;
    for (std::size_t i = 1; i < count; ++i) {
        low = glm::min(low, points[i]);
        high = glm::max(high, points[i]);
    }
    min = low;
    max = high;
}

void Box3::unionWith(const Box3 &other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = copy(other);
        return;
    }
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
}

glm::vec3 Box3::center() const
{
    if (isEmpty())
        return glm::vec3(0.0f);
    return min + (max - min) * 0.5f;
}

glm::vec3 Box3::size() const
{
    if (isEmpty())
        return glm::vec3(0.0f);
    return max - min;
}

// The four corners at min.z come first, going round the rectangle, then the four at max.z in the
// same order, so corner i + 4 lies above corner i.
std::vector<glm::vec3> Box3::corners(const glm::vec3 &offset) const
{
    return {glm::vec3(min.x, min.y, min.z) + offset, glm::vec3(min.x, max.y, min.z) + offset,
            glm::vec3(max.x, max.y, min.z) + offset, glm::vec3(max.x, min.y, min.z) + offset,
            glm::vec3(min.x, min.y, max.z) + offset, glm::vec3(min.x, max.y, max.z) + offset,
            glm::vec3(max.x, max.y, max.z) + offset, glm::vec3(max.x, min.y, max.z) + offset};
}

// Returns 0 when this box contains the other, 1 when they meet in some other way and 2 when they
// are apart or either is empty. It is not symmetric: a box lying inside a larger other gets 1. Z
// alone has a tolerance, so flat boxes whose heights differ by rounding still meet.
int Box3::relation(const Box3 &other) const
{
    if (isEmpty() || other.isEmpty())
        return 2;
    if (other.min.x > max.x || min.x > other.max.x || other.min.y > max.y ||
        min.y > other.max.y || other.min.z - kZTolerance > max.z ||
        min.z - kZTolerance > other.max.z)
        return 2;
    if (other.min.x >= min.x && max.x >= other.max.x && other.min.y >= min.y &&
        max.y >= other.max.y && other.min.z >= min.z - kZTolerance &&
        max.z >= other.max.z - kZTolerance)
        return 0;
    return 1;
}

bool Box3::nearlyEqual(const Box3 &other, float tolerance) const
{
    if (isEmpty() || other.isEmpty())
        return false;
    for (int axis = 0; axis < 3; ++axis) {
        // The tolerance is relative to the mean size on each axis: sizes 10 and 10 with 0.01 allow
        // 0.1. An axis on which both boxes are flat must match exactly.
        const float allowance =
            ((max[axis] - min[axis]) + (other.max[axis] - other.min[axis])) * 0.5f * tolerance;
        if (std::fabs(min[axis] - other.min[axis]) > allowance ||
            std::fabs(max[axis] - other.max[axis]) > allowance)
            return false;
    }
    return true;
}

void Box3::scale(const glm::vec3 &s)
{
    // A negative factor swaps the ends, so they are sorted again: -1 to 2 scaled by -1 becomes -2
    // to 1.
    const glm::vec3 a = min * s;
    const glm::vec3 b = max * s;
    min = glm::min(a, b);
    max = glm::max(a, b);
}

Box3 Box3::intersection(const Box3 &other) const
{
    Box3 result;
    if (isEmpty() || other.isEmpty())
        return result;
    for (int axis = 0; axis < 3; ++axis) {
        if (other.min[axis] > max[axis] || other.max[axis] < min[axis])
            return result;
    }
    // These are the opposite corners of the shared region. Boxes that only touch give a flat box,
    // not an empty one.
    result.expandByPoint(glm::min(max, other.max));
    result.expandByPoint(glm::max(min, other.min));
    return result;
}

void Box3::translate(const glm::vec3 &d)
{
    if (isEmpty())
        return;
    min += d;
    max += d;
}

// The direction is scaled to length 1, so directionVector must not have zero length.
Ray::Ray(const glm::vec3 &originPoint, const glm::vec3 &directionVector)
    : origin(originPoint), direction(directionVector / glm::length(directionVector))
{
}
