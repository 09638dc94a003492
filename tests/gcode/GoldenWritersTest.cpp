// Every writer's text for a fixed set of toolpaths, compared byte for byte with the programs in
// tests/data/gcode/golden/. Each file is one export: the writer state runs through all its
// toolpaths. With FENRIK_WRITE_GOLDEN set to a folder the texts are written there instead, to
// renew the files on purpose.
#include "TestToolpaths.h"

#include <gcode/text/GcodeNumbers.h>
#include <gcode/writer/internal/ShortPrograms.h>
#include <gcode/writer/GcodeWriter.h>

#include <support/TestData.h>

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using gcodetest::TestPath;

struct Fixture
{
    const char *name;
    std::function<TestPath()> make;
};

const Fixture kFixtures[] = {
    {"pocket", gcodetest::pocketWithLiftsAndTabs},
    {"relief", gcodetest::reliefWithSlopesAndWalls},
    {"thread", gcodetest::threadHelix},
    {"arcs", gcodetest::arcsBothWays},
};

// One parameter record per fixture, so tool changes, coolant, presets and start positions all
// appear in the export.
toolpath::PathGenParams fixtureParams(std::size_t index)
{
    toolpath::PathGenParams p = gcodetest::millingParams();
    switch (index) {
    case 0:
        p.coolant = true;
        p.pathAngle = 0.0;
        p.enableStartPosition = true;
        p.startX = 3.0f;
        p.startY = -4.5f;
        break;
    case 1:
        p.toolNumber = 2;
        p.toolName = "Ball 3";
        p.feedRate = 1234.5f;
        p.stepDown = 0.4f;
        break;
    case 2:
        p.helicalArcs = true;
        p.threadPitch = 1.5;
        p.spindleSpeed = 9000.0f;
        break;
    default:
        p.pathAngle = 12.345;
        break;
    }
    return p;
}

toolpath::PathGenParams laserParams()
{
    toolpath::PathGenParams p;
    p.toolType = -1;
    p.spindleSpeed = 0.35f;
    p.feedRate = 1500.0f;
    p.plungeFeedRate = 300.0f;
    p.passCount = 2;
    p.passZStep = 0.25;
    return p;
}

// Knife angles that change at most points, some by less than a hundredth.
void setKnifeAngles(TestPath &t)
{
    for (std::size_t k = 0; k < t.knifeAngles.size(); ++k)
        t.knifeAngles[k] = std::fmod(double(k / 3) * 7.3, 360.0) - 180.0 + double(k % 3) * 0.004;
}

using Write = std::function<std::string(gcode::GcodeWriter &, const TestPath &,
                                        const toolpath::PathGenParams &, bool)>;

// The fixtures in order through one writer state, the last one flagged as the last toolpath;
// then, when laser is set, the pocket and the arcs as laser toolpaths and the pocket once more
// as milling after them.
std::string exportOf(const Write &write, bool laser)
{
    gcode::GcodeWriter w;
    w.gridSize = {300.0f, 60.0f, 80.0f};
    std::string text;
    const std::size_t n = std::size(kFixtures);
    for (std::size_t i = 0; i < n; ++i)
        text += write(w, kFixtures[i].make(), fixtureParams(i), !laser && i + 1 == n);
    if (laser) {
        text += write(w, gcodetest::pocketWithLiftsAndTabs(), laserParams(), false);
        text += write(w, gcodetest::arcsBothWays(), laserParams(), false);
        text += write(w, gcodetest::pocketWithLiftsAndTabs(), fixtureParams(1), true);
    }
    return text;
}

// A turning spiral about the X axis: radius and x change slowly, the A angle every point; rapids
// at the safe radius between the passes, flagged points below the axis and feed factors.
TestPath rotarySpiral()
{
    TestPath t;
    int k = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const float x = 2.0f * static_cast<float>(pass);
        for (int step = 0; step < 40; ++step, ++k) {
            const bool rapid = step < 3 || step > 36;
            const float r = rapid ? 15.0f : 12.5f - 0.05f * static_cast<float>(step % 7);
            const double degrees = double(step) * 9.0 + double(pass) * 360.0;
            const double radians = degrees * 3.14159265358979323846 / 180.0;
            t.append({x + 0.01f * static_cast<float>(step / 10),
                      r * static_cast<float>(std::sin(radians)),
                      r * static_cast<float>(std::cos(radians))},
                     rapid ? gcodetest::kTravel : gcodetest::kCut);
            t.aAngles.push_back(static_cast<std::int32_t>(std::lround(degrees * 1000.0)));
            t.negativeRadius.push_back(step % 11 == 5 ? 1 : 0);
            t.feedFactors.push_back(step % 5 == 0 ? 0.5 : 1.0);
        }
    }
    return t;
}

// Dark and white runs that start and end on line ends, in both scan directions.
const std::vector<std::string> kImageRows = {"##..#..", "...###.", "#.....#", ".#.#.#.", "......."};

std::string rasterExport()
{
    const std::vector<std::uint8_t> pixels = gcodetest::imagePixels(kImageRows);
    toolpath::RasterImageView image;
    image.pixels = pixels.data();
    image.width = static_cast<int>(kImageRows.front().size());
    image.height = static_cast<int>(kImageRows.size());
    image.bytesPerLine = image.width * 4;
    const std::vector<glm::vec3> plane{
        {10, 17.5f, 1}, {10, 20, 1}, {13.5f, 20, 1}, {13.5f, 17.5f, 1}};
    gcode::GcodeWriter w;
    std::string text;
    for (const int mode : {2, 3}) {
        for (const float angle : {0.0f, 90.0f}) {
            toolpath::PathGenParams p;
            p.toolType = -1;
            p.cutMode = mode;
            p.parallelAngle = angle;
            p.toolRadius = 0.5f;
            p.feedRate = 2000.0f;
            p.spindleSpeed = 0.6f;
            p.pathAngle = mode == 3 ? 45.0 : -1.0;
            text += w.writeLaserRaster(plane, p, image);
        }
    }
    return text;
}

std::string goldenText(const std::string &name)
{
    const Write milling = [](gcode::GcodeWriter &w, const TestPath &t,
                             const toolpath::PathGenParams &p,
                             bool last) { return w.writeMillingPath(t.geometry(), p, last); };
    const Write arcs = [](gcode::GcodeWriter &w, const TestPath &t,
                          const toolpath::PathGenParams &p,
                          bool last) { return w.writeFullPathArcs(t.geometry(), p, last); };
    const Write drilling = [](gcode::GcodeWriter &w, const TestPath &t, toolpath::PathGenParams p,
                              bool last) {
        p.writeRawPoints = true;
        // One after the other: the writer keeps the tool and position between calls, and the
        // operands of + may be evaluated in any order.
        std::string text = w.writeMillingPath(t.geometry(), p, last);
        text += w.writeFullPathArcs(t.geometry(), p, last);
        text += w.writeArcPath(gcodetest::asPolyline(t).geometry(), p, last);
        return text;
    };
    const Write modal = [](gcode::GcodeWriter &w, const TestPath &t,
                           const toolpath::PathGenParams &p,
                           bool last) { return w.writeModalPath(t.geometry(), p, last); };
    const Write indexed = [](gcode::GcodeWriter &w, const TestPath &t,
                             const toolpath::PathGenParams &p, bool last) {
        gcode::ToolpathGeometry g = t.geometry();
        g.rotationAngle = 30.0 + double(w.currentTool) * 15.125;
        return w.writeIndexedRotaryPath(g, p, last);
    };
    const Write knife = [](gcode::GcodeWriter &w, const TestPath &t,
                           const toolpath::PathGenParams &p, bool last) {
        TestPath angled = t;
        setKnifeAngles(angled);
        return w.writeTangentialKnifePath(angled.geometry(), p, last);
    };
    const Write polyline = [](gcode::GcodeWriter &w, const TestPath &t,
                              const toolpath::PathGenParams &p, bool last) {
        return w.writeArcPath(gcodetest::asPolyline(t).geometry(), p, last);
    };
    if (name == "milling")
        return exportOf(milling, true);
    if (name == "arcs")
        return exportOf(arcs, true);
    if (name == "drilling")
        return exportOf(drilling, false);
    if (name == "modal")
        return exportOf(modal, true);
    if (name == "indexed_rotary")
        return exportOf(indexed, true);
    if (name == "knife")
        return exportOf(knife, true);
    if (name == "arc_polyline")
        return exportOf(polyline, false);
    if (name == "rotary") {
        gcode::GcodeWriter w;
        w.gridSize = {300.0f, 60.0f, 80.0f};
        const TestPath spiral = rotarySpiral();
        toolpath::PathGenParams p = gcodetest::millingParams();
        std::string text = w.writeRotaryPath(spiral.geometry(), p);
        p.forPreview = true;
        p.coolant = true;
        text += w.writeRotaryPath(spiral.geometry(), p);
        p.toolNumber = 4;
        p.forPreview = false;
        p.enableStartPosition = true;
        p.startX = 1.5f;
        p.startY = 2.5f;
        return text + w.writeRotaryPath(spiral.geometry(), p);
    }
    if (name == "raster")
        return rasterExport();
    if (name == "marked_points") {
        const TestPath t = gcodetest::pocketWithLiftsAndTabs();
        toolpath::PathGenParams p = gcodetest::millingParams();
        p.feedRate = 2500.0f;
        return gcode::writeMarkedPointProgram(t.geometry(), p);
    }
    ADD_FAILURE() << "no golden program " << name;
    return {};
}

class GoldenProgram : public testing::TestWithParam<const char *>
{
};

TEST_P(GoldenProgram, MatchesItsFileByteForByte)
{
    const std::string name = GetParam();
    const std::string text = goldenText(name);
    ASSERT_FALSE(text.empty());
    const QString fileName = QString::fromStdString("gcode/golden/" + name + ".nc");
    if (const char *folder = std::getenv("FENRIK_WRITE_GOLDEN")) {
        QFile out(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".nc");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), static_cast<qint64>(text.size()));
        return;
    }
    QFile golden(fenrik::test::testDataPath(fileName));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QByteArray expected = golden.readAll();
    EXPECT_EQ(text, expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Writers, GoldenProgram,
                         testing::Values("milling", "arcs", "drilling", "modal", "indexed_rotary",
                                         "knife", "arc_polyline", "rotary", "raster",
                                         "marked_points"),
                         [](const testing::TestParamInfo<const char *> &caseInfo) {
                             return std::string(caseInfo.param);
                         });

} // namespace
