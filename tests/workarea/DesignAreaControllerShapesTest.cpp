// Single outlines classed as circles, rectangles or other outlines, and box sizes in a frame.
#include "ControllerFixture.h"

#include <render/primitives/Geometry.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace controllertest {
namespace {

class ControllerShapes : public ControllerTest
{
protected:
    // An outline whose positions are exactly these points.
    Mesh *points(const std::vector<glm::vec2> &list)
    {
        std::vector<glm::vec3> positions;
        for (const glm::vec2 &p : list)
            positions.emplace_back(p, 0.0f);
        auto *geometry = new Geometry;
        geometry->position.setData(positions);
        geometry->drawMode = kDrawLines;
        return scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
    }
    static std::vector<glm::vec2> polygon(int corners, float radius)
    {
        std::vector<glm::vec2> out;
        for (int i = 0; i < corners; ++i) {
            const float a = 2.0f * glm::pi<float>() * static_cast<float>(i) / corners;
            out.emplace_back(radius * std::cos(a) + 30.0f, radius * std::sin(a) - 7.0f);
        }
        return out;
    }
};

TEST_F(ControllerShapes, AHexagonIsACircleUntilACornerRepeats)
{
    std::vector<glm::vec2> hexagon = polygon(6, 10.0f);
    const DesignAreaController::OutlineMatch circle =
        controller->matchCircleOutline(points(hexagon));
    EXPECT_TRUE(circle.matches);
    EXPECT_NEAR(circle.a, 10.0, 1e-4);
    EXPECT_EQ(controller->classifyOutline(points(hexagon)), 0);
    hexagon.push_back(hexagon.front());
    EXPECT_FALSE(controller->matchCircleOutline(points(hexagon)).matches);
}

TEST_F(ControllerShapes, RectanglesWithPointsAlongTheirSides)
{
    const std::vector<glm::vec2> rectangle = {{0, 0},   {5, 0},  {10, 0}, {10, 10},
                                              {10, 20}, {5, 20}, {0, 20}, {0, 10}};
    const DesignAreaController::OutlineMatch match =
        controller->matchRectangleOutline(points(rectangle));
    ASSERT_TRUE(match.matches);
    EXPECT_NEAR(std::min(match.a, match.b), 10.0, 1e-6);
    EXPECT_NEAR(std::max(match.a, match.b), 20.0, 1e-6);
    EXPECT_EQ(controller->classifyOutline(points(rectangle)), 1);
    // Opposite sides 0.01 apart: no rectangle.
    EXPECT_FALSE(controller->matchRectangleOutline(points({{0, 0}, {10, 0}, {10.01f, 20}, {0, 20}}))
                     .matches);
    // A triangle is some other outline.
    EXPECT_EQ(controller->classifyOutline(points({{0, 0}, {30, 0}, {0, 5}})), 2);
    EXPECT_FALSE(controller->matchCircleOutline(nullptr).matches);
}

TEST_F(ControllerShapes, BoxSizeInAFrameThatMirrorsIsNone)
{
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 4}, {0, 4}});
    const std::optional<glm::dvec2> size =
        controller->boundsRectangleSize(glm::mat4(1.0f), outline);
    ASSERT_TRUE(size.has_value());
    EXPECT_NEAR(size->x, 10.0, 1e-5);
    EXPECT_NEAR(size->y, 4.0, 1e-5);
    const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    EXPECT_FALSE(controller->boundsRectangleSize(mirror, outline).has_value());
}

} // namespace
} // namespace controllertest
