// A real board into a board project in the real window, from a zip of its files as the user
// gets them from a board maker (gerbv's Protel example set, zipped by the test). Slow on a
// software GL: the board's tens of thousands of outlines are drawn, saved and read back. Every
// layer on its side with its kind, each drawn as gerbv (the Debian-packaged viewer) draws the same
// file, and the project saved, the program started again and the project reopened with
// nothing changed and nothing to save. Then the mapped board put on its two sides and its pages
// opened again after reopening. Pictures in English and Simplified Chinese go beside this
// program (or FENRIK_SCREENSHOT_DIR).

#include "../../workarea/WorkAreaViewProbe.h"
#include "ModelBoardRoadSupport.h"
#include "WindowTestSupport.h"

#include <i18n/Translator.h>
#include <library/DatabaseControl.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <schemeui/SchemeSetUpPage.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/WidgetResources.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBOutlineFilter.h>
#include <workarea/board/PCBRegistrationPinMeshes.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBWorkflowController.h>

#include <support/GerbvRaster.h>
#include <support/ZipBuilder.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

using namespace fenrik::test;

namespace {

const char *const kBoardFolder = "/usr/share/doc/gerbv/examples/protel-pnp/";

struct BoardFile
{
    const char *name;
    PcbSourceSide side;
    PcbLayerType type;
    // Drawn filled as gerbv draws it (the board outline is a line drawing, not an area).
    bool compared;
};

const BoardFile kBoard[] = {
    {"SE_SG_IF_V2.GTL", PcbSourceSide::Top, PcbLayerType::Copper, true},
    {"SE_SG_IF_V2.GBL", PcbSourceSide::Bottom, PcbLayerType::Copper, true},
    {"SE_SG_IF_V2.GM1", PcbSourceSide::SharedMechanical, PcbLayerType::Outline, false},
};

struct BoardLanguage
{
    int language;
    const char *suffix;
};
const BoardLanguage kLanguages[] = {{0, ""}, {1, "_zh_CN"}};

void PrintTo(const BoardLanguage &language, std::ostream *out)
{
    *out << (language.language == 1 ? "zh_CN" : "English");
}

// The document as saved, without the reference states: a loaded reference is never Valid
// until the scene has been checked against it again.
QJsonObject comparable(QJsonValue value)
{
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("referenceState"))
            continue;
        if (it->isObject()) {
            out.insert(it.key(), comparable(*it));
        } else if (it->isArray()) {
            QJsonArray items;
            for (const QJsonValue &item : it->toArray())
                items.append(item.isObject() ? QJsonValue(comparable(item)) : item);
            out.insert(it.key(), items);
        } else {
            out.insert(it.key(), *it);
        }
    }
    return out;
}

class BoardImport : public WindowTest, public ::testing::WithParamInterface<BoardLanguage>
{
protected:
    void SetUp() override
    {
        translator.setLanguage(GetParam().language);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        WindowTest::SetUp();
        DatabaseControl(QStringLiteral("MainWidgetUI")).createOfficialTables();
        showWindow();
    }

    void TearDown() override
    {
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
        translator.setLanguage(0);
    }

    void showWindow()
    {
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1280, 900);
        window->show();
    }

    bool takeArea()
    {
        area = window->findChild<CutterPathDesignArea *>();
        if (!area)
            return false;
        view = area->view();
        view->windowActive = [] { return false; };
        view->grabFramebuffer();
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        return view->app() != nullptr;
    }

    void shoot(const char *name)
    {
        grabRoadWindow(window, view,
                       QLatin1String(name) + QLatin1String(GetParam().suffix) +
                           QStringLiteral(".png"));
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    // The board maker's zip, with a folder inside as such zips have, imported into a new board
    // project through the import action.
    // `beforeImport` runs on the new project before its files come in.
    void importBoard(const std::function<void()> &beforeImport = {})
    {
        std::vector<ZipMember> members;
        for (const BoardFile &file : kBoard) {
            QFile in(QLatin1String(kBoardFolder) + QLatin1String(file.name));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            ZipMember member;
            member.name = QByteArray("gerbers/") + file.name;
            member.data = in.readAll();
            member.deflate = true;
            members.push_back(member);
        }
        const QString zip = files.filePath(QStringLiteral("board.zip"));
        ASSERT_TRUE(writeZip(zip, members));

        window->on_actionNew_triggered();
        auto *selector = window->findChild<ModeSelectorWidget *>();
        ASSERT_NE(selector, nullptr);
        emit selector->sigModeSelector(ModePCB);
        selector->hide();
        ASSERT_TRUE(takeArea());
        if (beforeImport)
            beforeImport();
        ModalDriver driver({zip});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        ASSERT_TRUE(waitUntil([this] { return !area->isImporting(); }, 240000));
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
    }

    // Saved, the program quit and started again, the project reopened.
    void saveAndReopen()
    {
        const QString saved = files.filePath(QStringLiteral("board.fks"));
        {
            ModalDriver driver({files.filePath(QStringLiteral("board"))});
            window->on_actionSaveAs_triggered();
        }
        ASSERT_TRUE(QFile::exists(saved));
        EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
        // The user quits and says Yes: a window merely deleted left the crash marker, and on
        // a loaded machine the autosave had run meanwhile, so the new start offered to
        // restore it.
        {
            ModalDriver quitting({QCoreApplication::translate("MyMessageBox", "Yes")});
            EXPECT_EQ(runInApplicationLoop([this] { window->close(); }), kStepReturned);
            EXPECT_EQ(quitting.seen.size(), 1) << quitting.seen.join('\n').toStdString();
        }
        ProjectManager::instance()->setSceneStore(nullptr);
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        area = nullptr;
        view = nullptr;
        resetManager();
        window = new MainWindow(*ProjectManager::instance(), nullptr);
        DesignAreaController::instance()->resetScene();
        {
            ModalDriver starting;
            showWindow();
            window->openProject(saved);
            ASSERT_TRUE(waitUntil([this] { return !window->isOpeningProject(); }, 240000));
            EXPECT_TRUE(starting.seen.isEmpty()) << starting.seen.join('\n').toStdString();
        }
        ASSERT_TRUE(takeArea());
    }

    // The source's drawing as the view holds it: the line segments of its layer meshes, in
    // the layer's own (file) coordinates, one set per layer mesh.
    std::vector<SegmentSet> drawnSets(const PcbSource &source, RasterWindow *box) const
    {
        std::vector<SegmentSet> sets;
        const ProjectData &project = ProjectManager::instance()->projectData();
        for (const Graphics *graphic : source.primaryReferences(project))
            for (const std::string &id : graphic->getListMeshesUuids()) {
                const Mesh *root = scene()->findMeshRecursive(id);
                if (!root)
                    continue;
                SegmentSet set;
                for (const Mesh *child : root->children) {
                    if (!child->geometry)
                        continue;
                    for (const glm::vec3 &p : child->geometry->position.values) {
                        const glm::vec4 at = child->localMatrix * glm::vec4(p, 1.0f);
                        set.emplace_back(at.x, at.y);
                        box->add(set.back());
                    }
                }
                sets.push_back(std::move(set));
            }
        return sets;
    }

    // What reopening must give back: the document, the layer entries and their meshes.
    QStringList layerSummary() const
    {
        QStringList out;
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        if (!item)
            return out;
        for (const Graphics *graphic : item->getGraphicsList()) {
            int vertices = 0;
            for (const std::string &id : graphic->getListMeshesUuids())
                if (const Mesh *root = scene()->findMeshRecursive(id))
                    for (const Mesh *child : root->children)
                        if (child->geometry)
                            vertices += int(child->geometry->position.values.size());
            out << QStringLiteral("%1 #%2 %3 type %4 shown %5: %6 vertices")
                       .arg(graphic->getName())
                       .arg(graphic->getId())
                       .arg(QString::fromStdString(graphic->getListMeshesUuids().empty()
                                                       ? std::string()
                                                       : graphic->getListMeshesUuids().front()))
                       .arg(graphic->getType())
                       .arg(graphic->getShowState())
                       .arg(vertices);
        }
        return out;
    }

    // The drawn meshes of the layer entries not drawn in their entry's colour, as
    // "entry: r g b" lines: none when every layer looks as its entry says.
    QStringList offColour() const
    {
        QStringList out;
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        if (!item)
            return out;
        for (const Graphics *graphic : item->getGraphicsList()) {
            const QColor want = graphic->getColor();
            for (const std::string &id : graphic->getListMeshesUuids())
                if (Mesh *root = scene()->findMeshRecursive(id))
                    root->traverse([&](Mesh *mesh) {
                        if (!mesh->geometry || !mesh->material)
                            return;
                        const glm::vec3 c = mesh->material->color * 255.0f;
                        const QColor drawn(int(std::lround(c.x)), int(std::lround(c.y)),
                                           int(std::lround(c.z)));
                        if (drawn != want)
                            out << QStringLiteral("%1: %2 %3 %4")
                                       .arg(graphic->getName())
                                       .arg(drawn.red())
                                       .arg(drawn.green())
                                       .arg(drawn.blue());
                    });
        }
        out.removeDuplicates();
        return out;
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    CutterPathDesignArea *area = nullptr;
    MainWidget *view = nullptr;
    QStringList warnings;
};

TEST_P(BoardImport, AZippedBoardIsDrawnAsGerbvDrawsItAndReopensUnchanged)
{
    for (const BoardFile &file : kBoard)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(file.name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    const bool withGerbv = !QStandardPaths::findExecutable(QStringLiteral("gerbv")).isEmpty();

    importBoard();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    shoot("board_import_zip");

    const ProjectData &project = ProjectManager::instance()->projectData();
    const QList<PcbSource> &sources = project.pcbProject.sources;
    ASSERT_EQ(sources.size(), int(std::size(kBoard)));
    EXPECT_EQ(project.pcbProject.boardMode, PcbBoardMode::DoubleSided);
    for (std::size_t k = 0; k < std::size(kBoard); ++k) {
        const BoardFile &file = kBoard[k];
        const PcbSource &source = sources[int(k)];
        SCOPED_TRACE(file.name);
        EXPECT_EQ(source.displayName, QStringLiteral("gerbers/") + QLatin1String(file.name));
        EXPECT_EQ(source.sourceSide, file.side);
        EXPECT_EQ(source.layerType, file.type);
        EXPECT_EQ(source.parserState.status, PcbParserStatus::Ready);
        EXPECT_TRUE(source.objectReference.isValid());
        if (!file.compared || !withGerbv)
            continue;
        RasterWindow box;
        const std::vector<SegmentSet> sets = drawnSets(source, &box);
        ASSERT_FALSE(box.empty());
        const RasterWindow frame = box.grown(1.0);
        QString error;
        const std::optional<QImage> picture = gerbvPicture(
            QLatin1String(kBoardFolder) + QLatin1String(file.name), frame, 1000, &error);
        ASSERT_TRUE(picture) << error.toStdString();
        const RasterDifference same = compareWithPicture(*picture, sets, frame);
        EXPECT_GT(same.theirs, same.pixels / 200);
        EXPECT_LT(same.fraction(), 0.01)
            << same.differing << " of " << same.pixels << " pixels differ from gerbv's drawing";
        // The comparison sees a layer a quarter millimetre off.
        EXPECT_GT(compareWithPicture(*picture, sets, frame, 0.0, 0.25).fraction(), 0.01);
    }
    if (!withGerbv)
        ADD_FAILURE() << "gerbv is not installed: the layers were not held against its drawing";

    // Saved, the program quit and started again, the project reopened.
    const QJsonObject before = comparable(project.pcbProject.toJson());
    const QStringList layersBefore = layerSummary();
    ASSERT_FALSE(layersBefore.isEmpty());
    EXPECT_EQ(offColour().join('\n').toStdString(), "");
    saveAndReopen();
    if (HasFatalFailure())
        return;
    const ProjectData &reopened = ProjectManager::instance()->projectData();
    EXPECT_EQ(QJsonDocument(comparable(reopened.pcbProject.toJson())).toJson().toStdString(),
              QJsonDocument(before).toJson().toStdString());
    EXPECT_EQ(layerSummary(), layersBefore);
    EXPECT_EQ(offColour().join('\n').toStdString(), "") << "a reopened layer not in its colour";
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    shoot("board_import_reopened");
}

// The mapped board put on its sides by the mapping page's Next: the Bottom copper under the
// Bottom coordinate and mirrored once, the outline kept on Top with a Bottom copy; then saved,
// reopened on the page it was left on and its pages opened again without anything to save.
TEST_P(BoardImport, AMappedBoardStandsOnBothSidesAndItsPagesReopenUnmodified)
{
    for (const BoardFile &file : kBoard)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(file.name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    QStringList told;
    SectionModals::message() = [&told](SectionModals::Kind, QWidget *, const QString &title,
                                       const QString &text) { told << title + ": " + text; };
    // The pages as the program draws them, with its style sheet.
    qApp->setStyleSheet(programStyleSheet());
    importBoard();
    if (HasFatalFailure())
        return;
    PCBWorkflowController *workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    // By reference: the window and its workflow are made anew on reopening.
    const auto pageNow = [&workflow] {
        QWidget *page = workflow->schemePage(workflow->indexOfPage("layer_mapping"));
        auto *stack = page ? qobject_cast<QStackedWidget *>(page->parentWidget()) : nullptr;
        return stack ? workflow->pageId(workflow->schemeIndexOf(stack->currentWidget()))
                     : QString();
    };
    const auto next = [&workflow, &pageNow] {
        QWidget *page = workflow->schemePage(workflow->indexOfPage(pageNow()));
        const char *name = isPCBAlignmentPage(page) ? "btnAlignmentNext" : "btnPcbPageNext";
        if (QPushButton *button = page ? page->findChild<QPushButton *>(name) : nullptr)
            button->click();
        QCoreApplication::processEvents();
    };
    // The set-up page's Next leads on to the board's own pages.
    ASSERT_NE(SchemeSetUpPage::existing(area), nullptr);
    auto *setUpNext = SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext");
    ASSERT_NE(setUpNext, nullptr);
    setUpNext->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(pageNow(), "layer_mapping");
    shoot("board_mapping");
    next();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    ASSERT_EQ(pageNow(), "alignment_top");

    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbProjectState &board = project.pcbProject;
    ASSERT_TRUE(project.designItems.count(1) && project.designItems.at(1));
    AxisNodeMesh *topNode = scene()->findAxisNodeMesh(project.designItems.at(0)->getUuid());
    AxisNodeMesh *bottomNode = scene()->findAxisNodeMesh(project.designItems.at(1)->getUuid());
    ASSERT_TRUE(topNode && bottomNode);
    EXPECT_TRUE(board.bottomFace.manualMirrorApplied);
    const auto nodeOf = [](const std::string &id, Scene *in) {
        Mesh *mesh = in->findMeshRecursive(id);
        for (Mesh *up = mesh ? mesh->parent : nullptr; up; up = up->parent)
            if (dynamic_cast<AxisNodeMesh *>(up))
                return up;
        return static_cast<Mesh *>(nullptr);
    };
    for (const PcbSource &source : board.sources) {
        SCOPED_TRACE(source.displayName.toStdString());
        ASSERT_FALSE(source.objectReference.meshUuids.isEmpty());
        Mesh *at = nodeOf(source.objectReference.meshUuids.first().toStdString(), scene());
        EXPECT_EQ(at, source.sourceSide == PcbSourceSide::Bottom ? bottomNode : topNode);
        if (source.layerType == PcbLayerType::Outline) {
            ASSERT_EQ(source.sharedBottomObjectReference.meshUuids.size(),
                      source.objectReference.meshUuids.size());
            EXPECT_EQ(
                nodeOf(source.sharedBottomObjectReference.meshUuids.first().toStdString(), scene()),
                bottomNode);
        }
    }
    shoot("board_placed_top");
    // The registration pins, laid out on the stock, each drilled through a hidden circle its
    // reference names; placed by dragging the left one with the gizmo of the Move tool, the
    // right one following mirrored: where they stand is written to the project.
    ASSERT_EQ(board.registrationPins.positions.size(), 2);
    const PcbRegistrationPinPosition leftPin = board.registrationPins.positions.value(0);
    Mesh *drilled =
        scene()->findMeshRecursive(leftPin.geometryReference.meshUuids.value(0).toStdString());
    ASSERT_NE(drilled, nullptr);
    EXPECT_FALSE(drilled->visible);
    EXPECT_NEAR(drilled->worldBoundingBox().center().x, leftPin.x, 1e-3);
    auto *topPage = qobject_cast<PCBAlignmentWidget *>(
        workflow->schemePage(workflow->indexOfPage("alignment_top")));
    ASSERT_NE(topPage, nullptr);
    auto *placePins = topPage->findChild<QPushButton *>("btnPickRegistrationPinPosition");
    ASSERT_NE(placePins, nullptr);
    QApplication::setActiveWindow(window);
    QTest::mouseClick(placePins, Qt::LeftButton);
    ASSERT_TRUE(workflow->alignmentController()->isRegistrationPinPlacementActive());
    Mesh *handlePin = pcbpins::previewPin(scene(), 0);
    ASSERT_NE(handlePin, nullptr);
    ASSERT_TRUE(waitUntil(
        [this, handlePin] { return scene()->selection == std::vector<Mesh *>{handlePin}; }, 10000))
        << "the Move tool takes the left pin";
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    view->grabFramebuffer();
    const QPoint grip = gizmoHandlePixel(*view->app(), view->width(), view->height());
    ASSERT_GE(grip.x(), 0) << "no gizmo handle on the pin";
    const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        view->grabFramebuffer();
    };
    send(QEvent::MouseMove, grip, Qt::NoButton);
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        send(QEvent::MouseMove, grip + QPoint(8 * i, -6 * i), Qt::LeftButton);
    shoot("board_pins_placed");
    send(QEvent::MouseButtonRelease, grip + QPoint(48, -36), Qt::NoButton);
    // While the pin is held the page reads its insets out from the stock's edges.
    auto *insetX = topPage->findChild<UnitDoubleSpinBox *>("doubleSpinBoxOffsetX");
    auto *insetY = topPage->findChild<UnitDoubleSpinBox *>("doubleSpinBoxOffsetY");
    ASSERT_TRUE(insetX && insetY);
    const glm::vec3 held = handlePin->worldBoundingBox().center();
    EXPECT_GT(glm::length(glm::vec2(held) - glm::vec2(float(leftPin.x), float(leftPin.y))), 1.0f)
        << "the drag moved the pin";
    const StockInfo &stock = project.stStockInfo;
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::abs(insetX->value() - (held.x + stock.length / 2.0)) < 0.01 &&
                   std::abs(insetY->value() - (held.y + stock.width / 2.0)) < 0.01;
        },
        10000))
        << "the page did not follow the drag: " << insetX->value() << ", " << insetY->value();
    EXPECT_EQ(board.registrationPins.positions.value(0).x, leftPin.x) << "a read-out only";
    shoot("board_pins_dragged");
    // Finished from the page: both pins are written to the project.
    QTest::mouseClick(placePins, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(workflow->alignmentController()->isRegistrationPinPlacementActive());
    EXPECT_TRUE(scene()->selection.empty()) << "the pin let go";
    EXPECT_TRUE(view->app()->gizmoController->targets.empty()) << "no gizmo left on the pin";
    EXPECT_FALSE(handlePin->pickable);
    ASSERT_EQ(board.registrationPins.positions.size(), 2);
    const glm::vec3 dropped = handlePin->worldBoundingBox().center();
    EXPECT_GT(std::hypot(board.registrationPins.positions[0].x - leftPin.x,
                         board.registrationPins.positions[0].y - leftPin.y),
              1.0)
        << "the drag moved the pin";
    EXPECT_NEAR(board.registrationPins.positions[0].x, dropped.x, 1e-3);
    EXPECT_NEAR(board.registrationPins.positions[0].y, dropped.y, 1e-3);
    // The right pin followed the dragged one, mirrored about the stock's middle.
    EXPECT_NEAR(board.registrationPins.positions[1].x, -board.registrationPins.positions[0].x,
                1e-3);
    EXPECT_NEAR(board.registrationPins.positions[1].y, board.registrationPins.positions[0].y, 1e-9);
    // Drilled where the pin now stands.
    Mesh *drilledNow = scene()->findMeshRecursive(
        board.registrationPins.positions[0].geometryReference.meshUuids.value(0).toStdString());
    ASSERT_NE(drilledNow, nullptr);
    EXPECT_NEAR(drilledNow->worldBoundingBox().center().x, board.registrationPins.positions[0].x,
                1e-3);
    shoot("board_pins_dropped");
    const double movedPinX = board.registrationPins.positions[0].x;
    // The Bottom side knocked off the Top one, as a stray move would: entering its page lines
    // it up again by the board's outline.
    const auto outlineCentre = [this](int side) {
        for (const PcbOutlineContour &c :
             sideOutlineContours(*ProjectManager::instance(), side, scene()))
            if (c.maxX - c.minX > 50.0 && c.maxY - c.minY > 50.0)
                return glm::dvec2((c.minX + c.maxX) / 2.0, (c.minY + c.maxY) / 2.0);
        return glm::dvec2(std::nan(""));
    };
    const glm::dvec2 topCentre = outlineCentre(1);
    ASSERT_TRUE(std::isfinite(topCentre.x));
    ASSERT_GE(workflow->alignmentController()->applyBottomSideTranslation(
                  glm::translate(glm::mat4(1.0f), glm::vec3(7.3f, -4.1f, 0.0f))),
              1);
    next();
    ASSERT_EQ(pageNow(), "alignment_bottom");
    EXPECT_EQ(board.bottomFace.alignmentState, PcbAlignmentState::Aligned)
        << board.bottomFace.alignmentMessage.toStdString();
    const glm::dvec2 bottomCentre = outlineCentre(2);
    EXPECT_NEAR(bottomCentre.x, topCentre.x, 0.05);
    EXPECT_NEAR(bottomCentre.y, topCentre.y, 0.05);
    ASSERT_EQ(board.bottomFace.manualCorrectionTransform.matrix.size(), 16);
    EXPECT_NEAR(board.bottomFace.manualCorrectionTransform.matrix[12], -7.3, 0.05);
    EXPECT_NEAR(board.bottomFace.manualCorrectionTransform.matrix[13], 4.1, 0.05);
    EXPECT_EQ(scene()->currentAxisNode(), bottomNode) << "the Bottom page works in its coordinate";
    // Looking up at the turned-over board, so the view cube shows its Bottom face.
    const Camera &camera = *view->app()->camera;
    EXPECT_LT(camera.eye.z, camera.target.z) << "the Bottom page looks at the board's Bottom";
    shoot("board_placed_bottom");

    // Saved on the Bottom page, the board reopens there with nothing changed and nothing to
    // save.
    const QJsonObject before = comparable(board.toJson());
    ASSERT_EQ(before.value(QStringLiteral("currentWizardPageId")).toString(), "alignment_bottom");
    saveAndReopen();
    if (HasFatalFailure())
        return;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    EXPECT_EQ(pageNow(), "alignment_bottom") << "the page it was left on";
    // The page's tools as before saving: only moving, mirroring and undoing on the Bottom page.
    const auto menuEnabled = [this](const char *name) {
        auto *button = window->findChild<QAbstractButton *>(QLatin1String(name));
        return button && button->isEnabled();
    };
    EXPECT_TRUE(menuEnabled("MenuBtn_Mirror"));
    EXPECT_TRUE(menuEnabled("MenuBtn_Move"));
    EXPECT_FALSE(menuEnabled("MenuBtn_Add"));
    EXPECT_FALSE(menuEnabled("MenuBtn_Rotation"));
    EXPECT_LT(view->app()->camera->eye.z, view->app()->camera->target.z)
        << "the reopened Bottom page looks at the board's Bottom";
    // The placement came back as it was saved.
    const ProjectData &again = ProjectManager::instance()->projectData();
    ASSERT_TRUE(again.designItems.count(1) && again.designItems.at(1));
    EXPECT_TRUE(again.pcbProject.bottomFace.manualMirrorApplied);
    EXPECT_EQ(again.pcbProject.bottomFace.alignmentState, PcbAlignmentState::Aligned);
    ASSERT_EQ(again.pcbProject.registrationPins.positions.size(), 2);
    EXPECT_NEAR(again.pcbProject.registrationPins.positions[0].x, movedPinX, 1e-3);
    // Each pin is drilled through its circle again, under the id the project saved.
    for (const PcbRegistrationPinPosition &pin : again.pcbProject.registrationPins.positions) {
        const Mesh *circle =
            scene()->findMeshRecursive(pin.geometryReference.meshUuids.value(0).toStdString());
        ASSERT_NE(circle, nullptr) << pin.pointId.toStdString();
        EXPECT_NEAR(const_cast<Mesh *>(circle)->worldBoundingBox().center().x, pin.x, 1e-3);
        EXPECT_EQ(pin.geometryReference.referenceState, PcbReferenceState::Valid);
    }
    EXPECT_EQ(QJsonDocument(comparable(again.pcbProject.toJson())).toJson().toStdString(),
              QJsonDocument(before).toJson().toStdString());
    shoot("board_placed_reopened");
    // Back to the first step and through the pages again: nothing changes, nothing to save.
    workflow->showSchemePage(workflow->indexOfPage("layer_mapping"));
    QCoreApplication::processEvents();
    ASSERT_EQ(pageNow(), "layer_mapping");
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    EXPECT_TRUE(menuEnabled("MenuBtn_Add")) << "the mapping page gives the tools back";
    for (const char *want : {"alignment_top", "alignment_bottom"}) {
        next();
        EXPECT_EQ(pageNow(), want);
        EXPECT_FALSE(ProjectManager::instance()->isProjectModified()) << want;
    }
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(
        QJsonDocument(comparable(ProjectManager::instance()->projectData().pcbProject.toJson()))
            .toJson()
            .toStdString(),
        QJsonDocument(before).toJson().toStdString());

    // On through the strategy pages, which make the board's strategies; saved there, the board
    // reopens and goes through them again with nothing changed and nothing to save.
    QStringList strategyPages = {"strategy_top", "strategy_bottom"};
    if (workflow->hasDrillSource())
        strategyPages << "strategy_drill";
    for (const QString &want : strategyPages) {
        next();
        ASSERT_EQ(pageNow(), want);
    }
    shoot("board_strategy_last");
    EXPECT_FALSE(ProjectManager::instance()->projectData().pcbProject.layerStrategies.isEmpty());
    saveAndReopen();
    if (HasFatalFailure())
        return;
    QCoreApplication::processEvents();
    workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    ASSERT_EQ(pageNow(), strategyPages.last());
    const QJsonObject reopened =
        comparable(ProjectManager::instance()->projectData().pcbProject.toJson());
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    for (const QString &want : strategyPages) {
        workflow->showSchemePage(workflow->indexOfPage(want));
        QCoreApplication::processEvents();
        EXPECT_FALSE(ProjectManager::instance()->isProjectModified()) << want.toStdString();
    }
    shoot("board_strategy_reopened");
    EXPECT_EQ(
        QJsonDocument(comparable(ProjectManager::instance()->projectData().pcbProject.toJson()))
            .toJson()
            .toStdString(),
        QJsonDocument(reopened).toJson().toStdString());
    SectionModals::reset();
    qApp->setStyleSheet(QString());
}

// The world points of the layer entries' line meshes (and everything below them).
std::vector<glm::dvec2> linePoints(Scene *scene, const QList<Graphics *> &entries)
{
    std::vector<glm::dvec2> points;
    for (const Graphics *entry : entries)
        for (const std::string &id : entry->getListMeshesUuids())
            if (Mesh *root = scene->findMeshRecursive(id)) {
                root->updateMatrixWorld();
                root->traverse([&points](Mesh *mesh) {
                    if (!mesh->geometry)
                        return;
                    for (const glm::vec3 &p : mesh->geometry->position.values) {
                        const glm::vec4 w = mesh->worldMatrix * glm::vec4(p, 1.0f);
                        points.emplace_back(w.x, w.y);
                    }
                });
            }
    return points;
}

// The middle of the box of the points, worked out here and not by the program's contours.
glm::dvec2 boxCentre(const std::vector<glm::dvec2> &points)
{
    glm::dvec2 lo(std::numeric_limits<double>::max());
    glm::dvec2 hi(-std::numeric_limits<double>::max());
    for (const glm::dvec2 &p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return (lo + hi) * 0.5;
}

// The Bottom page of the real board after its automatic alignment, the Bottom side then
// knocked off by a stray move: the user switches the centre alignment on, clicks the Bottom
// copy of the board outline and then the Top outline in the view. The Bottom side comes back
// onto the Top one (held against the outlines' own extents), the correction is added onto
// the automatic one, and all of it is kept when the project is saved and reopened.
TEST_P(BoardImport, ACentreAlignmentOnARealBoardIsAddedToTheCorrectionAndKeptOnReopening)
{
    for (const BoardFile &file : kBoard)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(file.name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    QStringList told;
    SectionModals::message() = [&told](SectionModals::Kind, QWidget *, const QString &title,
                                       const QString &text) { told << title + ": " + text; };
    qApp->setStyleSheet(programStyleSheet());
    importBoard();
    if (HasFatalFailure())
        return;
    PCBWorkflowController *workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    const auto pageNow = [&workflow] {
        QWidget *page = workflow->schemePage(workflow->indexOfPage("layer_mapping"));
        auto *stack = page ? qobject_cast<QStackedWidget *>(page->parentWidget()) : nullptr;
        return stack ? workflow->pageId(workflow->schemeIndexOf(stack->currentWidget()))
                     : QString();
    };
    const auto next = [&workflow, &pageNow] {
        QWidget *page = workflow->schemePage(workflow->indexOfPage(pageNow()));
        const char *name = isPCBAlignmentPage(page) ? "btnAlignmentNext" : "btnPcbPageNext";
        if (QPushButton *button = page ? page->findChild<QPushButton *>(name) : nullptr)
            button->click();
        QCoreApplication::processEvents();
    };
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(pageNow(), "layer_mapping");
    next();
    ASSERT_EQ(pageNow(), "alignment_top");
    next();
    ASSERT_EQ(pageNow(), "alignment_bottom");
    const ProjectData &project = ProjectManager::instance()->projectData();
    const PcbProjectState &board = project.pcbProject;
    ASSERT_EQ(board.bottomFace.alignmentState, PcbAlignmentState::Aligned)
        << board.bottomFace.alignmentMessage.toStdString();
    const PcbSource *outline = nullptr;
    for (const PcbSource &source : board.sources)
        if (source.layerType == PcbLayerType::Outline)
            outline = &source;
    ASSERT_NE(outline, nullptr);
    const QString outlineId = outline->sourceId;
    const auto sideOutline = [outlineId](int side) {
        const ProjectData &now = ProjectManager::instance()->projectData();
        const PcbSource *source = now.pcbProject.findSource(outlineId);
        return source ? source->referencesForSide(now, side) : QList<Graphics *>();
    };
    // How far the Bottom outline stands off the Top one.
    const auto offset = [this, &sideOutline] {
        return boxCentre(linePoints(scene(), sideOutline(2))) -
               boxCentre(linePoints(scene(), sideOutline(1)));
    };
    EXPECT_LT(glm::length(offset()), 0.05) << "lined up by the automatic alignment";
    const QList<double> automatic = board.bottomFace.manualCorrectionTransform.matrix;
    ASSERT_EQ(automatic.size(), 16);

    ASSERT_GE(workflow->alignmentController()->applyBottomSideTranslation(
                  glm::translate(glm::mat4(1.0f), glm::vec3(2.5f, -1.5f, 0.0f))),
              1);
    // The measure sees the stray move, so it would see a centre alignment that did nothing.
    EXPECT_NEAR(offset().x, 2.5, 0.05);
    EXPECT_NEAR(offset().y, -1.5, 0.05);

    auto *page = qobject_cast<PCBAlignmentWidget *>(
        workflow->schemePage(workflow->indexOfPage("alignment_bottom")));
    ASSERT_NE(page, nullptr);
    auto *centre = page->findChild<QPushButton *>("btnCenterAlignBottom");
    ASSERT_TRUE(centre && centre->isVisible() && centre->isEnabled());
    QApplication::setActiveWindow(window);
    QTest::mouseClick(centre, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(workflow->isCenterAlignmentActive());
    PCBAlignmentController *alignment = workflow->alignmentController();
    ASSERT_EQ(alignment->centerAlignmentStep(), 2);
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    shoot("board_centre_pick_bottom");

    // Clicks on the outline where its box touches it, the middle of each side of the board,
    // as the user aims at the board's edge, until the step takes the pick.
    const auto clickOutline = [this, alignment](const QList<Graphics *> &entries, int step) {
        std::vector<glm::vec3> edges;
        for (const Graphics *entry : entries)
            for (const std::string &id : entry->getListMeshesUuids())
                if (Mesh *root = scene()->findMeshRecursive(id))
                    root->traverse([&edges](Mesh *mesh) {
                        if (!mesh->geometry || !mesh->visible)
                            return;
                        const Box3 b = mesh->worldBoundingBox();
                        const glm::vec3 c = b.center();
                        edges.insert(edges.end(), {{b.min.x, c.y, c.z},
                                                   {b.max.x, c.y, c.z},
                                                   {c.x, b.min.y, c.z},
                                                   {c.x, b.max.y, c.z}});
                    });
        QApplication::setActiveWindow(window);
        for (const glm::vec3 &at : edges) {
            const QPoint pixel = screenPoint(view, at);
            if (!view->rect().adjusted(4, 4, -4, -4).contains(pixel))
                continue;
            QTest::mouseMove(view, pixel);
            view->grabFramebuffer();
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pixel);
            view->grabFramebuffer();
            QCoreApplication::processEvents();
            if (alignment->centerAlignmentStep() != step)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(clickOutline(sideOutline(2), 2)) << "no click on the Bottom outline was taken";
    ASSERT_EQ(alignment->centerAlignmentStep(), 1);
    EXPECT_EQ(page->centerAlignmentPrompt(),
              PCBAlignmentWidget::tr("Select a Top reference object."));
    // The Top copper hides the Top outline's line: the user takes the grey Top layers away and
    // the Top outline stays to be picked.
    auto *showTop = page->findChild<QCheckBox *>("chkSwitchTopReference");
    ASSERT_NE(showTop, nullptr);
    QTest::mouseClick(showTop, Qt::LeftButton);
    ASSERT_FALSE(showTop->isChecked());
    ASSERT_EQ(alignment->centerAlignmentStep(), 1);
    for (const PcbSource &source : board.sources)
        if (source.sourceSide == PcbSourceSide::Top)
            for (const Graphics *g : source.referencesForSide(project, 1))
                for (const std::string &id : g->getListMeshesUuids())
                    if (const Mesh *m = scene()->findMeshRecursive(id))
                        EXPECT_FALSE(m->visible) << source.displayName.toStdString();
    view->grabFramebuffer();
    shoot("board_centre_pick_top");
    ASSERT_TRUE(clickOutline(sideOutline(1), 1)) << "no click on the Top outline was taken";
    EXPECT_FALSE(workflow->isCenterAlignmentActive());
    EXPECT_EQ(board.bottomFace.alignmentState, PcbAlignmentState::Confirmed);
    EXPECT_LT(glm::length(offset()), 0.05) << "the Bottom side back on the Top one: "
                                           << board.bottomFace.alignmentMessage.toStdString();
    const QList<double> corrected = board.bottomFace.manualCorrectionTransform.matrix;
    ASSERT_EQ(corrected.size(), 16);
    // Added onto the automatic correction: it takes the stray move back as well.
    EXPECT_NEAR(corrected[12], automatic[12] - 2.5, 0.05);
    EXPECT_NEAR(corrected[13], automatic[13] + 1.5, 0.05);
    for (int i : {0, 1, 4, 5, 10, 15})
        EXPECT_DOUBLE_EQ(corrected[i], automatic[i]) << i;
    EXPECT_EQ(board.topFace.placementTransform.state, PcbTransformState::Configured);
    EXPECT_FALSE(page->findChild<QLabel *>("labelAutoAlignmentStatus")->isVisible())
        << "a confirmed side asks nothing of the user";
    shoot("board_centre_aligned");

    saveAndReopen();
    if (HasFatalFailure())
        return;
    QCoreApplication::processEvents();
    workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    EXPECT_EQ(pageNow(), "alignment_bottom");
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified())
        << "a confirmed side is not aligned again on reopening";
    const PcbProjectState &again = ProjectManager::instance()->projectData().pcbProject;
    EXPECT_EQ(again.bottomFace.alignmentState, PcbAlignmentState::Confirmed);
    ASSERT_EQ(again.bottomFace.manualCorrectionTransform.matrix.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(again.bottomFace.manualCorrectionTransform.matrix[i], corrected[i], 1e-9) << i;
    EXPECT_LT(glm::length(offset()), 0.05) << "the reopened Bottom side where it was aligned";
    shoot("board_centre_reopened");
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    SectionModals::reset();
    qApp->setStyleSheet(QString());
}

// The board the user imports lies on the stock, the stock grown to hold it where it was
// smaller: in the scene's world coordinates and on the screen; it stays there once mapped, its
// Bottom side turned over on the same stock, and after reopening.
TEST_P(BoardImport, AnImportedBoardLiesOnAStockThatHoldsIt)
{
    for (const BoardFile &file : kBoard)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(file.name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    // One language's board starts on a round bar a user's earlier defaults left: a board is cut
    // from a flat blank, so the bar gives way to a block that holds the board.
    const bool fromBar = GetParam().language == 1;
    importBoard([this, fromBar] {
        if (!fromBar)
            return;
        StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        stock.StockShape = 0;
        stock.length = 60.0;
        stock.diameter = 30.0;
        area->applyStockToScene();
    });
    if (HasFatalFailure())
        return;
    EXPECT_EQ(ProjectManager::instance()->projectData().stStockInfo.StockShape, 1)
        << "the board's stock is a block";
    // What hangs under the Bottom coordinate once mapped: the Bottom copper and the outline's
    // Bottom copy, the board as it lies turned over.
    const auto bottomBox = [this] {
        const ProjectData &project = ProjectManager::instance()->projectData();
        Box3 box = Box3::makeEmpty();
        const auto item = project.designItems.find(1);
        if (item == project.designItems.end() || !item->second)
            return box;
        for (const Graphics *graphic : item->second->getGraphicsList())
            for (const std::string &id : graphic->getListMeshesUuids())
                if (Mesh *mesh = scene()->findMeshRecursive(id)) {
                    const Box3 each = mesh->worldBoundingBox();
                    if (box.isEmpty())
                        box = each;
                    else if (!each.isEmpty())
                        box.unionWith(each);
                }
        return box;
    };
    // The outline as the Top side holds it, or its Bottom copy.
    const auto outlineBox = [this](bool copy) {
        const ProjectData &project = ProjectManager::instance()->projectData();
        Box3 box = Box3::makeEmpty();
        for (const PcbSource &source : project.pcbProject.sources)
            if (source.layerType == PcbLayerType::Outline)
                for (const QString &id : copy ? source.sharedBottomObjectReference.meshUuids
                                              : source.objectReference.meshUuids)
                    if (Mesh *mesh = scene()->findMeshRecursive(id.toStdString())) {
                        const Box3 each = mesh->worldBoundingBox();
                        if (box.isEmpty())
                            box = each;
                        else if (!each.isEmpty())
                            box.unionWith(each);
                    }
        return box;
    };
    // The Top side's layers, or every layer (before they are put on their sides).
    const auto boardBox = [this](bool topOnly) {
        const ProjectData &project = ProjectManager::instance()->projectData();
        Box3 box = Box3::makeEmpty();
        for (const PcbSource &source : project.pcbProject.sources)
            if (!topOnly || source.executionSide == PcbSide::Top)
                for (const QString &id : source.objectReference.meshUuids)
                    if (Mesh *mesh = scene()->findMeshRecursive(id.toStdString())) {
                        const Box3 each = mesh->worldBoundingBox();
                        if (box.isEmpty())
                            box = each;
                        else if (!each.isEmpty())
                            box.unionWith(each);
                    }
        return box;
    };
    // Each side's machining coordinate stands on the stock's corner its origin code names: the
    // Top on the front-left top corner, the Bottom, the board turned over, on the front-right
    // bottom one; so a program's zero is where the user sets up the machine.
    const auto expectNodesOnCorners = [this](const char *when) {
        SCOPED_TRACE(when);
        const ProjectData &project = ProjectManager::instance()->projectData();
        Mesh *grid = scene()->findMesh("grid");
        ASSERT_NE(grid, nullptr);
        const Box3 on = grid->worldBoundingBox();
        const struct
        {
            int key;
            int code;
            glm::vec3 corner;
        } sides[] = {{0, 0, {on.min.x, on.min.y, on.max.z}},
                     {1, 5, {on.max.x, on.min.y, on.min.z}}};
        for (const auto &side : sides) {
            const auto item = project.designItems.find(side.key);
            ASSERT_TRUE(item != project.designItems.end() && item->second) << side.key;
            EXPECT_EQ(item->second->getOriginPoint(), side.code) << side.key;
            AxisNodeMesh *node = scene()->findAxisNodeMesh(item->second->getUuid());
            ASSERT_NE(node, nullptr) << side.key;
            node->updateMatrixWorld();
            const glm::vec3 at = glm::vec3(node->worldMatrix[3]);
            EXPECT_LT(glm::length(at - side.corner), 1e-3f)
                << side.key << ": " << at.x << ", " << at.y << ", " << at.z << " against "
                << side.corner.x << ", " << side.corner.y << ", " << side.corner.z;
        }
    };
    const auto expectOnStock = [this](const Box3 &board, const char *when) {
        SCOPED_TRACE(when);
        ASSERT_FALSE(board.isEmpty());
        const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        EXPECT_GE(stock.length, double(board.size().x));
        EXPECT_GE(stock.width, double(board.size().y));
        Mesh *grid = scene()->findMesh("grid");
        ASSERT_NE(grid, nullptr);
        const Box3 on = grid->worldBoundingBox();
        EXPECT_NEAR(on.size().x, stock.length, 0.01);
        EXPECT_NEAR(on.size().y, stock.width, 0.01);
        EXPECT_GE(board.min.x, on.min.x - 0.001f);
        EXPECT_LE(board.max.x, on.max.x + 0.001f);
        EXPECT_GE(board.min.y, on.min.y - 0.001f);
        EXPECT_LE(board.max.y, on.max.y + 0.001f);
        // On the screen: the board's corners are drawn inside the stock's.
        const QRect stockPixels = QRect(screenPoint(view, {on.min.x, on.min.y, on.max.z}),
                                        screenPoint(view, {on.max.x, on.max.y, on.max.z}))
                                      .normalized()
                                      .adjusted(-1, -1, 1, 1);
        EXPECT_TRUE(QRect(QPoint(0, 0), view->size()).contains(stockPixels.center()));
        for (const glm::vec3 &corner : {glm::vec3(board.min.x, board.min.y, on.max.z),
                                        glm::vec3(board.max.x, board.min.y, on.max.z),
                                        glm::vec3(board.min.x, board.max.y, on.max.z),
                                        glm::vec3(board.max.x, board.max.y, on.max.z)})
            EXPECT_TRUE(stockPixels.contains(screenPoint(view, corner)))
                << corner.x << ", " << corner.y << " outside the stock's pixels";
    };
    // The files keep their drawing: the layers moved together, in register.
    const Box3 imported = boardBox(false);
    expectOnStock(imported, "imported");
    const PcbTransform &placement =
        ProjectManager::instance()->projectData().pcbProject.topFace.placementTransform;
    EXPECT_EQ(placement.state, PcbTransformState::Configured) << "the board stood off the stock";
    shoot("board_on_stock");

    // A file read later comes in register with the moved board: its layer takes the same
    // shift as the copper of the same board.
    const auto layerShift = [this](const QString &name) {
        const ProjectData &project = ProjectManager::instance()->projectData();
        for (const PcbSource &source : project.pcbProject.sources)
            if (source.displayName.endsWith(name) && !source.objectReference.meshUuids.isEmpty())
                if (Mesh *mesh = scene()->findMeshRecursive(
                        source.objectReference.meshUuids.first().toStdString())) {
                    mesh->updateMatrixWorld();
                    return std::optional<glm::vec3>(glm::vec3(mesh->worldMatrix[3]));
                }
        return std::optional<glm::vec3>();
    };
    ASSERT_TRUE(
        area->importPcbFiles({QLatin1String(kBoardFolder) + QStringLiteral("SE_SG_IF_V2.GTS")}));
    const std::optional<glm::vec3> copper = layerShift(QStringLiteral("SE_SG_IF_V2.GTL"));
    const std::optional<glm::vec3> mask = layerShift(QStringLiteral("SE_SG_IF_V2.GTS"));
    ASSERT_TRUE(copper && mask);
    EXPECT_GT(glm::length(*copper), 1.0f) << "the board was not moved";
    EXPECT_LT(glm::length(*mask - *copper), 1e-4f)
        << "mask " << mask->x << ", " << mask->y << " copper " << copper->x << ", " << copper->y;
    expectOnStock(boardBox(false), "with a file read later");

    // Mapped onto its sides and reopened, the Top side stays on the stock.
    PCBWorkflowController *workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    SchemeSetUpPage::existing(area)->findChild<QPushButton *>("btnSetUpNext")->click();
    QCoreApplication::processEvents();
    QWidget *mapping = workflow->schemePage(workflow->indexOfPage("layer_mapping"));
    ASSERT_NE(mapping, nullptr);
    mapping->findChild<QPushButton *>("btnPcbPageNext")->click();
    QCoreApplication::processEvents();
    const Box3 top = boardBox(true);
    expectOnStock(top, "on the Top page");
    // The Bottom side is the same board turned over about the stock's middle (its frame is the
    // Top's turned so): its layers are mirrored about that turn, which lays its outline in the
    // world where the Top outline lies, so the Bottom program holds each cut where the board
    // turned over brings it.
    const auto expectTurnedOver = [&outlineBox](const char *when) {
        SCOPED_TRACE(when);
        const Box3 outline = outlineBox(false), copy = outlineBox(true);
        ASSERT_FALSE(outline.isEmpty());
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_NEAR(copy.min.x, outline.min.x, 1e-3f);
        EXPECT_NEAR(copy.max.x, outline.max.x, 1e-3f);
        EXPECT_NEAR(copy.min.y, outline.min.y, 1e-3f);
        EXPECT_NEAR(copy.max.y, outline.max.y, 1e-3f);
    };
    const Box3 bottom = bottomBox();
    expectOnStock(bottom, "the Bottom side, mapped");
    expectTurnedOver("mapped");
    expectNodesOnCorners("mapped");
    shoot("board_on_stock_top");
    saveAndReopen();
    if (HasFatalFailure())
        return;
    const Box3 reopened = boardBox(true);
    expectOnStock(reopened, "reopened");
    EXPECT_TRUE(reopened.nearlyEqual(top, 1e-4f));
    const Box3 bottomReopened = bottomBox();
    expectOnStock(bottomReopened, "the Bottom side, reopened");
    EXPECT_TRUE(bottomReopened.nearlyEqual(bottom, 1e-4f));
    expectTurnedOver("reopened");
    expectNodesOnCorners("reopened");
    shoot("board_on_stock_reopened");
}

// A layer whose aperture macro works out to sizes past the range the reader takes is imported
// with those primitives left out, and the box the user gets names the D code, the macro and how
// many were left out, in the user's language.
TEST_P(BoardImport, AMacroLeftPartlyOutIsToldInTheBoxWithItsDCodeAndMacro)
{
    // $1 cubed is 1e12: the first and the third primitive of BIG are past the range.
    const QByteArray layer = "%FSLAX36Y36*%\n%MOMM*%\n"
                             "%AMBIG*1,1,$1x$1x$1,0,0*1,1,0.5,2,0*1,1,0.5,$1x$1x$1,0*%\n"
                             "%ADD10BIG,10000*%\n%ADD11C,1*%\n"
                             "D10*\nX0Y0D03*\nX5000000Y0D03*\nD11*\nX0Y5000000D03*\nM02*\n";
    const QString path = files.filePath(QStringLiteral("macro-F_Cu.gbr"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(layer), layer.size());
    }
    window->on_actionNew_triggered();
    auto *selector = window->findChild<ModeSelectorWidget *>();
    ASSERT_NE(selector, nullptr);
    emit selector->sigModeSelector(ModePCB);
    selector->hide();
    ASSERT_TRUE(takeArea());
    // The box itself, as the user gets it.
    area->showWarning = nullptr;
    // Pictures of each box: the file dialog, then the one that tells.
    ModalDriver driver({path, QString::fromLatin1(ModalDriver::kClose)});
    driver.shotPrefix =
        QStringLiteral("board_import_macro_left_out") + QLatin1String(GetParam().suffix);
    area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
    ASSERT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));

    const bool chinese = GetParam().language == 1;
    const QString title = chinese ? QStringLiteral("PCB 导入") : QStringLiteral("PCB import");
    const QString note =
        chinese ? QStringLiteral("部分光圈宏图元的计算结果超出读取器可接受的数值范围，或不是数字，"
                                 "因此已被舍去，该层缺少它们的形状。舍去：D10（宏 BIG）中 2 "
                                 "个。请对照设计检查该层。")
                : QStringLiteral("Some aperture macro primitives work out to values beyond the "
                                 "range the reader takes, or to no number, so they were left out "
                                 "and the layer lacks their shapes. Left out: 2 of D10 (macro "
                                 "BIG). Check the layer against its design.");
    ASSERT_EQ(driver.seen.size(), 2) << driver.seen.join('\n').toStdString();
    EXPECT_EQ(driver.seen[0], QStringLiteral("file dialog"));
    EXPECT_TRUE(driver.seen[1].startsWith(title + QLatin1Char('|')))
        << driver.seen[1].toStdString();
    // Read as the box shows it, with its markup drawn and not spelled out.
    ASSERT_EQ(driver.readable.size(), 1);
    EXPECT_EQ(driver.readable[0].trimmed().toStdString(),
              (QStringLiteral("macro-F_Cu.gbr: ") + note).toStdString());
    // Imported all the same: the layer is the board's, drawn in the view.
    const PcbProjectState &board = ProjectManager::instance()->projectData().pcbProject;
    EXPECT_EQ(board.sources.size(), 1);
    shoot("board_import_macro_left_out");
}

INSTANTIATE_TEST_SUITE_P(Languages, BoardImport, ::testing::ValuesIn(kLanguages));

} // namespace
