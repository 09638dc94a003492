/*
 * Splits the atoms of each contour into runs in which neighbouring atoms share tool directions. A
 * greedy search grows a candidate from each free atom and each of its direction intervals, keeps
 * the best one, marks its atoms as covered and repeats until the contour is used up. The cuts
 * between adjoining runs are then shifted to even out their lengths, and directions are chosen
 * anew for the runs that changed. Dropping short runs is a separate step on finished segments.
 * Contours are treated as closed rings, so the atom after the last one is the first.
 */
#include "internal/MdsDecomposition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::layerplanner {

const char *const kInvalidSegmentContour = "MDS segment references an invalid contour";
const char *const kInvalidSegmentAtom = "MDS segment references an invalid atom";

namespace {

// Marks an interval that no chain reaches. Real scores are sums of direction counts and so never
// negative, which keeps the marker distinct.
constexpr int kNoScore = -536870912;

float atomCutLength(const ContourAtom &atom)
{
    const float x = atom.contact_end[0] - atom.contact_start[0];
    const float y = atom.contact_end[1] - atom.contact_start[1];
    const float z = atom.contact_end[2] - atom.contact_start[2];
    return std::sqrt(x * x + y * y + z * z);
}

// Compares atom count, then cut length, then the narrowest interval, then the mean width, going on
// to the next key when the previous one ties. Lengths within 1e-5 tie, so rounding noise doesn't
// decide. A full tie returns false, which keeps the earlier candidate.
bool candidateIsBetter(const MdsSegmentMeasure &a, const MdsSegmentMeasure &kept)
{
    if (a.atom_count != kept.atom_count)
        return a.atom_count > kept.atom_count;
    if (std::fabs(a.cut_length_mm - kept.cut_length_mm) > 1e-5f)
        return a.cut_length_mm > kept.cut_length_mm;
    if (a.min_directions != kept.min_directions)
        return a.min_directions > kept.min_directions;
    return a.mean_directions > kept.mean_directions;
}

// growMdsCandidate with a caller's scratch bit set, all false on entry and on return: the
// candidate search grows one candidate per free atom and interval.
MdsSegment growCandidateInto(const std::vector<ContourAtom> &contour, std::int32_t sliceIndex,
                             std::int32_t contourIndex, std::int32_t seed,
                             const DirectionInterval &seedInterval, std::vector<bool> &taken)
{
    // The backward run is marked before the forward run starts, so the two can't claim the same
    // atom on a ring. If all 6 atoms of a ring chain together, backward takes 5 and forward stops
    // at once.
    taken[std::size_t(seed)] = true;
    const auto back = extendMdsRun(contour, seed, seedInterval, -1, taken);
    for (const auto &entry : back)
        taken[std::size_t(entry.first)] = true;
    const auto forward = extendMdsRun(contour, seed, seedInterval, +1, taken);

    MdsSegment segment;
    segment.layer = sliceIndex;
    segment.contour = contourIndex;
    segment.atoms.reserve(back.size() + 1 + forward.size());
    segment.directions.reserve(back.size() + 1 + forward.size());
    // The backward run lists atoms outward from the seed, so it is reversed here: seed 3 with
    // backward 2, 1 and forward 4 gives 1, 2, 3, 4. Balancing relies on this contour order.
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        segment.atoms.push_back(it->first);
        segment.directions.push_back(it->second);
    }
    segment.atoms.push_back(seed);
    segment.directions.push_back(seedInterval);
    for (const auto &entry : forward) {
        segment.atoms.push_back(entry.first);
        segment.directions.push_back(entry.second);
    }

    // Clears the bits set above one by one, which avoids resetting the whole set for each
    // candidate. The forward atoms were never marked.
    taken[std::size_t(seed)] = false;
    for (const auto &entry : back)
        taken[std::size_t(entry.first)] = false;
    return segment;
}

} // namespace

// Counts the directions two intervals share, over both mask words: {0, 1, 2} and {2, 3} share 1.
// Zero means that neighbouring atoms can't be chained through these two intervals.
int intervalOverlap(const DirectionInterval &a, const DirectionInterval &b)
{
    return directionMaskCount({a.mask[0] & b.mask[0], a.mask[1] & b.mask[1]});
}

int intervalSize(const DirectionInterval &interval)
{
    return directionMaskCount(interval.mask);
}

// Sets the covered flags in the layer as it goes, so a second call on the same layer finds no free
// atoms. unmachinable is reset first and then counts the atoms that end up in no segment.
std::vector<MdsSegment> buildLayerMdsSegments(AtomLayer &layer, std::uint64_t &unmachinable)
{
    unmachinable = 0;
    std::vector<MdsSegment> result;
    std::vector<bool> taken;
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
        std::vector<ContourAtom> &contour = layer.contours[c];
        const std::size_t n = contour.size();
        taken.assign(n, false);
        std::size_t remaining = n;
        // Each successful round covers at least the winner's seed, so the loop ends. Atoms covered
        // on entry are never subtracted from remaining; a contour that has them leaves through the
        // branch for nothing found, which counts the uncovered atoms alone.
        while (remaining != 0) {
            bool found = false;
            MdsSegment best;
            MdsSegmentMeasure bestMeasure;
            for (std::size_t k = 0; k < n; ++k) {
                if (contour[k].covered)
                    continue;
                for (const DirectionInterval &interval : contour[k].accessibility) {
                    MdsSegment candidate =
                        growCandidateInto(contour, layer.slice_index, std::int32_t(c),
                                          std::int32_t(k), interval, taken);
                    const MdsSegmentMeasure measure = measureMdsSegment(candidate, contour);
                    if (!found || candidateIsBetter(measure, bestMeasure)) {
                        best = std::move(candidate);
                        bestMeasure = measure;
                        found = true;
                    }
                }
            }
            // None of the free atoms has an interval to grow from, so further rounds could not
            // help.
            if (!found) {
                for (ContourAtom &atom : contour)
                    if (!atom.covered) {
                        atom.covered = 1;
                        ++unmachinable;
                    }
                break;
            }
            for (std::int32_t a : best.atoms) {
                ContourAtom &atom = contour[std::size_t(a)];
                if (!atom.covered) {
                    atom.covered = 1;
                    --remaining;
                }
            }
            result.push_back(std::move(best));
        }
    }
    return balanceMdsBoundaries(layer, std::move(result));
}

// Grows a single candidate with scratch bits of its own. A seed outside the contour gives an empty
// segment; whether the seed is already covered is not checked.
MdsSegment growMdsCandidate(const std::vector<ContourAtom> &contour, std::int32_t sliceIndex,
                            std::int32_t contourIndex, std::int32_t seedAtom,
                            const DirectionInterval &seedInterval)
{
    if (seedAtom < 0 || std::size_t(seedAtom) >= contour.size())
        return {};
    std::vector<bool> taken(contour.size(), false);
    return growCandidateInto(contour, sliceIndex, contourIndex, seedAtom, seedInterval, taken);
}

// Walks from the seed one way round the ring until an atom is covered, taken or shares no
// direction with the one before. The running interval is replaced at each step, not intersected,
// so {1, 2}, {2, 3}, {3, 4} form a run although no direction is common to all three. The seed is
// not part of the result.
std::vector<std::pair<std::int32_t, DirectionInterval>>
extendMdsRun(const std::vector<ContourAtom> &contour, std::int32_t seedAtom,
             const DirectionInterval &startInterval, int step, const std::vector<bool> &taken)
{
    std::vector<std::pair<std::int32_t, DirectionInterval>> run;
    const std::int64_t n = std::int64_t(contour.size());
    if (n == 0 || seedAtom < 0 || seedAtom >= n || (step != 1 && step != -1))
        return run;
    DirectionInterval running = startInterval;
    std::int64_t i = seedAtom;
    for (std::int64_t s = 0; s < n - 1; ++s) {
        // Adding n keeps the remainder from going negative when stepping back from atom 0: with n
        // = 5, (0 + 5 - 1) % 5 = 4.
        i = (i + n + step) % n;
        if (i == seedAtom)
            break;
        const ContourAtom &atom = contour[std::size_t(i)];
        if (atom.covered || (std::size_t(i) < taken.size() && taken[std::size_t(i)]))
            break;
        const int chosen = bestOverlappingInterval(running, atom);
        if (chosen < 0)
            break;
        running = atom.accessibility[std::size_t(chosen)];
        run.emplace_back(std::int32_t(i), running);
    }
    return run;
}

// Takes the interval that shares the most directions, on a tie the wider one, then the earlier
// one. Overlaps of 3 and 3 with widths 4 and 6 choose the second. A result of -1 means no interval
// overlaps and the run has to stop.
int bestOverlappingInterval(const DirectionInterval &interval, const ContourAtom &atom)
{
    int best = -1, bestOverlap = 0, bestSize = 0;
    for (std::size_t i = 0; i < atom.accessibility.size(); ++i) {
        const int overlap = intervalOverlap(interval, atom.accessibility[i]);
        const int size = intervalSize(atom.accessibility[i]);
        if (overlap > bestOverlap || (overlap == bestOverlap && overlap > 0 && size > bestSize)) {
            best = int(i);
            bestOverlap = overlap;
            bestSize = size;
        }
    }
    return bestOverlap > 0 ? best : -1;
}

// Atoms outside the contour add no length but still count in atom_count. An empty segment keeps
// the default direction figures.
MdsSegmentMeasure measureMdsSegment(const MdsSegment &segment,
                                    const std::vector<ContourAtom> &contour)
{
    MdsSegmentMeasure m;
    m.atom_count = segment.atoms.size();
    for (std::int32_t a : segment.atoms)
        if (a >= 0 && std::size_t(a) < contour.size())
            m.cut_length_mm += atomCutLength(contour[std::size_t(a)]);
    if (segment.atoms.empty())
        return m;
    std::uint64_t sum = 0;
    for (const DirectionInterval &d : segment.directions) {
        const std::uint64_t size = std::uint64_t(intervalSize(d));
        m.min_directions = std::min(m.min_directions, size);
        sum += size;
    }
    if (!segment.directions.empty())
        m.mean_directions = float(sum) / float(segment.directions.size());
    return m;
}

std::vector<MdsSegment> balanceMdsBoundaries(const AtomLayer &layer,
                                             std::vector<MdsSegment> segments)
{
    if (segments.size() < 2)
        return segments;
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
        const std::vector<ContourAtom> &contour = layer.contours[c];
        const std::size_t n = contour.size();
        if (n <= 1)
            continue;
        // Maps an atom to the segment that starts on it, so a segment's follower is found one past
        // its last atom, wrapping at n.
        std::vector<std::int64_t> starts(n, -1);
        for (std::size_t j = 0; j < segments.size(); ++j) {
            const MdsSegment &s = segments[j];
            if (s.contour != std::int32_t(c) || s.atoms.empty())
                continue;
            const std::int32_t first = s.atoms.front();
            if (first >= 0 && std::size_t(first) < n)
                starts[std::size_t(first)] = std::int64_t(j);
        }
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (std::size_t j = 0; j < segments.size(); ++j) {
            const MdsSegment &s = segments[j];
            if (s.contour != std::int32_t(c) || s.atoms.empty() || s.atoms.back() < 0)
                continue;
            const std::int64_t next = starts[(std::size_t(s.atoms.back()) + 1) % n];
            // A segment that fills the whole ring would be its own follower and is left out.
            if (next >= 0 && std::size_t(next) != j)
                pairs.emplace_back(j, std::size_t(next));
        }
        // Moving one cut changes the lengths that the neighbouring pairs see, hence several
        // passes. The pairs stay valid meanwhile, because a shift moves the shared cut and leaves
        // the first segment's start and the second's end in place.
        for (int pass = 0; pass < 4; ++pass) {
            bool changed = false;
            // The call stands to the left of ||, so it runs even after an earlier pair has
            // changed.
            for (const auto &[a, b] : pairs)
                changed = rebalanceSegmentPair(contour, segments[a], segments[b]) || changed;
            if (!changed)
                break;
        }
    }
    return segments;
}

// Moves the cut between two adjoining segments to where their lengths differ least, and returns
// whether it moved. The second has to start right after the first ends; otherwise both stay as
// they are.
bool rebalanceSegmentPair(const std::vector<ContourAtom> &contour, MdsSegment &first,
                          MdsSegment &second)
{
    const std::size_t n = contour.size();
    if (first.atoms.empty() || second.atoms.empty() || n == 0 || !isConsecutiveRun(first, n) ||
        !isConsecutiveRun(second, n) ||
        (std::size_t(first.atoms.back()) + 1) % n != std::size_t(second.atoms.front()))
        return false;
    std::vector<std::int32_t> run = first.atoms;
    run.insert(run.end(), second.atoms.begin(), second.atoms.end());
    const std::size_t count = run.size();
    // More atoms than the ring holds means that the two segments share some.
    if (count < 2 || n < count)
        return false;
    const std::vector<bool> prefix = chainablePrefixes(contour, run);
    const std::vector<bool> suffix = chainableSuffixes(contour, run);

    // lengths[i] is the length of the first i atoms, so the cost is the difference between the two
    // sides. Six atoms of length 1 split 5 and 1 cost |2 * 5 - 6| = 4; a cut at 3 costs 0.
    std::vector<float> lengths(count + 1, 0.0f);
    for (std::size_t k = 0; k < count; ++k)
        lengths[k + 1] = lengths[k] + atomCutLength(contour[std::size_t(run[k])]);
    const float total = lengths[count];
    const auto cost = [&](std::size_t i) { return std::fabs(2.0f * lengths[i] - total); };
    const std::size_t current = first.atoms.size();
    const float currentCost = cost(current);
    std::size_t best = current;
    float bestCost = currentCost;
    const auto distance = [&](std::size_t i) { return i > current ? i - current : current - i; };
    // The range leaves at least one atom on each side. A cut qualifies if the atoms before it and
    // those from it on can each be chained; equal costs go to the cut nearest the current one.
    for (std::size_t i = 1; i < count; ++i) {
        if (!prefix[i - 1] || !suffix[i])
            continue;
        const float c = cost(i);
        if (bestCost > c + 1e-6f ||
            (std::fabs(c - bestCost) <= 1e-6f && distance(i) < distance(best))) {
            best = i;
            bestCost = c;
        }
    }
    if (best == current || !(currentCost > bestCost + 1e-6f))
        return false;
    // Both direction lists are built before either segment is written, so a failure leaves the
    // pair untouched. Whole runs are reassigned, since the best chain may also change at atoms
    // that stay put.
    const std::vector<std::int32_t> head(run.begin(), run.begin() + std::ptrdiff_t(best));
    const std::vector<std::int32_t> tail(run.begin() + std::ptrdiff_t(best), run.end());
    std::vector<DirectionInterval> headDirections, tailDirections;
    if (!assignRunDirections(contour, head, headDirections) ||
        !assignRunDirections(contour, tail, tailDirections))
        return false;
    first.atoms = head;
    first.directions = std::move(headDirections);
    second.atoms = tail;
    second.directions = std::move(tailDirections);
    return true;
}

// bits[k] tells whether atoms 0 to k of the run can each take an interval that overlaps the one
// before. reachable holds the intervals on which such a chain can end at the current atom. For {1,
// 2}, {2, 3}, {5} the bits are true, true, false. Once a prefix fails, longer ones fail too, so
// the loop stops there.
std::vector<bool> chainablePrefixes(const std::vector<ContourAtom> &contour,
                                    const std::vector<std::int32_t> &run)
{
    std::vector<bool> bits(run.size(), false);
    if (run.empty())
        return bits;
    const auto atomAt = [&](std::size_t k) -> const ContourAtom * {
        const std::int32_t a = run[k];
        return a >= 0 && std::size_t(a) < contour.size() ? &contour[std::size_t(a)] : nullptr;
    };
    const ContourAtom *atom = atomAt(0);
    if (!atom)
        return bits;
    std::vector<bool> reachable(atom->accessibility.size(), true);
    bits[0] = !reachable.empty();
    for (std::size_t k = 1; k < run.size() && bits[k - 1]; ++k) {
        const ContourAtom *previous = atom;
        atom = atomAt(k);
        if (!atom)
            break;
        std::vector<bool> next(atom->accessibility.size(), false);
        bool any = false;
        for (std::size_t t = 0; t < next.size(); ++t)
            for (std::size_t j = 0; j < reachable.size(); ++j)
                if (reachable[j] &&
                    intervalOverlap(previous->accessibility[j], atom->accessibility[t]) > 0) {
                    next[t] = true;
                    any = true;
                    break;
                }
        bits[k] = any;
        reachable = std::move(next);
    }
    return bits;
}

// Overlap is symmetric, so prefixes of the reversed run are suffixes of the run. Reversing the
// bits again makes entry i stand for run[i] to the end, as the cut search expects.
std::vector<bool> chainableSuffixes(const std::vector<ContourAtom> &contour,
                                    const std::vector<std::int32_t> &run)
{
    const std::vector<std::int32_t> reversed(run.rbegin(), run.rend());
    const std::vector<bool> bits = chainablePrefixes(contour, reversed);
    return std::vector<bool>(bits.rbegin(), bits.rend());
}

// Wrapping is allowed: 3, 4, 0 passes for 5 atoms. A run that laps the ring passes too;
// rebalanceSegmentPair rejects that by its atom count.
bool isConsecutiveRun(const MdsSegment &segment, std::size_t atomCount)
{
    if (segment.atoms.empty() || atomCount < 1)
        return false;
    for (std::size_t k = 0; k < segment.atoms.size(); ++k) {
        const std::int32_t a = segment.atoms[k];
        if (a < 0 || std::size_t(a) >= atomCount)
            return false;
        if (k > 0 && std::size_t(a) != (std::size_t(segment.atoms[k - 1]) + 1) % atomCount)
            return false;
    }
    return true;
}

// Picks one interval per atom by dynamic programming. score[k][t] is the best total of interval
// widths and neighbouring overlaps for a chain that ends at atom k with interval t. When it
// returns false, directions is empty.
bool assignRunDirections(const std::vector<ContourAtom> &contour,
                         const std::vector<std::int32_t> &run,
                         std::vector<DirectionInterval> &directions)
{
    directions.clear();
    if (run.empty())
        return false;
    for (std::int32_t a : run)
        if (a < 0 || std::size_t(a) >= contour.size())
            return false;
    const auto intervals = [&](std::size_t k) -> const std::vector<DirectionInterval> & {
        return contour[std::size_t(run[k])].accessibility;
    };
    std::vector<std::vector<int>> score(run.size()), predecessor(run.size());
    score[0].resize(intervals(0).size());
    predecessor[0].assign(intervals(0).size(), -1);
    for (std::size_t t = 0; t < intervals(0).size(); ++t)
        score[0][t] = intervalSize(intervals(0)[t]);
    for (std::size_t k = 1; k < run.size(); ++k) {
        const auto &here = intervals(k);
        const auto &before = intervals(k - 1);
        score[k].assign(here.size(), kNoScore);
        predecessor[k].assign(here.size(), -1);
        for (std::size_t t = 0; t < here.size(); ++t) {
            const int size = intervalSize(here[t]);
            for (std::size_t j = 0; j < before.size(); ++j) {
                if (score[k - 1][j] == kNoScore)
                    continue;
                const int overlap = intervalOverlap(before[j], here[t]);
                if (overlap <= 0)
                    continue;
                // A chain scoring 3 that reaches an interval of width 4 with overlap 2 gets 3 + 2
                // + 4 = 9. Equal values keep the earlier predecessor.
                const int value = score[k - 1][j] + overlap + size;
                if (predecessor[k][t] < 0 || value > score[k][t]) {
                    score[k][t] = value;
                    predecessor[k][t] = int(j);
                }
            }
        }
    }
    const std::size_t last = run.size() - 1;
    int best = -1;
    for (std::size_t t = 0; t < score[last].size(); ++t)
        if (best < 0 || score[last][t] > score[last][std::size_t(best)])
            best = int(t);
    // best is -1 if the last atom has no intervals, and its score is kNoScore if no chain from the
    // first atom gets there.
    if (best < 0 || score[last][std::size_t(best)] == kNoScore)
        return false;
    directions.resize(run.size());
    int t = best;
    // Follows the predecessors back to the start. After atom 0, t becomes -1, but the loop ends
    // before using it.
    for (std::size_t k = run.size(); k-- > 0;) {
        directions[k] = intervals(k)[std::size_t(t)];
        t = predecessor[k][std::size_t(t)];
    }
    return true;
}

// Drops segments below the minimum length, but just on contours that also hold a longer one. With
// a minimum of 2, lengths 5 and 1 lose the 1, while 1 and 1.5 alone on a contour both stay. A
// minimum of zero or less keeps everything.
ShortSegmentFilterResult filterShortMdsSegments(AtomLayer &layer,
                                                const std::vector<MdsSegment> &segments,
                                                const SlicePlannerParams &params)
{
    const float m = params.min_mds_segment_length_mm;
    std::vector<bool> holdsLong(layer.contours.size(), false);
    std::vector<float> lengths;
    lengths.reserve(segments.size());
    // All segments are checked and measured before the layer is touched, so a throw leaves it
    // unchanged. The separate pass is also needed because a contour's long segment may come after
    // its short ones.
    for (const MdsSegment &s : segments) {
        if (s.contour < 0 || std::size_t(s.contour) >= layer.contours.size())
            throw std::runtime_error(kInvalidSegmentContour);
        const auto &contour = layer.contours[std::size_t(s.contour)];
        for (std::int32_t a : s.atoms)
            if (a < 0 || std::size_t(a) >= contour.size())
                throw std::runtime_error(kInvalidSegmentAtom);
        const float length = measureMdsSegment(s, contour).cut_length_mm;
        lengths.push_back(length);
        // A length within 1e-6 of the minimum is neither long nor short: it is kept, but doesn't
        // cause others to be dropped.
        if (m > 0.0f && length > m + 1e-6f)
            holdsLong[std::size_t(s.contour)] = true;
    }
    ShortSegmentFilterResult result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const MdsSegment &s = segments[i];
        if (m > 0.0f && m > lengths[i] + 1e-6f && holdsLong[std::size_t(s.contour)]) {
            ++result.removed_count;
            result.removed_cut_length_mm += lengths[i];
            for (std::int32_t a : s.atoms)
                layer.contours[std::size_t(s.contour)][std::size_t(a)].short_filtered = 1;
        } else {
            result.kept.push_back(s);
        }
    }
    return result;
}

} // namespace fouraxis::layerplanner
