// A solid stamp's columns are, bit for bit, the solid's own intervals along each column's
// centre line, worked out line by line: for upright tools, whose lines of one distance from
// the axis share their intervals, and for tilted ones, on grids of several cell sizes.

#include <stocksim/ToolSweep.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace stocksim;

gcode::CncTool toolOf(const char *type, float diameter, float tip, float halfAngle, float corner)
{
    gcode::CncTool tool;
    tool.number = 1;
    tool.type = type;
    tool.diameter = diameter;
    tool.tipDiameter = tip;
    tool.halfAngle = halfAngle;
    tool.cornerRadius = corner;
    tool.fluteLength = 8;
    tool.buildToolProfile();
    return tool;
}

// A flat end with a rounded corner, drawn as its profile: no tool kind makes one.
gcode::CncTool bullOf(float diameter, float corner)
{
    gcode::CncTool tool = toolOf("flat end", diameter, 0, 0, 0);
    const float r = diameter / 2;
    tool.cuttingRadii.clear();
    tool.cuttingHeights.clear();
    constexpr int kChords = 7;
    for (int i = 0; i <= kChords; ++i) {
        const double a = 1.5707963267948966 * i / kChords;
        tool.cuttingRadii.push_back(float(r - corner + corner * std::sin(a)));
        tool.cuttingHeights.push_back(float(corner - corner * std::cos(a)));
    }
    tool.cuttingRadii.push_back(r);
    tool.cuttingHeights.push_back(8);
    return tool;
}

struct Case
{
    std::string name;
    gcode::CncTool tool;
};

std::vector<Case> tools()
{
    return {{"flat4", toolOf("flat end", 4.0f, 0, 0, 0)},
            {"flat3.3", toolOf("flat end", 3.3f, 0, 0, 0)},
            {"ball3", toolOf("ball nose", 3.0f, 0, 0, 0)},
            {"ball1.7", toolOf("ball nose", 1.7f, 0, 0, 0)},
            {"bull6", bullOf(6.0f, 1.0f)},
            {"v90", toolOf("v-bit", 3.0f, 0.0f, 45.0f, 0)},
            {"engraving60", toolOf("engraving", 3.0f, 0.2f, 30.0f, 0)},
            {"taperedBall", toolOf("tapered ball nose", 3.0f, 0, 0, 0.5f)}};
}

// The intervals of column (j, k) of grid v as the stamp holds them.
std::vector<std::array<float, 2>> held(const SolidStamp &stamp, int v, std::int64_t j,
                                       std::int64_t k)
{
    const std::vector<std::uint32_t> &first = stamp.first[std::size_t(v)];
    const std::size_t c = std::size_t(j * stamp.width + k);
    return {stamp.spans.begin() + first[c], stamp.spans.begin() + first[c + 1]};
}

bool sameBits(const std::vector<std::array<float, 2>> &a, const std::vector<std::array<float, 2>> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// Every column of every grid the stamp made against the line worked out alone, at the place
// the stamp's layout gives it; the rows left out are empty. The count of columns holding
// solid, so a case that checks nothing shows.
std::size_t checkStamp(const ToolDexelMap &map, const SolidStamp &stamp, const std::string &what)
{
    constexpr int n = SolidStamp::kPhases;
    const SolidColumns solid(map.solidRadii, map.solidHeights, map.solidAxis);
    const double s = map.cellSize;
    std::size_t filled = 0;
    std::vector<std::array<float, 2>> own;
    for (int v = 0; v < n * n; ++v) {
        if (!(stamp.gridsMade & (1u << v)))
            continue;
        EXPECT_EQ(stamp.first[std::size_t(v)].size(),
                  std::size_t(stamp.width * stamp.height + 1))
            << what << " grid " << v;
        for (std::int64_t j = 0; j < stamp.height; ++j)
            for (std::int64_t k = 0; k < stamp.width; ++k) {
                own.clear();
                if (j >= stamp.rowBegin && j < stamp.rowEnd) {
                    const double x = double(map.minX) + (double(k) - (v % n + 0.5) / n) * s;
                    const double y = double(map.minY) +
                                     (double(j) + double(map.rowOffset) - (v / n + 0.5) / n) * s;
                    solid.append(x, y, own);
                }
                const auto column = held(stamp, v, j, k);
                if (!sameBits(column, own)) {
                    ADD_FAILURE() << what << " grid " << v << " column (" << k << ", " << j
                                  << "): " << column.size() << " intervals, the line's own "
                                  << own.size();
                    return filled;
                }
                filled += own.empty() ? 0 : 1;
            }
    }
    return filled;
}

TEST(SolidStampLines, EveryColumnIsItsLinesOwnBitForBit)
{
    const std::vector<Vec3> axes = {
        {0.0f, 0.0f, 1.0f}, toolAxisDirection(0.0f, true), toolAxisDirection(33.0f, false)};
    for (const Case &c : tools())
        for (const float cell : {0.1f, 0.05f, 0.07f})
            for (std::size_t a = 0; a < axes.size(); ++a) {
                const std::string what = c.name + " cell " + std::to_string(cell) + " axis " +
                                         std::to_string(a);
                const ToolDexelMap map = buildToolMap(c.tool, cell, kRadialSegments, axes[a]);
                ASSERT_FALSE(map.solidRadii.empty()) << what;
                const SolidStamp stamp = solidStampOf(map);
                ASSERT_EQ(stamp.gridsMade, SolidStamp::kAllGrids) << what;
                const std::size_t filled = checkStamp(map, stamp, what);
                ASSERT_GT(filled, std::size_t(stamp.width * stamp.height)) << what;
                if (HasFailure())
                    return;
            }
}

// Made on several threads, for one grid alone (and those it is copied from), or for a band of
// rows, each grid still holds its lines' own intervals.
TEST(SolidStampLines, GridsAndRowsMadeApartAreTheLinesOwn)
{
    for (const Case &c : tools()) {
        ToolDexelMap map = buildToolMap(c.tool, 0.05f, kRadialSegments, {0.0f, 0.0f, 1.0f});
        ASSERT_GT(checkStamp(map, solidStampOf(map, 4), c.name + " threads"), 0u);
        for (const std::uint32_t wanted : {1u << 5, 1u << 15, (1u << 2) | (1u << 12)}) {
            const SolidStamp stamp = solidStampOf(map, 1, false, wanted);
            EXPECT_EQ(stamp.gridsMade & wanted, wanted) << c.name;
            checkStamp(map, stamp, c.name + " wanted " + std::to_string(wanted));
        }
        map.stampRowBegin = 3;
        map.stampRowEnd = std::int64_t(map.countY) / 2 + 1;
        const SolidStamp rows = solidStampOf(map);
        ASSERT_EQ(rows.rowBegin, 3) << c.name;
        ASSERT_GT(checkStamp(map, rows, c.name + " rows"), 0u);
        if (HasFailure())
            return;
    }
}

} // namespace
