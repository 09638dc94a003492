// The height search over outlines both views agree on: where it looks, which trials it keeps,
// and the heights it finds for tops drawn straight through the model's plane homographies.
#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/Geometry.h>
#include <stockfinder/internal/ConsensusHeight.h>
#include <stockfinder/internal/Texture.h>

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <memory>
#include <set>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::HeightSample;
using fenrik::sf::Shape;
using fenrik::sf::test::HeightFixture;

const std::shared_ptr<const detail::Model> &consensusModel()
{
    return HeightFixture::shared().detector().model;
}

// One top in both views, as an inner rectangle of its workpiece, with the scene's textures.
struct DrawnInner
{
    std::shared_ptr<detail::Scene> scene;
    std::array<detail::Object, 2> objects;
    std::array<cv::Mat, 2> textures;
};

DrawnInner drawnInner(const std::vector<cv::Point2d> &polygon, double heightMm,
                      const std::shared_ptr<const detail::Model> &model = consensusModel())
{
    const test::DrawnTop top{polygon, heightMm};
    DrawnInner d;
    d.scene = test::drawnScene(model, {{top, top}}, false);
    for (size_t v = 0; v < 2; ++v) {
        d.objects[v] = d.scene->objects[v][0];
        d.objects[v].candidate.inner = true;
        d.textures[v] = detail::texture(d.scene->images[v]);
    }
    return d;
}

std::vector<cv::Point2d> innerBlock()
{
    return test::plate(test::middle(*consensusModel()), 60.0, 40.0);
}

struct ConsensusRun
{
    bool found = false;
    HeightSample best{-1.0, -1.0, -1.0, -1.0, -1.0};
    std::vector<HeightSample> samples;
    detail::Consensus outline;
};

ConsensusRun runSearch(const DrawnInner &d)
{
    ConsensusRun s;
    s.found = detail::consensusHeightSearch(*d.scene, d.objects[0], d.objects[1], d.textures,
                                            s.best, s.samples, s.outline);
    return s;
}

// The consensus model searching 11 to 19 mm only, around the drawn 15 mm top: short runs
// for the cases that score every trial of a search more than once or to no avail.
std::shared_ptr<detail::Model> narrowModel()
{
    auto narrow = std::make_shared<detail::Model>(*consensusModel());
    narrow->options.min_height_mm = 11.0;
    narrow->options.max_height_mm = 19.0;
    return narrow;
}

const DrawnInner &innerBlockAt15()
{
    static const DrawnInner d = drawnInner(innerBlock(), 15.0);
    return d;
}

struct CoarseCase
{
    double min, max, plane;
    size_t count;
    double first, last;
};

TEST(ConsensusHeight, CoarsePassTriesEveryMillimetreUpToTheRangesEnd)
{
    for (const CoarseCase &c : {CoarseCase{-20.0, 100.0, 3.0, 121, -20.0, 100.0},
                                CoarseCase{-10.0, 50.0, 0.0, 61, -10.0, 50.0},
                                CoarseCase{-10.5, 10.0, 3.0, 21, -10.5, 9.5}}) {
        detail::Model m = *consensusModel();
        m.options.min_height_mm = c.min;
        m.options.max_height_mm = c.max;
        m.calibration.plane_height_mm = c.plane;
        const std::vector<double> h = detail::coarseHeights(m);
        ASSERT_EQ(h.size(), c.count) << c.min << ".." << c.max;
        EXPECT_NEAR(h.front(), c.first, 1e-9);
        EXPECT_NEAR(h.back(), c.last, 1e-9);
        std::set<int> keys;
        for (const double z : h)
            keys.insert(detail::consensusKey(z));
        EXPECT_EQ(keys.size(), h.size());
    }
}

TEST(ConsensusHeight, KeysAreTenthsRoundedHalfToEven)
{
    for (const auto &[z, key] :
         {std::pair{0.25, 2}, {0.75, 8}, {-0.25, -2}, {12.3, 123}, {-20.0, -200}, {0.04, 0}})
        EXPECT_EQ(detail::consensusKey(z), key) << z;
}

struct SeedCase
{
    const char *name;
    std::vector<std::pair<double, double>> trials; // height, score
    std::vector<double> seeds;
};

class ConsensusSeeds : public ::testing::TestWithParam<SeedCase>
{
};

TEST_P(ConsensusSeeds, AreTheBestHeightsMoreThanTwoMillimetresApart)
{
    detail::ConsensusTrials trials;
    for (const auto &[h, score] : GetParam().trials)
        trials.emplace(detail::consensusKey(h),
                       std::pair{HeightSample{h, score, 0.9, 0.9, 0.8}, detail::Consensus{}});
    EXPECT_EQ(detail::seedHeights(trials), GetParam().seeds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsensusSeeds,
    ::testing::Values(SeedCase{"TwoApartIsTooClose", {{10.0, 1.0}, {12.0, 1.1}}, {10.0}},
                      SeedCase{"ThreeApartIsNot", {{10.0, 1.0}, {13.0, 1.1}}, {10.0, 13.0}},
                      SeedCase{"AtMostThreeByScore",
                               {{0.0, 4.0}, {5.0, 1.0}, {10.0, 3.0}, {15.0, 2.0}},
                               {5.0, 15.0, 10.0}},
                      SeedCase{"EqualScoresLowerFirst", {{20.0, 1.0}, {4.0, 1.0}}, {4.0, 20.0}},
                      SeedCase{"None", {}, {}}),
    [](const ::testing::TestParamInfo<SeedCase> &p) { return std::string(p.param.name); });

TEST(ConsensusHeight, TrialScoresTheAgreedOutlineOnlyWhereTheMasksLineUp)
{
    const DrawnInner &d = innerBlockAt15();
    HeightSample s{};
    detail::Consensus c;
    ASSERT_TRUE(
        detail::consensusTrial(*d.scene, d.objects[0], d.objects[1], d.textures, 15.0, s, c));
    EXPECT_EQ(c.shape, Shape::Rectangle);
    EXPECT_GT(s.correlation, 0.9);
    EXPECT_GE(s.iou, 0.5);
    EXPECT_GE(s.overlap, 0.7);
    EXPECT_DOUBLE_EQ(s.score, 20.0 * (1.0 - s.correlation) + 3.0 * (1.0 - s.iou));
    EXPECT_DOUBLE_EQ(s.height, 15.0);
    // Far off, the masks no longer overlap enough: nothing is scored or drawn.
    detail::Consensus untouched;
    EXPECT_FALSE(detail::consensusTrial(*d.scene, d.objects[0], d.objects[1], d.textures, 48.0, s,
                                        untouched));
    EXPECT_TRUE(untouched.mask.empty());
}

TEST(ConsensusHeight, AnOutlineOfAnotherShapeThanTheRegionsLeavesNoTrial)
{
    const cv::Point2d m = test::middle(*consensusModel());
    // A pentagon: the outline found is freeform.
    const std::vector<cv::Point2d> pentagon{m + cv::Point2d(-30, -20), m + cv::Point2d(30, -20),
                                            m + cv::Point2d(30, 10), m + cv::Point2d(0, 22),
                                            m + cv::Point2d(-30, 10)};
    DrawnInner d = drawnInner(pentagon, 15.0);
    d.objects[1].candidate.shape = Shape::Freeform;
    for (const auto &[shape, stored] :
         {std::pair{Shape::Rectangle, false}, {Shape::Freeform, true}}) {
        d.objects[0].candidate.shape = shape;
        HeightSample s{};
        detail::Consensus c;
        EXPECT_EQ(
            detail::consensusTrial(*d.scene, d.objects[0], d.objects[1], d.textures, 15.0, s, c),
            stored)
            << int(shape);
    }
}

TEST(ConsensusHeight, FindsTheHeightOfADrawnInnerRectangleScoringEachBinOnce)
{
    const ConsensusRun s = runSearch(innerBlockAt15());
    ASSERT_TRUE(s.found);
    EXPECT_NEAR(s.best.height, 15.0, 0.15);
    EXPECT_GE(s.best.correlation, consensusModel()->options.min_texture_correlation);
    EXPECT_EQ(s.outline.shape, Shape::Rectangle);
    const double longSide = std::max(s.outline.rect.size.width, s.outline.rect.size.height) / 4.0;
    EXPECT_NEAR(longSide, 60.0, 1.0);
    // Ascending heights, one trial per tenth, and the best is the lowest score among them.
    std::set<int> keys;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        EXPECT_TRUE(keys.insert(detail::consensusKey(s.samples[i].height)).second)
            << s.samples[i].height;
        if (i > 0) {
            EXPECT_LT(s.samples[i - 1].height, s.samples[i].height);
        }
        EXPECT_GE(s.samples[i].score, s.best.score);
    }
    // Only heights near the top line the masks up; the fine pass filled the tenths around it.
    EXPECT_TRUE(keys.count(detail::consensusKey(14.9)) && keys.count(detail::consensusKey(15.1)));
    const auto &o = consensusModel()->options;
    EXPECT_LE(s.samples.size(), size_t(o.max_height_mm - o.min_height_mm) + 1 + 3 * 20);
}

TEST(ConsensusHeight, SameTrialsAtAnyWorkerCount)
{
    // A short range keeps the single worker's run short; the trials are scored alike.
    const DrawnInner d = drawnInner(innerBlock(), 15.0, narrowModel());
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const ConsensusRun one = runSearch(d);
    cv::setNumThreads(threads);
    const ConsensusRun all = runSearch(d);
    ASSERT_TRUE(all.found);
    ASSERT_EQ(one.samples.size(), all.samples.size());
    for (size_t i = 0; i < one.samples.size(); ++i) {
        EXPECT_EQ(one.samples[i].height, all.samples[i].height);
        EXPECT_EQ(one.samples[i].score, all.samples[i].score);
    }
    EXPECT_EQ(one.best.height, all.best.height);
    EXPECT_EQ(cv::countNonZero(one.outline.mask != all.outline.mask), 0);
}

TEST(ConsensusHeight, WithoutEnoughCorrelationKeepsTheCallersTrialButListsItsOwn)
{
    // No trial reaches the correlation: every one of the range is scored for nothing.
    auto strict = narrowModel();
    strict->options.min_texture_correlation = 1.0;
    const ConsensusRun s = runSearch(drawnInner(innerBlock(), 15.0, strict));
    EXPECT_FALSE(s.found);
    EXPECT_EQ(s.best.height, -1.0);
    EXPECT_EQ(s.best.score, -1.0);
    EXPECT_TRUE(s.outline.mask.empty());
    EXPECT_FALSE(s.samples.empty());
}

TEST(ConsensusHeight, OnlyTheLibrarysOwnRefusalsAreAbsorbed)
{
    // Without images the outline's warp fails inside OpenCV: a fault, not a refused height.
    DrawnInner d = innerBlockAt15();
    auto blind = std::make_shared<detail::Scene>(*d.scene);
    blind->images = {};
    d.scene = blind;
    EXPECT_THROW(runSearch(d), cv::Exception);
}

} // namespace
