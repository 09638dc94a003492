// The height of a flat top from two views: trial heights, the masked texture correlation
// and the search over the options' range, on masks and textures drawn through the model's
// own plane homographies.
#include "HeightFixture.h"

#include <stockfinder/internal/HeightSampling.h>
#include <stockfinder/internal/Texture.h>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <stockfinder/Geometry.h>

namespace {

using fenrik::sf::HeightSample;
using fenrik::sf::detail::HeightRegion;
using fenrik::sf::test::HeightFixture;
using fenrik::sf::test::TopFace;

// A top drawn at a known height, with sizes in millimetres. The name becomes part of the test's
// name, so it must be unique and hold no spaces or punctuation.
struct HeightCase {
    const char *name;
    double height;
    double lengthMm;
    double widthMm;
};

// Lets GoogleTest print the case by name; without it a failure would show the raw bytes of the
// struct.
std::ostream &operator<<(std::ostream &out, const HeightCase &c)
{
    return out << c.name;
}

class FlatTopHeight : public ::testing::TestWithParam<HeightCase> {};

// Searches the same face twice, on the default number of workers and on one. The first result is
// checked against the drawn height and the scoring formula, the second against the first without
// tolerance.
TEST_P(FlatTopHeight, IsFoundToATenthWhateverTheWorkerCount)
{
    const HeightCase &c = GetParam();
    const HeightFixture &f = HeightFixture::shared();
    const TopFace top = f.face(c.height, c.lengthMm, c.widthMm, 11u);
    std::vector<HeightSample> samples;
    const HeightSample best = fenrik::sf::detail::findHeight(f.model(), top.regions[0], top.regions[1],
                                                             top.textures, samples);
    // Trial heights lie on tenths counted from the plane height, so a top at 12.34 can be missed
    // by up to 0.05 even by a perfect search; the tolerance leaves one more tenth.
    EXPECT_NEAR(best.height, c.height, 0.15);
    EXPECT_GT(best.correlation, 0.8);
    EXPECT_GT(best.iou, 0.85);
    EXPECT_GT(best.overlap, 0.9);
    // Lower scores are better. A correlation of 0.9 and an IoU of 0.95 give 20 * 0.1 + 3 * 0.05 =
    // 2.15, so texture outweighs outline.
    EXPECT_NEAR(best.score, 20 * (1 - best.correlation) + 3 * (1 - best.iou), 1e-9);
    ASSERT_FALSE(samples.empty());
    // The tenths scored, in ascending height, each once, all inside the range.
    const double z0 = f.model().calibration.plane_height_mm;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The number of tenths above the plane, which has to be whole whatever the plane height
        // itself is.
        const double k = (samples[i].height - z0) * 10.0;
        EXPECT_NEAR(k, std::round(k), 1e-6);
        EXPECT_GE(samples[i].height, f.model().options.min_height_mm - 1e-9);
        EXPECT_LE(samples[i].height, f.model().options.max_height_mm + 1e-9);
        if (i > 0) {
            // Half a tenth of margin rules out a repeated height that differs only by rounding, as
            // well as a wrong order.
            EXPECT_GT(samples[i].height, samples[i - 1].height + 0.05);
        }
        // The result must be the minimum over the reported samples, so no listed height may beat
        // it.
        EXPECT_GE(samples[i].score, best.score);
    }

    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    std::vector<HeightSample> single;
    const HeightSample alone = fenrik::sf::detail::findHeight(f.model(), top.regions[0], top.regions[1],
                                                              top.textures, single);
    cv::setNumThreads(threads);
    // Exact equality is meant: scores summed or picked in an order that depends on scheduling
    // would differ in their last bits.
    EXPECT_EQ(alone.height, best.height);
    EXPECT_EQ(alone.score, best.score);
    ASSERT_EQ(single.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(single[i].score, samples[i].score) << samples[i].height;
}

// The heights stay within the shared fixture's range of -10 to 50 mm, as the search does not try
// any outside it. They take in the table itself, a height between two tenths and one below zero.
INSTANTIATE_TEST_SUITE_P(Heights, FlatTopHeight,
                         ::testing::Values(HeightCase{"OnTheTable", 0.0, 60.0, 40.0},
                                           HeightCase{"ThinPlate", 4.0, 70.0, 50.0},
                                           HeightCase{"OffTheTenths", 12.34, 60.0, 40.0},
                                           HeightCase{"TallBlock", 37.5, 50.0, 30.0},
                                           HeightCase{"BelowThePlane", -6.2, 60.0, 40.0}),
                         [](const ::testing::TestParamInfo<HeightCase> &p) { return std::string(p.param.name); });

TEST(HeightSearch, TexturelessTopGivesUpAfterTheHalfPassLeavingSamplesAlone)
{
    const HeightFixture &f = HeightFixture::shared();
    TopFace top = f.face(10.0, 60.0, 40.0, 3u);
    // Only the textures are blanked. The masks still overlap, so the outline part of the score
    // stays meaningful while the correlation has nothing to work on.
    for (cv::Mat &t : top.textures)
        t = cv::Mat::zeros(t.size(), t.type());
    // A marker entry: it must still be there alone afterwards, which shows that giving up neither
    // clears the caller's list nor adds to it.
    std::vector<HeightSample> samples{{-1.0, -1.0, -1.0, -1.0, -1.0}};
    const HeightSample best = fenrik::sf::detail::findHeight(f.model(), top.regions[0], top.regions[1],
                                                             top.textures, samples);
    EXPECT_EQ(best.correlation, -1.0);
    // A correlation of -1 stands for no usable texture and costs 20 * 2 = 40; the IoU term is
    // added as usual.
    EXPECT_NEAR(best.score, 40.0 + 3.0 * (1.0 - best.iou), 1e-9);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].height, -1.0);
}

// A top small enough that the half pass's coarser erosion leaves it fewer pixels than that
// pass needs, while the full resolution has enough: the half pass cannot judge it, so it
// must not give the search up.
TEST(HeightSearch, TopTooSmallForTheHalfPassIsSearchedAtFullResolution)
{
    const HeightFixture &f = HeightFixture::shared();
    const TopFace top = f.face(8.0, 18.0, 17.0, 6u);
    const std::array<cv::Mat, 2> half = fenrik::sf::detail::halfTextures(top.textures, top.regions[0].half_mask.size());
    // These two assertions establish the case before the search runs: at the true height the half
    // pass gets no correlation and the full resolution gets a good one. Should the limits change
    // so that either fails, the size of the top needs choosing again.
    ASSERT_EQ(fenrik::sf::detail::heightScore(f.model(), top.regions[0], top.regions[1], half, 8.0, 0.5).correlation,
              -1.0);
    ASSERT_GT(fenrik::sf::detail::heightScore(f.model(), top.regions[0], top.regions[1], top.textures, 8.0, 1.0)
                  .correlation,
              0.8);
    std::vector<HeightSample> samples;
    const HeightSample best = fenrik::sf::detail::findHeight(f.model(), top.regions[0], top.regions[1],
                                                             top.textures, samples);
    EXPECT_NEAR(best.height, 8.0, 0.15);
    EXPECT_GT(best.correlation, 0.8);
    EXPECT_FALSE(samples.empty());
}

// A trial plane through the cameras maps every pixel to infinity: no overlap, not NaN.
TEST(HeightSearch, TrialPlaneThroughTheCamerasIsNoOverlap)
{
    const HeightFixture &f = HeightFixture::shared();
    const TopFace top = f.face(10.0, 60.0, 40.0, 4u);
    const auto &m = f.model();
    const double zc = m.camera_center[0][2];
    // Inverts signedZ: the height above the plane is the signed z divided by the sign, so this
    // trial plane passes through the height of the first camera's centre.
    const double h = m.calibration.plane_height_mm + zc / m.calibration.z_sign;
    ASSERT_NEAR(fenrik::sf::detail::signedZ(m, h), zc, 1e-9);
    const HeightSample s = fenrik::sf::detail::heightScore(m, top.regions[0], top.regions[1], top.textures, h, 1.0);
    // The worst score, 20 * (1 + 1) + 3 * (1 - 0) = 43. Comparing for equality also catches NaN,
    // which equals nothing.
    EXPECT_EQ(s.score, 43.0);
    EXPECT_EQ(s.iou, 0.0);
    EXPECT_EQ(s.correlation, -1.0);
}

TEST(HeightSearch, RangeOffTheTenthsScoresOnlyTenthsInsideIt)
{
    // The shared fixture has another range, so this test builds its own. Both limits end in half a
    // tenth, so rounding a limit to the nearest trial height could step outside the range.
    HeightFixture f(0.05, 20.05);
    const TopFace top = f.face(8.0, 60.0, 40.0, 5u);
    std::vector<HeightSample> samples;
    const HeightSample best = fenrik::sf::detail::findHeight(f.model(), top.regions[0], top.regions[1],
                                                             top.textures, samples);
    EXPECT_NEAR(best.height, 8.0, 0.15);
    ASSERT_FALSE(samples.empty());
    const double z0 = f.model().calibration.plane_height_mm;
    for (const HeightSample &s : samples) {
        const double k = (s.height - z0) * 10.0;
        EXPECT_NEAR(k, std::round(k), 1e-6);
        // No slack for rounding here, unlike in the test on the shared range: with a plane height
        // on a whole tenth, the outermost trials are 0.1 and 20.0, well clear of the limits.
        EXPECT_GE(s.height, 0.05);
        EXPECT_LE(s.height, 20.05);
    }
}

// One way to ruin a face, with the score and correlation it must lead to. A negative score means
// that the outlines still overlap, so the expected value is worked out from the IoU the trial
// reports.
struct ScoreCase {
    const char *name;
    std::function<void(TopFace &)> spoil;
    double score; // < 0: any
    double correlation;
};

class FailedTrial : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(FailedTrial, ScoresAsNoUsableOverlap)
{
    const ScoreCase &c = GetParam();
    const HeightFixture &f = HeightFixture::shared();
    TopFace top = f.face(10.0, 60.0, 40.0, 9u);
    // face() draws new masks and textures on each call, so the case may overwrite them without
    // touching another test's data.
    c.spoil(top);
    for (const double scale : {1.0, 0.5}) {
        std::array<cv::Mat, 2> textures = top.textures;
        // Copying the array shares the pixels, but resize allocates a new buffer for the smaller
        // size, so top.textures keeps its full resolution.
        if (scale != 1.0)
            for (cv::Mat &t : textures)
                cv::resize(t, t, top.regions[0].half_mask.size(), 0, 0, cv::INTER_AREA);
        const HeightSample s =
            fenrik::sf::detail::heightScore(f.model(), top.regions[0], top.regions[1], textures, 10.0, scale);
        // A failed trial still reports the height it was asked about.
        EXPECT_EQ(s.height, 10.0);
        EXPECT_EQ(s.correlation, c.correlation) << scale;
        if (c.score >= 0) {
            EXPECT_EQ(s.score, c.score) << scale;
        } else {
            EXPECT_NEAR(s.score, 40.0 + 3.0 * (1.0 - s.iou), 1e-9) << scale;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spoilt, FailedTrial,
    ::testing::Values(
        ScoreCase{"EmptyFirstMask",
                  [](TopFace &face) {
                      // The trial runs at both scales, so both masks have to be emptied; with only
                      // one cleared, the other scale would still find an overlap.
                      face.regions[0].mask.setTo(0);
                      face.regions[0].half_mask.setTo(0);
                  },
                  43.0, -1.0},
        ScoreCase{"DisjointBoxes",
                  [](TopFace &face) {
                      // A 4 x 4 patch in the image corner, far from the centred face at either
                      // scale: both masks hold pixels, yet they share none.
                      for (cv::Mat *m : {&face.regions[1].mask, &face.regions[1].half_mask}) {
                          m->setTo(0);
                          (*m)(cv::Rect(0, 0, 4, 4)).setTo(255);
                      }
                  },
                  43.0, -1.0},
        ScoreCase{"FlatTexture",
                  [](TopFace &face) {
                      // Blank textures under intact masks: the score depends on how well the
                      // outlines agree, hence the -1 in place of a fixed value.
                      for (cv::Mat &x : face.textures)
                          x = cv::Mat::zeros(x.size(), x.type());
                  },
                  -1.0, -1.0}),
    [](const ::testing::TestParamInfo<ScoreCase> &p) { return std::string(p.param.name); });

// The common interior after the 11 x 11 erosion: a w x h box keeps (w - 10) (h - 10).
struct InteriorCase {
    const char *name;
    cv::Size box;
    bool counted;
};

class CommonInterior : public ::testing::TestWithParam<InteriorCase> {};

// Correlates a texture with itself under the identity, so the answer is 1 whenever the interior is
// large enough and -1 when it is not; nothing else can influence it.
TEST_P(CommonInterior, NeedsThreeHundredPixels)
{
    const InteriorCase &c = GetParam();
    cv::Mat texture(120, 160, CV_32FC2);
    cv::randu(texture, 0.0, 1.0);
    cv::Mat mask = cv::Mat::zeros(texture.size(), CV_8UC1);
    // The box stays clear of the image edge so that all four sides erode; a side on the edge would
    // lose nothing and the pixel count would be wrong.
    mask(cv::Rect(cv::Point(40, 30), c.box)).setTo(255);
    const double r = fenrik::sf::detail::scaledMaskedCorrelation(texture, texture, mask, mask,
                                                                 cv::Matx33d::eye(), 1.0);
    if (c.counted) {
        EXPECT_NEAR(r, 1.0, 1e-9);
    } else {
        EXPECT_EQ(r, -1.0);
    }
}

// 40 x 20 keeps 30 * 10 = 300 pixels and is counted; 23 x 33 keeps 13 * 23 = 299 and is not. One
// pixel apart, the two cases fix the limit from both sides.
INSTANTIATE_TEST_SUITE_P(Sizes, CommonInterior,
                         ::testing::Values(InteriorCase{"ThreeHundred", {40, 20}, true},
                                           InteriorCase{"TwoNinetyNine", {23, 33}, false}),
                         [](const ::testing::TestParamInfo<InteriorCase> &p) { return std::string(p.param.name); });

TEST(MaskedCorrelation, WeighsChannelsAndSkipsFlatOnes)
{
    cv::Mat base(120, 160, CV_32FC1);
    cv::randu(base, 0.0, 1.0);
    cv::Mat flat(base.size(), CV_32FC1, cv::Scalar(0.3));
    cv::Mat mask = cv::Mat::zeros(base.size(), CV_8UC1);
    mask(cv::Rect(20, 20, 100, 70)).setTo(255);
    auto merged = [](std::vector<cv::Mat> planes) {
        cv::Mat out;
        cv::merge(planes, out);
        return out;
    };
    // Equal deviations, one channel agreeing and one opposed: the weighted mean is 0.
    const cv::Mat a = merged({base, base, flat, flat, flat});
    // 1 - base has the same spread as base but runs the other way, so the first two channels
    // correlate at 1 and -1 with equal weight. The constant channels have no deviation to
    // correlate.
    const cv::Mat b = merged({base, 1.0 - base, flat, flat, flat});
    EXPECT_NEAR(fenrik::sf::detail::maskedCorrelation({a, b}, {mask, mask}, cv::Matx33d::eye()), 0.0, 1e-6);
    // A flat channel does not pull the mean down.
    const cv::Mat c = merged({base, flat, flat, flat, flat});
    // If the four flat channels counted as zeros with equal weight, the mean would be 0.2 instead
    // of 1.
    EXPECT_NEAR(fenrik::sf::detail::maskedCorrelation({c, c}, {mask, mask}, cv::Matx33d::eye()), 1.0, 1e-9);
    // A texture of another size than its mask is refused, not read past its end.
    cv::Mat small;
    cv::resize(c, small, cv::Size(80, 60));
    EXPECT_EQ(fenrik::sf::detail::maskedCorrelation({c, small}, {mask, mask}, cv::Matx33d::eye()), -1.0);
}

} // namespace

namespace {

// IoU and overlap as defined on whole images: the first mask warped into the second's
// frame, both eroded by 5 x 5 (3 x 3 at half size) with the image edge not eroding.
std::pair<double, double> wholeImageOverlap(const cv::Mat &m0, const cv::Mat &m1, const cv::Matx33d &H, int k)
{
    cv::Mat a, b;
    // Nearest-neighbour sampling keeps the mask at 0 and 255, so no blended edge pixels get
    // counted.
    cv::warpPerspective(m0, a, cv::Mat(H), m1.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat kernel = cv::Mat::ones(k, k, CV_8U);
    cv::erode(a, a, kernel);
    cv::erode(m1, b, kernel);
    const double A = cv::countNonZero(a), B = cv::countNonZero(b), I = cv::countNonZero(a & b);
    // With 100 and 80 pixels and 60 in common, IoU is 60 / 120 = 0.5 and overlap 60 / 80 = 0.75.
    // The lower bound of 1 makes empty masks give 0 instead of dividing by zero.
    return {I / std::max(A + B - I, 1.0), I / std::max(std::min(A, B), 1.0)};
}

TEST(HeightTrial, OverlapOfItsWindowEqualsTheWholeImages)
{
    const HeightFixture &f = HeightFixture::shared();
    TopFace top = f.face(14.0, 60.0, 40.0, 13u);
    // The same face cut by the image edge in view 1.
    TopFace cut = top;
    for (cv::Mat *m : {&cut.regions[1].mask})
        (*m)(cv::Rect(0, 0, m->cols, 1)).setTo(255);
    cut.regions[1].mask(cv::Rect(0, 0, 1, cut.regions[1].mask.rows)).setTo(255);
    cv::resize(cut.regions[1].mask, cut.regions[1].half_mask, cv::Size(), 0.5, 0.5, cv::INTER_NEAREST);
    for (const TopFace *face : {&top, &cut})
        for (const double h : {13.0, 14.0, 16.5})
            for (const double scale : {1.0, 0.5}) {
                const bool full = scale == 1.0;
                const auto &r = face->regions;
                std::array<cv::Mat, 2> textures = face->textures;
                if (!full)
                    for (cv::Mat &t : textures)
                        cv::resize(t, t, r[0].half_mask.size(), 0, 0, cv::INTER_AREA);
                // The trial's overlap figures are compared with those counted over complete
                // images, which shows that limiting the work to a window loses no pixels that
                // matter.
                const HeightSample s = fenrik::sf::detail::heightScore(f.model(), r[0], r[1], textures, h, scale);
                const cv::Matx33d S(scale, 0, 0, 0, scale, 0, 0, 0, 1);
                // The homography maps full-resolution pixels. For a scaled image, points are first
                // enlarged by the inverse of S, mapped, and then reduced again: at scale 0.5,
                // (100, 80) enters as (200, 160).
                const cv::Matx33d H = S * fenrik::sf::detail::heightHomography(f.model(), h) * S.inv();
                const auto [iou, overlap] = wholeImageOverlap(full ? r[0].mask : r[0].half_mask,
                                                              full ? r[1].mask : r[1].half_mask, H, full ? 5 : 3);
                EXPECT_NEAR(s.iou, iou, 1e-3) << h << " " << scale;
                EXPECT_NEAR(s.overlap, overlap, 1e-3) << h << " " << scale;
            }
}

} // namespace

namespace {

// FNV-1a over the bytes: any change of any bit of the values changes it.
uint64_t digest(const void *data, size_t size, uint64_t h = 1469598103934665603ull)
{
    // Unsigned bytes matter: a negative signed char would be sign-extended and flip the upper bits
    // of the hash.
    const auto *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t digest(const std::vector<HeightSample> &samples)
{
    // Zero bytes return the starting value without reading the null pointer; each sample then
    // continues from the hash so far, which makes the order of the samples count too.
    uint64_t h = digest(nullptr, 0);
    for (const HeightSample &s : samples)
        h = digest(&s, sizeof s, h);
    return h;
}

// A search with its expected outcome: the number of samples and a digest of their contents. The
// count is checked separately, which tells a search that visits other heights from one that scores
// the same heights differently.
struct PinnedSearch {
    const char *name;
    double height;
    bool interior; // correlate an eroded interior instead of the region mask
    bool cut;      // view 1's region runs into the image's top and left edges
    size_t samples;
    uint64_t digest;
    uint64_t halfDigest; // three trials at half resolution
};

std::ostream &operator<<(std::ostream &out, const PinnedSearch &c)
{
    return out << c.name;
}

class PinnedHeightSearch : public ::testing::TestWithParam<PinnedSearch> {};

// The search is made cheaper from time to time; its samples must stay the same to the bit.
TEST_P(PinnedHeightSearch, KeepsEverySampleToTheBit)
{
    const PinnedSearch &c = GetParam();
    const HeightFixture &f = HeightFixture::shared();
    TopFace top = f.face(c.height, 60.0, 40.0, 21u);
    if (c.interior)
        for (HeightRegion &r : top.regions)
            r.texture_mask = fenrik::sf::detail::erodeSquare(r.mask, 25);
    if (c.cut) {
        cv::Mat &m = top.regions[1].mask;
        m(cv::Rect(0, 0, m.cols, 1)).setTo(255);
        m(cv::Rect(0, 0, 1, m.rows)).setTo(255);
        // The half mask is derived again after the strips are drawn, otherwise the two resolutions
        // would describe different regions.
        cv::resize(m, top.regions[1].half_mask, cv::Size(), 0.5, 0.5, cv::INTER_NEAREST);
    }
    std::vector<HeightSample> samples;
    const HeightSample best = fenrik::sf::detail::findHeight(f.model(), top.regions[0], top.regions[1], top.textures,
                                                             samples);
    // One tenth of error is accepted, with a little room for rounding.
    EXPECT_NEAR(best.height, c.height, 0.11);
    EXPECT_EQ(samples.size(), c.samples);
    // On a mismatch the actual digest is printed in hex, the form used in the table of cases
    // below.
    EXPECT_EQ(digest(samples), c.digest) << std::hex << digest(samples);
    // Half resolution, as the first pass scores.
    const std::array<cv::Mat, 2> half = fenrik::sf::detail::halfTextures(top.textures, top.regions[0].half_mask.size());
    std::vector<HeightSample> halves;
    // A height well off, the true one and one slightly off; for the top at 12.3 these are 9.3,
    // 12.3 and 12.8. Their order is part of the digest.
    for (const double h : {c.height - 3.0, c.height, c.height + 0.5})
        halves.push_back(fenrik::sf::detail::heightScore(f.model(), top.regions[0], top.regions[1], half, h, 0.5));
    EXPECT_EQ(digest(halves), c.halfDigest) << std::hex << digest(halves);
}

// Both textures of a noisy picture with shapes, the masked one over a disc: pinned to the bit.
TEST(SurfaceTexture, KeepsEveryValueToTheBit)
{
    cv::Mat image(480, 640, CV_8UC3, cv::Scalar(90, 140, 200));
    cv::RNG rng(17);
    cv::Mat noise(image.size(), CV_8UC3);
    rng.fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(60));
    // The addition saturates: the third channel can reach 200 + 59 and stops at 255. The shapes
    // are drawn afterwards and so stay free of noise, giving the texture flat areas as well as
    // grainy ones.
    image += noise;
    cv::rectangle(image, cv::Rect(100, 80, 300, 200), cv::Scalar(30, 200, 60), cv::FILLED);
    cv::circle(image, {420, 300}, 90, cv::Scalar(220, 40, 120), cv::FILLED, cv::LINE_AA);
    cv::Mat mask = cv::Mat::zeros(image.size(), CV_8UC1);
    // The disc cuts through both the rectangle and the circle, so the mask's edge crosses noise
    // and flat colour alike.
    cv::circle(mask, {300, 240}, 150, cv::Scalar(255), cv::FILLED);
    const cv::Mat plain = fenrik::sf::detail::texture(image);
    const cv::Mat masked = fenrik::sf::detail::normalizedSurfaceTexture(image, mask);
    ASSERT_EQ(plain.type(), CV_32FC(5));
    // The digest reads one unbroken run of bytes, so gaps between rows would make it cover the
    // wrong memory; this has to stop the test before the hashing.
    ASSERT_TRUE(plain.isContinuous() && masked.isContinuous());
    const uint64_t a = digest(plain.data, plain.total() * plain.elemSize());
    const uint64_t b = digest(masked.data, masked.total() * masked.elemSize());
    EXPECT_EQ(a, 0x26fe7affb5ada6abull) << std::hex << a;
    EXPECT_EQ(b, 0xe1471ca13bfc7f5dull) << std::hex << b;
}

// After the name come the height, the interior and cut switches, the sample count and the two
// digests. The range of 60 mm holds about 600 tenths, and the 89 to 92 samples show that the
// search lists only a part of them.
INSTANTIATE_TEST_SUITE_P(Fixture, PinnedHeightSearch,
                         ::testing::Values(PinnedSearch{"Top", 12.3, false, false, 92, 0x10c882c41b08d54bull, 0x94ae8a55d8da7855ull},
                                           PinnedSearch{"Interior", 7.0, true, false, 89, 0x9eea962f93f185ddull, 0xf0cd697cb5650a5eull},
                                           PinnedSearch{"Low", -4.0, false, false, 89, 0xc9879c313f6c17d5ull, 0x26407c0e537fa264ull},
                                           PinnedSearch{"Cut", 9.0, true, true, 89, 0xc24dd77d0ba22990ull, 0x52fa142f316489e0ull}),
                         [](const ::testing::TestParamInfo<PinnedSearch> &p) { return std::string(p.param.name); });

} // namespace
