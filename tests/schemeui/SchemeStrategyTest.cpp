/*
 * Checks the strategies behind the scheme kinds: which one createStrategy returns, what
 * applyScheme asks of its context, and how paths get their tools, numbers and origins.
 * FakeSchemeContext records the calls it receives, so the tests compare the order of calls instead
 * of looking at a window. The PCB tests mostly drive the generation hooks without a scene, where
 * each has to fail and leave its reason in the log or in lastError. The new-board test works on
 * the LibraryLists singleton and the fixture's project, and it sets both up afresh for each case.
 */
#include "SchemeTestSupport.h"

#include <project/ProjectManager.h>
#include <schemeui/internal/CustomStrategies.h>

#include <library/StarterLibrary.h>

#include <project/LibraryLists.h>
#include <project/Paths.h>
#include <project/ProjectDefaultConfig.h>
#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>

#include <support/LogCapture.h>
#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <tuple>

using namespace schemeui_test;

TEST(SchemeStrategyFactory, EachKindGetsItsStrategyAndOthersTheDefault)
{
    // Codes without a strategy of their own still get an object, whose schemeType answers -1;
    // callers need no null check for an unknown kind.
    const struct
    {
        int code;
        int answered;
    } cases[] = {{0, 0},   {1, 1},   {2, 2},  {3, 3},  {4, 4},   {5, 5},
                 {30, 30}, {40, 40}, {6, -1}, {7, -1}, {29, -1}, {-1, -1}};
    for (const auto &c : cases) {
        std::unique_ptr<SchemeStrategy> strategy =
            SchemeStrategy::createStrategy(c.code, *ProjectManager::instance());
        ASSERT_TRUE(strategy) << c.code;
        EXPECT_EQ(strategy->schemeType(), c.answered) << c.code;
    }
    // The PCB strategy, code 5, stores its paths itself; code 0 leaves that to its caller.
    EXPECT_TRUE(
        SchemeStrategy::createStrategy(5, *ProjectManager::instance())->storesPathsItself());
    EXPECT_FALSE(
        SchemeStrategy::createStrategy(0, *ProjectManager::instance())->storesPathsItself());
}

TEST(SchemeStrategyFiles, ImageAndVectorSuffixes)
{
    // Letter case is ignored and only the last suffix counts: "f.png.gz" is judged by "gz" and is
    // no image. The suffix must match as a whole, so "svgz" is not taken for "svg".
    const struct
    {
        const char *file;
        bool image;
        bool vector;
    } cases[] = {
        {"a.PNG", true, false},     {"b.Jpeg", true, false},  {"c.jpg", true, false},
        {"d.bmp", true, false},     {"e.tiff", false, false}, {"noDot", false, false},
        {"f.png.gz", false, false}, {"g.DXF", false, true},   {"h.svg", false, true},
        {"i.svgz", false, false},   {"j.step", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isImageFile(QString::fromLatin1(c.file)), c.image) << c.file;
        EXPECT_EQ(isVectorFile(QString::fromLatin1(c.file)), c.vector) << c.file;
    }
}

TEST(SchemeStrategyTools, RenumberInOrderOfFirstUseAndRebuildLabels)
{
    Pocket2DPath first, second, third, unlabelled;
    first.addTool(new Tool(namedTool("a", "A")));
    first.addTool(new Tool(namedTool("b", "B")));
    // Numbers 7 and 9 are out of step with the order of use, so the renumbering has something to
    // change.
    first.getTools()[0]->setToolNumber(7);
    first.getTools()[1]->setToolNumber(9);
    first.setPathName(first.formatToolNumbers() + "2D Pocket-1");
    ASSERT_EQ(first.getPathName(), "[T7,9]2D Pocket-1");
    // Tool "b" is also the second tool of the first path, so both paths must end up with the same
    // number, whatever this label says now.
    second.addTool(new Tool(namedTool("b", "B")));
    second.setPathName("[T4]2D Pocket-2");
    third.addTool(new Tool(namedTool("c", "C")));
    third.setPathName("[T5]2D Pocket-3");
    // Two tools without ids, same name and type: one tool.
    unlabelled.addTool(new Tool(namedTool("", "Same")));
    unlabelled.addTool(new Tool(namedTool("", "Same")));
    unlabelled.setPathName("plain name");

    // New numbers are handed out as tools first appear: a gets 1, b gets 2, c gets 3 and the pair
    // without ids shares 4. The null entry is skipped.
    renumberTools({&first, &second, nullptr, &third, &unlabelled});

    EXPECT_EQ(first.getTools()[0]->getToolNumber(), 1);
    EXPECT_EQ(first.getTools()[1]->getToolNumber(), 2);
    EXPECT_EQ(second.getTools()[0]->getToolNumber(), 2);
    EXPECT_EQ(third.getTools()[0]->getToolNumber(), 3);
    EXPECT_EQ(unlabelled.getTools()[0]->getToolNumber(), 4);
    EXPECT_EQ(unlabelled.getTools()[1]->getToolNumber(), 4);
    EXPECT_EQ(first.getPathName(), "[T1,2]2D Pocket-1");
    EXPECT_EQ(second.getPathName(), "[T2]2D Pocket-2");
    EXPECT_EQ(third.getPathName(), "[T3]2D Pocket-3");
    // Only a name that already starts with a tool label is rewritten; this one has none and gets
    // none.
    EXPECT_EQ(unlabelled.getPathName(), "plain name");
}

TEST(SchemeStrategyTools, SchemeToolPrefersTheSelectedNamedTool)
{
    Pocket2DPath path;
    const QList<Tool> list = {namedTool("x", "X"), namedTool("y", ""), namedTool("z", "Z")};
    // The selected tool has a name, so it is used alone and the list is not looked at.
    setSchemeTool(MachineInfo(), &path, namedTool("s", "Selected"), list);
    ASSERT_EQ(path.getTools().size(), 1);
    EXPECT_EQ(path.getTools()[0]->getId(), "s");
    // A selected tool without a name counts as no selection. The list takes over, minus its
    // nameless "y", and replaces the "s" set before: two tools, not three.
    setSchemeTool(MachineInfo(), &path, namedTool("s", ""), list);
    ASSERT_EQ(path.getTools().size(), 2);
    EXPECT_EQ(path.getTools()[0]->getId(), "x");
    EXPECT_EQ(path.getTools()[1]->getId(), "z");
    // A null path is accepted and ignored.
    setSchemeTool(MachineInfo(), nullptr, namedTool("s", "S"), list);
}

TEST(SchemeStrategyOrigins, RegisterAndLookUp)
{
    DefaultSchemeStrategy strategy{*ProjectManager::instance()};
    Pocket2DPath a, b, unknown;
    QList<Paths *> out;
    // A null path is neither listed nor remembered.
    strategy.registerPath(out, nullptr, 7, false, 0);
    EXPECT_TRUE(out.isEmpty());
    strategy.registerPath(out, &a, 7, true, 3);
    strategy.registerPath(out, &b, 9, false, 0);
    // Registering b again lists it a second time, but its origin is overwritten: the lookup below
    // gives step 2 and entry 5, not 9 and 0.
    strategy.registerPath(out, &b, 2, false, 5);
    EXPECT_EQ(out.size(), 3);

    PathOrigin origin;
    EXPECT_TRUE(strategy.pathOrigin(&a, origin));
    EXPECT_EQ(origin.stepType, 7);
    EXPECT_TRUE(origin.variant);
    EXPECT_EQ(origin.entryIndex, 3);
    EXPECT_TRUE(strategy.pathOrigin(&b, origin));
    EXPECT_EQ(origin.stepType, 2);
    EXPECT_EQ(origin.entryIndex, 5);

    // A failed lookup leaves the caller's origin alone, here at its defaults of 0 and -1.
    PathOrigin untouched;
    EXPECT_FALSE(strategy.pathOrigin(&unknown, untouched));
    EXPECT_EQ(untouched.stepType, 0);
    EXPECT_EQ(untouched.entryIndex, -1);
    strategy.clearPathOrigins();
    EXPECT_FALSE(strategy.pathOrigin(&a, untouched));
}

TEST(SchemeStrategyCustom, CustomKindsEnterCustomModeAndAddNoSteps)
{
    SchemeProjectFixture fixture;
    for (int kind : {30, 40}) {
        FakeSchemeContext context;
        std::unique_ptr<SchemeStrategy> strategy =
            SchemeStrategy::createStrategy(kind, *ProjectManager::instance());
        strategy->applyScheme(&context, {"/m/a.stl"});
        // The mode has to be entered before the files are imported, so the order of the two calls
        // is checked and not just their presence.
        EXPECT_EQ(context.calls, QStringList({"enterCustomMode", "importModelFiles"})) << kind;
        ASSERT_EQ(context.customFourAxis.size(), 1u);
        // Kinds 30 and 40 differ in this flag alone: 40 asks for four axes.
        EXPECT_EQ(context.customFourAxis[0], kind == 40);
        EXPECT_TRUE(context.steps.empty());
        EXPECT_TRUE(strategy->buildPaths(&context).isEmpty());
    }
    FakeSchemeContext context;
    // 17 is no known kind, so the default strategy answers and leaves the context untouched,
    // without even importing the file.
    SchemeStrategy::createStrategy(17, *ProjectManager::instance())
        ->applyScheme(&context, {"/m/a.stl"});
    EXPECT_TRUE(context.calls.isEmpty());
}

TEST(SchemeStrategyPcb, GenerationHooksReachThePcbWorkflow)
{
    FakeSchemeContext context;
    std::unique_ptr<SchemeStrategy> strategy =
        SchemeStrategy::createStrategy(5, *ProjectManager::instance());
    // Without a scene the layers cannot be placed: the run stops and the page shows anew.
    EXPECT_FALSE(strategy->prepareGeneration(&context, nullptr));
    EXPECT_EQ(context.calls, QStringList({"leavePcbWorkflowPage", "reenterPcbWorkflowPage"}));
    context.calls.clear();
    // Aborting only shows the page again; it does not leave it first, as the failed preparation
    // did.
    strategy->abortGeneration(&context, nullptr);
    EXPECT_EQ(context.calls, QStringList({"reenterPcbWorkflowPage"}));
}

// Generate on a board with nothing switched on builds no record: the run says why instead of a
// bare failure.
TEST(SchemeStrategyPcb, ABoardRunWithNothingEnabledBuildsNothingAndSaysWhy)
{
    FakeSchemeContext context;
    std::unique_ptr<SchemeStrategy> strategy =
        SchemeStrategy::createStrategy(5, *ProjectManager::instance());
    // An empty result alone does not tell the caller what went wrong, so the reason has to be
    // readable from lastError afterwards.
    EXPECT_TRUE(strategy->buildPaths(&context).isEmpty());
    EXPECT_EQ(strategy->lastError(), QStringLiteral("Enable at least one PCB machining process."));
}

TEST(SchemeStrategyPcb, ARefusedRecordAndAFailedCommitAreLoggedNotPassedOff)
{
    std::unique_ptr<SchemeStrategy> strategy =
        SchemeStrategy::createStrategy(5, *ProjectManager::instance());
    fenrik::test::LogCapture log;
    Pocket2DPath record;
    // The null scene makes the record's activation fail; the hook must return false and also write
    // the cause to the log.
    EXPECT_FALSE(strategy->preparePath(&record, nullptr));
    EXPECT_TRUE(log.contains("PCB toolpath coordinate activation failed:"))
        << log.text().toStdString();
    // Cleared between the steps, so each check finds only the line written by the hook just
    // called.
    log.clear();
    EXPECT_FALSE(strategy->commitPaths({&record}, nullptr));
    EXPECT_TRUE(log.contains("PCB toolpath coordinate commit failed:")) << log.text().toStdString();
    log.clear();
    FakeSchemeContext context;
    EXPECT_FALSE(strategy->prepareGeneration(&context, nullptr));
    EXPECT_TRUE(log.contains("PCB toolpath preparation failed:")) << log.text().toStdString();
}

// A new board is one whose own pages are current (so it reopens on them), on the Top
// coordinate, and on the library's initial board stock unless the user's board defaults
// give one; a library without that stock leaves the stock and says so.
TEST(SchemeStrategyPcb, ANewBoardStartsOnItsPagesAndTheInitialBoardStock)
{
    SchemeProjectFixture fixture;
    LibraryLists &library = LibraryLists::instance();
    // make_tuple copies the three lists, so they can be put back after the cases have overwritten
    // them in the singleton.
    const auto keep =
        std::make_tuple(library.materialCategories, library.materials, library.materialSpecs);
    MaterialInfo category;
    category.id = QStringLiteral("cat-1");
    category.name = QStringLiteral("Board");
    MaterialObject material;
    material.materialId = QStringLiteral("mat-1");
    material.materialInfoId = category.id;
    MaterialStockSize size;
    size.materialSpecId = QLatin1String(PCBStrategy::kInitialPcbStockId);
    size.materialObjId = material.materialId;
    size.length = 150;
    size.width = 100;
    size.height = 1.6;
    size.diameter = 0;
    // Same stock id, but its material is not in the library, so the entry must be passed over. A
    // length of 999 in the result would give a wrong pick away.
    MaterialStockSize orphan = size;
    orphan.materialObjId = QStringLiteral("gone");
    orphan.length = 999;
    // The shipped library's board, second to the initial stock's id.
    MaterialStockSize shipped = size;
    shipped.materialSpecId = QLatin1String(PCBStrategy::kShippedPcbStockId);
    shipped.length = 160;
    // A length of 80 is what the project had before, so it stands for a stock left alone. warned
    // is true only where no usable entry exists and no defaults file explains why.
    const struct
    {
        const char *name;
        QList<MaterialStockSize> sizes;
        bool defaultsFile;
        double length;
        bool warned;
    } cases[] = {
        {"the library's stock, after an orphan of the same id", {orphan, size}, false, 150, false},
        {"the user's board defaults win", {size}, true, 80, false},
        {"no such stock in the library", {}, false, 80, true},
        {"only an orphan of that id", {orphan}, false, 80, true},
        {"the shipped board without the initial stock", {shipped}, false, 160, false},
        {"the initial stock before the shipped board", {shipped, size}, false, 150, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        library.materialCategories = {category};
        library.materials = {material};
        library.materialSpecs = c.sizes;
        const QString defaults = ProjectDefaultConfig::filePath(SchemePCB);
        // The file from the second case would still be there for the later ones, so it is removed
        // whenever a case does not want it. It holds just an empty object: its presence is what
        // counts.
        if (c.defaultsFile)
            fixture.appData.writeFile(QStringLiteral("config/ProjectDefault/default_pcb.json"),
                                      "{}");
        else
            QFile::remove(defaults);
        ProjectData &project = fixture.project();
        // Both flags start at the opposite of what a new board needs, so applyScheme has to set
        // them itself.
        project.b4DType = true;
        project.bCurSchemeWidget = false;
        // The project is shared by the cases, so a stock taken over in an earlier one must be
        // wiped before the length of 80 is set.
        project.stStockInfo = StockInfo();
        project.stStockInfo.length = 80;
        fenrik::test::LogCapture log;
        FakeSchemeContext context;
        SchemeStrategy::createStrategy(SchemePCB, *ProjectManager::instance())
            ->applyScheme(&context, {"/b/top.gtl"});
        EXPECT_FALSE(project.b4DType);
        EXPECT_TRUE(project.bCurSchemeWidget);
        // The coordinate is settled before the board file is imported.
        EXPECT_EQ(context.calls, QStringList({"editCoordinate", "importModelFiles"}));
        ASSERT_EQ(context.coordinates.size(), 1u);
        EXPECT_TRUE(context.coordinates[0].showTop);
        EXPECT_FALSE(context.coordinates[0].fourAxis);
        EXPECT_EQ(context.coordinates[0].origin, 0);
        EXPECT_EQ(context.imported, QStringList("/b/top.gtl"));
        const StockInfo &stock = project.stStockInfo;
        EXPECT_DOUBLE_EQ(stock.length, c.length);
        // Only a stock taken from the library is examined further; its size entry must bring along
        // the material it belongs to and that material's category.
        if (c.length != 80) {
            EXPECT_EQ(stock.StockShape, 1);
            EXPECT_DOUBLE_EQ(stock.width, 100);
            EXPECT_DOUBLE_EQ(stock.height, 1.6);
            EXPECT_EQ(stock.material.id, category.id);
            EXPECT_EQ(stock.materialobj.materialId, material.materialId);
            EXPECT_EQ(stock.materialspec.materialObjId, material.materialId);
        }
        EXPECT_EQ(log.contains("The material library has no initial board stock entry"), c.warned)
            << log.text().toStdString();
    }
    // The singleton outlives this test, so later tests must find the lists as they were.
    library.materialCategories = std::get<0>(keep);
    library.materials = std::get<1>(keep);
    library.materialSpecs = std::get<2>(keep);
}

// The board a new board falls back on is in the library this program ships, as a board.
TEST(SchemeStrategyPcb, TheShippedLibraryHoldsTheBoardStockANewBoardFallsBackOn)
{
    // A missing key anywhere along this chain gives an empty array, so a changed layout ends in a
    // failed count and not in a crash.
    const QJsonArray sizes = StarterLibrary::bundled()
                                 .value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("t_MaterialSpecs"))
                                 .toArray();
    int found = 0;
    for (const QJsonValue &row : sizes)
        if (row.toObject().value(QStringLiteral("materialSpecsID")).toString() ==
            QLatin1String(PCBStrategy::kShippedPcbStockId)) {
            ++found;
            // The entry must have the proportions of a board: longer than 50 and no thicker than
            // 3.2.
            EXPECT_GT(row.toObject().value(QStringLiteral("length")).toDouble(), 50.0);
            EXPECT_LE(row.toObject().value(QStringLiteral("height")).toDouble(), 3.2);
        }
    // Exactly one row may carry the id; a duplicate fails the test just as a missing row does.
    EXPECT_EQ(found, 1);
}
