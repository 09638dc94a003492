/*
 * Fills Geometry objects through the line builders and checks the vertices and indices they leave,
 * two vertices per segment. The cases cover arcs, polylines that are cleaned up first, and point
 * pairs that have to pass through unchanged.
 */
#include "GlFixture.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/internal/LineBuilders.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace {

using LineFill = GlTest;

TEST_F(LineFill, ArcOfAQuarterCircleHas314Segments)
{
    Geometry g;
    // A quarter turn in 314 segments is about 0.005 radians each. Two vertices per segment give
    // 628, so the last index is 627.
    EXPECT_EQ(setArcLines(g, glm::vec2(0.0f), 1.0f, 0.0f, 1.5707963f, 2.0f), 314);
    ASSERT_EQ(g.position.values.size(), 628u);
    EXPECT_NEAR(glm::distance(g.position.values.front(), glm::vec3(1, 0, 2)), 0.0f, 1e-5);
    EXPECT_NEAR(glm::distance(g.position.values.back(), glm::vec3(0, 1, 2)), 0.0f, 1e-4);
    EXPECT_EQ(g.indices.values.back(), 627u);
    EXPECT_EQ(g.normal.values.front(), glm::vec3(0, 1, 0));
    // A reversed sweep fills nothing.
    Geometry none;
    EXPECT_EQ(setArcLines(none, glm::vec2(0.0f), 1.0f, 1.0f, 0.0f, 0.0f), 0);
    EXPECT_TRUE(none.position.values.empty());
}

TEST_F(LineFill, PolylinesDropRepeatsSimplifyAndCloseSmallGaps)
{
    Geometry g;
    // The repeated (1, 0) goes first; the remaining one lies only 0.0005 off the chord and goes
    // too, leaving one segment.
    setPolylineLines(g, {{0, 0}, {1, 0}, {1, 0}, {2, 0.001f}}, 3.0f);
    ASSERT_EQ(g.position.values.size(), 2u);
    EXPECT_EQ(g.position.values[1], glm::vec3(2, 0.001f, 3));

    // Returns the segment count of a square whose last point misses its start by shift.
    auto square = [](float shift) {
        Geometry s;
        setPolylineLines(s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {shift, 0}}, 0.0f);
        return s.position.values.size() / 2;
    };
    EXPECT_EQ(square(0.0f), 4u);
    // The gap of 0.0005 is closed by a fifth segment, while 0.002 is too wide and stays open.
    EXPECT_EQ(square(0.0005f), 5u);
    EXPECT_EQ(square(0.002f), 4u);

    Geometry single;
    setPolylineLines(single, {{5, 5}}, 1.0f);
    EXPECT_EQ(single.position.values.size(), 2u);

    Geometry untouched;
    setPolylineLines(untouched, {}, 0.0f);
    EXPECT_TRUE(untouched.position.values.empty());
}

TEST_F(LineFill, LinePointsKeepTheirPairs)
{
    Geometry g;
    // Points 1 and 2 are equal but belong to different segments; dropping one would shift the
    // pairs after it.
    setLinePoints(g, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 2, 2}, {3, 3, 3}});
    EXPECT_EQ(g.indices.values, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

} // namespace
