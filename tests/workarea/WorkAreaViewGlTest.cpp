#include "CalculateOnJob.h"
#include "ExportOnJob.h"
#include "WorkAreaPageFixture.h"
#include "WorkAreaViewProbe.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <cam/Pocket3DGenerator.h>

#include <i18n/Translator.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationStockLayer.h>
#include <operations/SimulationView.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <workarea/PreviewPlaybackBar.h>
#include <workarea/PreviewSimulation.h>
#include <platform/AppDataPaths.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <widgets/CustomFileDragWidget.h>
#include <editing/EditDialogHost.h>
#include <editing/MoveDlg.h>
#include <editing/RotateDlg.h>

#include <import/ImportResult.h>
#include <render/view/Application.h>
#include <render/view/ImportedMeshes.h>
#include <render/view/MainWidget.h>
#include <render/view/ViewCube.h>
#include <render/core/Camera.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>

#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/ZipBuilder.h>
#include <support/Wait.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

const char *const kStepFile = fenrik::test::kStepSample;
using fenrik::test::changedPixels;
using fenrik::test::EventLoopPulse;
using fenrik::test::ImportLanguage;
using fenrik::test::importLanguages;
using fenrik::test::modelCount;
using fenrik::test::modelMatrices;
using fenrik::test::stopOfRunningImport;

// The work-area page with its 3D view on screen under Xvfb: a new project
// with an STL and a STEP file, orbit, box selection, a gizmo drag, then the
// scene saved, closed and read back. Pictures are saved beside the program.
class WorkAreaView : public fenrik::test::WorkAreaPageTest
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QString::fromLatin1(kStepFile)))
            GTEST_SKIP() << "no STEP sample installed";
        openPage();
    }

    QImage frame() { return view->grabFramebuffer(); }
    Application *app() const { return view->app(); }
    // Imports read on a worker: waits until the page has placed what it read.
    bool importDone()
    {
        return fenrik::test::waitUntil([this] { return !area->isImporting(); }, 60000);
    }
    void save(const QImage &image, const char *name)
    {
        image.save(QCoreApplication::applicationDirPath() + "/" + name);
    }
    // A 2D pocket, generated on the operation job, of a drawing of a 40 x 30 mm plate with a
    // hole imported into the page.
    void platePocket(const QTemporaryDir &dir, Pocket2DPath &record)
    {
        const QString drawing = dir.filePath("plate.dxf");
        ASSERT_TRUE(fenrik::test::writeDxf(
            drawing, "0\nLWPOLYLINE\n8\noutline\n90\n4\n70\n1\n"
                     "10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"
                     "0\nCIRCLE\n8\nholes\n10\n20\n20\n15\n30\n0\n40\n5\n"));
        area->sltSelectScheme(Scheme2DCNC, {drawing});
        ASSERT_TRUE(importDone());
        DesignAreaController *controller = DesignAreaController::instance();
        std::vector<std::string> outlines;
        if (AxisNodeMesh *node = controller->scene()->currentAxisNode())
            node->traverse([&](Mesh *mesh) {
                if (mesh->kind == MeshKind::Shape && mesh->geometry)
                    outlines.push_back(mesh->id);
            });
        ASSERT_EQ(outlines.size(), 2u);
        record.setPathName(QStringLiteral("Pocket 1"));
        record.setSelectedMeshes(outlines);
        PathDepth depth;
        depth.setEndDepth(2.0);
        record.setDepth(depth);
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(5.0);
        record.setSafePosition(safe);
        auto *tool = new Tool;
        tool->setToolNumber(1);
        tool->setToolType(1);
        tool->setDiameter(3.0);
        tool->setTipDiameter(0.0);
        tool->setStepDown(1.0);
        tool->setStepOver(50.0);
        tool->setFeedrate(800);
        tool->setPlungeFeedrate(300);
        record.addTool(tool);
        ASSERT_EQ(controllertest::calculateOnJob(*controller, record), 0);
        record.setPathState(1);
    }
};

TEST_F(WorkAreaView, ImportsOrbitsSelectsDragsAndReopensTheModels)
{
    const QImage empty = frame();
    const QString stl = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
    area->sltSelectScheme(Scheme3DCNC, {stl, QString::fromLatin1(kStepFile)});
    ASSERT_TRUE(importDone());
    Scene *scene = DesignAreaController::instance()->scene();
    ASSERT_EQ(app()->scene, scene);
    ASSERT_EQ(modelCount(scene), 2u);

    const QImage models = frame();
    save(models, "workarea_models.png");
    EXPECT_GT(changedPixels(models, empty), 200);

    // Orbit with the rotate tool.
    const glm::vec3 eyeBefore = app()->camera->eye;
    app()->leftButtonMode = 5;
    app()->onMouse(240, 180, 5, 1);
    for (int i = 1; i <= 4; ++i) {
        app()->onMouse(240 + 15 * i, 180 + 6 * i, -1, -1);
        frame();
    }
    app()->onMouse(300, 204, 5, 0);
    const QImage orbited = frame();
    save(orbited, "workarea_orbit.png");
    EXPECT_GT(glm::length(app()->camera->eye - eyeBefore), 1.0f);
    EXPECT_GT(changedPixels(orbited, models), 100);
    app()->leftButtonMode = 0;

    // A rubber band over the whole view takes both models.
    app()->onMouse(2, 2, 0, 1);
    app()->onMouse(477, 357, -1, -1);
    frame();
    app()->onMouse(477, 357, 0, 0);
    const QImage selected = frame();
    save(selected, "workarea_selected.png");
    // The STEP model is chosen through its face and edge meshes.
    const std::set<std::string> roots = fenrik::test::selectedModels(scene);
    EXPECT_EQ(roots.size(), 2u);
    ASSERT_TRUE(app()->gizmoController->visible);

    // Drag a gizmo handle.
    const std::map<std::string, glm::mat4> beforeDrag = modelMatrices(scene);
    const QPoint handle = fenrik::test::gizmoHandlePixel(*app(), 480, 360);
    const int hx = handle.x(), hy = handle.y();
    ASSERT_GE(hx, 0) << "no gizmo handle found";
    app()->onMouse(hx, hy, 0, 1);
    frame();
    for (int i = 1; i <= 5; ++i) {
        app()->onMouse(hx + 6 * i, hy + 4 * i, -1, -1);
        frame();
    }
    app()->onMouse(hx + 30, hy + 20, 0, 0);
    save(frame(), "workarea_gizmo_drag.png");
    const std::map<std::string, glm::mat4> afterDrag = modelMatrices(scene);
    EXPECT_NE(afterDrag, beforeDrag);

    // Saved, closed and read back: the same models with the same matrices.
    QTemporaryDir dir;
    const QString file = dir.filePath("scene.bin");
    DesignAreaController::instance()->saveScene(file);
    area->closeProject();
    scene = DesignAreaController::instance()->scene();
    EXPECT_EQ(app()->scene, scene);
    EXPECT_TRUE(modelMatrices(scene).empty());
    frame();
    ASSERT_TRUE(DesignAreaController::instance()->loadScene(file));
    const std::map<std::string, glm::mat4> reopened = modelMatrices(scene);
    ASSERT_EQ(reopened.size(), afterDrag.size());
    for (const auto &[name, matrix] : afterDrag) {
        ASSERT_TRUE(reopened.count(name)) << name;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(reopened.at(name)[c][r], matrix[c][r], 1e-4) << name;
    }
    const QImage back = frame();
    save(back, "workarea_reopened.png");
    EXPECT_GT(changedPixels(back, empty), 200);

    // Turn the view to a corner of the view cube.
    Camera &cam = *app()->camera;
    const glm::vec3 corner = CustomCubeGizmo::partCentre(15);
    const QPoint cubePixel = fenrik::test::viewCubePartPixel(cam, 15, glm::vec3(0.2f, 0.3f, 1.0f));
    const int px = cubePixel.x(), py = cubePixel.y();
    app()->onMouse(px, py, -1, -1);
    app()->onMouse(px, py, 0, 1);
    app()->onMouse(px, py, 0, 0);
    frame();
    const QImage cornerView = frame();
    save(cornerView, "workarea_view_cube_corner.png");
    EXPECT_NEAR(glm::distance(glm::normalize(cam.eye - cam.target), glm::normalize(corner)), 0.0f,
                1e-4);
    EXPECT_GT(changedPixels(cornerView, back), 100);
}

// What the page's Import asked and showed.
struct ImportPrompts
{
    QStringList answer;
    QString caption, folder, filter;
    int asked = 0;
    QStringList warnings;
};

void answerImports(CutterPathDesignArea &area, ImportPrompts &prompts)
{
    area.chooseModelFiles = [&prompts](QWidget *, const QString &caption, const QString &folder,
                                       const QString &filter) {
        ++prompts.asked;
        prompts.caption = caption;
        prompts.folder = folder;
        prompts.filter = filter;
        return prompts.answer;
    };
    area.showWarning = [&prompts](const QString &title, const QString &text) {
        prompts.warnings << title + QLatin1Char('|') + text;
    };
}

QString rememberedModel()
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    return config.value(QLatin1String(CustomFileDragWidget::kPreviousOpenModelKey)).toString();
}

TEST_F(WorkAreaView, ImportOffersTheModelFormatsAndLoadsTheChosenFilesOntoTheAxisNode)
{
    ImportPrompts prompts;
    answerImports(*area, prompts);
    auto *import = area->findChild<QAction *>(QStringLiteral("actionImport"));
    ASSERT_NE(import, nullptr);
    const QImage empty = frame();

    // A cancelled dialog changes nothing.
    import->trigger();
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(prompts.filter, CutterPathDesignArea::importFilter(static_cast<SchemeType>(
                                  ProjectManager::instance()->projectData().emSchemeType)));
    EXPECT_EQ(prompts.caption, "Open File");
    EXPECT_EQ(modelCount(app()->scene), 0u);
    EXPECT_TRUE(rememberedModel().isEmpty());
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());

    const QString stl = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
    prompts.answer = QStringList{stl, QString::fromLatin1(kStepFile)};
    import->trigger();
    ASSERT_TRUE(importDone());
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    ASSERT_NE(app()->scene->currentAxisNode(), nullptr);
    EXPECT_EQ(modelCount(app()->scene), 2u);
    EXPECT_TRUE(DesignAreaController::instance()->isProjectModelFile(stl));
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    // The next dialog opens at the last file taken.
    EXPECT_EQ(rememberedModel(), QFileInfo(kStepFile).absoluteFilePath());
    prompts.answer.clear();
    import->trigger();
    EXPECT_EQ(prompts.folder, QFileInfo(kStepFile).absoluteFilePath());

    const QImage models = frame();
    save(models, "workarea_import_action.png");
    EXPECT_GT(changedPixels(models, empty), 200);
}

// Import asked for 3D models only: the dialog offers those, and the model just placed becomes
// the selection for whatever is choosing objects; any other import leaves the selection alone.
TEST_F(WorkAreaView, ModelsAskedForBecomeTheSelectionOncePlaced)
{
    ImportPrompts prompts;
    answerImports(*area, prompts);
    const QString stl = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
    const auto kind =
        static_cast<SchemeType>(ProjectManager::instance()->projectData().emSchemeType);
    Scene *scene = app()->scene;

    prompts.answer = QStringList{stl};
    area->sltOpen3DModel(CutterPathDesignArea::kOpenAnyFile);
    ASSERT_TRUE(importDone());
    EXPECT_EQ(prompts.filter, CutterPathDesignArea::importFilter(kind));
    EXPECT_TRUE(scene->selection.empty());

    area->sltOpen3DModel(CutterPathDesignArea::kOpenModel);
    ASSERT_TRUE(importDone());
    EXPECT_EQ(prompts.filter,
              CutterPathDesignArea::importFilter(kind, CutterPathDesignArea::kOpenModel));
    ASSERT_EQ(modelCount(scene), 2u);
    const auto &models = ProjectManager::instance()->projectData().lst3DModels;
    ASSERT_FALSE(models.empty());
    const std::vector<std::string> last = models.back()->getListMeshesUuids();
    ASSERT_FALSE(scene->selection.empty());
    for (const Mesh *mesh : scene->selection)
        EXPECT_NE(std::find(last.begin(), last.end(), mesh->id), last.end())
            << mesh->id << " is not of the model just placed";
}

// In a board project the page's Import gives board files to the board workflow even with the
// view up, where the model loader would refuse them; a model among them is still loaded.
TEST_F(WorkAreaView, ABoardProjectsImportGivesBoardFilesToItsWorkflow)
{
    ProjectManager::instance()->projectData().emSchemeType = SchemePCB;
    ImportPrompts prompts;
    answerImports(*area, prompts);
    QTemporaryDir dir;
    const QString gerber = dir.filePath(QStringLiteral("board-F_Cu.gtl"));
    ASSERT_TRUE(fenrik::test::writeFile(
        gerber, "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nG36*\nX0Y0D02*\nX100000Y0D01*\n"
                "X100000Y100000D01*\nX0Y100000D01*\nX0Y0D01*\nG37*\nM02*\n"));
    const QString stl = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
    prompts.answer = QStringList{gerber, stl};
    area->sltOpen3DModel();
    ASSERT_TRUE(importDone());
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    const PcbProjectState &board = ProjectManager::instance()->projectData().pcbProject;
    ASSERT_EQ(board.sources.size(), 1);
    EXPECT_EQ(board.sources.first().displayName, QStringLiteral("board-F_Cu.gtl"));
    EXPECT_TRUE(DesignAreaController::instance()->isProjectModelFile(stl));
    EXPECT_FALSE(DesignAreaController::instance()->isProjectModelFile(gerber));
}

TEST_F(WorkAreaView, FailedImportNamesEachFileAndKeepsTheModelsInTheScene)
{
    ImportPrompts prompts;
    answerImports(*area, prompts);
    auto *import = area->findChild<QAction *>(QStringLiteral("actionImport"));
    ASSERT_NE(import, nullptr);
    const QString stl = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
    prompts.answer = QStringList{stl};
    import->trigger();
    ASSERT_TRUE(importDone());
    ASSERT_EQ(modelCount(app()->scene), 1u);
    const std::map<std::string, glm::mat4> before = modelMatrices(app()->scene);

    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.stl");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no model at all\n");
    file.close();
    const QString broken = dir.filePath("broken.step");
    QFile step(broken);
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    step.write("ISO-10303-21;\nHEADER;\nENDSEC;\n");
    step.close();
    const QString cases[] = {garbage, broken, dir.filePath("missing.stl"),
                             dir.filePath("board.gbr")};
    for (const QString &bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        prompts.warnings.clear();
        prompts.answer = QStringList{bad};
        import->trigger();
        ASSERT_TRUE(importDone());
        ASSERT_EQ(prompts.warnings.size(), 1);
        EXPECT_TRUE(prompts.warnings.first().startsWith("Import Failed|"));
        EXPECT_TRUE(prompts.warnings.first().contains(bad))
            << prompts.warnings.first().toStdString();
        EXPECT_EQ(modelMatrices(app()->scene), before);
    }

    // A good file among bad ones is imported; only the bad one is named.
    prompts.warnings.clear();
    prompts.answer = QStringList{garbage, stl};
    import->trigger();
    ASSERT_TRUE(importDone());
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings.first().contains(garbage));
    EXPECT_FALSE(prompts.warnings.first().contains(stl));
    EXPECT_EQ(modelCount(app()->scene), 2u);
}

TEST_F(WorkAreaView, ToolActionsSetTheLeftButtonModeAndCancelReturnsToSelect)
{
    struct Case
    {
        const char *action;
        int mode;
        bool cursor;
    };
    const Case cases[] = {{"actionMove", 1, true}, {"actionTurn", 5, true},
                          {"actionZoom", 6, true}, {"actionSelect", 0, false},
                          {"actionZoom", 6, true}, {"actionCancelLeftMode", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        auto *action = area->findChild<QAction *>(QLatin1String(c.action));
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(app()->leftButtonMode, c.mode);
        // One mode cursor at most: each mode replaces the previous one's.
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, c.cursor);
        const char *checked = c.mode == 0 ? "actionSelect" : c.action;
        EXPECT_TRUE(area->findChild<QAction *>(QLatin1String(checked))->isChecked());
    }

    // The turn tool through the view: a left drag orbits instead of selecting.
    area->findChild<QAction *>(QStringLiteral("actionTurn"))->trigger();
    const glm::vec3 eye = app()->camera->eye;
    app()->onMouse(240, 180, app()->leftButtonMode, 1);
    app()->onMouse(280, 200, -1, -1);
    app()->onMouse(280, 200, app()->leftButtonMode, 0);
    EXPECT_GT(glm::length(app()->camera->eye - eye), 0.1f);
    area->findChild<QAction *>(QStringLiteral("actionCancelLeftMode"))->trigger();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

QImage pageWithDialog(QWidget &page, MainWidget &view, QWidget &dialog);

// A model of two parts turned with the rotate tool's button: reopening the tool on the model
// shows the turn, not zeros. In English and Simplified Chinese, the language chosen before
// the tools are made, as the program starts in it.
class WorkAreaRotateParts : public WorkAreaView, public ::testing::WithParamInterface<int>
{
};

TEST_P(WorkAreaRotateParts, TheRotateToolShowsTheTurnOfAModelOfSeveralParts)
{
    const ImportLanguage shown = importLanguages(QStringLiteral("workarea_rotate_parts"))
                                     .at(static_cast<std::size_t>(GetParam()));
    Translator translator(QCoreApplication::applicationDirPath());
    translator.setLanguage(shown.language);
    QCoreApplication::processEvents();
    EditDialogHost *host = EditDialogHost::attach(*ProjectManager::instance(), area.get());
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene->currentAxisNode()) {
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    }
    auto *model = new Mesh(std::string("parts"), nullptr, MeshKind::FaceSelectable);
    model->pickChildren = true;
    ASSERT_TRUE(scene->attachToAxisNode(model));
    for (float x : {0.0f, 30.0f}) {
        Mesh *part = scene->createCubeMesh(glm::vec3(0.0f), 20.0f, 10.0f, 5.0f);
        part->setPosition(glm::vec3(x, 0.0f, 0.0f));
        part->kind = MeshKind::FaceSelectable;
        model->add(part);
    }
    scene->selectMeshes({model->children.front()}, true);
    host->sltMenubuttonClickedById(5, QPoint());
    RotateDlg *dlg = host->rotateDialog();
    ASSERT_TRUE(dlg->isVisible());
    ASSERT_EQ(scene->selection.size(), 2u);
    dlg->turnButton(2, true)->click();
    host->closeEditDialogs();
    scene->selectMeshes({model->children.back()}, true);
    host->sltMenubuttonClickedById(5, QPoint());
    EXPECT_EQ(dlg->globalLabel(2)->text(), QStringLiteral("90.00°"));
    frame();
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        pageWithDialog(*area, *view, *dlg).save(dir + QLatin1Char('/') + shown.picture);

    // The status texts follow a later change of language without a new selection.
    translator.setLanguage(shown.language == 0 ? 1 : 0);
    QCoreApplication::processEvents();
    const auto *size = area->findChild<QLabel *>(QStringLiteral("lblGraphSize"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->property("fullText").toString().startsWith(QStringLiteral("Size Length:")),
              shown.language != 0)
        << size->property("fullText").toString().toStdString();
    translator.setLanguage(0);
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkAreaRotateParts, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return std::string(param.param == 0 ? "English" : "SimplifiedChinese");
                         });

// The mouse read-out shows the point as the view gives it, already in the current frame: on a
// frame away from the world's origin it was moved into that frame a second time.
class WorkAreaReadOut : public fenrik::test::WorkAreaPageTest
{
protected:
    void SetUp() override { openPage(); }
};

TEST_F(WorkAreaReadOut, TheMousePointIsShownInTheCurrentFrameOnce)
{
    Application *app = view->app();
    ASSERT_NE(app, nullptr);
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene->currentAxisNode())
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    AxisNodeMesh *node = scene->currentAxisNode();
    const glm::mat4 before = node->worldMatrix;
    node->worldMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(40.0f, -25.0f, 10.0f));
    const auto *readOut = area->findChild<QLabel *>(QStringLiteral("lblMousePos"));
    ASSERT_NE(readOut, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    app->mouseWorldPoint = glm::vec4(1.5f, -2.25f, 3.0f, 1.0f);
    app->mouseWorldPointValid = true;
    emit view->updateuistatus();
    node->worldMatrix = before;
    EXPECT_EQ(readOut->property("fullText").toString(),
              QStringLiteral("Mouse X: 1.500 Y: -2.250 Z: 3.000"));
}

// After the window moved to a screen of another ratio, the view draws and picks at that ratio.
TEST_F(WorkAreaView, TheViewTakesTheRatioOfTheScreenItMovedTo)
{
    area->setDevicePixelRatio(2.0);
    EXPECT_EQ(view->currentPixelRatio(), 2.0f);
    frame();
    EXPECT_EQ(app()->camera->pixelRatio, 2.0f);
    // A ratio no screen has is not taken.
    area->setDevicePixelRatio(0.0);
    EXPECT_EQ(view->currentPixelRatio(), 2.0f);
    area->setDevicePixelRatio(1.0);
    frame();
    EXPECT_EQ(app()->camera->pixelRatio, 1.0f);
}

// Escape is the cancel action's key: it leaves the view tool and closes the open edit dialog.
// The action takes the key as a shortcut, so no key press of it reaches a filter.
TEST_F(WorkAreaView, EscapeLeavesTheViewToolAndClosesTheEditDialog)
{
    EditDialogHost *host = EditDialogHost::attach(*ProjectManager::instance(), area.get());
    area->findChild<QAction *>(QStringLiteral("actionTurn"))->trigger();
    host->sltMenubuttonClickedById(4, QPoint());
    ASSERT_TRUE(host->moveDialog()->isVisible());
    QApplication::setActiveWindow(area.get());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(host->moveDialog()->isVisible());
    EXPECT_EQ(app()->leftButtonMode, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

// The page as the user sees it: its tools, the view's last frame and the
// dialog drawn where it stands over them.
QImage pageWithDialog(QWidget &page, MainWidget &view, QWidget &dialog)
{
    QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shot);
    painter.drawImage(view.mapTo(&page, QPoint(0, 0)), view.grabFramebuffer());
    painter.drawPixmap(page.mapFromGlobal(dialog.mapToGlobal(QPoint(0, 0))), dialog.grab());
    return shot;
}

TEST_F(WorkAreaView, LargeImportKeepsTheWindowServingAndStopLeavesTheSceneAsItWas)
{
    ImportPrompts prompts;
    answerImports(*area, prompts);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("large.stl.obj"));
    // 15 MB.
    fenrik::test::writeLargeModel(big, 200000);
    auto *import = area->findChild<QAction *>(QStringLiteral("actionImport"));
    ASSERT_NE(import, nullptr);
    const std::map<std::string, glm::mat4> before = modelMatrices(app()->scene);
    const std::size_t modelsBefore = modelCount(app()->scene);
    QSignalSpy imported(area.get(), &CutterPathDesignArea::sigModelsImported);
    QSignalSpy stopped(area.get(), &CutterPathDesignArea::sigImportStopped);
    EventLoopPulse pulse;
    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_import_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        prompts.answer = QStringList{big};
        fenrik::test::HeldModelRead held(*area);
        import->trigger();
        // The action came back while the file is still being read.
        ASSERT_TRUE(area->isImporting());
        QPushButton *stop = stopOfRunningImport(*area, pulse);
        ASSERT_NE(stop, nullptr);
        QProgressDialog *dialog = fenrik::test::importDialogOf(*area);
        EXPECT_TRUE(dialog->labelText().contains(QStringLiteral("large.stl")))
            << dialog->labelText().toStdString();
        EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
        save(pageWithDialog(*area, *view, *dialog), qPrintable(shown.picture));

        stop->click();
        held.release();
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return !area->isImporting(); }, 60000));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(stopped.count(), shown.language + 1);
        EXPECT_EQ(imported.count(), 0);
        EXPECT_EQ(modelCount(app()->scene), modelsBefore);
        EXPECT_EQ(modelMatrices(app()->scene), before);
        EXPECT_FALSE(DesignAreaController::instance()->isProjectModelFile(big));
        EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    }
    translator.setLanguage(0);
}

// A 2D pocket on a drawing imported into the page, generated on the operation job and
// exported: the program's thumbnail block holds the view's 800x600 picture of the drawing.
TEST_F(WorkAreaView, ExportedPocketCarriesThePictureOfTheView)
{
    QTemporaryDir dir;
    Pocket2DPath record;
    platePocket(dir, record);
    if (HasFatalFailure())
        return;
    save(frame(), "workarea_export_pocket.png");

    const QString path = dir.filePath("pocket.nc");
    QString error;
    ASSERT_TRUE(controllertest::exportFileOnJob({&record}, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray program = file.readAll();
    const int begin = program.indexOf(";(thumbnail_image_begin)\n");
    const int end = program.indexOf(";(thumbnail_image_end)");
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    QByteArray base64;
    for (const QByteArray &line : program.mid(begin, end - begin).split('\n').mid(1)) {
        if (line.isEmpty())
            continue;
        EXPECT_LE(line.size(), 101);
        base64 += line.mid(1);
    }
    const QImage thumbnail = QImage::fromData(QByteArray::fromBase64(base64), "PNG");
    ASSERT_EQ(thumbnail.size(), QSize(800, 600));
    save(thumbnail, "workarea_export_thumbnail.png");
    // The drawing is in the picture: more than the background.
    std::set<QRgb> colours;
    for (int y = 0; y < thumbnail.height(); y += 4)
        for (int x = 0; x < thumbnail.width(); x += 4)
            colours.insert(thumbnail.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
}

// The 3D view's stock follows the run when the run moves without the view's frames (the
// panel's Step, a run going on after a pause): the view, idle on a stock it had caught up
// with, draws again by itself until it shows the move the run came to.
TEST_F(WorkAreaView, TheViewsStockFollowsARunMovedFromThePanel)
{
    QTemporaryDir dir;
    Pocket2DPath record;
    platePocket(dir, record);
    if (HasFatalFailure())
        return;
    auto *simulation = area->findChild<SimulationControls *>();
    ASSERT_NE(simulation, nullptr);
    // The CPU preview: the panel reads the tri-dexel session the view's stock reads.
    simulation->view()->setWorkerProgram(dir.filePath(QStringLiteral("no-such-worker")));
    area->sltPreviewPath({&record});
    ASSERT_TRUE(area->isPreviewActive());
    const auto leave = qScopeGuard([this] { area->sltExitPreview(); });
    stocksim::DexelVisualizer &run = simulation->visualizer();
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return area->previewPlayback().simulation()->canPlay(); }, 120000))
        << run.statusText();
    SimulationStockLayer *layer = area->previewStockLayer();
    ASSERT_NE(layer, nullptr);
    // Only the view's own timer draws from here on: nothing grabs it.
    const auto idleOnItsStock = [&] {
        return layer->meshesShown() > 0 && !layer->isActive() && !view->frameScheduled();
    };
    ASSERT_TRUE(fenrik::test::waitUntil(idleOnItsStock, 120000))
        << "active " << layer->isActive() << ", meshes " << layer->meshesShown() << " "
        << layer->failureText();
    ASSERT_EQ(layer->shownFraction(), 0.0f);
    const int framesBefore = view->framesDrawn();

    simulation->findChild<QPushButton *>("btnSimulationStep")->click();
    EXPECT_TRUE(fenrik::test::waitUntil(
        [&] { return layer->shownFraction() > 0.0f && idleOnItsStock(); }, 60000))
        << "the view's stock stayed at " << layer->shownFraction() << " (active "
        << layer->isActive() << ", frame scheduled " << view->frameScheduled()
        << ") with the run at move " << run.currentMove() << " of " << run.totalMoves();
    EXPECT_GT(run.currentMove(), 0);
    EXPECT_GT(view->framesDrawn(), framesBefore);
}

// A relief over an installed sample part generated through the page: the job carves while the
// window serves its events, its progress shows and Stop ends it, and a stopped
// run leaves the record's toolpaths as they were. English and Simplified Chinese.
TEST_F(WorkAreaView, AReliefGeneratesOnTheJobWhileTheWindowServesAndStopKeepsItsToolpaths)
{
    const QString head = QStringLiteral("/usr/share/opencascade/data/stl/head.stl");
    if (!QFileInfo::exists(head))
        GTEST_SKIP() << "occt-misc head.stl is not installed";
    area->sltSelectScheme(Scheme3DCNC, {head});
    ASSERT_TRUE(importDone());
    DesignAreaController *controller = DesignAreaController::instance();
    std::vector<std::string> models;
    if (AxisNodeMesh *node = controller->scene()->currentAxisNode())
        for (Mesh *child : node->children)
            if (child->kind == MeshKind::Ordinary && child->geometry)
                models.push_back(child->id);
    ASSERT_EQ(models.size(), 1u);
    const Box3 part = controller->scene()->modelsBoundingBox();

    Relief3DPath record;
    record.setPathName(QStringLiteral("Relief 1"));
    record.setSelectedMeshes(models);
    record.setBounding(0);
    record.setPocketStrategy(1);
    record.setToolContainment(2);
    record.setFinishing({true});
    PathDepth depth;
    depth.setStartDepth(0.0);
    depth.setEndDepth(part.max.z - part.min.z);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(part.max.z - part.min.z + 15.0);
    safe.setStartZ(part.max.z - part.min.z + 5.0);
    record.setSafePosition(safe);
    auto *ball = new Tool;
    ball->setToolNumber(1);
    ball->setToolType(0);
    ball->setDiameter(3.0);
    ball->setTipDiameter(3.0);
    ball->setStepDown(2.0);
    ball->setStepOver(40.0);
    ball->setFeedrate(1500);
    ball->setPlungeFeedrate(500);
    record.addTool(ball);
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(record));

    // The event loop keeps turning while the job runs; the previews of its result are then built
    // on this thread, as every operation's are. The longest stall is printed, not asserted: on a
    // loaded machine the scheduler, not the program, decides it.
    qint64 longest = 0;
    int beatsWhileRunning = 0;
    QElapsedTimer sinceBeat;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const Job *job = controller->jobs().operationJob();
        if (job && job->isRunning()) {
            ++beatsWhileRunning;
            if (sinceBeat.isValid())
                longest = std::max(longest, sinceBeat.elapsed());
        }
        sinceBeat.start();
    });
    beat.start(10);
    QElapsedTimer whole;
    whole.start();
    ASSERT_EQ(controllertest::generateInArea(*area, &record), 0);
    beat.stop();
    std::cout << "relief job: " << whole.elapsed() << " ms, longest event-loop stall "
              << longest << " ms while it ran" << std::endl;
    EXPECT_GT(beatsWhileRunning, 1) << "the window stood still while the relief was carved";
    const auto map = record.getGcodeMeshUuidMap();
    ASSERT_FALSE(map.empty());
    ASSERT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
    save(frame(), "workarea_relief_job.png");

    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_relief_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        QElapsedTimer sinceStop;
        std::int32_t answer = 0;
        const bool stopped = fenrik::test::runPressingStop(
            *area,
            [&](QProgressDialog *dialog, QPushButton *stop) {
                EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
                save(pageWithDialog(*area, *view, *dialog), qPrintable(shown.picture));
                sinceStop.start();
            },
            [&] { answer = controllertest::generateInArea(*area, &record); });
        ASSERT_TRUE(stopped) << "the run served no event after its progress showed";
        std::cout << "relief stopped " << sinceStop.elapsed() << " ms after Stop" << std::endl;
        EXPECT_EQ(answer, toolpath::kGenerationStopped);
        EXPECT_EQ(record.getGcodeMeshUuidMap(), map);
        EXPECT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
        EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    }
    translator.setLanguage(0);
}

// A 3D pocket over an installed sample part calculated through the page: the job clears it
// while the window serves its events, its progress shows and Stop ends it, and a stopped run
// leaves the record's toolpaths as they were. English and Simplified Chinese.
TEST_F(WorkAreaView, AThreeDPocketGeneratesOnTheJobWhileTheWindowServesAndStopKeepsItsToolpaths)
{
    const QString head = QStringLiteral("/usr/share/opencascade/data/stl/head.stl");
    if (!QFileInfo::exists(head))
        GTEST_SKIP() << "occt-misc head.stl is not installed";
    area->sltSelectScheme(Scheme3DCNC, {head});
    ASSERT_TRUE(importDone());
    DesignAreaController *controller = DesignAreaController::instance();
    std::vector<std::string> models;
    if (AxisNodeMesh *node = controller->scene()->currentAxisNode())
        for (Mesh *child : node->children)
            if (child->kind == MeshKind::Ordinary && child->geometry)
                models.push_back(child->id);
    ASSERT_EQ(models.size(), 1u);
    const Box3 part = controller->scene()->modelsBoundingBox();

    Pocket3DPath record;
    record.setPathName(QStringLiteral("3D Pocket 1"));
    record.setSelectedMeshes(models);
    record.setPocketStrategy(0);
    record.setToolContainment(1);
    PathDepth depth;
    depth.setStartDepth(0.0);
    depth.setEndDepth(part.max.z - part.min.z);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(part.max.z - part.min.z + 15.0);
    safe.setStartZ(part.max.z - part.min.z + 5.0);
    record.setSafePosition(safe);
    auto *flat = new Tool;
    flat->setToolNumber(1);
    flat->setToolType(1);
    flat->setDiameter(3.0);
    flat->setStepDown(2.0);
    flat->setStepOver(50.0);
    flat->setFeedrate(1500);
    flat->setPlungeFeedrate(500);
    record.addTool(flat);
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(record));

    // The longest stall is printed, not asserted: on a loaded machine the scheduler, not the
    // program, decides it.
    qint64 longest = 0;
    int beatsWhileRunning = 0;
    QElapsedTimer sinceBeat;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const Job *job = controller->jobs().operationJob();
        if (job && job->isRunning()) {
            ++beatsWhileRunning;
            if (sinceBeat.isValid())
                longest = std::max(longest, sinceBeat.elapsed());
        }
        sinceBeat.start();
    });
    beat.start(10);
    QElapsedTimer whole;
    whole.start();
    const std::int32_t made = controllertest::generateInArea(*area, &record);
    beat.stop();
    ASSERT_EQ(made, 0) << DesignAreaController::jobResultMessage(PathType::kPocket3D, made)
                              .toStdString();
    std::cout << "3D pocket job: " << whole.elapsed() << " ms, longest event-loop stall "
              << longest << " ms while it ran" << std::endl;
    EXPECT_GT(beatsWhileRunning, 1) << "the window stood still while the pocket was cleared";
    const auto map = record.getGcodeMeshUuidMap();
    ASSERT_FALSE(map.empty());
    ASSERT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
    save(frame(), "workarea_pocket3d_job.png");

    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_pocket3d_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        QElapsedTimer sinceStop;
        std::int32_t answer = 0;
        const bool stopped = fenrik::test::runPressingStop(
            *area,
            [&](QProgressDialog *dialog, QPushButton *stop) {
                EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
                save(pageWithDialog(*area, *view, *dialog), qPrintable(shown.picture));
                sinceStop.start();
            },
            [&] { answer = controllertest::generateInArea(*area, &record); });
        ASSERT_TRUE(stopped) << "the run served no event after its progress showed";
        std::cout << "3D pocket stopped " << sinceStop.elapsed() << " ms after Stop" << std::endl;
        EXPECT_EQ(answer, cam::kPocketStopped);
        EXPECT_EQ(record.getGcodeMeshUuidMap(), map);
        EXPECT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
        EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    }
    translator.setLanguage(0);
}

// A laser image of an installed picture at a fine line interval calculated through the page: the
// job turns, resamples, dithers and times the picture while the window serves its events, its
// progress shows and Stop ends it, and a stopped run leaves the record's plate as it was.
// English and Simplified Chinese.
TEST_F(WorkAreaView, ALaserImageEngravesOnTheJobWhileTheWindowServesAndStopKeepsItsPlate)
{
    const QString photo = QStringLiteral("/usr/share/doc/gerbv/examples/exposure/example.jpg");
    const QImage picture(photo);
    if (picture.isNull())
        GTEST_SKIP() << "gerbv's example.jpg is not installed";
    area->sltSelectScheme(Scheme2DLaser, {photo});
    ASSERT_TRUE(importDone());
    DesignAreaController *controller = DesignAreaController::instance();
    Mesh *image = nullptr;
    if (AxisNodeMesh *node = controller->scene()->currentAxisNode())
        node->traverse([&image](Mesh *mesh) {
            if (mesh->kind == MeshKind::Transparent && !image)
                image = mesh;
        });
    ASSERT_NE(image, nullptr) << "the picture is no image object of the work area";

    LaserImagePath record;
    record.setPathName(QStringLiteral("Laser Image 1"));
    record.setSelectedMeshes({image->id});
    record.setSpeed(3000.0f);
    record.setLaserPower(50.0f);
    record.setBranches(1);
    // Some 6000 x 4500 pixels: seconds of work.
    record.setLineInterval(0.015f);
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(record));

    // The longest stall is printed, not asserted: on a loaded machine the scheduler, not the
    // program, decides it.
    qint64 longest = 0;
    int beatsWhileRunning = 0;
    QElapsedTimer sinceBeat;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const Job *job = controller->jobs().operationJob();
        if (job && job->isRunning()) {
            ++beatsWhileRunning;
            if (sinceBeat.isValid())
                longest = std::max(longest, sinceBeat.elapsed());
        }
        sinceBeat.start();
    });
    beat.start(10);
    QElapsedTimer whole;
    whole.start();
    const std::int32_t made = controllertest::generateInArea(*area, &record);
    beat.stop();
    ASSERT_EQ(made, 0) << DesignAreaController::jobResultMessage(PathType::kLaserImage, made)
                              .toStdString();
    std::cout << "laser image job: " << whole.elapsed() << " ms, longest event-loop stall "
              << longest << " ms while it ran" << std::endl;
    EXPECT_GT(beatsWhileRunning, 1) << "the window stood still while the picture was engraved";
    const auto map = record.getGcodeMeshUuidMap();
    ASSERT_EQ(map.size(), 1u);
    const cam::StoredLayers *stored = controller->toolpathStore().find(record.getId(), map);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->at(0).size(), 1u);
    ASSERT_NE(stored->at(0)[0].value.image, nullptr);
    const Box3 box = image->worldBoundingBox();
    EXPECT_EQ(stored->at(0)[0].value.image->width,
              std::lround((box.max.x - box.min.x) / 0.015f));
    save(frame(), "workarea_laser_image_job.png");

    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_laser_image_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        QElapsedTimer sinceStop;
        std::int32_t answer = 0;
        const bool stopped = fenrik::test::runPressingStop(
            *area,
            [&](QProgressDialog *dialog, QPushButton *stop) {
                EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
                save(pageWithDialog(*area, *view, *dialog), qPrintable(shown.picture));
                sinceStop.start();
            },
            [&] { answer = controllertest::generateInArea(*area, &record); });
        ASSERT_TRUE(stopped) << "the run served no event after its progress showed";
        std::cout << "laser image stopped " << sinceStop.elapsed() << " ms after Stop"
                  << std::endl;
        EXPECT_EQ(answer, toolpath::kGenerationStopped);
        EXPECT_EQ(record.getGcodeMeshUuidMap(), map);
        EXPECT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
        EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    }
    translator.setLanguage(0);
}

// A fine laser fill of a drawn plate calculated through the page: the job fills it while the
// window serves its events, its progress shows and Stop ends it within a second, and a stopped
// run leaves the record's toolpaths as they were. English and Simplified Chinese.
TEST_F(WorkAreaView, ALaserFillBurnsOnTheJobWhileTheWindowServesAndStopKeepsItsToolpaths)
{
    QTemporaryDir drawings;
    const QString plate = drawings.filePath(QStringLiteral("plate.dxf"));
    {
        QFile file(plate);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A 160 x 120 plate with a round window.
        file.write("0\nSECTION\n2\nENTITIES\n"
                   "0\nLWPOLYLINE\n8\noutline\n90\n4\n70\n1\n"
                   "10\n0\n20\n0\n10\n160\n20\n0\n10\n160\n20\n120\n10\n0\n20\n120\n"
                   "0\nCIRCLE\n8\nwindow\n10\n80\n20\n60\n30\n0\n40\n30\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    area->sltSelectScheme(Scheme2DLaser, {plate});
    ASSERT_TRUE(importDone());
    DesignAreaController *controller = DesignAreaController::instance();
    std::vector<std::string> outlines;
    if (AxisNodeMesh *node = controller->scene()->currentAxisNode())
        node->traverse([&outlines](Mesh *mesh) {
            if (mesh->kind == MeshKind::Shape && mesh->geometry &&
                !mesh->geometry->position.values.empty())
                outlines.push_back(mesh->id);
        });
    ASSERT_EQ(outlines.size(), 2u);

    LaserVectorPath record;
    record.setPathName(QStringLiteral("Laser Vector 1"));
    record.setSelectedMeshes(outlines);
    record.setLaserMode(1);
    record.setBidirectional(1);
    record.setSpeed(3000.0f);
    record.setLaserPower(50.0f);
    // Some 120000 lines across the plate: one long fill.
    record.setLineInterval(0.001f);
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(record));

    // The longest stall is printed, not asserted: on a loaded machine the scheduler, not the
    // program, decides it.
    qint64 longest = 0;
    int beatsWhileRunning = 0;
    QElapsedTimer sinceBeat;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const Job *job = controller->jobs().operationJob();
        if (job && job->isRunning()) {
            ++beatsWhileRunning;
            if (sinceBeat.isValid())
                longest = std::max(longest, sinceBeat.elapsed());
        }
        sinceBeat.start();
    });
    beat.start(10);
    QElapsedTimer whole;
    whole.start();
    const std::int32_t made = controllertest::generateInArea(*area, &record);
    beat.stop();
    ASSERT_EQ(made, 0) << DesignAreaController::jobResultMessage(PathType::kLaserVector, made)
                              .toStdString();
    std::cout << "laser fill job: " << whole.elapsed() << " ms, longest event-loop stall "
              << longest << " ms while it ran" << std::endl;
    EXPECT_GT(beatsWhileRunning, 1) << "the window stood still while the plate was filled";
    const auto map = record.getGcodeMeshUuidMap();
    ASSERT_EQ(map.size(), 1u);
    ASSERT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
    save(frame(), "workarea_laser_fill_job.png");

    Translator translator(QCoreApplication::applicationDirPath());
    for (const ImportLanguage &shown :
         importLanguages(QStringLiteral("workarea_laser_fill_progress"))) {
        SCOPED_TRACE(shown.language);
        translator.setLanguage(shown.language);
        QElapsedTimer sinceStop;
        std::int32_t answer = 0;
        const bool stopped = fenrik::test::runPressingStop(
            *area,
            [&](QProgressDialog *dialog, QPushButton *stop) {
                EXPECT_EQ(stop->text(), QString::fromUtf8(shown.stop));
                save(pageWithDialog(*area, *view, *dialog), qPrintable(shown.picture));
                sinceStop.start();
            },
            [&] { answer = controllertest::generateInArea(*area, &record); });
        ASSERT_TRUE(stopped) << "the run served no event after its progress showed";
        std::cout << "laser fill stopped " << sinceStop.elapsed() << " ms after Stop"
                  << std::endl;
        EXPECT_EQ(answer, toolpath::kGenerationStopped);
        EXPECT_EQ(record.getGcodeMeshUuidMap(), map);
        EXPECT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
        EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    }
    translator.setLanguage(0);
}

} // namespace
