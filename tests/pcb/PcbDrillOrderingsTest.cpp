// The orders of drill groups and drill features, held against orders written out by hand,
// and a list with not-a-number sizes that must still sort into a valid order.

#include <pcb/PcbDrillOrderings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Type = PcbDrillFeatureType;

// Holds just the two values the feature sorts are checked on, so inputs and expected orders can be
// written as short brace lists.
struct Feature
{
    Type type;
    double size;
};

// Sets type and size only; the other members of each feature keep their defaults.
std::vector<PcbDrillFeature> makeFeatures(const std::vector<Feature> &in)
{
    std::vector<PcbDrillFeature> out;
    for (const Feature &f : in) {
        PcbDrillFeature d;
        d.featureType = f.type;
        d.featureSizeMm = f.size;
        out.push_back(d);
    }
    return out;
}

// The list points into the caller's vector, so that vector must outlive the list and must not grow
// while it is in use. Taking a non-const reference keeps a temporary from being passed.
QList<PcbDrillFeature *> pointers(std::vector<PcbDrillFeature> &features)
{
    QList<PcbDrillFeature *> list;
    for (PcbDrillFeature &f : features)
        list << &f;
    return list;
}

std::vector<Feature> values(const QList<PcbDrillFeature *> &list)
{
    std::vector<Feature> out;
    for (const PcbDrillFeature *f : list)
        out.push_back({f->featureType, f->featureSizeMm});
    return out;
}

// Compares position by position. A size mismatch leaves this helper before any index can run past
// the shorter list, but the calling test carries on.
void expectFeatures(const QList<PcbDrillFeature *> &list, const std::vector<Feature> &want)
{
    const std::vector<Feature> got = values(list);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << "at " << i;
        // NaN is unequal even to itself, so an expected NaN has to be matched by kind rather than
        // by value.
        if (std::isnan(want[i].size))
            EXPECT_TRUE(std::isnan(got[i].size)) << "at " << i;
        else
            EXPECT_EQ(got[i].size, want[i].size) << "at " << i;
    }
}

TEST(PcbDrillOrderings, RoundedSmallHoleGroupsComeFirstThenByDiameter)
{
    // Sized up front because the loop stores addresses of its elements; growing it there could
    // move them.
    std::vector<PcbDrillGroupCandidate> groups(4);
    const std::pair<bool, double> in[] = {{true, 0.5}, {false, 0.8}, {true, 0.3}, {false, 0.6}};
    QList<PcbDrillGroupCandidate *> list;
    for (size_t i = 0; i < groups.size(); ++i) {
        groups[i].roundedSmallHoleGroup = in[i].first;
        groups[i].nominalToolDiameterMm = in[i].second;
        list << &groups[i];
    }
    sortPcbDrillGroupCandidates(list);
    const std::pair<bool, double> want[] = {{true, 0.3}, {true, 0.5}, {false, 0.6}, {false, 0.8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i]->roundedSmallHoleGroup, want[i].first) << i;
        EXPECT_EQ(list[i]->nominalToolDiameterMm, want[i].second) << i;
    }
}

// The 2.0 round hole and the 1.0 slot tell the two orders apart: by type the hole comes first, by
// size alone the slot does.
TEST(PcbDrillOrderings, FeaturesSortByTypeAndSizeOrBySizeAlone)
{
    std::vector<PcbDrillFeature> features =
        makeFeatures({{Type::Slot, 1.0}, {Type::RoundHole, 2.0}, {Type::RoundHole, 0.8}});
    QList<PcbDrillFeature *> list = pointers(features);
    sortPcbDrillFeaturesByTypeAndSize(list);
    expectFeatures(list, {{Type::RoundHole, 0.8}, {Type::RoundHole, 2.0}, {Type::Slot, 1.0}});
    // Pointers are taken afresh so the second sort starts from the input order, not from the first
    // sort's result.
    list = pointers(features);
    sortPcbDrillFeaturesBySize(list);
    expectFeatures(list, {{Type::RoundHole, 0.8}, {Type::Slot, 1.0}, {Type::RoundHole, 2.0}});
}

TEST(PcbDrillOrderings, EmptyAndSingleListsStayAsTheyAre)
{
    QList<PcbDrillFeature *> empty;
    sortPcbDrillFeaturesBySize(empty);
    sortPcbDrillFeaturesByTypeAndSize(empty);
    EXPECT_TRUE(empty.isEmpty());
    QList<PcbDrillGroupCandidate *> none;
    sortPcbDrillGroupCandidates(none);
    EXPECT_TRUE(none.isEmpty());
    std::vector<PcbDrillFeature> one = makeFeatures({{Type::Slot, 3.0}});
    QList<PcbDrillFeature *> list = pointers(one);
    sortPcbDrillFeaturesByTypeAndSize(list);
    expectFeatures(list, {{Type::Slot, 3.0}});
}

// Sizes come from files; with a NaN among them the plain less-than is no order at all, and
// the sort read past the list. Enough elements to leave the insertion-sort path.
TEST(PcbDrillOrderings, NotANumberSizesGoLastAndTheRestStaysSorted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fixed seed repeats the same sizes on each run with a given standard library. The checks
    // below rest on relations between neighbours, not on the drawn values.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> size(0.2, 6.0);
    std::vector<Feature> in;
    // Every fifth index gets a NaN, 40 of 200. Slots sit at multiples of 3, so indices such as 0
    // and 15 are NaN slots while 5 and 10 are NaN round holes, and both types have some.
    for (int i = 0; i < 200; ++i)
        in.push_back({i % 3 == 0 ? Type::Slot : Type::RoundHole, i % 5 == 0 ? nan : size(random)});
    std::vector<PcbDrillFeature> features = makeFeatures(in);

    QList<PcbDrillFeature *> bySize = pointers(features);
    sortPcbDrillFeaturesBySize(bySize);
    ASSERT_EQ(bySize.size(), 200);
    int firstNan = -1;
    for (int i = 0; i < bySize.size(); ++i) {
        const double s = bySize[i]->featureSizeMm;
        if (std::isnan(s)) {
            if (firstNan < 0)
                firstNan = i;
            continue;
        }
        EXPECT_LT(firstNan, 0) << "a number after a NaN at " << i;
        if (i > 0)
            EXPECT_LE(bySize[i - 1]->featureSizeMm, s) << i;
    }
    // 200 features less 40 NaNs leaves 160 numbers at indices 0 to 159.
    EXPECT_EQ(firstNan, 160);

    QList<PcbDrillFeature *> byType = pointers(features);
    sortPcbDrillFeaturesByTypeAndSize(byType);
    for (int i = 1; i < byType.size(); ++i) {
        const PcbDrillFeature *a = byType[i - 1];
        const PcbDrillFeature *b = byType[i];
        ASSERT_LE(static_cast<int>(a->featureType), static_cast<int>(b->featureType)) << i;
        // The NaN tail is per type: the last round hole may be a NaN with a numbered slot right
        // after it, so only neighbours of one type are compared.
        if (a->featureType == b->featureType && !std::isnan(b->featureSizeMm))
            EXPECT_FALSE(std::isnan(a->featureSizeMm)) << "a number after a NaN at " << i;
        // Both sizes must be numbers here, since a less-or-equal test against NaN is false and
        // would fail at the valid step from the last number to the first NaN.
        if (a->featureType == b->featureType && !std::isnan(a->featureSizeMm) &&
            !std::isnan(b->featureSizeMm))
            EXPECT_LE(a->featureSizeMm, b->featureSizeMm) << i;
    }
}

} // namespace
