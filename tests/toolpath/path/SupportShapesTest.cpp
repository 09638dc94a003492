// Box and triangle supports against their solids sampled by brute force, and the stretches
// they lift out of a contour.

#include "SupportFixtures.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace support_shapes_test {

using namespace toolpath;

// The solid a support should stand for, from its placement alone: distance inside (positive)
// or outside (negative) its nearest face, in local coordinates along, up and across.
struct Solid
{
    glm::dvec3 base;
    glm::dvec3 along;
    glm::dvec3 across;
    double length;
    double width;
    double height;
    bool triangle;

    glm::dvec3 local(const glm::dvec3 &p) const
    {
        const glm::dvec3 d = p - base;
        return {glm::dot(d, along), d.z, glm::dot(d, across)};
    }
    // Signed clearance from the nearest face, positive inside.
    double clearance(const glm::dvec3 &p) const
    {
        const glm::dvec3 l = local(p);
        double c = std::min(width / 2 - std::abs(l.z), l.y);
        if (triangle) {
            // Distance to the sloping side, measured perpendicular to it.
            const double half = length / 2;
            const double side =
                (half * (1 - l.y / height) - std::abs(l.x)) * height / std::hypot(half, height);
            return std::min(c, side);
        }
        return std::min({c, height - l.y, length / 2 - std::abs(l.x)});
    }
};

const glm::dvec3 kBase(10, 5, -3.001);
const glm::dvec3 kSize(6, 2, 1.501);
const glm::dvec3 kDirection(1, 1, 0.3); // the tilt must not tilt the solid
const glm::dvec3 kAlong = glm::normalize(glm::dvec3(1, 1, 0));
const glm::dvec3 kAcross = glm::dvec3(-kAlong.y, kAlong.x, 0);

std::unique_ptr<PathSupport> makeShape(bool triangle)
{
    return test::makeTabSupport(triangle, kBase, kSize, kDirection, float(kBase.z + 0.001),
                                float(kBase.z + kSize.z));
}

Solid solidOf(bool triangle)
{
    return {kBase, kAlong, kAcross, kSize.x, kSize.y, kSize.z, triangle};
}

class SupportShape : public testing::TestWithParam<bool>
{
};

TEST_P(SupportShape, ContainsMatchesTheSampledSolid)
{
    const auto shape = makeShape(GetParam());
    const Solid solid = solidOf(GetParam());
    int inside = 0;
    const int steps = 40;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j)
            for (int k = 0; k <= steps / 4; ++k) {
                const glm::dvec3 p(kBase.x - 5 + 10.0 * i / steps, kBase.y - 5 + 10.0 * j / steps,
                                   kBase.z - 0.5 + 2.5 * k * 4 / steps);
                const double c = solid.clearance(p);
                if (std::abs(c) < 1e-4)
                    continue; // float placement: no verdict on the faces
                EXPECT_EQ(shape->contains(p), c > 0) << p.x << " " << p.y << " " << p.z;
                inside += c > 0;
            }
    EXPECT_GT(inside, 100);
}

// Horizontal moves through and beside the support: every piece of the clipped move is rapid
// exactly where it runs inside the solid, and the pieces follow the move from its start to its
// end.
TEST_P(SupportShape, ClippedMovesAreRapidExactlyInsideTheSolid)
{
    const auto shape = makeShape(GetParam());
    const Solid solid = solidOf(GetParam());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(-6, 6), across(-0.9, 0.9), up(0.05, 1.2);
    int clipped = 0;
    for (int n = 0; n < 400; ++n) {
        const double height = up(random);
        const double lateral = across(random);
        const auto at = [&](double s) {
            return kBase + s * kAlong + lateral * kAcross + glm::dvec3(0, 0, height);
        };
        const glm::dvec3 from = at(along(random));
        const glm::dvec3 to = at(along(random));
        std::vector<ToolpathPoint> out;
        if (!shape->clipMove(from, to, out)) {
            EXPECT_TRUE(out.empty());
            // A move that misses keeps clear of the solid all along.
            for (int s = 0; s <= 100; ++s)
                EXPECT_LE(solid.clearance(from + (to - from) * (s / 100.0)), 1e-4);
            continue;
        }
        ++clipped;
        ASSERT_GE(out.size(), 2u);
        EXPECT_NEAR(glm::distance(glm::dvec3(out.front().x, out.front().y, out.front().z), from), 0,
                    1e-9);
        EXPECT_NEAR(glm::distance(glm::dvec3(out.back().x, out.back().y, out.back().z), to), 0,
                    1e-9);
        glm::dvec3 previous = from;
        for (size_t i = 1; i < out.size(); ++i) {
            const glm::dvec3 next(out[i].x, out[i].y, out[i].z);
            // On the move, in order.
            EXPECT_NEAR(glm::length(glm::cross(next - from, to - from)), 0, 1e-6);
            EXPECT_GE(glm::dot(next - previous, to - from), -1e-9);
            const double c = solid.clearance((previous + next) / 2.0);
            if (glm::distance(previous, next) > 1e-6 && std::abs(c) > 1e-4) {
                EXPECT_EQ(out[i].kind == kTravelMoveKind, c > 0) << "piece " << i;
            }
            previous = next;
        }
    }
    EXPECT_GT(clipped, 50);
}

TEST_P(SupportShape, MoveThatMissesTheBoxWritesNothing)
{
    const auto shape = makeShape(GetParam());
    std::vector<ToolpathPoint> out;
    EXPECT_FALSE(shape->clipMove({-50, -50, -3}, {-40, -50, -3}, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(shape->offsetVector(), glm::dvec3(0.0));
}

TEST_P(SupportShape, OutlineIsClosedWireOfTheSupport)
{
    const auto shape = makeShape(GetParam());
    const std::vector<glm::vec3> outline = shape->outlineSegments();
    EXPECT_EQ(outline.size(), GetParam() ? 18u : 24u);
    for (const glm::vec3 &p : outline) {
        const glm::dvec3 l = solidOf(GetParam()).local(glm::dvec3(p));
        EXPECT_LE(std::abs(l.x), kSize.x / 2 + 1e-5);
        EXPECT_NEAR(std::abs(l.z), kSize.y / 2, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SupportShape, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &shapeInfo) {
                             return std::string(shapeInfo.param ? "Triangle" : "Box");
                         });

TEST(BoxSupport, MoveThroughTheBoxRisesAtItsEnds)
{
    CuboidSupport box({0, 0, -5.001}, {4, 2, 2.001}, {1, 0, 0});
    box.bottomZ = -5;
    box.topZ = -3;
    std::vector<ToolpathPoint> out;
    ASSERT_TRUE(box.clipMove({-10, 0.5, -4}, {10, 0.5, -4}, out));
    ASSERT_EQ(out.size(), 4u);
    const double expectedX[] = {-10, -2, 2, 10};
    const std::int32_t expectedKind[] = {kCutMoveKind, kCutMoveKind, kTravelMoveKind, kCutMoveKind};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].x, expectedX[i], 1e-9);
        EXPECT_NEAR(out[i].y, 0.5, 1e-9);
        EXPECT_NEAR(out[i].z, -4, 1e-9);
        EXPECT_EQ(out[i].kind, expectedKind[i]);
    }
    out.clear();
    ASSERT_TRUE(box.clipMove({-1, 0, -4}, {1, 0, -4}, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, kTravelMoveKind);
    EXPECT_EQ(out[1].kind, kTravelMoveKind);
}

TEST(TriangleSupport, MovesBelowTheBaseOrAtTheApexAreNotClipped)
{
    TriangleSupport prism({0, 0, -5.001}, {4, 2, 2.001}, {1, 0, 0});
    prism.bottomZ = -5;
    prism.topZ = -3;
    std::vector<ToolpathPoint> out;
    EXPECT_FALSE(prism.clipMove({-10, 0, -5.5}, {10, 0, -5.5}, out));
    EXPECT_FALSE(prism.clipMove({-10, 0, -3}, {10, 0, -3}, out));
    EXPECT_TRUE(out.empty());
    // Half-way up the profile is half as long.
    ASSERT_TRUE(prism.clipMove({-10, 0, -4.0005}, {10, 0, -4.0005}, out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[1].x, -1, 1e-6);
    EXPECT_NEAR(out[2].x, 1, 1e-6);
}

// --- stretches -----------------------------------------------------------------------------

ToolpathPoint at(double x, double y, double z)
{
    return toolpathPoint(x, y, z, kCutMoveKind);
}

// A closed square path at depth z, its bottom edge cut into steps of the given length (0: one
// step), starting at the given corner and running counter-clockwise.
std::vector<ToolpathPoint> square(double size, double z, double step = 0, int startCorner = 0)
{
    std::vector<glm::dvec2> corners = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    std::rotate(corners.begin(), corners.begin() + startCorner, corners.end());
    std::vector<ToolpathPoint> path;
    for (size_t i = 0; i < 4; ++i) {
        const glm::dvec2 a = corners[i];
        const glm::dvec2 b = corners[(i + 1) % 4];
        const bool bottom = a.y == 0 && b.y == 0;
        const int pieces = bottom && step > 0 ? int(std::lround(size / step)) : 1;
        for (int k = 0; k < pieces; ++k) {
            const glm::dvec2 p = a + (b - a) * (double(k) / pieces);
            path.push_back(at(p.x, p.y, z));
        }
    }
    path.push_back(path.front());
    return path;
}

double pathLengthXY(const std::vector<ToolpathPoint> &pts, size_t first, size_t last)
{
    double length = 0;
    for (size_t i = first; i < last; ++i)
        length += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    return length;
}

struct StretchCase
{
    std::string name;
    bool triangle;
    bool bridged;
    double step; // length of the steps of the contour under the tab; 0: one long edge
};

class SupportStretch : public testing::TestWithParam<StretchCase>
{
};

// A tab of length 6 at x 20 on the bottom edge of a 40 mm square cut at depth 5, its top 2
// above the cut: the stretch runs 3 along the path on each side of the tab's centre, however
// the contour is divided there, and the tool rises over the tab by the tab's height.
TEST_P(SupportStretch, LiftsThePathOverTheTabsLength)
{
    const StretchCase &c = GetParam();
    const std::unique_ptr<PathSupport> support =
        test::makeTabSupport(c.triangle, {20, -0.5, -5.001}, {6, 2, 2.001}, {1, 0, 0}, -5, -3);
    const std::vector<ToolpathPoint> contour = square(40, -5, c.step);
    std::vector<ToolpathPoint> out;
    int closest = -9, first = -9, last = -9;
    const bool ok = c.bridged ? support->bridgeStretch(contour, out, closest, first, last)
                              : support->raisedStretch(contour, out, closest, first, last, 0);
    ASSERT_TRUE(ok);
    ASSERT_GE(out.size(), 3u);
    ASSERT_GE(first, 0);
    ASSERT_LT(first, last);
    // The ends are on the contour at its depth, 3 either side of the tab's centre.
    EXPECT_NEAR(out.front().x, 17, 1e-9);
    EXPECT_NEAR(out.back().x, 23, 1e-9);
    EXPECT_EQ(out.front().z, -5);
    EXPECT_EQ(out.back().z, -5);
    EXPECT_NEAR(pathLengthXY(out, 0, out.size() - 1), 6, 1e-9);
    // The contour's vertices first and last lie just outside the stretch.
    EXPECT_LE(contour[size_t(first)].x, 17);
    EXPECT_GE(contour[size_t(last)].x, 23);
    for (int i = first + 1; i < last; ++i) {
        EXPECT_GE(contour[size_t(i)].x, 17);
        EXPECT_LE(contour[size_t(i)].x, 23);
    }
    double highest = -1e9;
    for (const ToolpathPoint &p : out) {
        EXPECT_NEAR(p.y, 0, 1e-12);
        EXPECT_GE(p.x, 17 - 1e-9);
        EXPECT_LE(p.x, 23 + 1e-9);
        highest = std::max(highest, p.z);
        if (c.triangle) { // on the sloping profile
            EXPECT_NEAR(p.z, -3 - 2 * std::min(1.0, std::abs(p.x - 20) / 3), 1e-9) << p.x;
        } else if (p.x > 17 + 1e-9 && p.x < 23 - 1e-9) {
            EXPECT_EQ(p.z, -3) << p.x;
        }
    }
    EXPECT_EQ(highest, -3);
    if (c.bridged) {
        // Up with rapid moves, down with feed moves.
        EXPECT_EQ(out.front().kind, kCutMoveKind);
        EXPECT_EQ(out[1].kind, kTravelMoveKind);
        EXPECT_EQ(out.back().kind, kCutMoveKind);
    } else {
        for (const ToolpathPoint &p : out)
            EXPECT_EQ(p.kind, kCutMoveKind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SupportStretch,
    testing::Values(StretchCase{"BoxRaised", false, false, 0},
                    StretchCase{"BoxBridged", false, true, 0},
                    StretchCase{"TriangleRaised", true, false, 0},
                    StretchCase{"TriangleBridged", true, true, 0},
                    StretchCase{"BoxRaisedOverShortSteps", false, false, 0.0005},
                    StretchCase{"BoxBridgedOverShortSteps", false, true, 0.0005},
                    StretchCase{"TriangleRaisedOverShortSteps", true, false, 0.0005},
                    StretchCase{"TriangleBridgedOverShortSteps", true, true, 0.0005},
                    StretchCase{"BoxRaisedOverMillimetreSteps", false, false, 1},
                    StretchCase{"TriangleBridgedOverMillimetreSteps", true, true, 1}),
    [](const testing::TestParamInfo<StretchCase> &stretchInfo) { return stretchInfo.param.name; });

// The cases where a support must leave the contour alone.
TEST(SupportStretchRefusal, ContourThatDoesNotPassUnderTheTab)
{
    for (const bool triangle : {false, true}) {
        SCOPED_TRACE(triangle ? "triangle" : "box");
        const auto make = [&](glm::dvec3 base, double length) {
            return test::makeTabSupport(triangle, base, {length, 2, 2.001}, {1, 0, 0}, -5, -3);
        };
        std::vector<ToolpathPoint> out;
        int c = 0, f = 0, l = 0;
        // Farther than half the width from the contour.
        const auto far = make({20, -1.5, -5.001}, 6);
        EXPECT_FALSE(far->raisedStretch(square(40, -5), out, c, f, l, 0));
        EXPECT_FALSE(far->bridgeStretch(square(40, -5), out, c, f, l));
        // A contour above the tab's top.
        const auto tab = make({20, 0, -5.001}, 6);
        EXPECT_FALSE(tab->raisedStretch(square(40, -2), out, c, f, l, 0));
        EXPECT_FALSE(tab->bridgeStretch(square(40, -3), out, c, f, l));
        // Longer than the whole contour.
        const auto longTab = make({2, 0, -5.001}, 9);
        EXPECT_FALSE(longTab->raisedStretch(square(2, -5), out, c, f, l, 0));
        EXPECT_FALSE(longTab->bridgeStretch(square(2, -5), out, c, f, l));
        // Too few points.
        EXPECT_FALSE(tab->raisedStretch({at(20, 0, -5)}, out, c, f, l, 0));
        EXPECT_FALSE(tab->bridgeStretch({}, out, c, f, l));
    }
}

TEST(SupportStretchAcrossStart, BeginsWithTheContourVertexWhereItLeaves)
{
    // The square starts at (0, 0); a tab at x 1 runs back over the start.
    CuboidSupport box({1, 0, -5.001}, {6, 2, 2.001}, {1, 0, 0});
    box.bottomZ = -5;
    box.topZ = -3;
    const std::vector<ToolpathPoint> contour = square(40, -5);
    std::vector<ToolpathPoint> out;
    int c = 0, f = 0, l = 0;
    ASSERT_TRUE(box.raisedStretch(contour, out, c, f, l, 0));
    EXPECT_LT(l, f);
    EXPECT_EQ(out.front().x, contour[size_t(f)].x);
    EXPECT_EQ(out.front().y, contour[size_t(f)].y);
    EXPECT_EQ(out.front().z, -5);
    EXPECT_NEAR(out[1].x, 0, 1e-9);
    EXPECT_NEAR(out[1].y, 2, 1e-9);
    EXPECT_NEAR(out.back().x, 4, 1e-9);
}

TEST(TriangleStretch, ContourAtTheTopGetsAStretchOfNoLength)
{
    TriangleSupport prism({20, 0, -5.001}, {6, 2, 2.001}, {1, 0, 0});
    prism.bottomZ = -5;
    prism.topZ = -3;
    std::vector<ToolpathPoint> out;
    int c = 0, f = 0, l = 0;
    ASSERT_TRUE(prism.raisedStretch(square(40, -3), out, c, f, l, 0));
    ASSERT_EQ(out.size(), 3u);
    for (const ToolpathPoint &p : out) {
        EXPECT_NEAR(p.x, 20, 1e-9);
        EXPECT_EQ(p.z, -3);
    }
    // Half-way up: the stretch is half as long.
    ASSERT_TRUE(prism.raisedStretch(square(40, -4), out, c, f, l, 0));
    EXPECT_NEAR(out.front().x, 18.5, 1e-9);
    EXPECT_NEAR(out.back().x, 21.5, 1e-9);
}

} // namespace support_shapes_test
