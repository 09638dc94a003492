// Boards made from their files the way the pages make them, and judged by the programs the work
// area writes to disk, read back by LinuxCNC's rs274: a two-sided board that does not lie in the
// middle of its stock is cut from the Bottom where the Top put its copper once the board is
// turned over; a board with a notch in its outline is analysed, pocketed within the notch and
// cut out along it; and every program is one a three-axis machine's controller takes.

#include "BoardProgramsFixture.h"

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>

namespace controllertest {
namespace {

namespace bg = boost::geometry;
using fenrik::test::bgref::Point;
using fenrik::test::bgref::Polygon;

// Where the isolation around a square pad of half size h runs, measured from the cuts that
// hug it (nearer to its square than reach): the centre of their box. Empty when none does.
std::optional<glm::dvec2> padCentre(const std::vector<glm::dvec2> &cuts, const glm::dvec2 &near,
                                    double h, double reach, double *closest)
{
    glm::dvec2 low(1e9), high(-1e9);
    bool any = false;
    *closest = 1e9;
    for (const glm::dvec2 &p : cuts) {
        const double dx = std::max(std::fabs(p.x - near.x) - h, 0.0);
        const double dy = std::max(std::fabs(p.y - near.y) - h, 0.0);
        const double d = std::hypot(dx, dy);
        *closest = std::min(*closest, d);
        if (d > reach)
            continue;
        low = glm::min(low, p);
        high = glm::max(high, p);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return (low + high) * 0.5;
}

// The L of a board with its notch, as a Boost.Geometry polygon.
Polygon polygonOf(const std::vector<glm::dvec2> &corners)
{
    Polygon polygon;
    for (const glm::dvec2 &c : corners)
        polygon.outer().emplace_back(c.x, c.y);
    polygon.outer().emplace_back(corners.front().x, corners.front().y);
    bg::correct(polygon);
    return polygon;
}

// A two-sided 30 x 20 mm board lying on the stock at x 0 to 30 of its Top frame, off the
// stock's middle: the Top copper's pads at (12, 9) and (24, 14), the Bottom's at (12, 9) and
// (6, 14), a 0.8 mm hole at (12, 9). Turned over about the stock's middle, the Bottom program's
// zero comes onto the Top's, so a point at x of the Top program is at (Bottom origin - Top
// origin) - x of the Bottom's. Each cut is measured in the written programs: before, every
// Bottom cut, the hole and the outline were mirrored about the board's own middle and landed
// 70 mm off here (30 mm with the frames at the stock's middle: G0 X18.03 for the hole's -12).
TEST_F(PcbBoardPrograms, AnOffCentreTwoSidedBoardIsCutFromTheBottomWhereTheTopPutIt)
{
    const QString top = write("off-F_Cu.gbr", padsGerber({{12, 9}, {24, 14}}));
    const QString bottom = write("off-B_Cu.gbr", padsGerber({{12, 9}, {6, 14}}));
    const QString edge =
        write("off-Edge_Cuts.gbr", edgeGerber({{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    const QString holes = write("off-PTH.drl", holesExcellon({{12, 9}}));
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({top, bottom, edge, holes}));
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    planBoard();
    const std::vector<Program> programs = generateAndExport();
    ASSERT_EQ(programs.size(), 4u);
    for (const Program &p : programs)
        expectMachineTakes(p);
    if (HasFailure())
        return;
    const double turned = frameX(1) - frameX(0);
    EXPECT_NEAR(turned, 100.0, 1e-3) << "the Bottom frame is the Top's turned over the stock";
    const auto flip = [turned](const glm::dvec2 &p) { return glm::dvec2(turned - p.x, p.y); };
    const double r = 0.25; // the isolation mill's radius
    const auto expectPads = [&](const Program *copper, const std::vector<glm::dvec2> &pads) {
        ASSERT_TRUE(copper);
        SCOPED_TRACE(copper->name.toStdString());
        const std::vector<glm::dvec2> cuts = deepestCuts(copper->reading);
        for (const glm::dvec2 &pad : pads) {
            double closest = 0.0;
            const std::optional<glm::dvec2> at = padCentre(cuts, pad, 1.5, r + 0.05, &closest);
            ASSERT_TRUE(at) << "nothing isolates the pad expected at " << pad.x << ", " << pad.y;
            EXPECT_NEAR(at->x, pad.x, 0.02);
            EXPECT_NEAR(at->y, pad.y, 0.02);
            EXPECT_GT(closest, r - 0.02) << "the pad at " << pad.x << " is cut into";
        }
    };
    const Program *topCopper = programOf(programs, 1, PathType::kPocket2D);
    const Program *bottomCopper = programOf(programs, 2, PathType::kPocket2D);
    expectPads(topCopper, {{12, 9}, {24, 14}});
    expectPads(bottomCopper, {flip({12, 9}), flip({6, 14})});

    // The hole is drilled (or milled) from the Bottom where the Top pad around it stands.
    const Program *hole = nullptr;
    for (const Program &p : programs)
        if (p.side == 2 &&
            (p.type == PathType::kDrill2D || (p.type == PathType::kPocket2D && &p != bottomCopper)))
            hole = &p;
    ASSERT_TRUE(hole);
    glm::dvec2 low(1e9), high(-1e9);
    for (const glm::dvec2 &p : deepestCuts(hole->reading)) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    double closest = 0.0;
    const std::optional<glm::dvec2> topPad =
        padCentre(deepestCuts(topCopper->reading), {12, 9}, 1.5, r + 0.05, &closest);
    ASSERT_TRUE(topPad);
    const glm::dvec2 drilled = (low + high) * 0.5;
    EXPECT_NEAR(drilled.x, flip(*topPad).x, 0.02) << "the hole is off its Top pad";
    EXPECT_NEAR(drilled.y, flip(*topPad).y, 0.02);
    EXPECT_NEAR(drilled.x, turned - 12.0, 0.02);

    // The board is cut out from the Bottom around the turned-over board: 1 mm wider than it.
    const Program *outline = programOf(programs, 2, PathType::kContour2D);
    ASSERT_TRUE(outline);
    low = glm::dvec2(1e9);
    high = glm::dvec2(-1e9);
    for (const glm::dvec2 &p : deepestCuts(outline->reading)) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    EXPECT_NEAR((low.x + high.x) / 2, turned - 15.0, 0.02);
    EXPECT_NEAR((low.y + high.y) / 2, 10.0, 0.02);
    EXPECT_NEAR(high.x - low.x, 31.0, 0.05);
    EXPECT_NEAR(high.y - low.y, 21.0, 0.05);
}

// A 50 x 40 mm board with a 15 x 15 mm notch out of a corner, its edge drawn 0.2 mm wide: its
// copper is analysed against that outline, pocketed within it (none of the cuts in the notch)
// and the board cut out along the notch. The round ends of the edge's strokes turn the line's
// inner side round at the notch's corner in chords shorter than the contour reader's weld;
// it dropped them one by one, found the loop open, and the analysis had no outline ("No valid
// PCB outline is available") and gave the copper no tool. A rectangle's inner side has no
// such chords, so only concave boards failed.
TEST_F(PcbBoardPrograms, ANotchedBoardIsAnalysedPocketedWithinItAndCutAlongTheNotch)
{
    const std::vector<glm::dvec2> board{{0, 0}, {50, 0}, {50, 25}, {35, 25}, {35, 40}, {0, 40}};
    const QString top = write("notch-F_Cu.gbr", padsGerber({{10, 10}, {42, 12}, {12, 32}}));
    const QString edge = write("notch-Edge_Cuts.gbr", edgeGerber(board, "0.2"));
    const QString holes = write("notch-PTH.drl", holesExcellon({{10, 10}}));
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({top, edge, holes}));
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::SingleTop);

    // The Top page's copper card analyses the copper within the board's edge and keeps the
    // tools it recommends.
    PCBStrategyWidget page{*ProjectManager::instance()};
    page.setDesignArea(controller);
    page.configure(static_cast<int>(project.pcbProject.boardMode), 1);
    QList<bool> finished;
    QObject::connect(&page, &PCBStrategyWidget::sigCopperAnalysisFinished,
                     [&finished](bool stored) { finished << stored; });
    page.show();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !finished.isEmpty(); }, 60000))
        << "the page ran no analysis: " << page.copperNote().toStdString();
    EXPECT_EQ(finished, QList<bool>{true}) << page.copperNote().toStdString();
    const PcbLayerStrategy *copperStrategy =
        pcbFindLayerStrategy(project.pcbProject, 1, PcbLayerType::Copper);
    ASSERT_TRUE(copperStrategy);
    EXPECT_TRUE(pcbCopperToolIds(*copperStrategy).contains("E-1"))
        << pcbCopperToolIds(*copperStrategy).join(' ').toStdString() << ": "
        << page.copperNote().toStdString();
    page.hide();

    planBoard();
    const std::vector<Program> programs = generateAndExport();
    ASSERT_GE(programs.size(), 3u);
    for (const Program &p : programs)
        expectMachineTakes(p);
    if (HasFailure())
        return;
    const Polygon l = polygonOf(board);
    fenrik::test::bgref::Line edgeLine;
    for (std::size_t i = 0; i <= board.size(); ++i)
        edgeLine.emplace_back(board[i % board.size()].x, board[i % board.size()].y);
    const Program *copper = programOf(programs, 1, PathType::kPocket2D);
    ASSERT_TRUE(copper);
    // Each tool's half cut at the copper's depth: the 1 mm corn bit clears the open areas, the
    // engraving bit what it leaves. The pocket is bounded by the outer side of the drawn edge
    // (the board is cut out along its middle, 0.1 mm inside): no tool reaches past that side,
    // to the tolerance the pocket is held to on a rectangle (its passes run that near it).
    const std::map<int, double> radius{{21, 0.5},
                                       {30, (0.1 + 2 * 0.05 * std::tan(10.0 * M_PI / 180.0)) / 2}};
    std::size_t inRight = 0, inTop = 0;
    double lowest = 1e9;
    for (const auto &m : copper->reading.moves)
        if (m.kind != gcodetest::rs274::Kind::Traverse)
            lowest = std::min(lowest, m.to.z);
    for (const auto &m : copper->reading.moves) {
        if (m.kind == gcodetest::rs274::Kind::Traverse || m.to.z > lowest + 0.01)
            continue;
        ASSERT_TRUE(radius.count(m.tool)) << "tool " << m.tool;
        const glm::dvec2 p(m.to.x, m.to.y);
        const Point at(p.x, p.y);
        // Inside the board positive, outside negative.
        const double inside = (bg::within(at, l) ? 1.0 : -1.0) * bg::distance(at, edgeLine);
        ASSERT_GT(inside, radius.at(m.tool) - 0.1 - 0.06)
            << "tool " << m.tool << " cuts past the edge at " << p.x << ", " << p.y;
        inRight += p.x > 36.0 && p.y < 24.0 ? 1 : 0;
        inTop += p.y > 26.0 && p.x < 34.0 ? 1 : 0;
    }
    EXPECT_GT(inRight, 0u) << "the leg beside the notch is not cleared";
    EXPECT_GT(inTop, 0u) << "the leg above is not cleared";

    // Cut out from the outside, 0.5 mm off the edge all round and into the notch's corner.
    const Program *outline = programOf(programs, 1, PathType::kContour2D);
    ASSERT_TRUE(outline);
    double nearCorner = 1e9;
    for (const glm::dvec2 &p : deepestCuts(outline->reading)) {
        const Point at(p.x, p.y);
        EXPECT_FALSE(bg::within(at, l)) << p.x << ", " << p.y;
        EXPECT_NEAR(bg::distance(at, edgeLine), 0.5, 0.03) << p.x << ", " << p.y;
        nearCorner = std::min(nearCorner, std::hypot(p.x - 35.5, p.y - 25.5));
    }
    EXPECT_LT(nearCorner, 0.05) << "the outline is not cut into the notch";
}

// A board saved by the version whose operations kept the defaults' rotary angle 0, reopened into
// the work area and calculated again: its programs hold no G92.4 either, and rs274 takes them.
TEST_F(PcbBoardPrograms, ABoardSavedWithARotaryAngleReopensToProgramsTheMachineTakes)
{
    const QString top = write("saved-F_Cu.gbr", padsGerber({{10, 10}, {20, 10}}));
    const QString edge =
        write("saved-Edge_Cuts.gbr", edgeGerber({{0, 0}, {30, 0}, {30, 20}, {0, 20}}));
    const QString holes = write("saved-PTH.drl", holesExcellon({{10, 10}}));
    ASSERT_TRUE(workflow->importFiles({top, edge, holes}));
    planBoard();
    ASSERT_FALSE(generateAndExport().empty());
    int records = 0;
    for (const auto &entry : manager->projectData().designItems)
        if (entry.second)
            for (Paths *record : entry.second->getPathList()) {
                record->setPathAngle(0.0);
                ++records;
            }
    ASSERT_GE(records, 3);
    CutterPathDesignArea area(1.0);
    const auto closed = qScopeGuard([&area] { area.closeProject(); });
    manager->setSceneStore(controller);
    const auto noStore = qScopeGuard([this] { manager->setSceneStore(nullptr); });
    const QString saved = dir.filePath(QStringLiteral("earlier.fks"));
    QString error;
    ASSERT_TRUE(manager->saveProjectFile(saved, error)) << error.toStdString();
    controller->resetScene();
    manager->clearProject();
    ASSERT_TRUE(manager->openProjectFile(saved, error)) << error.toStdString();
    scene = controller->scene();
    area.rebuildFromProject();
    // The operations are made again one after another, with the events after it.
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !area.isGenerating(); }, 600000));
    const std::vector<Program> programs = exportSides(true);
    EXPECT_EQ(int(programs.size()), records);
    for (const Program &p : programs)
        expectMachineTakes(p);
}

// A two-sided board without an edge file, its edge an L the user picked on the Top as the
// board's outline: cut out from the Bottom, 0.5 mm off the L the board turned over brings under
// the tool. The Bottom layers lie where they were drawn, yet the picked contour was turned over
// about its own middle on its way to the Bottom: the L was cut pointing the wrong way, 18 mm off.
TEST_F(PcbBoardPrograms, APickedLOutlineIsCutFromTheBottomWhereTheBoardTurnedOverHasIt)
{
    const std::vector<glm::dvec2> board{{0, 0}, {40, 0}, {40, 12}, {14, 12}, {14, 30}, {0, 30}};
    // Pads through the board on both sides: the sides' contents match, as they are lined up by.
    const QString top = write("picked-F_Cu.gbr", padsGerber({{6, 6}, {34, 6}, {6, 24}}));
    const QString bottom = write("picked-B_Cu.gbr", padsGerber({{6, 6}, {34, 6}, {6, 24}}));
    ProjectData &project = manager->projectData();
    ASSERT_TRUE(workflow->importFiles({top, bottom}));
    std::vector<glm::vec2> corners;
    for (const glm::dvec2 &c : board)
        corners.emplace_back(float(c.x), float(c.y));
    Mesh *picked = addOutline(corners);
    ASSERT_TRUE(picked);
    fenrik::test::addBoardLayer(PcbSourceSide::Top, {picked->id}, 9001, PcbLayerType::Silkscreen);
    project.pcbProject.refreshBoardMode();
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    PcbOutlineFallback fallback;
    fallback.fallbackId = QStringLiteral("picked-l");
    fallback.side = fallback.executionSide = PcbSide::Top;
    fallback.enabled = fallback.machiningEnabled = true;
    fallback.contourMode = PcbContourMode::SingleLine;
    fallback.independentLayerState = QStringLiteral("Manual");
    fallback.toolId = QStringLiteral("corn-1.0");
    PcbGraphicsReference reference;
    reference.meshUuids << QString::fromStdString(picked->id);
    reference.referenceState = PcbReferenceState::Valid;
    fallback.objectReferences << reference;
    project.pcbProject.outlineFallbacks << fallback;
    planBoard();
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        if (s.layerType == PcbLayerType::Silkscreen)
            s.machiningEnabled = false;
    const std::vector<Program> programs = generateAndExport();
    for (const Program &p : programs)
        expectMachineTakes(p);
    const Program *outline = programOf(programs, 2, PathType::kContour2D);
    ASSERT_TRUE(outline);
    const double turned = frameX(1) - frameX(0);
    std::vector<glm::dvec2> flipped;
    for (const glm::dvec2 &c : board)
        flipped.emplace_back(turned - c.x, c.y);
    fenrik::test::bgref::Line edgeLine;
    for (std::size_t i = 0; i <= flipped.size(); ++i)
        edgeLine.emplace_back(flipped[i % flipped.size()].x, flipped[i % flipped.size()].y);
    double worst = 0.0;
    for (const glm::dvec2 &p : deepestCuts(outline->reading))
        worst = std::max(worst, std::fabs(bg::distance(Point(p.x, p.y), edgeLine) - 0.5));
    EXPECT_LT(worst, 0.03) << "the Bottom cuts another outline than the turned-over L";
}

} // namespace
} // namespace controllertest
