/*
 * Splits the contours of one slice into chains of neighbouring segments that can be worked with
 * overlapping sets of directions. Each direction set is a 128-bit mask in two words, and overlap
 * is the number of bits two masks share. The covering function grows a candidate chain from each
 * uncovered segment and free run, scores it, keeps the best and marks its segments covered, then
 * starts again. The covered flag in the contour is the state that links the rounds: growth stops
 * at covered segments, so accepted chains never overlap.
 */
#include "internal/PathSegments.h"

#include <cmath>

namespace fouraxis::radial {

namespace {

int bits(const std::array<std::uint64_t, 2> &m)
{
    return __builtin_popcountll(m[0]) + __builtin_popcountll(m[1]);
}

int commonBits(const std::array<std::uint64_t, 2> &a, const std::array<std::uint64_t, 2> &b)
{
    return __builtin_popcountll(a[0] & b[0]) + __builtin_popcountll(a[1] & b[1]);
}

} // namespace

// Ranks by segment count, then length, then the narrowest run, then the mean run width. The length
// tolerance lets rounding noise fall through to the direction counts. A tolerance like this is not
// transitive, so the function suits keeping a running best, not ordering a list with std::sort.
bool betterScore(const PathSegmentScore &a, const PathSegmentScore &b)
{
    if (a.count != b.count)
        return a.count > b.count;
    if (std::fabs(a.length - b.length) > 1e-5f)
        return a.length > b.length;
    if (a.least != b.least)
        return a.least > b.least;
    return a.mean > b.mean;
}

// Picks the run sharing the most bits with the mask; on equal overlap the wider run wins, and on a
// full tie the earlier one stays. With overlaps 4, 4 and 3 and widths 5, 9 and 20, the second run
// is chosen. No shared bit gives nullopt.
std::optional<std::size_t> bestMatchingRun(const std::array<std::uint64_t, 2> &mask,
                                           const AtomicSegment &segment)
{
    std::optional<std::size_t> best;
    int bestCommon = 0, bestSize = 0;
    for (std::size_t i = 0; i < segment.freeDirections.size(); ++i) {
        const int common = commonBits(mask, segment.freeDirections[i].mask);
        const int size = bits(segment.freeDirections[i].mask);
        if (common > bestCommon || (common == bestCommon && common != 0 && size > bestSize)) {
            best = i;
            bestCommon = common;
            bestSize = size;
        }
    }
    if (bestCommon >= 1)
        return best;
    return std::nullopt;
}

// Walks from segment a in one direction and returns the neighbours nearest first, without a
// itself. Each neighbour is matched against the run chosen just before it, not against r, so the
// directions may drift until the two ends of a chain share none.
std::vector<std::pair<std::int32_t, DirectionRun>>
extendRunChain(const std::vector<AtomicSegment> &contour, std::int32_t a, const DirectionRun &r,
               int step, const std::unordered_set<std::int32_t> &visited)
{
    const auto n = std::int32_t(contour.size());
    std::vector<std::pair<std::int32_t, DirectionRun>> chain;
    auto mask = r.mask;
    std::int32_t k = a;
    // At most n - 1 steps, so a walk cannot lap the contour, and a contour of one segment yields
    // an empty chain.
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        // Adding n keeps the remainder non-negative when stepping back: with n = 8, k = 0 and step
        // = -1 this gives 7.
        k = (k + n + step) % n;
        if (k == a || contour[std::size_t(k)].covered || visited.count(k))
            break;
        const auto e = bestMatchingRun(mask, contour[std::size_t(k)]);
        if (!e)
            break;
        const DirectionRun &run = contour[std::size_t(k)].freeDirections[*e];
        chain.emplace_back(k, run);
        mask = run.mask;
    }
    return chain;
}

PathSegment growPathSegment(std::int32_t sliceIndex, const std::vector<AtomicSegment> &contour,
                            std::int32_t contourIndex, std::int32_t j, const DirectionRun &r)
{
    // The backward walk goes first and its segments are blocked for the forward one. On a closed
    // contour both walks could otherwise reach the same segment from opposite sides.
    std::unordered_set<std::int32_t> visited{j};
    const auto back = extendRunChain(contour, j, r, -1, visited);
    for (const auto &b : back)
        visited.insert(b.first);
    const auto forward = extendRunChain(contour, j, r, +1, visited);
    PathSegment path;
    path.slice = sliceIndex;
    path.contour = contourIndex;
    // The backward chain is stored nearest first, so it is reversed to keep contour order. Seed 3
    // with back 2, 1 and forward 4 gives 1, 2, 3, 4; segments and runs stay parallel.
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        path.segments.push_back(it->first);
        path.runs.push_back(it->second);
    }
    path.segments.push_back(j);
    path.runs.push_back(r);
    for (const auto &f : forward) {
        path.segments.push_back(f.first);
        path.runs.push_back(f.second);
    }
    return path;
}

PathSegmentScore scorePathSegment(const PathSegment &path,
                                  const std::vector<AtomicSegment> &contour)
{
    PathSegmentScore s;
    s.count = path.segments.size();
    for (std::int32_t k : path.segments) {
        const AtomicSegment &a = contour[std::size_t(k)];
        const float dx = a.end[0] - a.start[0], dy = a.end[1] - a.start[1],
                    dz = a.end[2] - a.start[2];
        s.length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Without runs, least and mean keep their defaults, which also avoids dividing by zero. Runs
    // of 4 and 10 directions give least 4 and mean 7.
    if (!path.runs.empty()) {
        std::uint64_t total = 0;
        std::uint64_t least = 72;
        for (const DirectionRun &r : path.runs) {
            const auto b = std::uint64_t(bits(r.mask));
            total += b;
            least = std::min(least, b);
        }
        s.least = least;
        s.mean = float(total) / float(path.runs.size());
    }
    return s;
}

// Changes the covered flags in the slice it is given. A covered segment is one that has been dealt
// with, either placed in a path or counted as unmachinable.
SliceCover coverSliceWithPathSegments(SliceLayer &slice)
{
    SliceCover cover;
    for (std::size_t ci = 0; ci < slice.contours.size(); ++ci) {
        std::vector<AtomicSegment> &contour = slice.contours[ci];
        std::size_t uncovered = contour.size();
        // Every accepted path contains its uncovered seed, so the count drops by at least one per
        // round. Segments already covered on entry are counted too; the loop then ends through the
        // branch without a candidate and adds nothing to unmachinable.
        while (uncovered > 0) {
            std::optional<PathSegment> best;
            PathSegmentScore bestScore;
            for (std::size_t j = 0; j < contour.size(); ++j) {
                if (contour[j].covered)
                    continue;
                for (const DirectionRun &r : contour[j].freeDirections) {
                    PathSegment candidate = growPathSegment(slice.index, contour, std::int32_t(ci),
                                                            std::int32_t(j), r);
                    const PathSegmentScore score = scorePathSegment(candidate, contour);
                    if (!best || betterScore(score, bestScore)) {
                        best = std::move(candidate);
                        bestScore = score;
                    }
                }
            }
            // Any free run yields at least a path of one segment, so having no candidate means
            // that the segments still uncovered have no free directions at all.
            if (!best) {
                for (AtomicSegment &a : contour)
                    if (!a.covered) {
                        a.covered = 1;
                        ++cover.unmachinable;
                    }
                break;
            }
            for (std::int32_t k : best->segments) {
                AtomicSegment &a = contour[std::size_t(k)];
                if (!a.covered) {
                    a.covered = 1;
                    --uncovered;
                }
            }
            cover.segments.push_back(std::move(*best));
        }
    }
    return cover;
}

} // namespace fouraxis::radial
