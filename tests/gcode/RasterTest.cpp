// Laser images burn exactly their dark pixels, in all four scan forms.
#include "GcodeInterpreter.h"
#include "TestToolpaths.h"

#include <gcode/writer/GcodeWriter.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/fitting/PathGenParams.h>

#include <gtest/gtest.h>


namespace {

// The angle goes to parallelAngle and the mode to cutMode; the four cases pair rows and columns
// with one-way and two-way scanning.
struct ScanCase
{
    const char *name;
    float angle;
    int mode;
};

void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

constexpr float kPitch = 0.5f;
const glm::vec3 kCorner(10.0f, 20.0f, 0.0f);

class RasterScan : public testing::TestWithParam<ScanCase>
{
};

TEST_P(RasterScan, BurnsExactlyTheDarkPixels)
{
    const std::vector<std::vector<std::string>> images = {
        {".##.."},          // the dark run between white pixels
        {"..##.", "#...#"}, // a run ending before a white last pixel; a lone last pixel
        {"#..#", ".##.", "#..."},
        {"####", "....", "...#"},
        {"#.#.#", "+.#.."},
        {"#"},
        {"...", "..."},
    };
    for (const auto &rows : images) {
        // The view holds a bare pointer into data, so data must stay alive and unchanged until the
        // raster is written.
        const auto data = gcodetest::imagePixels(rows);
        toolpath::RasterImageView image;
        image.pixels = data.data();
        // The width is taken from the first row, so the rows of an image must be equally long.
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
        // The plane measures 2 by 1.5, or 4 by 3 pixels at kPitch, and stays the same for each
        // image. Burned cells are located from kCorner, the pitch and the image's own size, so a
        // row of 5 pixels is looked for over 2.5.
        const std::vector<glm::vec3> plane{{10, 18.5f, 0}, kCorner, {12, 20, 0}, {12, 18.5f, 0}};
        gcode::GcodeWriter w;
        const std::string text = w.writeLaserRaster(plane, p, image);
        const auto program = gcodetest::interpret(text);
        EXPECT_TRUE(program.faults.empty()) << program.faults.front();
        bool offLine = false;
        const auto cells = gcodetest::burnedPixels(program, kCorner, kPitch, image.width,
                                                   image.height, offLine);
        const auto dark = gcodetest::darkPixels(rows);
        EXPECT_FALSE(offLine) << "the beam burns between scan lines\n" << text;
        for (const auto &m : program.moves)
            EXPECT_FALSE(m.motion == gcodetest::Motion::Rapid && m.power > 0.0)
                << "a rapid with the beam on, line " << m.line << "\n" << text;
        // Comparing the whole collections catches both a dark pixel left unburned and a white one
        // burned.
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
    // A milling tool gets this fixed text even with an empty plane and an empty image, so the tool
    // type is decided before either is needed.
    EXPECT_EQ(w.writeLaserRaster({}, p, toolpath::RasterImageView{}), "G1 S0\n");
    p.toolType = -1;
    // With the laser tool, a plane of two points is refused by an exception. The same writer is
    // used for both calls, and laserStarted must still be false afterwards, so the failed call
    // leaves no beam marked as started.
    EXPECT_THROW(w.writeLaserRaster(std::vector<glm::vec3>(2), p, toolpath::RasterImageView{}),
                 ToolpathError);
    EXPECT_FALSE(w.laserStarted);
}

} // namespace
