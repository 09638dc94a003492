/*
 * Supplies the arithmetic of the height field's records: unit vectors, triangle normals, boxes
 * grown by folding, and the line and plane intersection. Box folds all end in merge, which an
 * empty box passes through unchanged.
 */
#include "VMesh_T.h"

#include <algorithm>
#include <cmath>

namespace OuterShell {

VVector_T VVector_T::normalized() const
{
    const double length = std::sqrt(squaredLength());
    return {x / length, y / length, z / length};
}

VVector_T VTriangle_T::computeNormal()
{
    // A triangle without area has a zero cross product, so its normal becomes NaN and later
    // comparisons with it are false.
    normal = cross(p1 - p0, p2 - p1).normalized();
    return normal;
}

void BoundingBox::merge(const BoundingBox &other)
{
    xmin = std::min(xmin, other.xmin);
    xmax = std::max(xmax, other.xmax);
    ymin = std::min(ymin, other.ymin);
    ymax = std::max(ymax, other.ymax);
    zmin = std::min(zmin, other.zmin);
    zmax = std::max(zmax, other.zmax);
}

void BoundingBox::fold(const VPoint_T &p)
{
    merge({p.x, p.x, p.y, p.y, p.z, p.z});
}

void BoundingBox::fold(const VTriangle_T &t)
{
    fold(t.p0);
    fold(t.p1);
    fold(t.p2);
}

BoundingBox VMesh_T::computeBoundingBox()
{
    // Starting from an empty box keeps bounds of triangles since removed out of the result.
    BoundingBox folded;
    for (const VTriangle_T &t : triangles)
        folded.fold(t);
    box = folded;
    return box;
}

LinePlaneHit intersectLinePlane(const VLine_T &line, const VPlane_T &plane)
{
    const double a = dot(line.direction, plane.normal);
    if (a == 0.0)
        return {};
    // With a unit direction, t is the signed distance from the line's point.
    const double t = dot(plane.point - line.point, plane.normal) / a;
    return {true, line.point + line.direction * t};
}

double degToRad(double degrees)
{
    return degrees * 3.141592653589793 / 180.0;
}

} // namespace OuterShell
