/*
 * Checks that a point set's means are computed first and then subtracted from its coordinates, and
 * which values a circle starts with.
 */
#include <render/scene/internal/FitData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

TEST(FitData, SquareMeansAndCentring)
{
    const double xs[] = {0, 2, 2, 0}, ys[] = {0, 0, 2, 2};
    FitData d(4, xs, ys);
    d.computeMeans();
    EXPECT_DOUBLE_EQ(d.meanX, 1.0);
    EXPECT_DOUBLE_EQ(d.meanY, 1.0);
    d.centerOnMeans();
    EXPECT_EQ(d.x, (std::vector<double>{-1, 1, 1, -1}));
    EXPECT_EQ(d.y, (std::vector<double>{-1, -1, 1, 1}));
    // Centring also resets the stored mean, so it keeps describing the shifted points.
    EXPECT_EQ(d.meanX, 0.0);
}

TEST(FitData, EmptyAndSingleSets)
{
    FitData empty(0);
    empty.computeMeans();
    // No points leave the mean undefined, yet centring still sets it to zero.
    EXPECT_TRUE(std::isnan(empty.meanX));
    empty.centerOnMeans();
    EXPECT_EQ(empty.meanX, 0.0);
    const double px[] = {3.5}, py[] = {-2.0};
    FitData one(1, px, py);
    one.computeMeans();
    EXPECT_DOUBLE_EQ(one.meanY, -2.0);
    one.centerOnMeans();
    EXPECT_EQ(one.x[0], 0.0);
    EXPECT_EQ(one.y[0], 0.0);
    // A negative count is refused with an exception, whereas zero is a valid size.
    EXPECT_THROW(FitData(-1), std::length_error);
}

TEST(FitCircle, Defaults)
{
    const FitCircle c;
    EXPECT_EQ(c.radius, 1.0);
    // Angles start at -1 in both constructors, even when centre and radius are given.
    EXPECT_EQ(c.startAngle, -1.0);
    EXPECT_TRUE(c.counterClockwise);
    const FitCircle d(3.0, 4.0, 5.0);
    EXPECT_EQ(d.centerY, 4.0);
    EXPECT_EQ(d.radius, 5.0);
    EXPECT_EQ(d.endAngle, -1.0);
}
