// Laser programs of real pictures, read back by a small interpreter of this file's own: the
// raster scans of photos and line art burn exactly the dark pixels of the dithered picture, and
// vector fills of traced line art burn inside the drawing only. The beam is off on every rapid
// and between scan lines, and no move runs past the picture (the raster writer has no
// overscan). The pictures are those of installed Debian packages (occt-misc, gerbv); a test
// skips without them.
#include <gcode/export/ExportSnapshot.h>
#include <gcode/export/GcodeExport.h>
#include <import/trace/TraceImport.h>
#include <platform/Job.h>
#include <cam/LaserImageGenerator.h>
#include <cam/LaserRaster.h>
#include <cam/LaserVectorGenerator.h>
#include <project/PathType.h>
#include <render/core/Texture.h>
#include <render/scene/ImageAttributes.h>
#include <toolpath/laser/LaserVectorRun.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace toolpath;
using cam::invertedCopy;
using cam::kLaserImageDone;
using cam::LaserImagePlan;
using cam::LaserImageResult;
using cam::LaserImageSource;
using cam::runLaserImages;

const char *const kTerrainPhoto = "/usr/share/opencascade/data/images/terrain.gif";
const char *const kTilesPhoto = "/usr/share/opencascade/data/images/carrelage1.gif";
const char *const kLineArt = "/usr/share/doc/gerbv/examples/exposure/example.jpg";

// ---- the interpreter ----

// A straight stretch the beam burned along (arcs arrive as chords of at most 0.05 mm).
struct Burn
{
    glm::dvec2 from;
    glm::dvec2 to;
};

struct Interpreted
{
    std::vector<Burn> burns;
    std::vector<glm::dvec2> targets; // every move's end in the plane
    // Problems are collected as text instead of stopping the reading, and each test then reports
    // every one of them as a separate failure.
    std::vector<std::string> faults;
};

// Absolute millimetres; modal G0-G3, X Y Z I J F S; M3 and M5 switch the beam, which burns on
// any motion (G0 too) while S is above zero. Lines it does not know are faults.
Interpreted interpret(const std::string &text)
{
    Interpreted run;
    // Position, motion, power and beam carry over from line to line, as modal words do. The
    // program is taken to start at the origin with the beam off.
    glm::dvec3 at(0.0);
    int motion = 0;
    double power = 0.0;
    bool beam = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto comment = line.find(';');
        // Only semicolon comments are known; one in parentheses would be reported as an unreadable
        // line.
        if (comment != std::string::npos)
            line.erase(comment);
        std::map<char, double> words;
        std::vector<int> gs, ms;
        std::istringstream in(line);
        char letter = 0;
        bool bad = false;
        // Each word is a letter followed by its number, and blanks between them are skipped. An
        // empty line gives no words and changes nothing.
        while (in >> letter) {
            double value = 0.0;
            if (!(in >> value)) {
                bad = true;
                break;
            }
            // G numbers are kept in tenths so that G92.4 fits an integer: G1 is 10, G92.4 is 924.
            // Rounding is needed because 92.4 * 10 may fall just below 924 in floating point.
            if (letter == 'G')
                gs.push_back(static_cast<int>(std::lround(value * 10.0)));
            else if (letter == 'M')
                ms.push_back(static_cast<int>(value));
            else
                words[letter] = value;
        }
        // The line is dropped whole, so the words read before the bad one do not change the state
        // either.
        if (bad) {
            run.faults.push_back("line " + std::to_string(number) + " unreadable: " + line);
            continue;
        }
        // Set by G28 and G92.4, whose axis words are not the end of a cutting move. Such a line
        // leaves the tracked position as it was.
        bool noMotionLine = false;
        for (int g : gs) {
            if (g == 0 || g == 10 || g == 20 || g == 30) {
                motion = g / 10;
            } else if (g == 280 || g == 924) {
                noMotionLine = true; // home and axis preset: no burning motion here
            } else if (g != 900 && g != 210 && g != 170) {
                // G17, G21 and G90 pass without effect, because they ask for what is done here
                // anyway: arcs in the XY plane, millimetres, absolute positions. A word such as
                // G91 would make the tracked positions wrong, so it is a fault.
                run.faults.push_back("line " + std::to_string(number) + " unknown G" +
                                     std::to_string(g / 10));
            }
        }
        // M and S words are applied before the motion of their own line, so a line with M3, S100
        // and X5 already burns on its way to X5.
        for (int m : ms) {
            if (m == 3)
                beam = true;
            else if (m == 5)
                beam = false;
            else if (m != 321 && m != 322 && m != 2)
                run.faults.push_back("line " + std::to_string(number) + " unknown M" +
                                     std::to_string(m));
        }
        if (words.count('S'))
            power = words['S'];
        const bool moves = words.count('X') || words.count('Y') || words.count('Z');
        if (!moves || noMotionLine)
            continue;
        // An axis that the line does not name keeps its last value.
        glm::dvec3 to = at;
        if (words.count('X'))
            to.x = words['X'];
        if (words.count('Y'))
            to.y = words['Y'];
        if (words.count('Z'))
            to.z = words['Z'];
        // M3 alone does not burn: with S at zero the head travels dark although the beam is
        // switched on.
        const bool burning = beam && power > 0.0;
        // The rapid is reported here and still recorded as a straight burn below, so the checks on
        // burned places see it as well.
        if (burning && motion == 0)
            run.faults.push_back("line " + std::to_string(number) + " rapid with the beam on");
        if (burning) {
            if (motion == 2 || motion == 3) {
                const glm::dvec2 c(at.x + words['I'], at.y + words['J']);
                const double r = glm::length(glm::dvec2(at) - c);
                double a0 = std::atan2(at.y - c.y, at.x - c.x);
                double a1 = std::atan2(to.y - c.y, to.x - c.x);
                double sweep = a1 - a0;
                // Both angles lie within -180..180 degrees, so their difference can have the wrong
                // sign for the direction. A G3 arc from 170 to -170 gives -340, and a full turn
                // added makes it 20. Equal angles become a full circle.
                if (motion == 3 && sweep <= 0.0)
                    sweep += 2.0 * M_PI;
                if (motion == 2 && sweep >= 0.0)
                    sweep -= 2.0 * M_PI;
                // Arc length divided by 0.05 mm, rounded up: a quarter turn of radius 1 mm is
                // 1.571 mm long and gives 32 chords.
                const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * r / 0.05)));
                glm::dvec2 prev(at);
                for (int k = 1; k <= steps; ++k) {
                    const double a = a0 + sweep * k / steps;
                    const glm::dvec2 p = k == steps ? glm::dvec2(to) : c + r * glm::dvec2(std::cos(a), std::sin(a));
                    run.burns.push_back({prev, p});
                    prev = p;
                }
            } else {
                run.burns.push_back({glm::dvec2(at), glm::dvec2(to)});
            }
        }
        // Dark moves are recorded too, because the limit on overscan holds for them as well.
        run.targets.emplace_back(to.x, to.y);
        at = to;
    }
    if (beam && power > 0.0)
        run.faults.push_back("the program ends with the beam on");
    return run;
}

// ---- raster ----

struct RasterCase
{
    // Becomes the test's name and part of the saved picture's file name, so it has to be unique
    // and, for GoogleTest, made of letters and digits.
    const char *name;
    const char *file;
    bool forward; // line art is light on dark: engraved in reverse
    // In degrees: the cases use 0 and 180 for scans along rows, 90 and -90 for scans along
    // columns.
    std::int32_t angle;
    bool bidirectional;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of RasterCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const RasterCase &c, std::ostream *os) { *os << c.name; }

// Pairs of column and row, with row 0 at the top. Any pixel that is not pure white counts as dark,
// the same pairs the test later builds from the burned moves.
std::set<std::pair<int, int>> darkPixels(const QImage &picture)
{
    std::set<std::pair<int, int>> dark;
    for (int r = 0; r < picture.height(); ++r)
        for (int c = 0; c < picture.width(); ++c) {
            const QColor p = picture.pixelColor(c, r);
            if (!(p.red() == 255 && p.green() == 255 && p.blue() == 255))
                dark.insert({c, r});
        }
    return dark;
}

std::string exportRaster(const LaserImagePlan &plan, const ImageEngravingSettings &settings)
{
    auto image = std::make_shared<gcode::ExportImage>();
    image->pixels = texturePixels(plan.picture, 4); // as the preview's texture holds them
    image->width = plan.picture.width();
    image->height = plan.picture.height();
    // The rows lie packed without padding: 120 pixels take 480 bytes.
    image->bytesPerLine = image->width * 4;
    image->bytesPerPixel = 4;
    gcode::ExportToolpath mesh;
    mesh.polylineMesh = false;
    // The corners keep the order of the plan, whose corner 1 the test reads as the picture's top
    // left.
    mesh.planeCorners.assign(plan.plane.begin(), plan.plane.end());
    mesh.image = image;
    gcode::ExportOperation operation;
    operation.type = PathType::kLaserImage;
    operation.name = "picture";
    operation.imageSettings = settings;
    operation.toolpaths[0].push_back(mesh);
    const gcode::ExportResult result = gcode::exportProgram(gcode::ExportProject{}, {operation});
    // An EXPECT, since the ASSERT macros can only be used in functions that return nothing. After
    // a failure the text is still returned and interpreted.
    EXPECT_EQ(result.status, gcode::ExportStatus::Done);
    return result.text;
}

class RealPictureRaster : public testing::TestWithParam<RasterCase>
{
};

// Works backwards from the program: every burned stretch is turned into the pixels it covers, and
// that set is compared with the dark pixels of the plan's picture in both directions.
TEST_P(RealPictureRaster, BurnsExactlyTheDarkPixelsOfTheDitheredPicture)
{
    const RasterCase &c = GetParam();
    if (!QFile::exists(c.file))
        GTEST_SKIP() << c.file << " is not installed";
    LaserImageSource source;
    ASSERT_TRUE(source.picture.load(QString::fromLatin1(c.file))) << c.file;
    constexpr float kPitch = 0.25f;
    // 30 mm at a pitch of 0.25 mm makes the 120 columns checked below; the height follows the
    // proportions of the file.
    source.width = 30.0f;
    source.height = 30.0f * float(source.picture.height()) / float(source.picture.width());
    // Away from the origin, so the program has to respect the object's place: the left edge lies
    // at 12.3 - 15 = -2.7.
    source.centre = glm::vec3(12.3f, -4.1f, 0.0f);
    ImageEngravingSettings settings;
    settings.speed = 3000.0f;
    settings.laserPower = 80.0f;
    settings.lineInterval = kPitch;
    settings.branches = true; // dithered to black and white
    settings.forward = c.forward;
    settings.scanAngle = c.angle;
    settings.bidirectional = c.bidirectional;
    InlineJobContext context;
    const LaserImageResult result = runLaserImages({source}, settings, context);
    ASSERT_EQ(result.code, kLaserImageDone);
    ASSERT_EQ(result.plans.size(), 1u);
    const LaserImagePlan &plan = result.plans[0];
    const QImage &picture = plan.picture;
    ASSERT_EQ(picture.width(), 120);
    const auto dark = darkPixels(picture);
    ASSERT_GT(dark.size(), 500u) << "a picture with something to burn";
    // Some pixels have to stay white, or burning the whole picture would pass as correct.
    ASSERT_LT(dark.size(), std::size_t(picture.width()) * std::size_t(picture.height()));

    const std::string text = exportRaster(plan, settings);
    const Interpreted run = interpret(text);
    for (const std::string &fault : run.faults)
        ADD_FAILURE() << fault;

    // The top left corner of the picture. Columns count to the right from it and rows downward,
    // which is why y is measured with a sign of -1 below.
    const glm::dvec2 corner(plan.plane[1].x, plan.plane[1].y);
    const double d = kPitch;
    const int width = picture.width(), height = picture.height();
    // Printed coordinates are rounded to hundredths.
    constexpr double kSnap = 0.0051;
    // Gives the nearest grid index of a coordinate and tells whether it really lies there. With
    // the origin at -2.7 and a pitch of 0.25, -1.95 is index 3, while -1.9 also rounds to 3 but is
    // 0.05 off and fails.
    auto snap = [&](double v, double origin, double sign, int &index) {
        const double k = (v - origin) / (sign * d);
        index = static_cast<int>(std::lround(k));
        return std::fabs(v - (origin + sign * d * index)) <= kSnap;
    };
    std::map<std::pair<int, int>, int> burned;
    int diagonals = 0, offGrid = 0;
    for (const Burn &b : run.burns) {
        const bool alongX = std::fabs(b.to.y - b.from.y) < 1e-9;
        const bool alongY = std::fabs(b.to.x - b.from.x) < 1e-9;
        // Equal flags mean a slanted move, where both are false, or one of no length, where both
        // are true. Neither can be assigned to a scan line.
        if (alongX == alongY) {
            ++diagonals;
            continue;
        }
        int line = 0, first = 0, last = 0;
        bool onGrid = true;
        // A row is scanned along its upper edge and a column along its left edge, so the index of
        // the line is that of the pixels it burns. For columns the larger y comes first, since
        // rows count downward.
        if (alongX) {
            onGrid = snap(b.from.y, corner.y, -1.0, line) &&
                     snap(std::min(b.from.x, b.to.x), corner.x, 1.0, first) &&
                     snap(std::max(b.from.x, b.to.x), corner.x, 1.0, last);
        } else {
            onGrid = snap(b.from.x, corner.x, 1.0, line) &&
                     snap(std::max(b.from.y, b.to.y), corner.y, -1.0, first) &&
                     snap(std::min(b.from.y, b.to.y), corner.y, -1.0, last);
        }
        if (!onGrid) {
            ++offGrid;
            continue;
        }
        // The end is exclusive: a burn from edge 3 to edge 6 covers pixels 3, 4 and 5.
        for (int k = first; k < last; ++k)
            ++burned[alongX ? std::make_pair(k, line) : std::make_pair(line, k)];
    }
    EXPECT_EQ(diagonals, 0) << "burning moves that leave their scan line";
    EXPECT_EQ(offGrid, 0) << "burning moves between pixel edges";
    std::set<std::pair<int, int>> cells;
    int twice = 0;
    for (const auto &[cell, count] : burned) {
        cells.insert(cell);
        twice += count > 1 ? 1 : 0;
    }
    EXPECT_EQ(twice, 0) << "pixels burned more than once";
    // What the program burns, beside the test program for the reviewer.
    QImage burnedPicture(width, height, QImage::Format_Grayscale8);
    burnedPicture.fill(255);
    // Cells beyond the picture are left out of the saved image only; they stay in the set and
    // count as extra below.
    for (const auto &cell : cells)
        if (cell.first >= 0 && cell.first < width && cell.second >= 0 && cell.second < height)
            burnedPicture.setPixel(cell.first, cell.second, qRgb(0, 0, 0));
    burnedPicture.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/laser_burned_%1.png").arg(QLatin1String(c.name)));
    // Both counts are needed: missing alone would accept a program that burns everything, extra
    // alone one that burns nothing.
    std::size_t missing = 0, extra = 0;
    for (const auto &p : dark)
        missing += cells.count(p) ? 0 : 1;
    for (const auto &p : cells)
        extra += dark.count(p) ? 0 : 1;
    EXPECT_EQ(missing, 0u) << "dark pixels left unburned";
    EXPECT_EQ(extra, 0u) << "white pixels burned";

    // No overscan: every move ends on the picture.
    const double right = corner.x + width * d, bottom = corner.y - height * d;
    // The targets include the ends of rapids, so a dark run-up beyond the edge fails too. The
    // assumed start at the origin is not among them.
    for (const glm::dvec2 &t : run.targets) {
        EXPECT_GE(t.x, corner.x - kSnap);
        EXPECT_LE(t.x, right + kSnap);
        EXPECT_LE(t.y, corner.y + kSnap);
        EXPECT_GE(t.y, bottom - kSnap);
    }
}

// Between them the cases cover rows and columns, one-way and two-way scans, and forward and
// reverse engraving. The expected pixels never depend on the scan, so all go through the same
// checks.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RealPictureRaster,
    testing::Values(RasterCase{"TerrainRowsOneWay", kTerrainPhoto, true, 0, false},
                    RasterCase{"TerrainRowsBothWays", kTerrainPhoto, true, 180, true},
                    RasterCase{"TerrainColumnsOneWay", kTerrainPhoto, true, 90, false},
                    RasterCase{"TerrainColumnsBothWays", kTerrainPhoto, true, 90, true},
                    RasterCase{"TilesRowsBothWays", kTilesPhoto, true, 0, true},
                    RasterCase{"TilesColumnsOneWay", kTilesPhoto, true, -90, false},
                    RasterCase{"LineArtReverseRowsOneWay", kLineArt, false, 0, false},
                    RasterCase{"LineArtReverseColumnsBothWays", kLineArt, false, 90, true}),
    [](const testing::TestParamInfo<RasterCase> &caseInfo) {
        return std::string(caseInfo.param.name);
    });

// ---- vector ----

constexpr double kMmPerPixel = 0.05;

// Walks the whole tree of imported nodes and returns their outlines in millimetres with y upward.
// The closing edge is implied: users of a ring join its last point to its first.
std::vector<std::vector<glm::dvec2>> tracedOutlines(const QImage &art)
{
    InlineJobContext context;
    const ImportResult traced = traceOutlines(art, 128, 1.0f, 0.2f, context);
    std::vector<std::vector<glm::dvec2>> outlines;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const ImportedNode &)> visit = [&](const ImportedNode &node) {
        if (node.kind == ImportedNode::Kind::Outlines)
            for (const auto &polyline : node.polylines) {
                std::vector<glm::dvec2> points;
                // Picture rows count downward, so y changes its sign. At 0.05 mm per pixel a
                // picture 464 pixels wide becomes 23.2 mm.
                for (const glm::vec3 &p : polyline)
                    points.emplace_back(p.x * kMmPerPixel, -p.y * kMmPerPixel);
                // Fewer than three points enclose no area to fill.
                if (points.size() >= 3)
                    outlines.push_back(std::move(points));
            }
        for (const ImportedNode &child : node.children)
            visit(child);
    };
    for (const ImportedNode &node : traced.nodes)
        visit(node);
    return outlines;
}

// Stores the ring as separate segments, two positions for each edge, so a square gives eight. The
// modulo adds the edge from the last point back to the first.
LaserOutlineData outlineData(const std::vector<glm::dvec2> &points)
{
    LaserOutlineData o;
    Box3 box;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::dvec2 a = points[i], b = points[(i + 1) % points.size()];
        o.positions.emplace_back(float(a.x), float(a.y), 0.0f);
        o.positions.emplace_back(float(b.x), float(b.y), 0.0f);
        // Adding the end of each edge is enough, because every point of the ring is the end of
        // exactly one edge.
        box.expandByPoint(o.positions.back());
    }
    o.worldBox = box;
    // The points are already in world millimetres, hence the identity matrix.
    o.contourPoints = laserContourPoints(o.positions, glm::mat4(1.0f));
    return o;
}

// Counts the edges to the right of the point over all rings together, and each one flips the
// answer. A point in a hole crosses the hole and the outer ring, ends up even and is outside.
bool insideEvenOdd(const std::vector<std::vector<glm::dvec2>> &outlines, glm::dvec2 p)
{
    bool inside = false;
    for (const auto &ring : outlines)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const glm::dvec2 a = ring[i], b = ring[j];
            // The first condition also keeps the division valid, since a horizontal edge has both
            // ends on the same side. A corner level with the point counts as not above it, so a
            // ray through it is not counted twice.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    return inside;
}

double segmentDistance(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b)
{
    const glm::dvec2 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment: for (5, 1) and a segment from (0, 0) to (2,
    // 0), t is 2.5 and becomes 1. A segment of no length is treated as its start point.
    const double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

double boundaryDistance(const std::vector<std::vector<glm::dvec2>> &outlines, glm::dvec2 p)
{
    double best = 1e30;
    for (const auto &ring : outlines)
        for (std::size_t i = 0; i < ring.size(); ++i)
            best = std::min(best, segmentDistance(p, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

// The parameter switches arc fitting in the export, so the same fill is checked as straight moves
// and with arcs.
class RealLineArtVector : public testing::TestWithParam<bool>
{
};

TEST_P(RealLineArtVector, FillBurnsInsideTheDrawingOnlyAndCoversIt)
{
    if (!QFile::exists(kLineArt))
        GTEST_SKIP() << kLineArt << " is not installed";
    QImage art;
    ASSERT_TRUE(art.load(QString::fromLatin1(kLineArt)));
    // Light shapes on black: the tracer follows dark shapes on light.
    const auto outlines = tracedOutlines(invertedCopy(art.scaledToWidth(464)));
    // Guards against a failed trace, with which the checks below would have little to compare.
    ASSERT_GE(outlines.size(), 4u) << "two discs, a ring of arcs";
    std::vector<LaserOutlineData> data;
    for (const auto &o : outlines)
        data.push_back(outlineData(o));
    VectorEngravingSettings settings;
    settings.laserMode = 1;
    settings.bidirectional = 1;
    settings.speed = 1500.0f;
    settings.laserPower = 60.0f;
    settings.lineInterval = 0.2f;
    settings.scanAngle = 30;
    cam::LaserVectorInput input;
    input.settings = settings;
    input.outlines = data;
    InlineJobContext context;
    const cam::OperationResult result = cam::generateLaserVector(input, context);
    ASSERT_EQ(result.code, kLaserVectorDone);
    ASSERT_FALSE(result.passes.at(0).empty());

    gcode::ExportOperation operation;
    operation.type = PathType::kLaserVector;
    operation.name = "line art";
    operation.vectorSettings = settings;
    for (const std::shared_ptr<const Toolpath> &path : result.passes.at(0)) {
        gcode::ExportToolpath mesh;
        // The path is shared with the result, not copied.
        mesh.path = path;
        operation.toolpaths[0].push_back(mesh);
    }
    gcode::ExportProject project;
    project.arcFitting = GetParam();
    const gcode::ExportResult exported = gcode::exportProgram(project, {operation});
    ASSERT_EQ(exported.status, gcode::ExportStatus::Done);
    const Interpreted run = interpret(exported.text);
    for (const std::string &fault : run.faults)
        ADD_FAILURE() << fault;
    // Without a fair number of burns the check for moves outside the drawing would pass on
    // nothing.
    ASSERT_GT(run.burns.size(), 100u);

    // Nothing burns outside the drawing: no link between fill lines or shapes at power.
    int outside = 0;
    for (const Burn &b : run.burns) {
        const double length = glm::length(b.to - b.from);
        // Points about every 0.05 mm with both ends included: a move of 1.01 mm is cut into 20
        // steps and tested at 21 points. A very short move is tested at its two ends.
        const int samples = std::max(1, static_cast<int>(length / 0.05));
        for (int k = 0; k <= samples; ++k) {
            const glm::dvec2 p = b.from + (b.to - b.from) * (double(k) / samples);
            // A point just outside is accepted up to 0.02 mm from an outline, which leaves room
            // for rounded coordinates and for arcs that replace short edges.
            if (!insideEvenOdd(outlines, p) && boundaryDistance(outlines, p) > 0.02) {
                ++outside;
                // Leaves after the first bad point, so the count is one of moves, not of points.
                break;
            }
        }
    }
    EXPECT_EQ(outside, 0) << "burning moves leave the drawing";

    // Every point of the drawing well inside its outlines lies near a burned line.
    std::size_t inner = 0, covered = 0;
    Box3 box;
    for (const auto &o : data)
        box.unionWith(o.worldBox);
    // A grid of 0.1 mm over the box around all outlines, finer than the 0.2 mm between fill lines,
    // so a missing line cannot slip between the points.
    for (double y = box.min.y; y <= box.max.y; y += 0.1)
        for (double x = box.min.x; x <= box.max.x; x += 0.1) {
            const glm::dvec2 p(x, y);
            // Holes and a band of 0.3 mm along the outlines are left out; near an edge the
            // distance to the nearest fill line depends on where the lines happen to fall.
            if (!insideEvenOdd(outlines, p) || boundaryDistance(outlines, p) < 0.3)
                continue;
            ++inner;
            // Fill lines are 0.2 mm apart, so a point midway between two is 0.1 mm from each; the
            // 0.01 above that allows for rounding.
            for (const Burn &b : run.burns)
                if (segmentDistance(p, b.from, b.to) <= 0.11) {
                    ++covered;
                    // One burn is enough. Counting further ones would push covered past inner and
                    // break the comparison below.
                    break;
                }
        }
    ASSERT_GT(inner, 200u);
    EXPECT_EQ(covered, inner) << "parts of the drawing are not burned";
}

INSTANTIATE_TEST_SUITE_P(Writers, RealLineArtVector, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &caseInfo) {
                             return std::string(caseInfo.param ? "ArcFitting" : "StraightMoves");
                         });

} // namespace
