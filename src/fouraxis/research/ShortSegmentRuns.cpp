/*
 * Drops runs of short segments that sit between long ones on a contour, and marks their atoms in
 * the layer. It maps each atom to its segment, links short segments that touch, gathers them into
 * runs and judges each run as a whole. Segments are only sorted into kept and removed at the end,
 * so one run's outcome does not affect the next.
 */
#include "internal/ShortSegmentRuns.h"

#include <stdexcept>

namespace fouraxis::layerplanner {

// Kept segments stay in input order. The layer changes only in its short_filtered flags, which are
// cleared first so that marks from an earlier call do not linger.
ShortSegmentFilterResult filterShortSegmentRuns(AtomLayer &layer,
                                                const std::vector<MdsSegment> &segments,
                                                const SlicePlannerParams &params)
{
    std::vector<std::vector<std::int32_t>> owner(layer.contours.size());
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
        owner[c].assign(layer.contours[c].size(), -1);
        for (ContourAtom &atom : layer.contours[c])
            atom.short_filtered = 0;
    }
    const std::size_t n = segments.size();
    std::vector<bool> isShort(n, false);
    std::vector<float> cut(n, 0.0f);
    for (std::size_t k = 0; k < n; ++k) {
        const MdsSegment &s = segments[k];
        if (s.contour < 0 || std::size_t(s.contour) >= layer.contours.size())
            throw std::runtime_error("MDS segment references an invalid contour");
        const auto &contour = layer.contours[std::size_t(s.contour)];
        const MdsSegmentMeasure m = measureMdsSegment(s, contour);
        cut[k] = m.cut_length_mm;
        // Either limit alone makes a segment short, and zero switches a limit off. With a minimum
        // of 5 mm, a cut of exactly 5 mm is not short.
        isShort[k] = (params.min_mds_segment_atoms != 0 && m.atom_count < params.min_mds_segment_atoms) ||
                     (params.min_mds_segment_length_mm > 0.0f &&
                      params.min_mds_segment_length_mm > m.cut_length_mm + 1e-6f);
        for (std::int32_t a : s.atoms) {
            if (a < 0 || std::size_t(a) >= contour.size())
                throw std::runtime_error("MDS segment references an invalid atom");
            // An atom has one owner; if two segments list it, the later one takes it. Atoms in no
            // segment stay at -1 and separate their neighbours.
            owner[std::size_t(s.contour)][std::size_t(a)] = std::int32_t(k);
        }
    }

    std::vector<std::vector<std::int32_t>> neighbours(n);
    for (const auto &map : owner) {
        if (map.size() < 2)
            continue;
        for (std::size_t j = 0; j < map.size(); ++j) {
            // The index wraps, so segments meeting across the contour's start are linked as well.
            // Two segments touching at both ends are listed twice, which the visited flags absorb.
            const std::int32_t a = map[j], b = map[(j + 1) % map.size()];
            if (a >= 0 && b >= 0 && a != b && isShort[std::size_t(a)] && isShort[std::size_t(b)]) {
                neighbours[std::size_t(a)].push_back(b);
                neighbours[std::size_t(b)].push_back(a);
            }
        }
    }

    std::vector<bool> visited(n, false), removed(n, false), inRun(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        if (!isShort[k] || visited[k])
            continue;
        // Collects everything reachable through touching short segments. Marking on push keeps a
        // segment from entering the stack twice.
        std::vector<std::int32_t> run, stack{std::int32_t(k)};
        visited[k] = true;
        while (!stack.empty()) {
            const std::int32_t s = stack.back();
            stack.pop_back();
            run.push_back(s);
            for (std::int32_t t : neighbours[std::size_t(s)])
                if (!visited[std::size_t(t)]) {
                    visited[std::size_t(t)] = true;
                    stack.push_back(t);
                }
        }
        float total = 0.0f;
        for (std::int32_t s : run) {
            total += cut[std::size_t(s)];
            inRun[std::size_t(s)] = true;
        }
        const bool enough = params.short_run_min_segments == 0 ||
                            run.size() >= params.short_run_min_segments;
        // Zero or less means no upper length. A total equal to the limit still counts as little.
        const bool little = params.short_run_max_length_mm <= 0.0f ||
                            total <= params.short_run_max_length_mm + 1e-6f;
        // A run's members all lie on one contour: neighbours are found along one map.
        const auto &map = owner[std::size_t(segments[std::size_t(run[0])].contour)];
        const auto longOutside = [&](std::int32_t e) {
            return e >= 0 && !inRun[std::size_t(e)] && !isShort[std::size_t(e)];
        };
        const auto member = [&](std::int32_t e) { return e >= 0 && inRun[std::size_t(e)]; };
        // A run must directly follow a long segment and directly lead into one, which may be the
        // same segment on a closed contour. For owners L S S L both hold; for L S S -1 the exit is
        // missing and the run stays. A contour made up of short segments alone therefore keeps
        // them.
        bool entry = false, exit = false;
        for (std::size_t j = 0; j < map.size() && !(entry && exit); ++j) {
            const std::int32_t a = map[j], b = map[(j + 1) % map.size()];
            entry = entry || (longOutside(a) && member(b));
            exit = exit || (member(a) && longOutside(b));
        }
        if (enough && little && entry && exit)
            for (std::int32_t s : run)
                removed[std::size_t(s)] = true;
        // Cleared so that the next run's membership test does not see these segments.
        for (std::int32_t s : run)
            inRun[std::size_t(s)] = false;
    }

    ShortSegmentFilterResult result;
    for (std::size_t k = 0; k < n; ++k) {
        if (!removed[k]) {
            result.kept.push_back(segments[k]);
            continue;
        }
        ++result.removed_count;
        result.removed_cut_length_mm += cut[k];
        auto &contour = layer.contours[std::size_t(segments[k].contour)];
        for (std::int32_t a : segments[k].atoms)
            contour[std::size_t(a)].short_filtered = 1;
    }
    return result;
}

} // namespace fouraxis::layerplanner
