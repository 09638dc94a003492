/*
 * Checks that laserCodesFromVertices turns each move of a path into one G-code object, in path
 * order and with its class chosen by the move's kind, and that a null or empty path gives no
 * codes.
 */
#include <toolpath/laser/internal/LaserCodes.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace toolpath;

TEST(LaserCodes, CutMovesBurnAndTheOthersTravelAtZeroHeight)
{
    auto helper = makePathHelper();
    helper->moves = {toolpathPoint(1, 2, -3, kTravelMoveKind),
                     toolpathPoint(4, 5, -3, kCutMoveKind),
                     toolpathPoint(6, 7, -1, kRampStartMoveKind)};
    const auto codes = laserCodesFromVertices(helper);
    ASSERT_EQ(codes.size(), 3u);
    // The codes are held through a base pointer, so the cast is what reveals the class, giving
    // null for an unrelated one.
    EXPECT_NE(dynamic_cast<const gcode::GImageCodeMove *>(codes[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const gcode::GImageCodeLaserON *>(codes[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<const gcode::GImageCodeMove *>(codes[2].get()), nullptr);
    EXPECT_EQ(codes[0]->point, glm::vec3(1, 2, 0));
    EXPECT_EQ(codes[1]->point, glm::vec3(4, 5, 0));
    EXPECT_EQ(codes[2]->point, glm::vec3(6, 7, 0));
    EXPECT_EQ(codes[2]->feed, 100.0f);
}

TEST(LaserCodes, NoMovesNoCodes)
{
    EXPECT_TRUE(laserCodesFromVertices(nullptr).empty());
    EXPECT_TRUE(laserCodesFromVertices(makePathHelper()).empty());
}

} // namespace
