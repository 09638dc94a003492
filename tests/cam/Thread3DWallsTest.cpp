// The 3D thread's walls measured: a circle fitted across the wall's axis (along y for a side
// hole, else upright), and the centre and diameter when the points fit no circle.

#include <cam/Thread3DHoles.h>
#include <toolpath/fitting/CircleFit.h>

#include <gtest/gtest.h>

#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <vector>

namespace {

using cam::measureThreadWall;
using cam::wallAxisAlongY;
using toolpath::PointCloud3f;

// Points of an arc of the circle about an axis along y (across = x-z, the angle from +x
// towards +z) or along z (across = x-y), repeated on each of the levels along the axis.
std::vector<glm::dvec3> arcAboutAxis(bool alongY, const glm::dvec3 &centre, double radius,
                                     double fromDeg, double toDeg, int count,
                                     const std::vector<double> &levels)
{
    std::vector<glm::dvec3> points;
    for (double level : levels) {
        for (int i = 0; i <= count; ++i) {
            const double a = glm::radians(fromDeg + (toDeg - fromDeg) * i / count);
            const double u = radius * std::cos(a), v = radius * std::sin(a);
            points.push_back(alongY ? glm::dvec3(centre.x + u, level, centre.z + v)
                                    : glm::dvec3(centre.x + u, centre.y + v, level));
        }
    }
    return points;
}

TEST(PointCloudCircle, FitsTheCircleAcrossEitherAxis)
{
    struct FitCase
    {
        const char *name;
        bool alongY;
        glm::dvec3 centre; // the component along the axis is the levels' mean
        double radius;
        double fromDeg, toDeg;
    };
    const std::vector<FitCase> cases = {
        {"along y, full circle", true, {3.0, 1.0, -5.0}, 4.25, 0.0, 350.0},
        {"along y, a third open", true, {-12.0, 1.0, 7.5}, 2.0, 60.0, 300.0},
        {"along z, full circle", false, {3.0, -5.0, 1.0}, 4.25, 0.0, 350.0},
        {"along z, a third open", false, {40.0, 25.0, 1.0}, 0.8, 100.0, 340.0},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::dvec3> points =
            arcAboutAxis(c.alongY, c.centre, c.radius, c.fromDeg, c.toDeg, 36, {0.5, 1.5});
        const glm::dvec3 axis = c.alongY ? glm::dvec3(0, 1, 0) : glm::dvec3(0, 0, 1);
        glm::dvec3 centre;
        double radius = 0.0;
        double error = -1.0;
        ASSERT_TRUE(PointCloud3f::fitCircleAboutAxis(points, axis, centre, radius));
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-3);
        EXPECT_NEAR(radius, c.radius, 1e-3);
        // The error is taken in space: the rims lie 0.5 mm off the middle plane.
        ASSERT_TRUE(PointCloud3f::fitCircleAboutAxis(points, axis, centre, radius, &error));
        EXPECT_NEAR(error, std::hypot(c.radius, 0.5) - c.radius, 1e-3);
    }
}

TEST(PointCloudCircle, RefusesWhatIsNoCircle)
{
    glm::dvec3 centre(7.0);
    double radius = 7.0;
    const std::vector<glm::dvec3> line = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}};
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(line, {0, 1, 0}, centre, radius));
    const std::vector<glm::dvec3> two = {{0, 0, 0}, {1, 0, 1}};
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(two, {0, 1, 0}, centre, radius));
    const std::vector<glm::dvec3> circle = arcAboutAxis(true, {0, 0, 0}, 1.0, 0, 350, 36, {0.0});
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(circle, {0, 0, 0}, centre, radius));
    // Rims far apart against a small circle: the error in space is too large to pass.
    const std::vector<glm::dvec3> rims = arcAboutAxis(true, {0, 0, 0}, 1.0, 0, 350, 36, {-5, 5});
    double error = 0.0;
    EXPECT_FALSE(PointCloud3f::fitCircleAboutAxis(rims, {0, 1, 0}, centre, radius, &error));
    // A failed fit leaves the outputs alone.
    EXPECT_EQ(centre, glm::dvec3(7.0));
    EXPECT_EQ(radius, 7.0);
}

TEST(SideWall, TwoRimsAlongYAreMeasuredInTheXzPlane)
{
    // A side hole's wall: two rims at y = -2 and y = 4, 240 degrees of the circle, so its box
    // middle lies off the circle's centre.
    const glm::dvec3 truth(5.0, 1.0, -3.0);
    const std::vector<glm::dvec3> wall =
        arcAboutAxis(true, truth, 4.25, 60.0, 300.0, 48, {-2.0, 4.0});
    ASSERT_TRUE(wallAxisAlongY(wall));
    glm::dvec3 centre;
    double diameter = 0.0;
    ASSERT_TRUE(measureThreadWall(wall, {-7.0, 1.0, 9.0}, centre, diameter));
    EXPECT_NEAR(centre.x, truth.x, 1e-3);
    EXPECT_NEAR(centre.y, 1.0, 1e-3);
    EXPECT_NEAR(centre.z, truth.z, 1e-3);
    EXPECT_NEAR(diameter, 8.5, 1e-3);

    // Upright walls, and walls with a third level or too few heights, keep the upright axis.
    EXPECT_FALSE(wallAxisAlongY(arcAboutAxis(false, truth, 4.25, 0, 350, 36, {-2.0, 4.0})));
    EXPECT_FALSE(wallAxisAlongY(arcAboutAxis(true, truth, 4.25, 60, 300, 48, {-2.0, 1.0, 4.0})));
    EXPECT_FALSE(wallAxisAlongY({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 2}}));
    EXPECT_TRUE(wallAxisAlongY({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {3, 1, 3}, {4, 0, 4}, {5, 1, 5}}));
}

TEST(ThreadWall, UprightWallsAreFittedAboutTheVerticalAxis)
{
    // 240 degrees of an upright wall on three levels: the box middle lies off the centre.
    const glm::dvec3 truth(-4.0, 6.0, 0.0);
    const std::vector<glm::dvec3> wall =
        arcAboutAxis(false, truth, 3.0, 30.0, 270.0, 40, {-6.0, -3.0, 0.0});
    ASSERT_FALSE(wallAxisAlongY(wall));
    glm::dvec3 centre;
    double diameter = 0.0;
    ASSERT_TRUE(measureThreadWall(wall, {0.0, 0.0, -3.5}, centre, diameter));
    EXPECT_NEAR(centre.x, truth.x, 1e-6);
    EXPECT_NEAR(centre.y, truth.y, 1e-6);
    EXPECT_NEAR(centre.z, -3.5, 1e-9);
    EXPECT_NEAR(diameter, 6.0, 1e-6);
}

TEST(ThreadWall, WithoutACircleTheSolidOrTheWallsBoxGivesTheCentre)
{
    // Points on a line across the axis fit no circle; the farthest pair is the diameter.
    std::vector<glm::dvec3> sideLine;
    for (int i = 0; i <= 6; ++i) {
        sideLine.emplace_back(1.0 + i, -1.0, 2.0 * i);
        sideLine.emplace_back(1.0 + i, 1.0, 2.0 * i);
    }
    std::vector<glm::dvec3> diagonal; // upright, as wide in x as in y
    for (int i = 0; i <= 6; ++i)
        for (double z : {0.0, 1.0, 2.0})
            diagonal.emplace_back(i, i, z);
    struct FallbackCase
    {
        const char *name;
        const std::vector<glm::dvec3> &wall;
        glm::dvec3 meshCentre;
        glm::dvec3 centre;
        double diameter;
    };
    const FallbackCase cases[] = {
        // Unequal extents that the pair spans: the solid's middle.
        {"side line", sideLine, {0.0, 0.5, 9.0}, {0.0, 0.5, 9.0}, 13.416},
        // Equal extents: the wall's box middle, as the solid's lies well away from it...
        {"diagonal, solid elsewhere", diagonal, {20.0, 0.0, 0.0}, {3.0, 3.0, 1.0}, 8.485},
        // ...but the solid's middle when the two nearly agree.
        {"diagonal, solid near", diagonal, {3.1, 3.0, 1.0}, {3.1, 3.0, 1.0}, 8.485},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        glm::dvec3 centre;
        double diameter = 0.0;
        ASSERT_TRUE(measureThreadWall(c.wall, c.meshCentre, centre, diameter));
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-9);
        EXPECT_NEAR(diameter, c.diameter, 1e-9);
    }
}

TEST(ThreadWall, HalfACircleIsMeasuredByItsFarthestPair)
{
    // One extent twice the other: the pair's middle at the wall's mid height, whatever the
    // solid's middle says; few points search every pair, many the extremes along the section's
    // principal axis.
    const glm::dvec3 truth(2.0, -1.0, 0.0);
    for (int count : {60, 1200}) {
        SCOPED_TRACE(count);
        const std::vector<glm::dvec3> wall =
            arcAboutAxis(false, truth, 5.0, 0.0, 180.0, count, {-4.0, 0.0});
        ASSERT_EQ(wall.size() > 1000, count > 1000);
        glm::dvec3 centre;
        double diameter = 0.0;
        ASSERT_TRUE(measureThreadWall(wall, {9.0, 9.0, 9.0}, centre, diameter));
        EXPECT_NEAR(centre.x, truth.x, 1e-6);
        EXPECT_NEAR(centre.y, truth.y, 1e-6);
        EXPECT_NEAR(centre.z, -2.0, 1e-9);
        EXPECT_NEAR(diameter, 10.0, 1e-3);
    }
}

} // namespace
