#include "internal/VolumeRenderer.h"

// One work-item per pixel: march the ray through the stock's box a cell at a time, then place
// the surface by bisection and a quarter-step scan. The depth is the distance in front of the
// camera, 0 where the ray meets no material.
const char kVolumeKernelSource[] = R"CLC(
static int occupied(float3 p, __global const float *dexel, int w, int h, int layers,
                    __global const float *box, float cell)
{
    if (p.x < box[0] || p.y < box[1] || p.z < box[2] || p.x > box[3] || p.y > box[4] ||
        p.z > box[5])
        return 0;
    int ix = (int)floor((p.x - box[0]) / cell);
    int iy = (int)floor((p.y - box[1]) / cell);
    if (ix < 0 || iy < 0 || ix >= w || iy >= h)
        return 0;
    __global const float *c = dexel + ((size_t)iy * (size_t)w + (size_t)ix) * (size_t)(2 * layers + 1);
    int count = (int)(c[0] + 0.5f);
    count = clamp(count, 0, layers);
    if (count == 0 || p.z < c[1] || p.z > c[2 * count])
        return 0;
    for (int k = 0; k < count; ++k)
        if (c[1 + 2 * k] <= p.z && p.z <= c[2 + 2 * k])
            return 1;
    return 0;
}

static float4 mul(__global const float *m, float4 v)
{
    return (float4)(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                     m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                     m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                     m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

__kernel void raymarch_dexelmap(int screen_width, int screen_height,
                                __global const float *dexel, int dexel_w, int dexel_h,
                                int dexel_max_layers, __global const float *dexel_AABB,
                                float cell_size, __global const float *view,
                                __global const float *proj, __global const float *inv_viewproj,
                                int fast_raymarch, __global float *out_buffer)
{
    size_t gid = get_global_id(0);
    int x = (int)(gid % (size_t)screen_width);
    int y = (int)(gid / (size_t)screen_width);
    if (x >= screen_width || y >= screen_height)
        return;
    float ndcx = 2.0f * (float)x / (float)screen_width - 1.0f;
    float ndcy = 1.0f - 2.0f * (float)y / (float)screen_height;
    float4 nearP = mul(inv_viewproj, (float4)(ndcx, ndcy, -1.0f, 1.0f));
    float4 farP = mul(inv_viewproj, (float4)(ndcx, ndcy, 1.0f, 1.0f));
    if (nearP.w != 0.0f)
        nearP /= nearP.w;
    if (farP.w != 0.0f)
        farP /= farP.w;
    float3 origin = nearP.xyz;
    float3 dir = normalize(farP.xyz - nearP.xyz);
    size_t out = (size_t)(screen_height - 1 - y) * (size_t)screen_width + (size_t)x;

    float tmin = -INFINITY;
    float tmax = INFINITY;
    float o[3] = {origin.x, origin.y, origin.z};
    float d[3] = {dir.x, dir.y, dir.z};
    for (int a = 0; a < 3; ++a) {
        float t0 = (dexel_AABB[a] - o[a]) / d[a];
        float t1 = (dexel_AABB[a + 3] - o[a]) / d[a];
        if (t0 > t1) {
            float s = t0;
            t0 = t1;
            t1 = s;
        }
        if (isnan(t0) || isnan(t1)) {
            // A ray in the slab's plane: inside when its coordinate lies between the planes.
            if (o[a] < dexel_AABB[a] || o[a] > dexel_AABB[a + 3]) {
                out_buffer[out] = 0.0f;
                return;
            }
            continue;
        }
        tmin = fmax(tmin, t0);
        tmax = fmin(tmax, t1);
        if (tmin > tmax) {
            out_buffer[out] = 0.0f;
            return;
        }
    }
    tmin = fmax(tmin, 0.0f);
    float step = fmax(cell_size, 0.01f);
    float refine = step * 0.25f;
    float prev = tmin;
    float depth = 0.0f;
    // Counted steps: t is recomputed each time, so far from the origin it cannot stall, and no
    // ray takes more steps than crossing the grid diagonally a few times needs.
    float zcells = (dexel_AABB[5] - dexel_AABB[2]) / step;
    int cap = 4 * (dexel_w + dexel_h) + 64 + (int)fmin(fmax(zcells, 0.0f), 65536.0f) * 4;
    float span = (tmax - tmin) / step;
    int steps = (int)fmin(fmax(span, 0.0f), (float)cap) + 1;
    for (int n = 0; n < steps; ++n) {
        float t = tmin + (float)n * step;
        if (t > tmax)
            break;
        if (!occupied(origin + dir * t, dexel, dexel_w, dexel_h, dexel_max_layers, dexel_AABB,
                      cell_size)) {
            prev = t;
            continue;
        }
        float hit = t;
        float lo = prev;
        float hi = t;
        for (int i = 0; i < 6; ++i) {
            float mid = 0.5f * (lo + hi);
            if (occupied(origin + dir * mid, dexel, dexel_w, dexel_h, dexel_max_layers,
                         dexel_AABB, cell_size)) {
                hit = mid;
                hi = mid;
            } else {
                lo = mid;
            }
        }
        for (int r = 0; r < 4; ++r) {
            float s = fmax(tmin, hit - step) + (float)r * refine;
            if (s >= hit)
                break;
            if (occupied(origin + dir * s, dexel, dexel_w, dexel_h, dexel_max_layers,
                         dexel_AABB, cell_size)) {
                hit = s;
                break;
            }
        }
        float3 p = origin + dir * hit;
        float4 v = mul(view, (float4)(p, 1.0f));
        depth = fmax(-v.z, 0.0f);
        break;
    }
    (void)fast_raymarch;
    out_buffer[out] = depth;
}
)CLC";
