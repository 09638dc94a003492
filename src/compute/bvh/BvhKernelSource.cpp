/*
 * Supplies the text of an OpenCL program that answers ray queries on the device. Each of its four
 * kernels builds rays with makeRay, sends them through BVHIntersect and writes one float per
 * work-item, so work-items share only buffers they read. makeRay leaves rD at zero; BVHIntersect
 * fills it in before the first box test. IntersectTri then shortens hit.t, which in turn prunes
 * later boxes. A change to the arithmetic, the constants or the traversal here needs the same
 * change in the host queries.
 */
#include "bvh/internal/BvhKernelSource.h"

namespace simulation::BVHImp {

// Contraction stays off and every dot and cross product is written out in the host's order,
// so the device distances are the host twin's bit for bit. The traversal is the host's: nearer
// child first, the farther pushed only when its widened box is hit and starts within the
// rounding margin of the current hit; the build caps the depth so the 32-entry stack cannot
// fill.
const char *bvhKernelSource()
{
    // The literal lives as long as the program, so callers must not free it. Its structs describe
    // raw buffers: a node takes 32 bytes and a Tri 64, pads included, and the host data must have
    // that layout. finiteReciprocal turns the infinity from a zero direction into the largest
    // float, since an origin exactly on a widened face would otherwise give 0 x inf = NaN.
    // bvh_query_map runs over two dimensions, x first; the others use one index per ray. Misses
    // give -1 in bvh_query_array and bvh_query_map, height_min in the two tool kernels.
    return R"CLC(
#pragma OPENCL FP_CONTRACT OFF

typedef struct {
    float minx, miny, minz;
    uint leftFirst;
    float maxx, maxy, maxz;
    uint triCount;
} BVHNode;

typedef struct {
    float v0x, v0y, v0z, pad1;
    float v1x, v1y, v1z, pad2;
    float v2x, v2y, v2z, pad3;
    float cx, cy, cz, pad4;
} Tri;

typedef struct {
    float Ox, Oy, Oz, Dx, Dy, Dz;
} RayInput;

typedef struct {
    float minx, miny, minz, lenx, leny, lenz;
} AABB;

typedef struct {
    float t, u, v;
    uint instPrim;
} Intersection;

typedef struct {
    float3 O, D, rD;
    Intersection hit;
} Ray;

#define NO_HIT 1e30f
#define STACK_SIZE 32
#define BOX_WIDEN 0.001f
#define PRUNE_FACTOR 1.001f

float3 cross3(float3 a, float3 b)
{
    return (float3)(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float dot3(float3 a, float3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void IntersectTri(Ray *ray, __global const Tri *tri, uint instPrim)
{
    const float3 v0 = (float3)(tri->v0x, tri->v0y, tri->v0z);
    const float3 edge1 = (float3)(tri->v1x, tri->v1y, tri->v1z) - v0;
    const float3 edge2 = (float3)(tri->v2x, tri->v2y, tri->v2z) - v0;
    const float3 h = cross3(ray->D, edge2);
    const float a = dot3(edge1, h);
    if (a > -0.00001f && a < 0.00001f)
        return;
    const float f = 1.0f / a;
    const float3 s = ray->O - v0;
    const float u = f * dot3(s, h);
    if (u < 0.0f || u > 1.0f)
        return;
    const float3 q = cross3(s, edge1);
    const float v = f * dot3(ray->D, q);
    if (v < 0.0f || u + v > 1.0f)
        return;
    const float t = f * dot3(edge2, q);
    if (t > 0.0001f && t < ray->hit.t) {
        ray->hit.t = t;
        ray->hit.u = u;
        ray->hit.v = v;
        ray->hit.instPrim = instPrim;
    }
}

float finiteReciprocal(float d)
{
    const float r = 1.0f / d;
    return isinf(r) ? copysign(3.4028235e38f, r) : r;
}

float IntersectAABB(const Ray *ray, __global const BVHNode *node)
{
    const float tx1 = (node->minx - BOX_WIDEN - ray->O.x) * ray->rD.x;
    const float tx2 = (node->maxx + BOX_WIDEN - ray->O.x) * ray->rD.x;
    const float ty1 = (node->miny - BOX_WIDEN - ray->O.y) * ray->rD.y;
    const float ty2 = (node->maxy + BOX_WIDEN - ray->O.y) * ray->rD.y;
    const float tz1 = (node->minz - BOX_WIDEN - ray->O.z) * ray->rD.z;
    const float tz2 = (node->maxz + BOX_WIDEN - ray->O.z) * ray->rD.z;
    const float tmin = fmax(fmax(fmin(tx1, tx2), fmin(ty1, ty2)), fmin(tz1, tz2));
    const float tmax = fmin(fmin(fmax(tx1, tx2), fmax(ty1, ty2)), fmax(tz1, tz2));
    if (tmax >= tmin && tmin < ray->hit.t * PRUNE_FACTOR && tmax > 0.0f)
        return tmin;
    return NO_HIT;
}

void BVHIntersect(Ray *ray, __global const BVHNode *nodes, __global const Tri *tris,
                  __global const uint *idx)
{
    ray->rD = (float3)(finiteReciprocal(ray->D.x), finiteReciprocal(ray->D.y),
                      finiteReciprocal(ray->D.z));
    __global const BVHNode *node = nodes;
    /* An empty tree: the root is no leaf and has no children (they start at 2). */
    if (node->triCount == 0 && node->leftFirst < 2)
        return;
    __global const BVHNode *stack[STACK_SIZE];
    uint stackPtr = 0;
    while (1) {
        if (node->triCount > 0) {
            for (uint i = 0; i < node->triCount; i++) {
                const uint prim = idx[node->leftFirst + i];
                IntersectTri(ray, tris + prim, prim);
            }
            if (stackPtr == 0)
                break;
            node = stack[--stackPtr];
            continue;
        }
        __global const BVHNode *child1 = nodes + node->leftFirst;
        __global const BVHNode *child2 = nodes + node->leftFirst + 1;
        float dist1 = IntersectAABB(ray, child1);
        float dist2 = IntersectAABB(ray, child2);
        if (dist1 > dist2) {
            const float d = dist1;
            dist1 = dist2;
            dist2 = d;
            __global const BVHNode *c = child1;
            child1 = child2;
            child2 = c;
        }
        if (dist1 == NO_HIT) {
            if (stackPtr == 0)
                break;
            node = stack[--stackPtr];
        } else {
            node = child1;
            if (dist2 != NO_HIT)
                stack[stackPtr++] = child2;
        }
    }
}

Ray makeRay(float3 o, float3 d)
{
    Ray ray;
    ray.O = o;
    ray.D = d;
    ray.rD = (float3)(0.0f, 0.0f, 0.0f);
    ray.hit.t = NO_HIT;
    ray.hit.u = 0.0f;
    ray.hit.v = 0.0f;
    ray.hit.instPrim = 0;
    return ray;
}

__kernel void bvh_query_array(__global const BVHNode *bvhNodeData, __global const Tri *triData,
                              __global const uint *idxData, __global float *output,
                              __global const RayInput *testRays)
{
    const size_t id = get_global_id(0);
    const RayInput r = testRays[id];
    Ray ray = makeRay((float3)(r.Ox, r.Oy, r.Oz), (float3)(r.Dx, r.Dy, r.Dz));
    BVHIntersect(&ray, bvhNodeData, triData, idxData);
    output[id] = ray.hit.t < NO_HIT ? ray.hit.t : -1.0f;
}

__kernel void bvh_query_array_all(__global const BVHNode *bvhNodeData,
                                  __global const Tri *triData, __global const uint *idxData,
                                  __global float *output, __global const RayInput *testRays,
                                  __global const float *knife_map_data, int width_knife,
                                  int height_knife, float pixel_step, float height_max,
                                  float height_min, float knife_max_center)
{
    const size_t id = get_global_id(0);
    const RayInput r = testRays[id];
    const float x0 = r.Ox - (float)(width_knife - 1) * pixel_step * 0.5f;
    const float y0 = r.Oy - (float)(height_knife - 1) * pixel_step * 0.5f;
    float best = -1e30f;
    for (int ky = 0; ky < height_knife; ky++) {
        for (int kx = 0; kx < width_knife; kx++) {
            const float m = knife_map_data[(size_t)ky * (size_t)width_knife + (size_t)kx];
            if (m < 0.0f)
                continue;
            Ray ray = makeRay((float3)(x0 + (float)kx * pixel_step, y0 + (float)ky * pixel_step,
                                       height_max),
                              (float3)(r.Dx, r.Dy, r.Dz));
            BVHIntersect(&ray, bvhNodeData, triData, idxData);
            if (ray.hit.t < NO_HIT)
                best = fmax(best, height_max - ray.hit.t + m);
        }
    }
    output[id] = best != -1e30f ? best - knife_max_center : height_min;
}

__kernel void bvh_query_array_cylinder(__global const BVHNode *bvhNodeData,
                                       __global const Tri *triData,
                                       __global const uint *idxData, __global float *output,
                                       __global const RayInput *testRays,
                                       __global const float *knife_map_data, int width_knife,
                                       int height_knife, float pixel_step, float height_max,
                                       float height_min, float knife_max_center)
{
    const size_t id = get_global_id(0);
    const RayInput r = testRays[id];
    const float3 o = (float3)(r.Ox, r.Oy, r.Oz);
    const float3 d = (float3)(r.Dx, r.Dy, r.Dz);
    Ray centre = makeRay(o, d);
    BVHIntersect(&centre, bvhNodeData, triData, idxData);
    const float tc = centre.hit.t;

    const float len = sqrt(dot3(d, d));
    const float3 n = (float3)(d.x / len, d.y / len, d.z / len);
    float3 u = (float3)(1.0f, 0.0f, 0.0f);
    float3 v = (float3)(0.0f, 1.0f, 0.0f);
    if (fabs(n.z) > 1e-5f) {
        const float3 a = (float3)(1.0f, 0.0f, -n.x / n.z);
        const float3 b = (float3)(0.0f, 1.0f, -n.y / n.z);
        const float la = sqrt(dot3(a, a));
        const float lb = sqrt(dot3(b, b));
        u = (float3)(a.x / la, a.y / la, a.z / la);
        v = (float3)(b.x / lb, b.y / lb, b.z / lb);
    }
    const int sx = max(1, width_knife / 10);
    const int sy = max(1, height_knife / 10);
    const float c =
        knife_map_data[(size_t)(height_knife / 2) * (size_t)width_knife + (size_t)(width_knife / 2)];
    float best = tc - c;
    for (int ky = 0; ky < height_knife; ky += sy) {
        for (int kx = 0; kx < width_knife; kx += sx) {
            const float h = knife_map_data[(size_t)ky * (size_t)width_knife + (size_t)kx];
            if (h < 0.0f)
                continue;
            const float fx = ((float)kx - (float)(width_knife - 1) * 0.5f) * pixel_step;
            const float fy = ((float)ky - (float)(height_knife - 1) * 0.5f) * pixel_step;
            Ray ray = makeRay((float3)(o.x + u.x * fx + v.x * fy, o.y + u.y * fx + v.y * fy,
                                       o.z + u.z * fx + v.z * fy),
                              d);
            BVHIntersect(&ray, bvhNodeData, triData, idxData);
            if (ray.hit.t < NO_HIT)
                best = fmin(best, ray.hit.t - h);
        }
    }
    const float result = best + c;
    output[id] = result < NO_HIT ? result : height_min;
}

__kernel void bvh_query_map(__global const BVHNode *bvhNodeData, __global const Tri *triData,
                            __global const uint *idxData, __global float *output, uint width,
                            uint height, __global const AABB *aabb)
{
    const uint x = (uint)get_global_id(0);
    const uint y = (uint)get_global_id(1);
    const float rx = (float)x / (float)(width - 1);
    const float ry = (float)y / (float)(height - 1);
    Ray ray = makeRay((float3)(rx * aabb->lenx + aabb->minx, ry * aabb->leny + aabb->miny, 1e6f),
                      (float3)(0.0f, 0.0f, -1.0f));
    BVHIntersect(&ray, bvhNodeData, triData, idxData);
    output[(size_t)y * (size_t)width + (size_t)x] = ray.hit.t < NO_HIT ? ray.hit.t : -1.0f;
}
)CLC";
}

} // namespace simulation::BVHImp
