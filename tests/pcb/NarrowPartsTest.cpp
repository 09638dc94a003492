// The clearance's parts too narrow for a tool, left out before shrinking it: the shrunk region
// and the opening must be those of the whole region, on hand-made boards where the narrow
// rings are clearance islands (drilled pads), copper (thin tracks) or both, either way round.

#include "PcbTestSupport.h"

#include <pcb/PcbGapGeometry.h>
#include <pcb/internal/NarrowParts.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using pcbtest::circle;
using pcbtest::rect;
using pcbtest::reversed;


// A board's clearance as the clipping gives it: the board less square pads drilled through
// (each pad's drill a clearance island inside it) and thin tracks beside them.
Clip::PathsD drilledBoard()
{
    Clip::PathsD copper;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            const double x = 2.0 + 2.5 * i, y = 2.0 + 3.0 * j;
            copper.push_back(rect(x - 0.6, y - 0.6, x + 0.6, y + 0.6));
            copper.push_back(reversed(circle(x, y, 0.3, 48)));
        }
    for (int i = 0; i < 5; ++i)
        copper.push_back(rect(3.1 + 2.5 * i, 1.0, 3.3 + 2.5 * i, 9.0));
    // A drilled pad narrower than the tool across y alone: its drill is a long slot.
    copper.push_back(rect(4.0, 10.2, 12.0, 11.4));
    copper.push_back(rect(4.4, 10.6, 11.6, 11.0));
    copper.back() = reversed(copper.back());
    return pcbDifference({rect(0, 0, 18, 12)}, copper);
}

Clip::PathsD turnedRound(Clip::PathsD rings)
{
    for (Clip::PathD &ring : rings)
        ring = reversed(ring);
    return rings;
}

struct NarrowCase
{
    std::string name;
    Clip::PathsD region;
    double diameter;
    // Whether rings must be left out: a check that the shortcut is taken.
    bool leavesOut;
};

} // namespace

TEST(NarrowParts, ShrinkAndOpeningAsTheWholeRegion)
{
    const Clip::PathsD board = drilledBoard();
    const std::vector<NarrowCase> cases = {
        {"drilled pads, wide tool", board, 1.0, true},
        {"drilled pads, tool between drill and slot", board, 0.5, true},
        {"drilled pads turned round", turnedRound(board), 1.0, true},
        {"a tool narrower than every part", board, 0.1, false},
        {"thin tracks alone",
         pcbDifference({rect(0, 0, 10, 10)}, {rect(2, 1, 2.2, 9), rect(5, 1, 5.1, 9)}), 1.0, false},
    };
    for (const NarrowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Clip::PathsD kept = pcbisolation::withoutNarrowParts(c.region, c.diameter);
        if (c.leavesOut)
            EXPECT_LT(kept.size(), c.region.size());
        else
            EXPECT_EQ(kept, c.region);
        const double r = c.diameter / 2.0;
        const Clip::PathsD whole = pcbInflate(c.region, -r), shortcut = pcbInflate(kept, -r);
        ASSERT_TRUE(hasPositiveArea(whole));
        EXPECT_NEAR(netArea(shortcut), netArea(whole), 1e-9 * netArea(whole));
        // Nothing the whole region's shrink leaves is missing, nor anything more there.
        EXPECT_FALSE(hasPositiveArea(pcbDifference(whole, shortcut)));
        EXPECT_FALSE(hasPositiveArea(pcbDifference(shortcut, whole)));
        const double reach = netArea(reachableRegion(c.region, c.diameter));
        EXPECT_NEAR(netArea(reachableRegion(kept, c.diameter)), reach, 1e-9 * reach);
    }
}
