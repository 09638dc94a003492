// A new stock from the page: the project's record, the scene's stock and work origins, and the
// operations of a four-axis project fitted to the stock's radius.
#include "ControllerFixture.h"
#include "../project/ProjectTestSupport.h"

#include <workarea/CutterPathDesignArea.h>

#include <operations/KnifePathControl.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/commands/CommandStack.h>
#include <sections/SectionModals.h>

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <memory>

namespace {

using controllertest::ControllerTest;

class PageStock : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        StockInfo &stock = manager->projectData().stStockInfo;
        stock.StockShape = 1;
        stock.length = 100.0;
        stock.width = 60.0;
        stock.height = 20.0;
        area = std::make_unique<CutterPathDesignArea>(1.0);
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &title,
                                          const QString &) { told << title; };
    }
    void TearDown() override
    {
        SectionModals::reset();
        area.reset();
        ControllerTest::TearDown();
    }
    // A 2D pocket of the type on the face with those depths, calculated.
    Paths *addRecord(int face, int type, double endDepth)
    {
        ProjectData &pd = manager->projectData();
        if (!pd.designItems[face])
            pd.designItems[face] = std::make_unique<DesignItem>();
        Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        Paths *record = controllertest::pocketOf({outline}, {}, 1.0).release();
        record->setType(type);
        record->depth().setStartDepth(0.0);
        record->depth().setEndDepth(endDepth);
        record->setPathState(1);
        QList<Paths *> list = pd.designItems[face]->getPathList();
        list << record;
        pd.designItems[face]->setPathList(list);
        return record;
    }

    std::unique_ptr<CutterPathDesignArea> area;
    QStringList told;
};

TEST_F(PageStock, TheStockAndItsWorkOriginsTakeTheNewSize)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    Paths *record = addRecord(0, 0, 2.0);
    manager->setProjectModified(false);
    area->sltStockSizeChanged(120.0, 80.0, 30.0, 0.0, 1);
    const StockInfo &stock = manager->projectData().stStockInfo;
    EXPECT_DOUBLE_EQ(stock.length, 120.0);
    EXPECT_DOUBLE_EQ(stock.width, 80.0);
    EXPECT_DOUBLE_EQ(stock.height, 30.0);
    EXPECT_EQ(stock.StockShape, 1);
    EXPECT_TRUE(manager->isProjectModified());
    const AxisNodeMesh *node =
        scene->findAxisNodeMesh(manager->projectData().designItems.at(0)->getUuid());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(glm::vec3(node->worldMatrix[3]),
                                           glm::vec3(-60, -40, 15), 1e-3f)));
    // A three-axis project's operations keep their depths.
    EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 2.0);
    EXPECT_EQ(record->getPathState(), 1);
    EXPECT_TRUE(told.isEmpty());
}

// A page on a project of its own sizes that project's stock and fits that project's
// operations, leaving the shared project as it was.
TEST_F(PageStock, APageOnItsOwnProjectSizesThatProjectsStock)
{
    fenrik::test::FreshProjectManager own;
    own.projectData().b4DType = true;
    own.projectData().stStockInfo = manager->projectData().stStockInfo;
    own.projectData().designItems[0] = std::make_unique<DesignItem>();
    Mesh *outline = addOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Paths *record = controllertest::pocketOf({outline}, {}, 1.0).release();
    record->depth().setStartDepth(0.0);
    record->depth().setEndDepth(2.0);
    record->setPathState(1);
    own.projectData().designItems[0]->setPathList({record});
    manager->setProjectModified(false);
    {
        CutterPathDesignArea page(own, 1.0);
        page.sltStockSizeChanged(100.0, 0.0, 0.0, 40.0, 0);
    }
    EXPECT_DOUBLE_EQ(own.projectData().stStockInfo.diameter, 40.0);
    EXPECT_EQ(own.projectData().stStockInfo.StockShape, 0);
    EXPECT_TRUE(own.isProjectModified());
    // The radius of 20 reaches the record of the page's project.
    EXPECT_DOUBLE_EQ(record->depth().getStartDepth(), -20.0);
    EXPECT_EQ(record->getPathState(), 0);

    const StockInfo &shared = manager->projectData().stStockInfo;
    EXPECT_DOUBLE_EQ(shared.length, 100.0);
    EXPECT_DOUBLE_EQ(shared.width, 60.0);
    EXPECT_EQ(shared.StockShape, 1);
    EXPECT_FALSE(manager->isProjectModified());
}

TEST_F(PageStock, AFourAxisProjectsOperationsFitTheStockRadiusAndTheUserIsToldOnce)
{
    manager->projectData().b4DType = true;
    Paths *below = addRecord(0, 0, 2.0);
    Paths *beyond = addRecord(0, 0, -30.0);
    Paths *inside = addRecord(2, 0, -5.0);
    Paths *chamfer = addRecord(2, 13, 2.0);
    // A round bar of 40: radius 20.
    area->sltStockSizeChanged(100.0, 0.0, 0.0, 40.0, 0);
    const struct
    {
        Paths *record;
        double end;
    } expected[] = {{below, 2.0 - 20.0}, {beyond, 3.0 - 20.0}, {inside, -5.0}, {chamfer, 2.0}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.end);
        EXPECT_DOUBLE_EQ(e.record->depth().getStartDepth(), -20.0);
        EXPECT_DOUBLE_EQ(e.record->depth().getEndDepth(), e.end);
        EXPECT_DOUBLE_EQ(e.record->getSafePosition().getSafeZ(), 23.0);
        EXPECT_DOUBLE_EQ(e.record->getSafePosition().getStartZ(), 23.0);
        EXPECT_EQ(e.record->getPathState(), 0);
    }
    EXPECT_EQ(told, QStringList{QStringLiteral("Toolpath Parameters Updated")});
    EXPECT_TRUE(area->pathControl()->needPreview());

    // The same stock again changes nothing and says nothing.
    told.clear();
    below->setPathState(1);
    EXPECT_EQ(area->sltUpdatePathInfoList(), 0);
    EXPECT_EQ(below->getPathState(), 1);
    EXPECT_TRUE(told.isEmpty());

    // A cuboid's radius is half its cross diagonal: 30 by 40 gives 25.
    area->sltStockSizeChanged(100.0, 30.0, 40.0, 0.0, 1);
    EXPECT_DOUBLE_EQ(inside->depth().getStartDepth(), -25.0);
    EXPECT_DOUBLE_EQ(inside->getSafePosition().getSafeZ(), 28.0);
}

} // namespace

namespace {

// A new project starts from its kind's stock when no defaults file names one: a rotary job's
// 35 mm bar, else a 100 x 100 x 20 block; nothing of the previous project carries over.
TEST_F(PageStock, ANewProjectStartsFromItsKindsStockAndTheTopFace)
{
    const struct
    {
        SchemeType kind;
        double width, height, diameter;
        bool fourAxis;
    } cases[] = {
        {Scheme2DCNC, 100.0, 20.0, 12.0, false},
        {Scheme3DCNC, 100.0, 20.0, 12.0, false},
        {Scheme4DRelief, 35.0, 35.0, 35.0, true},
        {SchemeCustom4D, 35.0, 35.0, 35.0, true},
        {SchemeCustom3D, 100.0, 20.0, 12.0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        ProjectData &project = manager->projectData();
        project.stStockInfo = StockInfo();
        project.stStockInfo.StockShape = 0;
        project.stStockInfo.length = 300.0;
        project.stStockInfo.width = 7.0;
        project.stStockInfo.height = 9.0;
        project.stStockInfo.diameter = 12.0;
        project.emCurMachiningAngle = 2;
        project.b4DType = !c.fourAxis;
        area->sltSelectScheme(c.kind, {});
        const StockInfo &stock = manager->projectData().stStockInfo;
        EXPECT_EQ(stock.StockShape, 1);
        EXPECT_DOUBLE_EQ(stock.length, 100.0);
        EXPECT_DOUBLE_EQ(stock.width, c.width);
        EXPECT_DOUBLE_EQ(stock.height, c.height);
        EXPECT_DOUBLE_EQ(stock.diameter, c.diameter) << "a flat job keeps the bar's diameter";
        EXPECT_EQ(manager->projectData().emCurMachiningAngle, 0);
        EXPECT_EQ(manager->projectData().b4DType, c.fourAxis);
    }
}

TEST(StockAlignTarget, AnchorsLandOnTheStockAsTheOriginsFrameSeesIt)
{
    const struct
    {
        int origin;
        int anchor;
        bool models;
        glm::vec3 target;
    } cases[] = {
        {0, 0, false, {50, 30, -10}},   // centre, middle, from the front-left top corner
        {0, 12, false, {0, 0, -20}},    // left-bottom corner at the bottom
        {2, 8, false, {50, 30, 0}},     // right-top corner at the top, from the top centre
        {4, 4, false, {0, -60, -10}},   // right-bottom from the back-right corner
        {0, 5, true, {50, 30, -0.5f}},  // models into stock: the top 0.5 below
        {10, 1, false, {-50, 60, 0}},   // front face: left-top, middle
        {11, 10, false, {50, 0, -10}},  // rotary: centre at the bottom
        {7, 3, false, {50, 30, -10}},   // a bottom type shares the top centre's row
    };
    for (const auto &c : cases) {
        glm::vec3 target(0.0f);
        ASSERT_TRUE(CutterPathDesignArea::stockAlignTarget(c.origin, c.anchor, 100, 60, 20,
                                                           c.models, 0.5, target))
            << c.origin << "/" << c.anchor;
        EXPECT_TRUE(glm::all(glm::epsilonEqual(target, c.target, 1e-4f)))
            << c.origin << "/" << c.anchor << ": " << target.x << " " << target.y << " "
            << target.z;
    }
    glm::vec3 unused;
    EXPECT_FALSE(CutterPathDesignArea::stockAlignTarget(15, 0, 100, 60, 20, false, 0, unused));
    EXPECT_FALSE(CutterPathDesignArea::stockAlignTarget(0, 15, 100, 60, 20, false, 0, unused));
    EXPECT_FALSE(CutterPathDesignArea::stockAlignTarget(0, -1, 100, 60, 20, false, 0, unused));
}

TEST_F(PageStock, ModelsMoveIntoTheStockByTheirAnchor)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    addStock({-50, -30, -10}, {50, 30, 10});
    Mesh *box = addBox({70, 50, 30}, {10, 10, 10});
    scene->selection = {box};
    area->sltQuickAlign3DModelsToStock(0.5);
    // The centre anchor at the middle: the box's centre on the stock's.
    const glm::vec3 centre = box->worldBoundingBox().center();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(centre, glm::vec3(0.0f), 1e-3f)))
        << centre.x << " " << centre.y << " " << centre.z;
    // A flat selection stays where it is.
    Mesh *outline = addOutline({{200, 0}, {210, 0}, {210, 10}});
    const glm::vec3 before = outline->worldBoundingBox().center();
    scene->selection = {outline};
    area->sltQuickAlign3DModelsToStock(0.5);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(outline->worldBoundingBox().center(), before, 1e-4f)));
}

TEST_F(PageStock, TheMoveDialogsAlignmentPutsTheAnchorOnTheStockOnce)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    addStock({-50, -30, -10}, {50, 30, 10});
    Mesh *box = addBox({70, 50, 30}, {10, 10, 10});
    scene->selection = {box};
    const std::size_t steps = controller->commandStack()->undoList.size();
    area->sltQuickAlignStock();
    // The centre anchor in the middle of the stock, as the front-left top corner's frame has it.
    const glm::vec3 centre = box->worldBoundingBox().center();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(centre, glm::vec3(0.0f), 1e-3f)))
        << centre.x << " " << centre.y << " " << centre.z;
    EXPECT_EQ(controller->commandStack()->undoList.size(), steps + 1);
    area->sltQuickAlignStock();
    EXPECT_EQ(controller->commandStack()->undoList.size(), steps + 1) << "already there";

    // An outline keeps its height.
    Mesh *outline = addOutline({{200, 40}, {210, 40}, {210, 50}}, 2.0f);
    const float height = outline->worldBoundingBox().min.z;
    scene->selection = {outline};
    area->sltQuickAlignStock();
    const Box3 placed = outline->worldBoundingBox();
    EXPECT_NEAR(placed.center().x, 0.0f, 1e-3f);
    EXPECT_NEAR(placed.center().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(placed.min.z, height);
}

// The set-up form's anchor buttons: its align and autoscale that follow work on the selection
// this makes, whatever was selected before.
TEST_F(PageStock, TheSetUpAnchorSelectsEveryModelAndTheFacesDrawings)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    DesignItem *item = manager->currentDesignItem();
    ASSERT_NE(item, nullptr);
    Mesh *model = addBox({0, 0, 0}, {10, 10, 10});
    auto entry = std::make_unique<Graphics>();
    entry->setType(3);
    entry->setListMeshesUuids({model->id});
    manager->projectData().lst3DModels.push_back(std::move(entry));
    QList<Graphics *> graphics = item->getGraphicsList();
    std::vector<Mesh *> drawn;
    // Outlines, texts and pictures (0 to 2) are taken; a support body (4) is not.
    for (int type : {0, 1, 2, 4}) {
        Mesh *outline = addOutline({{0, 0}, {5, 0}, {5, 5}}, float(type));
        auto *graphic = new Graphics;
        graphic->setType(type);
        graphic->setListMeshesUuids({outline->id});
        graphics << graphic;
        drawn.push_back(outline);
    }
    item->setGraphicsList(graphics);
    Mesh *stray = addBox({50, 0, 0}, {1, 1, 1});
    scene->selection = {stray};

    area->sltSelectAndSetAnchorMode(5);
    const std::vector<Mesh *> &s = scene->selection;
    auto selected = [&s](Mesh *m) { return std::find(s.begin(), s.end(), m) != s.end(); };
    EXPECT_TRUE(selected(model));
    EXPECT_TRUE(selected(drawn[0]));
    EXPECT_TRUE(selected(drawn[1]));
    EXPECT_TRUE(selected(drawn[2]));
    EXPECT_FALSE(selected(drawn[3]));
    EXPECT_FALSE(selected(stray));

    // Without a face only the models are taken.
    manager->projectData().designItems.clear();
    scene->selection = {stray};
    area->sltSelectAndSetAnchorMode(0);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{model});
}

// The relief's supports: a chuck cone before its models and a tailstock cone after them on the
// rotary axis, sized from the stock and the models when the scheme has no sizes yet, and built
// again (not added to) on every change.
TEST_F(PageStock, FourAxisSupportsSitAtEitherEndOfTheModelsAndAreBuiltAgain)
{
    ProjectData &pd = manager->projectData();
    pd.emSchemeType = Scheme4DRelief;
    pd.b4DType = true;
    StockInfo &stock = pd.stStockInfo;
    stock.length = 100.0;
    stock.width = 40.0;
    stock.height = 30.0;
    Mesh *model = addBox({0.0f, 0.0f, 0.0f}, {40.0f, 12.0f, 10.0f});
    auto graphic = std::make_unique<Graphics>();
    graphic->setListMeshesUuids({model->id});
    pd.lst3DModels.push_back(std::move(graphic));
    Relief4DSchemeInfo &scheme = pd.relief4DScheme;
    scheme.lstSelectMashID = {model->id};
    int reloads = 0;
    area->reliefSupportSizesChanged = [&reloads] { ++reloads; };

    ASSERT_EQ(area->updateFourAxisSupports(), 2);
    EXPECT_EQ(reloads, 1);
    EXPECT_DOUBLE_EQ(scheme.dDiameter1, 30.0) << "the stock's smallest side";
    EXPECT_DOUBLE_EQ(scheme.dDiameter2, 10.0) << "the models' thinner cross size";
    EXPECT_DOUBLE_EQ(scheme.dLength, 5.0);
    std::vector<const Graphics *> supports;
    for (const auto &entry : pd.lst3DModels)
        if (entry->getType() == 4)
            supports.push_back(entry.get());
    ASSERT_EQ(supports.size(), 2u);
    EXPECT_EQ(supports[0]->getName(), QStringLiteral("Chuck Support"));
    EXPECT_EQ(supports[1]->getName(), QStringLiteral("Tailstock Support"));
    Mesh *chuck = scene->findMeshRecursive(supports[0]->getListMeshesUuids().front());
    Mesh *tail = scene->findMeshRecursive(supports[1]->getListMeshesUuids().front());
    ASSERT_NE(chuck, nullptr);
    ASSERT_NE(tail, nullptr);
    const Box3 c = chuck->worldBoundingBox();
    const Box3 t = tail->worldBoundingBox();
    EXPECT_NEAR(c.max.x, -20.0f, 1e-3f) << "the chuck ends where the models begin";
    EXPECT_NEAR(c.min.x, -25.0f, 1e-3f);
    EXPECT_NEAR(t.min.x, 20.0f, 1e-3f);
    EXPECT_NEAR(t.max.x, 25.0f, 1e-3f);
    EXPECT_NEAR(c.size().y, 30.0f, 0.5f) << "lying along X, its wide end the stock's size";
    EXPECT_NEAR(c.center().y, 0.0f, 1e-3f);

    // Without the tailstock: the chuck alone, the old two gone.
    scheme.bEnableTailstock = false;
    ASSERT_EQ(area->updateFourAxisSupports(), 1);
    EXPECT_EQ(reloads, 1) << "the sizes are set now";
    int count = 0;
    for (const auto &entry : pd.lst3DModels)
        count += entry->getType() == 4;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(scene->findMeshRecursive(tail->id), nullptr);

    // No supports wanted: only the old ones go; other project kinds are left alone.
    scheme.bAutoTab = false;
    EXPECT_EQ(area->updateFourAxisSupports(), 0);
    EXPECT_EQ(pd.lst3DModels.size(), 1u);
    pd.emSchemeType = Scheme3DCNC;
    scheme.bAutoTab = true;
    EXPECT_EQ(area->updateFourAxisSupports(), 0);
    EXPECT_EQ(pd.lst3DModels.size(), 1u);
}

TEST_F(PageStock, TheMainWindowsModeReachesTheSetUpFormAsItsCode)
{
    const struct
    {
        ModeSelectorType mode;
        int code;
    } cases[] = {{ModeVector2D, 1},    {ModeLaser, 1},       {Mode3DModel, 4},
                 {ModePCB, 3},         {ModeRelief3Axis, 2}, {ModeRotary4Axis, 2},
                 {ModeCustom3Axis, 0}, {ModeCustom4Axis, 0}};
    std::vector<int> shown;
    area->setUpModeChosen = [&shown](int code) { shown.push_back(code); };
    for (const auto &c : cases) {
        area->sltModeSelectorType(c.mode);
        EXPECT_EQ(area->currentSetUpModeCode(), c.code) << int(c.mode);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.code) << int(c.mode);
    }
}

} // namespace
