// A region's part in a box from the rings that reach its edge clipped and the others kept: the
// same region as the clip of all of them, and shrunk the same, on boxes through pads, round a
// drilled pad's island, beside a pad a grid step from the edge and round no ring.

#include "PcbTestSupport.h"

#include <pcb/PcbGapGeometry.h>
#include <pcb/internal/BoxClip.h>
#include <pcb/internal/BoxPath.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pcbtest::circle;
using pcbtest::rect;
using pcbtest::reversed;

Clip::PathsD padsRegion()
{
    Clip::PathsD copper;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = 2.0 + 2.2 * i, y = 2.0 + 2.4 * j;
            copper.push_back(rect(x - 0.5, y - 0.4, x + 0.5, y + 0.4));
            // A drilled pad: its drill is clearance inside the copper.
            if ((i + j) % 3 == 0)
                copper.push_back(reversed(circle(x, y, 0.2, 32)));
        }
    copper.push_back(circle(8.0, 10.6, 0.6, 64));
    return pcbDifference({rect(0, 0, 15, 12)}, copper);
}

} // namespace

TEST(BoxClip, RegionInABoxIsTheClipOfTheWholeRegion)
{
    const Clip::PathsD region = padsRegion();
    // The pad at (8.6, 2) spans x 8.1 to 9.1 on the clipping grid: a box edge half a grid step
    // past its side rounds onto either side of it.
    const double step = 1.0 / Clip::ScaleForPrecision(kPcbClipPrecision);
    const struct
    {
        std::string name;
        PcbBounds box;
    } cases[] = {
        {"through pads", {2.3, 1.1, 7.9, 7.3}},
        {"round every ring", {-1.0, -1.0, 16.0, 13.0}},
        {"inside the board", {1.0, 1.0, 14.0, 11.0}},
        {"a grid step beside a pad", {9.1 + 0.5 * step, 0.5, 12.0, 5.0}},
        {"round no ring", {0.2, 0.2, 0.9, 11.8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Clip::PathsD plain = pcbIntersection(
            region, {pcbgeometry::boxPath(c.box.minX, c.box.minY, c.box.maxX, c.box.maxY)});
        const Clip::PathsD ours = pcbgeometry::regionInBox(region, c.box);
        const double area = netArea(plain);
        ASSERT_GT(area, 0.1);
        EXPECT_NEAR(netArea(ours), area, 1e-9 * area);
        EXPECT_LT(netArea(pcbDifference(plain, ours)) + netArea(pcbDifference(ours, plain)),
                  1e-9 * area);
        // Its rings turned as the clip's: shrunk and grown as a region they give the same.
        for (const double by : {-0.3, 0.2}) {
            SCOPED_TRACE(by);
            const double offset = netArea(pcbInflate(plain, by));
            EXPECT_NEAR(netArea(pcbInflate(ours, by)), offset, 1e-9 * area);
        }
    }
}
