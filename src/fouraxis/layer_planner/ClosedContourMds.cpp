/*
 * Splits the contours of a layer into segments of consecutive accessible atoms and gives each atom
 * of a segment one discrete direction. A contour without inaccessible atoms becomes one closed
 * loop; otherwise it is cut at those atoms into open runs. Open runs are solved by dynamic
 * programming along the run, closed loops by repeated local sweeps in which an atom is weighed
 * against both neighbours. Both methods trade turning between neighbours against deviation from
 * the atom's normal, and the Finish variant also takes the distance between atoms into account.
 */
#include "internal/ClosedContourMds.h"

#include "internal/AngleHelpers.h"
#include "internal/AtomToolTests.h"

#include "../radial/internal/RadialPoses.h"

#include <array>
#include <cmath>
#include <limits>

namespace fouraxis::layerplanner {

namespace {

// Marks directions that are not allowed or cannot be reached, so a finite cost beats them in a
// plain comparison.
constexpr float kInfiniteCost = std::numeric_limits<float>::infinity();
constexpr int kLoopSweeps = 80;
constexpr std::size_t kRunCandidates = 8;

// |x - y| on the circle, in [0, pi].
float closedAngleGap(float x, float y)
{
    // fmod keeps the sign of x - y, so a negative remainder is lifted by a full turn before the
    // fold at pi. With x = 0.1 and y = 6.2, -6.1 becomes about 0.183, the short way round.
    float d = std::fmod(x - y, radial::kTwoPi);
    if (d < 0.0f)
        d += radial::kTwoPi;
    if (d > radial::kPiF)
        d -= radial::kTwoPi;
    return std::fabs(d);
}

float closedDirectionGap(int i, float angle)
{
    return closedAngleGap(directionAngle(i), angle);
}

std::vector<int> allowedDirections(const ContourAtom &atom)
{
    // A direction is allowed if at least one interval contains it. Merging the masks first lists
    // each index once and in ascending order, so the strict comparisons in the solvers prefer the
    // lowest index on equal costs.
    std::array<std::uint64_t, 2> mask{};
    for (const DirectionInterval &d : atom.accessibility) {
        mask[0] |= d.mask[0];
        mask[1] |= d.mask[1];
    }
    std::vector<int> out;
    for (int j = 0; j < kDirectionCount; ++j)
        if (directionInMask(mask, j))
            out.push_back(j);
    return out;
}

float normalAngle(const ContourAtom &atom)
{
    // Only the first two components of the normal count. The result lies in [-pi, pi], which
    // closedAngleGap accepts without further normalising.
    return std::atan2(atom.normal[1], atom.normal[0]);
}

float atomGap(const ContourAtom &a, const ContourAtom &b)
{
    const float x = a.offset_mid[0] - b.offset_mid[0];
    const float y = a.offset_mid[1] - b.offset_mid[1];
    const float z = a.offset_mid[2] - b.offset_mid[2];
    // The floor keeps coincident atoms from causing a division by zero in the Finish costs, which
    // divide a squared turn by this distance.
    return std::fmax(std::sqrt(x * x + y * y + z * z), 0.001f);
}

float directionTurnCost(int l, int h)
{
    // The table is flat, with l selecting the row and h the column. In chooseRunDirections l is
    // the new direction and h its predecessor.
    return directionChangeCostTable()[std::size_t(l * kDirectionCount + h)];
}

} // namespace

std::vector<MdsSegment> decomposeClosedContours(const AtomLayer &layer, std::uint64_t &unmachinable,
                                                PlannerVariant variant)
{
    // The count is reset here, so a caller that wants a total over several layers has to add the
    // results up itself.
    unmachinable = 0;
    std::vector<MdsSegment> segments;
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
        const auto &contour = layer.contours[c];
        const std::size_t n = contour.size();
        if (n == 0)
            continue;
        // Stays -1 while the contour has no inaccessible atom; otherwise it ends as the index of
        // the last one, which serves as the cut.
        std::int64_t last = -1;
        for (std::size_t k = 0; k < n; ++k)
            if (contour[k].accessibility.empty()) {
                ++unmachinable;
                last = std::int64_t(k);
            }
        if (last < 0) {
            MdsSegment loop = chooseLoopDirections(layer, std::int32_t(c), variant);
            // A contour of one atom yields no segment, and it is not counted as unmachinable
            // either.
            if (loop.atoms.size() >= 2)
                segments.push_back(std::move(loop));
            continue;
        }
        std::vector<std::int32_t> run;
        for (std::size_t k = 0; k < n; ++k) {
            // Starting just behind a blocked atom keeps a run that crosses the index wrap in one
            // piece. With n = 5 and atom 3 blocked the order is 4, 0, 1, 2, 3, giving the single
            // run 4, 0, 1, 2. The blocked atom comes last and so ends the final run.
            const std::size_t d = (std::size_t(last) + 1 + k) % n;
            if (contour[d].accessibility.empty()) {
                if (run.size() >= 2)
                    appendRunSegment(layer, std::int32_t(c), run, segments, variant);
                run.clear();
            } else {
                run.push_back(std::int32_t(d));
            }
        }
        if (run.size() >= 2)
            appendRunSegment(layer, std::int32_t(c), run, segments, variant);
    }
    return segments;
}

void appendRunSegment(const AtomLayer &layer, std::int32_t contour,
                      const std::vector<std::int32_t> &run, std::vector<MdsSegment> &segments,
                      PlannerVariant variant)
{
    MdsSegment segment = chooseRunDirections(layer, contour, run, variant);
    if (segment.atoms.size() >= 2)
        segments.push_back(std::move(segment));
}

// cost[k][l] holds the cheapest chain found that ends at run atom k with direction l, and
// from[k][l] the direction before it. Only the kRunCandidates cheapest predecessors are extended,
// so the result is a good chain but not a guaranteed optimum. The entries of run index the contour
// in path order and may wrap past its end.
MdsSegment chooseRunDirections(const AtomLayer &layer, std::int32_t contourIndex,
                               const std::vector<std::int32_t> &run, PlannerVariant variant)
{
    MdsSegment segment;
    segment.layer = layer.slice_index;
    segment.contour = contourIndex;
    segment.atoms = run;
    const std::size_t n = run.size();
    if (n == 0)
        return segment;
    const auto &contour = layer.contours.at(std::size_t(contourIndex));
    const auto atom = [&](std::size_t k) -> const ContourAtom & {
        return contour.at(std::size_t(run[k]));
    };
    const bool finish = variant == PlannerVariant::Finish;
    std::vector<std::array<float, kDirectionCount>> cost(n);
    std::vector<std::array<std::int32_t, kDirectionCount>> from(n);
    for (std::size_t k = 0; k < n; ++k) {
        cost[k].fill(kInfiniteCost);
        from[k].fill(-1);
    }
    const float phi0 = normalAngle(atom(0));
    for (int i : allowedDirections(atom(0))) {
        const float d = closedDirectionGap(i, phi0);
        // The first atom has no predecessor and pays only for leaving its normal. Directions
        // outside its allowed set stay infinite and are skipped as predecessors.
        cost[0][std::size_t(i)] = 0.01f * d * d;
    }
    for (std::size_t k = 1; k < n; ++k) {
        // The eight cheapest finite predecessors, ascending; equal costs keep the lower index.
        std::array<int, kRunCandidates> candidates{};
        std::size_t count = 0;
        for (int h = 0; h < kDirectionCount; ++h) {
            const float c = cost[k - 1][std::size_t(h)];
            if (!std::isfinite(c))
                continue;
            std::size_t at = 0;
            while (at < count && !(cost[k - 1][std::size_t(candidates[at])] > c))
                ++at;
            if (at >= kRunCandidates)
                continue;
            // Shifting opens slot at; when the list is full, the dearest entry falls off the end.
            // With costs 1, 3, 5 and a new 4, at is 2, so 5 moves to slot 3 and 4 takes slot 2.
            for (std::size_t s = std::min(count, kRunCandidates - 1); s > at; --s)
                candidates[s] = candidates[s - 1];
            candidates[at] = h;
            count = std::min(count + 1, kRunCandidates);
        }
        const float dist = atomGap(atom(k), atom(k - 1));
        const float phi = normalAngle(atom(k));
        for (int l : allowedDirections(atom(k))) {
            const float dn = closedDirectionGap(l, phi);
            for (std::size_t s = 0; s < count; ++s) {
                const int h = candidates[s];
                float w;
                if (finish) {
                    const float turn = closedAngleGap(directionAngle(h), directionAngle(l));
                    // The same turn costs more over a short gap: 0.2 rad costs 0.08 over a
                    // distance of 0.5 but 0.02 over 2. The normal term grows with distance
                    // instead.
                    w = turn * turn / dist + cost[k - 1][std::size_t(h)] + dist * 0.05f * dn * dn;
                } else {
                    w = cost[k - 1][std::size_t(h)] + directionTurnCost(l, h) + 0.002f * dn * dn;
                }
                if (w < cost[k][std::size_t(l)]) {
                    cost[k][std::size_t(l)] = w;
                    from[k][std::size_t(l)] = h;
                }
            }
        }
    }
    int e = 0;
    for (int j = 1; j < kDirectionCount; ++j)
        if (cost[n - 1][std::size_t(j)] < cost[n - 1][std::size_t(e)])
            e = j;
    segment.directions.resize(n);
    // The chain is known only from its end, so directions are filled from last to first. The
    // decrement inside the condition lets the unsigned index stop after 0.
    for (std::size_t k = n; k-- > 0;) {
        segment.directions[k] = singleDirectionInterval(e);
        // A row without a finite cost has no predecessors; its walk goes on from direction 0.
        e = std::max(from[k][std::size_t(e)], 0);
    }
    return segment;
}

MdsSegment chooseLoopDirections(const AtomLayer &layer, std::int32_t contourIndex,
                                PlannerVariant variant)
{
    const auto &contour = layer.contours.at(std::size_t(contourIndex));
    const std::size_t n = contour.size();
    MdsSegment segment;
    segment.layer = layer.slice_index;
    segment.contour = contourIndex;
    for (std::size_t i = 0; i < n; ++i)
        segment.atoms.push_back(std::int32_t(i));
    segment.directions.resize(n);
    // A lone atom has no neighbours to weigh, so it returns without a chosen direction and
    // decomposeClosedContours drops it.
    if (n < 2)
        return segment;

    std::vector<std::vector<int>> allowed(n);
    std::vector<float> phi(n);
    for (std::size_t i = 0; i < n; ++i) {
        allowed[i] = allowedDirections(contour[i]);
        phi[i] = normalAngle(contour[i]);
    }
    std::vector<int> r(n, 0);
    if (variant == PlannerVariant::Finish) {
        for (std::size_t i = 0; i < n; ++i) {
            // Each atom starts at the allowed direction nearest its normal, ignoring neighbours;
            // the sweeps then smooth the turns. An atom with no allowed direction keeps index 0.
            float best = kInfiniteCost;
            for (int j : allowed[i]) {
                const float d = closedDirectionGap(j, phi[i]);
                if (d < best) {
                    best = d;
                    r[i] = j;
                }
            }
        }
        for (int sweep = 0; sweep < kLoopSweeps; ++sweep) {
            bool changed = false;
            for (std::size_t s = 0; s < n; ++s) {
                // Changes take effect at once within a sweep, so alternating the order lets them
                // spread both ways round the loop.
                const std::size_t i = sweep % 2 == 0 ? s : n - 1 - s;
                if (allowed[i].empty())
                    continue;
                const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
                const float dP = atomGap(contour[prev], contour[i]);
                const float dN = atomGap(contour[next], contour[i]);
                float best = kInfiniteCost;
                int chosen = r[i];
                for (int l : allowed[i]) {
                    const float a = closedAngleGap(directionAngle(r[next]), directionAngle(l));
                    const float b = closedAngleGap(directionAngle(r[prev]), directionAngle(l));
                    const float c = closedDirectionGap(l, phi[i]);
                    // Weight 0.025 on the sum of both gaps equals 0.05 on their mean, in line with
                    // the run cost. Two gaps of 2 give 4 * 0.025 = 0.1, the same as 2 * 0.05.
                    const float h = a * a / dN + b * b / dP + (dN + dP) * 0.025f * c * c;
                    if (h < best) {
                        best = h;
                        chosen = l;
                    }
                }
                if (chosen != r[i]) {
                    r[i] = chosen;
                    changed = true;
                }
            }
            // A sweep without changes would only repeat itself, so the choice has settled.
            if (!changed)
                break;
        }
    } else {
        std::vector<std::int32_t> all(segment.atoms);
        // The open solution ignores the join between the last and the first atom. The sweeps below
        // bring it in through the modulo neighbours.
        const MdsSegment open = chooseRunDirections(layer, contourIndex, all, variant);
        for (std::size_t i = 0; i < n; ++i)
            for (int j = 0; j < kDirectionCount; ++j)
                if (directionInMask(open.directions[i].mask, j)) {
                    r[i] = j;
                    break;
                }
        for (int sweep = 0; sweep < kLoopSweeps; ++sweep) {
            // Atoms are judged against a snapshot of the previous sweep, so the visiting order
            // does not matter. Neighbours can change at the same time and need not settle, which
            // is why the sweep cap is needed.
            const std::vector<int> old = r;
            bool changed = false;
            for (std::size_t i = 0; i < n; ++i) {
                if (allowed[i].empty())
                    continue;
                const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
                float best = kInfiniteCost;
                int chosen = old[i];
                for (int l : allowed[i]) {
                    const float c = closedDirectionGap(l, phi[i]);
                    const float h = directionTurnCost(l, old[prev]) +
                                    directionTurnCost(l, old[next]) + 0.002f * c * c;
                    if (h < best) {
                        best = h;
                        chosen = l;
                    }
                }
                if (chosen != old[i]) {
                    r[i] = chosen;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        segment.directions[i] = singleDirectionInterval(r[i]);
    // Set only on this path, since the costs above included the step from the last atom back to
    // the first.
    segment.closed = 1;
    return segment;
}

} // namespace fouraxis::layerplanner
