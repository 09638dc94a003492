// The road a new user takes, on the main window with its 3D view on the X screen: a new project,
// a STEP part and a drawing imported, a 2D pocket, a contour and a 2D drilling added from the
// operations list with tools chosen from the tool library, generated and drawn, the program
// exported, the project saved, closed, reopened and exported again to the same program. A long
// generation shows its progress and stops; a generation that fails says why and the project
// keeps its operations. Pictures go beside this program, or to FENRIK_SCREENSHOT_DIR.

#include "ModelBoardRoadSupport.h"
#include "RoadTestSupport.h"
#include "WindowTestSupport.h"

#include "../../workarea/WorkAreaViewProbe.h"

#include <ostream>

#include <QTemporaryDir>

#include <i18n/Translator.h>
#include <libraryui/CutterLibWgt.h>
#include <library/DatabaseControl.h>
#include <library/StarterLibrary.h>
#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/dialogs/VCarvePathWgt.h>
#include <operations/ExportPathsWidget.h>
#include <widgets/ToastNotification.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/StockInfo.h>
#include <project/Tool.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/core/Camera.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/CameraFit.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/ThreadWalls.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>
#include <project/ToolGroup.h>
#include <toolrec/RecommendationReport.h>
#include <toolrec/ToolRecommendationAPI.h>
#include <sections/PathDepthWidget.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/WidgetResources.h>
#include <workarea/DesignAreaController.h>
#include <workarea/PreviewPlaybackBar.h>
#include <workarea/PreviewSimulation.h>
#include <operations/PreviewWidget.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationStockLayer.h>
#include <operations/SimulationView.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <support/TestData.h>

#include <geometry/features/FaceChoice.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QApplication>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QPixmap>
#include <QRadioButton>
#include <QPainter>
#include <QScreen>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QToolButton>
#include <QThread>
#include <QTimer>

#include <glm/geometric.hpp>

#include <algorithm>
#include <functional>
#include <set>

namespace fenrik::test {
namespace {

// A drawing of a part from the Debian package librecad-data.
const char *const kPartDrawing = "/usr/share/librecad/library/misc/t-part.dxf";

// A language the user runs the program in, from its start: the pictures' suffix and the
// starter tools' names as that start installs them.
struct RoadLanguage
{
    int language;
    const char *suffix;
    const char *starterNames;
    const char *flatMill;
    const char *drill;
};

const RoadLanguage kRoadLanguages[] = {
    {0, "", "", "Flat End Mill 3 mm", "Drill 2 mm"},
    {1, "_zh_CN", "zh_CN", "\u5e73\u5e95\u94e3\u5200 3 mm", "\u94bb\u5934 2 mm"},
};

void PrintTo(const RoadLanguage &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix + 1 : "en");
}

class MainWindowRoad : public WindowTest, public ::testing::WithParamInterface<RoadLanguage>
{
protected:
    void SetUp() override
    {
        translator.setLanguage(GetParam().language);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        if (!QFile::exists(QLatin1String(kPartDrawing)))
            GTEST_SKIP() << "librecad-data is not installed";
        // The library as a fresh profile's start-up leaves it: the starter tools.
        dropLibraryConnections();
        WindowTest::SetUp();
        DatabaseControl(QStringLiteral("MainWidgetUI")).createOfficialTables();
        ASSERT_TRUE(StarterLibrary::installBundled(QStringLiteral("MainWidgetUI"),
                                                   QLatin1String(GetParam().starterNames)));
        CutterLibWgt::instance()->reloadGroups();
        window->reloadLibraryLists();

        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1280, 900);
        window->show();
        area = startProject(Mode3DModel);
        ASSERT_NE(area, nullptr);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        view = area->view();
        view->windowActive = [] { return false; };
        view->grabFramebuffer();
        if (!view->app())
            GTEST_SKIP() << "no GL context";
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        area->chooseExportFile = [this](QWidget *, const QString &, const QString &proposed,
                                        const QString &) {
            proposals << proposed;
            return exportTo;
        };
        SectionModals::execDialog() = [this](QDialog *dialog) { return answerDialog(dialog); };
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &,
                                          const QString &text) { warnings << text; };
        SectionModals::question() = [](QWidget *, const QString &, const QString &) {
            return true;
        };
        SectionModals::choice() = [](QWidget *, const QString &, const QString &,
                                     const QStringList &) { return 1; };
    }

    void TearDown() override
    {
        SectionModals::reset();
        if (window && area) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
        translator.setLanguage(0);
        dropLibraryConnections();
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    // The export dialog takes what it checked; the library the first starter tool the test
    // accepts, with its first cutting data.
    int answerDialog(QDialog *dialog)
    {
        // The export dialog starts with the ready toolpaths checked: the user takes them.
        if (qobject_cast<ExportPathsWidget *>(dialog))
            return QDialog::Accepted;
        // The origin dialog: the front-left corner of the top face, and OK.
        if (dialog->objectName() == QLatin1String("SetCoordinateDlg")) {
            dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_leftBottom"))->click();
            grabWindow(QStringLiteral("road_origin%1.png").arg(QLatin1String(GetParam().suffix)),
                       dialog);
            dialog->findChild<QPushButton *>(QStringLiteral("btnOKChange"))->click();
            return QDialog::Accepted;
        }
        if (auto *library = qobject_cast<CutterLibWgt *>(dialog))
            return chooseInLibrary(library, toolWanted, &libraryRows) ? QDialog::Accepted
                                                                       : QDialog::Rejected;
        return QDialog::Rejected;
    }

    void importFile(const QString &file)
    {
        ModalDriver driver({file});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        EXPECT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
    }

    // The drawing's closed outlines (kind 2 line meshes) under the coordinate node.
    std::vector<Mesh *> drawingOutlines() const
    {
        std::vector<Mesh *> found;
        if (AxisNodeMesh *node = scene()->currentAxisNode())
            node->traverse([&found](Mesh *mesh) {
                if (mesh->kind == MeshKind::Shape && mesh->geometry &&
                    mesh->geometry->position.values.size() > 2)
                    found.push_back(mesh);
            });
        return found;
    }

    // The drawing's closed outlines, the widest first.
    std::vector<Mesh *> closedOutlinesWidestFirst() const
    {
        std::vector<Mesh *> closed;
        for (Mesh *outline : drawingOutlines())
            if (outline->isClosedPolyline())
                closed.push_back(outline);
        std::sort(closed.begin(), closed.end(), [](Mesh *a, Mesh *b) {
            return a->worldBoundingBox().size().x > b->worldBoundingBox().size().x;
        });
        return closed;
    }

    // Adds an operation of `type` on the selected objects from the list's Add button and
    // opens its dialog; the dialog, or null.
    BasePathWgt *addOperation(int type, const std::vector<Mesh *> &objects)
    {
        scene()->selection = objects;
        KnifePathControl *list = area->pathControl();
        const int before = list->cards().size();
        list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        // The add dialog stays open over the view until a type is chosen.
        if (AddKnifeTypeDlg *add = area->addPathDialog(); add->isVisible()) {
            if (!addDialogShot) {
                addDialogShot = true;
                grabWindow(
                    QStringLiteral("road_add%1.png").arg(QLatin1String(GetParam().suffix)), add);
            }
            add->typeButton(type)->click();
        }
        scene()->selection.clear();
        if (list->cards().size() != before + 1)
            return nullptr;
        Paths *record = ProjectManager::instance()->currentDesignItem()->getPathList().last();
        KnifePathDragWdg *card = list->findPathCard(record->getId());
        if (!card)
            return nullptr;
        card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
        return area->pathDialog();
    }

    // Two plates drilled alike and joined, imported: every hole wall is two faces, one above the
    // other. The part's face model with its user records, or null.
    Mesh *importStackedHolePlate()
    {
        importFile(testDataPath(QStringLiteral("render/stacked_hole_plate.step")));
        Mesh *part = nullptr;
        scene()->currentAxisNode()->traverse([&part](Mesh *m) {
            if (!part && m->kind == MeshKind::FaceSelectable && m->geometry)
                part = m;
        });
        return part && updateMeshUcsFaces(part, scene()) ? part : nullptr;
    }

    // Adds the first operation, of `type`, from the list's Add button and starts the choice of
    // its objects from its card, in the program's look; its chooser, or null.
    ChooseObjBtnWgt *startFirstChoice(int type)
    {
        KnifePathControl *list = area->pathControl();
        list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        if (!area->addPathDialog()->isVisible())
            return nullptr;
        area->addPathDialog()->typeButton(type)->click();
        if (list->cards().size() != 1)
            return nullptr;
        ChooseObjBtnWgt *chooser = list->cards().first()->chooser();
        // The selection card stands over the window it is chosen in: the window a click is in.
        QApplication::setActiveWindow(window);
        // The program's look, as its start-up gives it, for the pictures.
        qApp->setStyleSheet(programStyleSheet());
        chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
        return chooser;
    }

    // The end depth box of the dialog's depth section, as the user types into it.
    static void setEndDepth(BasePathWgt *dialog, double endDepth)
    {
        auto *end = dialog->depthSection()
                        ? dialog->depthSection()->findChild<UnitDoubleSpinBox *>(
                              QStringLiteral("lineEditEndDepth"))
                        : nullptr;
        ASSERT_NE(end, nullptr);
        end->setValue(endDepth);
    }

    // Chooses the tool from the library through the dialog's tool section, sets the end depth
    // and calculates; the record.
    Paths *generate(BasePathWgt *dialog, const std::function<bool(const QString &)> &tool,
                    double endDepth)
    {
        toolWanted = tool;
        dialog->toolSection()->chooseTool();
        setEndDepth(dialog, endDepth);
        dialog->calculate();
        EXPECT_TRUE(fenrik::test::calculationsEnded());
        return dialog->pathInfo();
    }

    std::size_t previewsInScene(const Paths &record) const
    {
        std::size_t n = 0;
        for (const auto &entry : record.getGcodeMeshUuidMap())
            for (const std::string &id : entry.second)
                if (scene()->findMeshRecursive(id))
                    ++n;
        return n;
    }

    // The window from the X screen (the window-modal progress shows over it), with a dialog of
    // its own drawn in where it stands.
    void grabWindow(const QString &name, QWidget *dialog = nullptr)
    {
        grabRoadWindow(window, view, name, dialog);
    }

    QList<Paths *> operations() const
    {
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        return item ? item->getPathList() : QList<Paths *>();
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    QPointer<CutterPathDesignArea> area;
    MainWidget *view = nullptr;
    std::function<bool(const QString &)> toolWanted = [](const QString &) { return true; };
    QStringList libraryRows;
    QStringList warnings;
    QStringList proposals;
    QString exportTo;
    bool addDialogShot = false;
};

TEST_P(MainWindowRoad, ANewUserMachinesAPartAndGetsTheSameProgramAfterReopening)
{
    // The calculation's progress dialog is window-modal: it comes and goes by itself.
    const OwnModalHandling ownModal;
    importFile(testDataPath(QStringLiteral("render/holed_plate.step")));
    ASSERT_GT(scene()->currentAxisNode()->children.size(), 0u);
    importFile(QLatin1String(kPartDrawing));
    // The work origin goes to the stock's front-left top corner from the list's Origin button;
    // the part and the drawing stay where they lie on the stock.
    const auto corner = [this] { return glm::vec3(scene()->currentAxisNode()->worldMatrix[3]); };
    const Box3 before = drawingOutlines().front()->worldBoundingBox();
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnImgCoordinateEdit"))->click();
    {
        const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        EXPECT_NEAR(corner().x, -stock.length / 2, 1e-3);
        EXPECT_NEAR(corner().y, -stock.width / 2, 1e-3);
        EXPECT_NEAR(corner().z, stock.height / 2, 1e-3);
        const Box3 after = drawingOutlines().front()->worldBoundingBox();
        EXPECT_NEAR(glm::distance(after.min, before.min), 0.0f, 1e-3f);
    }
    const std::vector<Mesh *> outlines = drawingOutlines();
    std::vector<Mesh *> closed;
    for (Mesh *outline : outlines)
        if (outline->isClosedPolyline())
            closed.push_back(outline);
    ASSERT_FALSE(closed.empty());
    ASSERT_LT(closed.size(), outlines.size()) << "the drawing has open lines too";
    // The largest closed outline is the part's; the smallest a detail the drill goes into.
    const auto width = [](Mesh *m) { return m->worldBoundingBox().size().x; };
    std::sort(closed.begin(), closed.end(),
              [&](Mesh *a, Mesh *b) { return width(a) > width(b); });

    const QString flatMill = QString::fromUtf8(GetParam().flatMill);
    const QString drillBit = QString::fromUtf8(GetParam().drill);
    const auto flat = [&](const QString &row) { return row.startsWith(flatMill + '|'); };
    // A pocket of every line of the drawing: its open lines cannot be pocketed and the user is
    // told why; the operation stays, marked failed.
    BasePathWgt *failing = addOperation(PathType::kPocket2D, outlines);
    ASSERT_NE(failing, nullptr);
    Paths *failed = generate(failing, flat, 1.0);
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.front(),
              DesignAreaController::jobResultMessage(PathType::kPocket2D, -2));
    EXPECT_EQ(failed->getPathState(), 2);
    EXPECT_EQ(operations().size(), 1);
    failing->closeDialog();
    // The user deletes it from its card.
    KnifePathDragWdg *failedCard = area->pathControl()->findPathCard(failed->getId());
    ASSERT_NE(failedCard, nullptr);
    failedCard->findChild<QPushButton *>(QStringLiteral("btnImgDelPath"))->click();
    EXPECT_TRUE(operations().isEmpty());
    EXPECT_TRUE(area->pathControl()->cards().isEmpty());
    warnings.clear();

    BasePathWgt *pocket = addOperation(PathType::kPocket2D, {closed.front()});
    ASSERT_NE(pocket, nullptr);
    // The still view showed new toolpaths only when the mouse next passed over it: the end of
    // the calculation draws them.
    ASSERT_TRUE(waitUntil([this] { return !view->frameScheduled(); }, 30000));
    // Looked at when the calculation has ended: the waiting after it draws the frame.
    bool drawnAtTheEnd = false;
    const QMetaObject::Connection ended =
        QObject::connect(area, &CutterPathDesignArea::sigPathCalculated,
                         [&] { drawnAtTheEnd = view->frameScheduled(); });
    Paths *pocketRecord = generate(pocket, flat, 1.0);
    QObject::disconnect(ended);
    EXPECT_TRUE(drawnAtTheEnd);
    pocket->closeDialog();
    BasePathWgt *contour = addOperation(PathType::kContour2D, {closed.front()});
    ASSERT_NE(contour, nullptr);
    Paths *contourRecord = generate(contour, flat, 2.0);
    contour->closeDialog();
    BasePathWgt *drill = addOperation(PathType::kDrill2D, {closed.back()});
    ASSERT_NE(drill, nullptr);
    Paths *drillRecord =
        generate(drill, [&](const QString &row) { return row.startsWith(drillBit + '|'); }, 2.0);
    drill->closeDialog();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString()
                                    << "\nlibrary: " << libraryRows.join('\n').toStdString();
    const QList<Paths *> made{pocketRecord, contourRecord, drillRecord};
    for (Paths *record : made) {
        SCOPED_TRACE(record->getPathName().toStdString());
        EXPECT_EQ(record->getPathState(), 1);
        EXPECT_GT(previewsInScene(*record), 0u);
        EXPECT_FALSE(record->getTools().isEmpty());
        // Its card shows what the dialog set.
        KnifePathDragWdg *card = area->pathControl()->findPathCard(record->getId());
        ASSERT_NE(card, nullptr);
        auto *endDepth = card->findChild<UnitDoubleSpinBox *>(QStringLiteral("dspbEndDepth"));
        ASSERT_NE(endDepth, nullptr);
        EXPECT_DOUBLE_EQ(endDepth->value(), record == pocketRecord ? 1.0 : 2.0);
    }

    grabWindow(QStringLiteral("road_toolpaths%1.png").arg(QLatin1String(GetParam().suffix)));

    // Two operations that cannot be made while three are: a 2D pocket on the STEP part is
    // refused before its job (it needs 2D outlines), and a pocket over the open lines fails in
    // its job. The user reads why each time; the three keep their toolpaths, and the failed
    // ones are deleted again.
    Mesh *part = nullptr;
    scene()->currentAxisNode()->traverse([&part](Mesh *mesh) {
        if (!part && mesh->kind == MeshKind::FaceSelectable)
            part = mesh;
    });
    ASSERT_NE(part, nullptr);
    struct Refusal
    {
        std::vector<Mesh *> objects;
        QString message;
    };
    const Refusal refusals[] = {
        {{part}, CutterPathDesignArea::tr("No 2D vector graphics selected")},
        {outlines, DesignAreaController::jobResultMessage(PathType::kPocket2D, -2)},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.message.toStdString());
        warnings.clear();
        BasePathWgt *dialog = addOperation(PathType::kPocket2D, refusal.objects);
        ASSERT_NE(dialog, nullptr);
        Paths *refused = generate(dialog, flat, 1.0);
        EXPECT_EQ(warnings, QStringList{refusal.message});
        EXPECT_EQ(refused->getPathState(), 2);
        dialog->closeDialog();
        for (Paths *record : made) {
            EXPECT_EQ(record->getPathState(), 1);
            EXPECT_GT(previewsInScene(*record), 0u);
        }
        area->pathControl()
            ->findPathCard(refused->getId())
            ->findChild<QPushButton *>(QStringLiteral("btnImgDelPath"))
            ->click();
        EXPECT_EQ(operations(), made);
    }
    warnings.clear();

    // Export from the list's button (a preview first is declined).
    exportTo = files.filePath(QStringLiteral("first.nc"));
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainExportPath"))->click();
    ASSERT_TRUE(awaitExportJob());
    ASSERT_EQ(proposals.size(), 1);
    const QByteArray first = readAllOf(exportTo);
    ASSERT_FALSE(first.isEmpty()) << warnings.join('\n').toStdString();
    for (const char *word : {"G0", "G1", "T1"})
        EXPECT_TRUE(first.contains(word)) << word;
    // The user is told where the file went: a notice naming it.
    {
        const QString shown = QDir::toNativeSeparators(exportTo);
        ToastNotification *told = nullptr;
        for (ToastNotification *toast : window->findChildren<ToastNotification *>())
            for (QLabel *label : toast->findChildren<QLabel *>())
                if (label->text().contains(shown))
                    told = toast;
        ASSERT_NE(told, nullptr) << "no notice names " << shown.toStdString();
        QDir().mkpath(roadShotDir());
        told->grab().save(roadShotDir() +
                          QStringLiteral("/road_export_notice%1.png")
                              .arg(QLatin1String(GetParam().suffix)));
        told->close();
    }

    // Previewed from the list's button: the design gives way to the milling simulation, whose
    // bar over the view plays it; leaving brings the design back.
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainPrevierPath"))->click();
    ASSERT_TRUE(area->isPreviewActive());
    ASSERT_NE(area->previewPlayback().simulation(), nullptr);
    const auto toolpathsShown = [&] {
        for (const auto &entry : pocketRecord->getGcodeMeshUuidMap())
            for (const std::string &id : entry.second)
                if (Mesh *mesh = scene()->findMeshRecursive(id); mesh && mesh->isVisible())
                    return true;
        return false;
    };
    EXPECT_FALSE(toolpathsShown());
    QWidget *bar = area->previewPlayback().bar();
    ASSERT_TRUE(waitUntil(
        [&] {
            return area->previewPlayback().simulation()->isReady() &&
                   bar->findChild<QWidget *>(QStringLiteral("previewPlaybackWgt"))->isVisible();
        },
        60000))
        << warnings.join('\n').toStdString();
    EXPECT_TRUE(bar->isVisible());
    grabWindow(QStringLiteral("road_preview%1.png").arg(QLatin1String(GetParam().suffix)));
    bar->findChild<QPushButton *>(QStringLiteral("btnPreviewPlayOrStop"))->click();
    EXPECT_TRUE(area->previewPlayback().isPlaying());
    EXPECT_TRUE(waitUntil(
        [&] { return area->previewPlayback().simulation()->progressFraction() > 0.0; }, 60000));
    grabWindow(QStringLiteral("road_preview_playing%1.png").arg(QLatin1String(GetParam().suffix)));
    // Stop in the panel ends the run: the bar offers play again, which mills a fresh stock.
    QPushButton *stop = area->findChild<QPushButton *>(QStringLiteral("btnSimulationStop"));
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_TRUE(waitUntil([&] { return !area->previewPlayback().isPlaying(); }, 10000))
        << "the bar still shows pause after Stop";
    EXPECT_EQ(area->previewPlayback().simulation()->loadState(), PreviewSimulation::Stopped);
    grabWindow(QStringLiteral("road_preview_stopped%1.png").arg(QLatin1String(GetParam().suffix)));
    bar->findChild<QPushButton *>(QStringLiteral("btnPreviewPlayOrStop"))->click();
    EXPECT_TRUE(area->previewPlayback().isPlaying());
    // The short program may mill to its end between two looks.
    EXPECT_TRUE(waitUntil(
        [&] { return area->previewPlayback().simulation()->progressFraction() > 0.0; }, 60000))
        << "state " << area->previewPlayback().simulation()->loadState() << " playing "
        << area->previewPlayback().simulation()->isPlaying() << " at "
        << area->previewPlayback().simulation()->progressFraction() << " bar playing "
        << area->previewPlayback().isPlaying();
    area->findChild<QPushButton *>(QStringLiteral("btnTxtExitPreview"))->click();
    EXPECT_FALSE(area->isPreviewActive());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(toolpathsShown());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    const QString saved = [&] {
        ModalDriver driver({files.filePath(QStringLiteral("road"))});
        window->on_actionSaveAs_triggered();
        return files.filePath(QStringLiteral("road.fks"));
    }();
    ASSERT_TRUE(QFile::exists(saved));
    ASSERT_TRUE(window->confirmCloseProject());
    EXPECT_TRUE(operations().isEmpty());

    window->openProject(saved);
    ASSERT_TRUE(waitUntil([this] { return !window->isOpeningProject(); }, 60000));
    // The opened operations are made again after the open, one job after another.
    ASSERT_TRUE(calculationsEnded());
    ASSERT_EQ(operations().size(), 3);
    for (Paths *record : operations()) {
        EXPECT_EQ(record->getPathState(), 1) << record->getPathName().toStdString();
        EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record));
    }
    exportTo = files.filePath(QStringLiteral("second.nc"));
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainExportPath"))->click();
    ASSERT_TRUE(awaitExportJob());
    const QByteArray second = readAllOf(exportTo);
    ASSERT_FALSE(second.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(withoutThumbnail(second).toStdString(), withoutThumbnail(first).toStdString());
}


// A pocket of many thin levels over the drawing's largest outline: the calculation shows its
// progress over the window while the event loop keeps beating, Stop ends it, the user hears it
// stopped, and the project keeps its operations and its earlier toolpath and still saves.
TEST_P(MainWindowRoad, ALongCalculationShowsProgressAndStopKeepsTheProject)
{
    const OwnModalHandling ownModal;
    importFile(QLatin1String(kPartDrawing));
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_FALSE(closed.empty());
    const QString flatMill = QString::fromUtf8(GetParam().flatMill);
    BasePathWgt *contour = addOperation(PathType::kContour2D, {closed.front()});
    ASSERT_NE(contour, nullptr);
    Paths *kept = generate(contour, [&](const QString &row) { return row.startsWith(flatMill + '|'); },
                           2.0);
    contour->closeDialog();
    ASSERT_EQ(kept->getPathState(), 1);
    const std::size_t keptPreviews = previewsInScene(*kept);
    ASSERT_GT(keptPreviews, 0u);

    // The user's own mill, taking a hair per level: long enough for the progress to show while
    // the window draws on beside the job, and within the passes a job may make over its
    // levels (800 across the outline on each of 3,000).
    Tool thin;
    thin.setId(QStringLiteral("thin"));
    thin.setToolName(QStringLiteral("Thin 1 mm"));
    thin.setToolType(1);
    thin.setDiameter(1.0);
    thin.setStepDown(0.001);
    thin.setStepOver(10.0);
    thin.setStepOverMM(0.1);
    thin.setFeedrate(800);
    thin.setPlungeFeedrate(300);
    thin.setSpindleSpeed(12000);
    SectionModals::chooseTool() = [&thin](QWidget *, const Tool *, Tool &chosen) {
        chosen = thin;
        return true;
    };
    BasePathWgt *pocket = addOperation(PathType::kPocket2D, {closed.front()});
    ASSERT_NE(pocket, nullptr);
    const std::string outlineId = closed.front()->id;
    pocket->toolSection()->chooseTool();
    setEndDepth(pocket, 3.0);

    const bool stopped = runPressingStop(
        *area,
        [&](QProgressDialog *, QPushButton *) {
            // Nothing else reaches the records while it runs.
            EXPECT_TRUE(area->isGenerating());
            EXPECT_EQ(area->sltApplyPath(kept), CutterPathDesignArea::kGenerationBusy);
            area->sltDeleteToolPath(kept->getId());
            EXPECT_EQ(operations().size(), 2);
            // Nor do the edit commands reach the meshes the calculation reads.
            const std::vector<Mesh *> before = scene()->selection;
            scene()->selection = {closed.front()};
            EXPECT_FALSE(area->canRunEditCommand(CutterPathDesignArea::EditCommand::Delete));
            area->runEditCommand(CutterPathDesignArea::EditCommand::Delete);
            EXPECT_NE(scene()->findMeshRecursive(outlineId), nullptr);
            scene()->selection = before;
            grabWindow(
                QStringLiteral("road_progress%1.png").arg(QLatin1String(GetParam().suffix)));
        },
        [&] { pocket->calculate(); });
    EXPECT_TRUE(stopped) << "the run served no event after its progress showed";
    EXPECT_FALSE(area->isGenerating());
    EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    Paths *stoppedRecord = pocket->pathInfo();
    EXPECT_EQ(stoppedRecord->getPathState(), 2);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front(), DesignAreaController::jobResultMessage(PathType::kPocket2D, -8));
    pocket->closeDialog();

    ASSERT_EQ(operations().size(), 2);
    EXPECT_EQ(kept->getPathState(), 1);
    EXPECT_EQ(previewsInScene(*kept), keptPreviews);
    const QString saved = [&] {
        ModalDriver driver({files.filePath(QStringLiteral("stopped"))});
        window->on_actionSaveAs_triggered();
        return files.filePath(QStringLiteral("stopped.fks"));
    }();
    EXPECT_TRUE(QFile::exists(saved));
}

// A profile around the drawing's largest outline calculated in its dialog: its preview stands
// in the view once the job has ended. Calculated again with a mill taking a hair per level, the
// progress shows over the window, Stop ends the job, and the first toolpath stays.
TEST_P(MainWindowRoad, AProfileIsPreviewedAndItsStopKeepsTheToolpathBefore)
{
    const OwnModalHandling ownModal;
    importFile(QLatin1String(kPartDrawing));
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_FALSE(closed.empty());
    const QString flatMill = QString::fromUtf8(GetParam().flatMill);
    BasePathWgt *contour = addOperation(PathType::kContour2D, {closed.front()});
    ASSERT_NE(contour, nullptr);
    Paths *record = generate(
        contour, [&](const QString &row) { return row.startsWith(flatMill + '|'); }, 2.0);
    ASSERT_EQ(record->getPathState(), 1);
    const auto map = record->getGcodeMeshUuidMap();
    const std::size_t previews = previewsInScene(*record);
    ASSERT_GT(previews, 0u);
    EXPECT_NE(DesignAreaController::instance()->toolpathStore().find(record->getId(), map),
              nullptr);
    grabWindow(QStringLiteral("road_profile%1.png").arg(QLatin1String(GetParam().suffix)),
               contour);

    Tool thin;
    thin.setId(QStringLiteral("thin"));
    thin.setToolName(QStringLiteral("Thin 1 mm"));
    thin.setToolType(1);
    thin.setDiameter(1.0);
    thin.setStepDown(0.0004);
    thin.setStepOver(10.0);
    thin.setStepOverMM(0.1);
    thin.setFeedrate(800);
    thin.setPlungeFeedrate(300);
    thin.setSpindleSpeed(12000);
    SectionModals::chooseTool() = [&thin](QWidget *, const Tool *, Tool &chosen) {
        chosen = thin;
        return true;
    };
    contour->toolSection()->chooseTool();
    setEndDepth(contour, 3.0);
    const bool stopped = runPressingStop(
        *area,
        [&](QProgressDialog *, QPushButton *) {
            EXPECT_TRUE(area->isGenerating());
            grabWindow(QStringLiteral("road_profile_progress%1.png")
                           .arg(QLatin1String(GetParam().suffix)));
        },
        [&] { contour->calculate(); });
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(area->isGenerating());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front(), DesignAreaController::jobResultMessage(PathType::kContour2D, -8));
    // The stopped run replaced nothing: the toolpath before stands as it was.
    EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
    EXPECT_EQ(previewsInScene(*record), previews);
    contour->closeDialog();
    grabWindow(QStringLiteral("road_profile_stopped%1.png").arg(QLatin1String(GetParam().suffix)));
}

// A V-carve of the drawing's part outline set up in its own dialog: a V-bit from the library
// carves the walls, a flat end mill clears the flat bottom, and both toolpaths are drawn.
TEST_P(MainWindowRoad, AVCarveIsSetUpInItsOwnDialogAndCarved)
{
    const OwnModalHandling ownModal;
    importFile(QLatin1String(kPartDrawing));
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_FALSE(closed.empty());

    // The add dialog offers no V-carve card: V-carve operations come with projects. The list
    // adds one as it does for a card, and its card opens the dialog.
    KnifePathControl *list = area->pathControl();
    list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
    area->addPathDialog()->hide();
    list->sltAddCutterPath(PathType::kVCarve, {closed.front()->id});
    ASSERT_EQ(list->cards().size(), 1);
    KnifePathDragWdg *card = list->findPathCard(operations().front()->getId());
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
    auto *dialog = qobject_cast<VCarvePathWgt *>(area->pathDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->width(), 356);
    // The 90 degree V-bit of the starter tools, under its name in either language.
    toolWanted = [](const QString &row) { return row.contains(QString::fromUtf8("90\u00b0 1/4")); };
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    ASSERT_EQ(dialog->mainTool().getToolType(), 2) << libraryRows.join('\n').toStdString();
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_use_clearance_tools"))->setChecked(true);
    const QString flatMill = QString::fromUtf8(GetParam().flatMill);
    toolWanted = [&](const QString &row) { return row.startsWith(flatMill + '|'); };
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_add_tool"))->click();
    ASSERT_EQ(dialog->clearanceTools().size(), 1);
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_flat_depth"))->setChecked(true);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_flat_depth"))->setText(QStringLiteral("1.000"));
    grabWindow(QStringLiteral("road_vcarve_dialog%1.png").arg(QLatin1String(GetParam().suffix)));

    dialog->findChild<QPushButton *>(QStringLiteral("btnMainCalculate"))->click();
    EXPECT_TRUE(fenrik::test::calculationsEnded());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_EQ(operations().size(), 1);
    Paths *record = operations().front();
    EXPECT_EQ(record->getPathState(), 1);
    EXPECT_EQ(record->getGcodeMeshUuidMap().size(), 2u) << "the V-bit and the clearing mill";
    EXPECT_GT(previewsInScene(*record), 0u);
    grabWindow(QStringLiteral("road_vcarve_carved%1.png").arg(QLatin1String(GetParam().suffix)));
    // Folded, each section says in a line what it holds.
    dialog->toggleAllSections();
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("label_tip_strategy"))->text().isEmpty());
    grabWindow(QStringLiteral("road_vcarve_folded%1.png").arg(QLatin1String(GetParam().suffix)));
}

// A V-carve whose bit's flat tip is wider than a neck of the outline carves the rest and tells
// the user, in the program's language, why the neck is left.
TEST_P(MainWindowRoad, AVCarveTellsOfANeckNarrowerThanItsBitsTip)
{
    // Two 10 mm squares joined by a neck 0.15 mm wide: the starter V-bit's tip is 0.2 mm.
    // A folder of its own: the other language's case may run at the same time.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString drawing = folder.filePath(QStringLiteral("neck.dxf"));
    {
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray dxf = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n12\n70\n1\n";
        const double points[][2] = {{0, 0},      {10, 0},     {10, 4.925}, {14, 4.925},
                                    {14, 0},     {24, 0},     {24, 10},    {14, 10},
                                    {14, 5.075}, {10, 5.075}, {10, 10},    {0, 10}};
        for (const auto &p : points)
            dxf += "10\n" + QByteArray::number(p[0]) + "\n20\n" + QByteArray::number(p[1]) + "\n";
        dxf += "0\nENDSEC\n0\nEOF\n";
        ASSERT_EQ(file.write(dxf), dxf.size());
    }
    importFile(drawing);
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_EQ(closed.size(), 1u);

    const OwnModalHandling ownModal;
    KnifePathControl *list = area->pathControl();
    list->sltAddCutterPath(PathType::kVCarve, {closed.front()->id});
    KnifePathDragWdg *card = list->findPathCard(operations().front()->getId());
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
    auto *dialog = qobject_cast<VCarvePathWgt *>(area->pathDialog());
    ASSERT_NE(dialog, nullptr);
    toolWanted = [](const QString &row) { return row.contains(QString::fromUtf8("90\u00b0 1/4")); };
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    ASSERT_EQ(dialog->mainTool().getToolType(), 2) << libraryRows.join('\n').toStdString();
    ASSERT_NEAR(dialog->mainTool().getTipDiameter(), 0.2, 1e-9);

    // The warning as the program shows it: a message box over the window, grabbed and closed;
    // the calculation's progress dialog is left to come and go.
    area->showWarning = nullptr;
    const QString suffix = QLatin1String(GetParam().suffix);
    QStringList told;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        told << box->text();
        saveScreenshot(box->grab(), QStringLiteral("road_vcarve_neck_warning") + suffix);
        box->close();
    });
    boxes.start(5);
    dialog->findChild<QPushButton *>(QStringLiteral("btnMainCalculate"))->click();
    EXPECT_TRUE(fenrik::test::calculationsEnded());
    ASSERT_TRUE(waitUntil([&told] { return !told.isEmpty(); }, 20000));
    boxes.stop();
    ASSERT_EQ(told.size(), 1);
    const char *english =
        "Parts of the chosen outlines are narrower than the V-bit's flat tip: they are left "
        "uncarved, as the tip would cut into their walls. A bit with a smaller tip carves them.";
    EXPECT_EQ(told.front(), QCoreApplication::translate("DesignAreaController", english));
    if (suffix.isEmpty())
        EXPECT_EQ(told.front(), QLatin1String(english));
    else
        EXPECT_NE(told.front(), QLatin1String(english));
    Paths *record = operations().front();
    EXPECT_EQ(record->getPathState(), 1);
    EXPECT_GT(previewsInScene(*record), 0u);
    grabWindow(QStringLiteral("road_vcarve_neck%1.png").arg(suffix));
    QFile::remove(drawing);
}

// A pocket over a square and a slot narrower than its 3 mm mill cuts the square and tells the
// user, in a message box over the window, which outline got no cut.
TEST_P(MainWindowRoad, APocketNamesTheOutlineNarrowerThanItsMill)
{
    // A 20 mm square and a 2.9 mm slot beside it. A folder of its own: the other language's
    // case may run at the same time.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString drawing = folder.filePath(QStringLiteral("slot.dxf"));
    {
        QFile file(drawing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
        const double outlines[][4][2] = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}},
                                         {{30, 0}, {32.9, 0}, {32.9, 20}, {30, 20}}};
        for (const auto &outline : outlines) {
            dxf += "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
            for (const auto &p : outline)
                dxf += "10\n" + QByteArray::number(p[0]) + "\n20\n" + QByteArray::number(p[1]) +
                       "\n";
        }
        dxf += "0\nENDSEC\n0\nEOF\n";
        ASSERT_EQ(file.write(dxf), dxf.size());
    }
    importFile(drawing);
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_EQ(closed.size(), 2u);

    const OwnModalHandling ownModal;
    BasePathWgt *dialog = addOperation(PathType::kPocket2D, closed);
    ASSERT_NE(dialog, nullptr);
    const QString flatMill = QString::fromUtf8(GetParam().flatMill);
    toolWanted = [&](const QString &row) { return row.startsWith(flatMill + '|'); };
    dialog->toolSection()->chooseTool();
    setEndDepth(dialog, 1.0);

    // The box as the program shows it, grabbed and closed; the calculation's progress dialog
    // is left to come and go.
    area->showWarning = nullptr;
    const QString suffix = QLatin1String(GetParam().suffix);
    QStringList told;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        told << box->text();
        saveScreenshot(box->grab(), QStringLiteral("road_pocket_uncut_slot") + suffix);
        box->close();
    });
    boxes.start(5);
    dialog->calculate();
    EXPECT_TRUE(fenrik::test::calculationsEnded());
    ASSERT_TRUE(waitUntil([&told] { return !told.isEmpty(); }, 20000));
    boxes.stop();
    ASSERT_EQ(told.size(), 1);
    // The slot alone, by where it lies: the drawing gives its shapes no names.
    const QStringList around =
        QCoreApplication::translate("DesignAreaController",
                                    "These outlines are narrower than the tool and got no cut: "
                                    "%1. A smaller tool cuts them.")
            .split(QStringLiteral("%1"));
    ASSERT_EQ(around.size(), 2);
    const QString slot = told.front().mid(around[0].size()).chopped(around[1].size());
    EXPECT_TRUE(told.front().startsWith(around[0]) && told.front().endsWith(around[1]))
        << told.front().toStdString();
    EXPECT_TRUE(slot.startsWith(
        QCoreApplication::translate("DesignAreaController", "the outline at X%1 Y%2")
            .section(QStringLiteral("%1"), 0, 0)))
        << slot.toStdString();
    EXPECT_FALSE(slot.contains(QLatin1Char(','))) << "the square is cut: " << slot.toStdString();
    Paths *record = dialog->pathInfo();
    EXPECT_EQ(record->getPathState(), 1);
    EXPECT_GT(previewsInScene(*record), 0u);
    dialog->closeDialog();
    grabWindow(QStringLiteral("road_pocket_uncut%1.png").arg(suffix));
}

// The objects of an operation are chosen from its card: its chooser opens the selection card
// over the window, the picks in the view reach it as they are made, and its confirm stores them
// in the operation. The window is grabbed while the choice runs.
// A refused recommendation names the rule the tools failed, and a refused tool pick the row
// it lacks: each box as the user meets it, into the build tree's screens folder.
TEST_P(MainWindowRoad, RefusalsNameWhatIsMissing)
{
    // The real boxes, for their pictures; the driver below closes them.
    SectionModals::reset();
    const QString tag = QLatin1String(*GetParam().suffix ? GetParam().suffix + 1 : "en");
    // A slot 0.4 mm wide: no tool of the library is that thin.
    Mesh *slot = scene()->createCubeMesh(glm::vec3(0.0f), 0.4f, 40.0f, 5.0f);
    scene()->currentAxisNode()->add(slot);
    RecommendationRequest request;
    request.name = QStringLiteral("3D Pocket-1");
    request.stage = QStringLiteral("roughing");
    request.operation = QStringLiteral("3d_feature_roughing");
    request.machiningEndDepth = 5;
    request.meshIds = {QByteArray::fromStdString(slot->id)};
    const RecommendationResult refused = ToolRecommendationAPI::recommend3D(request);
    EXPECT_EQ(refused.status, 1) << refused.error.displayText().toStdString();
    {
        ModalDriver driver;
        driver.shotPrefix = "recommend-refusal-" + tag;
        showRecommendationFailure(window, refused, 0);
        ASSERT_EQ(driver.seen.size(), 1);
        if (tag == QLatin1String("en"))
            EXPECT_TRUE(driver.seen.front().contains("Rule not met: Tool larger than the selected "
                                                     "area (smallest side of the selection 0.4 mm)"))
                << driver.seen.front().toStdString();
    }

    // The library's Select with a tool but no material row chosen.
    CutterLibWgt *library = CutterLibWgt::instance();
    QString toolId;
    for (const ToolGroup &group : library->officialGroups())
        for (const Tool &tool : group.getTools())
            if (toolId.isEmpty() && !tool.getMaterialParams().isEmpty())
                toolId = tool.getId();
    ASSERT_FALSE(toolId.isEmpty()) << "the starter library has no tool";
    library->setChooseButtonVisible(true);
    library->resize(1116, 627);
    library->show();
    library->selectTool(toolId, QString());
    library->findChild<QTableWidget *>(QStringLiteral("tableWidget_material"))->clearSelection();
    {
        ModalDriver driver;
        driver.shotPrefix = "library-prompt-" + tag;
        library->findChild<QPushButton *>(QStringLiteral("btnTxtMainChoose"))->click();
        ASSERT_EQ(driver.seen.size(), 1);
        if (tag == QLatin1String("en"))
            EXPECT_TRUE(driver.seen.front().contains("Select a material row"))
                << driver.seen.front().toStdString();
    }
    library->hide();
}

// With no window active (the add dialog just closed, the window manager not yet done) the
// V-tool's Select Objects card was left without a parent at the screen's top left, over the
// window's menu button and CAM tab.
TEST_P(MainWindowRoad, TheSelectObjectsCardStandsInTheWindowWhateverIsActive)
{
    importFile(QLatin1String(kPartDrawing));
    KnifePathControl *list = area->pathControl();
    list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
    ASSERT_TRUE(area->addPathDialog()->isVisible());
    area->addPathDialog()->typeButton(PathType::kVTool)->click();
    ASSERT_EQ(list->cards().size(), 1);
    ChooseObjBtnWgt *chooser = list->cards().first()->chooser();
    QApplication::setActiveWindow(nullptr);
    const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    qApp->setStyleSheet(programStyleSheet());
    chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
    QCoreApplication::processEvents();
    SelectObjectPopupBase *card = chooser->popup();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->parentWidget(), window) << "the card is a window of its own";
    const QRect placed(card->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)),
                       card->size());
    EXPECT_EQ(placed.right() + 1, window->width() - 362) << "x " << placed.x();
    // Clear of the side panel, where the CAM tab and the menu button are.
    for (const char *name : {"btnHome", "btnProjectMenu", "btnDesign"}) {
        auto *button = window->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(placed.intersects(QRect(button->mapTo(window, QPoint(0, 0)), button->size())))
            << name;
    }
    EXPECT_GT(placed.left(), area->sidePanel()->mapTo(window, QPoint(0, 0)).x() +
                                 area->sidePanel()->width());
    grabWindow(QStringLiteral("road_vtool_choose%1.png").arg(QLatin1String(GetParam().suffix)));
    if (QAbstractButton *ok = shownButton(card, QStringLiteral("btnImgOkObj")))
        ok->click();
}

TEST_P(MainWindowRoad, AnOperationsObjectsAreChosenFromItsCard)
{
    importFile(QLatin1String(kPartDrawing));
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnImgCoordinateEdit"))->click();
    std::vector<Mesh *> closed;
    for (Mesh *outline : drawingOutlines())
        if (outline->isClosedPolyline())
            closed.push_back(outline);
    ASSERT_GE(closed.size(), 2u);
    closed.resize(2);

    KnifePathControl *list = area->pathControl();
    const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    ChooseObjBtnWgt *chooser = startFirstChoice(PathType::kPocket2D);
    ASSERT_NE(chooser, nullptr);
    Paths *record = list->cards().first()->pathInfo();
    ASSERT_TRUE(area->isChoosingObj());
    EXPECT_TRUE(area->isMenuLocked());
    ASSERT_NE(chooser->popup(), nullptr);
    ASSERT_TRUE(chooser->popup()->isPopupShown());

    // As the view announces a pick.
    Sigs::instance()->selectMeshes(closed);
    QCoreApplication::processEvents();
    auto *row = chooser->popup()->findChild<ChooseObjBtnWgt *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chosenCount(), 2);
    view->grabFramebuffer();
    grabWindow(QStringLiteral("road_choose%1.png").arg(QLatin1String(GetParam().suffix)));

    QAbstractButton *ok = shownButton(chooser->popup(), QStringLiteral("btnImgOkObj"));
    ASSERT_NE(ok, nullptr) << "no confirm while choosing";
    ok->click();
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked());
    EXPECT_EQ(record->getSelectedMeshes(),
              (std::vector<std::string>{closed[0]->id, closed[1]->id}));
    EXPECT_EQ(record->getSelectObjCount(), 2);
    EXPECT_EQ(chooser->chosenCount(), 2);
    // The operation's objects stay highlighted in the view.
    QCoreApplication::processEvents();
    EXPECT_EQ(scene()->selection, closed);
    grabWindow(QStringLiteral("road_chosen%1.png").arg(QLatin1String(GetParam().suffix)));

    // A click on another control of the list ends a choice; the operation keeps its objects.
    chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
    ASSERT_TRUE(area->isChoosingObj());
    auto *show = list->cards().first()->findChild<QCheckBox *>(QStringLiteral("chkIsShowKnife"));
    ASSERT_NE(show, nullptr);
    QTest::mouseClick(show, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked());
    EXPECT_FALSE(chooser->popup()->isPopupShown());
    EXPECT_EQ(record->getSelectObjCount(), 2);
}

// A 3D drilling's holes are chosen in the view: the click on one face of a hole's wall takes
// the whole hole, with the holes like it, and the chooser counts holes, not faces.
TEST_P(MainWindowRoad, AClickOnAHoleWallChoosesTheWholeHole)
{
    Mesh *part = importStackedHolePlate();
    ASSERT_NE(part, nullptr);
    const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    ChooseObjBtnWgt *chooser = startFirstChoice(PathType::kDrill3D);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(area->isChoosingObj());
    ASSERT_EQ(scene()->featureCache.mode, features::FaceSelectionMode::Hole);

    QPoint pixel;
    const std::int32_t hovered = hoverHoleWall(view, part, pixel);
    ASSERT_GT(hovered, 0) << "no hole wall under the mouse";
    const std::int32_t group = findFaceRecord(part->ucsFaceRecords, hovered)->holeGroup;

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pixel);
    view->grabFramebuffer();
    QCoreApplication::processEvents();
    const std::vector<std::int32_t> chosen = selectedFaceIdsOf(part);
    std::vector<std::int32_t> hole;
    for (const FaceRecord &r : part->ucsFaceRecords)
        if (r.isHoleFace && r.holeGroup == group)
            hole.push_back(r.faceId);
    ASSERT_GT(hole.size(), 1u) << "a hole of one face shows nothing";
    for (std::int32_t f : hole)
        EXPECT_TRUE(std::count(chosen.begin(), chosen.end(), f)) << "face " << f << " left out";
    std::set<std::int32_t> groups;
    for (std::int32_t f : chosen) {
        const FaceRecord *r = findFaceRecord(part->ucsFaceRecords, f);
        ASSERT_TRUE(r && r->isHoleFace) << "face " << f << " is no hole face";
        groups.insert(r->holeGroup);
    }
    auto *row = chooser->popup()->findChild<ChooseObjBtnWgt *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chosen, hole) << "nothing but the hole, with its matching switches off";
    EXPECT_EQ(row->chosenCount(), 1);
    grabWindow(QStringLiteral("road_hole_pick%1.png").arg(QLatin1String(GetParam().suffix)));

    // With Same Diameter switched on in the card, a click on the same hole takes every hole of
    // its diameter: the chooser counts holes.
    auto *sameDiameter =
        chooser->popup()->findChild<QCheckBox *>(QStringLiteral("chkSwitch_3DDrill_Diameter"));
    ASSERT_NE(sameDiameter, nullptr);
    ASSERT_TRUE(sameDiameter->isVisible());
    QTest::mouseClick(sameDiameter, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_TRUE(sameDiameter->isChecked());
    ASSERT_TRUE(scene()->featureCache.matchSameDiameter);
    for (Mesh *m : std::vector<Mesh *>(scene()->selection)) {
        m->selectedFaces.clear();
        m->pickedFace = -1;
    }
    scene()->selectMeshes({}, true);
    QTest::mouseMove(view, pixel);
    view->grabFramebuffer();
    view->grabFramebuffer();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pixel);
    view->grabFramebuffer();
    QCoreApplication::processEvents();
    const double radius = findFaceRecord(part->ucsFaceRecords, hovered)->holeRadius;
    std::vector<std::int32_t> alike;
    std::set<std::int32_t> alikeGroups;
    for (const FaceRecord &r : part->ucsFaceRecords)
        if (r.isHoleFace && std::fabs(r.holeRadius - radius) < 0.05) {
            alike.push_back(r.faceId);
            alikeGroups.insert(r.holeGroup);
        }
    ASSERT_GT(alikeGroups.size(), 1u);
    EXPECT_EQ(selectedFaceIdsOf(part), alike);
    EXPECT_EQ(row->chosenCount(), int(alikeGroups.size()));
    grabWindow(
        QStringLiteral("road_hole_pick_same_diameter%1.png").arg(QLatin1String(GetParam().suffix)));
}

// A 3D thread's walls are chosen in the view: the click on one face of a hole's wall takes the
// wall it belongs to, both faces, and the chooser counts thread walls.
TEST_P(MainWindowRoad, AClickOnAHoleWallChoosesItsThreadWallForA3DThread)
{
    Mesh *part = importStackedHolePlate();
    ASSERT_NE(part, nullptr);
    const auto plainLook = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    ChooseObjBtnWgt *chooser = startFirstChoice(PathType::kThread3D);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(area->isChoosingObj());
    ASSERT_EQ(scene()->featureCache.mode, features::FaceSelectionMode::ThreadWall);

    QPoint pixel;
    const std::int32_t hovered = hoverHoleWall(view, part, pixel);
    ASSERT_GT(hovered, 0) << "no hole wall under the mouse";
    ThreadWallGroup wall;
    ASSERT_TRUE(findThreadWallGroup(buildThreadWallGroups(part, scene()), hovered, wall));
    ASSERT_EQ(wall.faces.size(), 2u);

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pixel);
    view->grabFramebuffer();
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedFaceIdsOf(part), wall.faces);
    auto *row = chooser->popup()->findChild<ChooseObjBtnWgt *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chosenCount(), 1);
    grabWindow(QStringLiteral("road_thread_wall_pick%1.png").arg(QLatin1String(GetParam().suffix)));
}

// A new user's first import of a real part, a STEP solid and an STL mesh: the scene's stock is
// the project's, the work origin at its top front left corner, and the part stands on the
// stock, its box centred on the stock's centre, not beside it.
TEST_P(MainWindowRoad, AnImportedPartLandsOnTheStock)
{
    const char *const parts[] = {"/usr/share/opencascade/data/step/screw.step",
                                 "/usr/share/opencascade/data/stl/bearing.stl"};
    for (const char *path : parts)
        if (!QFile::exists(QLatin1String(path)))
            GTEST_SKIP() << path << " is not installed (package occt-misc)";
    const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    const glm::vec3 half(float(stock.length / 2), float(stock.width / 2), float(stock.height / 2));
    Mesh *grid = scene()->findMesh("grid");
    ASSERT_NE(grid, nullptr);
    const Box3 stockBox = grid->worldBoundingBox();
    EXPECT_NEAR(glm::distance(stockBox.min, -half), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(stockBox.max, half), 0.0f, 1e-3f);
    const glm::vec3 origin(scene()->currentAxisNode()->worldMatrix[3]);
    EXPECT_NEAR(glm::distance(origin, glm::vec3(-half.x, -half.y, half.z)), 0.0f, 1e-3f);
    for (const char *path : parts) {
        SCOPED_TRACE(path);
        importFile(QLatin1String(path));
        const auto &models = ProjectManager::instance()->projectData().lst3DModels;
        ASSERT_FALSE(models.empty());
        Box3 part = Box3::makeEmpty();
        for (const std::string &id : models.back()->getListMeshesUuids())
            if (Mesh *mesh = scene()->findMeshRecursive(id))
                part.unionWith(mesh->worldBoundingBox());
        ASSERT_FALSE(part.isEmpty());
        EXPECT_NEAR(glm::distance(part.center(), stockBox.center()), 0.0f, 1e-3f)
            << part.min.x << " " << part.min.y << " " << part.min.z << " .. " << part.max.x
            << " " << part.max.y << " " << part.max.z;
    }
    grabWindow(QStringLiteral("road_import_on_stock%1.png").arg(QLatin1String(GetParam().suffix)));
}

// A new user previews the pocket made on an imported drawing: the 3D view shows the stock, the
// simulation cuts it where the toolpath runs and nowhere else, and the side panel's milling
// simulation shows it too, painting by itself. The English run uses the preview worker the
// built program starts; the Chinese run the CPU preview a machine without it falls back to.
TEST_P(MainWindowRoad, ThePreviewCutsTheStockWhereTheToolpathRuns)
{
    const OwnModalHandling ownModal;
    const bool worker = GetParam().language == 0;
    SimulationControls *controls = area->findChild<SimulationControls *>();
    ASSERT_NE(controls, nullptr);
    if (!worker)
        controls->view()->setWorkerProgram(files.filePath(QStringLiteral("no-worker")));
    importFile(QLatin1String(kPartDrawing));
    // A drawing lands where its file puts it about the origin: the user aligns it to the
    // middle of the stock.
    centerOnStock({1});
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_FALSE(closed.empty());
    const QString flatMill = QString::fromUtf8(GetParam().flatMill);
    BasePathWgt *dialog = addOperation(PathType::kPocket2D, {closed.front()});
    ASSERT_NE(dialog, nullptr);
    Paths *pocket =
        generate(dialog, [&](const QString &row) { return row.startsWith(flatMill + '|'); }, 4.0);
    dialog->closeDialog();
    ASSERT_EQ(pocket->getPathState(), 1) << warnings.join('\n').toStdString();
    Box3 toolpath = Box3::makeEmpty();
    for (const auto &entry : pocket->getGcodeMeshUuidMap())
        for (const std::string &id : entry.second)
            if (Mesh *mesh = scene()->findMeshRecursive(id))
                toolpath.unionWith(mesh->worldBoundingBox());
    ASSERT_FALSE(toolpath.isEmpty());
    // The drawing in the middle of the view (Fit All on the view's tool row).
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    view->grabFramebuffer();
    const QImage design = view->grabFramebuffer();

    SimulationStockLayer *layer = previewUntilStockShows(area, view, warnings);
    ASSERT_NE(layer, nullptr);
    QWidget *bar = area->previewPlayback().bar();
    const QImage uncut = view->grabFramebuffer();
    // The stock is drawn: a shaded block over most of the stock's outline in the design.
    const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    const glm::vec3 half(float(stock.length / 2), float(stock.width / 2), float(stock.height / 2));
    const QRect stockRegion = screenRegion(view, Box3::fromPoints(-half, half)) & view->rect();
    EXPECT_GT(changedIn(design, uncut, stockRegion, true), stockRegion.width() *
                                                              stockRegion.height() / 4);
    grabWindow(QStringLiteral("road_simulation_stock%1.png").arg(QLatin1String(GetParam().suffix)));

    bar->findChild<QPushButton *>(QStringLiteral("btnPreviewPlayOrStop"))->click();
    stocksim::DexelVisualizer &run = controls->visualizer();
    ASSERT_TRUE(waitUntil(
        [&] {
            return run.isFinished() && layer->shownFraction() >= 1.0f;
        },
        120000))
        << run.statusText() << " " << layer->shownFraction() << " " << layer->failureText();
    const QImage cut = view->grabFramebuffer();
    // Cut where the toolpath runs (its lines lie on the floor of the pocket)...
    const QRect cutRegion = screenRegion(view, toolpath) & view->rect();
    ASSERT_GT(cutRegion.width() * cutRegion.height(), 1000) << "the toolpath is not in the view";
    const int inside = changedIn(uncut, cut, cutRegion, true);
    EXPECT_GT(inside, 500);
    // ...and nowhere else, but for the tool standing over the stock at its last move.
    const int margin = 40;
    const int outside =
        changedIn(uncut, cut, cutRegion.adjusted(-margin, -margin, margin, margin), false);
    EXPECT_LT(outside * 5, inside) << inside << " changed inside, " << outside << " outside";
    grabWindow(QStringLiteral("road_simulation_cut%1.png").arg(QLatin1String(GetParam().suffix)));

    // The panel's view shows the stock by itself: its picture on the screen, not a grab that
    // paints it.
    SimulationView *panelView = controls->view();
    // Once it shows frames the view has the worker's word, however long the worker took to start
    // on this machine (longer than the view's own guard against a hang, so that its reason shows).
    ASSERT_TRUE(waitUntil([&] { return panelView->isVisible() && panelView->framesShown() > 0; },
                          330000))
        << panelView->failureText().toStdString();
    EXPECT_EQ(panelView->backend(),
              worker ? SimulationView::Backend::Gpu : SimulationView::Backend::Cpu)
        << panelView->failureText().toStdString();
    const auto panelShot = [&] {
        QCoreApplication::processEvents();
        const QPoint at = panelView->mapToGlobal(QPoint(0, 0));
        return window->screen()
            ->grabWindow(0, at.x(), at.y(), panelView->width(), panelView->height())
            .toImage();
    };
    const QImage panel = panelShot();
    const QColor background = panel.pixelColor(2, 2);
    int stockPixels = 0;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x) {
            const QColor c = panel.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                30)
                ++stockPixels;
        }
    EXPECT_GT(stockPixels, panel.width() * panel.height() / 10) << "the panel stays dark";
    // The panel's run played again, paused and stopped by the user's clicks; then one click
    // on Exit Preview leaves the preview (it was once seen to take two).
    const auto press = [&](const char *name) {
        auto *button = area->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCoreApplication::processEvents();
    };
    press("btnPreviewPlayOrStop");
    EXPECT_TRUE(waitUntil([&] { return run.isFinished() || run.currentMove() > 0; }, 60000));
    press("btnPreviewPlayOrStop");
    press("btnSimulationStop");
    press("btnPreviewPlayOrStop");
    press("btnTxtExitPreview");
    EXPECT_FALSE(area->isPreviewActive()) << "one click did not leave the preview";
    // Leaving the preview takes the stock out of the 3D view again.
    EXPECT_FALSE(layer->hasProgram());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowRoad, ::testing::ValuesIn(kRoadLanguages));

} // namespace
} // namespace fenrik::test

