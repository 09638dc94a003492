// The surface texture worked out over part of a frame: the values there are those of the
// whole frame to the bit, whatever the worker count, and a scene's searches read nothing
// past the part its textures cover.
#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/internal/ConsensusHeight.h>
#include <stockfinder/internal/Pairing.h>
#include <stockfinder/internal/Texture.h>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <set>
#include <string>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::HeightSample;
using fenrik::sf::test::HeightFixture;

// Noise under a few shapes; odd sizes leave the filters' row ends to their shorter loops.
const cv::Mat &picture()
{
    static const cv::Mat image = [] {
        cv::Mat m(517, 643, CV_8UC3, cv::Scalar(90, 140, 200));
        cv::Mat noise(m.size(), CV_8UC3);
        cv::RNG(23).fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(60));
        m += noise;
        cv::rectangle(m, cv::Rect(100, 80, 300, 200), cv::Scalar(30, 200, 60), cv::FILLED);
        cv::circle(m, {520, 380}, 90, cv::Scalar(220, 40, 120), cv::FILLED, cv::LINE_AA);
        return m;
    }();
    return image;
}

// The whole frame at one worker: one block, as the pinned digest has it.
const cv::Mat &wholeTexture()
{
    static const cv::Mat t = [] {
        const int threads = cv::getNumThreads();
        cv::setNumThreads(1);
        cv::Mat out = detail::texture(picture());
        cv::setNumThreads(threads);
        return out;
    }();
    return t;
}

class WorkerCount {
public:
    explicit WorkerCount(int n) : m_previous(cv::getNumThreads()) { cv::setNumThreads(n); }
    ~WorkerCount() { cv::setNumThreads(m_previous); }

private:
    int m_previous;
};

struct RegionCase {
    const char *name;
    cv::Rect region;
    int workers;
};

std::ostream &operator<<(std::ostream &out, const RegionCase &c)
{
    return out << c.name;
}

// Rows of a and b equal byte for byte over the columns of r.
bool sameBits(const cv::Mat &a, const cv::Mat &b, const cv::Rect &r)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        if (std::memcmp(a.ptr<float>(y) + size_t(r.x) * 5, b.ptr<float>(y) + size_t(r.x) * 5,
                        size_t(r.width) * 5 * sizeof(float))
            != 0)
            return false;
    return true;
}

class TextureRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(TextureRegion, HoldsTheWholeFramesValuesAndZeroElsewhere)
{
    const RegionCase &c = GetParam();
    const cv::Mat &image = picture();
    cv::Mat part;
    {
        const WorkerCount workers(c.workers);
        part = detail::texture(image, c.region);
    }
    ASSERT_EQ(part.size(), image.size());
    ASSERT_EQ(part.type(), CV_32FC(5));
    const cv::Rect kept = c.region & cv::Rect(0, 0, image.cols, image.rows);
    EXPECT_TRUE(sameBits(part, wholeTexture(), kept));
    cv::Mat outside(image.size(), CV_8UC1, cv::Scalar(255));
    outside(kept).setTo(0);
    cv::Mat nonZero;
    cv::compare(part.reshape(1, image.rows * image.cols), 0.0f, nonZero, cv::CMP_NE);
    cv::Mat anyChannel;
    cv::reduce(nonZero, anyChannel, 1, cv::REDUCE_MAX);
    EXPECT_EQ(cv::countNonZero(anyChannel.reshape(1, image.rows) & outside), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, TextureRegion,
    ::testing::Values(RegionCase{"OddInterior", {37, 53, 301, 211}, 1}, RegionCase{"OddInteriorStriped", {37, 53, 301, 411}, 3},
                      RegionCase{"UpperLeftCorner", {0, 0, 90, 70}, 1},
                      RegionCase{"LowerRightCorner", {560, 440, 83, 77}, 3},
                      // Ends inside the band of the right edge, so the block reaches the edge.
                      RegionCase{"NearTheRightEdge", {400, 100, 230, 300}, 3},
                      RegionCase{"NarrowColumn", {5, 0, 17, 517}, 3}, RegionCase{"OnePixel", {321, 250, 1, 1}, 1},
                      RegionCase{"PastTheFrame", {-40, -30, 200, 150}, 3},
                      RegionCase{"WholeFrameStriped", {0, 0, 643, 517}, 3},
                      RegionCase{"WholeFrameManyStripes", {0, 0, 643, 517}, 8},
                      RegionCase{"OffTheFrame", {700, 600, 10, 10}, 3}),
    [](const ::testing::TestParamInfo<RegionCase> &p) { return std::string(p.param.name); });

// Two plates at different heights, the higher one also as an inner region of the lower:
// the drawn pair of the shared height fixture.
struct PlateScene {
    std::shared_ptr<detail::Scene> scene;
    std::array<cv::Mat, 2> whole, part;
};

const PlateScene &plateScene()
{
    static const PlateScene s = [] {
        const auto &model = HeightFixture::shared().detector().model;
        const cv::Point2d m = test::middle(*model);
        const test::DrawnTop low{test::plate(m + cv::Point2d(-30.0, 0.0), 40.0, 30.0), 12.0};
        const test::DrawnTop high{test::plate(m + cv::Point2d(30.0, 5.0), 30.0, 24.0), 21.0};
        PlateScene p;
        p.scene = test::drawnScene(model, {{low, low}, {high, high}}, false);
        for (size_t v = 0; v < 2; ++v) {
            p.whole[v] = detail::texture(p.scene->images[v]);
            p.part[v] = detail::texture(p.scene->images[v], detail::textureRegion(*p.scene, int(v)));
        }
        return p;
    }();
    return s;
}

void expectSameSample(const HeightSample &a, const HeightSample &b)
{
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.iou, b.iou);
    EXPECT_EQ(a.overlap, b.overlap);
    EXPECT_EQ(a.correlation, b.correlation);
}

HeightSample sampleOf(const detail::PairedHeight &p)
{
    return {p.height_mm, p.score, p.iou, p.overlap, p.correlation};
}

TEST(SceneTextures, CoverTheObjectsAndLeaveMostOfTheFrame)
{
    const PlateScene &p = plateScene();
    for (int v = 0; v < 2; ++v) {
        const cv::Rect r = detail::textureRegion(*p.scene, v);
        const cv::Mat &image = p.scene->images[size_t(v)];
        // Otherwise the comparisons below would prove nothing.
        EXPECT_LT(double(r.area()), 0.5 * double(image.total())) << "view " << v;
        for (const detail::Object &o : p.scene->objects[size_t(v)])
            EXPECT_EQ(cv::boundingRect(o.mask) & r, cv::boundingRect(o.mask)) << "view " << v;
        const std::array<cv::Mat, 2> both = detail::sceneTextures(*p.scene);
        EXPECT_TRUE(sameBits(both[size_t(v)], p.part[size_t(v)], cv::Rect(0, 0, image.cols, image.rows)));
    }
}

TEST(SceneTextures, PairingFindsWhatItFindsOnWholeFrames)
{
    const PlateScene &p = plateScene();
    std::vector<detail::Object> partners;
    for (const detail::Object &o : p.scene->objects[1])
        partners.push_back(detail::solidRegion(o));
    for (const detail::Object &o : p.scene->objects[0]) {
        const detail::Object solid = detail::solidRegion(o);
        const detail::PairedHeight a = detail::pairedHeight(*p.scene, solid, partners, p.whole, {});
        const detail::PairedHeight b = detail::pairedHeight(*p.scene, solid, partners, p.part, {});
        EXPECT_EQ(a.index, b.index);
        expectSameSample(sampleOf(a), sampleOf(b));
        EXPECT_EQ(a.uncertainty_mm, b.uncertainty_mm);
    }
}

// The consensus search correlates on the agreed tops drawn back into the views, the one
// reader whose masks are not the objects' own.
TEST(SceneTextures, ConsensusSearchFindsWhatItFindsOnWholeFrames)
{
    const PlateScene &p = plateScene();
    std::array<detail::Object, 2> inner{p.scene->objects[0][1], p.scene->objects[1][1]};
    for (detail::Object &o : inner)
        o.candidate.inner = true;
    std::array<HeightSample, 2> best{};
    std::array<std::vector<HeightSample>, 2> samples;
    std::array<bool, 2> found{};
    for (size_t k = 0; k < 2; ++k) {
        detail::Consensus outline;
        found[k] = detail::consensusHeightSearch(*p.scene, inner[0], inner[1], k == 0 ? p.whole : p.part, best[k],
                                                 samples[k], outline);
    }
    ASSERT_TRUE(found[0]);
    EXPECT_TRUE(found[1]);
    EXPECT_NEAR(best[0].height, 21.0, 0.3);
    expectSameSample(best[0], best[1]);
    ASSERT_EQ(samples[0].size(), samples[1].size());
    for (size_t i = 0; i < samples[0].size(); ++i)
        expectSameSample(samples[0][i], samples[1][i]);
}

} // namespace
