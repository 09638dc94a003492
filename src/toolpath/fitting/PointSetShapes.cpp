/*
 * Judges shapes from bare point sets: whether a set of 2D segments lies on a circle, and which two
 * 3D points are far apart in the XZ plane. The circle test samples the segments evenly and
 * measures the samples' scatter around their mean distance from the centroid. The two pair
 * searches avoid comparing every pair: one compares only points extreme in x or z, the other takes
 * the ends along the direction of greatest spread. The functions share no state, and the pair
 * searches leave their outputs untouched for an empty set.
 */
#include "PointSetShapes.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

constexpr float kSampleStep = 0.01f;
// An absolute distance, not a share of the radius, so coarse polygons fail: with 12 sides and
// corners at radius 10, the middle of a side lies about 0.34 further in.
constexpr float kRadiusTolerance = 0.01f;

// Calls visit with every sample point of every segment, in order. The step count of a segment
// is its length over the sampling step, scaled down by thin when the whole set would exceed the
// sample budget.
template<typename Visit>
void forEachSample(const std::vector<glm::vec2> &s, double thin, Visit visit)
{
    // Points are taken in pairs, each pair a segment of its own; an odd last point is ignored.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const glm::vec2 a = s[i], b = s[i + 1];
        const float length = glm::length(b - a);
        // Written as a negation so that a NaN length also lands here and never reaches the
        // conversion to an integer below.
        if (!(length >= kSampleStep)) {
            visit(a);
            visit(b);
            continue;
        }
        // Length 1 gives 100 steps, or 50 with thin 0.5. At least one step is kept, as k divides
        // below.
        const auto k = std::max<std::size_t>(
            1, static_cast<std::size_t>(std::floor(double(length / kSampleStep) * thin)));
        const glm::vec2 step = (b - a) / static_cast<float>(k);
        // Each step visits both of its ends, so inner points come twice: three steps visit 0, 1,
        // 1, 2, 2, 3. That makes 2k visits, the count isCircleLike estimates beforehand.
        for (std::size_t j = 0; j < k; ++j) {
            visit(a + static_cast<float>(j) * step);
            visit(a + static_cast<float>(j + 1) * step);
        }
    }
}

struct Extreme
{
    float value;
    std::int32_t index;
};

void keepSmallest(Extreme &first, Extreme &second, float v, std::int32_t i)
{
    // A new best pushes the old one into second place: with 1 and 4 held, 0 gives 0 and 1, while 2
    // gives 1 and 2. Ties keep the earlier point.
    if (v < first.value) {
        second = first;
        first = {v, i};
    } else if (v < second.value) {
        second = {v, i};
    }
}

void keepLargest(Extreme &first, Extreme &second, float v, std::int32_t i)
{
    if (v > first.value) {
        second = first;
        first = {v, i};
    } else if (v > second.value) {
        second = {v, i};
    }
}

double distanceXZ(const glm::vec3 &a, const glm::vec3 &b)
{
    const double dx = double(a.x) - double(b.x), dz = double(a.z) - double(b.z);
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

bool isCircleLike(const std::vector<glm::vec2> &segments)
{
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < segments.size(); i += 2) {
        const glm::vec2 a = segments[i], b = segments[i + 1];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x)
            || !std::isfinite(b.y))
            return false;
        const float length = glm::length(b - a);
        // Predicts the visits of forEachSample without thinning: two per step, or the two ends of
        // a short segment.
        total += length >= kSampleStep ? 2.0 * std::floor(length / kSampleStep) : 2.0;
    }
    // No segments means no samples; leaving here keeps n above zero for the divisions below.
    if (total <= 0.0)
        return false;
    // Stays 1 within the budget; an estimate of twice the budget gives 0.5, halving the steps of
    // each long segment.
    const double thin = std::min(1.0, double(kMaxCircleSamples) / total);

    // Three passes over the samples instead of one list of them: the centroid, the mean
    // distance from it, then the share near that mean.
    double sumX = 0.0, sumY = 0.0;
    // Counted anew, since thinning makes total too high. All three passes must use the same thin
    // for n to fit them.
    std::size_t n = 0;
    forEachSample(segments, thin, [&](const glm::vec2 &p) {
        sumX += p.x;
        sumY += p.y;
        ++n;
    });
    const glm::vec2 centroid(static_cast<float>(sumX / double(n)),
                             static_cast<float>(sumY / double(n)));
    double sumDistance = 0.0;
    forEachSample(segments, thin,
                  [&](const glm::vec2 &p) { sumDistance += glm::length(p - centroid); });
    const auto radius = static_cast<float>(sumDistance / double(n));
    std::size_t near = 0;
    forEachSample(segments, thin, [&](const glm::vec2 &p) {
        if (std::fabs(glm::length(p - centroid) - radius) < kRadiusTolerance)
            ++near;
    });
    // Strictly more than 95 percent: of 200 samples, 190 near the mean radius are too few and 191
    // are enough.
    return double(near) > 0.95 * double(n);
}

void farthestPairByExtremes(const std::vector<glm::vec3> &points, std::int32_t &firstIndex,
                            std::int32_t &secondIndex, double &distance, glm::vec3 &midpoint)
{
    if (points.empty())
        return;
    const glm::vec3 &p0 = points[0];
    // Both places start with point 0, so the loop can begin at 1 and each index is valid even for
    // a single point.
    Extreme minX[2] = {{p0.x, 0}, {p0.x, 0}}, maxX[2] = {{p0.x, 0}, {p0.x, 0}};
    Extreme minZ[2] = {{p0.z, 0}, {p0.z, 0}}, maxZ[2] = {{p0.z, 0}, {p0.z, 0}};
    for (std::size_t k = 1; k < points.size(); ++k) {
        const auto i = static_cast<std::int32_t>(k);
        keepSmallest(minX[0], minX[1], points[k].x, i);
        keepLargest(maxX[0], maxX[1], points[k].x, i);
        keepSmallest(minZ[0], minZ[1], points[k].z, i);
        keepLargest(maxZ[0], maxZ[1], points[k].z, i);
    }
    std::vector<std::int32_t> candidates{minX[0].index, minX[1].index, maxX[0].index,
                                         maxX[1].index, minZ[0].index, minZ[1].index,
                                         maxZ[0].index, maxZ[1].index};
    // One point can hold several places; sorting lets unique drop the repeats. It also makes
    // firstIndex the smaller index. At most eight candidates remain, so at most 28 pairs are
    // compared.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    distance = 0.0;
    for (std::size_t a = 0; a < candidates.size(); ++a) {
        for (std::size_t b = a + 1; b < candidates.size(); ++b) {
            const glm::vec3 &p = points[std::size_t(candidates[a])];
            const glm::vec3 &q = points[std::size_t(candidates[b])];
            const double d = distanceXZ(p, q);
            // Strictly greater, so the first of equally distant pairs wins. If all candidates
            // share one XZ position, distance is 0 and the indices and midpoint keep the caller's
            // values.
            if (d > distance) {
                distance = d;
                firstIndex = candidates[a];
                secondIndex = candidates[b];
                // The distance ignores y, but the midpoint averages it too.
                midpoint = (p + q) * 0.5f;
            }
        }
    }
}

void farthestPairByPrincipalAxis(const std::vector<glm::vec3> &points, std::int32_t &firstIndex,
                                 std::int32_t &secondIndex, double &distance,
                                 glm::vec3 &midpoint)
{
    if (points.empty())
        return;
    double sumX = 0.0, sumZ = 0.0;
    for (const glm::vec3 &p : points) {
        sumX += p.x;
        sumZ += p.z;
    }
    const auto meanX = static_cast<float>(sumX / double(points.size()));
    const auto meanZ = static_cast<float>(sumZ / double(points.size()));
    double sxx = 0.0, sxz = 0.0, szz = 0.0;
    for (const glm::vec3 &p : points) {
        const double dx = double(p.x) - meanX, dz = double(p.z) - meanZ;
        sxx += dx * dx;
        sxz += dz * dx;
        szz += dz * dz;
    }
    // Angle of the axis of greatest spread, from x towards z. For (x, z) points (0, 0), (1, 1),
    // (2, 2) all three sums are 2, so atan2(4, 0) / 2 gives 45 degrees.
    const double half = std::atan2(2.0 * sxz, sxx - szz) / 2.0;
    const double c = std::cos(half), s = std::sin(half);
    std::size_t lo = 0, hi = 0;
    double loValue = 0.0, hiValue = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Position along that axis, measured from the mean; its smallest and largest values pick
        // the pair.
        const double v = (double(points[k].x) - meanX) * c + (double(points[k].z) - meanZ) * s;
        if (k == 0 || v < loValue) {
            loValue = v;
            lo = k;
        }
        if (k == 0 || v > hiValue) {
            hiValue = v;
            hi = k;
        }
    }
    // The order follows the axis, so firstIndex may be the larger index. A single point yields
    // index 0 twice, distance 0 and itself as midpoint.
    firstIndex = static_cast<std::int32_t>(lo);
    secondIndex = static_cast<std::int32_t>(hi);
    distance = distanceXZ(points[lo], points[hi]);
    midpoint = (points[lo] + points[hi]) * 0.5f;
}

} // namespace toolpath
