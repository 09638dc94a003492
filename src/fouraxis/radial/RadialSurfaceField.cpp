/*
 * Records how far the part reaches from the Z axis for each slice and angle, and derives from that
 * the radius a roughing cutter has to keep. The field is one flat array with a row per slice and
 * sampleCount angles in a row, where 0 means no surface was found. Rays fill it first, then
 * segment ends and mesh vertices raise single cells. The envelope query takes the largest value
 * under the cutter's footprint, spread over neighbouring slices and angles. The slices must be
 * sorted by rising height, because they are found by binary search.
 */
#include "internal/RadialSurfaceField.h"

#include "internal/RadialPoses.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::radial {

std::int64_t roundHalfAway(float x)
{
    return std::llround(x);
}

namespace {

float rangeMax(const float *from, const float *to, float m)
{
    for (const float *v = from; v < to; ++v)
        m = std::max(m, *v);
    return m;
}

} // namespace

// Takes the largest value from centre - w to centre + w round the circle, and at least 0. With 8
// samples, centre 1 and w 2 the window runs from -1 to 3, read as sample 7 and samples 0 to 3.
// Once windows as wide as the row are dealt with, at most one end can wrap, so two pieces are
// enough.
float cyclicWindowMax(const float *row, std::int32_t count, std::int64_t centre, std::int64_t w)
{
    // Contiguous pieces instead of a remainder per sample: this is the planner's hot loop.
    if (2 * w + 1 >= count)
        return rangeMax(row, row + count, 0.0f);
    const std::int64_t c = cyclicIndex(centre, count);
    const std::int64_t lo = c - w, hi = c + w;
    if (lo < 0)
        return rangeMax(row + (lo + count), row + count, rangeMax(row, row + hi + 1, 0.0f));
    if (hi >= count)
        return rangeMax(row + lo, row + count, rangeMax(row, row + (hi - count) + 1, 0.0f));
    return rangeMax(row + lo, row + hi + 1, 0.0f);
}

float toolRadiusOf(const PlannerParams &params)
{
    return std::max(params.tool_tip_radius_mm, params.tool_shank_radius_mm);
}

float footprintRadiusOf(const PlannerParams &params)
{
    // A roughing shank wider than its flutes sweeps wider too; the field holds every radius
    // out to the stock, so the wider disk covers it wherever it stands.
    const double shank = params.roughing_tool.shankDiameter / 2.0;
    // A shank diameter that is NaN or infinite is ignored, and the tool radius alone counts.
    const float widest =
        std::isfinite(shank) ? std::max(toolRadiusOf(params), float(shank)) : toolRadiusOf(params);
    return widest + params.roughing_finish_allowance_mm;
}

// Returns slices.size() when every slice lies below z, so callers must check before indexing.
// firstSliceAbove differs only for a slice exactly at z, which it passes over.
std::size_t firstSliceAtOrAbove(const std::vector<SliceLayer> &slices, float z)
{
    return std::size_t(std::lower_bound(slices.begin(), slices.end(), z,
                                        [](const SliceLayer &s, float v) { return s.height < v; }) -
                       slices.begin());
}

std::size_t firstSliceAbove(const std::vector<SliceLayer> &slices, float z)
{
    return std::size_t(std::upper_bound(slices.begin(), slices.end(), z,
                                        [](float v, const SliceLayer &s) { return v < s.height; }) -
                       slices.begin());
}

// Enough samples that their distance along the circle is no more than spacing: radius 10 and
// spacing 0.5 give 62.83 / 0.5, rounded up to 126. The floor on spacing prevents a division by
// zero.
std::int32_t angleSampleCount(float radius, float spacing)
{
    const float n = std::ceil(std::max(0.0f, radius) * kTwoPi / std::max(0.00001f, spacing));
    // Past this the grids would not fit in memory: the radius and spacing are unusable.
    if (!(n <= 1e7f))
        throw std::invalid_argument("Too many angular samples for the roughing radius");
    return std::max(3, std::int32_t(n));
}

namespace {

void splat(RadialSurfaceField &field, std::size_t slice, float x, float y)
{
    const float rho = std::hypot(x, y);
    // A point on the axis has no angle and cannot raise the radius.
    if (rho <= 1e-8f)
        return;
    const std::int32_t ns = field.sampleCount;
    // The nearest sample may be one past the end: with 360 samples and phase 0, 359.7 degrees
    // rounds to 360, which cyclicIndex turns into 0.
    const std::int32_t k = cyclicIndex(
        roundHalfAway(float(ns) * wrapAngle(std::atan2(y, x) - field.phase) / kTwoPi), ns);
    float &v = field.values[slice * std::size_t(ns) + std::size_t(k)];
    v = std::max(v, rho);
}

} // namespace

RadialSurfaceField buildRadialRayField(const std::vector<SliceLayer> &slices,
                                       std::int32_t sampleCount, float phase)
{
    if (sampleCount < 1)
        throw std::invalid_argument("Radial surface field needs at least one sample");
    RadialSurfaceField field;
    field.sampleCount = sampleCount;
    field.phase = phase;
    const std::size_t ns = std::size_t(sampleCount);
    field.values.assign(slices.size() * ns, 0.0f);
    if (slices.empty())
        return field;
    // The slices are shared among threads; each iteration writes only its own row.
    const auto count = std::int64_t(slices.size());
#pragma omp parallel for schedule(static)
    for (std::int64_t s = 0; s < count; ++s) {
        const SliceLayer &slice = slices[std::size_t(s)];
        float *row = field.values.data() + std::size_t(s) * ns;
        for (std::size_t k = 0; k < ns; ++k) {
            const float a = wrapAngle(float(k) * kTwoPi / float(ns) + phase);
            const float ca = std::cos(a), sa = std::sin(a);
            float v = 0.0f;
            for (const auto &contour : slice.contours)
                for (const AtomicSegment &seg : contour) {
                    const float x0 = seg.start[0], y0 = seg.start[1];
                    const float x1 = seg.end[0], y1 = seg.end[1];
                    // This is the cross product of segment and ray direction. Near zero they are
                    // parallel and give no usable crossing; buildRadialSurfaceField still enters
                    // the ends of such a segment.
                    const float d = (x1 - x0) * sa - (y1 - y0) * ca;
                    if (std::fabs(d) <= 1e-8f)
                        continue;
                    float t = -(x0 * sa - y0 * ca) / d;
                    // The small slack keeps a ray through a shared corner from slipping between
                    // both segments; the clamp then puts the hit back on the segment.
                    if (t < -0.00001f || t > 1.00001f)
                        continue;
                    t = std::clamp(t, 0.0f, 1.0f);
                    const float hx = x0 + t * (x1 - x0), hy = y0 + t * (y1 - y0);
                    const float rho = hx * ca + hy * sa;
                    // A negative rho is a hit behind the axis, which belongs to the opposite ray.
                    if (rho >= 0.0f)
                        v = std::max(v, rho);
                }
            row[k] = v;
        }
    }
    return field;
}

// Rays can pass on either side of a narrow peak, so the segment ends and mesh vertices are entered
// as well, each in its nearest angle cell. They can only raise a value.
RadialSurfaceField buildRadialSurfaceField(const std::vector<SliceLayer> &slices,
                                           std::int32_t sampleCount, float phase,
                                           const PlannerMesh &mesh)
{
    RadialSurfaceField field = buildRadialRayField(slices, sampleCount, phase);
    if (slices.empty())
        return field;
    for (std::size_t s = 0; s < slices.size(); ++s)
        for (const auto &contour : slices[s].contours)
            for (const AtomicSegment &seg : contour) {
                splat(field, s, seg.start[0], seg.start[1]);
                splat(field, s, seg.end[0], seg.end[1]);
            }
    for (const auto &v : mesh.vertices) {
        const float z = v[2];
        // A vertex goes to the slice nearest in height, the lower one on a tie, and to the last
        // slice if it lies above them all.
        std::size_t s = firstSliceAtOrAbove(slices, z);
        if (s == slices.size())
            s = slices.size() - 1;
        else if (s > 0 && !(std::fabs(slices[s - 1].height - z) > std::fabs(slices[s].height - z)))
            s = s - 1;
        splat(field, s, v[0], v[1]);
    }
    return field;
}

float surfaceEnvelopeRadius(const RadialSurfaceField &field, const std::vector<SliceLayer> &slices,
                            std::int32_t sample, float radius, float z1, float z2,
                            const PlannerParams &params)
{
    const float k = footprintRadiusOf(params);
    const std::int32_t ns = field.sampleCount;
    const float zlo = std::min(z1, z2), zhi = std::max(z1, z2);
    // Arc length of one sample at this radius, floored so that radius 0 does not divide by zero.
    const float g = std::max(0.00001f, (kTwoPi / float(ns)) * radius);
    float m = 0.0f;
    const std::int64_t half = ns / 2;
    for (std::size_t s = firstSliceAtOrAbove(slices, zlo - k - 0.000001f);
         s < slices.size() && slices[s].height <= zhi + k + 0.000001f; ++s) {
        const float h = slices[s].height;
        const float dz = std::max({zlo - h, h - zhi, 0.0f});
        // Half the width of the footprint disk at this slice's height. With k 5 and dz 3 it is 4;
        // at radius 10 with 360 samples g is about 0.1745, so w is 23 samples. The cap at half a
        // turn is applied before the conversion to an integer.
        const float c = std::sqrt(std::max(0.0f, k * k - dz * dz));
        const std::int64_t w = std::int64_t(std::min(double(std::ceil(c / g)), double(half)));
        m = std::max(m, cyclicWindowMax(field.values.data() + s * std::size_t(ns), ns, sample, w));
    }
    // If no slice is in reach, m is 0 and only the allowance is returned.
    return m + params.roughing_finish_allowance_mm;
}

} // namespace fouraxis::radial
