// A board's thousands of rings become region shapes, and shapes contours, on the shared
// workers: the same shapes and contours, in the same order, as made one by one, and the same
// again with every worker busy elsewhere.

#include <cam/LineShape.h>

#include <support/HeldWorkers.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// count rings of a few points each about their own place; every seventh too short to bound a
// region (none, one or two points), so the shapes made are fewer than the rings.
std::vector<std::vector<glm::dvec2>> rings(std::size_t count)
{
    std::vector<std::vector<glm::dvec2>> out;
    for (std::size_t i = 0; i < count; ++i) {
        const glm::dvec2 at(double(i % 13) * 3.0, double(i / 13) * 2.5);
        const std::size_t points = i % 7 == 3 ? (i / 7) % 3 : 3 + i % 5;
        std::vector<glm::dvec2> ring;
        for (std::size_t k = 0; k < points; ++k) {
            const double a =
                6.283185307179586 * double(k) / double(std::max<std::size_t>(3, points));
            ring.push_back(at + glm::dvec2(std::cos(a), 0.7 * std::sin(a)) *
                                    (0.4 + 0.01 * double(i % 9)));
        }
        out.push_back(std::move(ring));
    }
    return out;
}

glm::mat4 frame()
{
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::translate(turned, glm::vec3(4.0f, -2.0f, 1.5f));
}

void expectSameShape(const cam::LineShape &got, const cam::LineShape &one)
{
    EXPECT_EQ(got.positions, one.positions);
    EXPECT_EQ(got.contourPositions, one.contourPositions);
    EXPECT_EQ(got.worldMatrix, one.worldMatrix);
    EXPECT_EQ(got.contourMatrix, one.contourMatrix);
    EXPECT_EQ(got.worldBox.min, one.worldBox.min);
    EXPECT_EQ(got.worldBox.max, one.worldBox.max);
}

void expectSameContour(const FlaggedContour &got, const FlaggedContour &one)
{
    EXPECT_EQ(got.points, one.points);
    EXPECT_EQ(got.edgeFlags, one.edgeFlags);
    EXPECT_EQ(got.closed, one.closed);
}

TEST(ShapePieces, RegionShapesAndContoursAreThoseMadeOneByOne)
{
    const glm::mat4 toWorld = glm::inverse(frame());
    // Around the pieces' size: none, one piece, one piece full, one more, many.
    for (const std::size_t count : {0u, 1u, 63u, 64u, 65u, 70u, 300u}) {
        SCOPED_TRACE(std::to_string(count) + " rings");
        const std::vector<std::vector<glm::dvec2>> all = rings(count);
        std::vector<cam::LineShape> one;
        for (const std::vector<glm::dvec2> &ring : all)
            if (ring.size() >= 3)
                one.push_back(cam::regionShape(ring, toWorld));
        if (count >= 7)
            ASSERT_LT(one.size(), all.size());
        std::vector<FlaggedContour> oneContours;
        std::vector<const cam::LineShape *> shapes;
        for (const cam::LineShape &shape : one) {
            Box3 bounds;
            oneContours.push_back(shape.contour(frame(), bounds));
            shapes.push_back(&shape);
        }
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(busy ? "every worker busy" : "free workers");
            std::unique_ptr<fenrik::test::HeldWorkers> held;
            if (busy)
                held = std::make_unique<fenrik::test::HeldWorkers>();
            const std::vector<cam::LineShape> made = cam::regionShapes(all, toWorld);
            ASSERT_EQ(made.size(), one.size());
            for (std::size_t i = 0; i < made.size(); ++i) {
                SCOPED_TRACE("shape " + std::to_string(i));
                expectSameShape(made[i], one[i]);
            }
            const std::vector<FlaggedContour> contours = cam::shapeContours(shapes, frame());
            ASSERT_EQ(contours.size(), oneContours.size());
            for (std::size_t i = 0; i < contours.size(); ++i) {
                SCOPED_TRACE("contour " + std::to_string(i));
                expectSameContour(contours[i], oneContours[i]);
            }
        }
    }
}

} // namespace
