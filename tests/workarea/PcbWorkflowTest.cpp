// A two-sided board's workflow in the work area: the tool menu gated on the alignment pages and
// the centre alignment that lays a picked Bottom object on a picked Top object.

#include "ControllerFixture.h"

#include <project/ProjectManager.h>
#include <support/BoardLayers.h>
#include <support/ScopedEnvironment.h>
#include <support/ZipBuilder.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/operation/Drill2DPath.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/primitives/Material.h>
#include <render/scene/AxisNodeMesh.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <pcb/PcbGroupFollow.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBWorkflowController.h>
#include <workarea/board/internal/PCBDerivedGraphics.h>
#include <workarea/board/PCBOutlineFilter.h>
#include <workarea/board/PCBRegistrationPinMeshes.h>
#include <workarea/board/internal/PCBSharedOutline.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace controllertest {
namespace {

class PcbWorkflow : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.bCurSchemeWidget = true;
        project.pcbProject.boardMode = PcbBoardMode::DoubleSided;
        project.designItems[0] = std::make_unique<DesignItem>();
        setUp = new QWidget;
        setUp->setObjectName(QStringLiteral("pageSchemeSetUp"));
        stack.addWidget(setUp);
        top = new PCBAlignmentWidget(*ProjectManager::instance(), 1);
        bottom = new PCBAlignmentWidget(*ProjectManager::instance(), 2);
        other = new QWidget;
        stack.addWidget(top);
        stack.addWidget(bottom);
        stack.addWidget(other);
        workflow = std::make_unique<PCBWorkflowController>(*ProjectManager::instance(), controller,
                                                           &stack, nullptr, &view);
        workflow->registerPage(top);
        workflow->registerPage(bottom);
    }
    void TearDown() override
    {
        workflow.reset();
        ControllerTest::TearDown();
    }
    // A board layer of the side made of the meshes, in the TOP face's layer list.
    void addLayer(PcbSourceSide side, const std::vector<Mesh *> &meshes)
    {
        static int nextId = 100;
        std::vector<std::string> ids;
        for (Mesh *mesh : meshes)
            ids.push_back(mesh->id);
        fenrik::test::addBoardLayer(side, ids, ++nextId);
    }
    PCBAlignmentController *alignment() const { return workflow->alignmentController(); }

    QStackedWidget stack;
    QWidget view;
    QWidget *setUp = nullptr;
    PCBAlignmentWidget *top = nullptr;
    PCBAlignmentWidget *bottom = nullptr;
    QWidget *other = nullptr;
    std::unique_ptr<PCBWorkflowController> workflow;
};

TEST_F(PcbWorkflow, TheMenuIsGatedOnAlignmentPagesAndGetsItsOwnStatesBack)
{
    QWidget menu;
    const char *names[] = {"MenuBtn_Move",   "MenuBtn_Undo",  "MenuBtn_Redo",
                           "MenuBtn_Mirror", "MenuBtn_Scale", "MenuBtn_Basic"};
    std::map<std::string, QPushButton *> buttons;
    for (const char *name : names) {
        auto *button = new QPushButton(&menu);
        button->setObjectName(QLatin1String(name));
        buttons[name] = button;
    }
    // Disabled before: one allowed on the pages, one not.
    buttons["MenuBtn_Undo"]->setEnabled(false);
    buttons["MenuBtn_Scale"]->setEnabled(false);
    QAction action(nullptr);
    const auto states = [&] {
        std::string shown;
        for (const char *name : names)
            shown += buttons[name]->isEnabled() ? '1' : '0';
        return shown + (action.isEnabled() ? "+" : "-");
    };
    const struct
    {
        int page;
        bool readOnly;
        const char *expected; // Move Undo Redo Mirror Scale Basic, then the action
    } cases[] = {
        {1, false, "111001+"}, // Top page: no mirror
        {2, false, "111101+"}, // Bottom page: mirror too
        {3, false, "101101-"}, // another board page: the own states, no move action
        {0, false, "101101+"}, // the set-up page
        {2, true, "000001-"},  // a read-only document allows nothing
        {0, true, "101101+"},  {-1, false, "101101+"}, // no board page: everything as it was
    };
    for (const auto &c : cases) {
        manager->projectData().pcbProject.preservedNewerSchema = c.readOnly;
        workflow->updateMenuState(&menu, &action, c.page);
        EXPECT_EQ(states(), c.expected) << "page " << c.page << " read-only " << c.readOnly;
    }
    EXPECT_FALSE(
        buttons["MenuBtn_Scale"]->property(PCBWorkflowController::kOriginalEnabled).isValid());
    EXPECT_FALSE(action.property(PCBWorkflowController::kOriginalEnabled).isValid());
    // Outside a board project nothing is gated.
    manager->projectData().pcbProject.preservedNewerSchema = false;
    manager->projectData().emSchemeType = Scheme2DCNC;
    workflow->updateMenuState(&menu, &action, 2);
    EXPECT_EQ(states(), "101101+");
}

TEST_F(PcbWorkflow, ACentreAlignmentLaysTheBottomSideOnThePickedTopObject)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *topOther = addBox({0, 0, 0}, {4, 4, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    Mesh *bottomRest = addBox({-20, 0, 0}, {4, 4, 1});
    addLayer(PcbSourceSide::Top, {topPad, topOther});
    addLayer(PcbSourceSide::Bottom, {bottomPad, bottomRest});
    PcbFace &face = manager->projectData().pcbProject.bottomFace;
    face.manualCorrectionTransform.state = PcbTransformState::Configured;
    face.manualCorrectionTransform.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 0, 1};
    scene->selectMeshes({topOther}, true);
    const glm::vec3 restBefore = bottomRest->worldBoundingBox().center();
    const glm::vec3 padOffset =
        topPad->worldBoundingBox().center() - bottomPad->worldBoundingBox().center();
    view.setCursor(Qt::PointingHandCursor);

    int requested = 0;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigCenterAlignmentRequested,
                     [&requested] { ++requested; });
    struct State
    {
        bool active;
        int side;
        bool hasSource;
    };
    std::vector<State> states;
    QObject::connect(workflow.get(), &PCBWorkflowController::sigCenterAlignmentStateChanged,
                     [&states](bool active, int side, bool hasSource) {
                         states.push_back({active, side, hasSource});
                     });
    stack.setCurrentWidget(bottom);
    // The move tool's centre mode lets only the selection be picked.
    scene->pickFilterMode = 1;
    bottom->findChild<QPushButton *>("btnCenterAlignBottom")->click();
    ASSERT_TRUE(workflow->isCenterAlignmentActive());
    EXPECT_EQ(scene->pickFilterMode, 0) << "any object of the step's side can be picked";
    EXPECT_TRUE(scene->pickAllLayers) << "in either side's frame";
    EXPECT_NE(alignment()->findChild<QObject *>(PCBAlignmentController::kSessionName), nullptr);
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(bottom->centerAlignmentPrompt(), QStringLiteral("Select a Bottom reference object."));
    EXPECT_FALSE(topPad->pickable) << "only the Bottom side is picked first";
    EXPECT_TRUE(bottomPad->pickable);

    // A Top object in the first step is taken and ignored.
    EXPECT_TRUE(workflow->handleCenterAlignmentPick(topPad));
    EXPECT_EQ(alignment()->centerAlignmentStep(), 2);
    EXPECT_TRUE(workflow->handleCenterAlignmentPick(bottomPad));
    EXPECT_EQ(alignment()->centerAlignmentStep(), 1);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().side, 1);
    EXPECT_TRUE(states.back().hasSource) << "the Bottom reference is known";
    EXPECT_EQ(bottom->centerAlignmentPrompt(), QStringLiteral("Select a Top reference object."));
    EXPECT_TRUE(topPad->pickable);
    EXPECT_FALSE(bottomPad->pickable);
    EXPECT_TRUE(bottomPad->selected) << "the picked Bottom reference stays marked";

    EXPECT_TRUE(workflow->handleCenterAlignmentPick(topPad));
    EXPECT_FALSE(workflow->isCenterAlignmentActive());
    const glm::vec3 padCentre = bottomPad->worldBoundingBox().center();
    const glm::vec3 topCentre = topPad->worldBoundingBox().center();
    EXPECT_NEAR(padCentre.x, topCentre.x, 1e-4f);
    EXPECT_NEAR(padCentre.y, topCentre.y, 1e-4f);
    // The whole Bottom side moved by the same amount, the Top side not at all.
    const glm::vec3 restMoved = bottomRest->worldBoundingBox().center() - restBefore;
    EXPECT_NEAR(restMoved.x, padOffset.x, 1e-4f);
    EXPECT_NEAR(restMoved.y, padOffset.y, 1e-4f);
    EXPECT_NEAR(restMoved.z, 0.0f, 1e-6f);
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Confirmed);
    // The correction adds the move onto the one it had.
    ASSERT_EQ(face.manualCorrectionTransform.matrix.size(), 16);
    EXPECT_NEAR(face.manualCorrectionTransform.matrix[12], 1.0 + padOffset.x, 1e-4);
    EXPECT_NEAR(face.manualCorrectionTransform.matrix[13], 2.0 + padOffset.y, 1e-4);
    EXPECT_EQ(face.alignmentMessage,
              QStringLiteral("Bottom aligned to Top reference: X %1 mm, Y %2 mm.")
                  .arg(double(padOffset.x), 0, 'f', 3)
                  .arg(double(padOffset.y), 0, 'f', 3));
    EXPECT_TRUE(manager->isProjectModified());
    // Everything the session changed is back; on the Bottom page the Top side is a reference
    // that is looked at, not picked.
    EXPECT_FALSE(topPad->pickable);
    EXPECT_TRUE(topPad->dimmed);
    EXPECT_TRUE(bottomPad->pickable);
    EXPECT_FALSE(bottomPad->selected);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{topOther});
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(scene->pickFilterMode, 1);
    EXPECT_FALSE(scene->pickAllLayers);
    EXPECT_FALSE(bottom->isCenterAlignmentActive());
    EXPECT_FALSE(states.back().active);
}

// The Bottom page shows the Top layers ghosted as a fixed reference that is never picked (or
// hides them when its "Show Top objects" is off); a centre alignment adds the Top copy of the
// shared outline, pickable only in its Top step, so the Top reference can be the board's own
// outline; the page's own look comes back when it is left.
TEST_F(PcbWorkflow, TheBottomPageGhostsTheTopSideAndOffersItsOutlineToTheCentrePick)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    Mesh *topOutline = addBox({20, 10, 0}, {60, 40, 0.1f});
    Mesh *bottomOutline = addBox({0, 0, 0}, {60, 40, 0.1f});
    addLayer(PcbSourceSide::Top, {topPad});
    addLayer(PcbSourceSide::Bottom, {bottomPad});
    fenrik::test::addBoardLayer(PcbSourceSide::SharedMechanical, {topOutline->id}, 700,
                                PcbLayerType::Outline);
    DesignItem *face = manager->currentDesignItem();
    auto *copy = new Graphics;
    copy->setId(701);
    copy->setType(2);
    copy->setShowState(true);
    copy->setListMeshesUuids({bottomOutline->id});
    QList<Graphics *> layers = face->getGraphicsList();
    layers << copy;
    face->setGraphicsList(layers);
    PcbSource &outline = manager->projectData().pcbProject.sources.last();
    outline.sharedBottomObjectReference.graphicsId = 701;
    outline.sharedBottomObjectReference.meshUuids =
        QStringList{QString::fromStdString(bottomOutline->id)};
    outline.sharedBottomObjectReference.referenceState = PcbReferenceState::Valid;

    const auto look = [&](Mesh *m) {
        return std::string(m->visible ? "v" : "-") + (m->dimmed ? "d" : "-") +
               (m->pickable ? "p" : "-");
    };
    stack.setCurrentWidget(bottom);
    alignment()->showSide(2);
    EXPECT_EQ(look(topPad), "vd-") << "a grey reference, never picked";
    EXPECT_EQ(look(bottomPad), "v-p");
    EXPECT_EQ(look(bottomOutline), "v--") << "the copy follows the Top outline, never moved alone";
    EXPECT_FALSE(topOutline->visible) << "the Bottom page has the outline's Bottom copy";

    auto *showTop = bottom->findChild<QCheckBox *>("chkSwitchTopReference");
    ASSERT_NE(showTop, nullptr);
    showTop->click();
    EXPECT_FALSE(topPad->visible);
    EXPECT_FALSE(topPad->dimmed);
    showTop->click();
    EXPECT_EQ(look(topPad), "vd-");

    bottom->findChild<QPushButton *>("btnCenterAlignBottom")->click();
    ASSERT_TRUE(workflow->isCenterAlignmentActive());
    EXPECT_EQ(look(topOutline), "vd-") << "shown to be picked later";
    EXPECT_EQ(look(bottomPad), "v-p");
    EXPECT_EQ(look(bottomOutline), "v-p") << "a Bottom reference the session may take";
    ASSERT_TRUE(workflow->handleCenterAlignmentPick(bottomPad));
    ASSERT_EQ(alignment()->centerAlignmentStep(), 1);
    EXPECT_EQ(look(topOutline), "vdp");
    EXPECT_EQ(look(topPad), "vdp");
    EXPECT_FALSE(bottomPad->pickable);
    const glm::vec3 target = topOutline->worldBoundingBox().center();
    ASSERT_TRUE(workflow->handleCenterAlignmentPick(topOutline));
    EXPECT_FALSE(workflow->isCenterAlignmentActive());
    const glm::vec3 moved = bottomPad->worldBoundingBox().center();
    EXPECT_NEAR(moved.x, target.x, 1e-4f);
    EXPECT_NEAR(moved.y, target.y, 1e-4f);
    EXPECT_FALSE(topOutline->visible) << "the session's extra reference went with it";
    EXPECT_EQ(look(topPad), "vd-");
    EXPECT_EQ(look(bottomPad), "v-p");

    alignment()->clearSideReferences();
    EXPECT_FALSE(topPad->dimmed);
    EXPECT_TRUE(topPad->pickable);
    EXPECT_TRUE(bottomOutline->pickable);
}

// The Bottom side's group roots follow their members: moved all together, the root takes the
// move over and the members keep where the user put them; moved in part, or apart, the root
// stays. A root drawn itself cannot be followed: its side is selected whole instead.
// Before the Top side's objects are moved their world places and boxes are brought up to date
// where they stand, the shared outline's Top copy with them; no follow records are taken.
TEST_F(PcbWorkflow, TheTopSidesCaptureBringsItsMeshesUpToDate)
{
    auto *group = new Mesh(std::string());
    group->kind = 256;
    ASSERT_TRUE(scene->attachToAxisNode(group));
    auto *line = new LineGeometry;
    line->setPolyline({{0, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}}, 0.0f);
    Mesh *drawing = new Mesh(line, new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    group->add(drawing);
    group->updateMatrixWorld();
    drawing->updateBoundingBox();
    addLayer(PcbSourceSide::Top, {group});
    // Moved by a hand that left the world places behind.
    group->localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(30.0f, 20.0f, 0.0f));
    ASSERT_NEAR(drawing->worldBoundingBox().center().x, 5.0f, 1e-4f);
    alignment()->captureSideGroups(1);
    EXPECT_EQ(alignment()->groupFollowRecordCount(), 0u);
    EXPECT_NEAR(drawing->worldMatrix[3].x, 30.0f, 1e-4f);
    EXPECT_NEAR(drawing->worldBoundingBox().center().x, 35.0f, 1e-4f);
    EXPECT_NEAR(drawing->worldBoundingBox().center().y, 23.0f, 1e-4f);
}

TEST_F(PcbWorkflow, ABottomGroupRootFollowsItsMembersMovedTogether)
{
    const auto drawing = [](float x) {
        auto *line = new LineGeometry;
        line->setPolyline({{x, 0}, {x + 10, 0}, {x + 10, 6}, {x, 6}, {x, 0}}, 0.0f);
        return new Mesh(line, new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    };
    auto *group = new Mesh(std::string());
    group->kind = 256;
    ASSERT_TRUE(scene->attachToAxisNode(group));
    Mesh *a = drawing(0);
    Mesh *b = drawing(20);
    group->add(a);
    group->add(b);
    group->setPosition({5, 5, 0});
    group->updateMatrixWorld();
    addLayer(PcbSourceSide::Bottom, {group});
    alignment()->captureSideGroups(2);
    ASSERT_EQ(alignment()->groupFollowRecordCount(), 1u);

    const auto world = [](Mesh *m) {
        m->updateMatrixWorld();
        return m->worldMatrix;
    };
    const glm::mat4 rootBefore = world(group);
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), {7.0f, -3.0f, 0.0f});
    // Only one member selected and moved: the root stays.
    scene->selectMeshes({a}, true);
    a->setMatrix(shift * world(a), true);
    alignment()->applyGroupFollow();
    EXPECT_TRUE(pcbMatricesNearlyEqual(world(group), rootBefore));
    // The other one moved by another amount: still apart.
    scene->selectMeshes({a, b}, true);
    b->setMatrix(glm::translate(glm::mat4(1.0f), {7.0f, -2.0f, 0.0f}) * world(b), true);
    alignment()->applyGroupFollow();
    EXPECT_TRUE(pcbMatricesNearlyEqual(world(group), rootBefore));
    // Now both by the same move: the root follows, the members stay put.
    b->setMatrix(glm::translate(glm::mat4(1.0f), {0.0f, -1.0f, 0.0f}) * world(b), true);
    const glm::mat4 aMoved = world(a);
    const glm::mat4 bMoved = world(b);
    alignment()->applyGroupFollow();
    EXPECT_TRUE(pcbMatricesNearlyEqual(world(group), shift * rootBefore));
    EXPECT_TRUE(pcbMatricesNearlyEqual(world(a), aMoved));
    EXPECT_TRUE(pcbMatricesNearlyEqual(world(b), bMoved));
    EXPECT_TRUE(pcbMatricesNearlyEqual(a->localMatrix, glm::mat4(1.0f)))
        << "back where it lies in its group";

    // A held document does not follow.
    manager->projectData().pcbProject.preservedNewerSchema = true;
    a->setMatrix(shift * world(a), true);
    b->setMatrix(shift * world(b), true);
    alignment()->applyGroupFollow();
    EXPECT_TRUE(pcbMatricesNearlyEqual(world(group), shift * rootBefore));
    manager->projectData().pcbProject.preservedNewerSchema = false;

    // A root with its own drawing: no records, the side's roots selected to move whole.
    Mesh *drawnRoot = drawing(40);
    drawnRoot->add(drawing(60));
    ASSERT_TRUE(scene->attachToAxisNode(drawnRoot));
    addLayer(PcbSourceSide::Bottom, {drawnRoot});
    scene->selectMeshes({}, true);
    alignment()->captureSideGroups(2);
    EXPECT_EQ(alignment()->groupFollowRecordCount(), 0u);
    EXPECT_EQ(std::count(scene->selection.begin(), scene->selection.end(), drawnRoot), 1);
    EXPECT_EQ(std::count(scene->selection.begin(), scene->selection.end(), group), 1);
}

TEST_F(PcbWorkflow, ACentreAlignmentIsRefusedOrRestartedWhereItCannotGoOn)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, {topPad});
    addLayer(PcbSourceSide::Bottom, {bottomPad});
    auto *button = bottom->findChild<QPushButton *>("btnCenterAlignBottom");
    ProjectData &project = manager->projectData();

    // Refused: the button goes off again and no session is made.
    const struct
    {
        const char *why;
        std::function<void()> spoil;
    } refusals[] = {
        {"a one-sided board", [&] { project.pcbProject.boardMode = PcbBoardMode::SingleTop; }},
        {"a read-only document", [&] { project.pcbProject.preservedNewerSchema = true; }},
        {"past the scheme pages", [&] { project.bCurSchemeWidget = false; }},
    };
    stack.setCurrentWidget(bottom);
    for (const auto &r : refusals) {
        r.spoil();
        button->click();
        EXPECT_FALSE(workflow->isCenterAlignmentActive()) << r.why;
        EXPECT_FALSE(button->isChecked()) << r.why;
        project.pcbProject.boardMode = PcbBoardMode::DoubleSided;
        project.pcbProject.preservedNewerSchema = false;
        project.bCurSchemeWidget = true;
    }

    // A Bottom reference deleted meanwhile sends the next pick back to the first step.
    button->click();
    ASSERT_TRUE(workflow->isCenterAlignmentActive());
    ASSERT_TRUE(workflow->handleCenterAlignmentPick(bottomPad));
    ASSERT_EQ(alignment()->centerAlignmentStep(), 1);
    const glm::vec3 before = topPad->worldBoundingBox().center();
    scene->removeMesh(bottomPad);
    EXPECT_TRUE(workflow->handleCenterAlignmentPick(topPad));
    EXPECT_EQ(alignment()->centerAlignmentStep(), 2);
    EXPECT_EQ(topPad->worldBoundingBox().center(), before);
    EXPECT_NE(project.pcbProject.bottomFace.alignmentState, PcbAlignmentState::Confirmed);

    // Another page ends it; without a session no pick is taken.
    stack.setCurrentWidget(other);
    EXPECT_FALSE(workflow->isCenterAlignmentActive());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(workflow->handleCenterAlignmentPick(topPad));
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// A Gerber of one 10 mm square copper region.
constexpr char kSquareRegion[] = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nG36*\nX0Y0D02*\n"
                                 "X100000Y0D01*\nX100000Y100000D01*\nX0Y100000D01*\nX0Y0D01*\n"
                                 "G37*\nM02*\n";
const QString kGerbvExamples = QStringLiteral("/usr/share/doc/gerbv/examples/hellboard");

class PcbImport : public PcbWorkflow
{
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    std::vector<Mesh *> meshesOf(const PcbSource &source) const
    {
        std::vector<Mesh *> found;
        for (Graphics *graphic : source.primaryReferences(manager->projectData()))
            for (const std::string &id : graphic->getListMeshesUuids())
                if (Mesh *mesh = scene->findMeshRecursive(id))
                    found.push_back(mesh);
        return found;
    }
    QTemporaryDir folder;
};

TEST_F(PcbImport, AFileBecomesALayerEntryAndASourceOfTheBoard)
{
    const QString square = write(QStringLiteral("board-F_Cu.gtl"), kSquareRegion);
    ASSERT_TRUE(workflow->importFiles({square}));
    EXPECT_TRUE(workflow->importMessages().isEmpty());
    const PcbProjectState &pcb = manager->projectData().pcbProject;
    ASSERT_EQ(pcb.sources.size(), 1);
    const PcbSource &source = pcb.sources.first();
    EXPECT_EQ(source.sourceSide, PcbSourceSide::Top);
    EXPECT_EQ(source.layerType, PcbLayerType::Copper);
    EXPECT_EQ(source.executionSide, PcbSide::Top);
    EXPECT_EQ(source.mappingState, QStringLiteral("AutoClassified"));
    EXPECT_EQ(source.parserState.status, PcbParserStatus::Ready);
    EXPECT_EQ(source.sourceKind, QStringLiteral("Gerber"));
    EXPECT_EQ(source.displayName, QStringLiteral("board-F_Cu.gtl"));
    EXPECT_EQ(source.importContentSha256.size(), 64);
    EXPECT_TRUE(source.machiningEnabled);
    const std::vector<Mesh *> meshes = meshesOf(source);
    ASSERT_EQ(meshes.size(), 1u);
    const Box3 box = meshes.front()->worldBoundingBox();
    EXPECT_NEAR(box.size().x, 10.0f, 1e-3f);
    EXPECT_NEAR(box.size().y, 10.0f, 1e-3f);
    const QList<Graphics *> layers = manager->currentDesignItem()->getGraphicsList();
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers.first()->getType(), 2);
    EXPECT_TRUE(layers.first()->getShowState());
    // A region draws no pad: the one sublayer is the outlines, which a repeated import
    // restores by its role.
    EXPECT_EQ(layers.first()->getName(), QStringLiteral("board-F_Cu.gtl--basic"));
    ASSERT_EQ(source.importedLayers.size(), 1);
    EXPECT_EQ(source.importedLayers.first().role, QStringLiteral("basic"));
}

// A layer's outlines are drawn as one mesh; a pick on it means the outline at the click: the
// smallest one around the point, else the nearest, and without a point the whole layer.
TEST_F(PcbImport, ALayersOutlinesShareAMeshAndAPickMeansTheOutlineAtTheClick)
{
    // Three pads (mm): 0..10 x 0..10, 20..22 x 0..2 and 30..31 x 5..6.
    const QByteArray pads = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\n"
                            "G36*\nX0Y0D02*\nX100000Y0D01*\nX100000Y100000D01*\n"
                            "X0Y100000D01*\nX0Y0D01*\nG37*\n"
                            "G36*\nX200000Y0D02*\nX220000Y0D01*\nX220000Y20000D01*\n"
                            "X200000Y20000D01*\nX200000Y0D01*\nG37*\n"
                            "G36*\nX300000Y50000D02*\nX310000Y50000D01*\nX310000Y60000D01*\n"
                            "X300000Y60000D01*\nX300000Y50000D01*\nG37*\n"
                            "M02*\n";
    ASSERT_TRUE(workflow->importFiles({write(QStringLiteral("pads-F_Cu.gtl"), pads)}));
    const PcbSource &source = manager->projectData().pcbProject.sources.first();
    const std::vector<Mesh *> meshes = meshesOf(source);
    ASSERT_EQ(meshes.size(), 1u);
    // The layer's "basic" group holds the drawn outlines; a click picks the drawn mesh.
    ASSERT_EQ(meshes.front()->children.size(), 1u) << "one mesh for the layer's three outlines";
    Mesh &layer = *meshes.front()->children.front();
    const Box3 box = layer.worldBoundingBox();
    EXPECT_NEAR(box.min.x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.max.x, 31.0f, 1e-3f);
    EXPECT_NEAR(box.max.y, 10.0f, 1e-3f);
    const struct
    {
        glm::vec3 at;
        glm::vec2 centre;
    } cases[] = {
        {{8.0f, 8.0f, 0.0f}, {5.0f, 5.0f}}, // inside the large pad
        {{21.5f, 0.5f, 0.0f}, {21.0f, 1.0f}},
        {{33.0f, 5.5f, 0.0f}, {30.5f, 5.5f}}, // beside every pad: the nearest
    };
    for (const auto &c : cases) {
        const glm::vec3 centre = PCBAlignmentController::outlineCentreAt(layer, &c.at);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3f) << c.at.x << ", " << c.at.y;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3f) << c.at.x << ", " << c.at.y;
    }
    const glm::vec3 whole = PCBAlignmentController::outlineCentreAt(layer, nullptr);
    EXPECT_NEAR(whole.x, 15.5f, 1e-3f);
    EXPECT_NEAR(whole.y, 5.0f, 1e-3f);
}

// A pick lands on a line, a hair either side of it: it means the outline of that line, even
// on the outside of a board whose small inner outline has the nearer centre.
TEST(PcbOutlinePick, APointOnAnOutlinesLineMeansThatOutline)
{
    auto *lines = new LineGeometry;
    const auto loop = [](float x0, float y0, float x1, float y1) {
        return std::vector<glm::vec3>{{x0, y0, 0}, {x1, y0, 0}, {x1, y0, 0}, {x1, y1, 0},
                                      {x1, y1, 0}, {x0, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    };
    std::vector<glm::vec3> points = loop(0, 0, 100, 80);
    for (const glm::vec3 &p : loop(2, 40, 4, 42))
        points.push_back(p);
    lines->position.values = points;
    Mesh mesh(lines, new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    const struct
    {
        glm::vec3 at;
        glm::vec2 centre;
    } cases[] = {
        {{-0.1f, 45.0f, 0.0f}, {50.0f, 40.0f}}, // just outside the board's left line
        {{0.1f, 45.0f, 0.0f}, {50.0f, 40.0f}},  // just inside it
        {{60.0f, 80.3f, 0.0f}, {50.0f, 40.0f}}, // on its top line
        {{4.2f, 41.0f, 0.0f}, {3.0f, 41.0f}},   // on the small outline's line
        {{10.0f, 41.0f, 0.0f}, {50.0f, 40.0f}}, // inside the board, away from the lines
        {{-3.0f, 41.0f, 0.0f}, {3.0f, 41.0f}},  // well outside: the nearest centre
    };
    for (const auto &c : cases) {
        const glm::vec3 centre = PCBAlignmentController::outlineCentreAt(mesh, &c.at);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3f) << c.at.x << ", " << c.at.y;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3f) << c.at.x << ", " << c.at.y;
    }
}

// The page's Import in a board project offers the board files and hands them to the board
// workflow; the model loader, which reads none of them, never sees them.
TEST_F(PcbImport, ThePagesImportHandsBoardFilesToTheBoardWorkflow)
{
    const QString square = write(QStringLiteral("board-F_Cu.gtl"), kSquareRegion);
    manager->setProjectOpen(true);
    const auto leaveOpen = qScopeGuard([this] { manager->setProjectOpen(false); });
    CutterPathDesignArea area(1.0);
    QStringList warnings;
    area.showWarning = [&warnings](const QString &title, const QString &text) {
        warnings << title + QLatin1Char('|') + text;
    };
    QString filter;
    area.chooseModelFiles = [&](QWidget *, const QString &, const QString &,
                                const QString &offered) {
        filter = offered;
        return QStringList{square};
    };
    area.sltOpen3DModel();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.gtl"))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.zip"))) << filter.toStdString();
    ASSERT_EQ(manager->projectData().pcbProject.sources.size(), 1);
    EXPECT_EQ(manager->projectData().pcbProject.sources.first().displayName,
              QStringLiteral("board-F_Cu.gtl"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(manager->isProjectModified());
}

TEST_F(PcbImport, TheSameFileAgainIsPassedOverAndChangedContentIsAsked)
{
    const QString square = write(QStringLiteral("board-F_Cu.gtl"), kSquareRegion);
    QList<int> asked;
    bool keep = false;
    workflow->confirmKeepDuplicate = [&](const QString &existing, const QString &incoming,
                                         int match) {
        EXPECT_EQ(existing, incoming);
        asked << match;
        return keep;
    };
    ASSERT_TRUE(workflow->importFiles({square}));
    EXPECT_FALSE(workflow->importFiles({square}));
    ASSERT_EQ(workflow->importMessages().size(), 1);
    EXPECT_TRUE(workflow->importMessages().first().contains(
        QStringLiteral("Skipped duplicate files: already imported into this project.")));
    EXPECT_TRUE(workflow->importMessages().first().contains(QStringLiteral("board-F_Cu.gtl")));
    EXPECT_TRUE(asked.isEmpty()) << "the very same file is no question";
    EXPECT_EQ(manager->projectData().pcbProject.sources.size(), 1);
    EXPECT_EQ(manager->currentDesignItem()->getGraphicsList().size(), 1);
    // A file rewritten since: the user is asked, and a refusal imports nothing.
    QByteArray bigger = kSquareRegion;
    bigger.replace("X100000Y0D01*", "X200000Y0D01*");
    write(QStringLiteral("board-F_Cu.gtl"), bigger);
    EXPECT_FALSE(workflow->importFiles({square}));
    EXPECT_EQ(asked, QList<int>{1});
    EXPECT_EQ(manager->projectData().pcbProject.sources.size(), 1);
    keep = true;
    EXPECT_TRUE(workflow->importFiles({square}));
    EXPECT_TRUE(workflow->importMessages().isEmpty());
    EXPECT_EQ(manager->projectData().pcbProject.sources.size(), 2);
    // The same content under another name is a file of its own.
    const QString copy = write(QStringLiteral("copy-F_Cu.gtl"), bigger);
    EXPECT_TRUE(workflow->importFiles({copy}));
    EXPECT_EQ(manager->projectData().pcbProject.sources.size(), 3);
}

// A track and a pad apart: a "basic" and a "pad" sublayer.
constexpr char kTrackAndPad[] = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1*%\n%ADD11R,2X1*%\nD10*\n"
                                "X0Y0D02*\nX100000Y0D01*\nD11*\nX200000Y0D03*\nM02*\n";

TEST_F(PcbImport, ARepeatedFileRestoresAMissingSublayerWhereTheOthersLie)
{
    const QString file = write(QStringLiteral("pads-F_Cu.gtl"), kTrackAndPad);
    ASSERT_TRUE(workflow->importFiles({file}));
    DesignItem *item = manager->currentDesignItem();
    ASSERT_EQ(item->getGraphicsList().size(), 2);
    Graphics *basic = item->getGraphicsList()[0];
    Graphics *pad = item->getGraphicsList()[1];
    ASSERT_EQ(pad->getName(), QStringLiteral("pads-F_Cu.gtl--pad"));
    Mesh *padMesh = scene->findMeshRecursive(pad->getListMeshesUuids().front());
    ASSERT_NE(padMesh, nullptr);
    const Box3 padWhere = padMesh->worldBoundingBox();
    // The user deletes the pad layer and moves the tracks 10 mm along x.
    QList<Graphics *> layers = item->getGraphicsList();
    layers.removeOne(pad);
    item->setGraphicsList(layers);
    padMesh->parent->remove(padMesh);
    delete padMesh;
    delete pad;
    Mesh *basicMesh = scene->findMeshRecursive(basic->getListMeshesUuids().front());
    ASSERT_NE(basicMesh, nullptr);
    basicMesh->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)) * basicMesh->localMatrix, false);

    EXPECT_TRUE(workflow->importFiles({file}));
    ASSERT_EQ(workflow->importMessages().size(), 1);
    EXPECT_TRUE(workflow->importMessages().first().contains(QStringLiteral("Restored missing")));
    ASSERT_EQ(item->getGraphicsList().size(), 2);
    Graphics *restored = item->getGraphicsList()[1];
    EXPECT_EQ(restored->getName(), QStringLiteral("pads-F_Cu.gtl--pad"));
    EXPECT_EQ(restored->getColor(), basic->getColor());
    Mesh *again = scene->findMeshRecursive(restored->getListMeshesUuids().front());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parent, basicMesh->parent) << "under the same node";
    const Box3 now = again->worldBoundingBox();
    EXPECT_NEAR(now.min.x, padWhere.min.x + 10.0f, 1e-3f);
    EXPECT_NEAR(now.min.y, padWhere.min.y, 1e-3f);
    const PcbSource &source = manager->projectData().pcbProject.sources.first();
    EXPECT_EQ(manager->projectData().pcbProject.sources.size(), 1);
    EXPECT_EQ(source.importedLayers.size(), 2);
    EXPECT_EQ(source.objectReference.meshUuids.size(), 2);

    // All there again: passed over, nothing added.
    EXPECT_FALSE(workflow->importFiles({file}));
    ASSERT_EQ(workflow->importMessages().size(), 1);
    EXPECT_TRUE(workflow->importMessages().first().contains(QStringLiteral("Skipped duplicate")));
    EXPECT_EQ(item->getGraphicsList().size(), 2);
}

TEST_F(PcbImport, FilesThatGiveNoBoardBecomeSourcesTheMappingShows)
{
    const struct
    {
        const char *name;
        QByteArray content;
        bool source;
        PcbParserStatus status;
        bool toldEmpty;
    } cases[] = {
        {"junk.gtl", "this is no gerber at all\n", true, PcbParserStatus::Error, false},
        {"notes.abc", "G04 hello*\n", false, PcbParserStatus::Unknown, false},
        {"blank.gbl", "", true, PcbParserStatus::Error, false},
        // Format, unit and end: a valid file that draws nothing.
        {"nothing.gbl", "%FSLAX24Y24*%\n%MOMM*%\nM02*\n", true, PcbParserStatus::Empty, true},
        {"nothing.drl", "M48\nMETRIC\n%\nM30\n", true, PcbParserStatus::Empty, true},
        // A drill file with a hit the reader cannot draw is no empty file.
        {"odd.drl", "M48\nMETRIC\n%\nX1.0Y1.0\nM30\n", true, PcbParserStatus::Error, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        manager->projectData().pcbProject.sources.clear();
        const bool changed = workflow->importFiles({write(QLatin1String(c.name), c.content)});
        EXPECT_EQ(changed, c.source);
        EXPECT_EQ(manager->projectData().pcbProject.sources.size(), c.source ? 1 : 0);
        if (c.source) {
            const PcbSource &source = manager->projectData().pcbProject.sources.first();
            EXPECT_EQ(source.parserState.status, c.status);
            EXPECT_FALSE(source.machiningEnabled);
        }
        const bool toldEmpty =
            !workflow->importMessages().isEmpty() &&
            workflow->importMessages().first().contains(QStringLiteral("Empty files"));
        EXPECT_EQ(toldEmpty, c.toldEmpty);
        EXPECT_TRUE(manager->currentDesignItem()->getGraphicsList().isEmpty());
    }
    // A read-only document takes nothing, and says so.
    manager->projectData().pcbProject.preservedNewerSchema = true;
    EXPECT_FALSE(workflow->importFiles({write(QStringLiteral("b.gtl"), kSquareRegion)}));
    ASSERT_EQ(workflow->importMessages().size(), 1);
    EXPECT_TRUE(workflow->importMessages().first().contains(
        QStringLiteral("This PCB project is read-only.")));
}

TEST_F(PcbImport, AnArchiveIsReadMemberByMemberAndABrokenOneIsTold)
{
    const QString archive = folder.filePath(QStringLiteral("board.ZIP"));
    const auto member = [](const char *name, const QByteArray &data) {
        fenrik::test::ZipMember m;
        m.name = name;
        m.data = data;
        return m;
    };
    ASSERT_TRUE(fenrik::test::writeZip(archive, {member("gerbers/board-F_Cu.gtl", kSquareRegion),
                                                 member("gerbers/board-B_Cu.gbl", kSquareRegion),
                                                 member("readme.md", "not a board file")}));
    const QString broken = write(QStringLiteral("broken.zip"), "PK\x03\x04 cut short");
    // Unpacked in a temporary folder of this test's own, to see it go again.
    QTemporaryDir temporary;
    const fenrik::test::ScopedEnvironment tmp({{QStringLiteral("TMPDIR"), temporary.path()}});
    ASSERT_TRUE(workflow->importFiles({archive, broken}));
    const PcbProjectState &pcb = manager->projectData().pcbProject;
    ASSERT_EQ(pcb.sources.size(), 2);
    EXPECT_EQ(pcb.sources[0].sourceSide, PcbSourceSide::Top);
    EXPECT_EQ(pcb.sources[1].sourceSide, PcbSourceSide::Bottom);
    for (const PcbSource &source : pcb.sources) {
        EXPECT_TRUE(source.originalFilePath.startsWith(QStringLiteral("zip:")))
            << source.originalFilePath.toStdString();
        EXPECT_TRUE(source.displayName.startsWith(QStringLiteral("gerbers/")));
        EXPECT_EQ(meshesOf(source).size(), 1u);
    }
    EXPECT_EQ(workflow->importedFiles(), QStringList{archive});
    EXPECT_EQ(pcb.boardMode, PcbBoardMode::DoubleSided);
    ASSERT_EQ(workflow->importMessages().size(), 1);
    EXPECT_TRUE(workflow->importMessages().first().contains(QStringLiteral("broken.zip: ")));
    // The archive's members were unpacked for the import only.
    EXPECT_TRUE(
        QDir(temporary.path()).entryList({QStringLiteral("FenrikPCB-*")}, QDir::Dirs).isEmpty());
    // Again: every member is a repeat.
    EXPECT_FALSE(workflow->importFiles({archive}));
    EXPECT_EQ(pcb.sources.size(), 2);
}

// Each drawn mesh of each layer entry against the entry's colour, as "name: r g b" lines.
QStringList drawnColours(Scene &scene)
{
    QStringList out;
    for (const Graphics *entry : ProjectManager::instance()->currentDesignItem()->getGraphicsList())
        for (const std::string &id : entry->getListMeshesUuids())
            if (Mesh *root = scene.findMeshRecursive(id))
                root->traverse([&](Mesh *mesh) {
                    if (!mesh->geometry || !mesh->material)
                        return;
                    const glm::vec3 c = mesh->material->color;
                    out << QStringLiteral("%1/%2: %3 %4 %5")
                               .arg(entry->getName(), QString::fromStdString(mesh->name))
                               .arg(int(std::lround(c.x * 255)))
                               .arg(int(std::lround(c.y * 255)))
                               .arg(int(std::lround(c.z * 255)));
                });
    return out;
}

// The colours of the entries, drawn as each entry says: "name: r g b" once per drawn mesh.
QStringList entryColours(Scene &scene)
{
    QStringList out;
    for (const Graphics *entry : ProjectManager::instance()->currentDesignItem()->getGraphicsList())
        for (const std::string &id : entry->getListMeshesUuids())
            if (Mesh *root = scene.findMeshRecursive(id))
                root->traverse([&](Mesh *mesh) {
                    if (!mesh->geometry || !mesh->material)
                        return;
                    const QColor c = entry->getColor();
                    out << QStringLiteral("%1/%2: %3 %4 %5")
                               .arg(entry->getName(), QString::fromStdString(mesh->name))
                               .arg(c.red())
                               .arg(c.green())
                               .arg(c.blue());
                });
    return out;
}

// A reopened board is drawn in its entries' colours, as it was when saved, and a pick and its
// release leave each layer in its colour.
TEST_F(PcbImport, AReopenedBoardIsDrawnInItsLayersColours)
{
    const QByteArray copper = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.5*%\n%ADD11R,1.0X1.0*%\n"
                              "D10*\nX0Y0D02*\nX100000Y0D01*\nD11*\nX50000Y50000D03*\nM02*\n";
    const QByteArray drill = "M48\nMETRIC\nT1C0.8\nT2C1.2\n%\nT1\nX1.0Y1.0\nX5.0Y1.0\n"
                             "T2\nX3.0Y4.0\nM30\n";
    ASSERT_TRUE(workflow->importFiles({write(QStringLiteral("board-F_Cu.gtl"), copper),
                                       write(QStringLiteral("board.drl"), drill)}));
    const QStringList expected = entryColours(*scene);
    ASSERT_GE(expected.size(), 4) << expected.join('\n').toStdString();
    EXPECT_EQ(drawnColours(*scene).join('\n').toStdString(), expected.join('\n').toStdString());
    // The entries differ in colour, or a colour left on every mesh would pass.
    QSet<QRgb> colours;
    for (const Graphics *entry : manager->currentDesignItem()->getGraphicsList())
        colours.insert(entry->getColor().rgb());
    EXPECT_GT(colours.size(), 1);
    for (const QRgb c : colours)
        EXPECT_NE(c, QColor(Qt::white).rgb());

    const QString saved = folder.filePath(QStringLiteral("board.bin"));
    ASSERT_TRUE(controller->saveScene(saved));
    manager->setProjectModified(false);
    ASSERT_TRUE(controller->loadScene(saved));
    EXPECT_EQ(drawnColours(*scene).join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_FALSE(manager->isProjectModified());

    // A pick and its release bring back the layer's colour, not the material's first one.
    std::vector<Mesh *> drawn;
    for (const Graphics *entry : manager->currentDesignItem()->getGraphicsList())
        for (const std::string &id : entry->getListMeshesUuids())
            if (Mesh *root = scene->findMeshRecursive(id))
                root->traverse([&](Mesh *mesh) {
                    if (mesh->geometry && mesh->material)
                        drawn.push_back(mesh);
                });
    for (Mesh *mesh : drawn) {
        mesh->setState(2, true);
        mesh->setState(0, true);
    }
    EXPECT_EQ(drawnColours(*scene).join('\n').toStdString(), expected.join('\n').toStdString());

    // A file written while only the drawn colour was set reopens white; the entries colour it.
    for (Mesh *mesh : drawn)
        mesh->material->baseColor = glm::vec3(1.0f);
    ASSERT_TRUE(controller->saveScene(saved));
    ASSERT_TRUE(controller->loadScene(saved));
    ASSERT_NE(drawnColours(*scene), expected);
    controller->colorMeshesByEntries();
    EXPECT_EQ(drawnColours(*scene).join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_FALSE(manager->isProjectModified());
}

TEST_F(PcbImport, BothSidesOfARealBoard)
{
    if (!QDir(kGerbvExamples).exists())
        GTEST_SKIP() << "gerbv's examples are not installed";
    ASSERT_TRUE(workflow->importFiles(
        {kGerbvExamples + "/hellboard.front.gbr", kGerbvExamples + "/hellboard.back.gbr"}));
    const PcbProjectState &pcb = manager->projectData().pcbProject;
    ASSERT_EQ(pcb.sources.size(), 2);
    for (const PcbSource &source : pcb.sources) {
        SCOPED_TRACE(source.displayName.toStdString());
        EXPECT_EQ(source.parserState.status, PcbParserStatus::Ready);
        const std::vector<Mesh *> meshes = meshesOf(source);
        ASSERT_FALSE(meshes.empty());
        Box3 all;
        for (Mesh *mesh : meshes)
            all.unionWith(mesh->worldBoundingBox());
        EXPECT_GT(all.size().x, 10.0f);
        EXPECT_LT(all.size().x, 300.0f);
    }
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// A real board has one closed outline: one loop of its outline layer spans the board, on the
// Top and on the Bottom copy of a two-sided board.
TEST_F(PcbImport, ARealBoardHasOneClosedOutline)
{
    const QString protel = QStringLiteral("/usr/share/doc/gerbv/examples/protel-pnp/SE_SG_IF_V2");
    if (!QFile::exists(protel + ".GM1"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    project.designItems[0]->setUuid(scene->currentAxisNode()->id);
    ASSERT_TRUE(workflow->importFiles({protel + ".GTL", protel + ".GBL", protel + ".GM1"}));
    ASSERT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    QString error;
    ASSERT_TRUE(syncSharedPcbOutline(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    for (int side : {1, 2}) {
        SCOPED_TRACE(side);
        const std::vector<PcbOutlineContour> outline = sideOutlineContours(*manager, side, scene);
        // The board, about 105 mm square, and the small loops of the layer's lettering.
        int spanning = 0;
        for (const PcbOutlineContour &c : outline)
            if (c.maxX - c.minX > 50.0 && c.maxY - c.minY > 50.0) {
                ++spanning;
                EXPECT_NEAR(c.maxX - c.minX, 104.88, 0.1);
                EXPECT_NEAR(c.maxY - c.minY, 104.88, 0.1);
            }
        EXPECT_EQ(spanning, 1);
    }
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// The board's spanning outline loop on a side, measured from the side's own outline contours
// (not through the datum matching the alignment uses): its box centre.
glm::dvec2 spanningOutlineCentre(ProjectManager &project, int side, Scene *scene)
{
    for (const PcbOutlineContour &c : sideOutlineContours(project, side, scene))
        if (c.maxX - c.minX > 50.0 && c.maxY - c.minY > 50.0)
            return {(c.minX + c.maxX) / 2.0, (c.minY + c.maxY) / 2.0};
    return {std::nan(""), std::nan("")};
}

// Entering the Bottom page of a real two-sided board whose Bottom lies off by (7.3, -4.1):
// the sides are lined up by their outlines within 0.05 mm, the correction is the product of
// the moves, a second visit finds nothing to do, and the result survives save and reopen.
TEST_F(PcbImport, TheBottomPageLinesARealBoardUpByItsOutline)
{
    const QString protel = QStringLiteral("/usr/share/doc/gerbv/examples/protel-pnp/SE_SG_IF_V2");
    if (!QFile::exists(protel + ".GM1"))
        GTEST_SKIP() << "gerbv's examples are not installed";
    ProjectData &project = manager->projectData();
    project.designItems[0]->setUuid(scene->currentAxisNode()->id);
    ASSERT_TRUE(workflow->importFiles({protel + ".GTL", protel + ".GBL", protel + ".GM1"}));
    QString error;
    ASSERT_TRUE(syncSharedPcbOutline(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 2, controller));
    const glm::dvec2 topCentre = spanningOutlineCentre(*manager, 1, scene);
    ASSERT_TRUE(std::isfinite(topCentre.x));

    // The Bottom side knocked off by hand, as a user's stray move would.
    const glm::dvec2 before = spanningOutlineCentre(*manager, 2, scene);
    ASSERT_GE(alignment()->applyBottomSideTranslation(
                  glm::translate(glm::mat4(1.0f), glm::vec3(7.3f, -4.1f, 0.0f))),
              1);
    const glm::dvec2 knocked = spanningOutlineCentre(*manager, 2, scene);
    EXPECT_NEAR(knocked.x - before.x, 7.3, 1e-3);
    EXPECT_NEAR(knocked.y - before.y, -4.1, 1e-3);

    PcbFace &face = project.pcbProject.bottomFace;
    face.manualCorrectionTransform.state = PcbTransformState::Configured;
    face.manualCorrectionTransform.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 0, 1};
    int updates = 0;
    QObject::connect(alignment(), &PCBAlignmentController::sigViewUpdateRequested,
                     [&updates] { ++updates; });
    alignment()->runAutoAlignment(false);
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Aligned)
        << face.alignmentMessage.toStdString();
    const glm::dvec2 after = spanningOutlineCentre(*manager, 2, scene);
    EXPECT_NEAR(after.x, topCentre.x, 0.05);
    EXPECT_NEAR(after.y, topCentre.y, 0.05);
    EXPECT_EQ(face.alignmentAlgorithmVersion, QStringLiteral("pcb_matched_outline_translation_v5"));
    EXPECT_TRUE(face.alignmentMessage.startsWith(QStringLiteral("Aligned automatically")));
    ASSERT_EQ(face.manualCorrectionTransform.matrix.size(), 16);
    EXPECT_NEAR(face.manualCorrectionTransform.matrix[12], 1.0 + (after.x - knocked.x), 1e-3);
    EXPECT_NEAR(face.manualCorrectionTransform.matrix[13], 2.0 + (after.y - knocked.y), 1e-3);
    const PcbTransform &placement = project.pcbProject.topFace.placementTransform;
    ASSERT_EQ(placement.state, PcbTransformState::Configured);
    EXPECT_NEAR(placement.matrix[12], topCentre.x, 0.05);
    EXPECT_NEAR(placement.matrix[13], topCentre.y, 0.05);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(manager->isProjectModified());

    // Nothing left to do on the next visit; a confirmed side is left alone unless asked.
    const QList<double> correction = face.manualCorrectionTransform.matrix;
    alignment()->runAutoAlignment(false);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(face.manualCorrectionTransform.matrix, correction);
    face.alignmentState = PcbAlignmentState::Confirmed;
    alignment()->applyBottomSideTranslation(
        glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f, 1.0f, 0.0f)));
    alignment()->runAutoAlignment(false);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Confirmed);
    alignment()->runAutoAlignment(true);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Aligned);
    EXPECT_NEAR(face.manualCorrectionTransform.matrix[12], correction[12] + 2.0, 1e-3);
    EXPECT_NEAR(face.manualCorrectionTransform.matrix[13], correction[13] - 1.0, 1e-3);

    // A read-only document is not touched.
    project.pcbProject.preservedNewerSchema = true;
    alignment()->applyBottomSideTranslation(
        glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 0.0f, 0.0f)));
    alignment()->runAutoAlignment(true);
    EXPECT_EQ(updates, 2);
    project.pcbProject.preservedNewerSchema = false;

    // Written out and read back as the project's text: the correction and state return.
    const QList<double> stored = face.manualCorrectionTransform.matrix;
    const QByteArray text = QJsonDocument(project.toJson()).toJson(QJsonDocument::Compact);
    face = PcbFace{};
    project.fromJson(QJsonDocument::fromJson(text).object());
    const PcbFace &reopened = project.pcbProject.bottomFace;
    EXPECT_EQ(reopened.alignmentState, PcbAlignmentState::Aligned);
    EXPECT_EQ(reopened.alignmentAlgorithmVersion,
              QStringLiteral("pcb_matched_outline_translation_v5"));
    ASSERT_EQ(reopened.manualCorrectionTransform.matrix.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(reopened.manualCorrectionTransform.matrix[i], stored[i], 1e-6) << i;
}

// A side whose outlines differ too much is left where it was, for the user to line up.
TEST_F(PcbWorkflow, AutomaticAlignmentLeavesMismatchedSidesForTheUser)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, {topPad});
    addLayer(PcbSourceSide::Bottom, {bottomPad});
    ProjectData &project = manager->projectData();
    project.emCurMachiningAngle = 1;
    const glm::vec3 was = bottomPad->worldBoundingBox().center();
    alignment()->runAutoAlignment(true);
    const PcbFace &face = project.pcbProject.bottomFace;
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::NeedsManualCorrection);
    EXPECT_FALSE(face.alignmentMessage.isEmpty());
    EXPECT_EQ(bottomPad->worldBoundingBox().center(), was);
    EXPECT_NE(face.manualCorrectionTransform.state, PcbTransformState::Configured);
    EXPECT_TRUE(manager->isProjectModified());

    // The same refusal on the next visit has nothing to save.
    manager->setProjectModified(false);
    int updates = 0;
    QObject::connect(alignment(), &PCBAlignmentController::sigViewUpdateRequested,
                     [&updates] { ++updates; });
    alignment()->runAutoAlignment(false);
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_EQ(updates, 0);
}

// The Bottom page's automatic alignment button asks for a forced run and shows what it found,
// as plain text (the messages name files), while the outcome is one the user must act on; the
// Top page shows no such group; a read-only document is left alone.
TEST_F(PcbWorkflow, TheBottomPagesAutoAlignButtonRunsAndShowsTheOutcome)
{
    EXPECT_FALSE(top->findChild<QWidget *>("frameAutoAlignment")->isVisibleTo(top));
    ASSERT_TRUE(bottom->findChild<QWidget *>("frameAutoAlignment")->isVisibleTo(bottom));
    auto *button = bottom->findChild<QPushButton *>("btnAutoAlign");
    ASSERT_NE(button, nullptr);
    auto *message = bottom->findChild<QLabel *>("labelAutoAlignmentStatus");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);

    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, {topPad});
    addLayer(PcbSourceSide::Bottom, {bottomPad});
    ProjectData &project = manager->projectData();
    project.emCurMachiningAngle = 1;
    PcbFace &face = project.pcbProject.bottomFace;
    face.alignmentState = PcbAlignmentState::Confirmed;

    project.pcbProject.preservedNewerSchema = true;
    button->click();
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Confirmed);
    EXPECT_FALSE(message->isVisibleTo(bottom));
    project.pcbProject.preservedNewerSchema = false;

    button->click();
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::NeedsManualCorrection)
        << "forced past the confirmation";
    EXPECT_FALSE(face.alignmentMessage.isEmpty());
    EXPECT_TRUE(message->isVisibleTo(bottom));
    EXPECT_EQ(message->property("state").toString(), "warning");
    EXPECT_EQ(message->text(), face.alignmentMessage);
}

// The alignment pages lay the registration pins out on the stock the first time, and placing
// them turns them into pins the user moves; where they end up is written to the project.
TEST_F(PcbWorkflow, RegistrationPinsAreLaidOutAndPlacedOnTheStock)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, {topPad});
    ProjectData &project = manager->projectData();
    project.designItems[0]->setUuid(scene->currentAxisNode()->id);
    project.stStockInfo.StockShape = 1;
    project.stStockInfo.length = 100;
    project.stStockInfo.width = 80;
    project.stStockInfo.height = 1.6;
    const PcbRegistrationPins &pins = project.pcbProject.registrationPins;

    project.pcbProject.preservedNewerSchema = true;
    EXPECT_FALSE(alignment()->refreshRegistrationPins()) << "a held document keeps its pins";
    EXPECT_TRUE(pins.positions.isEmpty());
    project.pcbProject.preservedNewerSchema = false;

    manager->setProjectModified(false);
    ASSERT_TRUE(alignment()->refreshRegistrationPins());
    EXPECT_TRUE(manager->isProjectModified());
    ASSERT_EQ(pins.positions.size(), 2);
    EXPECT_DOUBLE_EQ(pins.positions[0].x, -45);
    EXPECT_DOUBLE_EQ(pins.positions[0].y, -35);
    EXPECT_DOUBLE_EQ(pins.positions[1].x, 45);
    manager->setProjectModified(false);
    EXPECT_FALSE(alignment()->refreshRegistrationPins()) << "in step, nothing to save";
    EXPECT_FALSE(manager->isProjectModified());

    // Laid out, each pin is drilled through a hidden circle at its place that its reference
    // names; refreshed again they stay the same circles.
    const auto circleOf = [this, &pins](int i) {
        return scene->findMeshRecursive(
            pins.positions.value(i).geometryReference.meshUuids.value(0).toStdString());
    };
    ASSERT_EQ(pcbpins::machiningIds().size(), 2u);
    Mesh *drilled = circleOf(0);
    ASSERT_NE(drilled, nullptr);
    EXPECT_FALSE(drilled->visible);
    EXPECT_EQ(pins.positions[0].geometryReference.referenceState, PcbReferenceState::Valid);
    EXPECT_NEAR(drilled->worldBoundingBox().center().x, -45, 1e-4);
    EXPECT_NEAR(drilled->worldBoundingBox().center().y, -35, 1e-4);
    EXPECT_NEAR(circleOf(1)->worldBoundingBox().center().x, 45, 1e-4);
    const std::vector<std::string> machining = pcbpins::machiningIds();
    alignment()->refreshRegistrationPins();
    EXPECT_EQ(pcbpins::machiningIds(), machining) << "nothing changed, nothing made anew";

    // Placed: the left preview pin is dragged; the page reads the insets out and the right pin
    // follows, mirrored; letting go writes both pins to the project.
    stack.setCurrentWidget(top);
    ASSERT_TRUE(alignment()->beginRegistrationPinPlacement());
    ASSERT_TRUE(alignment()->isRegistrationPinPlacementActive());
    alignment()->beginPinDrag();
    Mesh *left = pcbpins::previewPin(scene, 0);
    Mesh *right = pcbpins::previewPin(scene, 1);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->pickable);
    EXPECT_FALSE(right->pickable) << "only the left pin is the handle";
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{left});
    left->updateMatrixWorld();
    left->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 2.0f, 0.0f)) * left->worldMatrix, true);
    alignment()->onPinDragTick();
    EXPECT_DOUBLE_EQ(top->findChild<UnitDoubleSpinBox *>("doubleSpinBoxOffsetX")->value(), 8.0);
    EXPECT_DOUBLE_EQ(top->findChild<UnitDoubleSpinBox *>("doubleSpinBoxOffsetY")->value(), 7.0);
    EXPECT_NEAR(right->worldBoundingBox().center().x, 42, 1e-4);
    EXPECT_NEAR(right->worldBoundingBox().center().y, -33, 1e-4);
    EXPECT_NEAR(pins.positions[0].x, -45, 1e-9) << "a live read-out only";
    // The gizmo let go of the pin: the move is finished.
    alignment()->onSceneEditFinished();
    EXPECT_FALSE(alignment()->isRegistrationPinPlacementActive());
    ASSERT_EQ(pins.positions.size(), 2);
    EXPECT_NEAR(pins.positions[0].x, -42, 1e-4);
    EXPECT_NEAR(pins.positions[0].y, -33, 1e-4);
    EXPECT_NEAR(pins.positions[1].x, 42, 1e-4);
    EXPECT_NEAR(pins.positions[1].y, -33, 1e-4);
    EXPECT_DOUBLE_EQ(pins.datumX, 8.0);
    EXPECT_DOUBLE_EQ(pins.datumY, 7.0);
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_FALSE(left->pickable);
    ASSERT_NE(circleOf(0), nullptr);
    EXPECT_NEAR(circleOf(0)->worldBoundingBox().center().x, -42, 1e-4)
        << "the dowel hole is drilled where the pin now is";
    EXPECT_FALSE(alignment()->refreshRegistrationPins()) << "in step";
    EXPECT_NEAR(pins.positions[0].x, -42, 1e-4);

    // Another page shown while placing: the drag is kept and the placement ends; the same
    // page shown again keeps it.
    ASSERT_TRUE(alignment()->beginRegistrationPinPlacement());
    alignment()->beginPinDrag();
    alignment()->onPageShown(top);
    EXPECT_TRUE(alignment()->isRegistrationPinPlacementActive());
    left->updateMatrixWorld();
    left->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 0.0f)) * left->worldMatrix, true);
    alignment()->onPageShown(bottom);
    EXPECT_FALSE(alignment()->isRegistrationPinPlacementActive());
    EXPECT_NEAR(pins.positions[0].y, -32, 1e-4);
    ASSERT_TRUE(alignment()->beginRegistrationPinPlacement());
    alignment()->beginPinDrag();
    left->updateMatrixWorld();
    left->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.0f, 0.0f)) * left->worldMatrix, true);
    alignment()->finishRegistrationPinPlacement();
    EXPECT_NEAR(pins.positions[0].y, -33, 1e-4);

    // A click beside the pin while placing lets go of it: the placement ends with the drag.
    ASSERT_TRUE(alignment()->beginRegistrationPinPlacement());
    alignment()->beginPinDrag();
    left->updateMatrixWorld();
    left->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 0.0f)) * left->worldMatrix, true);
    controller->clearSelectionHighlight();
    alignment()->onPinDragTick();
    EXPECT_FALSE(alignment()->isRegistrationPinPlacementActive());
    EXPECT_NEAR(pins.positions[0].x, -41, 1e-4);
    EXPECT_DOUBLE_EQ(pins.datumX, 9.0);

    // Past the scheme pages the pins are the user's objects, their machining circles become
    // them: a drilling that chose them loses a deleted pin and must be made again; an
    // operation that never chose a pin is left alone.
    const std::string drilledLeft = pcbpins::machiningIds().at(0);
    project.bCurSchemeWidget = false;
    alignment()->updatePinDisplay(true);
    ASSERT_TRUE(isEditablePinLayout(manager->projectData()));
    ASSERT_NE(findEditablePinGroup(manager->projectData(), scene), nullptr);
    EXPECT_TRUE(pcbpins::machiningIds().empty());
    EXPECT_EQ(pins.positions[0].geometryReference.meshUuids.value(0).toStdString(), drilledLeft)
        << "what drills the pin still finds it";
    ASSERT_NE(circleOf(0), nullptr);
    EXPECT_TRUE(circleOf(0)->visible);
    EXPECT_FALSE(left->visible) << "the preview gave way";
    const std::string leftId = pins.positions[0].geometryReference.meshUuids.value(0).toStdString();
    const std::string rightId =
        pins.positions[1].geometryReference.meshUuids.value(0).toStdString();
    auto *drill = new Drill2DPath;
    drill->setSelectedMeshes({leftId, rightId, topPad->id});
    drill->setGcodeMeshUuidMap({{0, {"preview-of-the-pins"}}});
    drill->setPathState(2);
    auto *other = new Drill2DPath;
    other->setSelectedMeshes({topPad->id});
    other->setPathState(2);
    project.designItems[0]->setPathList({drill, other});
    alignment()->syncPinToolpaths();
    EXPECT_EQ(drill->getPathState(), 2) << "nothing changed yet";
    Mesh *rightPin = scene->findMeshRecursive(rightId);
    ASSERT_NE(rightPin, nullptr);
    const MeshRef gone = scene->removeMesh(rightPin);
    alignment()->syncPinToolpaths();
    EXPECT_EQ(pins.positions.size(), 1);
    EXPECT_EQ(drill->getSelectedMeshes(), std::vector<std::string>({leftId, topPad->id}));
    EXPECT_EQ(drill->getPathState(), 0);
    EXPECT_TRUE(drill->getGcodeMeshUuidMap().empty());
    EXPECT_EQ(other->getSelectedMeshes(), std::vector<std::string>({topPad->id}));
    EXPECT_EQ(other->getPathState(), 2);
    project.bCurSchemeWidget = true;
}

// A move in the view that has finished, on the Top page of a two-sided board: the Bottom side
// was lined up on where the Top datum stood, so without a Top datum on the stored placement it
// is unchecked again (and said so once). A held document and the Bottom page keep it.
TEST_F(PcbWorkflow, AFinishedTopEditOffThePlacementLeavesTheBottomUnchecked)
{
    addLayer(PcbSourceSide::Top, {addBox({40, 20, 0}, {10, 6, 1})});
    addLayer(PcbSourceSide::Bottom, {addBox({3, 5, 0}, {10, 6, 1})});
    PcbProjectState &pcb = manager->projectData().pcbProject;
    PcbFace &face = pcb.bottomFace;
    const auto confirm = [&face] {
        face.alignmentState = PcbAlignmentState::Confirmed;
        face.alignmentAlgorithmVersion = QStringLiteral("pcb_matched_outline_translation_v5");
        face.alignmentMessage = QStringLiteral("aligned");
    };
    confirm();
    stack.setCurrentWidget(bottom);
    alignment()->onSceneEditFinished();
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Confirmed) << "the Bottom page's own move";

    stack.setCurrentWidget(top);
    pcb.preservedNewerSchema = true;
    alignment()->onSceneEditFinished();
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Confirmed) << "a held document";
    pcb.preservedNewerSchema = false;

    manager->setProjectModified(false);
    alignment()->onSceneEditFinished();
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::NotChecked);
    EXPECT_TRUE(face.alignmentAlgorithmVersion.isEmpty());
    EXPECT_TRUE(face.alignmentMessage.isEmpty());
    EXPECT_TRUE(manager->isProjectModified());
    manager->setProjectModified(false);
    alignment()->onSceneEditFinished();
    EXPECT_FALSE(manager->isProjectModified()) << "unchecked already: nothing to save";
}

// The pins' circles when the pins layer goes, when the toolpaths are prepared and when the
// pins are switched off.
TEST_F(PcbWorkflow, ThePinCirclesFollowTheirLayerThePreparationAndTheSwitch)
{
    addLayer(PcbSourceSide::Top, {addBox({40, 20, 0}, {10, 6, 1})});
    ProjectData &project = manager->projectData();
    project.designItems[0]->setUuid(scene->currentAxisNode()->id);
    project.stStockInfo.StockShape = 1;
    project.stStockInfo.length = 100;
    project.stStockInfo.width = 80;
    project.stStockInfo.height = 1.6;
    const PcbRegistrationPins &pins = project.pcbProject.registrationPins;
    stack.setCurrentWidget(top);
    ASSERT_TRUE(alignment()->refreshRegistrationPins());
    Mesh *left = pcbpins::previewPin(scene, 0);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->visible);
    EXPECT_FALSE(left->pickable) << "picked only to be dragged";
    EXPECT_NEAR(left->worldBoundingBox().center().x, -45, 1e-4);
    EXPECT_NEAR(left->worldBoundingBox().center().z, 0.82, 1e-4) << "just above the stock";
    Graphics *layer = findPcbDerivedGraphics(manager->projectData(), 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getListMeshesUuids(), pcbpins::previewIds());

    // The user removed the pins layer: it is made again with its circles.
    removePcbDerivedGraphics(manager->projectData(), 1);
    alignment()->refreshRegistrationPins();
    ASSERT_NE(findPcbDerivedGraphics(manager->projectData(), 1), nullptr);
    ASSERT_NE(pcbpins::previewPin(scene, 0), nullptr);
    EXPECT_TRUE(pcbpins::previewPin(scene, 0)->visible);
    ASSERT_EQ(pcbpins::machiningIds().size(), 2u);

    // The toolpaths are prepared: the placement ends, the previews go, the drilled circles stay.
    ASSERT_TRUE(alignment()->beginRegistrationPinPlacement());
    alignment()->leaveAlignment();
    EXPECT_FALSE(alignment()->isRegistrationPinPlacementActive());
    EXPECT_FALSE(pcbpins::previewPin(scene, 0)->visible);
    ASSERT_EQ(pcbpins::machiningIds().size(), 2u);
    EXPECT_EQ(pins.positions[0].geometryReference.meshUuids.value(0).toStdString(),
              pcbpins::machiningIds()[0]);
    EXPECT_EQ(pins.positions[0].geometryReference.referenceState, PcbReferenceState::Valid);

    // Off: no circles to drill, and the references let go of them.
    const std::string drilled = pcbpins::machiningIds()[0];
    alignment()->setRegistrationPinsEnabled(false);
    EXPECT_TRUE(pcbpins::machiningIds().empty());
    EXPECT_EQ(scene->findMeshRecursive(drilled), nullptr);
    EXPECT_TRUE(pins.positions.isEmpty());
    EXPECT_FALSE(pcbpins::previewPin(scene, 0)->visible);
}

// The Top page's pin fields reach the document through the controller and the page shows
// what the layout made of them: an inset out of range leaves no pins, a larger pin pulls the
// insets in, a value already there changes nothing, and a held document takes nothing.
TEST_F(PcbWorkflow, ThePagesPinFieldsLayThePinsOutAgain)
{
    ProjectData &project = manager->projectData();
    project.stStockInfo.StockShape = 1;
    project.stStockInfo.length = 100;
    project.stStockInfo.width = 80;
    project.stStockInfo.height = 1.6;
    stack.setCurrentWidget(top);
    ASSERT_TRUE(alignment()->refreshRegistrationPins());
    const PcbRegistrationPins &pins = project.pcbProject.registrationPins;
    auto *x = top->findChild<UnitDoubleSpinBox *>("doubleSpinBoxOffsetX");
    auto *y = top->findChild<UnitDoubleSpinBox *>("doubleSpinBoxOffsetY");
    auto *diameter = top->findChild<UnitDoubleSpinBox *>("doubleSpinBoxDiameter");
    auto *enable = top->findChild<QCheckBox *>("chkSwitchRegistrationPins");
    ASSERT_TRUE(x && y && diameter && enable);
    ASSERT_TRUE(x->isEnabled()) << "the page was shown the laid-out pins";
    EXPECT_TRUE(enable->isChecked());

    manager->setProjectModified(false);
    x->setValue(12.0);
    ASSERT_EQ(pins.positions.size(), 2);
    EXPECT_DOUBLE_EQ(pins.positions[0].x, -38);
    EXPECT_DOUBLE_EQ(pins.positions[1].x, 38);
    EXPECT_TRUE(manager->isProjectModified());

    x->setValue(0.5);
    EXPECT_TRUE(pins.positions.isEmpty());
    EXPECT_EQ(pins.layoutError,
              "X offset must be between 1.00 and 49.00 mm for the current stock.");
    x->setValue(45.0);
    diameter->setValue(40.0);
    EXPECT_DOUBLE_EQ(pins.datumX, 30.0) << "pulled in to 50 - 20";
    EXPECT_DOUBLE_EQ(pins.datumY, 20.0) << "raised to the radius";
    EXPECT_DOUBLE_EQ(x->value(), 30.0) << "the page shows the clamped inset";
    EXPECT_EQ(pins.positions.size(), 2);
    diameter->setValue(2.0);

    manager->setProjectModified(false);
    alignment()->setRegistrationPinOffsets(pins.datumX, pins.datumY);
    EXPECT_FALSE(manager->isProjectModified()) << "the same insets again";

    enable->click();
    EXPECT_FALSE(pins.enabled);
    EXPECT_TRUE(pins.positions.isEmpty());
    EXPECT_FALSE(x->isEnabled());

    project.pcbProject.preservedNewerSchema = true;
    const QJsonObject held = pins.toJson();
    manager->setProjectModified(false);
    alignment()->setRegistrationPinsEnabled(true);
    alignment()->setRegistrationPinDiameter(3.0);
    alignment()->setRegistrationPinOffsets(7.0, 7.0);
    EXPECT_EQ(pins.toJson(), held);
    EXPECT_FALSE(manager->isProjectModified());
    alignment()->refreshPages();
    EXPECT_FALSE(enable->isEnabled()) << "a held document's pins are read only";
}

// A Top move that moved the Top side leaves the Bottom side to be lined up again, even a
// confirmed one; a move that moved nothing leaves it as it was.
TEST_F(PcbWorkflow, MovingTheTopSideLeavesTheBottomUnchecked)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, {topPad});
    addLayer(PcbSourceSide::Bottom, {bottomPad});
    PcbFace &face = manager->projectData().pcbProject.bottomFace;
    face.alignmentState = PcbAlignmentState::Confirmed;
    face.alignmentMessage = QStringLiteral("aligned");

    alignment()->beginTopObjectsMove();
    alignment()->finishTopObjectsMove();
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::Confirmed);

    manager->setProjectModified(false);
    alignment()->beginTopObjectsMove();
    topPad->updateMatrixWorld();
    topPad->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 0.0f, 0.0f)) * topPad->worldMatrix, true);
    alignment()->finishTopObjectsMove();
    EXPECT_EQ(face.alignmentState, PcbAlignmentState::NotChecked);
    EXPECT_TRUE(face.alignmentMessage.isEmpty());
    EXPECT_TRUE(manager->isProjectModified());
}

// A layer that lists a group and a mesh inside it moves each once.
TEST_F(PcbWorkflow, ABottomMoveTakesNestedMeshesOnce)
{
    Mesh *outer = addBox({0, 0, 0}, {10, 6, 1});
    Mesh *inner = addBox({2, 2, 0}, {2, 2, 1});
    outer->add(inner);
    inner->updateMatrixWorld();
    inner->updateBoundingBox();
    addLayer(PcbSourceSide::Bottom, {outer, inner});
    const glm::vec3 outerWas = outer->worldBoundingBox().center();
    const glm::vec3 innerWas = inner->worldBoundingBox().center();
    EXPECT_EQ(alignment()->applyBottomSideTranslation(
                  glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, -3.0f, 0.0f))),
              1);
    for (const auto &[mesh, was] : {std::pair{outer, outerWas}, std::pair{inner, innerWas}}) {
        const glm::vec3 moved = mesh->worldBoundingBox().center() - was;
        EXPECT_NEAR(moved.x, 5.0f, 1e-4f);
        EXPECT_NEAR(moved.y, -3.0f, 1e-4f);
    }
}

} // namespace
} // namespace controllertest
