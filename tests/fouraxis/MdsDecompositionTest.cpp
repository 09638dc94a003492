/*
 * Tests how the atoms of a closed contour are grouped into segments whose neighbours share tool
 * directions. Small contours with hand-picked direction intervals fix the rules one at a time:
 * growing chains, choosing between candidates, evening out neighbours, assigning directions and
 * dropping short segments. The last test runs the same steps on installed parts, in the order they
 * need: accessibility first, then segments, then the filter. There it checks general properties,
 * partly by trying every possible split, instead of fixed answers.
 */
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AtomAccessibility.h>
#include <fouraxis/layer_planner/internal/MdsDecomposition.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

namespace mdsdecomposition_cases {

namespace lp = fouraxis::layerplanner;

// Directions first .. last (inclusive, wrapping) as one interval.
lp::DirectionInterval arc(int first, int last)
{
    std::array<bool, 72> flags{};
    // The end is tested after the flag is set, so arc(1, 1) holds one direction and arc(0, 71) all
    // of them. arc(48, 5) passes 71 and goes on at 0, which gives 30 directions. Both ends must
    // lie in 0 .. 71, or the loop would not stop or would write outside the array.
    for (int j = first;; j = (j + 1) % 72) {
        flags[std::size_t(j)] = true;
        if (j == last)
            break;
    }
    const auto intervals = lp::intervalsFromMask(flags);
    return intervals.front();
}

// A contour of atoms laid end to end along X with the given cut lengths; every atom reaches
// the given intervals.
std::vector<lp::ContourAtom>
lineContour(const std::vector<float> &lengths,
            const std::vector<std::vector<lp::DirectionInterval>> &access)
{
    std::vector<lp::ContourAtom> contour;
    float x = 0;
    // The points lie on a straight line, yet the decomposition treats the contour as a ring: the
    // last atom is followed by atom 0. Each length needs its own entry in access; an empty entry
    // makes the atom inaccessible.
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        lp::ContourAtom a;
        a.contact_start = {x, 0, 0};
        x += lengths[k];
        a.contact_end = {x, 0, 0};
        a.contact_mid = {x - lengths[k] / 2, 0, 0};
        a.offset_mid = a.contact_mid;
        a.normal = {0, -1, 0};
        a.accessibility = access[k];
        contour.push_back(a);
    }
    return contour;
}

lp::AtomLayer layerOf(std::vector<std::vector<lp::ContourAtom>> contours)
{
    lp::AtomLayer layer;
    // An arbitrary value that the segments must carry on as their layer.
    layer.slice_index = 4;
    layer.contours = std::move(contours);
    return layer;
}

TEST(MdsDecomposition, OneOverlappingChainIsOneSegmentEndingOnItsSeed)
{
    // Neighbours overlap, but atom 0 and atom 5 do not share a direction with atom 3: only the
    // step from each atom to the next has to overlap.
    const std::vector<std::vector<lp::DirectionInterval>> access = {
        {arc(0, 10)}, {arc(8, 20)}, {arc(18, 30)}, {arc(28, 40)}, {arc(38, 50)}, {arc(48, 5)}};
    lp::AtomLayer layer = layerOf({lineContour({1, 1, 1, 1, 1, 1}, access)});
    // Starts at a wrong value to show that the call overwrites the count and does not add to it.
    std::uint64_t unmachinable = 9;
    const auto segments = lp::buildLayerMdsSegments(layer, unmachinable);
    EXPECT_EQ(unmachinable, 0u);
    ASSERT_EQ(segments.size(), 1u);
    // The last step is the one across the seam: atom 5 reaches 48 .. 71 and 0 .. 5, atom 0 reaches
    // 0 .. 10, so they share 0 .. 5 and the chain closes on atom 0.
    EXPECT_EQ(segments[0].atoms, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(segments[0].layer, 4);
    EXPECT_EQ(segments[0].directions.size(), 6u);
    // Directions are stored in the order of the atoms, so entry 5 belongs to atom 0.
    EXPECT_EQ(segments[0].directions[5].mask, arc(0, 10).mask);
    for (const auto &a : layer.contours[0])
        EXPECT_TRUE(a.covered);
}

// Two runs split by inaccessible atoms 2 and 5; which run the search takes first shows which
// candidate won.
struct TieCase
{
    const char *name;
    float firstLength;  // the atoms of run 0, 1
    float secondLength; // the atoms of run 3, 4
    int firstWidth;     // last direction of the run's intervals (from 0)
    int secondWidth;
    std::int32_t firstTaken; // first atom of the first segment
};

class MdsCandidateOrder : public ::testing::TestWithParam<TieCase>
{
};

TEST_P(MdsCandidateOrder, TheBetterCandidateComesFirst)
{
    const TieCase &c = GetParam();
    const lp::DirectionInterval first = arc(0, c.firstWidth), second = arc(0, c.secondWidth);
    // Atom 5 has to be inaccessible as well as atom 2. The contour is closed and all the intervals
    // start at 0, so otherwise atom 4 would chain on into atom 0 and the two runs would become
    // one.
    lp::AtomLayer layer =
        layerOf({lineContour({c.firstLength, c.firstLength, 1, c.secondLength, c.secondLength, 1},
                             {{first}, {first}, {}, {second}, {second}, {}})});
    std::uint64_t unmachinable = 0;
    const auto segments = lp::buildLayerMdsSegments(layer, unmachinable);
    EXPECT_EQ(unmachinable, 2u);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].atoms.front(), c.firstTaken);
    EXPECT_EQ(segments[0].atoms.size(), 2u);
    EXPECT_EQ(segments[1].atoms.size(), 2u);
}

// The values are the two atom lengths, the two last directions and the expected first atom. In the
// second case 2.02 beats 2 although its intervals are narrower. In the third the runs differ by
// only 0.000008, which counts as equal, so the wider intervals of the first run decide.
INSTANTIATE_TEST_SUITE_P(Cases, MdsCandidateOrder,
                         ::testing::Values(TieCase{"FullTieKeepsTheEarlierSeed", 1, 1, 10, 10, 0},
                                           TieCase{"LongerCutWins", 1, 1.01f, 20, 10, 3},
                                           TieCase{"CutWithinToleranceFallsToMinDirections", 1,
                                                   1.000004f, 20, 10, 0},
                                           TieCase{"WiderIntervalsWinOnEqualCut", 1, 1, 10, 20, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MdsDecomposition, InaccessibleAtomsSplitAndCount)
{
    const auto all = arc(0, 71);
    lp::AtomLayer layer =
        layerOf({lineContour({1, 1, 1, 1, 1, 1, 1, 1},
                             {{all}, {all}, {all}, {}, {all}, {all}, {all}, {all}}),
                 lineContour({1, 1, 1}, {{}, {}, {}})});
    std::uint64_t unmachinable = 0;
    const auto segments = lp::buildLayerMdsSegments(layer, unmachinable);
    // One inaccessible atom on the first contour and three on the second.
    EXPECT_EQ(unmachinable, 4u);
    ASSERT_EQ(segments.size(), 1u);
    // Only atom 3 breaks the ring, so the run goes from 4 across the seam to 2.
    EXPECT_EQ(segments[0].atoms, (std::vector<std::int32_t>{4, 5, 6, 7, 0, 1, 2}));
    EXPECT_EQ(segments[0].contour, 0);
    // Covered means dealt with, not machinable: the inaccessible atoms are marked too.
    for (const auto &contour : layer.contours)
        for (const auto &a : contour)
            EXPECT_TRUE(a.covered);
}

// Takes count atoms from first on, wrapping at n, and gives each its first interval, so every atom
// used needs at least one. It does not check that neighbours overlap. The contour index is not
// set; tests that depend on it fill it in.
lp::MdsSegment segmentOf(std::int32_t first, std::int32_t count, std::int32_t n,
                         const std::vector<lp::ContourAtom> &contour)
{
    lp::MdsSegment s;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t a = (first + i) % n;
        s.atoms.push_back(a);
        s.directions.push_back(contour[std::size_t(a)].accessibility.front());
    }
    return s;
}

TEST(MdsDecomposition, RebalancingEvensOutCutLengthsWhereTheChainAllows)
{
    const std::vector<float> unit(12, 1.0f);
    const auto all = arc(0, 71);
    const std::vector<lp::ContourAtom> free =
        lineContour(unit, std::vector<std::vector<lp::DirectionInterval>>(12, {all}));
    lp::MdsSegment a = segmentOf(0, 10, 12, free), b = segmentOf(10, 2, 12, free);
    // The cut lengths go from 10 and 2 to 6 and 6. Both segments are changed in place, and the
    // atoms that move take their directions with them.
    ASSERT_TRUE(lp::rebalanceSegmentPair(free, a, b));
    EXPECT_EQ(a.atoms, segmentOf(0, 6, 12, free).atoms);
    EXPECT_EQ(b.atoms, segmentOf(6, 6, 12, free).atoms);
    EXPECT_EQ(b.directions.size(), 6u);
    // Balanced already: nothing to gain.
    EXPECT_FALSE(lp::rebalanceSegmentPair(free, a, b));
    // Not adjacent: untouched.
    lp::MdsSegment c = segmentOf(0, 4, 12, free), d = segmentOf(5, 2, 12, free);
    EXPECT_FALSE(lp::rebalanceSegmentPair(free, c, d));
    EXPECT_EQ(c.atoms.size(), 4u);

    // Atoms 0-4 and 5-11 share no direction: the only split both sides can chain is at 5,
    // though 6 would be even.
    std::vector<std::vector<lp::DirectionInterval>> split(12, {arc(40, 50)});
    for (int k = 0; k < 5; ++k)
        split[std::size_t(k)] = {arc(0, 10)};
    const std::vector<lp::ContourAtom> blocked = lineContour(unit, split);
    // The first segment is not a chain itself, since it steps from atom 4 to 5. A split after more
    // atoms leaves that step in the first half, an earlier one leaves it in the second, so 5 and 7
    // atoms is the only outcome.
    lp::MdsSegment e = segmentOf(0, 10, 12, blocked), f = segmentOf(10, 2, 12, blocked);
    ASSERT_TRUE(lp::rebalanceSegmentPair(blocked, e, f));
    EXPECT_EQ(e.atoms.size(), 5u);
    EXPECT_EQ(f.atoms.front(), 5);
    EXPECT_EQ(f.directions.front().mask, arc(40, 50).mask);

    // Uneven atoms: 4 4 1 1 1 1 | 0.5 0.5, 13 mm in all; splitting after the second atom
    // (8 / 5) is nearest to even, the atom lengths allow no better.
    const std::vector<lp::ContourAtom> uneven = lineContour(
        {4, 4, 1, 1, 1, 1, 0.5f, 0.5f}, std::vector<std::vector<lp::DirectionInterval>>(8, {all}));
    lp::MdsSegment g = segmentOf(0, 6, 8, uneven), h = segmentOf(6, 2, 8, uneven);
    ASSERT_TRUE(lp::rebalanceSegmentPair(uneven, g, h));
    // The halves differ by 3 here, by 5 when split one atom earlier or later, and by 11 at the
    // start.
    EXPECT_EQ(g.atoms.size(), 2u);
}

TEST(MdsDecomposition, ChainsAndDirectionAssignment)
{
    const std::vector<lp::ContourAtom> contour = lineContour(
        {1, 1, 1, 1},
        {{arc(0, 5), arc(30, 40)}, {arc(35, 45)}, {arc(44, 50), arc(60, 65)}, {arc(0, 3)}});
    const std::vector<std::int32_t> run{0, 1, 2, 3};
    // Entry i tells whether the run can be chained from its start up to and including atom i.
    // Atoms 0 and 1 share 35 .. 40, and 1 and 2 share 44 and 45, but 2 and 3 share nothing.
    EXPECT_EQ(lp::chainablePrefixes(contour, run), (std::vector<bool>{true, true, true, false}));
    // Here entry i stands for the part from atom i to the end. All but the last part contain the
    // step from 2 to 3 that cannot be made.
    EXPECT_EQ(lp::chainableSuffixes(contour, run), (std::vector<bool>{false, false, false, true}));
    // Filled beforehand to show that a failed assignment empties the list and leaves no stale
    // directions.
    std::vector<lp::DirectionInterval> directions{arc(1, 1)};
    EXPECT_FALSE(lp::assignRunDirections(contour, run, directions));
    EXPECT_TRUE(directions.empty());
    ASSERT_TRUE(lp::assignRunDirections(contour, {0, 1, 2}, directions));
    // Atom 0 lists 0 .. 5 first, but only its second interval leads on to atom 1, so the choice
    // has to look ahead. Atom 2 likewise cannot use 60 .. 65.
    EXPECT_EQ(directions[0].mask, arc(30, 40).mask);
    EXPECT_EQ(directions[2].mask, arc(44, 50).mask);
    // The result is an index into the atom's intervals, or -1 when none overlaps.
    EXPECT_EQ(lp::bestOverlappingInterval(arc(36, 38), contour[0]), 1);
    EXPECT_EQ(lp::bestOverlappingInterval(arc(20, 25), contour[0]), -1);
    // Equal overlap: the larger interval.
    const std::vector<lp::ContourAtom> two = lineContour({1}, {{arc(10, 12), arc(12, 20)}});
    // Both intervals share just direction 12, so the tie goes to the second, with 9 directions
    // against 3.
    EXPECT_EQ(lp::bestOverlappingInterval(arc(12, 12), two[0]), 1);
}

TEST(MdsDecomposition, ShortSegmentsGoOnlyBesideALongOne)
{
    const auto all = arc(0, 71);
    const auto contourOf = [&](int atoms) {
        return lineContour(
            std::vector<float>(std::size_t(atoms), 1.0f),
            std::vector<std::vector<lp::DirectionInterval>>(std::size_t(atoms), {all}));
    };
    lp::AtomLayer layer = layerOf({contourOf(12), contourOf(2), contourOf(5)});
    // The atoms are 1 mm long, so the segments measure 10 and 2 mm on the first contour, 2 mm on
    // the second, and 3 and 2 mm on the third.
    std::vector<lp::MdsSegment> segments = {
        segmentOf(0, 10, 12, layer.contours[0]), segmentOf(10, 2, 12, layer.contours[0]),
        segmentOf(0, 2, 2, layer.contours[1]), segmentOf(0, 3, 5, layer.contours[2]),
        segmentOf(3, 2, 5, layer.contours[2])};
    segments[0].contour = segments[1].contour = 0;
    segments[2].contour = 1;
    segments[3].contour = segments[4].contour = 2;
    lp::SlicePlannerParams params;
    params.min_mds_segment_length_mm = 3.0f;
    const lp::ShortSegmentFilterResult r = lp::filterShortMdsSegments(layer, segments, params);
    // Only the 2 mm segment beside the 10 mm one goes. The survivors keep their order, so the one
    // on contour 1 moves up to index 1.
    EXPECT_EQ(r.removed_count, 1u);
    EXPECT_FLOAT_EQ(r.removed_cut_length_mm, 2.0f);
    ASSERT_EQ(r.kept.size(), 4u);
    EXPECT_EQ(r.kept[1].contour, 1); // alone on its contour: stays
    EXPECT_TRUE(layer.contours[0][10].short_filtered && layer.contours[0][11].short_filtered);
    EXPECT_FALSE(layer.contours[0][9].short_filtered);
    EXPECT_FALSE(layer.contours[2][4].short_filtered); // 3 mm does not count as long

    params.min_mds_segment_length_mm = 0.0f;
    // A minimum of zero turns the filter off.
    EXPECT_EQ(lp::filterShortMdsSegments(layer, segments, params).kept.size(), 5u);

    lp::AtomLayer fresh = layerOf({contourOf(12)});
    // The second segment names contour 3, but the layer has only contour 0. The exception has to
    // come before any atom is marked, so that the valid short segment in front of it leaves no
    // trace.
    std::vector<lp::MdsSegment> bad = {segmentOf(10, 2, 12, fresh.contours[0]), segments[0]};
    bad[0].contour = 0;
    bad[1].contour = 3;
    params.min_mds_segment_length_mm = 3.0f;
    EXPECT_THROW(lp::filterShortMdsSegments(fresh, bad, params), std::runtime_error);
    EXPECT_FALSE(fresh.contours[0][10].short_filtered);
}

// On sections of real parts: the segments partition the accessible atoms, each chains through
// intervals the atoms own, balanced pairs admit no better chainable split, and the filter
// removes exactly the short segments beside long ones.
class MdsOnParts : public ::testing::TestWithParam<const char *>
{
};

TEST_P(MdsOnParts, SegmentsCoverTheAccessibleAtomsAsChains)
{
    lp::SlicePlannerParams params;
    params.variant = lp::PlannerVariant::Finish;
    params.tool = tridexel::makeBallCutter(2.0, 30.0, 1);
    params.collision_tool = params.tool;
    params.tool_tip_radius_mm = 1.0f;
    params.tool_shank_radius_mm = 1.0f;
    params.tool_length_mm = 30.0f;
    params.accessibility_length_mm = 30.0f;
    params.layer_height_mm = 4.0f;
    params.atomic_spacing_mm = 0.8f;
    // Gives nothing when the part's file is not installed; the test is then skipped, not failed.
    auto layers = fouraxistest::packagedPlanningLayers(GetParam(), params, 3);
    if (!layers)
        GTEST_SKIP() << GetParam() << " is not installed";
    ASSERT_FALSE(layers->empty());
    std::size_t totalSegments = 0;
    for (lp::AtomLayer &layer : *layers) {
        // Must come first: the decomposition reads the direction intervals this fills in. On atoms
        // without intervals it would only count them as unmachinable.
        lp::computeAtomAccessibility(layer, params);
        std::uint64_t unmachinable = 0;
        const auto segments = lp::buildLayerMdsSegments(layer, unmachinable);
        totalSegments += segments.size();
        std::uint64_t inaccessible = 0;
        // Counts how many segments hold each atom, keyed by contour and atom index.
        std::map<std::pair<std::int32_t, std::int32_t>, int> owners;
        for (std::size_t c = 0; c < layer.contours.size(); ++c)
            for (std::size_t k = 0; k < layer.contours[c].size(); ++k) {
                EXPECT_TRUE(layer.contours[c][k].covered);
                if (layer.contours[c][k].accessibility.empty())
                    ++inaccessible;
            }
        EXPECT_EQ(unmachinable, inaccessible);
        for (const lp::MdsSegment &s : segments) {
            ASSERT_GE(s.contour, 0);
            const auto &contour = layer.contours[std::size_t(s.contour)];
            ASSERT_TRUE(lp::isConsecutiveRun(s, contour.size()));
            ASSERT_EQ(s.directions.size(), s.atoms.size());
            for (std::size_t i = 0; i < s.atoms.size(); ++i) {
                ++owners[{s.contour, s.atoms[i]}];
                const auto &own = contour[std::size_t(s.atoms[i])].accessibility;
                bool owned = false;
                // A segment may not invent or trim an interval: its mask must equal one the atom
                // itself has.
                for (const auto &d : own)
                    owned = owned || d.mask == s.directions[i].mask;
                EXPECT_TRUE(owned) << "atom " << s.atoms[i];
                if (i > 0)
                    EXPECT_GT(lp::intervalOverlap(s.directions[i - 1], s.directions[i]), 0);
            }
        }
        std::uint64_t accessible = 0;
        for (std::size_t c = 0; c < layer.contours.size(); ++c)
            for (std::size_t k = 0; k < layer.contours[c].size(); ++k)
                if (!layer.contours[c][k].accessibility.empty()) {
                    ++accessible;
                    // Looking up a missing atom adds it with count 0, which fails here as
                    // uncovered, while 2 would mean shared. The extra parentheses keep the comma
                    // in the braces from splitting the macro's arguments.
                    EXPECT_EQ((owners[{std::int32_t(c), std::int32_t(k)}]), 1);
                }
        // After the lookups above each accessible atom has an entry, so any surplus entry is an
        // inaccessible atom that ended up in a segment.
        EXPECT_EQ(owners.size(), accessible);

        // A pair of adjacent segments alone on its contour: brute force over every split.
        for (std::size_t c = 0; c < layer.contours.size(); ++c) {
            std::vector<const lp::MdsSegment *> here;
            for (const auto &s : segments)
                if (s.contour == std::int32_t(c))
                    here.push_back(&s);
            // With more than two segments a neighbour's own balancing would affect the result, so
            // the comparison with every split would not be fair.
            if (here.size() != 2)
                continue;
            const auto &contour = layer.contours[c];
            const std::size_t n = contour.size();
            const lp::MdsSegment *a = here[0], *b = here[1];
            // Puts the pair in contour order, so that a ends where b begins. If neither order
            // fits, atoms lie between them at both ends and there is no common boundary to move.
            if ((std::size_t(a->atoms.back()) + 1) % n != std::size_t(b->atoms.front()))
                std::swap(a, b);
            if ((std::size_t(a->atoms.back()) + 1) % n != std::size_t(b->atoms.front()))
                continue;
            std::vector<std::int32_t> run = a->atoms;
            run.insert(run.end(), b->atoms.begin(), b->atoms.end());
            const auto lengthOf = [&](std::size_t from, std::size_t to) {
                float s = 0;
                for (std::size_t i = from; i < to; ++i) {
                    const auto &atom = contour[std::size_t(run[i])];
                    s += std::hypot(atom.contact_end[0] - atom.contact_start[0],
                                    atom.contact_end[1] - atom.contact_start[1],
                                    atom.contact_end[2] - atom.contact_start[2]);
                }
                return s;
            };
            const float total = lengthOf(0, run.size());
            // Twice the first part less the total is the difference between the two parts: for 8
            // out of 13 it is 16 - 13 = 3.
            const float kept = std::fabs(2 * lengthOf(0, a->atoms.size()) - total);
            // Runs from 1 to size - 1, so neither side is ever empty.
            for (std::size_t i = 1; i < run.size(); ++i) {
                std::vector<lp::DirectionInterval> scratch;
                const std::vector<std::int32_t> head(run.begin(), run.begin() + std::ptrdiff_t(i));
                const std::vector<std::int32_t> tail(run.begin() + std::ptrdiff_t(i), run.end());
                // Only splits that both sides can chain count, because a more even split that
                // breaks a chain was never open to the balancing.
                if (!lp::assignRunDirections(contour, head, scratch) ||
                    !lp::assignRunDirections(contour, tail, scratch))
                    continue;
                EXPECT_GE(std::fabs(2 * lengthOf(0, i) - total), kept - 1e-3f) << "split " << i;
            }
        }

        params.min_mds_segment_length_mm = 3.0f;
        const auto filtered = lp::filterShortMdsSegments(layer, segments, params);
        // Works out the expected outcome independently of the filter. A length within about
        // 0.000001 of the limit counts neither as long nor as short.
        std::map<std::int32_t, bool> holdsLong;
        for (const auto &s : segments)
            if (lp::measureMdsSegment(s, layer.contours[std::size_t(s.contour)]).cut_length_mm >
                3.000001f)
                holdsLong[s.contour] = true;
        std::uint64_t removed = 0;
        for (const auto &s : segments) {
            const float length =
                lp::measureMdsSegment(s, layer.contours[std::size_t(s.contour)]).cut_length_mm;
            // A contour without a long segment has no entry yet; the lookup adds it as false, so
            // its short segments stay.
            const bool gone = length < 3.0f - 1e-6f && holdsLong[s.contour];
            removed += gone;
            // Checked in both directions: atoms of removed segments must carry the mark and those
            // of kept ones must not.
            for (std::int32_t atom : s.atoms)
                EXPECT_EQ(
                    bool(layer.contours[std::size_t(s.contour)][std::size_t(atom)].short_filtered),
                    gone);
        }
        EXPECT_EQ(filtered.removed_count, removed);
        EXPECT_EQ(filtered.kept.size() + removed, segments.size());
        // The parameters are shared by all layers, so the limit is reset before the next one is
        // processed.
        params.min_mds_segment_length_mm = 0.0f;
    }
    // Without any segment the checks inside the loops would have passed unused.
    EXPECT_GT(totalSegments, 0u);
}

INSTANTIATE_TEST_SUITE_P(PackagedParts, MdsOnParts,
                         ::testing::Values("/usr/share/opencascade/data/stl/bearing.stl",
                                           "/usr/share/opencascade/data/stl/motor.stl",
                                           "/usr/share/opencascade/data/stl/head.stl"));

} // namespace mdsdecomposition_cases
