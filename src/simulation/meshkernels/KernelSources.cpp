/*
 * Holds the OpenCL C text of the mesh kernels and joins it into the sources of two programs. A
 * records part with the shared structs and vector helpers starts both programs; program A adds the
 * geometry helpers and its kernels, program B just its box tests. Program A comes in two strings
 * that must be built together and in order, because the second uses types and functions of the
 * first. The accessors build each text on first use and return a reference to a static string,
 * which stays valid while the program runs.
 */
#include "meshkernels/internal/KernelSources.h"

namespace simulation {

namespace {

// Booleans cross the bus as one byte (uchar): OpenCL C gives bool no defined size in buffers.
// The helpers take Point_CL, so they overload the vector built-ins of the same names.
constexpr const char kRecords[] = R"CLC(
#pragma OPENCL FP_CONTRACT OFF

typedef struct { float x; float y; float z; } Point_CL;
typedef struct { Point_CL a; Point_CL b; Point_CL c; } Triangle_CL;
typedef struct {
    Point_CL closet_point;
    uchar relation;
    float dist_sqrd;
    uchar intersect_knief;
} ClosetInfo_CL;
typedef struct {
    Point_CL near_points[20];
    int real_near_point;
    Point_CL near_face_normals[20];
    float near_face_areas[20];
    int real_near_face;
} NearInfo_CL;

inline Point_CL make_point(float x, float y, float z)
{
    Point_CL p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}
__attribute__((overloadable)) inline Point_CL sub(Point_CL a, Point_CL b)
{
    return make_point(a.x - b.x, a.y - b.y, a.z - b.z);
}
__attribute__((overloadable)) inline Point_CL add(Point_CL a, Point_CL b)
{
    return make_point(a.x + b.x, a.y + b.y, a.z + b.z);
}
__attribute__((overloadable)) inline Point_CL mul(Point_CL a, float s)
{
    return make_point(a.x * s, a.y * s, a.z * s);
}
__attribute__((overloadable)) inline float dot(Point_CL a, Point_CL b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
__attribute__((overloadable)) inline Point_CL cross(Point_CL a, Point_CL b)
{
    return make_point(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
__attribute__((overloadable)) inline float len_sq(Point_CL a)
{
    return dot(a, a);
}
__attribute__((overloadable)) inline Point_CL normalize(Point_CL a)
{
    float l = sqrt(len_sq(a));
    return l > 0.0f ? mul(a, 1.0f / l) : a;
}
)CLC";

// point_to_triangle projects p onto the plane and keeps the projection if it falls inside,
// otherwise it takes the nearest of the three edge points. For corners (0,0,0), (1,0,0), (0,1,0)
// and p = (0.25,0.25,2), n is (0,0,1), t is 2 and u = v = 0.25, so the answer is (0.25,0.25,0)
// with the outer flag true. A point in the plane has t = 0 and counts as not outer. The degenerate
// test must come first: it keeps nn, and the edge lengths that closest_point_segment divides by,
// from being zero. Callers set the flag beforehand because that early return leaves it alone.
constexpr const char kGeometry[] = R"CLC(
// Barycentric coordinates of d (relative to the first corner) along the edges e0 and e1.
inline void barycentric(Point_CL d, Point_CL e0, Point_CL e1, float *det, float *u, float *v)
{
    float a = dot(e0, e0);
    float b = dot(e0, e1);
    float c = dot(e1, e1);
    float e = dot(d, e0);
    float f = dot(d, e1);
    *det = a * c - b * b;
    *u = (c * e - b * f) / *det;
    *v = (a * f - b * e) / *det;
}

inline Point_CL closest_point_segment(Point_CL p, Point_CL a, Point_CL b)
{
    Point_CL ab = sub(b, a);
    float t = dot(sub(p, a), ab) / len_sq(ab);
    t = fmax(0.0f, fmin(1.0f, t));
    return add(a, mul(ab, t));
}

// Closest point of the triangle to p; *is_outer says whether p lies on the side the
// corner order faces. A degenerate triangle gives its first corner and leaves the flag.
inline Point_CL point_to_triangle(Point_CL p, Point_CL c0, Point_CL c1, Point_CL c2,
                                  bool *is_outer)
{
    Point_CL e0 = sub(c1, c0);
    Point_CL e1 = sub(c2, c0);
    Point_CL n = cross(e0, e1);
    float nn = len_sq(n);
    if (nn < 1e-12f)
        return c0;
    float t = dot(sub(p, c0), n) / nn;
    Point_CL proj = sub(p, mul(n, t));
    *is_outer = t > 0.0f;
    float det, u, v;
    barycentric(sub(proj, c0), e0, e1, &det, &u, &v);
    if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f)
        return proj;
    Point_CL p1 = closest_point_segment(p, c0, c1);
    Point_CL p2 = closest_point_segment(p, c1, c2);
    Point_CL p3 = closest_point_segment(p, c2, c0);
    float d1 = len_sq(sub(p, p1));
    float d2 = len_sq(sub(p, p2));
    float d3 = len_sq(sub(p, p3));
    if (d1 <= d2 && d1 <= d3)
        return p1;
    if (d2 <= d3)
        return p2;
    return p3;
}

inline void atomicMaxFloat(volatile __global float *target, float value)
{
    union { float f; uint u; } seen, wanted;
    seen.f = *target;
    while (seen.f < value) {
        wanted.f = value;
        uint before = atomic_cmpxchg((volatile __global uint *)target, seen.u, wanted.u);
        if (before == seen.u)
            break;
        seen.u = before;
    }
}
)CLC";

// In generate_height_map, corners (0,0,1), (2,0,3), (0,2,1) give n = (-4,0,4), so the point
// (0.5,0.5) meets the plane at 1 + 2/4 = 1.5, with u = v = 0.25 inside. Near-vertical triangles
// are left out because the formula divides by n.z. The maximum is atomic since work items of
// several triangles share one point's slot. In calc each pair owns slot p * n_tris + t, so no
// atomics are needed; size_t keeps 50000 x 50000 pairs from overflowing int. The count checks let
// the launch range be larger than the data.
constexpr const char kProgramAKernels[] = R"CLC(
// Highest crossing of the vertical line through each point with each triangle, as the bit
// pattern of a float under an integer atomic maximum: right for non-negative heights only,
// so the buffer starts at zero and the caller lifts the mesh above zero.
__kernel void generate_height_map(__global const Point_CL *points,
                                  __global const Triangle_CL *tris,
                                  __global int *height_map, int point_count, int tri_count)
{
    int p = (int)get_global_id(0);
    int t = (int)get_global_id(1);
    if (p >= point_count || t >= tri_count)
        return;
    Triangle_CL tri = tris[t];
    Point_CL e0 = sub(tri.b, tri.a);
    Point_CL e1 = sub(tri.c, tri.a);
    Point_CL n = cross(e0, e1);
    if (len_sq(n) < 1e-12f || fabs(n.z) < 1e-8f)
        return;
    Point_CL pt = points[p];
    float z_hit = tri.a.z - (n.x * (pt.x - tri.a.x) + n.y * (pt.y - tri.a.y)) / n.z;
    float det, u, v;
    barycentric(sub(make_point(pt.x, pt.y, z_hit), tri.a), e0, e1, &det, &u, &v);
    if (fabs(det) < 1e-12f)
        return;
    if (u >= 0.0f && v >= 0.0f && u + v <= 1.0f)
        atomic_max(&height_map[p], as_int(z_hit));
}

__kernel void calc(__global const Point_CL *points, __global const Triangle_CL *tris,
                   __global ClosetInfo_CL *closet_infos, int n_points, int n_tris,
                   float radius_sqrd)
{
    int p = (int)get_global_id(0);
    int t = (int)get_global_id(1);
    if (p >= n_points || t >= n_tris)
        return;
    Point_CL pt = points[p];
    Triangle_CL tri = tris[t];
    bool is_outer = true;
    Point_CL cp = point_to_triangle(pt, tri.a, tri.b, tri.c, &is_outer);
    size_t index = (size_t)p * (size_t)n_tris + (size_t)t;
    ClosetInfo_CL info;
    info.closet_point = cp;
    info.relation = is_outer ? 1 : 0;
    info.dist_sqrd = len_sq(sub(pt, cp));
    info.intersect_knief = 0;
    closet_infos[index] = info;
}
)CLC";

// The intersect checks compare the horizontal distance from k to q with the tool's radius at q's
// height above the tip height z; k.z is not used, and q at or below z does not collide. For a ball
// of radius 3, a point 1 above the tip has drop 2 and collides if r2 < 9 - 4 = 5. For a taper with
// tan(half_angle) = 0.5, a point 2 above the tip has reach 1. Types 0 and 4 are balls, 1 is flat,
// 2 and 3 are tapered, and other values report no hit.
constexpr const char kProgramAString2[] = R"CLC(
bool checkBallKniefIntersect_CL(Point_CL k, Point_CL q, float z, float radius)
{
    float r2 = (q.x - k.x) * (q.x - k.x) + (q.y - k.y) * (q.y - k.y);
    float h = radius;
    if (q.z <= z)
        return false;
    if (q.z < z + h - 0.001f) {
        float drop = z + h - q.z;
        return r2 < radius * radius - drop * drop;
    }
    return r2 < radius * radius;
}

bool checkFlatKniefIntersect_CL(Point_CL k, Point_CL q, float z, float radius)
{
    if (q.z <= z)
        return false;
    float r2 = (q.x - k.x) * (q.x - k.x) + (q.y - k.y) * (q.y - k.y);
    return r2 < radius * radius;
}

bool checkTraperKniefIntersect_CL(Point_CL k, Point_CL q, float z, float radius,
                                  float half_angle)
{
    float r2 = (q.x - k.x) * (q.x - k.x) + (q.y - k.y) * (q.y - k.y);
    float ratio = tan(half_angle);
    float h = radius / ratio;
    if (q.z <= z)
        return false;
    if (q.z < z + h - 0.001f) {
        float reach = (q.z - z) * ratio;
        return r2 < reach * reach;
    }
    return r2 < radius * radius;
}

bool checkKniefIntersect_CL(Point_CL k, Point_CL q, float z, int tool_type, float radius,
                            float half_angle)
{
    switch (tool_type) {
    case 0:
    case 4:
        return checkBallKniefIntersect_CL(k, q, z, radius);
    case 1:
        return checkFlatKniefIntersect_CL(k, q, z, radius);
    case 2:
    case 3:
        return checkTraperKniefIntersect_CL(k, q, z, radius, half_angle);
    default:
        return false;
    }
}

// Ten bisection rounds per point between a colliding side (prev) and a free side (next).
// Bit 1 of out_intersects marks a point that some round found free with the nearest
// triangle facing it from outside.
__kernel void refine_bisect(__global Point_CL *points, __global Point_CL *prev_points,
                            __global Point_CL *next_points, __global const Triangle_CL *tris,
                            __global int *out_intersects, int real_point_count,
                            int real_triangle_count, float z_val, int tool_type,
                            float knife_radius, float knif_half_angle)
{
    int n = (int)get_global_id(0);
    if (n >= real_point_count)
        return;
    out_intersects[n] = 0;
    float search_r = knife_radius + 0.05f;
    for (int round = 0; round < 10; ++round) {
        Point_CL p = points[n];
        float min_dist = 3.402823466e+38f;
        bool is_outer = true;
        bool hit = false;
        for (int t = 0; t < real_triangle_count; ++t) {
            Triangle_CL tri = tris[t];
            float lo_x = fmin(tri.a.x, fmin(tri.b.x, tri.c.x));
            float hi_x = fmax(tri.a.x, fmax(tri.b.x, tri.c.x));
            float lo_y = fmin(tri.a.y, fmin(tri.b.y, tri.c.y));
            float hi_y = fmax(tri.a.y, fmax(tri.b.y, tri.c.y));
            if (hi_x < p.x - search_r || lo_x > p.x + search_r || hi_y < p.y - search_r
                || lo_y > p.y + search_r)
                continue;
            bool outer = true;
            Point_CL cp = point_to_triangle(p, tri.a, tri.b, tri.c, &outer);
            float dist = len_sq(sub(p, cp));
            if (dist < min_dist) {
                min_dist = dist;
                is_outer = outer;
            }
            if (checkKniefIntersect_CL(p, cp, z_val, tool_type, knife_radius, knif_half_angle))
                hit = true;
        }
        if (!hit && is_outer)
            out_intersects[n] |= 1;
        if (hit) {
            prev_points[n].x = p.x;
            prev_points[n].y = p.y;
        } else {
            next_points[n].x = p.x;
            next_points[n].y = p.y;
        }
        points[n].x = (prev_points[n].x + next_points[n].x) * 0.5f;
        points[n].y = (prev_points[n].y + next_points[n].y) * 0.5f;
    }
}
)CLC";

// The box comparisons include equality, so boxes that just touch count as intersecting: a point at
// x = 5 spans 4 to 6 and matches a triangle whose largest x is 4. A result of 1 says that the
// bounding boxes overlap, not that the triangle itself is met. intersect_aabb reads the query box
// as its minimum corner followed by its maximum corner and writes one byte per triangle.
// intersect_triangles uses a cube reaching 1 unit either way from each point and writes one byte
// per pair at p * tri_count + t, so its buffer needs point_count * tri_count bytes.
constexpr const char kProgramBKernels[] = R"CLC(
inline bool aabb_intersect(Point_CL box_min, Point_CL box_max, Point_CL tri_min,
                           Point_CL tri_max)
{
    return box_min.x <= tri_max.x && box_max.x >= tri_min.x && box_min.y <= tri_max.y
           && box_max.y >= tri_min.y && box_min.z <= tri_max.z && box_max.z >= tri_min.z;
}

inline Point_CL triangle_min(Triangle_CL t)
{
    return make_point(fmin(t.a.x, fmin(t.b.x, t.c.x)), fmin(t.a.y, fmin(t.b.y, t.c.y)),
                      fmin(t.a.z, fmin(t.b.z, t.c.z)));
}

inline Point_CL triangle_max(Triangle_CL t)
{
    return make_point(fmax(t.a.x, fmax(t.b.x, t.c.x)), fmax(t.a.y, fmax(t.b.y, t.c.y)),
                      fmax(t.a.z, fmax(t.b.z, t.c.z)));
}

// Launched with exactly one work item per triangle.
__kernel void intersect_aabb(__global const Triangle_CL *tris, __global const Point_CL *box,
                             __global uchar *outResult)
{
    size_t t = get_global_id(0);
    Triangle_CL tri = tris[t];
    outResult[t] = aabb_intersect(box[0], box[1], triangle_min(tri), triangle_max(tri)) ? 1 : 0;
}

__kernel void intersect_triangles(__global const Point_CL *points,
                                  __global const Triangle_CL *tris, __global uchar *near_infos,
                                  int point_count, int tri_count)
{
    int p = (int)get_global_id(0);
    int t = (int)get_global_id(1);
    if (p >= point_count || t >= tri_count)
        return;
    Point_CL pt = points[p];
    Triangle_CL tri = tris[t];
    Point_CL lo = make_point(pt.x - 1.0f, pt.y - 1.0f, pt.z - 1.0f);
    Point_CL hi = make_point(pt.x + 1.0f, pt.y + 1.0f, pt.z + 1.0f);
    near_infos[(size_t)p * (size_t)tri_count + (size_t)t] =
        aabb_intersect(lo, hi, triangle_min(tri), triangle_max(tri)) ? 1 : 0;
}
)CLC";

} // namespace

const std::string &meshKernelRecordsSource()
{
    static const std::string text = kRecords;
    return text;
}

// Records come before geometry because the geometry functions call the vector helpers defined
// there.
const std::string &meshKernelCommonSource()
{
    static const std::string text = meshKernelRecordsSource() + kGeometry;
    return text;
}

// Complete enough to build alone: generate_height_map and calc use nothing from the second string.
const std::string &programAString1()
{
    static const std::string text = meshKernelCommonSource() + kProgramAKernels;
    return text;
}

// Cannot be built alone, since refine_bisect needs Point_CL, Triangle_CL and point_to_triangle
// from programAString1. The kernel halves the gap between prev_points and next_points in x and y:
// with prev at 0, next at 8 and the point at 4, a free result moves next to 4 and the point to 2.
// On entry the two must hold a colliding and a free position. The last midpoint is stored without
// being tested, while next_points keeps the latest position found free.
const std::string &programAString2()
{
    static const std::string text = kProgramAString2;
    return text;
}

// Leaves out the geometry text, as the box tests need just the records and make_point.
const std::string &programBSource()
{
    static const std::string text = meshKernelRecordsSource() + kProgramBKernels;
    return text;
}

} // namespace simulation
