/*
 * Checks how the 2D strategy turns the project's scheme lists into path records. A test fills the
 * pocket, thread, drill and contour lists, calls buildPaths and compares names, types, depths,
 * tabs and tools. Records come out as pockets, threads, drillings, then contours, whatever order
 * the test filled the lists in. An empty result has two meanings: with an empty lastError there
 * was nothing to build, otherwise the run failed. The later tests install a fake tool library and
 * set machine limits to see which tool values reach the records.
 */
#include "SchemeTestSupport.h"
#include "../project/ProjectTestSupport.h"

#include <schemeui/internal/CNC2DStrategy.h>

#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Thread2DPath.h>

#include <support/QtPrinters.h>

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace cnc2d_test {

// Owns the records that buildPaths returns and deletes them when the test ends. The strategy works
// on the shared project, which the fixture member resets first because it is declared before it.
class CNC2DStrategyTest : public ::testing::Test
{
protected:
    ~CNC2DStrategyTest() override { qDeleteAll(paths); }
    CNC2DSchemeInfo &scheme() { return fixture.project().cnc2DScheme; }
    // Overwrites the list without deleting what it held, so a test that builds more than once must
    // free the earlier records itself.
    void build() { paths = strategy.buildPaths(nullptr); }
    // The index is the place in the output list, not in a scheme list; the strategy maps the
    // record back to its step and entry.
    PathOrigin originOf(int i)
    {
        PathOrigin origin;
        strategy.pathOrigin(paths.at(i), origin);
        return origin;
    }

    SchemeProjectFixture fixture;
    CNC2DStrategy strategy{*ProjectManager::instance()};
    QList<Paths *> paths;
};

Pocket2DScheme pocket(const Tool &tool, double start, double end)
{
    Pocket2DScheme entry;
    entry.lstTools = {tool};
    entry.startDepth = start;
    entry.endDepth = end;
    entry.lstSelectMashID = {"m1", "m2"};
    entry.nSelectObjCount = 2;
    return entry;
}

} // namespace cnc2d_test

using namespace cnc2d_test;

TEST(CNC2DStrategySetUp, AppliesCoordinatesImportAndFourSteps)
{
    SchemeProjectFixture fixture;
    // Both flags start opposite to the expected result, so the checks show that applyScheme sets
    // them itself.
    fixture.project().b4DType = true;
    fixture.project().bCurSchemeWidget = false;
    FakeSchemeContext context;
    CNC2DStrategy strategy{*ProjectManager::instance()};
    strategy.applyScheme(&context, {"/p/t-part.dxf"});
    EXPECT_FALSE(fixture.project().b4DType);
    EXPECT_TRUE(fixture.project().bCurSchemeWidget);
    EXPECT_EQ(context.calls, QStringList({"editCoordinate", "importModelFiles", "addSchemeStep",
                                          "addSchemeStep", "addSchemeStep", "addSchemeStep"}));
    ASSERT_EQ(context.coordinates.size(), 1u);
    EXPECT_TRUE(context.coordinates[0].showTop);
    EXPECT_FALSE(context.coordinates[0].fourAxis);
    EXPECT_EQ(context.coordinates[0].origin, 0);
    // Steps come in the order pocket, thread, drill, contour, which is also the order of the
    // records built later.
    const int types[] = {0, 9, 2, 1};
    ASSERT_EQ(context.steps.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(context.steps[i].schemeType, 0);
        EXPECT_EQ(context.steps[i].pathType, types[i]);
        EXPECT_FALSE(context.steps[i].variant);
        EXPECT_TRUE(context.steps[i].presetObjectIds.empty());
    }
    // Restoring adds the same four steps but imports no model.
    FakeSchemeContext restored;
    strategy.restoreSchemeSteps(&restored);
    EXPECT_EQ(restored.steps.size(), 4u);
    EXPECT_TRUE(restored.imported.isEmpty());
}

TEST_F(CNC2DStrategyTest, EmptySchemeGivesNoRecords)
{
    build();
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_TRUE(strategy.lastError().isEmpty());
}

// Two pockets, a thread with a drilled pilot, a milled drilling entry and a
// cut-through contour with tabs on metal, one end mill throughout.
TEST_F(CNC2DStrategyTest, FullSchemeInOrderWithNamesDepthsTabsAndOrigins)
{
    const Tool mill = namedTool("mill", "End Mill 3");
    Tool threadTool = namedTool("thr", "Thread M3", 6);
    threadTool.setPitch(0.5);
    threadTool.setDrillDiameter(2.5);
    threadTool.setThreadSpecification(3.0);
    threadTool.setThreadAngle(60.0);
    const Tool drill = namedTool("drl", "Drill 2.5", 5, 2.5);

    // The stock height is the depth a cut-through contour must reach, and metalDuty 1 selects the
    // tab size for metal.
    fixture.project().stStockInfo.height = 20.0;
    fixture.project().stStockInfo.material.metalDuty = 1;
    scheme().lstPocket2DScheme = {pocket(mill, 0, 3), pocket(mill, 1, 4)};
    Thread2DScheme thread;
    thread.startDepth = 0;
    thread.endDepth = 6;
    thread.inSide = true;
    thread.toolSelected = threadTool;
    // Asks for a pilot hole as a record of its own ahead of the thread. With openingMethod false
    // it is drilled, with true it is milled.
    thread.isSetUpToolPath = true;
    thread.openingMethod = false;
    thread.toolSelectedDrill = drill;
    thread.lstSelectMashID = {"h1"};
    thread.nSelectObjCount = 1;
    scheme().lstThread2DScheme = {thread};
    Drill2DScheme milled;
    milled.machiningModel = 1;
    milled.tipDepth = 5.5;
    milled.toolSelected = mill;
    Drill2DScheme ignored;
    // Model 2 gives no record, so two drill entries yield one name below.
    ignored.machiningModel = 2;
    scheme().lstDrill2DScheme = {milled, ignored};
    Contour2DScheme contour;
    contour.lstTools = {mill};
    contour.startDepth = 0.5;
    contour.endDepth = 2.0;
    contour.cutThrough = true;
    contour.enableTab = true;
    contour.contourPosition = 2;
    scheme().lstContour2DScheme = {contour};

    build();
    // Tool numbers follow first use: the mill is T1, the pilot drill T2 and the thread tool T3.
    // The milled drilling and the contour use the mill again and so return to T1.
    ASSERT_EQ(
        pathNames(paths),
        QStringList({"[T1]2D Pocket-1", "[T1]2D Pocket-2", "[T2]2D Thread-1 (Pilot_D)",
                     "[T3]2D Thread-1", "[T1]2D Drill-1(Drill Milling)", "[T1]2D Contour-1"}));
    const int types[] = {0, 0, 2, 9, 0, 1};
    // The record type and the step it came from differ in two places. The pilot is a drill record
    // (2) made by the thread step (9), and the milled drilling is a pocket record (0) made by the
    // drill step (2).
    const int stepTypes[] = {0, 0, 9, 9, 2, 1};
    // Entries are counted within their own list, so just the second pocket has index 1.
    const int entries[] = {0, 1, 0, 0, 0, 0};
    for (int i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i]->getType(), types[i]) << i;
        EXPECT_EQ(originOf(i).stepType, stepTypes[i]) << i;
        EXPECT_EQ(originOf(i).entryIndex, entries[i]) << i;
        EXPECT_FALSE(originOf(i).variant);
        // A UUID has 36 characters with its hyphens, and the braces make 38.
        EXPECT_EQ(QString::fromStdString(paths[i]->getId()).size(), 38) << "braced UUID";
    }
    EXPECT_NE(paths[0]->getId(), paths[1]->getId());
    EXPECT_EQ(paths[0]->getSelectedMeshes(), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(paths[0]->getSelectObjCount(), 2);
    EXPECT_DOUBLE_EQ(paths[1]->depth().getStartDepth(), 1.0);
    EXPECT_DOUBLE_EQ(paths[1]->depth().getEndDepth(), 4.0);
    // The pilot takes the thread's depths and its own tool.
    EXPECT_DOUBLE_EQ(paths[2]->depth().getEndDepth(), 6.0);
    EXPECT_EQ(paths[2]->getTools()[0]->getId(), "drl");
    auto *threadPath = static_cast<Thread2DPath *>(paths[3]);
    EXPECT_TRUE(threadPath->inSide);
    // guiGe takes the tool's id "thr", not its name "Thread M3".
    EXPECT_EQ(threadPath->guiGe, "thr");
    EXPECT_DOUBLE_EQ(threadPath->luoJu, 0.5);
    EXPECT_DOUBLE_EQ(threadPath->holeScrew, 2.5);
    EXPECT_DOUBLE_EQ(threadPath->threadDiameter, 3.0);
    EXPECT_DOUBLE_EQ(threadPath->jiaJiao, 60.0);
    EXPECT_DOUBLE_EQ(paths[4]->depth().getStartDepth(), 0.0);
    // A milled drilling runs from 0 down to its tipDepth.
    EXPECT_DOUBLE_EQ(paths[4]->depth().getEndDepth(), 5.5);
    auto *contourPath = static_cast<Contour2DPath *>(paths[5]);
    EXPECT_DOUBLE_EQ(contourPath->depth().getStartDepth(), 0.5);
    // The entry's own end depth of 2.0 is overridden by the stock height of 20.
    EXPECT_DOUBLE_EQ(contourPath->depth().getEndDepth(), 20.0) << "cut through to the stock";
    EXPECT_EQ(contourPath->getContourPosition(), 2);
    const PathTabs tabs = contourPath->getTabs();
    EXPECT_EQ(tabs.getSupportTabs(), 1);
    EXPECT_EQ(tabs.getTabsShape(), 0);
    EXPECT_EQ(tabs.getTabsLayout(), 1);
    // Height 0.8 and width 5 belong to metal; the test for other material expects 1.5 and 8.
    EXPECT_DOUBLE_EQ(tabs.getTabsHeight(), 0.8);
    EXPECT_DOUBLE_EQ(tabs.getTabsWidth(), 5.0);
    EXPECT_EQ(tabs.tabsAutoNums, 4);
    EXPECT_DOUBLE_EQ(tabs.getTabsDistance(), shippedDefaults("Contour2DPath.json")
                                                 .value("tab")
                                                 .toObject()
                                                 .value("tabsDistance")
                                                 .toDouble())
        << "from the default file";
}

TEST_F(CNC2DStrategyTest, UnnamedToolsGiveNoLabelAndNonMetalTabs)
{
    // A tool with an empty name counts as no tool: the pocket is still built, but without a tool
    // and without a [T] label.
    scheme().lstPocket2DScheme = {pocket(namedTool("u", ""), 0, 3)};
    Contour2DScheme contour;
    contour.enableTab = true;
    contour.cutThrough = false;
    contour.endDepth = 2.5;
    scheme().lstContour2DScheme = {contour};
    Thread2DScheme thread;
    thread.toolSelected = namedTool("t", "");
    // The selected thread tool has no name, so the first listed tool steps in. It is the first one
    // used in this run and gets T1, while guiGe stays empty.
    thread.lstTools = {namedTool("l", "Listed")};
    scheme().lstThread2DScheme = {thread};
    build();
    ASSERT_EQ(pathNames(paths), QStringList({"2D Pocket-1", "[T1]2D Thread-1", "2D Contour-1"}));
    EXPECT_TRUE(paths[0]->getTools().isEmpty());
    EXPECT_EQ(paths[1]->getTools()[0]->getId(), "l");
    EXPECT_TRUE(static_cast<Thread2DPath *>(paths[1])->guiGe.isEmpty());
    // Without cutThrough the contour keeps its own end depth.
    EXPECT_DOUBLE_EQ(paths[2]->depth().getEndDepth(), 2.5);
    EXPECT_DOUBLE_EQ(static_cast<Contour2DPath *>(paths[2])->getTabs().getTabsHeight(), 1.5);
    EXPECT_DOUBLE_EQ(static_cast<Contour2DPath *>(paths[2])->getTabs().getTabsWidth(), 8.0);
}

TEST_F(CNC2DStrategyTest, MilledPilotIsAPocket)
{
    Thread2DScheme thread;
    thread.isSetUpToolPath = true;
    thread.openingMethod = true;
    // The thread itself has no tool here, yet both records are made, and the pilot takes T1 from
    // its own mill.
    thread.toolSelectedDrill = namedTool("m", "Mill 2");
    scheme().lstThread2DScheme = {thread};
    build();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0]->getType(), 0);
    EXPECT_EQ(paths[0]->getPathName(), "[T1]2D Thread-1 (Pilot_M)");
}

// An unreadable default file must not give records with zero feeds and depths.
TEST_F(CNC2DStrategyTest, UnreadableDefaultFileFailsTheRunNamingTheFile)
{
    scheme().lstPocket2DScheme = {pocket(namedTool("a", "A"), 0, 3)};
    Contour2DScheme contour;
    scheme().lstContour2DScheme = {contour};
    // The contour's file is the damaged one, while the pocket alone could be built. The run must
    // still return nothing at all, not a partial list.
    fixture.spoilDefaults("Contour2DPath.json");
    build();
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_TRUE(strategy.lastError().contains("Contour2DPath.json"))
        << strategy.lastError().toStdString();
}

// The strategy reads the scheme lists and the machine of the project it was made for.
TEST_F(CNC2DStrategyTest, RecordsComeFromTheProjectTheStrategyWasGiven)
{
    // The library is empty, so the stored tool isn't found there and the machine's limit applies
    // to it.
    auto library = std::make_shared<FakeToolLibrary>();
    const std::shared_ptr<CNC3DSchemeServices> previous = CNC3DSchemeServices::install(library);
    // Runs on each way out, including a failed ASSERT, so the fake library doesn't stay installed
    // for later tests.
    const auto restore = qScopeGuard([&previous] { CNC3DSchemeServices::install(previous); });
    fenrik::test::FreshProjectManager own;
    own.projectData().machine.maxFeedRate = 5000.0;
    Tool fast = namedTool("{other}", "Flat 3", 1, 3.0);
    fast.setFeedrate(8000);
    own.projectData().cnc2DScheme.lstPocket2DScheme = {pocket(fast, 0.0, 2.5)};
    // The shared project is left with no pockets and a feed limit of 0. A strategy that read it by
    // mistake would give no record or a different feed.
    scheme().lstPocket2DScheme.clear();
    fixture.project().machine.maxFeedRate = 0.0;

    CNC2DStrategy ownStrategy{own};
    // The records go into the fixture's list, so they are freed after the local project and
    // strategy are gone.
    paths = ownStrategy.buildPaths(nullptr);
    ASSERT_EQ(paths.size(), 1) << ownStrategy.lastError().toStdString();
    EXPECT_EQ(paths[0]->getType(), 0);
    EXPECT_DOUBLE_EQ(paths[0]->depth().getEndDepth(), 2.5);
    ASSERT_EQ(paths[0]->getTools().size(), 1);
    // The stored feed of 8000 is cut to the 5000 of the given project.
    EXPECT_EQ(paths[0]->getTools()[0]->getFeedrate(), 5000)
        << "held to the given project's machine";
}

// Tools stored in a project file went into the records, and so into the machine's G-code, as
// the file gave them, whatever feed, speed or diameter it held.
TEST_F(CNC2DStrategyTest, StoredToolsAreTheLibrarysOrHeldToTheMachine)
{
    auto library = std::make_shared<FakeToolLibrary>();
    const std::shared_ptr<CNC3DSchemeServices> previous = CNC3DSchemeServices::install(library);
    const auto restore = qScopeGuard([&previous] { CNC3DSchemeServices::install(previous); });
    fixture.project().machine.maxFeedRate = 5000.0;
    fixture.project().machine.maxRPM = 24000.0;
    Tool known = namedTool("{lib}", "Flat 6", 1, 6.0);
    known.setFeedrate(1200);
    library->tools = {known};

    struct Row
    {
        const char *what;
        Tool stored;
        // False means that the record is built without the tool; the three numbers after it are
        // then not compared.
        bool kept;
        int feed;
        int plunge;
        int rpm;
    };
    Tool edited = known;
    // It has the library tool's id but a feed of 90000. Capping would give 5000, so the expected
    // 1200 proves that the library's copy replaced it.
    edited.setFeedrate(90000);
    Tool fast = namedTool("{other}", "Flat 3", 1, 3.0);
    // Feed 8000 becomes 5000 and speed 60000 becomes 24000, while the plunge feed of 300 is below
    // the limit and stays.
    fast.setFeedrate(8000);
    fast.setPlungeFeedrate(300);
    fast.setSpindleSpeed(60000);
    Tool plain = namedTool("{plain}", "Flat 2", 1, 2.0);
    plain.setFeedrate(1000);
    // The plunge feed is held to the same maxFeedRate, so 9000 becomes 5000 although the normal
    // feed of 1000 is left as it is.
    plain.setPlungeFeedrate(9000);
    plain.setSpindleSpeed(18000);
    Tool flat = namedTool("{none}", "Flat 0", 1, 0.0);
    const std::vector<Row> rows = {
        {"the library's copy wins", edited, true, 1200, known.getPlungeFeedrate(),
         known.getSpindleSpeed()},
        {"feed and speed held to the machine", fast, true, 5000, 300, 24000},
        {"plunge held, the rest kept", plain, true, 1000, 5000, 18000},
        {"no diameter, left out", flat, false, 0, 0, 0},
    };
    for (const Row &row : rows) {
        scheme().lstPocket2DScheme = {pocket(row.stored, 0.0, 2.0)};
        // Frees the records of the previous row before build() replaces the list; the last row's
        // records are left to the destructor.
        qDeleteAll(paths);
        build();
        ASSERT_EQ(paths.size(), 1) << row.what;
        const QList<Tool *> tools = paths[0]->getTools();
        ASSERT_EQ(tools.size(), row.kept ? 1 : 0) << row.what;
        // The record has no tool to compare in this case, and tools[0] would be out of range.
        if (!row.kept)
            continue;
        EXPECT_EQ(tools[0]->getFeedrate(), row.feed) << row.what;
        EXPECT_EQ(tools[0]->getPlungeFeedrate(), row.plunge) << row.what;
        EXPECT_EQ(tools[0]->getSpindleSpeed(), row.rpm) << row.what;
    }
}
