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
