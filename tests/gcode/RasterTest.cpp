// Laser images burn exactly their dark pixels, in all four scan forms.
#include "GcodeInterpreter.h"

#include <gcode/writer/GcodeWriter.h>
#include <toolpath/support/PathGenParams.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

struct ScanCase
{
    const char *name;
    float angle;
    int mode;
};

void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

constexpr float kPitch = 0.5f;
const glm::vec3 kCorner(10.0f, 20.0f, 0.0f);

// Rows of '#' (dark) and '.' (white) as RGBA pixels.
std::vector<std::uint8_t> pixelsOf(const std::vector<std::string> &rows)
{
    std::vector<std::uint8_t> data;
    for (const std::string &row : rows)
        for (char c : row) {
            const std::uint8_t v = c == '#' ? 0 : (c == '+' ? 254 : 255);
            data.insert(data.end(), {255, 255, v, 0}); // alpha is ignored
        }
    return data;
}

// The pixels that the burning moves cover, by the test's own reading of the program.
std::set<std::pair<int, int>> burned(const gcodetest::Program &program, int width, int height,
                                     bool &offLine)
{
    std::set<std::pair<int, int>> cells;
    offLine = false;
    for (const auto &m : program.moves) {
        if (!m.burns())
            continue;
        const bool alongX = std::fabs(m.to.y - m.from.y) < 1e-9;
        const bool alongY = std::fabs(m.to.x - m.from.x) < 1e-9;
        if (!alongX && !alongY) {
            offLine = true;
            continue;
        }
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const double x0 = kCorner.x + c * kPitch, y0 = kCorner.y - r * kPitch;
                if (alongX && std::fabs(m.from.y - y0) < 1e-6) {
                    const double lo = std::min(m.from.x, m.to.x), hi = std::max(m.from.x, m.to.x);
                    if (lo <= x0 + 1e-6 && x0 + kPitch <= hi + 1e-6)
                        cells.insert({c, r});
                } else if (alongY && std::fabs(m.from.x - x0) < 1e-6) {
                    const double lo = std::min(m.from.y, m.to.y), hi = std::max(m.from.y, m.to.y);
                    if (lo <= y0 - kPitch + 1e-6 && y0 <= hi + 1e-6)
                        cells.insert({c, r});
                }
            }
    }
    return cells;
}

class RasterScan : public testing::TestWithParam<ScanCase>
{
};

TEST_P(RasterScan, BurnsExactlyTheDarkPixels)
{
    const std::vector<std::vector<std::string>> images = {
        {"#..#", ".##.", "#..."},
        {"####", "....", "...#"},
        {"#.#.#", "+.#.."},
        {"#"},
    };
    for (const auto &rows : images) {
        const auto data = pixelsOf(rows);
        gcode::RasterImageView image;
        image.pixels = data.data();
        image.width = static_cast<int>(rows.front().size());
        image.height = static_cast<int>(rows.size());
        image.bytesPerLine = image.width * 4;
        toolpath::PathGenParams p;
        p.toolType = -1;
        p.cutMode = GetParam().mode;
        p.parallelAngle = GetParam().angle;
        p.toolRadius = kPitch;
        p.feedRate = 1000.0f;
        p.spindleSpeed = 0.2f;
        const std::vector<glm::vec3> plane{{10, 18.5f, 0}, kCorner, {12, 20, 0}, {12, 18.5f, 0}};
        gcode::GcodeWriter w;
        const std::string text = w.writeLaserRaster(plane, p, image);
        const auto program = gcodetest::interpret(text);
        EXPECT_TRUE(program.faults.empty()) << program.faults.front();
        bool offLine = false;
        const auto cells = burned(program, image.width, image.height, offLine);
        std::set<std::pair<int, int>> dark;
        for (int r = 0; r < image.height; ++r)
            for (int c = 0; c < image.width; ++c)
                if (rows[r][c] != '.')
                    dark.insert({c, r});
        EXPECT_FALSE(offLine) << "the beam burns between scan lines\n" << text;
        EXPECT_EQ(cells, dark) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, RasterScan,
                         testing::Values(ScanCase{"RowsOneWay", 0.0f, 2},
                                         ScanCase{"RowsBothWays", 180.0f, 3},
                                         ScanCase{"ColumnsOneWay", 90.0f, 2},
                                         ScanCase{"ColumnsBothWays", -90.0f, 3}),
                         [](const testing::TestParamInfo<ScanCase> &caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(LaserRasterWriter, WritesOnlyTheBeamOffForMillingTools)
{
    toolpath::PathGenParams p;
    p.toolType = 0;
    gcode::GcodeWriter w;
    EXPECT_EQ(w.writeLaserRaster({}, p, gcode::RasterImageView{}), "G1 S0\n");
    p.toolType = -1;
    EXPECT_THROW(w.writeLaserRaster(std::vector<glm::vec3>(2), p, gcode::RasterImageView{}),
                 std::out_of_range);
    EXPECT_FALSE(w.laserStarted);
}

} // namespace
