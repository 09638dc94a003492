// The Boost reading of a region the other tests measure against, against Clipper 1's even-odd
// fill of the same rings: nested rings at every depth must count.

#include "GeometryTestSupport.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace GeometryTest;

double evenOddArea(const Clip::PathsD &paths)
{
    constexpr double kScale = 1e6;
    ClipperLib::Paths rings;
    for (const Clip::PathD &path : paths) {
        ClipperLib::Path ring;
        for (const Clip::PointD &p : path)
            ring.push_back({ClipperLib::cInt(std::llround(p.x * kScale)),
                            ClipperLib::cInt(std::llround(p.y * kScale))});
        rings.push_back(ring);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(rings, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double area = 0.0;
    for (const ClipperLib::Path &ring : out)
        area += ClipperLib::Area(ring);
    return area / (kScale * kScale);
}

TEST(GeometryTestSupport, RegionKeepsRingsNestedAtEveryDepth)
{
    struct Case
    {
        std::string name;
        Clip::PathsD paths;
    };
    const std::vector<Case> cases{
        {"pad round a hole round an island round a hole",
         {square(0, 0, 100), square(10, 10, 80, true), square(20, 20, 60), square(30, 30, 40, true)}},
        // Listed innermost first, two islands in one hole, one with a hole, and a pad beside.
        {"round rings, islands side by side",
         {circle(50, 50, 8, 64, true), circle(50, 50, 20, 64), circle(20, 50, 6, 64),
          circle(45, 50, 40, 128, true), circle(45, 50, 48, 128), square(120, 0, 30),
          square(125, 5, 20, true)}},
        {"five deep",
         {square(0, 0, 60), square(5, 5, 50, true), square(10, 10, 40), square(15, 15, 30, true),
          square(20, 20, 20), square(25, 25, 10, true)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double expected = evenOddArea(c.paths);
        ASSERT_GT(expected, 0.0);
        EXPECT_NEAR(regionArea(c.paths), expected, 1e-6 * expected);
        EXPECT_NEAR(nestedArea(c.paths), expected, 1e-6 * expected);
    }
}

} // namespace
