// Side edges on drawn top-plane canvases: an edge both views show at one place is found
// there, views that disagree give no confidence, and an outline beyond every texture edge
// is reported unresolved instead of being taken for the side.
#include <stockfinder/internal/EdgeEvidence.h>
#include <stockfinder/internal/Texture.h>

#include "DrawnCanvas.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;

// A dark mottled bed with a bright block whose right side is at x = edge (canvas px, pixel
// centres at integers).
cv::Mat canvas(double edge)
{
    return test::drawnCanvas(
        cv::Size(300, 200),
        [&](cv::Mat &big) {
            test::fillDrawn(big, {{59.5f, 39.5f}, {float(edge), 39.5f}, {float(edge), 159.5f}, {59.5f, 159.5f}},
                            cv::Scalar(190, 195, 200));
        },
        5, 40, 70);
}

detail::Gradients gradients(const cv::Mat &image)
{
    detail::Gradients out;
    test::scharrGradients(image, out.gx, out.gy);
    return out;
}

cv::Mat regionMask(int right)
{
    cv::Mat m = cv::Mat::zeros(200, 300, CV_8UC1);
    cv::rectangle(m, cv::Point(60, 40), cv::Point(right - 1, 159), cv::Scalar(255), cv::FILLED);
    return m;
}

struct SideCase {
    const char *name;
    std::array<double, 2> edge;    // the drawn side per view
    std::array<int, 2> maskRight;  // where each view's region mask ends
    double guess;                  // the expected side, canvas x
    double confidenceAbove;        // -1: expect the confidence at most 0.01
    const char *source;
    bool unresolved;
};

class SideEdgeSearch : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideEdgeSearch, ConfirmsOnlyWhatBothViewsShowOnThePlane)
{
    const SideCase &c = GetParam();
    const detail::ViewGradients g{gradients(canvas(c.edge[0])), gradients(canvas(c.edge[1]))};
    const std::array<cv::Mat, 2> masks{regionMask(c.maskRight[0]), regionMask(c.maskRight[1])};
    const detail::SideEdge e =
        detail::findSideEdge(g, {c.guess, 100.0}, {1.0, 0.0}, {0.0, 1.0}, 120.0, false, {}, masks, +1);
    EXPECT_EQ(e.source, c.source);
    EXPECT_EQ(e.unresolved, c.unresolved);
    if (c.confidenceAbove < 0.0) {
        EXPECT_LE(e.confidence, 0.01);
        return;
    }
    EXPECT_GT(e.confidence, c.confidenceAbove);
    EXPECT_GE(e.support, 0.875);
    EXPECT_NEAR(e.point.x, c.edge[0], 0.2);
    EXPECT_NEAR(e.offset0, (c.edge[0] - c.guess) * 0.25, 0.05);
    EXPECT_LT(e.disparity, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SideEdgeSearch,
    ::testing::Values(
        SideCase{"SharedEdgeOnTheMaskOutline", {220, 220}, {220, 220}, 224.0, 0.5, "foreground_outline", false},
        SideCase{"SharedEdgeMasksElsewhereInside", {220, 220}, {210, 212}, 217.0, 0.5, "plane_edge_pair", false},
        // A wall foot or a texture line on another plane: 6 px apart between the views.
        SideCase{"ViewsDisagree", {214, 220}, {214, 220}, 217.0, -1.0, "plane_edge_pair", false},
        // Both outlines agree 6 px beyond the only edge: texture and outline cannot be told apart.
        SideCase{"OutlineBeyondEveryEdge", {220, 220}, {226, 226}, 222.0, -1.0, "unresolved_texture_vs_outline",
                 true}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(SideEdgeSearchMasked, KeepsOnlyEdgesWellInsideTheViewsThatSeeTheWall)
{
    const detail::ViewGradients g{gradients(canvas(220)), gradients(canvas(220))};
    const std::array<cv::Mat, 2> masks{regionMask(220), regionMask(220)};
    cv::Mat inside;
    // The view's region reaches only to 219: the edge at 219.5 lies under 3 px inside it.
    cv::distanceTransform(regionMask(219), inside, cv::DIST_L2, 5, CV_32F);
    const detail::SideEdge masked =
        detail::findSideEdge(g, {222.0, 100.0}, {1.0, 0.0}, {0.0, 1.0}, 120.0, true, {inside}, masks, +1);
    EXPECT_EQ(masked.confidence, 0.0);
    EXPECT_TRUE(masked.source.empty());
    EXPECT_EQ(masked.point, cv::Point2d(222.0, 100.0));
    cv::distanceTransform(regionMask(240), inside, cv::DIST_L2, 5, CV_32F);
    const detail::SideEdge wide =
        detail::findSideEdge(g, {222.0, 100.0}, {1.0, 0.0}, {0.0, 1.0}, 120.0, true, {inside}, masks, +1);
    EXPECT_GT(wide.confidence, 0.22);
    EXPECT_EQ(wide.source, "plane_edge_pair");
}

// The paired sampler against remap itself: every value the same to the bit, at positions
// inside, on the last row and column, partly and wholly outside, on images inside a larger one,
// with rows of samples that do not split into fours.
TEST(SampleGridPair, GivesRemapsValuesForBothImages)
{
    cv::RNG rng(11);
    cv::Mat big(40, 50, CV_32FC2);
    rng.fill(big, cv::RNG::UNIFORM, cv::Scalar::all(-300.0), cv::Scalar::all(300.0));
    std::vector<cv::Mat> planes;
    cv::split(big, planes);
    const cv::Rect inner(3, 2, 31, 23);
    const cv::Mat a = planes[0](inner), b = planes[1](inner);
    detail::SampleGrid grid = detail::makeSampleGrid(64, 99);
    rng.fill(grid.x, cv::RNG::UNIFORM, cv::Scalar(-3.0), cv::Scalar(inner.width + 3.0));
    rng.fill(grid.y, cv::RNG::UNIFORM, cv::Scalar(-3.0), cv::Scalar(inner.height + 3.0));
    // Whole pixels at and beside the borders, where remap changes how it sums.
    const float edgesX[] = {-1.0f,
                            -0.5f,
                            0.0f,
                            float(inner.width) - 1.0f,
                            float(inner.width) - 0.5f,
                            float(inner.width)};
    const float edgesY[] = {-1.0f,
                            -0.5f,
                            0.0f,
                            float(inner.height) - 1.0f,
                            float(inner.height) - 0.5f,
                            float(inner.height)};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            grid.x.at<float>(i, k) = edgesX[i];
            grid.y.at<float>(i, k) = edgesY[k];
        }
    grid.x.at<float>(7, 0) = 1e6f;
    grid.y.at<float>(7, 1) = -1e6f;
    detail::fixSamplePositions(grid);
    cv::Mat sa, sb;
    detail::sampleGridPair(a, b, grid, sa, sb);
    const cv::Mat ra = detail::sampleGrid(a, grid), rb = detail::sampleGrid(b, grid);
    ASSERT_EQ(sa.size(), ra.size());
    ASSERT_EQ(sb.size(), rb.size());
    for (int r = 0; r < ra.rows; ++r)
        for (int j = 0; j < ra.cols; ++j) {
            ASSERT_EQ(std::memcmp(&sa.at<float>(r, j), &ra.at<float>(r, j), sizeof(float)), 0)
                << r << " " << j << " " << sa.at<float>(r, j) << " " << ra.at<float>(r, j);
            ASSERT_EQ(std::memcmp(&sb.at<float>(r, j), &rb.at<float>(r, j), sizeof(float)), 0)
                << r << " " << j;
        }
}

// The edge response against its plain scalar form on rows that do not split into fours:
// gradients mostly along the normals, so that the polarity rows give +1 and the opposite edges
// are zero; every other value the squared-cosine weighted gradient over the 95th percentile.
TEST(DirectionalEdgeResponse, ZeroesOppositeEdgesAndWeighsTheRestAsTheScalarSum)
{
    cv::RNG rng(5);
    detail::ViewGradients gradients;
    for (detail::Gradients &view : gradients) {
        view.gx.create(30, 41, CV_32F);
        view.gy.create(30, 41, CV_32F);
        rng.fill(view.gx, cv::RNG::UNIFORM, cv::Scalar(-100.0), cv::Scalar(300.0));
        rng.fill(view.gy, cv::RNG::UNIFORM, cv::Scalar(-100.0), cv::Scalar(100.0));
    }
    detail::SampleGrid grid = detail::makeSampleGrid(9, 37);
    rng.fill(grid.x, cv::RNG::UNIFORM, cv::Scalar(0.0), cv::Scalar(39.0));
    rng.fill(grid.y, cv::RNG::UNIFORM, cv::Scalar(0.0), cv::Scalar(28.0));
    for (int r = 0; r < grid.x.rows; ++r)
        for (int j = 0; j < grid.x.cols; ++j) {
            const double a = rng.uniform(-0.3, 0.3);
            grid.normal_x.at<float>(r, j) = float(std::cos(a));
            grid.normal_y.at<float>(r, j) = float(std::sin(a));
        }
    detail::fixSamplePositions(grid);
    const std::array<cv::Mat, 2> response =
        detail::directionalEdgeResponse(gradients, grid, {0, 1, 2});
    for (size_t v = 0; v < 2; ++v) {
        const cv::Mat gx = detail::sampleGrid(gradients[v].gx, grid);
        const cv::Mat gy = detail::sampleGrid(gradients[v].gy, grid);
        cv::Mat expected(gx.size(), CV_32F);
        std::vector<double> all;
        int zeroed = 0;
        for (int r = 0; r < gx.rows; ++r)
            for (int j = 0; j < gx.cols; ++j) {
                const float x = gx.at<float>(r, j), y = gy.at<float>(r, j);
                const float along = x * grid.normal_x.at<float>(r, j);
                const float across = y * grid.normal_y.at<float>(r, j);
                const float g = along + across;
                float s = 0.0f;
                if (g > 0) {
                    const double c =
                        std::abs(double(g)) / (std::sqrt(double(x) * x + double(y) * y) + 1e-6);
                    s = float(std::abs(double(g)) * c * c);
                } else {
                    ++zeroed;
                }
                expected.at<float>(r, j) = s;
                all.push_back(s);
            }
        ASSERT_GT(zeroed, 0);
        std::sort(all.begin(), all.end());
        const double pos = double(all.size() - 1) * 0.95;
        const size_t i = size_t(pos);
        const double norm = std::max(all[i] + (pos - double(i)) * (all[i + 1] - all[i]), 5.0);
        ASSERT_EQ(response[v].size(), expected.size());
        for (int r = 0; r < expected.rows; ++r)
            for (int j = 0; j < expected.cols; ++j) {
                const double want = expected.at<float>(r, j) / norm;
                const float got = response[v].at<float>(r, j);
                if (want == 0.0)
                    EXPECT_EQ(got, 0.0f) << v << " " << r << " " << j;
                else
                    EXPECT_NEAR(got, want, 1e-6 * want) << v << " " << r << " " << j;
            }
    }
}

TEST(EdgeContour, IsTheLargestOuterOne)
{
    cv::Mat m = cv::Mat::zeros(100, 100, CV_8UC1);
    cv::rectangle(m, cv::Rect(5, 5, 10, 10), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(30, 30, 40, 30), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(40, 40, 10, 10), cv::Scalar(0), cv::FILLED);
    const auto c = detail::contour(m, cv::CHAIN_APPROX_SIMPLE);
    EXPECT_EQ(cv::boundingRect(c), cv::Rect(30, 30, 40, 30));
    EXPECT_TRUE(detail::contour(cv::Mat::zeros(10, 10, CV_8UC1), cv::CHAIN_APPROX_NONE).empty());
}

TEST(SurfaceTexture, UniformImageIsZeroEverywhere)
{
    const cv::Mat uniform(40, 50, CV_8UC3, cv::Scalar(30, 120, 200));
    const cv::Mat t = detail::texture(uniform);
    ASSERT_EQ(t.type(), CV_32FC(5));
    ASSERT_EQ(t.size(), uniform.size());
    EXPECT_LT(cv::norm(t, cv::NORM_INF), 1e-3);
    EXPECT_LT(cv::norm(detail::normalizedSurfaceTexture(uniform, cv::Mat(40, 50, CV_8UC1, cv::Scalar(255))),
                       cv::NORM_INF),
              1e-3);
}

TEST(SurfaceTexture, MaskedMeansComeFromTheMaskOnly)
{
    cv::Mat image(60, 80, CV_8UC3);
    cv::RNG rng(9);
    rng.fill(image, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(255));
    const cv::Mat full(image.size(), CV_8UC1, cv::Scalar(255));
    EXPECT_LT(cv::norm(detail::normalizedSurfaceTexture(image, full), detail::texture(image), cv::NORM_INF), 1e-3);

    // A uniform region beside a bright surround: inside, its own mean leaves it at zero,
    // where the plain texture is pulled by the surround.
    cv::Mat split(60, 80, CV_8UC3, cv::Scalar(240, 240, 240));
    cv::rectangle(split, cv::Rect(0, 0, 40, 60), cv::Scalar(60, 60, 60), cv::FILLED);
    cv::Mat mask = cv::Mat::zeros(split.size(), CV_8UC1);
    mask(cv::Rect(0, 0, 40, 60)).setTo(255);
    std::vector<cv::Mat> masked, plain;
    cv::split(detail::normalizedSurfaceTexture(split, mask), masked);
    cv::split(detail::texture(split), plain);
    EXPECT_LT(std::abs(masked[0].at<float>(30, 38)), 1e-2);
    EXPECT_GT(std::abs(plain[0].at<float>(30, 38)), 10.0);
    // The slope channels do not depend on the mask.
    EXPECT_LT(cv::norm(masked[3], plain[3], cv::NORM_INF), 1e-4);
}

} // namespace
