#include <cam/Drill3DHoles.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DrillHolePoints, OnlyTheWantedFacesFiniteAndInRange)
{
    const std::vector<glm::vec3> positions = {{0, 0, 0}, {1, 0, 0}, {kNaN, 0, 0}, {0, 1, 0}};
    const std::vector<float> faceIds = {1, 1, 2, 2};
    // Entry 9 is out of range, entry 2 not finite.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 9, 3, 3};
    const glm::mat4 up = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 5));
    struct Case
    {
        const char *name;
        std::vector<float> faceIds;
        std::unordered_set<std::int32_t> wanted;
        std::vector<glm::vec3> points;
    };
    const Case cases[] = {
        {"every face", faceIds, {}, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 1, 5}}},
        {"face 2", faceIds, {2}, {{0, 1, 5}, {0, 1, 5}}},
        // Without one id per position the faces cannot be told apart: every point.
        {"no ids", {1, 2}, {2}, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 1, 5}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cam::holeFacePoints(positions, indices, c.faceIds, up, c.wanted), c.points)
            << c.name;
}

TEST(DrillHolePoints, TrianglesWithABadCornerAreLeftOut)
{
    const std::vector<glm::vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {kNaN, 0, 0}};
    const glm::mat4 up = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 2));
    std::vector<glm::vec3> corners = {{7, 7, 7}};
    // The first triangle good, the second with a corner not finite, the third out of range,
    // and a trailing pair.
    cam::appendTriangleCorners(positions, {0, 1, 2, 0, 3, 1, 0, 1, 8, 2, 1}, up, corners);
    EXPECT_EQ(corners, (std::vector<glm::vec3>{{7, 7, 7}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}}));
    // Without an index list the positions go in threes.
    std::vector<glm::vec3> plain;
    cam::appendTriangleCorners(positions, {}, glm::mat4(1.0f), plain);
    EXPECT_EQ(plain, (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
}

} // namespace
