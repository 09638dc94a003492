/*
 * Pins down the distance transform on lines and small grids worked out by hand, then against two
 * independent references. The 1D form returns squared distances with the input value added as an
 * offset, while the 3D form overwrites the grid's cells with plain distances and reports through
 * its result whether the sizes were usable. Feature cells hold 0 and the others start at kFar. The
 * random tests use fixed seeds, so a failure can be repeated.
 */
#include <simulation/meshkernels/internal/DistanceTransform.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace distance_transform_test {
namespace {

// Marks a cell without a feature: large enough that the parabola of a real feature wins anywhere
// in these small grids.
constexpr float kFar = 1e10f;

TEST(DistanceTransform, LinesOfTheEnvelope)
{
    // Results are squared distances plus the offset: in the seven-cell line below, index 3 is two
    // cells from both the 3 and the 0 and gets min(3 + 4, 0 + 4) = 4.
    EXPECT_EQ(simulation::distanceTransform1D({0, kFar, kFar, 0}),
              (std::vector<float>{0, 1, 1, 0}));
    EXPECT_EQ(simulation::distanceTransform1D({7.5f}), (std::vector<float>{7.5f}));
    EXPECT_TRUE(simulation::distanceTransform1D({}).empty());
    // Offsets at the features: each value is the lowest parabola over it.
    EXPECT_EQ(simulation::distanceTransform1D({kFar, 3, kFar, kFar, kFar, 0, kFar}),
              (std::vector<float>{4, 3, 4, 4, 1, 0, 1}));
    // An input of minus infinity must not run the envelope below its first vertex.
    const std::vector<float> odd =
        simulation::distanceTransform1D({0, -std::numeric_limits<float>::infinity(), 0});
    EXPECT_EQ(odd.size(), 3u);
}

TEST(DistanceTransform, GridOfThreeAndBadSizes)
{
    simulation::VoxelGrid grid{3, 1, 1, {0, kFar, kFar}};
    ASSERT_TRUE(simulation::distanceTransform3D(grid));
    // The 3D form takes the root at the end, so the far cell holds 2 and not 4.
    EXPECT_EQ(grid.cells, (std::vector<float>{0, 1, 2}));

    simulation::VoxelGrid shortGrid{2, 2, 2, {0, 1, 2}};
    EXPECT_FALSE(simulation::distanceTransform3D(shortGrid));
    EXPECT_EQ(shortGrid.cells, (std::vector<float>{0, 1, 2}));
    // -1 * -1 * 1 equals the one cell supplied, so comparing the product with the cell count would
    // not catch this; the signs need their own check.
    simulation::VoxelGrid negative{-1, -1, 1, {0}};
    EXPECT_FALSE(simulation::distanceTransform3D(negative));
    // Sizes whose product does not fit in memory are refused, not wrapped.
    simulation::VoxelGrid huge{1 << 30, 1 << 30, 1 << 30, {0}};
    EXPECT_FALSE(simulation::distanceTransform3D(huge));
    simulation::VoxelGrid empty{0, 4, 4, {}};
    EXPECT_TRUE(simulation::distanceTransform3D(empty));
}

TEST(DistanceTransform, EachSliceEqualsOpenCvExactEuclidean)
{
    // Random features in a 37 x 23 slice: the 3D transform of a one-slice grid against
    // OpenCV's exact L2 transform.
    std::mt19937 random(40);
    const int nx = 37, ny = 23;
    cv::Mat source(ny, nx, CV_8U, cv::Scalar(255));
    simulation::VoxelGrid grid{nx, ny, 1, std::vector<float>(nx * ny, kFar)};
    for (int n = 0; n < 12; ++n) {
        const int x = static_cast<int>(random() % nx), y = static_cast<int>(random() % ny);
        // OpenCV measures to the nearest zero pixel, and at() takes the row before the column. A
        // repeated draw rewrites the same cell in both grids, so they stay in step.
        source.at<std::uint8_t>(y, x) = 0;
        grid.cells[static_cast<std::size_t>(x + nx * y)] = 0.0f;
    }
    cv::Mat expected;
    // The precise mask gives exact distances; the small masks approximate L2 and could miss the
    // 1e-4 tolerance.
    cv::distanceTransform(source, expected, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    ASSERT_TRUE(simulation::distanceTransform3D(grid));
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            ASSERT_NEAR(grid.cells[static_cast<std::size_t>(x + nx * y)],
                        expected.at<float>(y, x), 1e-4f)
                << x << "," << y;
}

TEST(DistanceTransform, ThreeDimensionsEqualBruteForce)
{
    std::mt19937 random(7);
    const int nx = 9, ny = 7, nz = 6;
    simulation::VoxelGrid grid{nx, ny, nz, std::vector<float>(nx * ny * nz, kFar)};
    std::vector<std::array<int, 3>> features;
    for (int n = 0; n < 5; ++n) {
        const std::array<int, 3> f = {static_cast<int>(random() % nx),
                                      static_cast<int>(random() % ny),
                                      static_cast<int>(random() % nz)};
        features.push_back(f);
        // Cells run along x first, then y, then z: feature (2, 3, 1) is at 2 + 9 * (3 + 7 * 1) =
        // 92.
        grid.cells[static_cast<std::size_t>(f[0] + nx * (f[1] + ny * f[2]))] = 0.0f;
    }
    ASSERT_TRUE(simulation::distanceTransform3D(grid));
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                double best = 1e30;
                for (const auto &f : features)
                    best = std::min(best, std::sqrt(double((x - f[0]) * (x - f[0]) +
                                                           (y - f[1]) * (y - f[1]) +
                                                           (z - f[2]) * (z - f[2]))));
                ASSERT_NEAR(grid.cells[static_cast<std::size_t>(x + nx * (y + ny * z))], best,
                            1e-5)
                    << x << "," << y << "," << z;
            }
}

} // namespace
} // namespace distance_transform_test
