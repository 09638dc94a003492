// The window's side of the headless checks (tests/cam/ProjectPocketTest.cpp): a real drawing
// imported into the work area, a 2D pocket (or a profile with automatic tabs and a drilling)
// calculated the way Calculate does it, the program exported and the project saved. Runs only
// as that test's child.

#include "ControllerFixture.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/PathTabs.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>

#include <support/TempAppData.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const char *const kOutputFolder = "FENRIK_TEST_CAM_OUTPUT";
const char *const kDrawingFile = "FENRIK_TEST_CAM_DRAWING";

// Every closed line drawing of more than two positions below the mesh.
void closedDrawings(Mesh *mesh, std::vector<Mesh *> &out)
{
    if (!mesh)
        return;
    if (mesh->kind == MeshKind::Shape && mesh->geometry &&
        mesh->geometry->position.values.size() > 2 && mesh->isClosedPolyline())
        out.push_back(mesh);
    for (Mesh *child : mesh->children)
        closedDrawings(child, out);
}

double planArea(Mesh *mesh)
{
    const Box3 box = mesh->worldBoundingBox();
    return box.isEmpty() ? 0.0 : double(box.size().x) * double(box.size().y);
}

bool inside(const Box3 &inner, const Box3 &outer)
{
    return inner.min.x > outer.min.x && inner.min.y > outer.min.y && inner.max.x < outer.max.x &&
           inner.max.y < outer.max.y;
}

// The work area with the drawing imported under a coordinate node placed off its origin;
// the widest closed outline with every closed outline inside it as its islands.
std::vector<Mesh *> importOutlines(const QString &drawing)
{
    ProjectManager *manager = ProjectManager::instance();
    DesignAreaController *controller = DesignAreaController::instance();
    controller->resetScene();
    Scene *scene = controller->scene();
    const std::string node =
        scene->addAxisNode(glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), std::string());
    EXPECT_TRUE(scene->setCurrentAxisNode(node));
    ProjectData &project = manager->projectData();
    if (!manager->currentDesignItem()) {
        auto item = std::make_unique<DesignItem>();
        item->setUuid(node);
        project.designItems[project.emCurMachiningAngle] = std::move(item);
    }
    EXPECT_NE(manager->currentDesignItem(), nullptr);
    // Placed off the node's origin: the work frame must come through the file as it is.
    scene->currentAxisNode()->setPosition(glm::vec3(12.5f, -7.25f, 0.0f));
    scene->currentAxisNode()->updateMatrixWorld();

    ModelLoader loader;
    const std::vector<Mesh *> layers = loader.load(drawing.toStdWString(), 0, false);
    EXPECT_FALSE(layers.empty()) << loader.lastError.toStdString();
    for (Mesh *layer : layers) {
        EXPECT_NE(scene->attachToAxisNode(layer), nullptr);
        layer->updateBoundingBox();
    }
    std::vector<Mesh *> closed;
    for (Mesh *layer : layers)
        closedDrawings(layer, closed);
    EXPECT_FALSE(closed.empty()) << "no closed outline in " << drawing.toStdString();
    if (closed.empty())
        return {};
    std::stable_sort(closed.begin(), closed.end(),
                     [](Mesh *a, Mesh *b) { return planArea(a) > planArea(b); });
    std::vector<Mesh *> chosen{closed.front()};
    const Box3 outer = closed.front()->worldBoundingBox();
    for (std::size_t i = 1; i < closed.size(); ++i)
        if (inside(closed[i]->worldBoundingBox(), outer))
            chosen.push_back(closed[i]);
    return chosen;
}

// The record handed to the project's current item.
template <typename Record> Record *addToProject(std::unique_ptr<Record> made)
{
    Record *record = made.get();
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    QList<Paths *> list = item->getPathList();
    list.append(made.release());
    item->setPathList(list);
    return record;
}

} // namespace

TEST(WindowPocketProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless pocket check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    DesignAreaController *controller = DesignAreaController::instance();
    const std::vector<Mesh *> chosen = importOutlines(drawing);
    ASSERT_FALSE(chosen.empty());

    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(controllertest::flatTool(3.0, 1, QStringLiteral("3 Flat")));
    tools.push_back(controllertest::flatTool(1.0, 2, QStringLiteral("1 Flat")));
    Pocket2DPath *record = addToProject(controllertest::pocketOf(chosen, std::move(tools), 1.5));
    std::int32_t answer = area.sltApplyPath(record);
    if (answer != 0 && chosen.size() > 1) {
        // Islands that cross each other bound no region: the outline alone then.
        record->setSelectedMeshes({chosen.front()->id});
        answer = area.sltApplyPath(record);
    }
    ASSERT_EQ(answer, 0);
    ASSERT_EQ(record->getPathState(), 1);

    QString error;
    ASSERT_TRUE(controller->exportGcodeToFile({record}, QDir(output).filePath("pocket.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("pocket.fks"), error))
        << error.toStdString();
    area.closeProject();
}

TEST(WindowProfileDrillProgram, SavesTheProjectAndTheProgramCalculateWrites)
{
    const QString output = qEnvironmentVariable(kOutputFolder);
    const QString drawing = qEnvironmentVariable(kDrawingFile);
    if (output.isEmpty() || drawing.isEmpty())
        GTEST_SKIP() << "only run by the headless profile and drilling check of tests/cam";
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    manager->clearProject();
    CutterPathDesignArea area(1.0);
    DesignAreaController *controller = DesignAreaController::instance();
    const std::vector<Mesh *> chosen = importOutlines(drawing);
    ASSERT_FALSE(chosen.empty());

    // Outside the widest outline with four automatic box tabs.
    auto profile = std::make_unique<Contour2DPath>();
    controllertest::setUpRecord(*profile, {chosen.front()},
                                controllertest::flatTool(3.0, 1, QStringLiteral("3 Flat")), 2.0,
                                QStringLiteral("Profile"));
    profile->setContourPosition(0);
    PathTabs tabs;
    tabs.setSupportTabs(1);
    tabs.setTabsShape(1);
    tabs.setTabsLayout(1);
    tabs.setTabsWidth(4.0);
    tabs.setTabsHeight(1.0);
    tabs.tabsAutoNums = 4;
    profile->setTabs(tabs);
    Contour2DPath *contour = addToProject(std::move(profile));
    ASSERT_EQ(area.sltApplyPath(contour), 0);
    ASSERT_EQ(contour->getPathState(), 1);
    ASSERT_FALSE(contour->getSupportTabList().empty());

    // A hole at each island, or at the outline itself without any; a retract after each level.
    std::vector<Mesh *> holes(chosen.begin() + (chosen.size() > 1 ? 1 : 0), chosen.end());
    auto drilling = std::make_unique<Drill2DPath>();
    controllertest::setUpRecord(*drilling, holes,
                                controllertest::flatTool(2.0, 2, QStringLiteral("2 Drill")), 3.0,
                                QStringLiteral("Drilling"));
    drilling->setRetractPosition(2);
    drilling->setRetractDistance(0.5);
    Drill2DPath *drill = addToProject(std::move(drilling));
    ASSERT_EQ(area.sltApplyPath(drill), 0);
    ASSERT_EQ(drill->getPathState(), 1);

    QString error;
    ASSERT_TRUE(controller->exportGcodeToFile({contour, drill},
                                              QDir(output).filePath("profile-drill.nc"), &error))
        << error.toStdString();
    ASSERT_TRUE(manager->saveProjectFile(QDir(output).filePath("profile-drill.fks"), error))
        << error.toStdString();
    area.closeProject();
}
