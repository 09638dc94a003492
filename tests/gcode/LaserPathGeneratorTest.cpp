// The laser path generator's preview data and time estimates; a command program's start.
#include "GcodeInterpreter.h"
#include "TestToolpaths.h"

#include <gcode/text/GCodeProgram.h>
#include <gcode/text/GcodeError.h>
#include <gcode/writer/GcodeWriter.h>
#include <toolpath/laser/LaserPathGenerator.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <sstream>

namespace {

using toolpath::LaserPathGenerator;
using toolpath::kBurnVertex;
using toolpath::kTravelVertex;
using toolpath::PathVertex;

// Distance between engraved lines that imageSettings() hands out; the raster estimate test works
// with 1 mm pixels and sets its own value.
constexpr float kImagePitch = 0.5f;

// A test image drawn as text rows, together with the view the generator reads. The view points
// into this object's own data, so the Picture must outlive each use of the view, and a copy would
// still point at the pixels of the one it was copied from.
struct Picture
{
    std::vector<std::uint8_t> data;
    toolpath::RasterImageView view;

    explicit Picture(const std::vector<std::string> &rows) : data(gcodetest::imagePixels(rows))
    {
        view.pixels = data.data();
        // The first row sets the width for the whole image, so there must be at least one row and
        // all rows need the same length.
        view.width = static_cast<int>(rows.front().size());
        view.height = static_cast<int>(rows.size());
        // Four bytes per pixel with no padding at the line ends: a row of 4 pixels takes 16 bytes.
        view.bytesPerLine = view.width * 4;
    }
};

toolpath::ImageEngravingSettings imageSettings(int angle, bool bidirectional)
{
    toolpath::ImageEngravingSettings s;
    s.speed = 25.0f;
    s.branches = true;
    s.lineInterval = kImagePitch;
    s.scanAngle = angle;
    s.bidirectional = bidirectional;
    return s;
}

// A start command clears what was added before it, an earlier start included. Of the four commands
// added first, only the last is left, and its text opens the program with the header, the laser
// off and a rapid to the start point.
TEST(GCodeProgram, StartDropsEverythingBeforeIt)
{
    gcode::GCodeProgram program;
    EXPECT_EQ(program.toText(), "");
    program.add(std::make_unique<gcode::GImageCodeLaserOff>(glm::vec3(1, 0, 0)));
    program.add(std::make_unique<gcode::GImageCodeStart>(glm::vec3(2, 0, 0)));
    program.add(std::make_unique<gcode::GImageCodeMove>(glm::vec3(3, 0, 0)));
    program.add(std::make_unique<gcode::GImageCodeStart>(glm::vec3(0.1f, 12.5f, 0)));
    ASSERT_EQ(program.commands().size(), 1u);
    EXPECT_EQ(program.toText(), "G90 G17 G21\nM05\nG0 X0.1 Y12.5 Z0 F100\n");
    program.add(std::make_unique<gcode::GImageCodeLaserON>(glm::vec3(4, 5, 6)));
    // The returned text is not needed here; the check below reads the previous position after the
    // program has been written once more.
    program.toText();
    EXPECT_EQ(program.commands()[1]->previous, glm::vec3(0.1f, 12.5f, 0));
}

// The kind describes the segment that ends at this vertex, not the one that leaves it.
PathVertex vertex(double x, double y, double z, bool burn)
{
    return {x, y, z, burn ? kBurnVertex : kTravelVertex};
}

// The leading travel vertices at x = 0, 1 and 2 shrink to the last of them, where the first burn
// begins. After that the positions come in pairs, one per segment: 2 to 3 and 3 to 4 burn, then 4
// to 4, 4 to 9 and 9 to 9 run with the laser off.
TEST(LaserVectorPreview, MergesTravelRunsAndMarksTheSegments)
{
    const std::vector<PathVertex> path{vertex(0, 0, 0, false), vertex(1, 0, 0, false),
                                       vertex(2, 0, 0, false), vertex(3, 0, 0, true),
                                       vertex(4, 0, 0, true),  vertex(9, 0, 0, false)};
    LaserPathGenerator generator;
    toolpath::Toolpath preview;
    ASSERT_TRUE(generator.buildPathPreview(path, LaserPathGenerator::vectorParams({}), preview));
    const toolpath::MoveKind burn = toolpath::MoveKind::Cut, off = toolpath::MoveKind::LaserOff;
    using V = glm::vec3;
    EXPECT_EQ(preview.positions, (std::vector<V>{{2, 0, 0},
                                                 {3, 0, 0},
                                                 {3, 0, 0},
                                                 {4, 0, 0},
                                                 {4, 0, 0},
                                                 {4, 0, 0},
                                                 {4, 0, 0},
                                                 {9, 0, 0},
                                                 {9, 0, 0},
                                                 {9, 0, 0}}));
    EXPECT_EQ(preview.kinds,
              (std::vector<toolpath::MoveKind>{burn, burn, burn, burn, off, off, off, off, off, off}));
    // Only the very first point asks for a retract; the later travel to x = 9 stays down with the
    // laser off.
    EXPECT_EQ(preview.retractBefore, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // An empty path is refused and must leave the time of the last successful build as it was.
    const double before = generator.processingTime();
    EXPECT_FALSE(generator.buildPathPreview({}, {}, preview));
    EXPECT_EQ(generator.processingTime(), before);
    // A generator that has built nothing already reports a time other than zero, so the value
    // alone does not show that a path was processed.
    EXPECT_EQ(LaserPathGenerator().processingTime(), 3210.0);
}

// Takes the path through preview, writer and interpreter, then compares the burning moves with the
// input in both directions: no burn lies outside the wanted segments, and the total length shows
// that none is left out or burned twice.
TEST(LaserVectorPreview, WrittenPathBurnsOnlyItsBurningSegments)
{
    // Travel to a square, burn it, travel across, burn a line, travel away.
    const std::vector<PathVertex> path{
        vertex(0, 0, 0, false),   vertex(10, 10, 0, false), vertex(20, 10, 0, true),
        vertex(20, 20, 0, true),  vertex(10, 20, 0, true),  vertex(10, 10, 0, true),
        vertex(40, 10, 0, false), vertex(50, 15, 0, true),  vertex(60, 15, 0, false)};
    LaserPathGenerator generator;
    toolpath::Toolpath preview;
    toolpath::VectorEngravingSettings s;
    s.speed = 600.0f;
    s.laserPower = 40.0f;
    toolpath::PathGenParams params = LaserPathGenerator::vectorParams(s);
    params.plungeFeedRate = 300.0f;
    ASSERT_TRUE(generator.buildPathPreview(path, params, preview));
    gcode::GcodeWriter w;
    const std::string text = w.writeMillingPath(preview, params, true);
    const auto program = gcodetest::interpret(text);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // fault list.
    EXPECT_TRUE(program.faults.empty()) << program.faults.front() << "\n" << text;

    // The wanted burns, one for each segment whose end vertex burns: the four sides of the square
    // and the line from (40, 10) to (50, 15).
    std::vector<std::pair<glm::dvec3, glm::dvec3>> burns;
    for (std::size_t k = 0; k + 1 < path.size(); ++k)
        if (path[k + 1].kind == kBurnVertex)
            burns.emplace_back(glm::dvec3(path[k].x, path[k].y, path[k].z),
                               glm::dvec3(path[k + 1].x, path[k + 1].y, path[k + 1].z));
    // Projects the point onto each segment and measures the distance to the nearest spot on it.
    // The clamp keeps that spot between the ends: for the side from (10, 10) to (20, 10), the
    // point (22, 10) gives t = 1.2, is held at 1 and misses by 2 mm. A segment of zero length
    // would divide by zero, so the path above must not burn in place.
    auto onBurn = [&](glm::dvec3 p) {
        for (const auto &[a, b] : burns) {
            const glm::dvec3 ab = b - a;
            const double t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
            if (glm::length(p - (a + t * ab)) < 1e-6)
                return true;
        }
        return false;
    };
    double burnedLength = 0.0;
    for (const auto &m : program.moves) {
        if (!m.burns() || glm::length(m.to - m.from) < 1e-9)
            continue;
        // Looks at 21 points, both ends included. Checking the ends alone would accept a diagonal
        // across the square, since its corners do lie on burns.
        for (int i = 0; i <= 20; ++i)
            EXPECT_TRUE(onBurn(m.at(i / 20.0)))
                << "burns off its segments at line " << m.line << "\n"
                << text;
        burnedLength += m.length();
    }
    // Without this sum, a program that never switches the laser on would pass the check above.
    double expected = 0.0;
    for (const auto &[a, b] : burns)
        expected += glm::length(b - a);
    EXPECT_NEAR(burnedLength, expected, 1e-6) << text;
}

// Times are in seconds, feeds in mm per minute. The two-vertex path yields the approach alone; the
// longer path adds its segments to the same 6 s, each at the feed of its end vertex's kind.
TEST(LaserTimeEstimate, VectorApproachAndBurns)
{
    toolpath::PathGenParams p;
    p.safeZ = 15.0f;
    p.startZ = 15.0f;
    p.maxFeedRate = 3000.0;
    p.feedRate = 600.0f;
    // 10 mm down at 100 mm/min.
    EXPECT_DOUBLE_EQ(
        LaserPathGenerator::estimateVectorTime({vertex(0, 0, 5, false), vertex(0, 10, 5, true)}, p),
        6.0);
    // Then 10 + 20 mm burning at 600 mm/min, 30 mm travel at 3000 mm/min, 10 mm burning.
    EXPECT_DOUBLE_EQ(LaserPathGenerator::estimateVectorTime(
                         {vertex(0, 0, 5, false), vertex(0, 10, 5, true), vertex(0, 30, 5, true),
                          vertex(0, 60, 5, false), vertex(0, 70, 5, true)},
                         p),
                     6.0 + 3.0 + 0.6 + 1.0);
    // A single vertex has no segment and costs nothing, not even the descent from 15 to 3.
    EXPECT_EQ(LaserPathGenerator::estimateVectorTime({vertex(1, 2, 3, true)}, p), 0.0);
}

TEST(LaserTimeEstimate, RasterJumpsThroughRunsAndGaps)
{
    // The point given is the centre: 4 by 2 pixels of 1 mm around (10, 10) span x 8 to 12 and y 9
    // to 11. Corner 1 is the one at the lowest x and highest y, and the plane lies slightly above
    // the given z.
    const auto plane = LaserPathGenerator::imagePlane({10, 10, 0}, 4, 2, 1.0f);
    EXPECT_EQ(plane[1], glm::vec3(8, 11, 0.001f));
    toolpath::PathGenParams p = LaserPathGenerator::imageParams(imageSettings(0, false));
    p.toolRadius = 1.0f;
    p.feedRate = 60.0f; // 1 mm a second
    const std::vector<glm::vec3> corners(plane.begin(), plane.end());
    // White everywhere: the forward line scan only jumps to each line's start.
    const Picture white({"....", "...."});
    // The two lines are 1 mm apart, so the one jump between their starts takes 1 s.
    EXPECT_FLOAT_EQ(
        static_cast<float>(LaserPathGenerator::estimateRasterTime(corners, p, white.view)), 1.0f);
    // In this mode, the one imageParams() picks for bidirectional engraving, white lines are not
    // visited at all.
    p.cutMode = 3;
    EXPECT_EQ(LaserPathGenerator::estimateRasterTime(corners, p, white.view), 0.0);
    // One run over columns 1 and 2 of line 0: jump to column 0 (the last white pixel), then
    // back to the run start (column 2) when white follows.
    const Picture run({".##.", "...."});
    // From column 0 to column 2 is 2 mm, hence 2 s; the white second line adds nothing.
    EXPECT_FLOAT_EQ(
        static_cast<float>(LaserPathGenerator::estimateRasterTime(corners, p, run.view)), 2.0f);
}

TEST(LaserPathGenerator, ImageParamsDescribeTheEngraving)
{
    const toolpath::PathGenParams p = LaserPathGenerator::imageParams(imageSettings(90, true));
    EXPECT_EQ(p.cutMode, 3);
    EXPECT_EQ(p.parallelAngle, 90.0f);
    EXPECT_EQ(p.outputName, "image");
    EXPECT_EQ(p.toolType, -1);
}

} // namespace

namespace {

// Entry i of parents is the index of the outline directly around outline i, or -1 for none.
// Outlines at even depth open a group and those at odd depth join their parent's as holes: parents
// -1, 0, 1, 2 have depths 0 to 3 and give {0, 1} and {2, 3}. The outer outline leads its group
// even when its holes are listed before it.
TEST(LaserOutlineGroups, OuterOutlinesTakeTheirDirectHoles)
{
    using Groups = std::vector<std::vector<std::size_t>>;
    struct Case
    {
        const char *name;
        std::vector<std::int32_t> parents;
        Groups groups;
    };
    const Case cases[] = {
        {"square in a square", {-1, 0}, {{0, 1}}},
        {"island in the hole", {-1, 0, 1}, {{0, 1}, {2}}},
        {"three apart", {-1, -1, -1}, {{0}, {1}, {2}}},
        {"two holes, listed first", {2, 2, -1}, {{2, 0, 1}}},
        {"island with a hole of its own", {-1, 0, 1, 2}, {{0, 1}, {2, 3}}},
        {"none", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LaserPathGenerator::groupsFromParents(c.parents), c.groups) << c.name;
}

TEST(LaserOutlineGroups, RejectsParentsThatCannotNest)
{
    // A cycle would walk up the parents for ever.
    EXPECT_THROW(LaserPathGenerator::groupsFromParents({1, 0}), GcodeError);
    // Outlines 2 and 3 contain each other; the sound pair in front must not hide that.
    EXPECT_THROW(LaserPathGenerator::groupsFromParents({-1, 0, 3, 2}), GcodeError);
    // Index 5 is out of range for two outlines, and below, -2 is refused because -1 is the only
    // negative value that is allowed.
    EXPECT_THROW(LaserPathGenerator::groupsFromParents({-1, 5}), GcodeError);
    EXPECT_THROW(LaserPathGenerator::groupsFromParents({-2}), GcodeError);
}

TEST(LaserOutlineGroups, OrderedGreedilyFromTheFirst)
{
    struct Outline
    {
        int id;
        glm::vec3 first, last;
    };
    // Outline 0 stays first. From x = 0 the nearest start is outline 2 at 10, which ends at 50;
    // from there outline 3 at 60 is closer than outline 1 at 100, which comes last.
    std::vector<Outline> outlines{{0, {0, 0, 0}, {0, 0, 0}},
                                  {1, {100, 0, 0}, {100, 0, 0}},
                                  {2, {10, 0, 0}, {50, 0, 0}},
                                  {3, {60, 0, 0}, {60, 0, 0}}};
    // Line mode: from each outline's last vertex to the nearest first vertex.
    LaserPathGenerator::orderGreedily(
        outlines, [](const Outline &o) { return o.last; },
        [](const Outline &o) { return o.first; });
    std::vector<int> ids;
    for (const Outline &o : outlines)
        ids.push_back(o.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 2, 3, 1}));

    std::vector<Outline> two{{0, {0, 0, 0}, {0, 0, 0}}, {1, {100, 0, 0}, {100, 0, 0}}};
    LaserPathGenerator::orderGreedily(
        two, [](const Outline &o) { return o.last; }, [](const Outline &o) { return o.first; });
    EXPECT_EQ(two[1].id, 1);
}

// A closed square as a line mesh's positions: one pair per segment.
std::vector<glm::vec3> laserSquare(float x0, float y0, float x1, float y1)
{
    const glm::vec3 c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    std::vector<glm::vec3> positions;
    for (int k = 0; k < 4; ++k) {
        positions.push_back(c[k]);
        // The modulo closes the square: the fourth pair runs from corner 3 back to corner 0, which
        // makes 8 positions in all.
        positions.push_back(c[(k + 1) % 4]);
    }
    return positions;
}

toolpath::LaserOutline laserOutline(const std::vector<glm::vec3> &positions,
                                 const glm::mat4 &world = glm::mat4(1.0f), std::int32_t kind = 2)
{
    toolpath::LaserOutline outline;
    outline.positions = positions;
    outline.worldMatrix = world;
    outline.kind = kind;
    // The positions stay in local coordinates while the box is built from the transformed points,
    // so box and matrix describe the same place.
    for (const glm::vec3 &p : positions)
        outline.worldBox.expandByPoint(glm::vec3(world * glm::vec4(p, 1.0f)));
    return outline;
}

TEST(LaserOutlineNesting, NestedSquaresGroupIntoARingAndAnIsland)
{
    const auto outer = laserSquare(0, 0, 10, 10);
    const auto middle = laserSquare(2, 2, 8, 8);
    const auto inner = laserSquare(4, 4, 6, 6);
    const std::vector<std::int32_t> parents = LaserPathGenerator::findOutlineParents(
        {laserOutline(outer), laserOutline(middle), laserOutline(inner)});
    // The inner square lies within both others, but its parent is the closest one around it, the
    // middle square.
    EXPECT_EQ(parents, (std::vector<std::int32_t>{-1, 0, 1}));
    EXPECT_EQ(LaserPathGenerator::groupOutlines(
                  {laserOutline(outer), laserOutline(middle), laserOutline(inner)}),
              (std::vector<std::vector<std::size_t>>{{0, 1}, {2}}));
}

TEST(LaserOutlineNesting, WorldMatrixAndKindDecide)
{
    const auto outer = laserSquare(0, 0, 10, 10);
    const auto inner = laserSquare(3, 3, 7, 7);
    // Moves the inner square to x 53 to 57, well clear of the outer one, although its local
    // coordinates would still lie inside.
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(50, 0, 0));
    EXPECT_EQ(
        LaserPathGenerator::findOutlineParents({laserOutline(outer), laserOutline(inner, away)}),
        (std::vector<std::int32_t>{-1, -1}));
    // Only line meshes nest.
    EXPECT_EQ(LaserPathGenerator::findOutlineParents(
                  {laserOutline(outer, glm::mat4(1.0f), 1), laserOutline(inner)}),
              (std::vector<std::int32_t>{-1, -1}));
}

// The rectangles share the area x 5 to 10, y 0 to 3, and their edges cross at (5, 0) and (10, 3),
// so neither can be the other's parent. The error has its own type, apart from the GcodeError for
// a bad parent list.
TEST(LaserOutlineNesting, CrossingOutlinesLeaveTheRunWithoutGroups)
{
    const auto a = laserSquare(0, 0, 10, 5);
    const auto b = laserSquare(5, -2, 15, 3);
    EXPECT_THROW(LaserPathGenerator::groupOutlines({laserOutline(a), laserOutline(b)}),
                 toolpath::OutlinesCrossError);
}

} // namespace
