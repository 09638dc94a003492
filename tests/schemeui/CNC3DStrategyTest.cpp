/*
 * Builds 3D toolpaths from scheme entries in a test project and checks the names, order, tools and
 * settings of the result. A test fills the entries and a fake service object, which answers
 * questions about holes, faces, mesh levels and library tools, then builds and inspects the list.
 * The fake is installed globally while a fixture lives, and the earlier services are put back
 * afterwards. Built paths are raw pointers that the test has to delete, and the strategy that
 * built them also tells which step and entry a path came from.
 */
#include "SchemeTestSupport.h"

#include <schemeui/internal/CNC3DStrategy.h>

#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket3DPath.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <map>

using namespace schemeui_test;

namespace cnc3d_test {

// Holes and library tools as a test describes them.
class FakeServices : public CNC3DSchemeServices
{
public:
    std::vector<TopClearanceRegion> topClearanceRegions(const std::vector<std::string> &) override
    {
        return regions;
    }
    HoleClassificationView classifyHoles(const std::vector<std::string> &, bool) override
    {
        return HoleClassificationView{largeHoles, nullptr};
    }
    // Gives an empty result unless smallHoles is set. The pocket takes the caller's name but gets
    // no tool, so the expected lists show it without a [T1] prefix.
    SmallHolePaths buildSmallHolePaths(const Pocket3DScheme &, const HoleClassificationView &,
                                       const QString &pocketName, const QString &) override
    {
        SmallHolePaths paths;
        if (smallHoles) {
            paths.pocket = std::make_unique<Pocket3DPath>();
            paths.pocket->setPathName(pocketName);
        }
        return paths;
    }
    // A category that the test did not fill gives an empty map, which stands for a body without
    // such holes.
    FaceSelectionMap holeFacesByAxis(const std::vector<std::string> &, int category, bool) override
    {
        const auto it = holeFaces.find(category);
        return it == holeFaces.end() ? FaceSelectionMap() : it->second;
    }
    int recognizeHolesOnly(const FaceSelectionMap &) override { return holeCount; }
    // Counts the bodies in the map, not their faces: one body with faces 4 and 5 gives 1.
    int recognizeFeatures(const FaceSelectionMap &faces, bool) override
    {
        return static_cast<int>(faces.size());
    }
    bool hasHoleFeatures(const std::vector<std::string> &ids) override
    {
        return !ids.empty() && holes;
    }
    double commonMeshLevel(const std::vector<std::string> &) override { return level; }
    // Notes the id before searching, so lookedUp holds failed requests too and an empty list
    // proves that the library was not asked. On a miss the caller's tool stays untouched.
    bool loadLibraryTool(const QString &id, Tool &tool) override
    {
        lookedUp << id;
        const auto it = library.find(id);
        if (it == library.end())
            return false;
        tool = it->second;
        return true;
    }

    std::vector<TopClearanceRegion> regions;
    bool largeHoles = false;
    bool smallHoles = false;
    bool holes = false;
    std::map<int, FaceSelectionMap> holeFaces;
    int holeCount = 0;
    // With this level the cut-through test keeps the end offset of the defaults; setting a level
    // such as 4.0 gets a computed one.
    double level = -99999.0;
    std::map<QString, Tool> library;
    QStringList lookedUp;
};

// Members are initialised before the constructor body installs the fake, so these tests rely on
// the strategy fetching the installed services when it works, not when it is constructed. The
// project fixture is declared first and therefore outlives the strategy.
class CNC3DTest : public ::testing::Test
{
protected:
    CNC3DTest() : services(std::make_shared<FakeServices>())
    {
        previous = CNC3DSchemeServices::install(services);
        services->library["{rough}"] = namedTool("{rough}", "Flat 6", 1, 6.0);
        Tool tapered = namedTool("{fine}", "Tapered", 7, 3.175);
        tapered.setCornerRadius(0.5);
        tapered.setStepOver(33.0);
        services->library["{fine}"] = tapered;
        services->library["{drill}"] = namedTool("{drill}", "Drill 5", 5, 5.0);
    }
    // Frees the paths of the last build, then restores the earlier services so that the fake does
    // not leak into the next test.
    ~CNC3DTest() override
    {
        qDeleteAll(paths);
        CNC3DSchemeServices::install(previous);
    }
    CNC3DSchemeInfo &scheme() { return fixture.project().cnc3DScheme; }
    // Selects one whole body: ids are set but no faces, so a test that needs faces adds the map
    // itself.
    Pocket3DScheme rough(const QString &tool = "{rough}")
    {
        Pocket3DScheme entry;
        entry.cutterID = tool;
        entry.lstSelectMashID = {"solid"};
        entry.nSelectObjCount = 1;
        return entry;
    }
    // The work area numbers the tools of kind 4 before generating.
    void build()
    {
        paths = strategy.buildPaths(nullptr);
        renumberTools(paths);
    }
    PathOrigin originOf(int i)
    {
        PathOrigin origin;
        strategy.pathOrigin(paths.at(i), origin);
        return origin;
    }

    SchemeProjectFixture fixture;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<CNC3DSchemeServices> previous;
    CNC3DStrategy strategy{*ProjectManager::instance()};
    QList<Paths *> paths;
};

} // namespace cnc3d_test

using namespace cnc3d_test;

// Restoring the steps also rewrites the stored entries: bodies that are not among the shown models
// are dropped from them, and a drill entry disappears when the bodies have no holes.
TEST_F(CNC3DTest, StepConfigsFollowTheHoles)
{
    auto graphic = std::make_unique<Graphics>();
    graphic->setType(3);
    graphic->setShowState(true);
    // Empty ids and repeats are skipped and the first-seen order is kept, so these four become
    // solid and other.
    graphic->setListMeshesUuids({"solid", "", "solid", "other"});
    fixture.project().lst3DModels.push_back(std::move(graphic));
    EXPECT_EQ(collectShownModelMeshIds(fixture.project()),
              (std::vector<std::string>{"solid", "other"}));

    Drill3DScheme drill;
    drill.lstSelectMashID = {"solid", "gone"};
    drill.stepmesh_face_selection_map = {{"solid", {1}}, {"gone", {2}}};
    scheme().lstDrill3DScheme = {drill};
    services->holes = true;
    FakeSchemeContext context;
    strategy.restoreSchemeSteps(&context);
    ASSERT_EQ(context.steps.size(), 5u);
    // The two steps of type 7 are the rough and the finishing pocket; only the variant flag tells
    // them apart.
    const int types[] = {12, 10, 7, 7, 8};
    const bool variants[] = {false, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(context.steps[i].schemeType, 4);
        EXPECT_EQ(context.steps[i].pathType, types[i]);
        EXPECT_EQ(context.steps[i].variant, variants[i]);
    }
    ASSERT_EQ(scheme().lstDrill3DScheme.size(), 1u);
    EXPECT_EQ(scheme().lstDrill3DScheme[0].lstSelectMashID, std::vector<std::string>{"solid"});
    EXPECT_EQ(scheme().lstDrill3DScheme[0].stepmesh_face_selection_map.size(), 1u);

    // The drill entry cleaned by the first restore is still stored, so the empty list below shows
    // that this second restore removed it.
    services->holes = false;
    FakeSchemeContext without;
    strategy.restoreSchemeSteps(&without);
    EXPECT_EQ(without.steps.size(), 3u);
    EXPECT_TRUE(scheme().lstDrill3DScheme.empty());
}

TEST_F(CNC3DTest, WholeSolidWithoutHolesGivesOneRoughPocket)
{
    scheme().lstRoughPocket3DScheme = {rough()};
    build();
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]3D Pocket Rough-1"}));
    EXPECT_TRUE(paths[0]->getStepMeshFaceSelectionMap().empty());
    EXPECT_EQ(paths[0]->getTools()[0]->getId(), "{rough}");
    EXPECT_EQ(originOf(0).stepType, 7);
    EXPECT_EQ(originOf(0).entryIndex, 0);
    // The body's one roughing must machine something.
    EXPECT_FALSE(originOf(0).mayFindNothing);
}

TEST_F(CNC3DTest, HoleGroupsGivePocketsAllowanceAndLargeHoleContour)
{
    // The first two rows differ only in category, so the allowance of 0.1 comes from the category
    // alone. The last row changes both inputs, so it does not show which of them leads to 0.4.
    const struct
    {
        int category;
        int metalDuty;
        QList<float> allowance;
    } cases[] = {{2, 1, {}}, {0, 1, {0.1f}}, {1, 0, {0.4f}}};
    for (const auto &c : cases) {
        // Frees the previous round's paths, since build() only overwrites the list. In the first
        // round the list is empty and nothing happens.
        qDeleteAll(paths);
        // largeHoles stays false in this test, so the contour expected below does not depend on
        // that flag. The faces given here must also reach the pocket as its own selection.
        services->holeFaces = {{c.category, {{"solid", {4, 5}}}}};
        fixture.project().stStockInfo.material.metalDuty = c.metalDuty;
        scheme().lstRoughPocket3DScheme = {rough()};
        build();
        ASSERT_EQ(pathNames(paths),
                  QStringList({"[T1]3D Pocket Rough-1", "[T1]3D Contour(Large Hole)"}));
        auto *pocket = static_cast<Pocket3DPath *>(paths[0]);
        EXPECT_EQ(pocket->getAxialAllowance(), c.allowance) << c.category;
        EXPECT_EQ(pocket->getStepMeshFaceSelectionMap().at("solid"), (std::vector<int>{4, 5}));
        auto *contour = static_cast<Contour3DPath *>(paths[1]);
        EXPECT_EQ(contour->getType(), 8);
        EXPECT_TRUE(contour->innerContourOnly);
        EXPECT_FALSE(contour->outerContourOnly);
        EXPECT_EQ(contour->getContourPosition(), 1);
        EXPECT_EQ(contour->getDirection(), 2);
        EXPECT_EQ(contour->getModelMeshIds(), std::vector<std::string>{"solid"});
        // A hole group's faces may all be narrower than the main tool.
        EXPECT_TRUE(originOf(0).mayFindNothing);
        EXPECT_FALSE(originOf(1).mayFindNothing);
    }
}

// Each entry yields a small hole pocket, but these are collected and appended after the rough
// ones. Position therefore does not give the entry: paths 2 and 3 belong to entries 0 and 1, which
// is why the origin is checked.
TEST_F(CNC3DTest, SmallHolePocketsComeAfterAllEntries)
{
    services->smallHoles = true;
    scheme().lstRoughPocket3DScheme = {rough(), rough()};
    build();
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]3D Pocket Rough-1", "[T1]3D Pocket Rough-2",
                                             "3D Pocket Small Hole-1", "3D Pocket Small Hole-2"}));
    EXPECT_EQ(originOf(2).entryIndex, 0);
    EXPECT_EQ(originOf(3).entryIndex, 1);
    // Holes narrower than every tool are left to the drilling.
    EXPECT_FALSE(originOf(0).mayFindNothing);
    EXPECT_TRUE(originOf(2).mayFindNothing);
    EXPECT_TRUE(originOf(3).mayFindNothing);
}

TEST_F(CNC3DTest, TopClearanceNeedsAHeightAboveAThousandth)
{
    // A height of exactly 0.001 is not enough, so only the raised region gives a contour. Its two
    // face lists for the same step mesh are merged, sorted and freed of repeats: 3, 1, 3 and 2
    // become 1, 2, 3.
    TopClearanceRegion flat{true, {{"solid", "step", {3, 1, 3}}}, 0.001};
    TopClearanceRegion raised{true, {{"solid", "step", {3, 1, 3}}, {"solid", "step", {2}}}, 2.0};
    services->regions = {flat, raised};
    scheme().lstRoughPocket3DScheme = {rough()};
    build();
    ASSERT_EQ(pathNames(paths),
              QStringList({"3D Contour(Top Clearance)-1", "[T1]3D Pocket Rough-1"}));
    auto *contour = static_cast<Contour3DPath *>(paths[0]);
    EXPECT_TRUE(contour->getTools().isEmpty());
    EXPECT_EQ(contour->getStepMeshFaceSelectionMap().at("step"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(contour->getWorkDirection(), 1);
    EXPECT_TRUE(contour->outerContourOnly);
    EXPECT_EQ(contour->getTabs().getSupportTabs(), 0);
    // Compared with the shipped defaults instead of a literal, so a changed default file does not
    // break the test.
    EXPECT_DOUBLE_EQ(contour->getTabs().getTabsDistance(), shippedDefaults("Contour3DPath.json")
                                                               .value("tab")
                                                               .toObject()
                                                               .value("tabsDistance")
                                                               .toDouble());
}

TEST_F(CNC3DTest, FinishingStepOverAndStrategy)
{
    Pocket3DScheme fine = rough("{fine}");
    fine.stepmesh_face_selection_map = {{"solid", {7}}};
    // Must win over both the entry's own count of 1 and the single body that recognizeFeatures
    // would report.
    services->holeCount = 3;
    scheme().lstFinePocket3DScheme = {fine};
    build();
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]3D Pocket Finishing-1"}));
    auto *pocket = static_cast<Pocket3DPath *>(paths[0]);
    // The library's step over of 33 is replaced. Ten percent of 1.0 mm, twice the corner radius of
    // 0.5, is 0.1 mm; taken over the tool's 3.175 mm it would be 0.3175 mm.
    EXPECT_DOUBLE_EQ(pocket->getTools()[0]->getStepOverMM(), 0.1);
    EXPECT_DOUBLE_EQ(pocket->getTools()[0]->getStepOver(), 10.0);
    EXPECT_EQ(pocket->getFinishing(), QList<bool>{true});
    EXPECT_EQ(pocket->getPocketStrategy(), 1);
    EXPECT_DOUBLE_EQ(pocket->getParallelAngle(), 45.0);
    // On the faces' outline: the ball reaches their edges.
    EXPECT_EQ(pocket->getToolContainment(), 2);
    EXPECT_EQ(pocket->getSelectObjCount(), 3);
    EXPECT_TRUE(originOf(0).variant);
}

// The stored method is display text, so it is matched without regard to case and in more than one
// language. Text that does not name milling, the empty one included, gives a drilling path of type
// 10 instead of a contour of type 8.
TEST_F(CNC3DTest, DrillMethodTextDecidesMillingInAnyShippedLanguage)
{
    const struct
    {
        const char *method;
        int type;
    } cases[] = {{"milling", 8}, {"MILLING", 8},   {"铣削", 8},
                 {"銑削", 8},    {"Drilling", 10}, {"", 10}};
    for (const auto &c : cases) {
        qDeleteAll(paths);
        Drill3DScheme entry;
        entry.cutterID = "{drill}";
        entry.drillMethod = QString::fromUtf8(c.method);
        entry.lstSelectMashID = {"solid"};
        entry.nSelectObjCount = 1;
        scheme().lstDrill3DScheme = {entry};
        build();
        ASSERT_EQ(paths.size(), 1) << c.method;
        EXPECT_EQ(paths[0]->getType(), c.type) << c.method;
        EXPECT_EQ(paths[0]->getPathName(),
                  QString(c.type == 8 ? "[T1]3D Drill-1 (Drill Milling)" : "[T1]3D Drill-1"));
    }
}

// One thread entry gives two paths, the pilot first because the hole must exist before it is
// threaded. The pilot still reports step type 12, so it belongs to the thread step and not to a
// contour step.
TEST_F(CNC3DTest, ThreadPilotContourWithoutFacesUsesTheEntryIds)
{
    Thread3DScheme entry;
    entry.bEnableDrilling = true;
    entry.bDrillMethod = true;
    entry.drillID = "{rough}";
    entry.cutterID = "{thread-missing}";
    entry.lstSelectMashID = {"solid"};
    entry.nSelectObjCount = 1;
    scheme().lstThread3DScheme = {entry};
    build();
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]3D Thread-1 (Pilot_M)", "3D Thread-1"}));
    EXPECT_EQ(paths[0]->getSelectedMeshes(), std::vector<std::string>{"solid"});
    // The ids are copied from the entry but its object count of 1 is not.
    EXPECT_EQ(paths[0]->getSelectObjCount(), 0);
    EXPECT_TRUE(paths[1]->getTools().isEmpty()) << "tool not in the library";
    EXPECT_EQ(originOf(0).stepType, 12);
}

TEST_F(CNC3DTest, ContourCutThroughNeedsACommonLevel)
{
    Contour3DScheme entry;
    entry.cutterID = "{rough}";
    entry.lstSelectMashID = {"solid"};
    entry.nSelectObjCount = 1;
    entry.cutThrough = true;
    entry.bAddSupportTab = true;
    scheme().lstContour3DScheme = {entry};
    fixture.project().stStockInfo.height = 20.0;
    QJsonObject defaults = shippedDefaults("Contour3DPath.json");
    // A value that no calculation here gives, so finding it again shows that the default was left
    // alone while no common level was known.
    defaults.insert("endOffset", 3.5);
    fixture.setDefaults("Contour3DPath.json", defaults);
    build();
    ASSERT_EQ(paths.size(), 1);
    auto *contour = static_cast<Contour3DPath *>(paths[0]);
    EXPECT_DOUBLE_EQ(contour->getEndOffset(), 3.5) << "default file's value kept";
    EXPECT_EQ(contour->getModelMeshIds(), std::vector<std::string>{"solid"});
    EXPECT_EQ(contour->getTabs().getSupportTabs(), 1);
    qDeleteAll(paths);
    // Now the offset is computed: stock height 20 minus level 4 gives 16.
    services->level = 4.0;
    build();
    EXPECT_DOUBLE_EQ(static_cast<Contour3DPath *>(paths[0])->getEndOffset(), 16.0);
}

// Ids come from project files that may have been made elsewhere.
TEST_F(CNC3DTest, OverlongToolIdsAreNotLookedUp)
{
    // One character over the limit. The path is still built, only without a tool, just as for an
    // id that the library does not know.
    scheme().lstRoughPocket3DScheme = {
        rough(QString(kMaxLibraryToolIdLength + 1, QLatin1Char('x')))};
    build();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths[0]->getTools().isEmpty());
    EXPECT_TRUE(services->lookedUp.isEmpty());
}
