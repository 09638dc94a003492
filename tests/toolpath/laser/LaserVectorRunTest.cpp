// The pass request of each laser mode of the vector run. The run's groups and refusals are the
// laser vector job's (tests/cam).
#include <toolpath/laser/LaserVectorRun.h>
#include <toolpath/path/PassRequest.h>

#include <gtest/gtest.h>

namespace {

using namespace toolpath;

TEST(LaserVectorRun, PassOfEachLaserMode)
{
    struct Case
    {
        std::int32_t laserMode;
        std::int32_t bidirectional;
        std::int32_t mode;
        double contourOffset;
        double firstRunOffset;
    };
    // The indent of 1.5 comes back negated, as the contour offset in every case but mode 2, where
    // it moves to the first run's offset. Mode 7 shows that a value outside 0 to 2 can still give
    // a contour pass.
    for (const Case &c : {Case{0, 0, kContourPass, -1.5, 0.0}, Case{1, 0, kOneWayFillPass, -1.5, 0.0},
                          Case{1, 1, kZigZagFillPass, -1.5, 0.0},
                          Case{2, 1, kOffsetClearingPass, 0.0, -1.5},
                          Case{7, 0, kContourPass, -1.5, 0.0}}) {
        VectorEngravingSettings s;
        s.lineInterval = 0.25f;
        s.laserMode = c.laserMode;
        s.bidirectional = c.bidirectional;
        s.indentDistance = 1.5f;
        s.scanAngle = 30;
        const PassRequest r = laserVectorPass(s);
        EXPECT_EQ(r.mode, c.mode) << c.laserMode;
        EXPECT_EQ(r.contourOffset, c.contourOffset) << c.laserMode;
        EXPECT_EQ(r.firstRunOffset, c.firstRunOffset) << c.laserMode;
        EXPECT_EQ(r.fillAngle, 30.0);
        // Exact comparison holds although the settings take floats, because 0.25 and 1.5 have
        // exact binary forms; a value such as 0.1f would differ from the double 0.1.
        EXPECT_EQ(r.fillStep, 0.25);
        EXPECT_EQ(r.orderCode, 4);
        EXPECT_TRUE(r.keepDirection);
    }
}

} // namespace
