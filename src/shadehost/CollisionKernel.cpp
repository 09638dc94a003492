#include "internal/CollisionCache.h"

// Both kernels: one work-item per column, segments written as planes (plane l of every column,
// then plane l + 1), indexed in 64 bits so that large grids cannot wrap.
const char collision_cache::kCacheKernelSource[] = R"CLC(
#define MAX_HITS 64
#define MAX_SEGMENTS 32

// A column tries only the triangles filed under its tile (tile x tile columns), in mesh order.
__kernel void BuildDexelMapKernel(__global const float4 *vertices, __global const uint4 *triangles,
                                  __global const uint *tile_start, __global const uint *tile_triangles,
                                  uint tile, uint tiles_x, uint width, uint height, float cell,
                                  float min_x, float min_y, float origin_z,
                                  __global uint *counts, __global float2 *segments)
{
    ulong gid = get_global_id(0);
    ulong total = (ulong)width * (ulong)height;
    if (gid >= total)
        return;
    uint x = (uint)(gid % width);
    uint y = (uint)(gid / width);
    float3 o = (float3)(min_x + ((float)x + 0.5f) * cell, min_y + ((float)y + 0.5f) * cell, origin_z);
    float3 dir = (float3)(0.0f, 0.0f, 1.0f);
    float hits[MAX_HITS];
    int n = 0;
    uint own = (y / tile) * tiles_x + x / tile;
    uint last = tile_start[own + 1];
    for (uint k = tile_start[own]; k < last && n < MAX_HITS; ++k) {
        uint4 t = triangles[tile_triangles[k]];
        float3 p = vertices[t.x].xyz;
        float3 e1 = vertices[t.y].xyz - p;
        float3 e2 = vertices[t.z].xyz - p;
        float3 pv = cross(dir, e2);
        float det = dot(e1, pv);
        if (fabs(det) < 1e-8f)
            continue;
        float inv = 1.0f / det;
        float3 tv = o - p;
        float u = dot(tv, pv) * inv;
        if (u < -1e-6f || u > 1.0f + 1e-6f)
            continue;
        float3 qv = cross(tv, e1);
        float v = dot(dir, qv) * inv;
        if (v < -1e-6f || u + v > 1.0f + 1e-6f)
            continue;
        float s = dot(e2, qv) * inv;
        if (s < 0.0f)
            continue;
        hits[n++] = o.z + s;
    }
    for (int i = 1; i < n; ++i) {
        float h = hits[i];
        int j = i - 1;
        while (j >= 0 && hits[j] > h) {
            hits[j + 1] = hits[j];
            --j;
        }
        hits[j + 1] = h;
    }
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (kept == 0 || hits[i] - hits[kept - 1] > 1e-4f)
            hits[kept++] = hits[i];
    uint count = 0;
    for (int i = 0; i + 1 < kept && count < MAX_SEGMENTS; i += 2)
        if (hits[i + 1] - hits[i] > 1e-4f)
            segments[(ulong)count++ * total + gid] = (float2)(hits[i], hits[i + 1]);
    counts[gid] = count;
}

__kernel void BuildAssemblyDexelMapKernel(__global const float4 *profile, uint point_count,
                                          float4 direction, uint width, uint height, float cell,
                                          float min_x, float min_y, __global uint *counts,
                                          __global float2 *segments)
{
    ulong gid = get_global_id(0);
    ulong total = (ulong)width * (ulong)height;
    if (gid >= total)
        return;
    uint x = (uint)(gid % width);
    uint y = (uint)(gid / width);
    float cx = min_x + ((float)x + 0.5f) * cell;
    float cy = min_y + ((float)y + 0.5f) * cell;
    float3 a = direction.xyz;
    float2 found[MAX_SEGMENTS];
    int nfound = 0;
    for (uint k = 0; k + 1 < point_count; ++k) {
        float r0 = profile[k].x, h0 = profile[k].y;
        float r1 = profile[k + 1].x, h1 = profile[k + 1].y;
        float L = (h1 - h0) * 0.5f;
        if (L <= 0.0f)
            continue;
        float m = h0 + L;
        float zc = a.z * m;
        float3 p = (float3)(cx - a.x * m, cy - a.y * m, 0.0f);
        float s = dot(p, a);
        float3 q = p - a * s;
        float3 w = (float3)(0.0f, 0.0f, 1.0f) - a * a.z;
        float slope = (r1 - r0) / (h1 - h0);
        float rho = (r0 + r1) * 0.5f + slope * s;
        float delta = slope * a.z;
        float A = dot(w, w) - delta * delta;
        float B = 2.0f * (dot(q, w) - rho * delta);
        float C = dot(q, q) - rho * rho;
        float cand[4];
        int nc = 0;
        if (fabs(A) < 1e-12f) {
            if (fabs(B) >= 1e-12f)
                cand[nc++] = -C / B;
        } else {
            float disc = B * B - 4.0f * A * C;
            if (disc >= -1e-6f * (B * B + fabs(4.0f * A * C))) {
                float root = sqrt(fmax(0.0f, disc));
                float Q = -(B + (B >= 0.0f ? root : -root)) * 0.5f;
                cand[nc++] = Q / A;
                cand[nc++] = fabs(Q) > 1e-30f ? C / Q : -B / (2.0f * A);
            }
        }
        if (fabs(a.z) > 1e-12f) {
            float ends[2] = {-L, L};
            float radii[2] = {r0, r1};
            for (int e = 0; e < 2; ++e) {
                float t = (ends[e] - s) / a.z;
                float3 d = q + w * t;
                float rr = radii[e] * radii[e];
                if (dot(d, d) <= rr + 1e-6f * fmax(1.0f, rr))
                    cand[nc++] = t;
            }
        }
        float lo = INFINITY, hi = -INFINITY;
        for (int c = 0; c < nc; ++c) {
            float t = cand[c];
            if (!isfinite(t))
                continue;
            if (fabs(s + a.z * t) <= L + 1e-5f) {
                lo = fmin(lo, zc + t);
                hi = fmax(hi, zc + t);
            }
        }
        if (hi - lo > 1e-4f && nfound < MAX_SEGMENTS) {
            int j = nfound - 1;
            while (j >= 0 && found[j].x > lo) {
                found[j + 1] = found[j];
                --j;
            }
            found[j + 1] = (float2)(lo, hi);
            ++nfound;
        }
    }
    uint count = 0;
    for (int i = 0; i < nfound; ++i) {
        if (count > 0) {
            float2 last = segments[(ulong)(count - 1) * total + gid];
            if (found[i].x <= last.y + 1e-4f) {
                last.y = fmax(last.y, found[i].y);
                segments[(ulong)(count - 1) * total + gid] = last;
                continue;
            }
        }
        segments[(ulong)count++ * total + gid] = found[i];
    }
    counts[gid] = count;
}
)CLC";
