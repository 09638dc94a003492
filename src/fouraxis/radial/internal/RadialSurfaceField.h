#pragma once

#include "../PlannerMesh.h"
#include "../PlannerRecords.h"

#include <cstdint>
#include <vector>

namespace fouraxis::radial {

struct SliceLayer;

// The largest distance from the rotary axis at which part material was found, per collision
// slice and angular sample: the only picture of the part the axial roughing consults.
struct RadialSurfaceField
{
    std::int32_t sampleCount = 0; // Ns per full turn
    float phase = 0.0f;           // angle of sample 0
    std::vector<float> values;    // slice-major, Ns per slice; 0 where nothing was found
};

// An index taken modulo count and raised into [0, count).
inline std::int32_t cyclicIndex(std::int64_t i, std::int32_t count)
{
    std::int64_t r = i % count;
    if (r < 0)
        r += count;
    return std::int32_t(r);
}

// The largest of row[centre - w .. centre + w], indices cyclic over count; centre any integer.
float cyclicWindowMax(const float *row, std::int32_t count, std::int64_t centre, std::int64_t w);

// Halves away from zero.
std::int64_t roundHalfAway(float x);

// The tool radius K of a parameter record: the larger of tip and shank.
float toolRadiusOf(const PlannerParams &params);

// The disk the clearance tests lay on the field: K, or the roughing tool's shank radius where
// that is wider, grown by the finish allowance, so the stock left is left beside the tool as
// well as under it.
float footprintRadiusOf(const PlannerParams &params);

// Rays from the axis against every slice's segments (slices in parallel), then the contour
// points and the mesh vertices splatted into their nearest sample and slice.
RadialSurfaceField buildRadialSurfaceField(const std::vector<SliceLayer> &collisionSlices,
                                           std::int32_t sampleCount, float phase,
                                           const PlannerMesh &mesh);

// The ray pass alone, without the splats.
RadialSurfaceField buildRadialRayField(const std::vector<SliceLayer> &collisionSlices,
                                       std::int32_t sampleCount, float phase);

// The largest part radius under the footprint disk held at the sample while its centre runs
// axially from z1 to z2, with the angular footprint measured at `radius`; plus the allowance.
float surfaceEnvelopeRadius(const RadialSurfaceField &field,
                            const std::vector<SliceLayer> &collisionSlices, std::int32_t sample,
                            float radius, float z1, float z2, const PlannerParams &params);

// max(3, ceil(radius x 2 pi / spacing)).
std::int32_t angleSampleCount(float radius, float spacing);

// First slice whose height is >= z / > z (the slices ascend by height).
std::size_t firstSliceAtOrAbove(const std::vector<SliceLayer> &slices, float z);
std::size_t firstSliceAbove(const std::vector<SliceLayer> &slices, float z);

} // namespace fouraxis::radial
