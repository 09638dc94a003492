// Imports into a fresh project and clicks during an object choice, through the work-area page
// with its 3D view on screen under Xvfb.
#include "WorkAreaPageFixture.h"
#include "WorkAreaViewProbe.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/core/Camera.h>
#include <render/view/MainWidget.h>
#include <editing/EditDialogHost.h>
#include <editing/ObjectDlg.h>
#include <selection/ChooseObjBtnWgt.h>
#include <widgets/MenuListWidget.h>
#include <widgets/SimpleRenameEdit.h>

#include <support/ScreenLanguage.h>

#include <support/TestData.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class WorkAreaChoice : public fenrik::test::WorkAreaPageTest
{
protected:
    void SetUp() override { openPage(); }
    bool import(SchemeType kind, const QStringList &files)
    {
        area->sltSelectScheme(kind, files);
        return fenrik::test::waitUntil([this] { return !area->isImporting(); }, 60000);
    }
    Scene *scene() const { return DesignAreaController::instance()->scene(); }
    ProjectData &project() const { return ProjectManager::instance()->projectData(); }
    // The view pixel over the middle of the mesh's box.
    QPoint pixelOf(Mesh *mesh) const
    {
        Application *app = view->app();
        const glm::vec4 clip = app->camera->projectionMatrix() * app->camera->viewMatrix() *
                               glm::vec4(mesh->worldBoundingBox().center(), 1.0f);
        return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 480.0f),
                static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * 360.0f)};
    }
    void click(const QPoint &at)
    {
        Application *app = view->app();
        app->onMouse(at.x(), at.y(), -1, -1);
        app->onMouse(at.x(), at.y(), 0, 1);
        view->grabFramebuffer();
        app->onMouse(at.x(), at.y(), 0, 0);
        view->grabFramebuffer();
        QCoreApplication::processEvents();
    }
};

// Until the stock's faces are set up, imports used to land in the scene only: in no face's
// lists, so neither the object list nor a saved project knew of them.
TEST_F(WorkAreaChoice, ImportsIntoAProjectWithoutFacesJoinTheCurrentFace)
{
    ASSERT_TRUE(project().designItems.empty());
    ASSERT_TRUE(import(Scheme3DCNC, {fenrik::test::testDataPath("render/step_block.stl")}));
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_NE(face, nullptr);
    ASSERT_NE(scene()->currentAxisNode(), nullptr);
    EXPECT_EQ(face->getUuid(), scene()->currentAxisNode()->id)
        << "the face's work origin is the node the model went under";
    EXPECT_EQ(face->getName(), QStringLiteral("TOP"));
    ASSERT_EQ(project().lst3DModels.size(), 1u);
    const std::vector<std::string> ids = project().lst3DModels.front()->getListMeshesUuids();
    ASSERT_FALSE(ids.empty());
    for (const std::string &id : ids)
        EXPECT_NE(scene()->findMeshRecursive(id), nullptr) << id;
    // Its first layer, made once.
    EXPECT_EQ(face->getGraphicsList().size(), 1);

    // A drawing goes into the same face's layers; no second face or layer is made for it.
    QTemporaryDir dir;
    const QString drawing = dir.filePath("square.dxf");
    ASSERT_TRUE(fenrik::test::writeDxf(
        drawing, "0\nLWPOLYLINE\n8\noutline\n90\n4\n70\n1\n"
                 "10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"));
    project().designItems.clear();
    ASSERT_TRUE(import(Scheme2DCNC, {drawing}));
    DesignItem *top = ProjectManager::instance()->currentDesignItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(project().designItems.size(), 1u);
    const QList<Graphics *> layers = top->getGraphicsList();
    ASSERT_EQ(layers.size(), 2) << "the first layer and the drawing";
    bool drawingListed = false;
    for (const Graphics *layer : layers)
        drawingListed = drawingListed || layer->getName().contains(QStringLiteral("square.dxf"));
    EXPECT_TRUE(drawingListed);
}

// While a choice runs a click adds to the selection as Shift does, and the chooser follows the
// selection: both models end up chosen. After the choice a click replaces the selection again.
TEST_F(WorkAreaChoice, ClicksDuringAChoiceAddToTheObjectsTheChooserGets)
{
    const QString stl = fenrik::test::testDataPath("render/step_block.stl");
    ASSERT_TRUE(import(Scheme2DCNC, {stl, stl}));
    ASSERT_EQ(project().lst3DModels.size(), 2u);
    std::vector<Mesh *> models;
    for (const auto &entry : project().lst3DModels) {
        Mesh *mesh = scene()->findMeshRecursive(entry->getListMeshesUuids().front());
        ASSERT_NE(mesh, nullptr);
        models.push_back(mesh);
    }
    // Side by side, both in the view.
    const float width = models[0]->worldBoundingBox().size().x;
    models[1]->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(2.0f * width, 0, 0)) *
                             models[1]->worldMatrix,
                         true);
    view->frameModels();
    view->grabFramebuffer();
    const QPoint first = pixelOf(models[0]);
    const QPoint second = pixelOf(models[1]);
    ASSERT_GT((first - second).manhattanLength(), 20);

    ChooseObjBtnWgt chooser;
    area->sltStartChooseObj({}, &chooser, 0);
    ASSERT_TRUE(area->isChoosingObj());
    EXPECT_TRUE(view->app()->addToSelection);
    click(first);
    click(second);
    ASSERT_TRUE(
        fenrik::test::waitUntil([&] { return chooser.selectedObjectIds().size() >= 2; }, 5000));
    std::vector<std::string> chosen = chooser.selectedObjectIds();
    std::vector<std::string> expected{models[0]->id, models[1]->id};
    std::sort(chosen.begin(), chosen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(DesignAreaController::instance()->selectedMeshes().size(), 2u);

    // A second click on a chosen model takes it out again.
    click(second);
    ASSERT_TRUE(
        fenrik::test::waitUntil([&] { return chooser.selectedObjectIds().size() == 1; }, 5000));
    EXPECT_EQ(chooser.selectedObjectIds().front(), models[0]->id);

    area->sltEndChooseObj(false);
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(view->app()->addToSelection);
    click(second);
    const std::vector<Mesh *> selected = DesignAreaController::instance()->selectedMeshes();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), models[1]);
}

// A drawing of three holes of 6 mm and one of 12 mm; the circles by diameter, smallest first.
class WorkAreaHoleChoice : public WorkAreaChoice
{
protected:
    void SetUp() override
    {
        WorkAreaChoice::SetUp();
        if (IsSkipped())
            return;
        const QString drawing = dir.filePath("holes.dxf");
        ASSERT_TRUE(fenrik::test::writeDxf(drawing, "0\nCIRCLE\n8\nholes\n10\n100\n20\n100\n30\n0\n40\n3\n"
                                                    "0\nCIRCLE\n8\nholes\n10\n130\n20\n100\n30\n0\n40\n3\n"
                                                    "0\nCIRCLE\n8\nholes\n10\n160\n20\n100\n30\n0\n40\n3\n"
                                                    "0\nCIRCLE\n8\nholes\n10\n130\n20\n130\n30\n0\n40\n6\n"));
        ASSERT_TRUE(import(Scheme2DCNC, {drawing}));
        for (const Graphics *layer : ProjectManager::instance()->currentDesignItem()->getGraphicsList())
            for (const std::string &id : layer->getListMeshesUuids()) {
                std::vector<Mesh *> walk;
                if (Mesh *top = scene()->findMeshRecursive(id))
                    walk.push_back(top);
                while (!walk.empty()) {
                    Mesh *mesh = walk.back();
                    walk.pop_back();
                    if (mesh->kind == MeshKind::Shape && mesh->geometry)
                        circles.push_back(mesh);
                    walk.insert(walk.end(), mesh->children.begin(), mesh->children.end());
                }
            }
        ASSERT_EQ(circles.size(), 4u);
        std::sort(circles.begin(), circles.end(), [](Mesh *a, Mesh *b) {
            return a->worldBoundingBox().size().x < b->worldBoundingBox().size().x;
        });
        view->frameModels();
        view->grabFramebuffer();
    }
    std::vector<std::string> sortedIds(std::vector<std::string> ids) const
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<std::string> idsOf(const std::vector<Mesh *> &meshes) const
    {
        std::vector<std::string> ids;
        for (Mesh *mesh : meshes)
            ids.push_back(mesh->id);
        return sortedIds(ids);
    }
    // Clicks the circle and waits until the chooser has heard of the click.
    std::vector<std::string> pick(ChooseObjBtnWgt &chooser, Mesh *circle)
    {
        const std::vector<std::string> before = chooser.selectedObjectIds();
        // The pointer rests on the circle first, as a user's does before clicking.
        Application *app = view->app();
        const glm::vec4 clip = app->camera->projectionMatrix() * app->camera->viewMatrix() *
                               glm::vec4(circle->worldBoundingBox().center(), 1.0f);
        const QPoint at(static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * view->width()),
                        static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * view->height()));
        view->app()->onMouse(at.x(), at.y(), -1, -1);
        view->grabFramebuffer();
        view->grabFramebuffer();
        click(at);
        fenrik::test::waitUntil([&] { return chooser.selectedObjectIds() != before; }, 5000);
        return sortedIds(chooser.selectedObjectIds());
    }

    QTemporaryDir dir;
    std::vector<Mesh *> circles;
};

// In a 2D drilling choice with its same-diameter option on, one click chooses every hole of
// that diameter, and a click on any of them unchooses them all.
TEST_F(WorkAreaHoleChoice, OneClickInADrillChoiceChoosesEveryHoleOfThatDiameter)
{
    ChooseObjBtnWgt chooser;
    chooser.setChooseMode(14);
    chooser.setSameDiameter(true);
    area->sltStartChooseObj({}, &chooser, 0);
    ASSERT_TRUE(area->isChoosingObj());

    EXPECT_EQ(pick(chooser, circles[0]), idsOf({circles[0], circles[1], circles[2]}));
    EXPECT_EQ(idsOf(DesignAreaController::instance()->selectedMeshes()),
              idsOf({circles[0], circles[1], circles[2]}))
        << "the view shows the whole group chosen";
    EXPECT_EQ(pick(chooser, circles[3]), idsOf({circles[0], circles[1], circles[2], circles[3]}))
        << "a hole of its own diameter stands for itself";
    EXPECT_EQ(pick(chooser, circles[2]), idsOf({circles[3]}));
    EXPECT_TRUE(DesignAreaController::instance()->selectedMeshes() ==
                std::vector<Mesh *>{circles[3]});
    area->sltEndChooseObj(false);
}

// Widening needs a 2D hole or pocket choice with its option on: otherwise a click chooses
// the circle alone.
TEST_F(WorkAreaHoleChoice, OtherChoicesChooseTheClickedCircleAlone)
{
    struct Case
    {
        int mode;
        bool same;
    };
    for (const Case c : {Case{14, false}, Case{1, true}, Case{0, true}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " same " << c.same);
        ChooseObjBtnWgt chooser;
        chooser.setChooseMode(c.mode);
        chooser.setSameDiameter(c.same);
        area->sltStartChooseObj({}, &chooser, 0);
        ASSERT_TRUE(area->isChoosingObj());
        EXPECT_EQ(pick(chooser, circles[1]), idsOf({circles[1]}));
        area->sltClearChooseObj();
        area->sltEndChooseObj(false);
        DesignAreaController::instance()->clearSelectionHighlight();
    }
}

class WorkAreaHoleChoiceScreens : public WorkAreaHoleChoice,
                                  public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override {}
};

// The page while a drilling choice holds a whole group of holes, in the language shown. With
// FENRIK_SCREENSHOT_DIR set the page is saved there.
TEST_P(WorkAreaHoleChoiceScreens, TheChosenGroupShowsInTheView)
{
    const fenrik::test::ScreenLanguage language(GetParam());
    ASSERT_TRUE(language.loaded(GetParam()));
    WorkAreaHoleChoice::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    area->resize(1280, 800);
    QCoreApplication::processEvents();
    view->frameModels();
    view->grabFramebuffer();
    ChooseObjBtnWgt chooser;
    chooser.setChooseMode(14);
    chooser.setSameDiameter(true);
    area->sltStartChooseObj({}, &chooser, 0);
    EXPECT_EQ(pick(chooser, circles[1]), idsOf({circles[0], circles[1], circles[2]}));
    view->grabFramebuffer();
    const QString shots = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        area->grab().save(shots + QStringLiteral("/workarea_hole_choice_%1.png").arg(GetParam()));
    }
    area->sltEndChooseObj(false);
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkAreaHoleChoiceScreens, ::testing::Values("en", "zh_CN"));

// Leaving a scheme page takes its contour previews down and ends a choice on the way: the
// view's clicks stop adding to the selection.
TEST_F(WorkAreaChoice, TakingSchemePreviewsDownEndsTheViewsChoice)
{
    ChooseObjBtnWgt chooser;
    area->sltStartChooseObj({}, &chooser, 0);
    ASSERT_TRUE(area->isChoosingObj());
    ASSERT_TRUE(view->app()->addToSelection);
    area->clearSchemeContourPreviews();
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(view->app()->addToSelection);
}

class WorkAreaScreens : public WorkAreaChoice, public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override {}
};

// A four-axis relief with its supports, in the view and in the object list that the window's
// tool menu opens; the list names them in the language shown. With FENRIK_SCREENSHOT_DIR set
// the page is saved there.
TEST_P(WorkAreaScreens, FourAxisSupportsShowInTheViewAndTheObjectList)
{
    const fenrik::test::ScreenLanguage language(GetParam());
    ASSERT_TRUE(language.loaded(GetParam()));
    openPage();
    if (IsSkipped())
        return;
    EditDialogHost *host = EditDialogHost::attach(*ProjectManager::instance(), area.get());
    // As the relief scheme sets it up: the four faces about the rotary axis, then the model.
    area->sltSelectScheme(Scheme4DRelief, {});
    project().b4DType = true;
    area->sltEditCoordinate(true, true, true, true, static_cast<OriginPoint>(11), true);
    area->importModelFiles({fenrik::test::testDataPath("render/step_block.stl")});
    ASSERT_TRUE(fenrik::test::waitUntil([this] { return !area->isImporting(); }, 60000));
    ASSERT_EQ(project().lst3DModels.size(), 1u);
    project().relief4DScheme.lstSelectMashID = project().lst3DModels.front()->getListMeshesUuids();
    ASSERT_EQ(area->updateFourAxisSupports(), 2);
    area->resize(1280, 800);
    QCoreApplication::processEvents();
    view->frameModels();
    view->grabFramebuffer();

    QWidget *objectButton = host->menu()->findChild<QWidget *>(QStringLiteral("MenuBtn_Object"));
    ASSERT_NE(objectButton, nullptr);
    host->sltMenubuttonClickedById(1, objectButton->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(host->objectDialog()->isVisible());
    QStringList names;
    for (const SimpleRenameEdit *edit : host->objectDialog()->findChildren<SimpleRenameEdit *>())
        names << edit->text();
    const bool chinese = GetParam() == QLatin1String("zh_CN");
    EXPECT_TRUE(
        names.contains(chinese ? QString::fromUtf8("卡盘支撑") : QStringLiteral("Chuck Support")))
        << names.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(names.contains(chinese ? QString::fromUtf8("尾座支撑")
                                       : QStringLiteral("Tailstock Support")))
        << names.join(QLatin1Char(',')).toStdString();
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        area->grab().save(dir + QStringLiteral("/workarea_supports_%1.png").arg(GetParam()));
    }
    host->closeEditDialogs(false);
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkAreaScreens, ::testing::Values("en", "zh_CN"));

} // namespace
