// The knife and the laser image as the user gets them, from packaged drawings and pictures,
// checked against what other code makes of the same files: the knife's written program against
// the drawing's outlines read by the tests' own DXF reader and measured with Boost.Geometry,
// its blade angles against the direction of the written moves; the laser's written scan lines
// against the picture decoded by libpng. A missing file skips its case.

#include "DrawingRings.h"
#include "GcodeInterpreter.h"

#include <cam/LaserImageGenerator.h>
#include <cam/TangentialCutGenerator.h>
#include <gcode/export/ExportSnapshot.h>
#include <gcode/writer/GcodeWriter.h>
#include <import/dxf/DxfImport.h>
#include <platform/Job.h>
#include <toolpath/laser/RasterImageView.h>

#include <support/BoostDistance.h>

#include <png.h>

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace bg = boost::geometry;
using camcheck::Point;

constexpr double kPi = 3.14159265358979323846;
// Direction changes the knife turns through in the material; larger ones lift it.
constexpr double kSwivelLimit = 15.0;
// The writers print hundredths: a written end is this far off in x and in y at most.
const double kHalfHundredth = 0.005 * std::sqrt(2.0);

// ---------------------------------------------------------------------------------------------
// Tangential knife

// The contours a work area at the identity frame hands the knife: every drawn line and circle
// of the imported drawing, the circle on the chords the reader chose.
std::vector<FlaggedContour> importedContours(const std::string &path)
{
    InlineJobContext job;
    const ImportResult read = readDxfDrawing(std::wstring(path.begin(), path.end()), job);
    std::vector<FlaggedContour> contours;
    std::vector<const ImportedNode *> todo;
    for (const ImportedNode &n : read.nodes)
        todo.push_back(&n);
    while (!todo.empty()) {
        const ImportedNode &n = *todo.back();
        todo.pop_back();
        for (const ImportedNode &c : n.children)
            todo.push_back(&c);
        std::vector<glm::dvec2> points;
        if (n.kind == ImportedNode::Kind::Polyline && !n.polylines.empty()) {
            for (const glm::vec3 &p : n.polylines.front())
                if (points.empty() || points.back() != glm::dvec2(p.x, p.y))
                    points.emplace_back(p.x, p.y);
        } else if (n.kind == ImportedNode::Kind::Circle && n.segments > 0) {
            for (int k = 0; k <= n.segments; ++k) {
                const float t = float(2.0 * kPi * (k % n.segments) / n.segments);
                points.emplace_back(n.centre.x + n.radius * std::cos(t),
                                    n.centre.y + n.radius * std::sin(t));
            }
        }
        if (!points.empty())
            contours.emplace_back(points);
    }
    return contours;
}

double bladeAngleOf(double dx, double dy)
{
    double a = 180.0 - std::atan2(dy, dx) * 180.0 / kPi;
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

double turnBetween(double a, double b)
{
    double d = std::fmod(b - a, 360.0);
    if (d < -180.0)
        d += 360.0;
    if (d >= 180.0)
        d -= 360.0;
    return std::abs(d);
}

struct KnifeFaults
{
    double worstDistance = 0.0; // of a cut end to the outlines
    // Blade against the cut's direction, beyond what the written hundredths of the cut's ends
    // and of the angle leave open.
    double worstAngle = 0.0;
    double worstTurnDown = 0.0; // blade turned while down without a lift
    std::size_t cuts = 0;
    std::size_t lifts = 0;
    std::size_t turnsDown = 0; // corners turned in the material
    // Corners between two cuts, told by the directions of the written cuts: lifted at though
    // within the swivel limit, or turned through down though sharper.
    std::size_t needlessLifts = 0;
    std::size_t sharpTurnsDown = 0;
    bool coversEveryOutline = true;
};

// Reads the written program back and measures it against the outlines.
KnifeFaults measureKnife(const gcodetest::Program &program,
                         const std::vector<camcheck::Ring> &rings, double cutZ)
{
    KnifeFaults f;
    std::vector<camcheck::Line> outlines;
    for (const camcheck::Ring &r : rings)
        outlines.emplace_back(r.begin(), r.end());
    std::vector<std::size_t> touched(outlines.size(), 0);
    const auto nearest = [&](double x, double y, std::size_t *which) {
        double best = 1e300;
        for (std::size_t i = 0; i < outlines.size(); ++i) {
            const double d = bg::distance(Point(x, y), outlines[i]);
            if (d < best) {
                best = d;
                if (which)
                    *which = i;
            }
        }
        return best;
    };
    bool down = false;
    bool haveBlade = false;
    double bladeAtLastCut = 0.0;
    // The last cut, and whether the knife lifted since.
    bool haveCut = false;
    bool liftedSince = false;
    glm::dvec3 lastEnd(0.0);
    double lastDirection = 0.0, lastSlack = 0.0;
    for (const gcodetest::Move &m : program.moves) {
        const bool atDepth = std::abs(m.to.z - cutZ) < 1e-6;
        if (!atDepth) {
            if (down && m.to.z > cutZ + 1e-6) {
                ++f.lifts;
                haveBlade = false;
                liftedSince = true;
            }
            down = false;
            continue;
        }
        down = true;
        const double dx = m.to.x - m.from.x, dy = m.to.y - m.from.y;
        const double length = std::hypot(dx, dy);
        if (!m.cuts() || length < 1e-3)
            continue;
        ++f.cuts;
        std::size_t which = 0;
        f.worstDistance = std::max(f.worstDistance, nearest(m.to.x, m.to.y, &which));
        f.worstDistance = std::max(f.worstDistance, nearest(m.from.x, m.from.y, nullptr));
        ++touched[which];
        const double rounding = std::atan(2.0 * kHalfHundredth / length) * 180.0 / kPi + 0.005;
        f.worstAngle = std::max(f.worstAngle, turnBetween(m.c, bladeAngleOf(dx, dy)) - rounding);
        const double direction = bladeAngleOf(dx, dy);
        if (haveCut && std::hypot(m.from.x - lastEnd.x, m.from.y - lastEnd.y) < 1e-3) {
            const double corner = turnBetween(lastDirection, direction);
            const double slack = rounding + lastSlack;
            if (liftedSince && corner + slack < kSwivelLimit)
                ++f.needlessLifts;
            if (!liftedSince && corner - slack > kSwivelLimit)
                ++f.sharpTurnsDown;
        }
        haveCut = true;
        liftedSince = false;
        lastEnd = m.to;
        lastDirection = direction;
        lastSlack = rounding;
        if (haveBlade) {
            const double turn = turnBetween(bladeAtLastCut, m.c);
            if (turn > 1e-6)
                ++f.turnsDown;
            f.worstTurnDown = std::max(f.worstTurnDown, turn);
        }
        haveBlade = true;
        bladeAtLastCut = m.c;
    }
    for (std::size_t n : touched)
        f.coversEveryOutline = f.coversEveryOutline && n > 0;
    return f;
}

struct KnifeDrawing
{
    const char *path;
    std::size_t outlines; // closed outlines the tests' reader finds
    bool gentleCorners;   // corners within the swivel limit, turned in the material
};

void PrintTo(const KnifeDrawing &d, std::ostream *os)
{
    *os << d.path;
}

class KnifeOnDrawings : public ::testing::TestWithParam<KnifeDrawing>
{
};

// The knife's cuts lie on the drawing's outlines, the blade points along every cut, and it
// turns in the material only through corners the swivel limit allows: sharper ones lift.
TEST_P(KnifeOnDrawings, CutsFollowTheOutlinesWithTheBladeAlongTheCut)
{
    const KnifeDrawing &d = GetParam();
    if (!QFileInfo::exists(d.path))
        GTEST_SKIP() << d.path << " is not installed";
    const camcheck::Drawing drawing = camcheck::readDrawing(d.path);
    ASSERT_EQ(drawing.rings.size(), d.outlines);

    cam::TangentialCutInput input;
    input.params.safeZ = 5.0f;
    input.params.startZ = 5.0f;
    input.params.startDepth = 0.0f;
    input.params.endDepth = 1.0f;
    input.params.feedRate = 600.0f;
    input.params.plungeFeedRate = 300.0f;
    input.params.maxFeedRate = 3000.0;
    input.params.toolRadius = 0.0f;
    input.contours = importedContours(d.path);
    ASSERT_FALSE(input.contours.empty());
    InlineJobContext job;
    const cam::OperationResult made = cam::generateTangentialCut(input, job);
    ASSERT_EQ(made.code, toolpath::kTangentialCutDone);
    ASSERT_EQ(made.passes.size(), 1u);
    gcode::GcodeWriter writer;
    const std::string text =
        writer.writeTangentialKnifePath(*made.passes.at(0).front(), input.params, true);
    const gcodetest::Program program = gcodetest::interpret(text);
    ASSERT_TRUE(program.faults.empty()) << program.faults.front();

    const KnifeFaults f = measureKnife(program, drawing.rings, -1.0);
    EXPECT_GT(f.cuts, 10u);
    // The written hundredths and the importer's floats.
    EXPECT_LE(f.worstDistance, kHalfHundredth + 1e-4);
    EXPECT_LE(f.worstAngle, 0.0);
    EXPECT_LE(f.worstTurnDown, kSwivelLimit + 0.01);
    EXPECT_EQ(f.sharpTurnsDown, 0u) << "corners past the swivel limit turned in the material";
    EXPECT_EQ(f.needlessLifts, 0u) << "lifts at corners within the swivel limit";
    EXPECT_TRUE(f.coversEveryOutline) << "an outline of the drawing is not cut";
    EXPECT_GT(f.lifts, 0u);
    if (d.gentleCorners) {
        EXPECT_GT(f.turnsDown, f.cuts / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packaged, KnifeOnDrawings,
    ::testing::Values(
        // Squares and octagons in a frame, corners the knife must lift at.
        KnifeDrawing{"/usr/share/openscad/testdata/dxf/polygon-concave-hole.dxf", 2, false},
        // Corners of 20 to 40 degrees: past the swivel limit, though not by much.
        KnifeDrawing{"/usr/share/openscad/testdata/dxf/polygon-concave.dxf", 1, false},
        // Circles: small turns made in the material.
        KnifeDrawing{"/usr/share/openscad/testdata/dxf/circle-advanced.dxf", 13, true}));

// ---------------------------------------------------------------------------------------------
// Laser image

// The picture as libpng decodes it, RGBA, top row first.
struct Decoded
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

Decoded decodePng(const char *path)
{
    Decoded out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return out;
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.width = int(image.width);
    out.height = int(image.height);
    return out;
}

// Burns the pixel on white paper: what a forward engraving of the picture must mark. Near
// white after compositing (within one level, where the two compositions may round apart)
// counts as unknown.
enum class Expect
{
    Burn,
    Blank,
    Either
};

Expect expectedAt(const Decoded &d, int column, int row)
{
    const unsigned char *p = &d.rgba[(std::size_t(row) * d.width + column) * 4];
    const double a = p[3] / 255.0;
    double lowest = 255.0;
    for (int k = 0; k < 3; ++k)
        lowest = std::min(lowest, p[k] * a + 255.0 * (1.0 - a));
    if (lowest >= 255.0 - 1e-9)
        return Expect::Blank;
    return lowest < 253.5 ? Expect::Burn : Expect::Either;
}

TEST(LaserImageOnPicture, ScanLinesBurnExactlyTheDarkPixelsOnTheirGrid)
{
    const char *path = "/usr/share/pixmaps/debian-logo.png";
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << path << " is not installed";
    const Decoded reference = decodePng(path);
    ASSERT_GT(reference.width, 0);

    constexpr float kPitch = 0.2f;
    cam::LaserImageInput input;
    input.settings.speed = 1200.0f;
    input.settings.laserPower = 40.0f;
    input.settings.lineInterval = kPitch;
    input.settings.forward = true;
    input.settings.bidirectional = true;
    cam::LaserImageSource source;
    source.picture = QImage(QString::fromLatin1(path));
    ASSERT_FALSE(source.picture.isNull());
    // One pixel per line: no resampling stands between the file and the burn.
    source.width = float(source.picture.width()) * kPitch;
    source.height = float(source.picture.height()) * kPitch;
    source.centre = glm::vec3(12.5f, -7.25f, 0.0f);
    input.sources.push_back(source);
    InlineJobContext job;
    const cam::OperationResult made = cam::generateLaserImage(input, job);
    ASSERT_EQ(made.code, cam::kLaserImageDone);
    ASSERT_EQ(made.plates.size(), 1u);
    const cam::LaserPlate &plate = made.plates.front();
    ASSERT_TRUE(plate.raster);
    ASSERT_EQ(plate.raster->width, reference.width);
    ASSERT_EQ(plate.raster->height, reference.height);

    // As the export reads a plate: its rows mirrored.
    const gcode::ExportImage &img = *plate.raster;
    toolpath::RasterImageView view;
    view.pixels = img.pixels.data() + std::size_t(img.height - 1) * std::size_t(img.bytesPerLine);
    view.width = img.width;
    view.height = img.height;
    view.bytesPerLine = -img.bytesPerLine;
    view.bytesPerPixel = img.bytesPerPixel;
    gcode::GcodeWriter writer;
    const std::vector<glm::vec3> corners(plate.plane.begin(), plate.plane.end());
    const std::string text = writer.writeLaserRaster(corners, made.passParams.front(), view);
    const gcodetest::Program program = gcodetest::interpret(text);
    ASSERT_TRUE(program.faults.empty()) << program.faults.front();

    // The picture's top-left corner, its rows one pitch apart downwards.
    const double left = source.centre.x - source.width / 2.0;
    const double top = source.centre.y + source.height / 2.0;
    std::vector<int> burnt(std::size_t(reference.width) * reference.height, 0);
    std::size_t offGrid = 0, wrongPower = 0, wrongSpeed = 0;
    const auto onGrid = [&](double v, double origin, double sign) {
        const double k = sign * (v - origin) / kPitch;
        return std::abs(k - std::round(k)) * kPitch <= 0.0015;
    };
    for (const gcodetest::Move &m : program.moves) {
        if (!m.burns())
            continue;
        if (std::abs(m.power - 0.4) > 1e-9)
            ++wrongPower;
        if (std::abs(m.feed - 1200.0) > 1e-9)
            ++wrongSpeed;
        // Lines run along X at a row's height, from pixel edge to pixel edge.
        if (std::abs(m.from.y - m.to.y) > 1e-9 || !onGrid(m.from.x, left, 1.0) ||
            !onGrid(m.to.x, left, 1.0) || !onGrid(m.to.y, top, -1.0)) {
            ++offGrid;
            continue;
        }
        const int row = int(std::lround((top - m.to.y) / kPitch));
        const int a = int(std::lround((std::min(m.from.x, m.to.x) - left) / kPitch));
        const int b = int(std::lround((std::max(m.from.x, m.to.x) - left) / kPitch));
        if (row < 0 || row >= reference.height || a < 0 || b > reference.width) {
            ++offGrid;
            continue;
        }
        for (int c = a; c < b; ++c)
            ++burnt[std::size_t(row) * reference.width + c];
    }
    EXPECT_EQ(offGrid, 0u);
    EXPECT_EQ(wrongPower, 0u);
    EXPECT_EQ(wrongSpeed, 0u);
    std::size_t missed = 0, spurious = 0, twice = 0, dark = 0, unsure = 0;
    for (int r = 0; r < reference.height; ++r)
        for (int c = 0; c < reference.width; ++c) {
            const int n = burnt[std::size_t(r) * reference.width + c];
            twice += n > 1;
            switch (expectedAt(reference, c, r)) {
            case Expect::Burn:
                ++dark;
                missed += n == 0;
                break;
            case Expect::Blank:
                spurious += n != 0;
                break;
            case Expect::Either:
                ++unsure;
                break;
            }
        }
    EXPECT_GT(dark, std::size_t(reference.width * reference.height / 10));
    EXPECT_LT(unsure, std::size_t(reference.width * reference.height / 50));
    EXPECT_EQ(missed, 0u);
    EXPECT_EQ(spurious, 0u);
    EXPECT_EQ(twice, 0u);
}

} // namespace
