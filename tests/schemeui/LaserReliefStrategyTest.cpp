/*
 * Checks how the laser, 3D relief and rotary relief strategies prepare a new project and turn its
 * stored scheme entries into operations. applyScheme() is run against a fake context that records
 * the calls, steps and pages it receives; buildPaths() reads the project data the test has filled
 * in and returns records that the caller must delete. The fixture supplies the project behind
 * ProjectManager, so it has to exist before a strategy is used. Expected names, tool numbers,
 * allowances and step-overs are written out as literals.
 */
#include "SchemeTestSupport.h"

#include <schemeui/internal/LaserStrategy.h>
#include <schemeui/internal/ReliefStrategies.h>

#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace relief_test {

// One set of imported files with the step types it should give, in order. Type 4 is the vector
// step and 3 the image step; imagePreset says whether the image step, if there is one, starts with
// the imported objects chosen.
struct LaserCase
{
    QStringList files;
    std::vector<int> steps;
    bool imagePreset;
};

} // namespace relief_test

using namespace relief_test;

TEST(LaserStrategySetUp, StepsFollowTheFileKinds)
{
    // A list of only SVG files gives the vector step alone, whatever the case of the suffix, and
    // only bitmaps give the image step alone. A mix, an empty list, or the drawing with a STEP
    // model gives both, vectors first.
    const LaserCase cases[] = {
        {{"/a/one.svg", "/a/two.SVG"}, {4}, false}, {{"/a/nut.bmp", "/a/p.png"}, {3}, true},
        {{"/a/x.svg", "/a/p.png"}, {4, 3}, true},   {{}, {4, 3}, true},
        {{"/a/x.dxf", "/a/m.step"}, {4, 3}, true},
    };
    for (const LaserCase &c : cases) {
        SchemeProjectFixture fixture;
        FakeSchemeContext context;
        context.objects = {"o1", "o2"};
        LaserStrategy(*ProjectManager::instance()).applyScheme(&context, c.files);
        ASSERT_EQ(context.steps.size(), c.steps.size()) << c.files.join(',').toStdString();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(context.steps[i].schemeType, 1);
            EXPECT_EQ(context.steps[i].pathType, c.steps[i]);
            // Only the image step is preset. For x.svg with p.png, step 4 has no ids and count 0,
            // while step 3 has both fake objects and count 2.
            const bool preset = c.steps[i] == 3 && c.imagePreset;
            EXPECT_EQ(context.steps[i].presetObjectIds.size(), preset ? 2u : 0u);
            EXPECT_EQ(context.steps[i].presetCount, preset ? 2 : 0);
        }
        EXPECT_EQ(context.imported, c.files);
    }
}

TEST(LaserStrategyPaths, VectorsThenImagesWithoutToolsOrNumbers)
{
    SchemeProjectFixture fixture;
    LaserSchemeInfo &scheme = fixture.project().laserScheme;
    for (int i = 0; i < 3; ++i) {
        LaserVectorScheme entry;
        // Speeds 800, 801, 802 and modes 0, 1, 0 tell the entries apart, so a changed order shows
        // in the checks below.
        entry.speed = 800 + i;
        entry.power = 55.5;
        entry.laserMode = i % 2;
        // The entry holds a named tool on purpose: a laser path must drop it, and with it the tool
        // number in front of the name.
        entry.lstTools = {namedTool("t", "Tool")};
        scheme.lstLaserVectorScheme.push_back(entry);
    }
    LaserImageScheme image;
    image.speed = 1200;
    image.power = 30;
    image.lstSelectMashID = {"img"};
    image.nSelectObjCount = 1;
    scheme.lstLaserImageScheme = {image};
    LaserStrategy strategy{*ProjectManager::instance()};
    const QList<Paths *> paths = strategy.buildPaths(nullptr);
    ASSERT_EQ(pathNames(paths),
              QStringList({"Laser Vector", "Laser Vector", "Laser Vector", "Laser Image"}));
    for (int i = 0; i < 3; ++i) {
        auto *vector = static_cast<LaserVectorPath *>(paths[i]);
        EXPECT_TRUE(vector->getTools().isEmpty());
        EXPECT_FLOAT_EQ(vector->getLaserPower(), 55.5f);
        EXPECT_FLOAT_EQ(vector->getSpeed(), 800.0f + i);
        EXPECT_EQ(vector->getLaserMode(), i % 2);
        PathOrigin origin;
        // The origin is asked of the same strategy object that built the paths. entryIndex is the
        // position within the entry's own list, here equal to the path's position because vectors
        // come first.
        EXPECT_TRUE(strategy.pathOrigin(vector, origin));
        EXPECT_EQ(origin.stepType, 4);
        EXPECT_EQ(origin.entryIndex, i);
    }
    EXPECT_EQ(paths[3]->getType(), 3);
    EXPECT_EQ(paths[3]->getSelectObjCount(), 1);
    qDeleteAll(paths);
}

namespace relief_test {

// Holds the project and the records of the latest build. The destructor deletes those records
// while the project fixture still exists, since members are destroyed only after its body has run.
class Relief3DTest : public ::testing::Test
{
protected:
    ~Relief3DTest() override { qDeleteAll(paths); }
    Relief3DSchemeInfo &scheme() { return fixture.project().relief3DScheme; }
    BaseScheme entryWith(const QList<Tool> &tools)
    {
        BaseScheme entry;
        entry.lstTools = tools;
        entry.lstSelectMashID = {"block"};
        entry.nSelectObjCount = 1;
        return entry;
    }
    // Overwrites the list without deleting its contents, so a test that builds more than once must
    // delete the earlier records first. The strategy is a temporary; the records outlive it.
    void build() { paths = Relief3DStrategy(*ProjectManager::instance()).buildPaths(nullptr); }

    SchemeProjectFixture fixture;
    QList<Paths *> paths;
};

} // namespace relief_test

using namespace relief_test;

TEST(Relief3DStrategySetUp, ThreeStepsPresetWithAllObjects)
{
    SchemeProjectFixture fixture;
    FakeSchemeContext context;
    context.objects = {"a", "b"};
    Relief3DStrategy(*ProjectManager::instance()).applyScheme(&context, {"/m/block.stl"});
    EXPECT_EQ(context.calls, QStringList({"editCoordinate", "importModelFiles", "chooseAllObjects",
                                          "addSchemeStep", "addSchemeStep", "addSchemeStep"}));
    // Roughing and finishing share type 6 and are told apart by the variant flag alone; type 8 is
    // the contour.
    const int types[] = {6, 6, 8};
    const bool variants[] = {false, true, true};
    ASSERT_EQ(context.steps.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(context.steps[i].pathType, types[i]);
        EXPECT_EQ(context.steps[i].variant, variants[i]);
        EXPECT_EQ(context.steps[i].presetCount, 2);
    }
}

TEST_F(Relief3DTest, CutThroughSetsTheLastLayerByMaterial)
{
    // Cutting through needs both a contour entry and a required depth that nearly reaches the 20
    // mm stock: 19.95 counts, 19.8 does not. The last layer then starts at the stock height less
    // 0.8 for metal (19.2) or less 1.5 otherwise (18.5). A depth of 25 still gives 18.5, so the
    // stock height is the base, not the depth asked for.
    const struct
    {
        float cutDepth;
        bool contour;
        int metalDuty;
        bool cutThrough;
        double stepDown;
    } cases[] = {
        {19.95f, true, 1, true, 19.2}, {19.95f, true, 0, true, 18.5},  {25.0f, true, 0, true, 18.5},
        {19.8f, true, 1, false, 0.0},  {19.95f, false, 1, false, 0.0},
    };
    for (const auto &c : cases) {
        // Frees the previous round's records before build() replaces the list; the first round
        // finds it empty and the fixture frees the last.
        qDeleteAll(paths);
        fixture.project().stStockInfo.height = 20.0;
        fixture.project().stModelInfo.requiredCutDepth = c.cutDepth;
        fixture.project().stStockInfo.material.metalDuty = c.metalDuty;
        scheme().lstRoughScheme = {entryWith({namedTool("r", "Rough")})};
        scheme().lstFineScheme = {entryWith({namedTool("f", "Fine")})};
        // The project lives through all rounds, so a contour left from an earlier case would turn
        // cutting through on in the last one.
        scheme().lstContourScheme.clear();
        if (c.contour)
            scheme().lstContourScheme = {entryWith({namedTool("r", "Rough")})};
        build();
        // Roughing and finishing only; the contour, when present, is the third record and is not
        // checked here.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(paths[i]->depth().getEnablelastlayer(), c.cutThrough) << c.cutDepth;
            if (c.cutThrough) {
                EXPECT_NEAR(paths[i]->depth().getFinishStepDown(), c.stepDown, 1e-9);
            }
        }
    }
}

TEST_F(Relief3DTest, RoughFinishContourNamesAllowancesTabsAndStepOver)
{
    fixture.project().stStockInfo.material.metalDuty = 1;
    // The corner radius of 0.5 and the step-over of 12 are the inputs to the finishing checks
    // below: the earlier passes replace the step-over, the last one keeps it.
    Tool tapered = namedTool("tb", "Tapered", 7);
    tapered.setCornerRadius(0.5);
    tapered.setStepOver(12.0);
    scheme().lstRoughScheme = {entryWith({namedTool("r", "Rough"), namedTool("empty", "")})};
    scheme().lstFineScheme = {entryWith({tapered}), entryWith({tapered}), entryWith({tapered})};
    scheme().lstContourScheme = {entryWith({namedTool("c", "Cut")})};
    fixture.project().stModelInfo.requiredCutDepth = 5.0f;
    build();
    // Tool numbers follow distinct tools, so three finishing passes with one tool share T2, while
    // the suffix counts the passes of each kind. The unnamed row in the roughing entry takes no
    // number; otherwise finishing would start at T3.
    ASSERT_EQ(pathNames(paths),
              QStringList({"[T1]3D Relief Roughing-1", "[T2]3D Relief Finishing-1",
                           "[T2]3D Relief Finishing-2", "[T2]3D Relief Finishing-3",
                           "[T3]3D Contour-1"}));
    auto *rough = static_cast<Relief3DPath *>(paths[0]);
    EXPECT_EQ(rough->getTools().size(), 1) << "the unnamed row makes no tool";
    EXPECT_EQ(rough->getFinishing(), QList<bool>{false});
    EXPECT_EQ(rough->getMachiningAllowance(), QList<double>{0.1});
    EXPECT_EQ(rough->getSideAllowance(), QList<double>{0.1});
    // Each finishing pass but the last leaves 0.1 for the next one. Its step-over is 0.3 mm, which
    // against twice the corner radius (2 x 0.5 = 1 mm) makes 30 percent.
    for (int i = 1; i <= 2; ++i) {
        auto *fine = static_cast<Relief3DPath *>(paths[i]);
        EXPECT_EQ(fine->getFinishing(), QList<bool>{true});
        EXPECT_EQ(fine->getMachiningAllowance(), QList<double>{0.1});
        EXPECT_DOUBLE_EQ(fine->getTools()[0]->getStepOverMM(), 0.3);
        // One step-over rule for all strategies: twice the corner radius.
        EXPECT_DOUBLE_EQ(fine->getTools()[0]->getStepOver(), 30.0);
    }
    // The last finishing pass leaves nothing on the part, and its tool keeps its own step-over of
    // 12.
    auto *last = static_cast<Relief3DPath *>(paths[3]);
    EXPECT_EQ(last->getMachiningAllowance(), QList<double>{0.0});
    EXPECT_EQ(last->getSideAllowance(), QList<double>{0.0});
    EXPECT_DOUBLE_EQ(last->getTools()[0]->getStepOver(), 12.0);
    auto *contour = static_cast<Contour3DPath *>(paths[4]);
    EXPECT_EQ(contour->getContourPosition(), 0);
    EXPECT_TRUE(contour->outerContourOnly);
    EXPECT_FALSE(contour->innerContourOnly);
    EXPECT_EQ(contour->getTabs().getSupportTabs(), 1) << "tabs on without cutting through";
    EXPECT_DOUBLE_EQ(contour->getTabs().getTabsHeight(), 0.8);
    EXPECT_FALSE(paths[0]->depth().getEnablelastlayer());
}

TEST_F(Relief3DTest, NonMetalKeepsFinishingToolsAndLeavesMore)
{
    fixture.project().stStockInfo.material.metalDuty = 0;
    Tool ball = namedTool("b", "Ball", 0, 2.0);
    ball.setStepOver(15.0);
    // Two entries are needed, because the first is then not the last pass and has to leave
    // material: 0.4 here against 0.1 for metal. The ball's step-over of 15 also stays as it was.
    scheme().lstFineScheme = {entryWith({ball}), entryWith({ball})};
    build();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(static_cast<Relief3DPath *>(paths[0])->getMachiningAllowance(), QList<double>{0.4});
    EXPECT_DOUBLE_EQ(paths[0]->getTools()[0]->getStepOver(), 15.0);
}

TEST(Relief4DStrategy, SetUpAddsTheRotaryPageAndFourAxisCoordinates)
{
    SchemeProjectFixture fixture;
    FakeSchemeContext context;
    Relief4DStrategy(*ProjectManager::instance()).applyScheme(&context, {"/m/vase.stl"});
    // No addSchemeStep call is expected: this kind puts its settings on one page of its own, added
    // before the models are imported.
    EXPECT_EQ(context.calls, QStringList({"addSchemePage", "editCoordinate", "importModelFiles",
                                          "chooseAllObjects"}));
    EXPECT_EQ(context.pageNames, QStringList({"Relief4DSchemeWgt"}));
    EXPECT_TRUE(context.pageConnects[0]);
    EXPECT_TRUE(context.coordinates[0].fourAxis);
    EXPECT_EQ(context.coordinates[0].origin, 11);
    EXPECT_TRUE(fixture.project().b4DType);
}

TEST(Relief4DStrategy, RotaryCarvingNumbersDirectionAndSupports)
{
    SchemeProjectFixture fixture;
    ProjectData &data = fixture.project();
    data.stStockInfo.StockShape = 1;
    data.stStockInfo.material.metalDuty = 0;
    data.relief4DScheme.lstSelectMashID = {"a", "b"};
    // The stored count of 5 disagrees with the two ids on purpose. It shows below which records
    // count their meshes anew and which take the stored number.
    data.relief4DScheme.nSelectObjCount = 5;
    data.relief4DScheme.bEnableTailstock = true;
    data.relief4DScheme.lstRoughTools = {namedTool("r1", "R1"), namedTool("r2", "R2")};
    data.relief4DScheme.lstFineTools = {namedTool("f1", "F1"), namedTool("f2", "F2")};
    FakeSchemeContext context;
    // Support "b" is also a chosen object, so a plain append would list it twice.
    context.supports = {"b", "c"};
    const QList<Paths *> paths = Relief4DStrategy(*ProjectManager::instance()).buildPaths(&context);
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]Rotary Carving-1", "[T2]Rotary Carving-2",
                                             "[T3]Rotary Carving-3", "[T4]Rotary Carving-4"}));
    for (int i = 0; i < 4; ++i) {
        auto *path = static_cast<RotationReliefPath *>(paths[i]);
        EXPECT_TRUE(path->getHaveTailTop());
        EXPECT_TRUE(path->getIsSquareStockShape());
        // Only the last of the four carvings turns to direction 1; the others, including the first
        // finishing one, stay at 0.
        EXPECT_EQ(path->getReliefDirection(), i == 3 ? 1 : 0) << i;
        EXPECT_EQ(path->getFinishing(), QList<bool>{i >= 2});
    }
    auto *rough = static_cast<RotationReliefPath *>(paths[0]);
    // Roughing works on the objects and the supports together, without duplicates, and its count
    // is 3 to match. Finishing leaves the supports out and keeps the stored count.
    EXPECT_EQ(rough->getSelectedMeshes(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(rough->getSelectObjCount(), 3);
    EXPECT_EQ(rough->getMachiningAllowance(), QList<double>{0.4});
    EXPECT_EQ(rough->getSideAllowance(), QList<double>{0.1});
    EXPECT_EQ(paths[2]->getSelectedMeshes(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(paths[2]->getSelectObjCount(), 5);
    qDeleteAll(paths);
}

// Unnamed rows used to become records cut with no tool, or, for the rotary carving, phantom
// default end mills with their own numbers.
TEST_F(Relief3DTest, AnEntryWithoutANamedToolFailsTheRunNamingIt)
{
    struct Row
    {
        const char *what;
        int list; // 0 roughing, 1 finishing, 2 contour
        const char *reason;
    };
    const Row rows[] = {
        {"roughing", 0, "3D Relief Roughing-1: Recommended tool is required."},
        {"finishing", 1, "3D Relief Finishing-1: Recommended tool is required."},
        {"contour", 2, "3D Contour-1: Recommended tool is required."},
    };
    // Each round spoils one list and leaves the other two usable, so an empty result proves that
    // one bad entry drops the whole build, not just its own record.
    for (const Row &row : rows) {
        const BaseScheme named = entryWith({namedTool("t", "Tool")});
        const BaseScheme unnamed = entryWith({namedTool("empty", "")});
        scheme().lstRoughScheme = {row.list == 0 ? unnamed : named};
        scheme().lstFineScheme = {row.list == 1 ? unnamed : named};
        scheme().lstContourScheme = {row.list == 2 ? unnamed : named};
        // Kept in a variable because lastError() is read from the same object after the build.
        Relief3DStrategy strategy{*ProjectManager::instance()};
        const QList<Paths *> built = strategy.buildPaths(nullptr);
        EXPECT_TRUE(built.isEmpty()) << row.what;
        EXPECT_EQ(strategy.lastError(), QString::fromLatin1(row.reason)) << row.what;
        qDeleteAll(built);
    }
}

TEST(Relief4DStrategy, UnnamedRowsMakeNoCarving)
{
    SchemeProjectFixture fixture;
    ProjectData &data = fixture.project();
    data.relief4DScheme.lstSelectMashID = {"a"};
    data.relief4DScheme.nSelectObjCount = 1;
    // The unnamed rows stand first in roughing and last in finishing. Skipping them must leave no
    // gap in the numbers, so R1 is T1 and F1 is T2, and the change of direction must go to the
    // last row that is cut, not the last row in the list.
    data.relief4DScheme.lstRoughTools = {namedTool("", ""), namedTool("r1", "R1")};
    data.relief4DScheme.lstFineTools = {namedTool("f1", "F1"), namedTool("", "")};
    FakeSchemeContext context;
    const QList<Paths *> paths = Relief4DStrategy(*ProjectManager::instance()).buildPaths(&context);
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]Rotary Carving-1", "[T2]Rotary Carving-2"}));
    EXPECT_EQ(static_cast<RotationReliefPath *>(paths[1])->getReliefDirection(), 1)
        << "the last carving that is cut turns the direction";
    qDeleteAll(paths);
}
