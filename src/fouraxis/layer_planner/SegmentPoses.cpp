/*
 * Chooses one cutting direction per atom of a segment and turns the atoms into a four-axis path.
 * buildSegmentPoses checks the segment, asks chooseSegmentDirections for smooth angles, then snaps
 * each angle back to an allowed grid direction before making the pose. Open segments start from a
 * least-turning chain, while segments as long as their contour start from the surface normals.
 * Atoms, intervals and angles are matched by position throughout, so they must be reordered
 * together.
 */
#include "internal/SegmentPoses.h"

#include "internal/AngleHelpers.h"
#include "internal/AtomToolTests.h"
#include "internal/MdsDecomposition.h"
#include "internal/PoseInterpolation.h"

#include "../radial/internal/RadialPoses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fouraxis::layerplanner {

const char *const kCuttingDirectionIntoModel = "Cutting direction points into the model";

namespace {

// Slightly below two pi, so that an interval covering the whole circle is still recognised after
// rounding.
constexpr float kFullCircleWidth = 6.2831755f;

float gridTurn(int j, float angle)
{
    return std::fabs(wrapPi(directionAngle(j) - angle));
}

// Dynamic programming over atoms and grid directions: cost holds the cheapest sum of squared turns
// that reaches a direction, and from holds the predecessor that gave it. Squaring favours many
// small turns over one large one: a single 10 degree turn costs 100 in squared degrees, two of 5
// degrees only 50. The caller must pass at least one interval.
std::vector<float> leastTurningChain(const std::vector<DirectionInterval> &intervals)
{
    const std::size_t n = intervals.size();
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<std::array<float, kDirectionCount>> cost(n);
    std::vector<std::array<std::int32_t, kDirectionCount>> from(n);
    for (std::size_t i = 0; i < n; ++i) {
        cost[i].fill(inf);
        from[i].fill(-1);
    }
    // The middle of the first interval steers the start. A full circle has no meaningful middle,
    // so 0 is used instead.
    const float reference = intervals[0].width < kFullCircleWidth
                                ? wrapAngle(intervals[0].start_angle + intervals[0].width / 2.0f)
                                : 0.0f;
    for (int j = 0; j < kDirectionCount; ++j)
        if (directionInMask(intervals[0].mask, j)) {
            const float d = gridTurn(j, reference);
            // The small weight makes this mostly a tie-break: a start 0.1 rad off the reference
            // costs 0.00001, while a later turn of 0.1 rad costs 0.01.
            cost[0][std::size_t(j)] = 0.001f * d * d;
        }
    for (std::size_t i = 1; i < n; ++i)
        for (int j = 0; j < kDirectionCount; ++j) {
            if (!directionInMask(intervals[i].mask, j))
                continue;
            for (int l = 0; l < kDirectionCount; ++l) {
                const float previous = cost[i - 1][std::size_t(l)];
                if (!std::isfinite(previous))
                    continue;
                const float turn = gridTurn(j, directionAngle(l));
                const float c = previous + turn * turn;
                if (c < cost[i][std::size_t(j)]) {
                    cost[i][std::size_t(j)] = c;
                    from[i][std::size_t(j)] = l;
                }
            }
        }
    // Walks back from the cheapest end direction. An empty mask leaves infinite costs and
    // predecessors of -1; the clamp to 0 keeps the index valid, and buildSegmentPoses later
    // rejects such an atom.
    int e = 0;
    for (int j = 1; j < kDirectionCount; ++j)
        if (cost[n - 1][std::size_t(j)] < cost[n - 1][std::size_t(e)])
            e = j;
    std::vector<float> angles(n);
    for (std::size_t i = n; i-- > 0;) {
        angles[i] = directionAngle(e);
        e = std::max(from[i][std::size_t(e)], 0);
    }
    return angles;
}

} // namespace

// Returned angles may lie between grid directions, because smoothing averages them. A preferred
// list of the same length as the intervals marks the segment as closed; with any other length it
// is ignored and the segment is treated as open.
std::vector<float> chooseSegmentDirections(const std::vector<DirectionInterval> &intervals,
                                           int iterations, const std::vector<float> *preferred)
{
    const std::size_t n = intervals.size();
    if (n == 0)
        return {};
    const bool closed = preferred && preferred->size() == n;
    std::vector<float> angles;
    if (closed) {
        angles.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            int best = -1;
            for (int j = 0; j < kDirectionCount; ++j)
                if (directionInMask(intervals[i].mask, j) &&
                    (best < 0 || gridTurn(j, (*preferred)[i]) < gridTurn(best, (*preferred)[i])))
                    best = j;
            angles[i] = directionAngle(std::max(best, 0));
        }
    } else {
        angles = leastTurningChain(intervals);
    }
    if (n < 3)
        return angles;
    // Each angle is a neighbour twice and the middle once: its sine and cosine are taken once.
    std::vector<float> sines(n), cosines(n);
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // Averages read the angles of the previous round alone, so the result does not depend on
        // the order in which atoms are visited.
        const std::vector<float> old = angles;
        for (std::size_t i = 0; i < n; ++i) {
            sines[i] = std::sin(old[i]);
            cosines[i] = std::cos(old[i]);
        }
        float change = 0.0f;
        // In an open segment both end angles stay fixed. In a closed one the indices wrap, so with
        // n of 4 atom 0 has the neighbours 3 and 1.
        const std::size_t first = closed ? 0 : 1, end = closed ? n : n - 1;
        for (std::size_t i = first; i < end; ++i) {
            const std::size_t previous = (i + n - 1) % n, next = (i + 1) % n;
            const float average = circularMeanOfSums(
                sines[previous] + sines[i] + sines[next],
                cosines[previous] + cosines[i] + cosines[next], old[i]);
            // An average outside the atom's interval is discarded and the old angle kept.
            if (intervalContains(intervals[i], average))
                angles[i] = average;
            change += std::fabs(wrapPi(angles[i] - old[i]));
        }
        // The change is summed over the whole segment, so smoothing stops once all atoms together
        // turned less than one degree.
        if (change * radial::kDegreesPerRadian < 1.0f)
            break;
    }
    return angles;
}

Path4d buildSegmentPoses(const AtomLayer &layer, const MdsSegment &segment, bool reverse,
                         const SlicePlannerParams &params, bool close)
{
    if (segment.contour < 0 || std::size_t(segment.contour) >= layer.contours.size())
        throw std::runtime_error(kInvalidSegmentContour);
    const auto &contour = layer.contours[std::size_t(segment.contour)];
    if (segment.directions.size() != segment.atoms.size())
        throw std::runtime_error(kInvalidSegmentAtom);
    for (std::int32_t a : segment.atoms)
        if (a < 0 || std::size_t(a) >= contour.size())
            throw std::runtime_error(kInvalidSegmentAtom);

    std::vector<std::int32_t> atoms = segment.atoms;
    std::vector<DirectionInterval> intervals = segment.directions;
    if (reverse) {
        std::reverse(atoms.begin(), atoms.end());
        std::reverse(intervals.begin(), intervals.end());
    }
    // Having as many atoms as the contour counts as going all the way round. The preferred angles
    // below are read in the possibly reversed order, which keeps them aligned with the intervals.
    const bool closed = atoms.size() == contour.size();
    std::vector<float> preferred;
    if (closed)
        for (std::int32_t a : atoms) {
            const Vec3f &n = contour[std::size_t(a)].normal;
            preferred.push_back(wrapAngle(std::atan2(n[1], n[0])));
        }
    const std::vector<float> chosen = chooseSegmentDirections(
        intervals, params.direction_smoothing_iterations, closed ? &preferred : nullptr);

    Path4d poses;
    poses.reserve(atoms.size() * (close && closed ? 2 : 1));
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const ContourAtom &atom = contour[std::size_t(atoms[k])];
        // Smoothed angles can fall off the grid, so the nearest direction in the mask is taken. It
        // must also point outwards: a direction at right angles to the normal gives a product of
        // about 0 and is skipped. If none remains, the segment fails with an exception.
        int best = -1;
        for (int j = 0; j < kDirectionCount; ++j) {
            if (!directionInMask(intervals[k].mask, j))
                continue;
            const float a = directionAngle(j);
            if (std::cos(a) * atom.normal[0] + std::sin(a) * atom.normal[1] <= 1e-4f)
                continue;
            if (best < 0 || gridTurn(j, chosen[k]) < gridTurn(best, chosen[k]))
                best = j;
        }
        if (best < 0)
            throw std::runtime_error(kCuttingDirectionIntoModel);
        poses.push_back(makeAtomPose(atom, directionAngle(best), layer.slice_index, params));
    }
    if (close && closed && !poses.empty()) {
        const DirectionInterval &head = intervals.front(), &tail = intervals.back();
        // The loop is closed directly only if both ends share an allowed direction and their
        // angles differ by at most 10 degrees. Otherwise the path runs back over itself to the
        // start: poses 0 1 2 3 become 0 1 2 3 2 1 0.
        const bool shared = (head.mask[0] & tail.mask[0]) || (head.mask[1] & tail.mask[1]);
        if (shared && std::fabs(wrapPi(poses.back().angle - poses.front().angle)) <= 0.17453294f) {
            poses.push_back(poses.front());
        } else if (poses.size() >= 2) {
            const std::size_t m = poses.size();
            for (std::size_t k = m - 1; k-- > 0;)
                poses.push_back(poses[k]);
        }
    }
    // Must come after closing, so that the added poses, which carry copied angles, are unwrapped
    // along with the rest.
    unwrapPathAngles(poses);
    return poses;
}

} // namespace fouraxis::layerplanner
