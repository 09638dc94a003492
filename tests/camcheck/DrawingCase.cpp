/*
 * Runs a case the way the application does and judges the result by geometry. recordOf builds the
 * operation with its tool, exportedProgram selects the imported shapes, calculates, exports and
 * reads the file back, and cutsOnlyWhereItMay turns the drawing into allowed and forbidden regions
 * and holds the program against them. The depths and tool sizes set in recordOf are relied on
 * again when the cutter and the expected depth are worked out, so both ends must change together.
 * The arc fitting switch and the stock size live in shared project data, not in the record.
 */
#include "DrawingCase.h"

#include "SweptCheck.h"
#include "../workarea/ExportOnJob.h"

#include <project/ProjectManager.h>
#include <project/StockInfo.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace camcheck {

using controllertest::flatTool;

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of its raw
// bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// The second argument is a distance for type 1 and an angle for other types, so its meaning
// changes with the first.
PathRamping ramp(int type, double distanceOrAngle)
{
    PathRamping r;
    r.setUseRamping(true);
    r.setRampingType(type);
    if (type == 1)
        r.setRampingdistance(distanceOrAngle);
    else
        r.setAngle(distanceOrAngle);
    return r;
}

// The angle is the full one between the flanks: 90 gives a half angle of 45. Both are stored and
// have to agree. The tip diameter of zero makes the bit sharp, which cutsOnlyWhereItMay reads back
// as a tip radius of 0.
std::unique_ptr<Tool> vBit(double angle, int number)
{
    std::unique_ptr<Tool> tool = flatTool(6.0, number, QStringLiteral("V-bit"));
    tool->setToolType(2);
    tool->setAngle(angle);
    tool->setHalfAngle(angle / 2.0);
    tool->setTipDiameter(0.0);
    return tool;
}

namespace {

// The case's end mill: flat, or a bull nose where it has a corner radius.
std::unique_ptr<Tool> endMill(const Case &c)
{
    if (c.corner <= 0.0)
        return flatTool(c.tool, 1, QStringLiteral("Flat"));
    std::unique_ptr<Tool> tool = flatTool(c.tool, 1, QStringLiteral("Bull nose"));
    tool->setToolType(4);
    tool->setCornerRadius(c.corner);
    return tool;
}

} // namespace

// Each tool is released into the record, so no unique_ptr here deletes it afterwards. Chamfer and
// V-carve ignore the case's depth and use fixed ones, which cutsOnlyWhereItMay repeats as its
// expected depth.
std::unique_ptr<Paths> recordOf(const Case &c)
{
    const double depth = c.depth;
    switch (c.kind) {
    case Kind::Pocket: {
        auto r = std::make_unique<Pocket2DPath>();
        depths(*r, depth);
        r->addTool(endMill(c).release());
        return r;
    }
    case Kind::ContourInside:
    case Kind::ContourOutside:
    case Kind::ContourOn: {
        auto r = std::make_unique<Contour2DPath>();
        depths(*r, depth);
        // Position codes: 0 cuts outside the outline, 1 inside, 2 on the line itself.
        r->setContourPosition(c.kind == Kind::ContourOutside  ? 0
                              : c.kind == Kind::ContourInside ? 1
                                                              : 2);
        r->addTool(endMill(c).release());
        return r;
    }
    case Kind::Drill: {
        auto r = std::make_unique<Drill2DPath>();
        depths(*r, depth);
        r->addTool(flatTool(1.5, 2, QStringLiteral("1.5 Drill")).release());
        return r;
    }
    case Kind::Chamfer: {
        auto r = std::make_unique<Chamfer2DPath>();
        depths(*r, 1.0);
        r->addTool(vBit(90.0, 3).release());
        return r;
    }
    case Kind::Thread: {
        auto r = std::make_unique<Thread2DPath>();
        depths(*r, depth);
        std::unique_ptr<Tool> mill = flatTool(4.0, 6, QStringLiteral("M6 mill"));
        mill->setAngle(60.0);
        mill->setHalfAngle(30.0);
        mill->setThreadSpecification(6.0);
        mill->setPitch(kPitch);
        mill->setDrillDiameter(5.0);
        r->addTool(mill.release());
        r->inSide = true;
        return r;
    }
    case Kind::VCarve: {
        auto r = std::make_unique<VToolPath>();
        depths(*r, kVCarveDepth);
        std::unique_ptr<Tool> bit = vBit(60.0, 4);
        bit->setStepDown(kVCarveDepth);    // one layer: a sharp bit clears no flat floor
        bit->setFluteLength(kVCarveDepth); // long enough for the widest shape's middle
        r->addTool(bit.release());
        return r;
    }
    }
    // Reached only when the kind matches none of the cases above.
    return nullptr;
}

// The cast is unchecked, so this may be used only on the record of a Kind::Pocket case; the same
// holds for pocketOffset.
void pocketParallel(Paths &r)
{
    static_cast<Pocket2DPath &>(r).setPocketStrategy(1);
}
void pocketOffset(Paths &r)
{
    static_cast<Pocket2DPath &>(r).setPocketStrategy(0);
}

// Holes are picked as circles: the shape's points all lie on one of the drawing's circles.
bool isDrawnCircle(const Mesh &shape, const Drawing &drawing)
{
    const std::vector<glm::vec3> &points = shape.geometry->position.values;
    for (const Drawing::Circle &k : drawing.circles) {
        // The emptiness test matters: all_of is true for no points at all, and an empty shape
        // would pass as a circle.
        const bool on =
            !points.empty() && std::all_of(points.begin(), points.end(), [&](const glm::vec3 &p) {
                // The tolerance grows with the radius but not below 0.001: a circle of radius 5
                // allows 0.005, one of radius 0.5 still 0.001.
                return std::fabs(std::hypot(p.x - k.x, p.y - k.y) - k.r) <
                       1e-3 * std::max(1.0, k.r);
            });
        if (on)
            return true;
    }
    return false;
}

// The project's stock as tall as that about the work frame's zero, where the fixture's
// coordinate node stands: its bottom lies half of it deep.
void stockDownTo(ProjectManager &manager, double bottom)
{
    StockInfo &stock = manager.projectData().stStockInfo;
    stock.length = stock.width = 1000.0;
    stock.height = 2.0 * bottom;
}

// Results come back through references because the ASSERT macros need a function returning void. A
// null drawing switches the circle filter off, so all imported shapes are taken.
void DrawingCheck::exportedProgram(const Case &c, const QString &drawingPath,
                                   const Drawing *drawing, std::unique_ptr<Paths> &record,
                                   std::int32_t &answer, Program &program)
{
    // Preset to a value that is not 0, so an early exit is not mistaken for a successful
    // calculation.
    answer = -2;
    std::vector<std::string> uuids;
    for (Mesh *shape : importShapes(drawingPath))
        if (c.rule != Rule::InCircles || !drawing || isDrawnCircle(*shape, *drawing))
            uuids.push_back(shape->id);
    ASSERT_FALSE(uuids.empty()) << drawingPath.toStdString();
    record = recordOf(c);
    if (c.kind == Kind::VCarve)
        stockDownTo(*manager, kVCarveDepth);
    record->setPathName(QString::fromUtf8(c.name));
    record->setSelectedMeshes(uuids);
    // Runs after recordOf has added the tool and before the calculation, so a case can still alter
    // the strategy or reach the tool through getTools().front().
    if (c.setUp)
        c.setUp(*record);
    // As the window's Calculate runs it: on the controller's operation job.
    answer = calculateOnJob(*record);
    // Nothing is exported for a refusal, nor for a case expected to be refused even if the job
    // answered 0; program then stays as the caller passed it.
    if (c.rule == Rule::Refused || answer != 0)
        return;
    record->setPathState(1);
    const QString path = dir.filePath("program.nc");
    QString error;
    // A reference into the shared project data, so the assignment below changes the setting the
    // export works with.
    bool &arcFitting = ProjectManager::instance()->projectData().bEnableArcFit;
    arcFitting = c.arcFitting;
    const bool exported = controllertest::exportFileOnJob({record.get()}, path, &error);
    // Switched off before the assertion, which returns on failure and would otherwise leave arc
    // fitting on for later cases.
    arcFitting = false;
    ASSERT_TRUE(exported) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    if (const char *keep = std::getenv("CAMCHECK_KEEP")) {
        QFile copy(QString::fromUtf8(keep) + QLatin1Char('/') + QString::fromUtf8(c.name) +
                   QStringLiteral(".nc"));
        // The kept copy is optional: if it cannot be opened, for instance because the directory
        // does not exist, the case goes on without it.
        if (copy.open(QIODevice::WriteOnly))
            copy.write(text.data(), qint64(text.size()));
    }
    program = readProgramByRs274(text);
}

void DrawingCheck::cutsOnlyWhereItMay(const Case &c, const QString &drawingPath,
                                      const Drawing &drawing)
{
    ASSERT_FALSE(drawing.rings.empty()) << drawingPath.toStdString();

    std::unique_ptr<Paths> record;
    std::int32_t answer = -2;
    Program program;
    exportedProgram(c, drawingPath, &drawing, record, answer, program);
    // An ASSERT failing in exportedProgram returns only from that function, so this one has to
    // stop by itself.
    if (HasFatalFailure())
        return;
    if (c.rule == Rule::Refused) {
        std::printf("[camcheck] %s: answer %d\n", c.name, int(answer));
        if (c.openFault && answer != -1)
            GTEST_SKIP() << "open fault: " << c.openFault;
        EXPECT_EQ(answer, -1) << "an outline that crosses itself bounds no region";
        return;
    }
    ASSERT_EQ(answer, 0);

    Cutter cutter;
    double expectedDepth = c.depth;
    const QList<Tool *> tools = record->getTools();
    // Reads the tool back from the record, so changes made by the case's setUp count. A 6 mm flat
    // mill gives 3 for both radii.
    cutter.radius = cutter.tipRadius = tools.front()->getDiameter() / 2.0;
    cutter.cornerRadius = c.corner;
    if (c.kind == Kind::Chamfer || c.kind == Kind::VCarve) {
        cutter.tipRadius = tools.front()->getTipDiameter() / 2.0;
        cutter.halfAngle = tools.front()->getAngle() / 2.0;
        expectedDepth = c.kind == Kind::Chamfer ? 1.0 : kVCarveDepth;
    }

    const Region fill = evenOddFill(drawing.rings);
    Region lines;
    for (const Ring &ring : drawing.rings) {
        Polygon p;
        p.outer() = ring;
        // Grown and shrunk by 0.001, the outline leaves a band 0.002 wide along the line, giving
        // the bare line an area that can be united and offset.
        Region outline = offsetRegion(Region{p}, 1e-3), inner = offsetRegion(Region{p}, -1e-3),
               band;
        bgref::difference(outline, inner, band);
        Region next;
        bgref::union_(lines, band, next);
        lines = std::move(next);
    }
    Region circles;
    for (const Drawing::Circle &k : drawing.circles) {
        Polygon p;
        // Step 720 repeats the first point and closes the ring; the negative angle runs clockwise.
        // At radius 10 the chords lie at most about 0.0001 inside the true circle.
        for (int i = 0; i <= 720; ++i) {
            const double a = -2.0 * M_PI * i / 720;
            p.outer().emplace_back(k.x + k.r * std::cos(a), k.y + k.r * std::sin(a));
        }
        Region next;
        bgref::union_(circles, p, next);
        circles = std::move(next);
    }
    // A cutter whose centre stays on a line touches material as far as its footprint at the full
    // depth, so the band is widened by that much.
    const Region nearLines = offsetRegion(lines, cutter.footprint(-expectedDepth));

    const Region *allowed = nullptr, *part = nullptr;
    // Declared outside the switch because part and the coverage argument point at them until
    // checkProgram has run.
    Region holes, reach;
    switch (c.rule) {
    case Rule::InsideFill: {
        allowed = &fill;
        // What the fill leaves inside its outer outlines: the islands.
        Region hull;
        for (const Polygon &p : fill) {
            Polygon outer;
            // Copying only the outer ring drops the holes, so hull minus fill leaves the islands.
            // A 50 mm square with a 16 mm square island gives 2500 minus 2244, the island's 256
            // mm2. Filled areas nested within an island are in fill too and so are not forbidden.
            outer.outer() = p.outer();
            Region next;
            bgref::union_(hull, outer, next);
            hull = std::move(next);
        }
        bgref::difference(hull, fill, holes);
        part = &holes;
        // Only this rule computes a reach. The second radius is the flat part under a bull nose: a
        // 6 mm mill with a 1 mm corner passes 3 and 2.
        if (c.coverage)
            reach = reachable(fill, cutter.radius, cutter.radius - cutter.cornerRadius);
        break;
    }
    // Only the part is forbidden here; allowed stays null, as an outside contour has no outer
    // bound.
    case Rule::OutsideFill:
        part = &fill;
        break;
    case Rule::NearLines:
        allowed = &nearLines;
        break;
    case Rule::InCircles:
        // An internal thread cuts its flanks beyond the drawn pilot hole, 0.5413 pitches deep.
        if (c.kind == Kind::Thread)
            circles = offsetRegion(circles, 0.5413 * kPitch);
        allowed = &circles;
        break;
    // Already returned above; listed so that the switch names this rule too.
    case Rule::Refused:
        break;
    }
    const Faults f = checkProgram(program, cutter, allowed, part, c.coverage ? &reach : nullptr,
                                  c.kind == Kind::VCarve ? kCarveTolerance : kTolerance);
    // Printed ahead of the skip and the expectations, so the figures appear for a skipped case as
    // well.
    std::printf("[camcheck] %s: %zu cutting moves, %zu into the part (%.3f mm deep), %zu outside "
                "the region (%.3f mm), %zu rapids below the top, deepest cut %.4f, uncovered "
                "%.4f mm2, tolerance %.4f, at worst %.4f mm into the part and %.4f mm out of "
                "the region (-1: a millimetre clear or none there), %d decimals\n",
                c.name, f.cuttingMoves, f.movesIntoPart, f.deepestIntoPart, f.movesOutsideRegion,
                f.deepestOutside, f.rapidsBelowTop, f.lowestZ, f.uncoveredArea, f.tolerance,
                std::max(f.worstIntoPart, -1.0), std::max(f.worstOutside, -1.0), program.decimals);
    // Skips only while the fault shows in the figures; a case whose moves keep to their regions
    // goes on to the full set of expectations.
    if (c.openFault && (f.movesIntoPart || f.movesOutsideRegion))
        GTEST_SKIP() << "open fault: " << c.openFault;
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(f.readerFaults.empty()) << f.readerFaults.front();
    EXPECT_GT(f.cuttingMoves, 0u);
    EXPECT_EQ(f.movesIntoPart, 0u)
        << "up to " << f.deepestIntoPart << " mm, first " << f.firstIntoPart << "\n"
        << f.faultLines;
    EXPECT_EQ(f.movesOutsideRegion, 0u)
        << "up to " << f.deepestOutside << " mm, first " << f.firstOutside << "\n"
        << f.faultLines;
    EXPECT_EQ(f.rapidsBelowTop, 0u) << f.firstRapid;
    // A V-carve's depth follows the width of the shape, so only the lower limit is firm: a 60
    // degree bit in a slot 1 mm wide touches both sides at 0.5 / tan(30), about 0.87 mm deep.
    if (c.kind == Kind::VCarve) {
        EXPECT_GE(f.lowestZ, -expectedDepth - 0.01);
    } else {
        EXPECT_NEAR(f.lowestZ, -expectedDepth, 0.01);
    }
    if (c.coverage) {
        EXPECT_LT(f.uncoveredArea, 0.5) << "mm2 of the reachable area left";
    }
}

} // namespace camcheck
