// New projects of every kind started through the machining-mode chooser on real
// model files, imported into the work area's 3D view on the X screen; then the
// scheme entries the steps would store, turned into operations by the kind's
// strategy and checked against its table.

#include "SchemeTestSupport.h"

#include "../app/window/WindowTestSupport.h"
#include "../workarea/CalculateOnJob.h"
#include "../toolrec/StepPlate.h"
#include "../toolrec/ToolrecFakes.h"

#include <schemeui/internal/ProjectBasicInfoLabelsWgt.h>
#include <schemeui/ProjectBasicInfoWidget.h>
#include <schemeui/Relief4DSchemeWgt.h>
#include <schemeui/SchemeSession.h>
#include <schemeui/SchemeSetUpPage.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeStepsPage.h>
#include <schemeui/internal/Pocket2DSchemeItemWgt.h>
#include <schemeui/Pocket3DSchemeItemWgt.h>
#include <schemeui/BasePathItemWgt.h>
#include <schemeui/SchemeToolAdvisor.h>
#include <schemeui/Drill2DSchemeItemWgt.h>
#include <schemeui/Drill3DSchemeItemWgt.h>
#include <schemeui/internal/Thread3DSchemeItemWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <schemeui/internal/LaserSchemeItems.h>
#include <schemeui/ObjectChooserRow.h>
#include <widgets/MenuListWidget.h>
#include <widgets/MyMessageBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <i18n/Translator.h>

#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <sections/SectionModals.h>
#include <project/DesignItem.h>
#include <project/ProjectDefaultConfig.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/Tool.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <render/view/MainWidget.h>
#include <workarea/AutoTabPositions.h>
#include <workarea/DesignAreaController.h>
#include <workarea/TopClearancePlan.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/Line3DGeometry.h>
#include <project/operation/Drill3DPath.h>

#include <support/QtPrinters.h>

#include <QAction>
#include <QStackedWidget>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <functional>
#include <tuple>
#include <map>
#include <limits>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace fenrik::test {
namespace {

using schemeui_test::namedTool;
using schemeui_test::pathNames;

const char kDrawing[] = "/usr/share/librecad/library/misc/t-part.dxf";

// The program in a language (0 English, 1 Simplified Chinese) while it lives, and where its
// pictures go: FENRIK_SHOTS_DIR, else beside this program.
struct ShotLanguage
{
    explicit ShotLanguage(int language)
        : translator(QCoreApplication::applicationDirPath()),
          suffix(language == 0 ? QStringLiteral("en") : QStringLiteral("zh_CN")),
          dir(qEnvironmentVariable("FENRIK_SHOTS_DIR", QCoreApplication::applicationDirPath()))
    {
        translator.setLanguage(language);
        QDir().mkpath(dir);
    }
    ~ShotLanguage() { translator.setLanguage(0); }
    ShotLanguage(const ShotLanguage &) = delete;
    ShotLanguage &operator=(const ShotLanguage &) = delete;

    Translator translator;
    QString suffix;
    QString dir;
};

class NewProjectWizard : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        WindowTest::SetUp();
        window->resize(1100, 760);
        window->show();
    }

    void TearDown() override
    {
        qDeleteAll(paths);
        if (window) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
    }

    // The file opened as a user opens one: the chooser asks the mode; the import runs.
    SchemeSession *start(const QString &file, ModeSelectorType mode,
                         const std::function<void(ModeSelectorWidget *)> &beforeChoice = {})
    {
        ProjectManager::instance()->setProjectModified(false);
        if (file.isEmpty())
            window->on_actionNew_triggered();
        else
            window->sltOpenProject(file);
        auto *selector = window->findChild<ModeSelectorWidget *>();
        if (!selector) {
            ADD_FAILURE() << "no mode chooser";
            return nullptr;
        }
        if (beforeChoice)
            beforeChoice(selector);
        emit selector->sigModeSelector(mode);
        area = window->findChild<CutterPathDesignArea *>();
        if (!area || !area->view()->app()) {
            ADD_FAILURE() << "no work area view";
            return nullptr;
        }
        EXPECT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        return SchemeSession::of(area);
    }

    std::vector<std::string> allObjects(SchemeSession *session)
    {
        std::vector<std::string> ids;
        int count = 0;
        session->collectObjectIds(ids, count);
        return ids;
    }

    std::vector<int> stepTypes(const SchemeSession *session) const
    {
        std::vector<int> types;
        for (const SchemeStepConfig &step : session->steps())
            types.push_back(step.pathType);
        return types;
    }

    ProjectData &project() { return ProjectManager::instance()->projectData(); }

    // A 2D project on the drawing whose library holds one 6 mm flat mill for wood.
    SchemeSession *startDrawingWithMill(toolrec_test::InstalledFakes &fakes)
    {
        fakes.project.f.materialName = QStringLiteral("Wood");
        fakes.library.tools = {toolrec_test::makeTool("F6n", 1, 6, 6, 0, 20)};
        return start(kDrawing, Mode2DVector);
    }

    // "Generate Path" on the last step; the warnings the run showed.
    QStringList generate(QPushButton *next)
    {
        QStringList warnings;
        area->showWarning = [&](const QString &, const QString &text) { warnings << text; };
        {
            // The calculation's progress shows over the window while the items run.
            const OwnModalHandling progressShows;
            next->click();
            // The run's items end with the events after the click. A guard against a hang only.
            EXPECT_TRUE(waitUntil([this] { return !area->isGenerating(); }, 600000));
        }
        area->showWarning = nullptr;
        return warnings;
    }

    // A 3D model project on a plate with the holes, the program's hole services installed;
    // the plate's objects, none when it did not start.
    std::vector<std::string> startOnPlate(const QTemporaryDir &dir,
                                          const std::vector<PlateHole> &holes,
                                          SchemeSession *&session)
    {
        session = start(QString::fromStdString(writePlate(dir, holes)), Mode3DModel);
        if (!session)
            return {};
        installProgramCNC3DSchemeServices();
        return allObjects(session);
    }

    // The 3D milling run of the records; those it hands over go to taken, the warnings it
    // showed to warnings. The program's hole services are uninstalled afterwards.
    std::int32_t runMilling(const QList<Paths *> &given,
                            CutterPathDesignArea::SchemeRunHooks hooks, QList<Paths *> &taken,
                            QStringList &warnings)
    {
        hooks.contoursFromBodies = true;
        hooks.commit = [&taken](const QList<Paths *> &done) {
            taken = done;
            return true;
        };
        area->showWarning = [&](const QString &, const QString &text) { warnings << text; };
        std::int32_t answer = -1;
        {
            // The calculation's progress shows over the window while the records run.
            const OwnModalHandling progressShows;
            answer = controllertest::runSchemeInArea(*area, given, hooks).answer;
        }
        area->showWarning = nullptr;
        CNC3DSchemeServices::install(nullptr);
        return answer;
    }

    // The scheme's generation run as Generate Path starts it; the warnings it showed.
    bool runScheme(SchemeSession *session, QStringList &warnings)
    {
        area->showWarning = [&](const QString &, const QString &text) { warnings << text; };
        bool done = false;
        {
            // The calculation's progress shows over the window while the items run.
            const OwnModalHandling progressShows;
            const auto generated = std::make_shared<std::optional<bool>>();
            session->generateOperations([generated](bool made) { *generated = made; });
            // A guard against a hang only: the items' jobs end by themselves.
            EXPECT_TRUE(waitUntil([&] { return generated->has_value(); }, 600000));
            done = generated->value_or(false);
        }
        area->showWarning = nullptr;
        return done;
    }

    // Past the set-up page: a new item of the first step, a pocket on a 2D drawing.
    Pocket2DSchemeItemWgt *addFirstPocketItem()
    {
        SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
        SchemeStepWidget *step = SchemeStepsPage::existing(area)->currentStep();
        if (!step) {
            ADD_FAILURE() << "no step after the set-up page";
            return nullptr;
        }
        step->findChild<QPushButton *>("btnTxtAddPath")->click();
        QCoreApplication::processEvents();
        return qobject_cast<Pocket2DSchemeItemWgt *>(step->itemAt(0));
    }

    // The widest closed outline of the imported drawing: an outline a pocket can clear.
    static std::vector<std::string> widestClosedOutline()
    {
        Mesh *widest = nullptr;
        Scene *scene = DesignAreaController::instance()->scene();
        if (AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr)
            node->traverse([&widest](Mesh *mesh) {
                if (mesh->kind != MeshKind::Shape || !mesh->isClosedPolyline())
                    return;
                if (!widest ||
                    mesh->worldBoundingBox().size().x > widest->worldBoundingBox().size().x)
                    widest = mesh;
            });
        return widest ? std::vector<std::string>{widest->id} : std::vector<std::string>{};
    }

    std::vector<std::string> runClearanceScheme(const QTemporaryDir &dir, QStringList &warnings);
    // A work area over a plate, with no scene services: the fakes answer instead.
    bool startWithoutServices(const QTemporaryDir &dir)
    {
        SchemeSession *session = nullptr;
        const bool started = !startOnPlate(dir, {{5.0, 0}}, session).empty();
        CNC3DSchemeServices::install(nullptr);
        return started;
    }
    // The 3D milling run of the records with the hooks; every record refused when `refuse`.
    // The warnings it showed; its failing index to `failed`.
    QStringList runWithHooks(const QList<Paths *> &given,
                             CutterPathDesignArea::SchemeRunHooks hooks, bool refuse,
                             int *failed = nullptr)
    {
        hooks.contoursFromBodies = true;
        if (refuse)
            hooks.accept = [](Paths *) { return false; };
        QStringList warnings;
        area->showWarning = [&](const QString &, const QString &text) { warnings << text; };
        const SchemeRunResult result = controllertest::runSchemeInArea(*area, given, hooks);
        if (failed)
            *failed = result.failedIndex;
        area->showWarning = nullptr;
        return warnings;
    }
    // The current face's operation whose name holds the text.
    Paths *currentOperation(const QString &text) const;

    CutterPathDesignArea *area = nullptr;
    QList<Paths *> paths;
    QList<PathOrigin> origins;
};

TEST_F(NewProjectWizard, Cnc2DProjectOnADrawingMakesPocketAndCutThroughContour)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    SchemeSession *session = start(kDrawing, Mode2DVector);
    ASSERT_TRUE(session);
    EXPECT_EQ(project().emSchemeType, Scheme2DCNC);
    EXPECT_TRUE(project().bCurSchemeWidget);
    EXPECT_EQ(stepTypes(session), (std::vector<int>{0, 9, 2, 1}));
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty()) << "the drawing placed no objects";

    const Tool mill = namedTool("{mill}", "Flat 3.175");
    Pocket2DScheme pocket;
    pocket.lstSelectMashID = ids;
    pocket.nSelectObjCount = static_cast<int>(ids.size());
    pocket.lstTools = {mill};
    pocket.endDepth = 2.0;
    Contour2DScheme contour;
    contour.lstSelectMashID = ids;
    contour.nSelectObjCount = static_cast<int>(ids.size());
    contour.lstTools = {mill};
    contour.cutThrough = true;
    contour.enableTab = true;
    project().stStockInfo.material.metalDuty = 0;
    project().cnc2DScheme.lstPocket2DScheme = {pocket};
    project().cnc2DScheme.lstContour2DScheme = {contour};

    paths = session->buildPaths(&origins);
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]2D Pocket-1", "[T1]2D Contour-1"}));
    EXPECT_EQ(paths[0]->getType(), 0);
    EXPECT_EQ(paths[0]->getSelectedMeshes(), ids);
    EXPECT_DOUBLE_EQ(paths[0]->depth().getEndDepth(), 2.0);
    EXPECT_EQ(origins[0].stepType, 0);
    auto *cut = static_cast<Contour2DPath *>(paths[1]);
    EXPECT_DOUBLE_EQ(cut->depth().getEndDepth(), project().stStockInfo.height);
    EXPECT_EQ(cut->getTabs().getSupportTabs(), 1);
    EXPECT_DOUBLE_EQ(cut->getTabs().getTabsHeight(), 1.5);
    EXPECT_DOUBLE_EQ(cut->getTabs().getTabsWidth(), 8.0);
    EXPECT_EQ(origins[1].stepType, 1);
}

TEST_F(NewProjectWizard, LaserProjectOnADrawingOffersTheVectorStepOnly)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    SchemeSession *session = start(kDrawing, ModeLaser);
    ASSERT_TRUE(session);
    EXPECT_EQ(project().emSchemeType, Scheme2DLaser);
    EXPECT_EQ(stepTypes(session), std::vector<int>{4});
    const std::vector<std::string> ids = allObjects(session);
    LaserVectorScheme entry;
    entry.lstSelectMashID = ids;
    entry.nSelectObjCount = static_cast<int>(ids.size());
    entry.speed = 1500;
    entry.power = 55.5;
    entry.laserMode = 1;
    project().laserScheme.lstLaserVectorScheme = {entry};
    paths = session->buildPaths(&origins);
    ASSERT_EQ(pathNames(paths), QStringList({"Laser Vector"}));
    auto *laser = static_cast<LaserVectorPath *>(paths[0]);
    EXPECT_FLOAT_EQ(laser->getSpeed(), 1500.0f);
    EXPECT_FLOAT_EQ(laser->getLaserPower(), 55.5f);
    EXPECT_EQ(laser->getLaserMode(), 1);
    EXPECT_TRUE(laser->getTools().isEmpty());
    EXPECT_EQ(laser->getSelectedMeshes(), ids);
}

TEST_F(NewProjectWizard, Cnc3DProjectOnAStepPartRoughsTheChosenSolid)
{
    const QString part = testDataPath(QStringLiteral("render/holed_plate.step"));
    SchemeSession *session = start(part, Mode3DModel);
    ASSERT_TRUE(session);
    EXPECT_EQ(project().emSchemeType, Scheme3DCNC);
    EXPECT_TRUE(session->steps().empty()) << "steps come once the models are known";
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    Pocket3DScheme rough;
    rough.lstSelectMashID = ids;
    rough.nSelectObjCount = 1;
    rough.cutterID = QStringLiteral("{not-in-library}");
    Pocket3DScheme fine = rough;
    fine.stepmesh_face_selection_map = {{ids.front(), {0, 2}}};
    project().cnc3DScheme.lstRoughPocket3DScheme = {rough};
    project().cnc3DScheme.lstFinePocket3DScheme = {fine};
    paths = session->buildPaths(&origins);
    // The plate's holes are large: a contour machines them, the roughing keeps the top faces.
    // The stock stands above the plate: its top is cleared first.
    ASSERT_EQ(pathNames(paths),
              QStringList({"3D Contour(Top Clearance)-1", "3D Pocket Rough-1",
                           "3D Contour(Large Hole)", "3D Pocket Finishing-1"}));
    EXPECT_FALSE(origins[0].variant);
    delete paths.takeFirst();
    origins.removeFirst();
    // The roughing works on the faces of the plate's solid.
    const FaceSelectionMap roughFaces = paths[0]->getStepMeshFaceSelectionMap();
    ASSERT_EQ(roughFaces.size(), 1u);
    EXPECT_EQ(paths[0]->getSelectedMeshes(), std::vector<std::string>{roughFaces.begin()->first});
    const Mesh *solid =
        DesignAreaController::instance()->scene()->findMeshRecursive(roughFaces.begin()->first);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->kind, MeshKind::FaceSelectable);
    EXPECT_EQ(paths[1]->getSelectedMeshes(), ids);
    EXPECT_FALSE(origins[1].variant);
    auto *finishing = static_cast<Pocket3DPath *>(paths[2]);
    EXPECT_EQ(finishing->getPocketStrategy(), 1);
    EXPECT_DOUBLE_EQ(finishing->getParallelAngle(), 45.0);
    EXPECT_EQ(finishing->getSelectedMeshes(), std::vector<std::string>{ids.front()});
    EXPECT_FALSE(origins[0].variant);
    EXPECT_TRUE(origins[2].variant);
}

// The 3D milling steps are known once the models are placed: the set-up page's Next adds the
// thread and drilling steps only for a part whose solids have holes.
TEST_F(NewProjectWizard, Cnc3DStepsOfferHoleStepsOnlyForAPartWithHoles)
{
    const struct
    {
        const char *part;
        std::vector<int> steps;
    } cases[] = {
        {"render/holed_plate.step", {12, 10, 7, 7, 8}},
        {"render/step_block.stl", {7, 7, 8}},
    };
    for (const auto &c : cases) {
        SchemeSession *session = start(testDataPath(QString::fromUtf8(c.part)), Mode3DModel);
        ASSERT_TRUE(session);
        ASSERT_FALSE(allObjects(session).empty()) << c.part;
        EXPECT_TRUE(session->steps().empty());
        SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
        EXPECT_EQ(stepTypes(session), c.steps) << c.part;
        // A second pass over the set-up page keeps the steps it made.
        SchemeSetUpPage::existing(area)->showForProject();
        SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
        EXPECT_EQ(stepTypes(session), c.steps) << c.part;
    }
}

TEST_F(NewProjectWizard, ReliefProjectsPresetTheirStepsWithTheImportedModel)
{
    const QString part = testDataPath(QStringLiteral("render/step_block.stl"));
    SchemeSession *session = start(part, Mode3AxisRelief);
    ASSERT_TRUE(session);
    EXPECT_EQ(project().emSchemeType, Scheme3DRelief);
    ASSERT_EQ(stepTypes(session), (std::vector<int>{6, 6, 8}));
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    for (const SchemeStepConfig &step : session->steps()) {
        EXPECT_EQ(step.presetObjectIds, ids);
        EXPECT_EQ(step.presetCount, static_cast<int>(ids.size()));
    }
    BaseScheme entry;
    entry.lstSelectMashID = session->steps()[0].presetObjectIds;
    entry.nSelectObjCount = session->steps()[0].presetCount;
    entry.lstTools = {namedTool("{ball}", "Ball 1", 0, 1.0), Tool()};
    project().relief3DScheme.lstRoughScheme = {entry};
    project().relief3DScheme.lstFineScheme = {entry};
    paths = session->buildPaths(&origins);
    ASSERT_EQ(pathNames(paths),
              QStringList({"[T1]3D Relief Roughing-1", "[T1]3D Relief Finishing-1"}));
    EXPECT_EQ(paths[0]->getTools().size(), 1) << "the empty tool row made no tool";
    EXPECT_EQ(static_cast<Relief3DPath *>(paths[1])->getMachiningAllowance(), QList<double>{0.0});
    qDeleteAll(paths);
    paths.clear();

    session = start(part, Mode4AxisRotary);
    ASSERT_TRUE(session);
    EXPECT_EQ(project().emSchemeType, Scheme4DRelief);
    EXPECT_TRUE(project().b4DType);
    EXPECT_TRUE(session->steps().empty());
    ASSERT_EQ(session->pages().size(), 1);
    EXPECT_EQ(session->pages()[0]->objectName(), "Relief4DSchemeWgt");
    project().relief4DScheme.lstSelectMashID = allObjects(session);
    project().relief4DScheme.nSelectObjCount = 1;
    project().relief4DScheme.lstRoughTools = {namedTool("{r}", "Rough 6", 1, 6.0)};
    project().relief4DScheme.lstFineTools = {namedTool("{f}", "Ball 2", 0, 2.0)};
    paths = session->buildPaths(&origins);
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]Rotary Carving-1", "[T2]Rotary Carving-2"}));
    EXPECT_EQ(static_cast<RotationReliefPath *>(paths[1])->getReliefDirection(), 1);
}

// The set-up form's top-centre anchor and Apply: the relief's model, whatever the user had
// selected, is held by its top centre and put on the stock's, half a millimetre under the top.
TEST_F(NewProjectWizard, TheSetUpAnchorAndApplyCentreTheModelUnderTheStockTop)
{
    const QString part = testDataPath(QStringLiteral("render/step_block.stl"));
    ASSERT_TRUE(start(part, Mode3AxisRelief));
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *world = controller->scene();
    const auto &models = project().lst3DModels;
    ASSERT_FALSE(models.empty());
    Mesh *model = world->findMeshRecursive(models.front()->getListMeshesUuids().front());
    Mesh *grid = world->findMesh("grid");
    ASSERT_TRUE(model && grid);
    controller->selectGraphicsMeshes(*models.front());
    world->moveSelection(40.0f, -25.0f, 12.0f);
    controller->clearSelectionHighlight();

    ProjectBasicInfoWidget *form = SchemeSetUpPage::existing(area)->form();
    auto *top = form->findChild<QRadioButton *>(QStringLiteral("rbTopCenter"));
    ASSERT_TRUE(top);
    top->click();
    EXPECT_EQ(controller->gizmoAnchorCode(), 5);
    EXPECT_FALSE(world->selection.empty());
    form->findChild<QPushButton *>(QStringLiteral("btnAlign"))->click();
    // Where the stock's top centre lies in the face's work frame.
    const glm::vec3 size = grid->worldBoundingBox().size();
    glm::vec3 target;
    ASSERT_TRUE(CutterPathDesignArea::stockAlignTarget(
        ProjectManager::instance()->currentDesignItem()->getOriginPoint(), 5, size.x, size.y,
        size.z, true, 0.5, target));
    const Box3 box = model->worldBoundingBox();
    const glm::vec3 topCentre(box.center().x, box.center().y, box.max.z);
    const glm::vec3 placed =
        glm::vec3(glm::inverse(world->currentAxisNode()->worldMatrix) * glm::vec4(topCentre, 1.0f));
    EXPECT_NEAR(placed.x, target.x, 1e-3);
    EXPECT_NEAR(placed.y, target.y, 1e-3);
    EXPECT_NEAR(placed.z, target.z, 1e-3);
    EXPECT_TRUE(std::find(world->selection.begin(), world->selection.end(), model) !=
                world->selection.end());
}

// The rotary relief form is the project's scheme page: the set-up page leads on to it, and
// its last button generates the carving into the operations list.
TEST_F(NewProjectWizard, TheRotaryReliefFormFollowsTheSetUpPage)
{
    const QString part = testDataPath(QStringLiteral("render/step_block.stl"));
    SchemeSession *session = start(part, Mode4AxisRotary);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->pages().size(), 1);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    ASSERT_TRUE(steps->isVisible()) << "the set-up page went straight to the operations list";
    auto *stack = steps->findChild<QStackedWidget *>(QStringLiteral("stackSchemeSteps"));
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->currentWidget(), session->pages().first());
    auto *next = steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), QStringLiteral("Generate Path"));

    // Back leads to the set-up page, and the set-up page to the form again.
    steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepPrevious"))->click();
    EXPECT_FALSE(steps->isVisible());
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    EXPECT_EQ(stack->currentWidget(), session->pages().first());
    EXPECT_EQ(stack->count(), 1) << "the form was taken into the stack once";
}

TEST_F(NewProjectWizard, CustomAndPcbProjectsHaveNoSchemeSteps)
{
    const QString part = testDataPath(QStringLiteral("render/step_block.stl"));
    const struct
    {
        ModeSelectorType mode;
        SchemeType kind;
        bool fourAxis;
        bool guided;
    } cases[] = {{ModeCustom3Axis, SchemeCustom3D, false, false},
                 {ModeCustom4Axis, SchemeCustom4D, true, false},
                 {ModePCB, SchemePCB, false, true}};
    for (const auto &c : cases) {
        SchemeSession *session = start(c.kind == SchemePCB ? QString() : part, c.mode);
        ASSERT_TRUE(session);
        EXPECT_EQ(project().emSchemeType, c.kind);
        EXPECT_EQ(project().b4DType, c.fourAxis);
        EXPECT_EQ(project().bCurSchemeWidget, c.guided);
        EXPECT_TRUE(session->steps().empty());
        if (c.kind != SchemePCB) {
            EXPECT_FALSE(allObjects(session).empty());
        }
        EXPECT_TRUE(session->buildPaths().isEmpty());
    }
}

// The scheme steps as the user walks them after the set-up page: "Add Path"
// makes a real item with the recommended tool, and the last "Next" writes the
// items into the project, from which the strategy makes the operations. The click
// returns while their jobs run; the steps are finished at the last one's end.
TEST_F(NewProjectWizard, Cnc2DStepsShowRealItemsThatBecomeOperations)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    toolrec_test::InstalledFakes fakes;
    SchemeSession *session = startDrawingWithMill(fakes);
    ASSERT_TRUE(session);
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    ASSERT_EQ(session->stepPages().size(), 4) << "every 2D step has its items";

    SchemeSetUpPage *setUp = SchemeSetUpPage::existing(area);
    setUp->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps->isVisible());
    SchemeStepWidget *pocketStep = steps->currentStep();
    ASSERT_TRUE(pocketStep);
    EXPECT_EQ(pocketStep->stepType(), 0);
    pocketStep->findChild<QPushButton *>("btnTxtAddPath")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(pocketStep->itemCount(), 1);
    auto *pocket = qobject_cast<Pocket2DSchemeItemWgt *>(pocketStep->itemAt(0));
    ASSERT_TRUE(pocket);
    EXPECT_TRUE(pocket->chooser()->selectedObjectIds().empty())
        << "2D steps start without a preset choice";
    EXPECT_TRUE(pocket->tools().isEmpty());
    const std::vector<std::string> outline = widestClosedOutline();
    ASSERT_EQ(outline.size(), 1u) << "the drawing has no closed outline";
    for (const std::string &id : outline)
        fakes.selection.boxes[QByteArray::fromStdString(id)] = {{0, 0, 0}, {60, 40, 0}};
    // The user's picks, as the work area hands them to the chooser.
    pocket->chooser()->setChooseObjList(outline, 1, true);
    emit pocket->chooser()->sigEndChooseObj(false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(pocket->tools().isEmpty());
    EXPECT_EQ(pocket->tools().first().getId(), "F6n");
    pocket->findChild<UnitDoubleSpinBox *>("lineEdit_end_depth")->setValue(2.0);

    QPushButton *next = steps->findChild<QPushButton *>("btnSchemeStepNext");
    next->click();
    EXPECT_EQ(steps->currentStep()->stepType(), 9);
    next->click();
    EXPECT_EQ(steps->currentStep()->stepType(), 2);
    next->click();
    EXPECT_EQ(steps->currentStep()->stepType(), 1);
    EXPECT_EQ(next->text(), "Generate Path");
    QStringList warnings;
    area->showWarning = [&](const QString &, const QString &text) { warnings << text; };
    int finished = 0;
    const QMetaObject::Connection finishing = QObject::connect(
        steps, &SchemeStepsPage::sigStepsFinished, [&finished] { ++finished; });
    {
        // The calculation's progress shows over the window while the items run.
        const OwnModalHandling progressShows;
        next->click();
        // The click returns with the pocket's job under way: the steps are finished at its end.
        EXPECT_TRUE(area->isGenerating());
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(steps->isVisible());
        // A guard against a hang only.
        EXPECT_TRUE(waitUntil([this] { return !area->isGenerating(); }, 600000));
    }
    area->showWarning = nullptr;
    QObject::disconnect(finishing);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_FALSE(steps->isVisible()) << "the operations list follows the last step";
    EXPECT_TRUE(area->pathControl()->isVisible());
    ASSERT_EQ(project().cnc2DScheme.lstPocket2DScheme.size(), 1u);

    // The steps' operations are generated and are now the face's operations.
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    const QList<Paths *> made = face->getPathList();
    ASSERT_EQ(pathNames(made), QStringList({"[T1]2D Pocket-1"}));
    EXPECT_EQ(made[0]->getType(), 0);
    EXPECT_EQ(made[0]->getSelectedMeshes(), outline);
    EXPECT_EQ(made[0]->getSelectObjCount(), 1);
    EXPECT_DOUBLE_EQ(made[0]->depth().getEndDepth(), 2.0);
    ASSERT_EQ(made[0]->getTools().size(), 1);
    EXPECT_EQ(made[0]->getTools().first()->getId(), "F6n");
    EXPECT_DOUBLE_EQ(made[0]->getTools().first()->getDiameter(), 6.0);
    EXPECT_EQ(made[0]->getPathState(), 1);
    EXPECT_FALSE(made[0]->getGcodeMeshUuidMap().empty()) << "no toolpath was drawn";
    EXPECT_TRUE(area->pathControl()->findPathCard(made[0]->getId()));
    EXPECT_FALSE(project().bCurSchemeWidget);
    EXPECT_EQ(project().emSchemeType, SchemeCustom3D);

    paths = session->buildPaths(&origins);
    ASSERT_EQ(pathNames(paths), QStringList({"[T1]2D Pocket-1"}));
    EXPECT_EQ(paths[0]->getType(), 0);
    EXPECT_EQ(paths[0]->getSelectedMeshes(), outline);
    EXPECT_DOUBLE_EQ(paths[0]->depth().getEndDepth(), 2.0);
    ASSERT_FALSE(paths[0]->getTools().isEmpty());
    EXPECT_EQ(paths[0]->getTools().first()->getId(), "F6n");
}

// The relief scheme as the user walks it: the roughing item asks the rules for its tool, the
// finishing pass takes its own, and "Generate Path" makes both relief operations of the part.
TEST_F(NewProjectWizard, ReliefStepsGenerateRoughingAndFinishingOfThePart)
{
    struct Rules : SchemeToolAdvisor
    {
        RecommendationResult recommendForToolpath(const QString &, const QString &) override
        {
            RecommendationResult r;
            r.status = 0;
            RecommendedTool choice;
            choice.tool = namedTool("{flat3}", "Flat 3.175", 1, 3.175);
            r.tools = {choice};
            return r;
        }
        QList<RecommendedTool> reliefFinishingChoices() override
        {
            RecommendedTool choice;
            choice.tool = namedTool("{ball1}", "Ball 1", 0, 1.0);
            return {choice};
        }
    };
    const auto previous = SchemeToolAdvisor::install(std::make_shared<Rules>());
    const auto restore = qScopeGuard([&] { SchemeToolAdvisor::install(previous); });
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/step_block.stl")), Mode3AxisRelief);
    ASSERT_TRUE(session);
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    project().stModelInfo = ModelInfo();
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    // The set-up's Next measures the part for the depths: the 30 mm block, imported with its
    // centre on the centre of the 20 mm stock, reaches 25 mm below the stock's top.
    const ModelInfo &model = project().stModelInfo;
    EXPECT_GT(model.modelLength, 0.0f);
    EXPECT_GT(model.modelWidth, 0.0f);
    EXPECT_NEAR(model.modelHeight, 30.0f, 0.01f);
    EXPECT_NEAR(model.requiredCutDepth, 25.0f, 0.01f);
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps->isVisible()) << "the relief steps follow the set-up";
    QPushButton *next = steps->findChild<QPushButton *>("btnSchemeStepNext");
    for (int i = 0; i < 2; ++i) {
        SchemeStepWidget *step = steps->currentStep();
        ASSERT_TRUE(step);
        step->findChild<QPushButton *>("btnTxtAddPath")->click();
        QCoreApplication::processEvents();
        auto *item = qobject_cast<BasePathItemWgt *>(step->itemAt(0));
        ASSERT_TRUE(item) << i;
        EXPECT_EQ(item->schemeInfo().lstSelectMashID, ids) << "the steps start with the part";
        if (i == 1)
            item->findChild<QPushButton *>("btn_RecommendTool")->click();
        ASSERT_EQ(item->appliedTools().size(), 1) << i;
        if (i == 0) {
            // An item without a tool keeps the page.
            const BaseScheme kept = item->schemeInfo();
            BaseScheme bare = kept;
            bare.lstTools = {noTool()};
            item->setSchemeInfo(bare);
            QStringList boxes;
            SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &title,
                                           const QString &text) { boxes << title + "|" + text; };
            next->click();
            SectionModals::message() = nullptr;
            EXPECT_EQ(boxes, QStringList{"Warning|At least one tool is required before proceeding.\n"
                                         "Please calculate tools on the current scheme page first."});
            EXPECT_EQ(steps->currentStep(), step);
            item->setSchemeInfo(kept);
        }
        next->click();
    }
    ASSERT_EQ(steps->currentStep()->stepType(), 8);
    EXPECT_EQ(next->text(), "Generate Path");
    const QStringList warnings = generate(next);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    const QList<Paths *> made = face->getPathList();
    ASSERT_EQ(pathNames(made),
              QStringList({"[T1]3D Relief Roughing-1", "[T2]3D Relief Finishing-1"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(made[i]->getType(), 6);
        EXPECT_EQ(made[i]->getSelectedMeshes(), ids);
        EXPECT_EQ(made[i]->getPathState(), 1);
        EXPECT_FALSE(made[i]->getGcodeMeshUuidMap().empty()) << i;
        ASSERT_EQ(made[i]->getTools().size(), 1);
    }
    EXPECT_EQ(made[0]->getTools().first()->getId(), "{flat3}");
    EXPECT_EQ(made[1]->getTools().first()->getId(), "{ball1}");
    EXPECT_EQ(project().emSchemeType, SchemeCustom3D);
}

// The set-up page's Next needs a model for a guided kind; a custom project may start empty.
TEST_F(NewProjectWizard, GuidedSetUpRefusesAnEmptyWorkspace)
{
    QStringList boxes;
    SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &title,
                                   const QString &text) { boxes << title + "|" + text; };
    const auto restore = qScopeGuard([] { SectionModals::reset(); });
    ASSERT_TRUE(start(QString(), Mode2DVector));
    SchemeSetUpPage *page = SchemeSetUpPage::existing(area);
    ASSERT_TRUE(page->isVisible());
    page->findChild<QPushButton *>("btnSetUpNext")->click();
    EXPECT_EQ(boxes,
              QStringList({"Tip|The workspace is empty. Please load a model before proceeding."}));
    EXPECT_TRUE(page->isVisible()) << "the set-up page stays";

    ASSERT_TRUE(start(QString(), ModeCustom3Axis));
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    EXPECT_EQ(boxes.size(), 1) << "a custom project needs no model";
    EXPECT_TRUE(area->pathControl()->isVisible());

    boxes.clear();
    ASSERT_TRUE(start(testDataPath(QStringLiteral("render/step_block.stl")), Mode2DVector));
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(SchemeStepsPage::existing(area)->isVisible());
}

// The steps of a guided project take the menu list and the edit actions away; the set-up page,
// the operations list and a new project give them back, and a choice ended on a step leaves
// them off.
TEST_F(NewProjectWizard, StepsKeepTheMenuListOffAndTheOtherPagesGiveItBack)
{
    const auto restore = qScopeGuard([] { SectionModals::reset(); });
    SectionModals::message() = [](SectionModals::Kind, QWidget *, const QString &,
                                  const QString &) {};
    ASSERT_TRUE(start(testDataPath(QStringLiteral("render/step_block.stl")), Mode2DVector));
    auto *menu = area->findChild<MenuListWidget *>();
    auto *undo = area->findChild<QAction *>(QStringLiteral("actionUndo"));
    ASSERT_TRUE(menu && undo);
    QAbstractButton *move = menu->findChild<QAbstractButton *>(QStringLiteral("MenuBtn_Move"));
    ASSERT_TRUE(move);
    const auto menuOn = [&] { return menu->isEnabled() && undo->isEnabled(); };
    const auto menuOff = [&] { return !menu->isEnabled() && !undo->isEnabled(); };
    EXPECT_TRUE(menuOn()) << "set-up page";

    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps->isVisible());
    EXPECT_TRUE(menuOff()) << "first step";
    // Only the menu itself goes off: its buttons keep their own state for when it returns.
    EXPECT_FALSE(move->testAttribute(Qt::WA_ForceDisabled));

    // A choice on the step unlocks the menu when it ends; the step still wants it off.
    area->sltStartChooseObj({}, nullptr, 0);
    area->sltEndChooseObj();
    EXPECT_TRUE(menuOff()) << "after a choice on the step";

    if (steps->stepCount() > 1) {
        steps->findChild<QPushButton *>("btnSchemeStepNext")->click();
        EXPECT_TRUE(menuOff()) << "second step";
        steps->findChild<QPushButton *>("btnSchemeStepPrevious")->click();
    }
    steps->findChild<QPushButton *>("btnSchemeStepPrevious")->click();
    ASSERT_TRUE(SchemeSetUpPage::existing(area)->isVisible());
    EXPECT_TRUE(menuOn()) << "back on the set-up page";
    EXPECT_TRUE(move->isEnabled());

    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    ASSERT_TRUE(steps->isVisible());
    EXPECT_TRUE(menuOff());
    area->sltBackToPathList(nullptr);
    EXPECT_TRUE(menuOn()) << "operations list";

    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    ASSERT_TRUE(steps->isVisible());
    ASSERT_TRUE(start(QString(), ModeCustom3Axis));
    EXPECT_TRUE(menuOn()) << "a new project";
}

// A project saved while the user is on its steps keeps what the items hold, and opens on its
// steps again with those items.
TEST_F(NewProjectWizard, ProjectSavedOnItsStepsOpensOnThemWithTheItems)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    toolrec_test::InstalledFakes fakes;
    SchemeSession *session = startDrawingWithMill(fakes);
    ASSERT_TRUE(session);
    auto *pocket = addFirstPocketItem();
    ASSERT_TRUE(pocket);
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    const std::vector<std::string> outline = widestClosedOutline();
    ASSERT_EQ(outline.size(), 1u);
    fakes.selection.boxes[QByteArray::fromStdString(outline[0])] = {{0, 0, 0}, {60, 40, 0}};
    // Picked in the view, then the choice ends: the page hands the pick to the item.
    DesignAreaController::instance()->selectMeshesByUuid(outline);
    pocket->chooser()->setChooseObjList(outline, 1, true);
    emit pocket->chooser()->sigEndChooseObj(false);
    QCoreApplication::processEvents();
    ASSERT_EQ(pocket->schemeInfo().lstSelectMashID, outline);
    EXPECT_FALSE(area->isChoosingObj()) << "the page's choice ends with the item's";
    ASSERT_FALSE(pocket->tools().isEmpty());
    pocket->findChild<UnitDoubleSpinBox *>("lineEdit_end_depth")->setValue(2.5);
    EXPECT_TRUE(project().cnc2DScheme.lstPocket2DScheme.empty()) << "kept by the item so far";
    // Saved on the second step.
    steps->findChild<QPushButton *>("btnSchemeStepNext")->click();
    ASSERT_EQ(steps->currentStep()->stepType(), 9);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString saved = [&] {
        ModalDriver driver({folder.filePath(QStringLiteral("steps"))});
        window->on_actionSaveAs_triggered();
        return folder.filePath(QStringLiteral("steps.fks"));
    }();
    ASSERT_TRUE(QFile::exists(saved));
    ASSERT_EQ(project().cnc2DScheme.lstPocket2DScheme.size(), 1u);
    ASSERT_TRUE(window->confirmCloseProject());

    window->openProject(saved);
    ASSERT_TRUE(waitUntil([this] { return !window->isOpeningProject(); }, 60000));
    session = SchemeSession::of(area);
    ASSERT_TRUE(session) << "the project opens on its steps";
    EXPECT_EQ(stepTypes(session), (std::vector<int>{0, 9, 2, 1}));
    steps = SchemeStepsPage::existing(area);
    EXPECT_TRUE(steps->isVisible());
    ASSERT_TRUE(steps->currentStep());
    EXPECT_EQ(steps->currentStep()->stepType(), 9) << "back on the step it was saved on";
    ASSERT_EQ(steps->step(0)->itemCount(), 1);
    auto *restored = qobject_cast<Pocket2DSchemeItemWgt *>(steps->step(0)->itemAt(0));
    ASSERT_TRUE(restored);
    const Pocket2DScheme back = restored->schemeInfo();
    EXPECT_EQ(back.lstSelectMashID, outline);
    EXPECT_DOUBLE_EQ(back.endDepth, 2.5);
    ASSERT_FALSE(back.lstTools.isEmpty());
    EXPECT_EQ(back.lstTools.first().getId(), "F6n");
}

// A step whose operation cannot be generated: the user is told which item failed and is
// taken back to it; the face keeps the operations it had and the project stays guided.
TEST_F(NewProjectWizard, FailedSchemeRunKeepsTheFaceOperationsAndShowsTheItem)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    toolrec_test::InstalledFakes fakes;
    SchemeSession *session = startDrawingWithMill(fakes);
    ASSERT_TRUE(session);
    ProjectData &data = project();
    if (!ProjectManager::instance()->currentDesignItem())
        data.designItems[data.emCurMachiningAngle] = std::make_unique<DesignItem>();
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    auto *kept = new Contour2DPath;
    kept->setId("kept-operation");
    face->setPathList({kept});

    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    SchemeStepWidget *pocketStep = steps->currentStep();
    ASSERT_TRUE(pocketStep);
    pocketStep->findChild<QPushButton *>("btnTxtAddPath")->click();
    pocketStep->findChild<QPushButton *>("btnTxtAddPath")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(pocketStep->itemCount(), 2);
    // The second item names an object the scene no longer has: nothing to pocket.
    const std::vector<std::vector<std::string>> picks = {widestClosedOutline(),
                                                         {"no-such-object"}};
    ASSERT_EQ(picks[0].size(), 1u);
    for (int row = 0; row < 2; ++row) {
        auto *pocket = qobject_cast<Pocket2DSchemeItemWgt *>(pocketStep->itemAt(row));
        ASSERT_TRUE(pocket);
        for (const std::string &id : picks[row])
            fakes.selection.boxes[QByteArray::fromStdString(id)] = {{0, 0, 0}, {60, 40, 0}};
        pocket->chooser()->setChooseObjList(picks[row], static_cast<int>(picks[row].size()), true);
        emit pocket->chooser()->sigEndChooseObj(false);
        QCoreApplication::processEvents();
        ASSERT_FALSE(pocket->tools().isEmpty());
        pocket->findChild<UnitDoubleSpinBox *>("lineEdit_end_depth")->setValue(2.0);
    }
    pocketStep->setActiveItem(pocketStep->itemAt(0));
    QPushButton *next = steps->findChild<QPushButton *>("btnSchemeStepNext");
    for (int i = 0; i < 3; ++i)
        next->click();
    ASSERT_EQ(steps->currentStep()->stepType(), 1);
    const QStringList warnings = generate(next);

    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.last().startsWith("Toolpath generation failed at item 2/2 (2D Pocket)."))
        << warnings.join('\n').toStdString();
    EXPECT_TRUE(steps->isVisible()) << "the steps stay for the user to mend the item";
    EXPECT_EQ(steps->currentStep(), pocketStep);
    EXPECT_TRUE(pocketStep->itemAt(1)->property("active").toBool());
    ASSERT_EQ(face, ProjectManager::instance()->currentDesignItem());
    EXPECT_EQ(face->getPathList(), QList<Paths *>({kept}));
    EXPECT_TRUE(project().bCurSchemeWidget);
    EXPECT_EQ(project().emSchemeType, Scheme2DCNC);
    EXPECT_FALSE(area->isBatchGenerating());
}

// Back from the operations list to the steps that made them, after the user said so (a No
// keeps everything): the generated operations go with their meshes, the face and its models
// stay, the project is a 2D milling one on its
// last step again with every item as it was, and a second run makes the operations anew.
TEST_F(NewProjectWizard, BackFromTheOperationsKeepsTheStepsAndTheirItems)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    toolrec_test::InstalledFakes fakes;
    SchemeSession *session = startDrawingWithMill(fakes);
    ASSERT_TRUE(session);
    auto *pocket = addFirstPocketItem();
    ASSERT_TRUE(pocket);
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    SchemeStepWidget *pocketStep = steps->step(0);
    const std::vector<std::string> outline = widestClosedOutline();
    ASSERT_EQ(outline.size(), 1u);
    fakes.selection.boxes[QByteArray::fromStdString(outline[0])] = {{0, 0, 0}, {60, 40, 0}};
    pocket->chooser()->setChooseObjList(outline, 1, true);
    emit pocket->chooser()->sigEndChooseObj(false);
    QCoreApplication::processEvents();
    pocket->findChild<UnitDoubleSpinBox *>("lineEdit_end_depth")->setValue(2.0);
    QPushButton *next = steps->findChild<QPushButton *>("btnSchemeStepNext");
    for (int i = 0; i < 3; ++i)
        next->click();
    ASSERT_EQ(next->text(), "Generate Path");
    ASSERT_TRUE(generate(next).isEmpty());
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->getPathList().size(), 1);
    const int models = face->getGraphicsList().size();
    std::vector<std::string> toolpathMeshes;
    for (const auto &entry : face->getPathList().first()->getGcodeMeshUuidMap())
        toolpathMeshes.insert(toolpathMeshes.end(), entry.second.begin(), entry.second.end());
    ASSERT_FALSE(toolpathMeshes.empty());
    auto *back = area->pathControl()->findChild<QPushButton *>("btnImgReturn");
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->isVisible()) << "the list offers the way back to its steps";
    // The list with its way back, as a user sees it.
    const QString shots =
        qEnvironmentVariable("FENRIK_SHOTS_DIR", QCoreApplication::applicationDirPath());
    QDir().mkpath(shots);
    area->sidePanel()->grab().save(shots + "/operations_back_en.png");

    // The operations are the user's: going back asks first, and No keeps them as they were.
    QStringList asked;
    bool goBack = false;
    SectionModals::question() = [&](QWidget *, const QString &title, const QString &text) {
        asked << title + ": " + text;
        return goBack;
    };
    const auto restore = qScopeGuard([] { SectionModals::reset(); });
    ProjectManager::instance()->setProjectModified(false);
    back->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified()) << "nothing changed";
    EXPECT_EQ(asked, QStringList("Back to the steps: Going back to the steps removes the "
                                 "operations of the list (1), with their toolpaths and any "
                                 "changes made to them.\nGo back to the steps?"));
    EXPECT_EQ(face->getPathList().size(), 1);
    EXPECT_EQ(area->pathControl()->cards().size(), 1) << "the list shows them again";
    EXPECT_FALSE(project().bCurSchemeWidget);
    for (const std::string &id : toolpathMeshes)
        EXPECT_TRUE(DesignAreaController::instance()->scene()->findMeshRecursive(id))
            << "toolpath mesh gone: " << id;

    goBack = true;
    back->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    EXPECT_EQ(ProjectManager::instance()->currentDesignItem(), face) << "the face stays";
    EXPECT_TRUE(face->getPathList().isEmpty());
    EXPECT_EQ(face->getGraphicsList().size(), models);
    Scene *shown = DesignAreaController::instance()->scene();
    for (const std::string &id : toolpathMeshes)
        EXPECT_FALSE(shown->findMeshRecursive(id)) << "toolpath mesh left behind: " << id;
    EXPECT_TRUE(area->pathControl()->cards().isEmpty());
    EXPECT_EQ(project().emSchemeType, Scheme2DCNC);
    EXPECT_TRUE(project().bCurSchemeWidget);
    EXPECT_TRUE(steps->isVisible());
    ASSERT_TRUE(steps->currentStep());
    EXPECT_EQ(steps->currentStep()->stepType(), 1) << "on the step it was left from";
    EXPECT_EQ(next->text(), "Generate Path");
    ASSERT_EQ(pocketStep->itemCount(), 1);
    EXPECT_EQ(pocketStep->itemAt(0), pocket) << "the items are the same widgets";
    const Pocket2DScheme kept = pocket->schemeInfo();
    EXPECT_EQ(kept.lstSelectMashID, outline);
    EXPECT_DOUBLE_EQ(kept.endDepth, 2.0);
    ASSERT_FALSE(kept.lstTools.isEmpty());
    EXPECT_EQ(kept.lstTools.first().getId(), "F6n");

    ASSERT_TRUE(generate(next).isEmpty());
    EXPECT_EQ(pathNames(face->getPathList()), QStringList({"[T1]2D Pocket-1"}));
    EXPECT_EQ(project().emSchemeType, SchemeCustom3D);
    EXPECT_FALSE(project().bCurSchemeWidget);
}

// The hole steps of a 3D milling project on a part with holes: the thread step comes first
// with its item, the drilling step after it; both items start without holes or tools.
TEST_F(NewProjectWizard, Cnc3DHoleStepsMakeThreadAndDrillingItems)
{
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/holed_plate.step")), Mode3DModel);
    ASSERT_TRUE(session);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps->isVisible());
    SchemeStepWidget *threads = steps->currentStep();
    ASSERT_TRUE(threads);
    ASSERT_EQ(threads->stepType(), 12);
    threads->findChild<QPushButton *>("btnTxtAddPath")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(threads->itemCount(), 1);
    EXPECT_TRUE(qobject_cast<Thread3DSchemeItemWgt *>(threads->itemAt(0)));
    EXPECT_EQ(threads->itemAt(0)->header()->title(), "3D Thread-1");
    // Without holes the step refuses to go on, naming the item.
    QStringList messages;
    SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &,
                                   const QString &text) { messages << text; };
    const auto restore = qScopeGuard([] { SectionModals::reset(); });
    QPushButton *next = steps->findChild<QPushButton *>("btnSchemeStepNext");
    next->click();
    EXPECT_EQ(messages, QStringList{"Toolpath 1: Please select objects."});
    EXPECT_EQ(steps->currentStep(), threads);
    threads->clearItems();
    next->click();
    SchemeStepWidget *drills = steps->currentStep();
    ASSERT_TRUE(drills);
    ASSERT_EQ(drills->stepType(), 10);
    drills->findChild<QPushButton *>("btnTxtAddPath")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(drills->itemCount(), 1);
    auto *drill = qobject_cast<Drill3DSchemeItemWgt *>(drills->itemAt(0));
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->header()->title(), "3D Drill-1");
    EXPECT_TRUE(drill->isDrillingMethod());
    EXPECT_EQ(drill->schemeInfo().drillMethod, "Drilling");
}

// The program's hole queries behind the drilling item, its recommendation recorded.
class RecordingHoleAdvisor : public SchemeToolAdvisor
{
public:
    explicit RecordingHoleAdvisor(std::shared_ptr<SchemeToolAdvisor> program)
        : real(std::move(program))
    {
    }
    FaceSelectionMap sceneFaceSelection() override { return real->sceneFaceSelection(); }
    std::vector<ChosenHoleGroup> holeGroups(const FaceSelectionMap &f) override
    {
        return real->holeGroups(f);
    }
    std::vector<ChosenHoleKey> holeKeys(const FaceSelectionMap &f) override
    {
        return real->holeKeys(f);
    }
    FaceSelectionMap withoutHoles(const FaceSelectionMap &f,
                                  const std::vector<ChosenHoleKey> &k) override
    {
        return real->withoutHoles(f, k);
    }
    int countChosenFeatures(const FaceSelectionMap &f) override
    {
        return real->countChosenFeatures(f);
    }
    ToolAdvice recommendDrillTool(const DrillToolQuery &query) override
    {
        queries.push_back(query);
        return {};
    }
    void reportResult(QWidget *, const RecommendationResult &, int) override {}
    void warn(QWidget *, const QString &, const QString &) override {}

    std::shared_ptr<SchemeToolAdvisor> real;
    std::vector<DrillToolQuery> queries;
};

// The drilling item on the holes of a real part: the faces picked in the view are measured
// by feature recognition into the smallest hole and the deepest one, and counted as holes.
TEST_F(NewProjectWizard, DrillingItemMeasuresTheHolesPickedOnThePart)
{
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/holed_plate.step")), Mode3DModel);
    ASSERT_TRUE(session);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    steps->findChild<QPushButton *>("btnSchemeStepNext")->click();
    SchemeStepWidget *drills = steps->currentStep();
    ASSERT_TRUE(drills);
    ASSERT_EQ(drills->stepType(), 10);
    // Kept to the end of the window's life: the item asks it again while the project closes.
    // The next window installs the program's own again.
    auto advisor = std::make_shared<RecordingHoleAdvisor>(SchemeToolAdvisor::install(nullptr));
    SchemeToolAdvisor::install(advisor);
    drills->findChild<QPushButton *>("btnTxtAddPath")->click();
    QCoreApplication::processEvents();
    auto *drill = qobject_cast<Drill3DSchemeItemWgt *>(drills->itemAt(0));
    ASSERT_TRUE(drill);

    Mesh *solid = nullptr;
    Scene *shown = DesignAreaController::instance()->scene();
    shown->currentAxisNode()->traverse([&solid](Mesh *mesh) {
        if (!solid && mesh->kind == MeshKind::FaceSelectable)
            solid = mesh;
    });
    ASSERT_TRUE(solid);
    ASSERT_TRUE(ensureFaceRecords(solid, shown));
    std::vector<Mesh *> models;
    collectModelMeshes(solid, models);
    for (Mesh *model : models)
        if (!model->ucsFaceRecords.empty())
            solid = model;
    std::vector<int> holeFaces;
    for (const FaceRecord &record : solid->ucsFaceRecords)
        if (record.isHoleFace)
            holeFaces.push_back(record.faceId);
    ASSERT_FALSE(holeFaces.empty()) << "no hole faces among " << solid->ucsFaceRecords.size();
    for (int face : std::vector<int>(holeFaces))
        EXPECT_FALSE(advisor->holeGroups({{solid->id, {face}}}).empty()) << face;
    const std::vector<ChosenHoleGroup> groups = advisor->holeGroups({{solid->id, holeFaces}});
    ASSERT_FALSE(groups.empty());
    double smallest = groups.front().diameter;
    double deepest = 0.0;
    int holes = 0;
    for (const ChosenHoleGroup &g : groups) {
        smallest = std::min(smallest, g.diameter);
        deepest = std::max(deepest, g.depth);
        holes += g.count;
    }

    // The user picks the hole faces in the view and ends the choice.
    DesignAreaController::instance()->selectMeshesByUuid({solid->id});
    solid->selectedFaces = holeFaces;
    solid->pickedFace = holeFaces.back();
    emit drill->chooser()->sigEndChooseObj(false);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(drill->minDiameter(), smallest);
    EXPECT_DOUBLE_EQ(drill->largestDepth(), deepest);
    EXPECT_EQ(drill->schemeInfo().nSelectObjCount, holes);
    EXPECT_EQ(drill->schemeInfo().lstSelectMashID, std::vector<std::string>{solid->id});
    ASSERT_FALSE(advisor->queries.empty());
    EXPECT_DOUBLE_EQ(advisor->queries.back().diameter, smallest);
    EXPECT_DOUBLE_EQ(advisor->queries.back().depth, deepest);
}

// Each step page with its item as a user sees it, in English and Simplified Chinese.
class StepScreens : public NewProjectWizard, public ::testing::WithParamInterface<int>
{
};

TEST_P(StepScreens, StepPagesAndItemsAreTranslatedAndFit)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    const int language = GetParam();
    const ShotLanguage shotLanguage(language);
    const QString &suffix = shotLanguage.suffix;
    const QString &dir = shotLanguage.dir;
    toolrec_test::InstalledFakes fakes;
    fakes.project.f.materialName = QStringLiteral("Wood");
    fakes.library.tools = {toolrec_test::makeTool("F6n", 1, 6, 6, 0, 20)};
    window->resize(1100, 1000);

    struct Shot
    {
        ModeSelectorType mode;
        int stepIndex;
        const char *name;
        const char *english;
        const char *chinese;
        QString file = QString::fromUtf8(kDrawing);
    };
    const QString block = testDataPath(QStringLiteral("render/step_block.stl"));
    const QString plate = testDataPath(QStringLiteral("render/holed_plate.step"));
    const Shot shots[] = {
        {Mode2DVector, 0, "step_pocket2d", "Create Pockets", "创建挖槽"},
        {Mode2DVector, 1, "step_thread2d", "Create Threads", "创建螺纹"},
        {Mode2DVector, 2, "step_drill2d", "Create Holes", "创建孔"},
        {Mode2DVector, 3, "step_contour2d", "Create Contours", "创建轮廓"},
        {ModeLaser, 0, "step_laservector", "Create Laser Vector", "创建激光矢量"},
        {Mode3AxisRelief, 0, "step_relief_rough", "Create Roughing", "创建粗加工", block},
        {Mode3AxisRelief, 1, "step_relief_finish", "Create Finishing", "创建精加工", block},
        {Mode3AxisRelief, 2, "step_relief_contour", "Create Contours", "创建轮廓", block},
        {Mode3DModel, 0, "step_pocket3d_rough", "3D Roughing", "三维粗加工", block},
        {Mode3DModel, 1, "step_pocket3d_finish", "3D Finishing", "三维精加工", block},
        {Mode3DModel, 0, "step_thread3d", "Create Threads", "创建螺纹", plate},
        {Mode3DModel, 1, "step_drill3d", "Create Holes", "创建孔", plate},
    };
    for (const Shot &shot : shots) {
        SchemeSession *session = start(shot.file, shot.mode);
        ASSERT_TRUE(session);
        SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
        SchemeStepsPage *steps = SchemeStepsPage::existing(area);
        for (int i = 0; i < shot.stepIndex; ++i)
            steps->findChild<QPushButton *>("btnSchemeStepNext")->click();
        SchemeStepWidget *step = steps->currentStep();
        ASSERT_TRUE(step);
        step->findChild<QPushButton *>("btnTxtAddPath")->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(step->itemCount(), 1) << shot.name;
        if (auto *pocket = qobject_cast<Pocket2DSchemeItemWgt *>(step->itemAt(0))) {
            // With the user's picks the recommended tools fill the list.
            const std::vector<std::string> ids = allObjects(session);
            for (const std::string &id : ids)
                fakes.selection.boxes[QByteArray::fromStdString(id)] = {{0, 0, 0}, {60, 40, 0}};
            pocket->chooser()->setChooseObjList(ids, static_cast<int>(ids.size()), true);
            emit pocket->chooser()->sigEndChooseObj(false);
            QCoreApplication::processEvents();
            EXPECT_FALSE(pocket->tools().isEmpty());
        }
        EXPECT_EQ(step->findChild<QLabel *>("lblSchemeStepName")->text(),
                  language == 0 ? QString::fromUtf8(shot.english) : QString::fromUtf8(shot.chinese));
        area->sidePanel()->grab().save(dir + "/" + shot.name + "_" + suffix + ".png");
        step->itemAt(0)->grab().save(dir + "/" + shot.name + "_item_" + suffix + ".png");
        // The whole window once: the menu list beside the view is off on the steps.
        if (&shot == shots)
            window->grab().save(dir + "/steps_window_" + suffix + ".png");
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StepScreens, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return param.param == 0 ? std::string("English")
                                                     : std::string("SimplifiedChinese");
                         });

// The chooser and the set-up page as a user sees them, in English and Simplified
// Chinese; pictures beside this program.
class WizardScreens : public NewProjectWizard, public ::testing::WithParamInterface<int>
{
};

TEST_P(WizardScreens, ChooserAndSetUpPageAreTranslatedAndFit)
{
    const int language = GetParam();
    Translator translator(QCoreApplication::applicationDirPath());
    translator.setLanguage(language);
    const auto restore = qScopeGuard([&] { translator.setLanguage(0); });
    const QString suffix = language == 0 ? QStringLiteral("en") : QStringLiteral("zh_CN");

    const QString part = testDataPath(QStringLiteral("render/step_block.stl"));
    // A 3D milling project: its Next goes on to its roughing and finishing steps.
    ASSERT_TRUE(start(part, Mode3DModel, [&](ModeSelectorWidget *selector) {
        QCoreApplication::processEvents();
        selector->grab().save(QCoreApplication::applicationDirPath() + "/wizard_chooser_" + suffix +
                              ".png");
    }));
    SchemeSetUpPage *page = SchemeSetUpPage::existing(area);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    window->resize(1100, 1000);
    QCoreApplication::processEvents();
    page->grab().save(QCoreApplication::applicationDirPath() + "/wizard_setup_" + suffix + ".png");
    const QString align = page->form()->findChild<QRadioButton *>("rbCenter")->text();
    EXPECT_EQ(align,
              language == 0 ? QStringLiteral("Center Align") : QString::fromUtf8("居中对齐"));

    // Next leaves for the steps; Previous on the first step comes back to the set-up.
    page->findChild<QPushButton *>("btnSetUpNext")->click();
    EXPECT_FALSE(page->isVisible());
    QCoreApplication::processEvents();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    EXPECT_TRUE(steps->isVisible());
    area->sidePanel()->grab().save(QCoreApplication::applicationDirPath() + "/wizard_steps_" +
                                   suffix + ".png");
    steps->findChild<QPushButton *>("btnSchemeStepPrevious")->click();
    EXPECT_TRUE(page->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardScreens, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return param.param == 0 ? std::string("English")
                                                     : std::string("SimplifiedChinese");
                         });

// A 3D milling run on a plate with two large through holes: the large-hole contour cuts along
// the holes' outlines, made once by the run and kept hidden with the record, beside the
// roughing pocket.
TEST_F(NewProjectWizard, Cnc3DRunCutsTheLargeHoleContourAlongTheHoles)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20)};
    QTemporaryDir partDir;
    const std::string part = writePlate(partDir, {{5.0, 0}, {6.0, 0}});
    SchemeSession *session = start(QString::fromStdString(part), Mode3DModel);
    ASSERT_TRUE(session);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    Pocket3DScheme rough;
    rough.lstSelectMashID = ids;
    rough.nSelectObjCount = 1;
    rough.cutterID = QStringLiteral("F3n");
    project().cnc3DScheme.lstRoughPocket3DScheme = {rough};
    QStringList warnings;
    const bool done = runScheme(session, warnings);
    ASSERT_TRUE(done) << warnings.join('\n').toStdString();
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    const QStringList names = pathNames(face->getPathList());
    const Contour3DPath *contour = nullptr;
    for (const Paths *p : face->getPathList())
        if (p->getPathName().contains("3D Contour(Large Hole)"))
            contour = dynamic_cast<const Contour3DPath *>(p);
    ASSERT_TRUE(contour) << names.join(", ").toStdString();
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const QString &n) { return n.contains("3D Pocket Rough-1"); }))
        << names.join(", ").toStdString();
    const std::vector<std::string> rings = contour->getContourMeshIds();
    ASSERT_EQ(rings.size(), 2u) << "one outline per hole";
    EXPECT_EQ(contour->getSelectedMeshes(), rings);
    EXPECT_EQ(contour->getSelectObjCount(), 2);
    for (Mesh *ring : DesignAreaController::instance()->findMeshesByUuid(rings)) {
        EXPECT_EQ(ring->kind, MeshKind::Shape);
        EXPECT_FALSE(ring->isVisible());
    }
    EXPECT_EQ(contour->getPathState(), 1);
    EXPECT_FALSE(contour->getGcodeMeshUuidMap().empty());
}

// A small through-hole contour the run cannot make fails the run at that record, whose place
// among the records given is reported, and nothing of the run stays.
TEST_F(NewProjectWizard, Cnc3DRunWithoutSmallHoleContoursFailsAtThatRecord)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20)};
    QTemporaryDir partDir;
    const std::string part = writePlate(partDir, {{5.0, 0}});
    SchemeSession *session = start(QString::fromStdString(part), Mode3DModel);
    ASSERT_TRUE(session);
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    auto contour = std::make_unique<Contour3DPath>();
    contour->setPathName("small holes");
    contour->addTool(new Tool(fakes.library.tools.front()));
    contour->isShowStrategy2 = true;
    contour->innerContourOnly = true;
    contour->smallHoleInnerContourOnly = true;
    contour->setModelMeshIds(ids);
    contour->setSelectedMeshes(ids);
    contour->setSelectObjCount(2);
    auto other = std::make_unique<Contour3DPath>();
    other->setPathName("holes");
    other->addTool(new Tool(fakes.library.tools.front()));
    other->innerContourOnly = true;
    other->setModelMeshIds(ids);
    other->setSelectedMeshes(ids);
    other->setSelectObjCount(1);
    QList<Paths *> given{other.release(), contour.release()};
    CutterPathDesignArea::SchemeRunHooks hooks;
    hooks.contoursFromBodies = true;
    hooks.itemIndex = [](const Paths *) { return 0; };
    QStringList warnings;
    area->showWarning = [&](const QString &, const QString &text) { warnings << text; };
    const SchemeRunResult result = controllertest::runSchemeInArea(*area, given, hooks);
    const std::int32_t answer = result.answer;
    const int failed = result.failedIndex;
    area->showWarning = nullptr;
    EXPECT_NE(answer, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(warnings, QStringList({"The small through-hole contours could not be generated. "
                                     "Please return to Pocket Rough and check the model and hole "
                                     "selection."}));
    // The hole outlines the other record took went with the rolled-back run.
    std::size_t lines = 0;
    if (AxisNodeMesh *node = DesignAreaController::instance()->scene()->currentAxisNode())
        node->traverse([&lines](Mesh *mesh) { lines += mesh->kind == MeshKind::Shape ? 1 : 0; });
    EXPECT_EQ(lines, 0u);
}

// Generate Path on a plate with a small and a large through hole: the program's hole services
// find the small one's outline, and its contour is made and cut in the run.
TEST_F(NewProjectWizard, Cnc3DRunGivesTheSmallThroughHoleItsContour)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20),
                           toolrec_test::makeTool("F1", 1, 1.0, 3.175, 1, 20)};
    QTemporaryDir partDir;
    SchemeSession *session = nullptr;
    const std::vector<std::string> ids = startOnPlate(partDir, {{1.5, 0}, {5.0, 0}}, session);
    ASSERT_FALSE(ids.empty());
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    Pocket3DScheme rough;
    rough.lstSelectMashID = ids;
    rough.nSelectObjCount = 1;
    rough.cutterID = QStringLiteral("F3n");
    rough.smallHoleCutterID = QStringLiteral("F1");
    project().cnc3DScheme.lstRoughPocket3DScheme = {rough};
    QStringList warnings;
    const bool done = runScheme(session, warnings);
    CNC3DSchemeServices::install(nullptr);
    ASSERT_TRUE(done) << warnings.join('\n').toStdString();
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    const QStringList names = pathNames(face->getPathList());
    const Contour3DPath *contour = nullptr;
    for (const Paths *p : face->getPathList())
        if (p->getPathName().contains("3D Contour(Small Hole)"))
            contour = dynamic_cast<const Contour3DPath *>(p);
    ASSERT_TRUE(contour) << names.join(", ").toStdString();
    const std::vector<std::string> rings = contour->getContourMeshIds();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(contour->getSelectedMeshes(), rings);
    EXPECT_EQ(contour->getPathState(), 1);
    EXPECT_FALSE(contour->getGcodeMeshUuidMap().empty());
}

// A 3D contour of the run along the plate's outline takes the automatic tabs of its settings.
TEST_F(NewProjectWizard, Cnc3DRunPlacesTheContoursAutomaticTabs)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20)};
    QTemporaryDir partDir;
    SchemeSession *session = nullptr;
    const std::vector<std::string> ids = startOnPlate(partDir, {{5.0, 0}}, session);
    ASSERT_FALSE(ids.empty());
    auto contour = std::make_unique<Contour3DPath>();
    contour->setPathName("outline");
    contour->addTool(new Tool(fakes.library.tools.front()));
    contour->outerContourOnly = true;
    contour->setModelMeshIds(ids);
    contour->setSelectedMeshes(ids);
    contour->setSelectObjCount(1);
    PathTabs tabs;
    tabs.setSupportTabs(1);
    tabs.setTabsLayout(workarea::kTabsByNumber);
    tabs.setTabsWidth(3.0);
    tabs.setTabsHeight(1.0);
    tabs.tabsAutoNums = 4;
    contour->setTabs(tabs);
    Contour3DPath *record = contour.get();
    QList<Paths *> given{contour.release()};
    QList<Paths *> taken;
    QStringList warnings;
    const std::int32_t answer = runMilling(given, {}, taken, warnings);
    EXPECT_EQ(answer, 0) << warnings.join(" | ").toStdString();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(record->getSupportTabList().size(), 4u);
    EXPECT_EQ(record->getPathState(), 1);
    qDeleteAll(taken);
}

// A small through hole's contour, made by the scene's hole services for the run, is what the
// small-hole record cuts along.
TEST_F(NewProjectWizard, Cnc3DRunCutsTheSmallThroughHoleAlongItsContour)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F1", 1, 1.0, 3.175, 1, 20)};
    QTemporaryDir partDir;
    SchemeSession *session = nullptr;
    const std::vector<std::string> ids = startOnPlate(partDir, {{1.5, 0}, {5.0, 0}}, session);
    ASSERT_FALSE(ids.empty());
    auto contour = std::make_unique<Contour3DPath>();
    contour->setPathName("small holes");
    contour->addTool(new Tool(fakes.library.tools.front()));
    contour->isShowStrategy2 = true;
    contour->innerContourOnly = true;
    contour->smallHoleInnerContourOnly = true;
    contour->setModelMeshIds(ids);
    contour->setSelectedMeshes(ids);
    contour->setSelectObjCount(1);
    Contour3DPath *record = contour.get();
    QList<Paths *> given{contour.release()};
    CutterPathDesignArea::SchemeRunHooks hooks;
    hooks.itemIndex = [](const Paths *) { return 0; };
    hooks.smallHoleContours = [](const std::vector<std::string> &bodies) {
        return CNC3DSchemeServices::instance().smallHoleContours(bodies);
    };
    QList<Paths *> taken;
    QStringList warnings;
    const std::int32_t answer = runMilling(given, hooks, taken, warnings);
    EXPECT_EQ(answer, 0) << warnings.join(" | ").toStdString();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.front(), record);
    const std::vector<std::string> rings = record->getContourMeshIds();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(record->getSelectedMeshes(), rings);
    Mesh *ring = DesignAreaController::instance()->scene()->findMeshRecursive(rings.front());
    ASSERT_TRUE(ring);
    const Box3 box = ring->worldBoundingBox();
    EXPECT_NEAR(box.max.x - box.min.x, 1.5, 0.02);
    EXPECT_EQ(record->getPathState(), 1);
    EXPECT_FALSE(record->getGcodeMeshUuidMap().empty());
    qDeleteAll(taken);
}

// A 3D drilling by milling in a 3D milling run: the contour is the hole of the chosen wall,
// made by the run under the coordinate node, and the operation is generated along it.
TEST_F(NewProjectWizard, Cnc3DRunMillsTheChosenHoleAlongItsOutline)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20)};
    QTemporaryDir partDir;
    const std::string part = writePlate(partDir, {{6.0, 0}, {5.0, 0}});
    SchemeSession *session = start(QString::fromStdString(part), Mode3DModel);
    ASSERT_TRUE(session);
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    Scene *workScene = DesignAreaController::instance()->scene();
    Mesh *solid = nullptr;
    for (const std::string &id : ids)
        if (Mesh *root = workScene->findMeshRecursive(id))
            root->traverse([&solid](Mesh *m) {
                if (!solid && m->kind == MeshKind::FaceSelectable && !m->faceRecords.empty())
                    solid = m;
            });
    ASSERT_TRUE(solid);
    // The wall of one hole: the faces of its hole group.
    std::int32_t group = -1;
    std::vector<int> wall;
    for (const FaceRecord &f : solid->faceRecords)
        if (f.holeGroup > 0 && (group < 0 || f.holeGroup == group)) {
            group = f.holeGroup;
            wall.push_back(f.faceId);
        }
    ASSERT_FALSE(wall.empty());
    Drill3DScheme drill;
    drill.drillMethod = QStringLiteral("Milling");
    drill.cutterID = QStringLiteral("F3n");
    drill.lstSelectMashID = {solid->id};
    drill.nSelectObjCount = 1;
    drill.stepmesh_face_selection_map = {{solid->id, wall}};
    project().cnc3DScheme.lstDrill3DScheme = {drill};
    QStringList warnings;
    const bool done = runScheme(session, warnings);
    ASSERT_TRUE(done) << warnings.join('\n').toStdString();
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->getPathList().size(), 1);
    const auto *milling = dynamic_cast<const Contour3DPath *>(face->getPathList().front());
    ASSERT_TRUE(milling);
    const std::vector<std::string> rings = milling->getContourMeshIds();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(milling->getSelectedMeshes(), rings);
    Mesh *ring = workScene->findMeshRecursive(rings.front());
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->kind, MeshKind::Shape);
    EXPECT_EQ(ring->name.rfind("drillMillingHoleContour_", 0), 0u) << ring->name;
    // The ring goes round one hole: a 6 or 5 mm circle.
    const Box3 box = ring->worldBoundingBox();
    const float width = box.max.x - box.min.x;
    EXPECT_TRUE(std::abs(width - 6.0f) < 0.1f || std::abs(width - 5.0f) < 0.1f) << width;
    EXPECT_EQ(milling->getPathState(), 1);
    EXPECT_FALSE(milling->getGcodeMeshUuidMap().empty());
}

// Generate Path on a plate under a stock that stands above it: the top-clearance pocket the
// roughing step makes gets the library's 3.175 mm flat end mill and cuts from the stock top
// down to 0.1 mm above the plate along the plate's outline, raised to that height; the
// roughing pocket and the 3D contour of the plate then start where the clearance ended.
// Generate Path on a 5 mm plate with a large hole, the work origin on the top of the 20 mm
// stock 12.5 mm above the plate's top face; a roughing and a 3D contour step over the plate,
// one library tool. The plate's objects; none when the run did not succeed.
std::vector<std::string> NewProjectWizard::runClearanceScheme(const QTemporaryDir &dir,
                                                              QStringList &warnings)
{
    SchemeSession *session = nullptr;
    const std::vector<std::string> ids = startOnPlate(dir, {{5.0, 0}}, session);
    if (ids.empty())
        return {};
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopCenter, false);
    // The import centres the plate in the stock; the user lowers it onto the stock's bottom.
    DesignAreaController *controller = DesignAreaController::instance();
    const double below = controller->stock().depthBelowStockTop(ids).value_or(0.0);
    Scene *workScene = controller->scene();
    workScene->selection.clear();
    for (const auto &graphic : project().lst3DModels)
        for (const std::string &id : graphic->getListMeshesUuids())
            if (Mesh *mesh = workScene->findMeshRecursive(id))
                workScene->selection.push_back(mesh);
    workScene->moveSelection(0.0f, 0.0f, float(below - 17.5));
    workScene->selection.clear();
    EXPECT_NEAR(controller->stock().depthBelowStockTop(ids).value_or(0.0), 17.5, 1e-3);
    Pocket3DScheme rough;
    rough.lstSelectMashID = ids;
    rough.nSelectObjCount = 1;
    rough.cutterID = QStringLiteral("F3n");
    project().cnc3DScheme.lstRoughPocket3DScheme = {rough};
    Contour3DScheme outline;
    outline.lstSelectMashID = ids;
    outline.nSelectObjCount = 1;
    outline.cutterID = QStringLiteral("F3n");
    project().cnc3DScheme.lstContour3DScheme = {outline};
    const bool done = runScheme(session, warnings);
    CNC3DSchemeServices::install(nullptr);
    return done ? ids : std::vector<std::string>();
}

Paths *NewProjectWizard::currentOperation(const QString &text) const
{
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    if (!face)
        return nullptr;
    for (Paths *p : face->getPathList())
        if (p->getPathName().contains(text))
            return p;
    return nullptr;
}

// Generate Path of a 3D milling scheme whose last item cannot be made (its 3D contour names an
// object the scene does not have): the user is told which item failed, the toolpaths made
// before it stay, handed to the operations list with the failed item marked, and they export
// to a program.
TEST_F(NewProjectWizard, Cnc3DRunKeepsTheToolpathsMadeBeforeAFailingLastItem)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20)};
    QTemporaryDir dir;
    SchemeSession *session = nullptr;
    const std::vector<std::string> ids = startOnPlate(dir, {{5.0, 0}}, session);
    ASSERT_FALSE(ids.empty());
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    Pocket3DScheme rough;
    rough.lstSelectMashID = ids;
    rough.nSelectObjCount = 1;
    rough.cutterID = QStringLiteral("F3n");
    project().cnc3DScheme.lstRoughPocket3DScheme = {rough};
    Contour3DScheme outline;
    outline.lstSelectMashID = {"no-such-object"};
    outline.nSelectObjCount = 1;
    outline.cutterID = QStringLiteral("F3n");
    project().cnc3DScheme.lstContour3DScheme = {outline};
    QStringList warnings;
    EXPECT_FALSE(runScheme(session, warnings));
    CNC3DSchemeServices::install(nullptr);

    ASSERT_FALSE(warnings.isEmpty());
    const QString failure = warnings.last();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Toolpath generation failed at item ")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("(3D Contour)"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("kept"))) << failure.toStdString();
    DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_TRUE(face);
    const QList<Paths *> kept = face->getPathList();
    ASSERT_GE(kept.size(), 2) << pathNames(kept).join(", ").toStdString();
    // The failed item is the last; every one before it was made.
    EXPECT_EQ(kept.last()->getType(), PathType::kContour3D);
    EXPECT_EQ(kept.last()->getPathState(), 2) << "the failed item is marked";
    EXPECT_FALSE(CutterPathDesignArea::hasExportableToolpath(*kept.last()));
    for (Paths *record : kept.mid(0, kept.size() - 1)) {
        SCOPED_TRACE(record->getPathName().toStdString());
        EXPECT_EQ(record->getPathState(), 1);
        EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record));
    }
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const Paths *record) {
        return record->getPathName().contains(QStringLiteral("3D Pocket Rough"));
    })) << pathNames(kept).join(", ").toStdString();
    EXPECT_FALSE(project().bCurSchemeWidget);
    EXPECT_FALSE(area->isBatchGenerating());
    // The operations list offers the export, and the program holds what was made.
    KnifePathControl *list = area->pathControl();
    ASSERT_TRUE(list->isVisible());
    QPushButton *exportButton = list->findChild<QPushButton *>("btnTxtMainExportPath");
    ASSERT_TRUE(exportButton);
    EXPECT_TRUE(exportButton->isEnabled());
    const QString program = dir.filePath(QStringLiteral("kept.nc"));
    area->chooseExportFile = [&](QWidget *, const QString &, const QString &, const QString &) {
        return program;
    };
    SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Accepted); };
    // Exported without a preview first ("Send Anyway").
    SectionModals::choice() = [](QWidget *, const QString &, const QString &,
                                 const QStringList &) { return 1; };
    const auto restore = qScopeGuard([this] {
        SectionModals::reset();
        area->chooseExportFile = nullptr;
    });
    exportButton->click();
    // Written on the export job, placed at its end.
    ASSERT_TRUE(fenrik::test::waitUntil(
        [controller = DesignAreaController::instance()] {
            return !controller->programExport().isExportJobRunning();
        },
        600000));
    QFile written(program);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "nothing exported";
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("G1")) << text.left(400).toStdString();
}

TEST_F(NewProjectWizard, Cnc3DRunClearsTheStockAboveThePartFirst)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20)};
    QTemporaryDir partDir;
    QStringList warnings;
    const std::vector<std::string> ids = runClearanceScheme(partDir, warnings);
    ASSERT_FALSE(ids.empty()) << warnings.join('\n').toStdString();
    DesignAreaController *controller = DesignAreaController::instance();
    const double clearance = 12.5 - 0.1;
    const QStringList names = pathNames(ProjectManager::instance()->currentDesignItem()->getPathList());
    const auto named = [this](const QString &text) { return currentOperation(text); };
    auto *top = dynamic_cast<Contour3DPath *>(named("3D Contour(Top Clearance)-1"));
    ASSERT_TRUE(top) << names.join(", ").toStdString();
    EXPECT_EQ(top->getPathName(), QStringLiteral("[T1]3D Contour(Top Clearance)-1"));
    ASSERT_EQ(top->getTools().size(), 1);
    EXPECT_EQ(top->getTools().front()->getId(), QStringLiteral("F3n"));
    EXPECT_NEAR(top->getPositionOffset(), -3.375, 1e-9);
    EXPECT_DOUBLE_EQ(top->depth().getStartDepth(), 0.0);
    EXPECT_NEAR(top->depth().getEndDepth(), clearance, 1e-3);
    EXPECT_TRUE(top->getSupportTabList().empty());
    EXPECT_TRUE(top->getSupportMeshesUuid().isEmpty());
    const std::vector<std::string> rings = top->getContourMeshIds();
    ASSERT_EQ(rings.size(), 1u) << "the plate's one outer outline";
    EXPECT_EQ(top->getSelectedMeshes(), rings);
    EXPECT_EQ(top->getSelectObjCount(), 1);
    Scene *workScene = controller->scene();
    Mesh *plate = nullptr;
    for (const std::string &id : ids)
        if (!plate)
            plate = workScene->findMeshRecursive(id);
    ASSERT_TRUE(plate);
    const Box3 part = plate->worldBoundingBox();
    Mesh *ring = workScene->findMeshRecursive(rings.front());
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->kind, MeshKind::Shape);
    EXPECT_EQ(ring->name.rfind("pocket_rough_top_clearance_contour_", 0), 0u) << ring->name;
    EXPECT_FALSE(ring->isVisible());
    const Box3 box = ring->worldBoundingBox();
    // Around the plate, 0.1 mm above its top.
    EXPECT_NEAR(box.min.z, part.max.z + 0.1, 1e-3);
    EXPECT_NEAR(box.max.z, part.max.z + 0.1, 1e-3);
    EXPECT_NEAR(box.min.x, part.min.x, 0.02);
    EXPECT_NEAR(box.max.x, part.max.x, 0.02);
    EXPECT_NEAR(box.min.y, part.min.y, 0.02);
    EXPECT_NEAR(box.max.y, part.max.y, 0.02);
    EXPECT_EQ(top->getPathState(), 1);
    EXPECT_FALSE(top->getGcodeMeshUuidMap().empty());

    // The roughing and the plate's contour start where the clearance ended, with the same
    // tool number for the same library tool.
    Paths *pocket = named("3D Pocket Rough-1");
    ASSERT_TRUE(pocket) << names.join(", ").toStdString();
    EXPECT_NEAR(pocket->depth().getStartDepth(), clearance, 1e-3);
    EXPECT_TRUE(pocket->getPathName().startsWith("[T1]")) << pocket->getPathName().toStdString();
    Paths *contour = named("3D Contour-1");
    ASSERT_TRUE(contour) << names.join(", ").toStdString();
    EXPECT_NEAR(contour->depth().getStartDepth(), clearance, 1e-3);
    EXPECT_EQ(contour->getPathState(), 1);
}

// The top-clearance steps of a 3D milling run over fake scene answers: which record each
// hook is asked about, and what the run writes from their answers.
struct FakeClearance
{
    // Step (type, variant) and item of each record the scheme made.
    std::map<const Paths *, std::tuple<int, bool, int>> steps;
    TopClearancePlan plan;
    // The plan of the bodies instead of `plan`, when set.
    std::function<TopClearancePlan(const std::vector<std::string> &)> planFor;
    TopClearanceToolResult tool;
    bool bodiesResolve = true;
    std::map<std::string, std::string> bodyOf;
    int contourCount = 1;
    std::vector<std::string> made;
    QList<Paths *> after;
    std::vector<std::pair<double, double>> depthsAfter;
    std::vector<std::string> plannedBodies;
    FaceSelectionMap plannedFaces;
    QString askedName;
    std::vector<std::string> askedBodies;
    double askedDepth = -1.0;
    // Looks at the records while they live: a run refused later deletes them.
    std::function<void(const QList<Paths *> &)> inspect;

    CutterPathDesignArea::SchemeRunHooks hooks()
    {
        CutterPathDesignArea::SchemeRunHooks h;
        h.stepOf = [this](const Paths *p, int &type, bool &variant) {
            const auto it = steps.find(p);
            if (it == steps.end())
                return false;
            type = std::get<0>(it->second);
            variant = std::get<1>(it->second);
            return true;
        };
        h.itemIndex = [this](const Paths *p) {
            const auto it = steps.find(p);
            return it == steps.end() ? -1 : std::get<2>(it->second);
        };
        h.planTopClearance = [this](const std::vector<std::string> &bodies,
                                    const FaceSelectionMap &faces) {
            plannedBodies = bodies;
            plannedFaces = faces;
            return planFor ? planFor(bodies) : plan;
        };
        h.topClearanceTool = [this](const QString &name, const std::vector<std::string> &bodies,
                                    double depth) {
            askedName = name;
            askedBodies = bodies;
            askedDepth = depth;
            return tool;
        };
        h.bodyIdsOfMeshes = [this](const std::vector<std::string> &ids,
                                   std::vector<std::string> &bodies) {
            bodies.clear();
            for (const std::string &id : ids) {
                const auto it = bodyOf.find(id);
                if (it == bodyOf.end())
                    return false;
                if (std::find(bodies.begin(), bodies.end(), it->second) == bodies.end())
                    bodies.push_back(it->second);
            }
            return bodiesResolve;
        };
        // Real line meshes under the coordinate node, so that a rollback must remove them.
        h.topClearanceContours = [this](const TopClearancePlan &) {
            std::vector<std::string> ids;
            Scene *scene = DesignAreaController::instance()->scene();
            for (int i = 0; i < contourCount; ++i) {
                const float x = float(i) * 30.0f;
                auto *mesh = new Mesh(new Line3DGeometry({{x, 0, 0}, {x + 20, 0, 0}, {x + 20, 0, 0},
                                                          {x + 20, 20, 0}, {x + 20, 20, 0}, {x, 0, 0}}),
                                      new MeshBasicMaterial(glm::vec3(1.0f)), MeshKind::Ordinary);
                mesh->kind = MeshKind::Shape;
                if (!scene->attachToAxisNode(mesh)) {
                    delete mesh;
                    continue;
                }
                ids.push_back(mesh->id);
            }
            made.insert(made.end(), ids.begin(), ids.end());
            return ids;
        };
        // Called once the steps before generation are done: what they left.
        h.numberTools = [this](const QList<Paths *> &records) {
            after = records;
            depthsAfter.clear();
            for (const Paths *p : records)
                depthsAfter.emplace_back(p->depth().getStartDepth(), p->depth().getEndDepth());
            if (inspect)
                inspect(records);
        };
        return h;
    }

    bool madeStillInScene() const
    {
        Scene *scene = DesignAreaController::instance()->scene();
        return std::any_of(made.begin(), made.end(),
                           [scene](const std::string &id) { return scene->findMeshRecursive(id); });
    }
};

std::unique_ptr<Contour3DPath> topClearanceRecord(const std::vector<std::string> &bodies)
{
    auto top = std::make_unique<Contour3DPath>();
    top->setPathName("3D Contour(Top Clearance)-1");
    top->isShowStrategy2 = true;
    top->outerContourOnly = true;
    top->setModelMeshIds(bodies);
    top->setSelectedMeshes(bodies);
    top->setSelectObjCount(static_cast<int>(bodies.size()));
    top->setStepMeshFaceSelectionMap({{"solid-" + bodies.front(), {1, 2}}});
    return top;
}

Tool clearanceTool(const QString &id, double diameter)
{
    Tool t = toolrec_test::makeTool(id, 1, diameter, 3.175, 1, 20);
    t.setId(id);
    return t;
}

// Each check of the top-clearance pocket that fails tells its own reason, fails the run at
// that record and takes everything the run made away with it.
TEST_F(NewProjectWizard, Cnc3DRunRefusesATopClearancePocketItCannotMake)
{
    QTemporaryDir partDir;
    ASSERT_TRUE(startWithoutServices(partDir));
    const QString stock =
        "The stock bounds could not be determined for the top-clearance contour pocket.";
    const QString noTool =
        "No suitable 3.175 mm Flat End tool was found for the top-clearance contour pocket.";
    const QString ownText = "No 3.175 mm Flat End tool is available for the top-clearance pocket.";
    const QString badDiameter = "The recommended top-clearance tool has an invalid diameter.";
    const QString bodies = "One or more selected model bodies could not be prepared for the "
                           "top-clearance contour pocket. Please return to Pocket Rough and "
                           "check the selected models.";
    const QString contours = "One or more complete outer contours could not be generated for "
                             "the top-clearance contour pocket. Please return to Pocket Rough "
                             "and check the selected models.";
    struct Case
    {
        const char *what;
        bool planOk;
        int expected; // outer contours the plan's one body should give
        bool toolError;
        QString toolId;
        double diameter;
        QString toolMessage;
        std::string resolvedBody;
        int contourCount;
        QString warning;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"stock unknown", false, 1, false, "T", 3.175, {}, "A", 1, stock},
        {"no tool, own text", true, 1, true, {}, 3.175, ownText, "A", 1, ownText},
        {"no tool, no text", true, 1, true, {}, 3.175, {}, "A", 1, noTool},
        {"tool without id", true, 1, false, {}, 3.175, {}, "A", 1, noTool},
        {"zero diameter", true, 1, false, "T", 0.0, {}, "A", 1, badDiameter},
        {"diameter not a number", true, 1, false, "T", nan, {}, "A", 1, badDiameter},
        {"other bodies", true, 1, false, "T", 3.175, {}, "B", 1, bodies},
        {"bodies unresolved", true, 1, false, "T", 3.175, {}, "", 1, bodies},
        {"a contour missing", true, 2, false, "T", 3.175, {}, "A", 1, contours},
        {"no contour", true, 1, false, "T", 3.175, {}, "A", 0, contours},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeClearance fake;
        fake.plan.ok = c.planOk;
        fake.plan.depth = 2.5;
        fake.plan.bodies = {{"A", c.expected}};
        fake.tool.error = c.toolError;
        Tool tool = clearanceTool(c.toolId, c.diameter);
        tool.setId(c.toolId);
        fake.tool.tools = {tool};
        fake.tool.message = c.toolMessage;
        fake.bodiesResolve = !c.resolvedBody.empty();
        fake.bodyOf = {{"bodyA", c.resolvedBody}};
        fake.contourCount = c.contourCount;
        auto filler = std::make_unique<Contour3DPath>();
        filler->setPathName("outline");
        filler->outerContourOnly = true;
        auto top = topClearanceRecord({"bodyA"});
        fake.steps[filler.get()] = {8, false, 0};
        fake.steps[top.get()] = {7, false, 0};
        QList<Paths *> given{filler.release(), top.release()};
        int failed = -2;
        const QStringList warnings = runWithHooks(given, fake.hooks(), false, &failed);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(warnings, QStringList({c.warning}));
        EXPECT_FALSE(fake.madeStillInScene());
        EXPECT_TRUE(fake.after.isEmpty()) << "no record reached generation";
    }
}

// A top-clearance pocket whose models have no room above them is dropped without a word; the
// run goes on with the other records.
TEST_F(NewProjectWizard, Cnc3DRunDropsATopClearancePocketWithNothingToClear)
{
    QTemporaryDir partDir;
    ASSERT_TRUE(startWithoutServices(partDir));
    FakeClearance fake;
    fake.plan.ok = true;
    auto filler = std::make_unique<Contour3DPath>();
    filler->setPathName("outline");
    Paths *kept = filler.get();
    auto top = topClearanceRecord({"bodyA"});
    fake.steps[filler.get()] = {8, false, 0};
    fake.steps[top.get()] = {7, false, 0};
    QList<Paths *> given{top.release(), filler.release()};
    int failed = -2;
    const QStringList warnings = runWithHooks(given, fake.hooks(), true, &failed);
    ASSERT_EQ(fake.after.size(), 1);
    EXPECT_EQ(fake.after.front(), kept);
    EXPECT_TRUE(fake.askedName.isEmpty()) << "no tool is asked for a pocket that is dropped";
    // The refusal of the one record left: item 1 of 1, at its place among those given.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(warnings, QStringList({"Toolpath generation failed at item 1/1 (3D Contour).\n"
                                     "Please check the tool, selected objects, and parameters "
                                     "for this step, then try again."}));
}

// The run writes the pocket from the plan and the tool, and the records after it start where
// the clearance ended over all of their bodies: a roughing pocket of the same item, the 3D
// contour and drilling steps of any; not another item's roughing, a finishing pocket, a body
// left uncleared or a clearance too small to count.
TEST_F(NewProjectWizard, Cnc3DRunStartsTheRecordsAfterTheClearanceWhereItEnded)
{
    QTemporaryDir partDir;
    ASSERT_TRUE(startWithoutServices(partDir));
    FakeClearance fake;
    fake.plan.ok = true;
    fake.plan.depth = 2.5;
    fake.plan.bodies = {{"A", 0}, {"B", 1}};
    fake.tool.error = false;
    fake.tool.tools = {clearanceTool("T", 3.175)};
    fake.bodyOf = {{"bodyA", "A"}, {"bodyB", "B"}, {"meshA", "A"}, {"meshB", "B"},
                   {"meshC", "C"}};
    fake.contourCount = 2;
    QList<Paths *> given;
    const auto add = [&](std::unique_ptr<Paths> p, int type, bool variant, int item,
                         std::vector<std::string> meshes) {
        p->setSelectedMeshes(meshes);
        p->setSelectObjCount(1);
        // Left alone, the start stays where the step put it.
        p->depth().setStartDepth(7.0);
        fake.steps[p.get()] = {type, variant, item};
        given << p.release();
    };
    auto top = topClearanceRecord({"bodyA", "bodyB"});
    Contour3DPath *clearance = top.get();
    add(std::move(top), 7, false, 0, {"bodyA", "bodyB"});
    add(std::make_unique<Pocket3DPath>(), 7, false, 0, {"meshA"});
    add(std::make_unique<Pocket3DPath>(), 7, false, 1, {"meshA"});
    add(std::make_unique<Pocket3DPath>(), 7, true, 0, {"meshA"});
    auto contour = std::make_unique<Contour3DPath>();
    contour->setModelMeshIds({"meshB"});
    add(std::move(contour), 8, false, 0, {"meshA"});
    add(std::make_unique<Contour3DPath>(), 8, false, 0, {"meshA", "meshC"});
    add(std::make_unique<Drill3DPath>(), 10, false, 0, {"meshB"});
    add(std::make_unique<Pocket3DPath>(), 0, false, -1, {"meshA"}); // not the scheme's
    // The pocket as the plan and the tool made it.
    bool inspected = false;
    fake.inspect = [&](const QList<Paths *> &records) {
        inspected = true;
        ASSERT_EQ(records.front(), clearance);
        ASSERT_EQ(clearance->getTools().size(), 1);
        EXPECT_EQ(clearance->getTools().front()->getId(), QStringLiteral("T"));
        EXPECT_DOUBLE_EQ(clearance->getPositionOffset(), -(3.175 + 0.2));
        EXPECT_EQ(clearance->getPathName(),
                  clearance->formatToolNumbers() + QStringLiteral("3D Contour(Top Clearance)-1"));
        EXPECT_TRUE(clearance->getPathName().startsWith("[T"));
        EXPECT_EQ(clearance->getContourMeshIds(), fake.made);
        EXPECT_EQ(clearance->getSelectedMeshes(), fake.made);
        EXPECT_EQ(clearance->getSelectObjCount(), 2);
        EXPECT_EQ(clearance->getChooseType(), 2);
        for (Mesh *ring : DesignAreaController::instance()->findMeshesByUuid(fake.made))
            EXPECT_FALSE(ring->isVisible());
    };
    // The scheme lost track of the last record: it is no step's.
    fake.steps.erase(given.back());
    runWithHooks(given, fake.hooks(), true);
    EXPECT_TRUE(inspected);
    ASSERT_EQ(fake.after.size(), given.size());
    const std::vector<double> starts = {0.0, 2.5, 0.0, 7.0, 2.5, 0.0, 2.5, 7.0};
    for (int i = 0; i < fake.after.size(); ++i)
        EXPECT_DOUBLE_EQ(fake.depthsAfter[std::size_t(i)].first, starts[std::size_t(i)])
            << "record " << i;
    EXPECT_DOUBLE_EQ(fake.depthsAfter[0].second, 2.5);
    // Asked about the pocket's own bodies and faces, then for the plan's bodies and depth.
    EXPECT_EQ(fake.plannedBodies, (std::vector<std::string>{"bodyA", "bodyB"}));
    EXPECT_EQ(fake.plannedFaces, (FaceSelectionMap{{"solid-bodyA", {1, 2}}}));
    EXPECT_EQ(fake.askedName, QStringLiteral("3D Contour(Top Clearance)-1"));
    EXPECT_EQ(fake.askedBodies, (std::vector<std::string>{"A", "B"}));
    EXPECT_DOUBLE_EQ(fake.askedDepth, 2.5);
    EXPECT_FALSE(fake.madeStillInScene()) << "the refused run took the outlines away";
}

// A clearance of 0.001 mm or less is none, and of two clearances over a body the shallower
// holds: the roughing after them starts where every one of them has ended.
TEST_F(NewProjectWizard, Cnc3DRunStartsAtTheShallowestClearanceOfItsBodies)
{
    QTemporaryDir partDir;
    ASSERT_TRUE(startWithoutServices(partDir));
    struct Case
    {
        std::vector<double> depths; // of the pockets over body A, in list order
        double start;
    };
    const Case cases[] = {
        {{0.001}, 0.0},
        {{0.0011}, 0.0011},
        {{2.5, 3.0}, 2.5},
        {{3.0, 2.5}, 2.5},
        {{0.0005, 3.0}, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depths.front() << " first of " << c.depths.size());
        FakeClearance fake;
        fake.tool.error = false;
        fake.tool.tools = {clearanceTool("T", 3.175)};
        fake.bodyOf = {{"meshA", "A"}};
        QList<Paths *> given;
        std::map<std::string, double> depthOf;
        for (std::size_t i = 0; i < c.depths.size(); ++i) {
            const std::string body = "body" + std::to_string(i);
            fake.bodyOf[body] = "A";
            depthOf[body] = c.depths[i];
            auto top = topClearanceRecord({body});
            fake.steps[top.get()] = {7, false, 0};
            given << top.release();
        }
        fake.planFor = [&depthOf](const std::vector<std::string> &bodies) {
            TopClearancePlan plan;
            plan.ok = true;
            plan.depth = depthOf.at(bodies.front());
            plan.bodies = {{"A", 1}};
            return plan;
        };
        auto pocket = std::make_unique<Pocket3DPath>();
        pocket->setSelectedMeshes({"meshA"});
        pocket->setSelectObjCount(1);
        fake.steps[pocket.get()] = {7, false, 0};
        given << pocket.release();
        runWithHooks(given, fake.hooks(), true);
        ASSERT_EQ(fake.depthsAfter.size(), c.depths.size() + 1);
        EXPECT_DOUBLE_EQ(fake.depthsAfter.back().first, c.start);
    }
}

// The records after a clearance end where their bodies do, not at the default depth above
// their new start: a pocket always (its floors come from the bodies), another kind when its
// end lay above its start; a deeper end and a record with no known bottom stay.
TEST_F(NewProjectWizard, Cnc3DRunEndsTheRecordsAfterTheClearanceAtTheirBodiesBottom)
{
    QTemporaryDir partDir;
    ASSERT_TRUE(startWithoutServices(partDir));
    FakeClearance fake;
    fake.plan.ok = true;
    fake.plan.depth = 7.9;
    fake.plan.bodies = {{"A", 1}};
    fake.tool.error = false;
    fake.tool.tools = {clearanceTool("T", 3.175)};
    fake.bodyOf = {{"bodyA", "A"}, {"meshA", "A"}, {"meshU", "U"}};
    std::vector<std::string> asked;
    CutterPathDesignArea::SchemeRunHooks hooks = fake.hooks();
    hooks.bodiesBottomDepth = [&asked](const std::vector<std::string> &ids, double &depth) {
        asked.insert(asked.end(), ids.begin(), ids.end());
        if (std::find(ids.begin(), ids.end(), "meshU") != ids.end())
            return false;
        depth = 9.525;
        return true;
    };
    QList<Paths *> given;
    const auto add = [&](std::unique_ptr<Paths> p, int type, bool variant, double end,
                         std::vector<std::string> meshes) {
        p->setSelectedMeshes(meshes);
        p->setSelectObjCount(1);
        p->depth().setEndDepth(end);
        fake.steps[p.get()] = {type, variant, 0};
        given << p.release();
    };
    add(topClearanceRecord({"bodyA"}), 7, false, 1.0, {"bodyA"});
    add(std::make_unique<Pocket3DPath>(), 7, false, 1.0, {"meshA"});   // roughing
    add(std::make_unique<Pocket3DPath>(), 7, false, 12.0, {"meshA"});  // a pocket: its bodies
    add(std::make_unique<Pocket3DPath>(), 7, true, 1.0, {"meshA"});    // finishing
    add(std::make_unique<Contour3DPath>(), 8, false, 1.0, {"meshA"});  // above its start
    add(std::make_unique<Contour3DPath>(), 8, false, 11.0, {"meshA"}); // deeper already
    add(std::make_unique<Drill3DPath>(), 10, false, 1.0, {"meshA"});
    add(std::make_unique<Pocket3DPath>(), 7, false, 1.0, {"meshU"});   // bottom unknown
    runWithHooks(given, hooks, true);
    ASSERT_EQ(fake.depthsAfter.size(), 8u);
    const std::vector<std::pair<double, double>> expected = {
        {0.0, 7.9}, {7.9, 9.525}, {7.9, 9.525}, {0.0, 9.525},
        {7.9, 9.525}, {7.9, 11.0}, {7.9, 9.525}, {0.0, 1.0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        EXPECT_NEAR(fake.depthsAfter[i].first, expected[i].first, 1e-9);
        EXPECT_NEAR(fake.depthsAfter[i].second, expected[i].second, 1e-9);
        EXPECT_GT(fake.depthsAfter[i].second, fake.depthsAfter[i].first);
    }
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "bodyA"), 0) << "the clearance keeps its end";
}

// The top-clearance pocket in the operations list, as a user sees it in English and
// Simplified Chinese once Generate Path has made it.
class TopClearanceScreens : public NewProjectWizard, public ::testing::WithParamInterface<int>
{
};

TEST_P(TopClearanceScreens, OperationsListShowsTheClearanceFirst)
{
    const int language = GetParam();
    const ShotLanguage shotLanguage(language);
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F3n", 1, 3.175, 3.175, 1, 20)};
    window->resize(1100, 1000);
    QTemporaryDir partDir;
    QStringList warnings;
    ASSERT_FALSE(runClearanceScheme(partDir, warnings).empty())
        << warnings.join('\n').toStdString();
    const QString name = language == 0 ? QStringLiteral("3D Contour(Top Clearance)-1")
                                       : QStringLiteral("3D轮廓(顶部清理)-1");
    Paths *top = currentOperation(name);
    ASSERT_TRUE(top);
    EXPECT_EQ(ProjectManager::instance()->currentDesignItem()->getPathList().front(), top);
    QCoreApplication::processEvents();
    KnifePathDragWdg *card = area->pathControl()->findPathCard(top->getId());
    ASSERT_TRUE(card);
    card->grab().save(shotLanguage.dir + "/top_clearance_card_" + shotLanguage.suffix + ".png");
    area->sidePanel()->grab().save(shotLanguage.dir + "/top_clearance_operations_" +
                                   shotLanguage.suffix + ".png");
    window->grab().save(shotLanguage.dir + "/top_clearance_window_" + shotLanguage.suffix +
                        ".png");

    // The longest of the pocket's refusals, in the box the program shows it in.
    FakeClearance fake;
    fake.plan.ok = true;
    fake.plan.bodies = {{"A", 1}};
    fake.tool.error = false;
    fake.tool.tools = {clearanceTool("T", 3.175)};
    fake.bodyOf = {{"bodyA", "A"}};
    fake.contourCount = 0;
    auto refused = topClearanceRecord({"bodyA"});
    fake.steps[refused.get()] = {7, false, 0};
    QString title;
    QString text;
    CutterPathDesignArea::SchemeRunHooks hooks = fake.hooks();
    hooks.contoursFromBodies = true;
    area->showWarning = [&](const QString &t, const QString &m) {
        title = t;
        text = m;
    };
    controllertest::runSchemeInArea(*area, {refused.release()}, hooks);
    area->showWarning = nullptr;
    ASSERT_FALSE(text.isEmpty());
    if (language == 1) {
        EXPECT_NE(text.left(3), QStringLiteral("One")) << "untranslated: " << text.toStdString();
    }
    MyMessageBox box(MyMessageBox::Warning, title, text, QMessageBox::Ok, window.data());
    box.show();
    QCoreApplication::processEvents();
    box.grab().save(shotLanguage.dir + "/top_clearance_refused_" + shotLanguage.suffix + ".png");
}

INSTANTIATE_TEST_SUITE_P(Languages, TopClearanceScreens, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return param.param == 0 ? std::string("English")
                                                     : std::string("SimplifiedChinese");
                         });

// A part with holes too small for the roughing tool, as a user sees it in English and
// Simplified Chinese: the Pocket Rough item finds them and shows its Small Hole Tool row, and
// the operations made from the step hold the small-hole pocket with that tool.
class SmallHoleScreens : public NewProjectWizard, public ::testing::WithParamInterface<int>
{
};

TEST_P(SmallHoleScreens, RoughingFindsSmallHolesAndMakesTheirPocket)
{
    const int language = GetParam();
    const ShotLanguage shotLanguage(language);
    const QString &suffix = shotLanguage.suffix;
    const QString &dir = shotLanguage.dir;
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("F6n", 1, 6, 6, 1, 20),
                           toolrec_test::makeTool("F1n", 1, 1, 3.175, 1, 20)};
    window->resize(1100, 1000);
    QTemporaryDir partDir;
    const std::string part = writePlate(partDir, {{2.0, 3}, {1.5, 2}, {5.0, 0}});

    SchemeSession *session = start(QString::fromStdString(part), Mode3DModel);
    ASSERT_TRUE(session);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    SchemeStepWidget *step = nullptr;
    for (int i = 0; i < 6 && !step; ++i) {
        SchemeStepWidget *current = steps->currentStep();
        if (current && current->isStep(7, false))
            step = current;
        else
            steps->findChild<QPushButton *>("btnSchemeStepNext")->click();
    }
    ASSERT_TRUE(step) << "no Pocket Rough step";
    step->findChild<QPushButton *>("btnTxtAddPath")->click();
    QCoreApplication::processEvents();
    auto *item = qobject_cast<Pocket3DSchemeItemWgt *>(step->itemAt(0));
    ASSERT_TRUE(item);
    const std::vector<std::string> ids = allObjects(session);
    ASSERT_FALSE(ids.empty());
    item->chooser()->setChooseObjList(ids, static_cast<int>(ids.size()), true);
    emit item->chooser()->sigEndChooseObj(false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(item->smallHoleRowShown()) << "the plate's 1.5 and 2 mm holes need their own tool";
    QString why;
    EXPECT_FALSE(item->checkSmallHoleTool(&why, nullptr));
    EXPECT_FALSE(why.isEmpty());

    // The tools the user takes for both rows.
    Pocket3DScheme chosen = item->schemeInfo();
    chosen.cutterID = QStringLiteral("F6n");
    chosen.smallHoleCutterID = QStringLiteral("F1n");
    item->setSchemeInfo(chosen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(item->checkSmallHoleTool(nullptr, nullptr));
    area->sidePanel()->grab().save(dir + "/pocket3d_small_hole_step_" + suffix + ".png");
    item->grab().save(dir + "/pocket3d_small_hole_item_" + suffix + ".png");

    project().cnc3DScheme.lstRoughPocket3DScheme = {item->schemeInfo()};
    paths = session->buildPaths(&origins);
    const QStringList names = pathNames(paths);
    const QString smallName = language == 0 ? QStringLiteral("3D Pocket Small Hole-1")
                                            : QStringLiteral("3D挖槽小孔-1");
    const auto small = std::find_if(paths.begin(), paths.end(), [&](const Paths *p) {
        return p->getPathName().contains(smallName);
    });
    ASSERT_NE(small, paths.end()) << names.join(", ").toStdString();
    ASSERT_EQ((*small)->getTools().size(), 1);
    EXPECT_EQ((*small)->getTools().front()->getId(), QStringLiteral("F1n"));
    EXPECT_FALSE((*small)->getStepMeshFaceSelectionMap().empty());

    // The operations list with the records, as the run hands them over.
    ProjectData &data = project();
    if (!ProjectManager::instance()->currentDesignItem())
        data.designItems[data.emCurMachiningAngle] = std::make_unique<DesignItem>();
    const std::string smallId = (*small)->getId();
    ProjectManager::instance()->currentDesignItem()->setPathList(paths);
    paths.clear();
    area->sltBackToPathList(nullptr);
    area->pathControl()->rebuildPathCards();
    QCoreApplication::processEvents();
    KnifePathDragWdg *card = area->pathControl()->findPathCard(smallId);
    ASSERT_TRUE(card);
    for (QWidget *up = card->parentWidget(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(card);
            break;
        }
    QCoreApplication::processEvents();
    card->grab().save(dir + "/pocket3d_small_hole_card_" + suffix + ".png");
    area->sidePanel()->grab().save(dir + "/pocket3d_small_hole_operations_" + suffix + ".png");
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallHoleScreens, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return param.param == 0 ? std::string("English")
                                                     : std::string("SimplifiedChinese");
                         });


// A 3D milling project returns to its page by the stored id, not the index: the hole steps
// of a part may come or go between saving and opening, moving the pages it was saved on.
TEST_F(NewProjectWizard, Cnc3DProjectOpensOnThePageItsIdNames)
{
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/holed_plate.step")), Mode3DModel);
    ASSERT_TRUE(session);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_EQ(stepTypes(session), (std::vector<int>{12, 10, 7, 7, 8}));
    EXPECT_EQ(project().strCNC3DSchemePageId, "thread3d");
    const QString ids[] = {"setup", "thread3d", "drill3d", "pocket3d_rough", "pocket3d_fine",
                           "contour3d"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(steps->pageIdAt(i), ids[i]) << i;
        EXPECT_EQ(steps->indexOfPageId(ids[i]), i) << ids[i].toStdString();
    }
    EXPECT_TRUE(steps->pageIdAt(6).isEmpty());
    EXPECT_TRUE(steps->pageIdAt(-1).isEmpty());
    EXPECT_EQ(steps->indexOfPageId(QString()), -1);

    const struct
    {
        const char *storedId;
        int storedIndex;
        int page; // 0 the set-up page
    } cases[] = {
        {"pocket3d_fine", 1, 4},   // the id wins over an index that moved
        {"contour3d", 99, 5},      //
        {"setup", 3, 0},           //
        {"no-such-page", 3, 0},    // an id naming no page: the set-up page
        {"", 2, 0},                //
    };
    for (const auto &c : cases) {
        project().strCNC3DSchemePageId = QString::fromUtf8(c.storedId);
        project().nSchemePageIndex = c.storedIndex;
        project().bCurSchemeWidget = true;
        session = SchemeSession::restoreProject(*ProjectManager::instance(), area);
        ASSERT_TRUE(session) << c.storedId;
        steps = SchemeStepsPage::existing(area);
        EXPECT_EQ(project().nSchemePageIndex, c.page) << c.storedId;
        EXPECT_EQ(project().strCNC3DSchemePageId, steps->pageIdAt(c.page)) << c.storedId;
        if (c.page == 0) {
            EXPECT_TRUE(SchemeSetUpPage::existing(area)->isVisible()) << c.storedId;
            continue;
        }
        ASSERT_TRUE(steps->isVisible()) << c.storedId;
        EXPECT_EQ(steps->pageIdAt(steps->indexOfPageId(QString::fromUtf8(c.storedId))),
                  QString::fromUtf8(c.storedId));
        ASSERT_TRUE(steps->currentStep());
        EXPECT_EQ(steps->currentStep(), steps->step(c.page - 1)) << c.storedId;
    }
}

// A guided project of another kind keeps its page by index; one past its steps opens on the
// last step, a negative one on the set-up page.
TEST_F(NewProjectWizard, OpenedProjectPageIndexIsHeldToItsSteps)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    SchemeSession *session = start(kDrawing, Mode2DVector);
    ASSERT_TRUE(session);
    const struct
    {
        int storedIndex;
        int page;
    } cases[] = {{2, 2}, {4, 4}, {99, 4}, {0, 0}, {-3, 0}};
    for (const auto &c : cases) {
        project().nSchemePageIndex = c.storedIndex;
        project().strCNC3DSchemePageId = QStringLiteral("pocket3d_fine");
        project().bCurSchemeWidget = true;
        session = SchemeSession::restoreProject(*ProjectManager::instance(), area);
        ASSERT_TRUE(session) << c.storedIndex;
        SchemeStepsPage *steps = SchemeStepsPage::existing(area);
        ASSERT_EQ(steps->stepCount(), 4);
        EXPECT_EQ(project().nSchemePageIndex, c.page) << c.storedIndex;
        EXPECT_TRUE(project().strCNC3DSchemePageId.isEmpty()) << "only 3D milling keeps an id";
        if (c.page == 0) {
            EXPECT_TRUE(SchemeSetUpPage::existing(area)->isVisible()) << c.storedIndex;
            continue;
        }
        EXPECT_EQ(steps->currentStep(), steps->step(c.page - 1)) << c.storedIndex;
        EXPECT_EQ(steps->findChild<QPushButton *>("btnSchemeStepNext")->text(),
                  c.page == 4 ? "Generate Path" : "Next");
    }
}

// The set-up page's Next follows the holes of the shown models each time: the hole steps come
// and go, and the steps that stay are the same pages with their items.
TEST_F(NewProjectWizard, Cnc3DHoleStepsFollowTheShownModelsAndKeepTheOtherPages)
{
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/holed_plate.step")), Mode3DModel);
    ASSERT_TRUE(session);
    QPushButton *setUpNext =
        SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext");
    setUpNext->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_EQ(stepTypes(session), (std::vector<int>{12, 10, 7, 7, 8}));
    SchemeStepWidget *rough = steps->step(2);
    SchemeStepWidget *contour = steps->step(4);
    rough->findChild<QPushButton *>("btnTxtAddPath")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(rough->itemCount(), 1);
    const QPointer<SchemeStepWidget> thread = steps->step(0);
    ASSERT_FALSE(project().lst3DModels.empty());
    const auto showModels = [this](bool shown) {
        for (const auto &graphic : project().lst3DModels)
            graphic->setShowState(shown);
    };

    showModels(false);
    SchemeSetUpPage::existing(area)->showForProject();
    setUpNext->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(stepTypes(session), (std::vector<int>{7, 7, 8}));
    ASSERT_EQ(steps->stepCount(), 3);
    EXPECT_EQ(steps->step(0), rough);
    EXPECT_EQ(steps->step(2), contour);
    EXPECT_EQ(rough->itemCount(), 1) << "a page that stays keeps its items";
    EXPECT_EQ(steps->currentStep(), rough);
    EXPECT_EQ(steps->pageIdAt(1), "pocket3d_rough");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(thread.isNull()) << "the dropped hole page is deleted";

    showModels(true);
    SchemeSetUpPage::existing(area)->showForProject();
    setUpNext->click();
    EXPECT_EQ(stepTypes(session), (std::vector<int>{12, 10, 7, 7, 8}));
    ASSERT_EQ(steps->stepCount(), 5);
    EXPECT_EQ(steps->step(2), rough);
    EXPECT_EQ(steps->step(4), contour);
    EXPECT_EQ(steps->step(0)->stepType(), 12);
    EXPECT_EQ(session->stepPages().size(), 5);
}

// A rotary part is carved from the bar's surface in towards its axis: the set-up's Next gives
// the tool rules the bar's radius as the depth to cut, not the depth below a board's top.
TEST_F(NewProjectWizard, RotaryReliefCutsAsDeepAsTheBarsRadius)
{
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/step_block.stl")), Mode4AxisRotary);
    ASSERT_TRUE(session);
    ASSERT_FALSE(allObjects(session).empty());
    StockInfo &stock = project().stStockInfo;
    stock.StockShape = 0;
    stock.diameter = 36.0;
    stock.width = 200.0;
    stock.height = 18.0;
    project().stModelInfo = ModelInfo();
    QPushButton *next = SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext");
    next->click();
    EXPECT_NEAR(project().stModelInfo.requiredCutDepth, 18.0f, 1e-4f);

    // A square bar from its farther faces.
    SchemeStepsPage::existing(area)->findChild<QPushButton *>("btnSchemeStepPrevious")->click();
    stock.StockShape = 1;
    stock.width = 30.0;
    stock.height = 24.0;
    project().stModelInfo = ModelInfo();
    next->click();
    EXPECT_NEAR(project().stModelInfo.requiredCutDepth, 15.0f, 1e-4f);
}

// The rotary relief page holds the run until it has a roughing tool and its objects; Back to
// the set-up page drops the supports, which come again, sized anew, with the next Next.
TEST_F(NewProjectWizard, RotaryReliefPageNeedsItsToolAndObjectsAndBackDropsTheSupports)
{
    toolrec_test::InstalledFakes fakes;
    fakes.library.tools = {toolrec_test::makeTool("Flat 6", 1, 6, 6, 1, 20)};
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/step_block.stl")), Mode4AxisRotary);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->pages().size(), 1);
    auto *relief = qobject_cast<Relief4DSchemeWgt *>(session->pages().first());
    ASSERT_TRUE(relief);
    const std::vector<std::string> objects = allObjects(session);
    ASSERT_FALSE(objects.empty());
    relief->setChosenObjects(objects, static_cast<int>(objects.size()), true, true);
    project().relief4DScheme.bAutoTab = true;
    QPushButton *setUpNext =
        SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext");
    setUpNext->click();
    const auto supports = [this] {
        int n = 0;
        for (const auto &graphic : project().lst3DModels)
            n += graphic && graphic->getType() == 4 ? 1 : 0;
        return n;
    };
    EXPECT_GT(supports(), 0) << "the set-up page's Next makes the supports";
    EXPECT_GT(project().relief4DScheme.dDiameter1, 0.0);
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    QPushButton *next = steps->findChild<QPushButton *>("btnSchemeStepNext");

    QStringList messages;
    SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &title,
                                   const QString &text) { messages << title + "|" + text; };
    const auto restore = qScopeGuard([] { SectionModals::reset(); });
    relief->loadFromProject(false);
    ASSERT_FALSE(relief->hasRoughingTools());
    next->click();
    EXPECT_EQ(messages, QStringList{"Warning|At least one roughing tool is required before "
                                    "generating toolpaths.\nPlease calculate roughing tools on "
                                    "the scheme page first."});
    relief->calculateTools();
    QCoreApplication::processEvents();
    ASSERT_TRUE(relief->hasRoughingTools());
    messages.clear();
    relief->setChosenObjects({}, 0, true, true);
    messages.clear();
    next->click();
    EXPECT_EQ(messages, QStringList{"Warning|Please select objects before generating toolpaths."});
    EXPECT_TRUE(project().bCurSchemeWidget) << "nothing was generated";
    relief->setChosenObjects(objects, static_cast<int>(objects.size()), true, true);

    steps->findChild<QPushButton *>("btnSchemeStepPrevious")->click();
    EXPECT_EQ(supports(), 0);
    EXPECT_EQ(project().relief4DScheme.dDiameter1, 0.0);
    EXPECT_EQ(project().relief4DScheme.dDiameter2, 0.0);
    EXPECT_EQ(project().relief4DScheme.dLength, 0.0);
    setUpNext->click();
    EXPECT_GT(supports(), 0);
    EXPECT_GT(project().relief4DScheme.dDiameter1, 0.0);
}

// The set-up page's Next keeps what the user set up as the start of the kind's next project,
// whether the project is saved or not, and marks the project changed, as a step's Next does.
TEST_F(NewProjectWizard, SetUpNextKeepsTheStockForTheKindsNextProject)
{
    const QString part = testDataPath(QStringLiteral("render/step_block.stl"));
    ASSERT_TRUE(start(part, Mode3DModel));
    QFile::remove(ProjectDefaultConfig::filePath(Scheme3DCNC));
    project().stStockInfo.length = 123.0;
    project().stStockInfo.width = 77.0;
    project().stStockInfo.height = 21.0;
    QPushButton *setUpNext =
        SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext");
    ProjectManager::instance()->setProjectModified(false);
    setUpNext->click();
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    // A step's Next moves the project to another page: that too is a change to keep.
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    ASSERT_GT(steps->stepCount(), 1);
    ProjectManager::instance()->setProjectModified(false);
    steps->findChild<QPushButton *>("btnSchemeStepNext")->click();
    EXPECT_EQ(steps->currentStep(), steps->step(1));
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    ProjectData next;
    next.emSchemeType = Scheme3DCNC;
    ASSERT_TRUE(ProjectDefaultConfig::instance().applyTo(next));
    EXPECT_DOUBLE_EQ(next.stStockInfo.length, 123.0);
    EXPECT_DOUBLE_EQ(next.stStockInfo.width, 77.0);
    EXPECT_DOUBLE_EQ(next.stStockInfo.height, 21.0);
}

// Closing a project on its steps takes the steps and their items with it.
TEST_F(NewProjectWizard, ClosingAProjectOnItsStepsEmptiesThem)
{
    if (!QFileInfo::exists(kDrawing))
        GTEST_SKIP() << "librecad-data not installed";
    ASSERT_TRUE(start(kDrawing, Mode2DVector));
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->stepCount(), 4);
    const QPointer<SchemeStepWidget> first = steps->step(0);
    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(window->confirmCloseProject());
    EXPECT_FALSE(SchemeSession::of(area));
    EXPECT_EQ(steps->stepCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

// The rotary relief page's refusals at Next, in the box the program shows them in, in English
// and Simplified Chinese.
class RotaryReliefRefusalScreens : public NewProjectWizard,
                                   public ::testing::WithParamInterface<int>
{
};

TEST_P(RotaryReliefRefusalScreens, TheRefusalsAreTranslatedAndFit)
{
    const int language = GetParam();
    const ShotLanguage shotLanguage(language);
    SchemeSession *session =
        start(testDataPath(QStringLiteral("render/step_block.stl")), Mode4AxisRotary);
    ASSERT_TRUE(session);
    auto *relief = qobject_cast<Relief4DSchemeWgt *>(session->pages().first());
    ASSERT_TRUE(relief);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps);
    QStringList texts;
    QString title;
    SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &t,
                                   const QString &text) {
        title = t;
        texts << text;
    };
    const auto restore = qScopeGuard([] { SectionModals::reset(); });
    relief->loadFromProject(false);
    steps->findChild<QPushButton *>("btnSchemeStepNext")->click();
    ASSERT_EQ(texts.size(), 1);
    if (language == 1) {
        EXPECT_NE(texts.first().left(2), QStringLiteral("At")) << texts.first().toStdString();
        EXPECT_NE(title, QStringLiteral("Warning"));
    }
    MyMessageBox box(MyMessageBox::Warning, title, texts.first(), QMessageBox::Ok, window.data());
    box.show();
    QCoreApplication::processEvents();
    box.grab().save(shotLanguage.dir + "/rotary_no_roughing_tool_" + shotLanguage.suffix +
                    ".png");
    window->grab().save(shotLanguage.dir + "/rotary_relief_page_" + shotLanguage.suffix + ".png");
}

INSTANTIATE_TEST_SUITE_P(Languages, RotaryReliefRefusalScreens, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return param.param == 0 ? std::string("English")
                                                     : std::string("SimplifiedChinese");
                         });

// The run's contours are made with auto-save held, so that no auto-save writes the project with
// half of them; a refused run gives auto-save back.
TEST_F(NewProjectWizard, Cnc3DRunHoldsAutoSaveWhileItMakesItsContours)
{
    QTemporaryDir partDir;
    ASSERT_TRUE(startWithoutServices(partDir));
    ProjectManager *manager = ProjectManager::instance();
    bool heldWhilePlanning = false;
    FakeClearance fake;
    fake.planFor = [&](const std::vector<std::string> &) {
        heldWhilePlanning = manager->isAutoSaveSuspended();
        TopClearancePlan plan;
        plan.ok = false;
        return plan;
    };
    auto top = topClearanceRecord({"bodyA"});
    fake.steps[top.get()] = {7, false, 0};
    ASSERT_FALSE(manager->isAutoSaveSuspended());
    const QStringList warnings = runWithHooks({top.release()}, fake.hooks(), true, nullptr);
    EXPECT_TRUE(heldWhilePlanning);
    EXPECT_FALSE(manager->isAutoSaveSuspended());
    EXPECT_EQ(warnings, QStringList{"The stock bounds could not be determined for the "
                                    "top-clearance contour pocket."});
}

} // namespace
} // namespace fenrik::test
