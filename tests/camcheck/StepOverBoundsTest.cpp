// Step-overs past the tool's width on the operations that are not plain 2D fills: the V-carve's
// clearing tool on a drawn circle, exported and read back, its floor checked with
// Boost.Geometry against the drawing; the 3D pocket and the reliefs refused on the job before
// they run, with the same reason as the fills.

#include "ClearingRoad.h"
#include "ReliefCheck.h"

#include "../preview/ReliefScene.h"
#include "../workarea/ExportOnJob.h"

#include <cam/PassRules.h>
#include <project/PathType.h>
#include <project/Tool.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/VCarvePath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <workarea/OperationAnswers.h>
#include <workarea/OperationRequests.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace camcheck {
namespace {

using controllertest::flatTool;

constexpr double kCircleRadius = 10.0;
constexpr double kFlatDepth = 1.0; // the carving's floor, which the clearing mill clears
constexpr double kMill = 3.0;      // its diameter
constexpr double kTip = 0.4;       // of the 90 degree V-bit
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

std::int32_t stepOverRefused()
{
    return OperationAnswers::kValueRefusedBase - std::int32_t(cam::RequestValue::StepOver);
}

struct Step
{
    const char *name;
    double stepOver; // percent of the tool
    bool refused;
};

void PrintTo(const Step &s, std::ostream *os)
{
    *os << s.name;
}

const Step kSteps[] = {
    {"JustInside", 99.0, false},
    {"AtTheTool", 100.0, false},
    {"JustPast", 100.5, true},
    {"HalfPast", 150.0, true},
    {"None", 0.0, true},
    {"NotANumber", kNoNumber, true},
};

class CarveClearingStep : public ClearingCheck, public ::testing::WithParamInterface<Step>
{
};

// The number (from 1) of the first line that names tool `number` as a word of its own: not
// T40 for T4, nor T4 inside a comment's word; -1 without one.
int toolChangeLine(const std::function<std::string(std::size_t)> &line, std::size_t lineCount,
                   int number)
{
    const std::string word = "T" + std::to_string(number);
    for (std::size_t n = 1; n <= lineCount; ++n) {
        const std::string text = line(n);
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            const bool starts = at == 0 || text[at - 1] == ' ';
            if (starts &&
                (end == text.size() || !std::isdigit(static_cast<unsigned char>(text[end]))))
                return int(n);
        }
    }
    return -1;
}

TEST(ToolChangeLine, FindsTheToolAsAWordOfItsOwn)
{
    const struct
    {
        std::vector<std::string> lines;
        int found;
    } cases[] = {
        {{"G21", "T40 M6", "T4 M6"}, 3},
        {{"(T4 drill)", "M6T4", "T4"}, 3},
        {{"G0 T4", "T4 M6"}, 1},
        {{"T41", "T400"}, -1},
        {{}, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toolChangeLine([&c](std::size_t n) { return c.lines[n - 1]; }, c.lines.size(), 4),
                  c.found)
            << c.lines.size() << " lines";
}

// The cutting moves of the program from its change to tool `number` on.
Program fromToolChange(const Program &program, int number)
{
    Program out;
    const int from = toolChangeLine([&program](std::size_t n) { return program.line(n); },
                                    program.lineCount(), number);
    for (const Program::Cut &m : program.moves)
        if (from > 0 && m.line > from)
            out.moves.push_back(m);
    return out;
}

TEST_P(CarveClearingStep, RefusesRingsPastTheMillAndClearsTheFloorUpToIt)
{
    const Step &s = GetParam();
    const QByteArray dxf = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n" +
                           QByteArray::number(kCircleRadius, 'g', 17) + "\n0\nENDSEC\n0\nEOF\n";
    const QString path = writeDrawing(dxf);
    const Drawing drawing = readDrawing(path.toStdString());
    ASSERT_EQ(drawing.circles.size(), 1u);
    std::vector<std::string> uuids;
    for (Mesh *shape : importShapes(path))
        uuids.push_back(shape->id);
    ASSERT_EQ(uuids.size(), 1u);

    VCarvePath record;
    record.setPathName(QString::fromUtf8(s.name));
    record.setSelectedMeshes(uuids);
    depths(record, 3.0);
    PathDepth depth = record.depth();
    depth.setEnablelastlayer(true);
    depth.setFinishStepDown(kFlatDepth);
    record.setDepth(depth);
    std::unique_ptr<Tool> vbit = flatTool(6.0, 3, QStringLiteral("6 V 90"));
    vbit->setToolType(2);
    vbit->setAngle(90.0);
    vbit->setTipDiameter(kTip);
    record.addTool(vbit.release());
    std::unique_ptr<Tool> mill = flatTool(kMill, 4, QStringLiteral("3 Flat"));
    mill->setStepOver(s.stepOver);
    record.addTool(mill.release());
    record.setEnableClear(true);

    const std::int32_t answer = calculateOnJob(record);
    const QString reason = OperationAnswers::jobResultMessage(PathType::kVCarve, answer);
    if (s.refused) {
        EXPECT_EQ(answer, stepOverRefused()) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("100%"))) << reason.toStdString();
    } else {
        EXPECT_EQ(answer, 0) << reason.toStdString();
    }
    if (answer != 0)
        return;
    record.setPathState(1);
    const QString programPath = dir.filePath(QStringLiteral("program.nc"));
    QString error;
    ASSERT_TRUE(controllertest::exportFileOnJob({&record}, programPath, &error))
        << error.toStdString();
    QFile file(programPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Program program = readProgramByRs274(file.readAll().toStdString());
    ASSERT_TRUE(program.readerFaults.empty()) << program.readerFaults.front();
    const Program milling = fromToolChange(program, 4);
    ASSERT_FALSE(milling.moves.empty());

    // The floor lies where the cone stands deeper than it: past the depth over the wall, less
    // the tip. Kept a little inside that, the mill's discs along its floor runs must cover all
    // of it that the mill reaches.
    Drawing::Circle floorCircle = drawing.circles[0];
    floorCircle.r -= kFlatDepth + kTip / 2.0 + 0.05;
    Polygon floor;
    for (int i = 0; i <= 1440; ++i) {
        const double a = -2.0 * M_PI * i / 1440;
        floor.outer().emplace_back(floorCircle.x + floorCircle.r * std::cos(a),
                                   floorCircle.y + floorCircle.r * std::sin(a));
    }
    const Region uncovered = uncoveredReach(milling, Region{floor}, kMill / 2.0, -kFlatDepth);
    std::printf("[camcheck] %s: %zu milling moves, %.4f mm2 of the floor left\n", s.name,
                milling.moves.size(), boost::geometry::area(uncovered));
    EXPECT_LT(bgref::widestPiece(uncovered), kTolerance)
        << boost::geometry::area(uncovered) << " mm2 of the floor left:"
        << bgref::piecesWhere(uncovered, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(StepOver, CarveClearingStep, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step> &param) {
                             return std::string(param.param.name);
                         });

// A plate 4 mm under the stock top with a block standing on it to the top at its left: past
// the block the plate's top is open floor for rows of any direction.
Mesh *plateAndBlock()
{
    std::vector<glm::vec3> soup = relieftest::boxTriangles({0, 0, -5}, {22, 14, -4});
    const std::vector<glm::vec3> block = relieftest::boxTriangles({2, 4, -4}, {8, 10, 0});
    soup.insert(soup.end(), block.begin(), block.end());
    return relieftest::soupModel(soup);
}

enum class Machining
{
    Relief,
    Pocket,
};

struct Pass3D
{
    const char *name;
    Machining machining;
    CutterKind cutter;
    double stepOver; // percent of the tool
    bool refused;
    double finishingDiameter = 0.0; // a wider finishing tool after the first, or none
};

void PrintTo(const Pass3D &c, std::ostream *os)
{
    *os << c.name;
}

const Pass3D kPasses3D[] = {
    {"ReliefBallJustInside", Machining::Relief, CutterKind::Ball, 99.0, false},
    {"ReliefBallAtTheTool", Machining::Relief, CutterKind::Ball, 100.0, false},
    {"ReliefBallJustPast", Machining::Relief, CutterKind::Ball, 100.5, true},
    {"ReliefBallHalfPast", Machining::Relief, CutterKind::Ball, 150.0, true},
    {"ReliefFlatHalfPast", Machining::Relief, CutterKind::Flat, 150.0, true},
    {"ReliefBallNone", Machining::Relief, CutterKind::Ball, 0.0, true},
    {"ReliefBallNotANumber", Machining::Relief, CutterKind::Ball, kNoNumber, true},
    {"PocketFlatJustInside", Machining::Pocket, CutterKind::Flat, 99.0, false},
    {"PocketFlatAtTheTool", Machining::Pocket, CutterKind::Flat, 100.0, false},
    {"PocketFlatJustPast", Machining::Pocket, CutterKind::Flat, 100.5, true},
    {"PocketFlatHalfPast", Machining::Pocket, CutterKind::Flat, 150.0, true},
    {"PocketFlatNone", Machining::Pocket, CutterKind::Flat, 0.0, true},
    {"PocketFlatNotANumber", Machining::Pocket, CutterKind::Flat, kNoNumber, true},
    // The operation's widest finishing tool sizes the generator's tool: the first tool's rows
    // must still stand its own width apart.
    {"PocketUnderWideFinishJustInside", Machining::Pocket, CutterKind::Flat, 90.0, false, 6.0},
    {"PocketUnderWideFinishAtTheTool", Machining::Pocket, CutterKind::Flat, 100.0, false, 6.0},
};

// The moves of the program before its change to tool `number`: all of them without one.
gcodetest::Program beforeToolChange(const gcodetest::Program &program, const std::string &text,
                                    int number)
{
    const std::vector<std::string> lines = gcodetest::splitLines(text);
    const int change =
        toolChangeLine([&lines](std::size_t n) { return lines[n - 1]; }, lines.size(), number);
    gcodetest::Program out;
    for (const gcodetest::Move &m : program.moves)
        if (change < 0 || m.line < change)
            out.moves.push_back(m);
    return out;
}

class StepOver3D : public ReliefCheck, public ::testing::WithParamInterface<Pass3D>
{
};

// What the exported program leaves on the open plate, against what the tool could reach there
// by brute force over the part's triangles: within a step a tool wide the tool touches every
// point, and leaves at most its radius of scallop above the lowest it could go.
TEST_P(StepOver3D, RefusesPassesPastTheToolAndReachesTheFloorUpToIt)
{
    const Pass3D &c = GetParam();
    Mesh *part = placePart(plateAndBlock(), 1.0f);
    ASSERT_NE(part, nullptr);
    const std::vector<float> triangles = worldTriangles(part);
    std::unique_ptr<Tool> tool = cutterTool(c.cutter);
    tool->setStepOver(c.stepOver);
    const droporacle::Tool shape = oracleToolOf(*tool);
    std::unique_ptr<Paths> record;
    int pathType = PathType::kRelief3D;
    if (c.machining == Machining::Relief) {
        record = reliefOf(part, std::move(tool), true, c.name);
    } else {
        pathType = PathType::kPocket3D;
        auto pocket = std::make_unique<Pocket3DPath>();
        pocket->setPathName(QString::fromUtf8(c.name));
        pocket->setSelectedMeshes({part->id});
        depths(*pocket, 5.0);
        pocket->setPocketStrategy(1); // rows, so the step lies between them everywhere
        tool->setStepDown(2.0);
        pocket->addTool(tool.release());
        if (c.finishingDiameter > 0.0) {
            std::unique_ptr<Tool> finish =
                flatTool(c.finishingDiameter, 2, QStringLiteral("wide finish"));
            finish->setStepOver(c.stepOver);
            finish->setStepDown(2.0);
            pocket->addTool(finish.release());
            pocket->setFinishing({false, true});
        }
        record = std::move(pocket);
    }
    const std::int32_t answer = calculateOnJob(*record);
    const QString reason = OperationAnswers::jobResultMessage(pathType, answer);
    if (c.refused) {
        EXPECT_EQ(answer, stepOverRefused()) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QStringLiteral("100%"))) << reason.toStdString();
        // The builder itself refuses, so no other caller can run such passes.
        const OperationRequests &builder = DesignAreaController::instance()->requests();
        std::vector<toolpath::PathGenParams> built;
        EXPECT_EQ(c.machining == Machining::Relief
                      ? builder.relief3DRequests(static_cast<Relief3DPath &>(*record), built)
                      : builder.pocket3DRequests(static_cast<Pocket3DPath &>(*record), built),
                  stepOverRefused());
        EXPECT_TRUE(built.empty());
    } else {
        EXPECT_EQ(answer, 0) << reason.toStdString();
    }
    if (answer != 0)
        return;
    const std::string text = exportProgram(*record);
    ASSERT_FALSE(text.empty());
    const gcodetest::Program whole = gcodetest::interpret(text, glm::dvec3(0, 0, 15));
    ASSERT_TRUE(whole.faults.empty()) << whole.faults.front();
    // The first tool's own passes: what follows it cannot hide a band it left.
    const gcodetest::Program program = beforeToolChange(whole, text, 2);
    ASSERT_FALSE(program.moves.empty());

    // The plate right of the block, off its edges by more than the tool.
    Box3 open;
    open.min = glm::vec3(10.0f, 2.5f, -5.0f);
    open.max = glm::vec3(19.5f, 11.5f, 0.0f);
    SweptHeights left(open, 0.1, glm::dvec2(1e9, 1e9));
    left.sweep(program, shape);
    const droporacle::DropCutter oracle(triangles, 0.5);
    double most = 0.0;
    glm::dvec2 where(0.0);
    for (int r = 0; r < left.rows; ++r)
        for (int k = 0; k < left.columns; ++k) {
            const glm::dvec2 q = left.point(k, r);
            const double lowest = oracle.drop(shape, q.x, q.y).value_or(-5.0);
            if (left.at(k, r) - lowest > most) {
                most = left.at(k, r) - lowest;
                where = q;
            }
        }
    std::printf("[camcheck3d] %s: %zu moves, up to %.4f mm left above the reach at (%.2f, %.2f)\n",
                c.name, program.moves.size(), most, where.x, where.y);
    EXPECT_LE(most, shape.radius + kReliefTolerance)
        << "a strip the tool never reached at (" << where.x << ", " << where.y << ")";
}

INSTANTIATE_TEST_SUITE_P(StepOver, StepOver3D, ::testing::ValuesIn(kPasses3D),
                         [](const ::testing::TestParamInfo<Pass3D> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace camcheck
