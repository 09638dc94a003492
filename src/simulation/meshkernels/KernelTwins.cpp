/*
 * Repeats on the host, in plain float arithmetic, what the OpenCL kernels compute: closest points
 * on triangles, tool contact, box overlap and a bisection. The vector helpers feed
 * pointToTriangle, which closestInfo and refineBisectOnHost call; the bisection passes each
 * closest point on to checkKniefIntersectCl. Nothing is kept between calls. The order of the float
 * operations matters, because another order can round differently from the kernels.
 */
#include "meshkernels/internal/KernelTwins.h"

#include <algorithm>
#include <cmath>

namespace simulation {

namespace {

Point_CL sub(const Point_CL &a, const Point_CL &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point_CL add(const Point_CL &a, const Point_CL &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Point_CL mul(const Point_CL &a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// Sums in the kernel's order; each product is rounded before the sum as with contraction off.
float dot(const Point_CL &a, const Point_CL &b)
{
    const float xx = a.x * b.x;
    const float yy = a.y * b.y;
    const float zz = a.z * b.z;
    return xx + yy + zz;
}

// Each product is stored before the subtraction so that it is rounded by itself, as in dot; one
// fused step could change the last bits.
float differenceOfProducts(float a, float b, float c, float d)
{
    const float ab = a * b;
    const float cd = c * d;
    return ab - cd;
}

Point_CL cross(const Point_CL &a, const Point_CL &b)
{
    return {differenceOfProducts(a.y, b.z, a.z, b.y), differenceOfProducts(a.z, b.x, a.x, b.z),
            differenceOfProducts(a.x, b.y, a.y, b.x)};
}

float lenSq(const Point_CL &a)
{
    return dot(a, a);
}

float squaredRadius(const Point_CL &k, const Point_CL &q)
{
    const float dx = q.x - k.x;
    const float dy = q.y - k.y;
    const float xx = dx * dx;
    const float yy = dy * dy;
    return xx + yy;
}

bool ballHit(const Point_CL &k, const Point_CL &q, float z, float radius)
{
    const float r2 = squaredRadius(k, q);
    const float h = radius;
    const float rr = radius * radius;
    if (q.z <= z)
        return false;
    // Up to the ball's centre at z + radius the section narrows: with radius 2, z 0 and q.z 1,
    // drop is 1 and r2 must stay under 4 - 1 = 3. Above it the full radius counts.
    if (q.z < z + h - 0.001f) {
        const float drop = z + h - q.z;
        const float dd = drop * drop;
        return r2 < rr - dd;
    }
    return r2 < rr;
}

bool flatHit(const Point_CL &k, const Point_CL &q, float z, float radius)
{
    if (q.z <= z)
        return false;
    const float rr = radius * radius;
    return squaredRadius(k, q) < rr;
}

// A cone with its tip at z widens to the full radius at height h. With radius 1 and a ratio of
// 0.5, h is 2, and a q 1 above z must lie within 0.5 of the axis.
bool taperHit(const Point_CL &k, const Point_CL &q, float z, float radius, float halfAngle)
{
    const float r2 = squaredRadius(k, q);
    const float ratio = std::tan(halfAngle);
    const float h = radius / ratio;
    if (q.z <= z)
        return false;
    if (q.z < z + h - 0.001f) {
        const float reach = (q.z - z) * ratio;
        return r2 < reach * reach;
    }
    const float rr = radius * radius;
    return r2 < rr;
}

// Barycentric coordinates of d (relative to the first corner) along the edges e0 and e1.
struct Barycentric
{
    float det;
    float u;
    float v;
};

// Solves for the weights of e0 and e1 from dot products. Parallel edges can make det zero and the
// weights NaN or infinite, which inside rejects.
Barycentric barycentric(const Point_CL &d, const Point_CL &e0, const Point_CL &e1)
{
    const float a = dot(e0, e0);
    const float b = dot(e0, e1);
    const float c = dot(e1, e1);
    const float e = dot(d, e0);
    const float f = dot(d, e1);
    const float det = differenceOfProducts(a, c, b, b);
    return {det, differenceOfProducts(c, e, b, f) / det, differenceOfProducts(a, f, b, e) / det};
}

bool inside(const Barycentric &w)
{
    return w.u >= 0.0f && w.v >= 0.0f && w.u + w.v <= 1.0f;
}

} // namespace

// For a equal to b, t is 0/0; fmin and fmax discard the NaN, t becomes 1 and the shared point
// comes back.
Point_CL closestPointSegment(const Point_CL &p, const Point_CL &a, const Point_CL &b)
{
    const Point_CL ab = sub(b, a);
    float t = dot(sub(p, a), ab) / lenSq(ab);
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return add(a, mul(ab, t));
}

// A triangle with next to no area returns its first corner and leaves isOuter unwritten, so
// callers must set it first.
Point_CL pointToTriangle(const Point_CL &p, const Triangle_CL &triangle, bool &isOuter)
{
    const Point_CL &c0 = triangle.a;
    const Point_CL e0 = sub(triangle.b, c0);
    const Point_CL e1 = sub(triangle.c, c0);
    const Point_CL n = cross(e0, e1);
    const float nn = lenSq(n);
    if (nn < 1e-12f)
        return c0;
    // t measures the height of p in units of n: with n = (0,0,4) and p 2 above the plane, t is
    // 8/16 = 0.5 and n * t is (0,0,2). A p in the plane has t = 0 and is not outer.
    const float t = dot(sub(p, c0), n) / nn;
    const Point_CL proj = sub(p, mul(n, t));
    isOuter = t > 0.0f;
    if (inside(barycentric(sub(proj, c0), e0, e1)))
        return proj;
    const Point_CL p1 = closestPointSegment(p, c0, triangle.b);
    const Point_CL p2 = closestPointSegment(p, triangle.b, triangle.c);
    const Point_CL p3 = closestPointSegment(p, triangle.c, c0);
    const float d1 = lenSq(sub(p, p1));
    const float d2 = lenSq(sub(p, p2));
    const float d3 = lenSq(sub(p, p3));
    if (d1 <= d2 && d1 <= d3)
        return p1;
    if (d2 <= d3)
        return p2;
    return p3;
}

// Ignores p.z and writes zHit only on true. Nearly vertical triangles are refused because n.z is a
// divisor below.
bool heightOnTriangle(const Point_CL &p, const Triangle_CL &triangle, float &zHit)
{
    const Point_CL &a0 = triangle.a;
    const Point_CL e0 = sub(triangle.b, a0);
    const Point_CL e1 = sub(triangle.c, a0);
    const Point_CL n = cross(e0, e1);
    if (lenSq(n) < 1e-12f || std::fabs(n.z) < 1e-8f)
        return false;
    const float nx = n.x * (p.x - a0.x);
    const float ny = n.y * (p.y - a0.y);
    const float z = a0.z - (nx + ny) / n.z;
    const Barycentric w = barycentric(sub(Point_CL{p.x, p.y, z}, a0), e0, e1);
    if (std::fabs(w.det) < 1e-12f)
        return false;
    if (inside(w)) {
        zHit = z;
        return true;
    }
    return false;
}

// A degenerate triangle gets relation 1, since outer starts true and pointToTriangle leaves it so.
ClosetInfo_CL closestInfo(const Point_CL &p, const Triangle_CL &triangle)
{
    bool outer = true;
    ClosetInfo_CL info;
    info.closet_point = pointToTriangle(p, triangle, outer);
    info.relation = outer ? 1 : 0;
    info.dist_sqrd = lenSq(sub(p, info.closet_point));
    info.intersect_knief = 0;
    return info;
}

bool checkKniefIntersectCl(const Point_CL &k, const Point_CL &q, float z, int toolType,
                           float radius, float halfAngle)
{
    switch (toolType) {
    case 0:
    case 4:
        return ballHit(k, q, z, radius);
    case 1:
        return flatHit(k, q, z, radius);
    case 2:
    case 3:
        return taperHit(k, q, z, radius, halfAngle);
    default:
        return false;
    }
}

bool boxesOverlap(const Point_CL &boxMin, const Point_CL &boxMax, const Point_CL &triMin,
                  const Point_CL &triMax)
{
    return boxMin.x <= triMax.x && boxMax.x >= triMin.x && boxMin.y <= triMax.y &&
           boxMax.y >= triMin.y && boxMin.z <= triMax.z && boxMax.z >= triMin.z;
}

Point_CL triangleMin(const Triangle_CL &t)
{
    return {std::fmin(t.a.x, std::fmin(t.b.x, t.c.x)), std::fmin(t.a.y, std::fmin(t.b.y, t.c.y)),
            std::fmin(t.a.z, std::fmin(t.b.z, t.c.z))};
}

Point_CL triangleMax(const Triangle_CL &t)
{
    return {std::fmax(t.a.x, std::fmax(t.b.x, t.c.x)), std::fmax(t.a.y, std::fmax(t.b.y, t.c.y)),
            std::fmax(t.a.z, std::fmax(t.b.z, t.c.z))};
}

// Compares bounding boxes, touching included, so a slanted triangle can count although it misses
// the box itself.
bool triangleInBox(const Triangle_CL &triangle, const Point_CL &boxMin, const Point_CL &boxMax)
{
    return boxesOverlap(boxMin, boxMax, triangleMin(triangle), triangleMax(triangle));
}

bool triangleNearPoint(const Point_CL &p, const Triangle_CL &triangle)
{
    const Point_CL lo{p.x - 1.0f, p.y - 1.0f, p.z - 1.0f};
    const Point_CL hi{p.x + 1.0f, p.y + 1.0f, p.z + 1.0f};
    return boxesOverlap(lo, hi, triangleMin(triangle), triangleMax(triangle));
}

// Each round moves prev onto the point after a hit, next after a miss, then takes the middle. With
// prev.x 0, next.x 8 and the point at 4, a hit gives prev 4 and point 6; ten rounds leave a gap of
// 8/1024. The batch vectors need pointCount entries, and z stays as given.
void refineBisectOnHost(BisectBatch &batch, std::size_t pointCount,
                        const std::vector<Triangle_CL> &triangles, std::size_t triangleCount,
                        const BisectTool &tool)
{
    triangleCount = std::min(triangleCount, triangles.size());
    // No tool shape reaches beyond its radius, so triangles further off in x or y are skipped;
    // they then have no say in isOuter either.
    const float searchR = tool.radius + 0.05f;
    for (std::size_t n = 0; n < pointCount; ++n) {
        batch.flags[n] = 0;
        for (int round = 0; round < 10; ++round) {
            const Point_CL p = batch.points[n];
            float minDist = 3.402823466e+38f;
            bool isOuter = true;
            bool hit = false;
            for (std::size_t t = 0; t < triangleCount; ++t) {
                const Triangle_CL &tri = triangles[t];
                const Point_CL lo = triangleMin(tri);
                const Point_CL hi = triangleMax(tri);
                if (hi.x < p.x - searchR || lo.x > p.x + searchR || hi.y < p.y - searchR ||
                    lo.y > p.y + searchR)
                    continue;
                bool outer = true;
                const Point_CL cp = pointToTriangle(p, tri, outer);
                const float dist = lenSq(sub(p, cp));
                if (dist < minDist) {
                    minDist = dist;
                    isOuter = outer;
                }
                if (checkKniefIntersectCl(p, cp, tool.z, tool.type, tool.radius, tool.halfAngle))
                    hit = true;
            }
            // The bit stays set once any round finds no contact on the outer side. With no
            // triangle in range isOuter is still true, so it is set then too.
            if (!hit && isOuter)
                batch.flags[n] |= 1;
            Point_CL &side = hit ? batch.prevPoints[n] : batch.nextPoints[n];
            side.x = p.x;
            side.y = p.y;
            batch.points[n].x = (batch.prevPoints[n].x + batch.nextPoints[n].x) * 0.5f;
            batch.points[n].y = (batch.prevPoints[n].y + batch.nextPoints[n].y) * 0.5f;
        }
    }
}

} // namespace simulation
