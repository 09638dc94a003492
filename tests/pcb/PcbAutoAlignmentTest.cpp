// The Bottom datum from the two sides' placements, held against glm's own inverse and
// product of the same matrices.

#include <pcb/PcbAutoAlignment.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <cstring>

namespace {

PcbPlacementMatrix toArray(const glm::mat4 &m)
{
    PcbPlacementMatrix a{};
    std::memcpy(a.data(), &m[0][0], sizeof(float) * 16);
    return a;
}

PcbOutlineDatum boardBox()
{
    PcbOutlineDatum d;
    d.valid = true;
    d.minX = -12.0;
    d.minY = 4.0;
    d.maxX = 30.0;
    d.maxY = 20.0;
    return d;
}

TEST(PcbAutoAlignment, TheBottomDatumMovesAsTheBottomPlacementDoes)
{
    // A placement with a turn and a scale, and the Bottom moved from it in x, y and z.
    const glm::mat4 top = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {3, -7, 1}),
                                                 0.4f, glm::vec3(0, 0, 1)),
                                     glm::vec3(1.5f, 1.5f, 1.0f));
    const glm::mat4 bottom = glm::translate(glm::mat4(1.0f), {5, -3, 2}) * top;
    const double z = 0.8;
    const PcbAutoAlignmentResult r =
        pcbAlignmentFromPlacements(boardBox(), z, toArray(top), toArray(bottom));
    ASSERT_TRUE(r.success) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    const glm::dvec4 c(9.0, 12.0, z, 1.0);
    const glm::dvec4 moved = glm::dmat4(bottom) * glm::inverse(glm::dmat4(top)) * c;
    EXPECT_NEAR(r.bottomDatum.minX, -12.0 + moved.x - c.x, 1e-4);
    EXPECT_NEAR(r.bottomDatum.maxX, 30.0 + moved.x - c.x, 1e-4);
    EXPECT_NEAR(r.bottomDatum.minY, 4.0 + moved.y - c.y, 1e-4);
    EXPECT_NEAR(r.bottomDatum.maxY, 20.0 + moved.y - c.y, 1e-4);
    EXPECT_NEAR(moved.x - c.x, 5.0, 1e-4);
    EXPECT_NEAR(moved.y - c.y, -3.0, 1e-4);
    EXPECT_TRUE(r.bottomDatum.valid);
    EXPECT_EQ(r.topDatum.minX, -12.0);

    // Unmoved: the Bottom datum is the Top one.
    const PcbAutoAlignmentResult same =
        pcbAlignmentFromPlacements(boardBox(), z, toArray(top), toArray(top));
    ASSERT_TRUE(same.success);
    EXPECT_NEAR(same.bottomDatum.minX, -12.0, 1e-5);
    EXPECT_NEAR(same.bottomDatum.maxY, 20.0, 1e-5);
}

TEST(PcbAutoAlignment, AMirroredOrSingularPlacementIsRefused)
{
    const glm::mat4 top(1.0f);
    const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    const PcbAutoAlignmentResult r =
        pcbAlignmentFromPlacements(boardBox(), 0.0, toArray(top), toArray(mirrored));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Top and Bottom have different rotation or scale. Please align manually.");
    // Flat in z: same 2 x 2 on both sides, no inverse.
    const glm::mat4 flat = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, 0.0f));
    const PcbAutoAlignmentResult s =
        pcbAlignmentFromPlacements(boardBox(), 0.0, toArray(flat), toArray(flat));
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.message.isEmpty());
    EXPECT_FALSE(s.bottomDatum.valid);
}

TEST(PcbAutoAlignment, PlacementsDifferBeyondATenThousandthOrWhenNotFinite)
{
    PcbPlacementMatrix a = toArray(glm::mat4(1.0f));
    PcbPlacementMatrix b = a;
    EXPECT_FALSE(pcbPlacementsDiffer(a, b));
    b[12] = 0.00005f;
    EXPECT_FALSE(pcbPlacementsDiffer(a, b));
    b[12] = 0.0002f;
    EXPECT_TRUE(pcbPlacementsDiffer(a, b));
    b = a;
    b[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(pcbPlacementsDiffer(a, b));
}

} // namespace
