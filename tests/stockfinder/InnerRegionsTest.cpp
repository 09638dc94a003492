// The verdict on an inner region's height against its workpiece top.
#include <stockfinder/internal/InnerRegions.h>

#include <gtest/gtest.h>

namespace {

using fenrik::sf::detail::FeatureVerdict;

struct VerdictCase {
    const char *name;
    double difference;
    bool atBoundary;
    FeatureVerdict verdict;
};

class FeatureHeightVerdict : public ::testing::TestWithParam<VerdictCase> {};

// Threshold 2.0 mm; the top is sure to 0.2 mm, the region to 0.3 mm.
TEST_P(FeatureHeightVerdict, CertifiesOnlyDifferencesClearOfTheThreshold)
{
    const VerdictCase &c = GetParam();
    EXPECT_EQ(fenrik::sf::detail::classifyFeature(c.difference, 2.0, 0.2, 0.3, c.atBoundary), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Differences, FeatureHeightVerdict,
    ::testing::Values(VerdictCase{"DeepPocketIsAGroove", -3.0, false, FeatureVerdict::Groove},
                      VerdictCase{"TallBossIsAProtrusion", 2.6, false, FeatureVerdict::Protrusion},
                      VerdictCase{"JustPastTheThresholdIsAmbiguous", -2.4, false, FeatureVerdict::Ambiguous},
                      VerdictCase{"AtThresholdPlusUncertaintyIsStillAmbiguous", 2.5, false, FeatureVerdict::Ambiguous},
                      VerdictCase{"WellInsideIsFlat", 1.4, false, FeatureVerdict::Flat},
                      VerdictCase{"InsideButUncertainIsNotFlat", 1.6, false, FeatureVerdict::TooUncertain},
                      VerdictCase{"AtTheSearchBoundaryIsAmbiguous", -10.0, true, FeatureVerdict::Ambiguous}),
    [](const ::testing::TestParamInfo<VerdictCase> &p) { return std::string(p.param.name); });

} // namespace

namespace {

struct DecorrelationCase {
    const char *name;
    double own;
    double onTop;
    double pixels;
    bool apart;
};

class PatchOffTheTop : public ::testing::TestWithParam<DecorrelationCase> {};

// Windows of 11 x 11 pixels: a patch of two windows next to a shallow pocket's wall that
// pairs 0.99 off the top and 0.979 on it is texture noise; a bore or a pocket floor of
// dozens of windows that falls from near 1 to 0.8 is a region of its own.
TEST_P(PatchOffTheTop, IsARegionOfItsOwnOnlyWhenItDecorrelatesBeyondNoise)
{
    const DecorrelationCase &c = GetParam();
    EXPECT_EQ(fenrik::sf::detail::decorrelatesOffTop(c.own, c.onTop, c.pixels, 121.0), c.apart);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, PatchOffTheTop,
    ::testing::Values(DecorrelationCase{"NarrowPatchAtAWall", 0.99, 0.979, 250.0, false},
                      DecorrelationCase{"TopVotedElsewhere", 0.99, 0.985, 8000.0, false},
                      DecorrelationCase{"SmallBore", 0.999, 0.789, 507.0, true},
                      DecorrelationCase{"NoisyThroughBore", 0.855, 0.355, 2563.0, true},
                      DecorrelationCase{"PocketFloorBarelyApart", 0.9999, 0.990, 8679.0, true},
                      DecorrelationCase{"PerfectOnBothPlanes", 1.0, 1.0, 8000.0, false}),
    [](const ::testing::TestParamInfo<DecorrelationCase> &p) { return std::string(p.param.name); });

} // namespace
