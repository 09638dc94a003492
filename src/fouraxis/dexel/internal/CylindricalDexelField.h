#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fouraxis {

// Material on one ray from the rotary axis, radii in mm; start < end once normalised.
struct DexelInterval
{
    float start = 0;
    float end = 0;
};

// A ray's intervals in the field's store; count 0: no material.
struct DexelCell
{
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// Radial intervals of material per axial position (Z index) and angular sector (angle index),
// Z-major. Filled once, then read by any number of threads.
struct CylindricalDexelField
{
    float zMin = 0, zMax = 0, zStep = 0;
    float referenceRadius = 0, arcSpacing = 0, angleStep = 0;
    std::int32_t zCount = 0, angleCount = 0;
    std::vector<DexelCell> cells;
    std::vector<DexelInterval> intervals;
};

using DexelIntervals = std::vector<DexelInterval>;

// An empty field. Throws std::invalid_argument "Invalid cylindrical Dexel Z bounds" unless
// zMin <= zMax (both finite), std::invalid_argument for a non-finite step, radius or spacing,
// and std::overflow_error when the cells would pass 100 million.
CylindricalDexelField createCylindricalDexelField(float zMin, float zMax, float zStep,
                                                  float referenceRadius, float arcSpacing);

// Replaces every ray, one list per cell in cell order, each normalised at 0.00001. Throws
// std::invalid_argument "Dexel ray assignment has the wrong size" and std::overflow_error
// "Dexel interval storage exceeds uint32 range".
void assignDexelRays(CylindricalDexelField &field, const std::vector<DexelIntervals> &rays);

// Cell access; the angle index wraps, a Z index outside [0, zCount) throws std::out_of_range
// "Dexel Z index is out of range".
std::int32_t wrapDexelAngleIndex(const CylindricalDexelField &field, std::int64_t angleIndex);
std::size_t dexelCellIndex(const CylindricalDexelField &field, std::int32_t zIndex,
                           std::int64_t angleIndex);
const DexelCell &dexelZIndexAt(const CylindricalDexelField &field, std::int32_t zIndex,
                               std::int64_t angleIndex);
DexelIntervals copyDexelRayIntervals(const CylindricalDexelField &field, std::int32_t zIndex,
                                     std::int64_t angleIndex);
float dexelZAt(const CylindricalDexelField &field, std::int32_t zIndex);
float dexelAngleAt(const CylindricalDexelField &field, std::int64_t angleIndex);

// Interval sets with a tolerance x: gaps and pieces no longer than x vanish.
void normalizeDexelIntervals(DexelIntervals &intervals, float x);
DexelIntervals subtractDexelIntervals(const DexelIntervals &a, const DexelIntervals &b, float x);
DexelIntervals complementDexelIntervals(const DexelIntervals &v, float x);
DexelIntervals uniteDexelIntervals(const DexelIntervals &a, const DexelIntervals &b, float x);
float totalDexelIntervalLength(const DexelIntervals &intervals);

// The closed boundary loops of the material in one Z slice, in the planning XY plane, material
// on the left (outer loops counter-clockwise). Throws std::out_of_range "Dexel contour Z index
// is out of range" and std::runtime_error "Open boundary while tracing Dexel interval
// topology".
std::vector<std::vector<std::array<double, 2>>>
traceDexelSliceContours(const CylindricalDexelField &field, std::int32_t zIndex, float tolerance);

} // namespace fouraxis
