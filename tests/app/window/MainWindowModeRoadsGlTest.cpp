// A new user's road in one machining mode of the chooser, on the main window with its 3D view on
// the X screen and an empty home: the mode chosen from its card, a real file of the mode
// imported, its objects picked by clicks in the view, the mode's operations added with tools
// from the library, generated, previewed and simulated (the stock is seen cut), exported, saved,
// the window closed, a new window started, the project reopened and exported again to the same
// program. The 2D vector and laser modes walk their guided steps; the custom 3-axis mode the
// operations list. In English and Simplified Chinese; pictures go beside this program, or to
// FENRIK_SCREENSHOT_DIR.

#include "RoadTestSupport.h"
#include "WindowTestSupport.h"

#include <app/internal/Startup.h>
#include <i18n/Translator.h>
#include <library/DatabaseControl.h>
#include <library/StarterLibrary.h>
#include <libraryui/CutterLibWgt.h>
#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/ExportPathsWidget.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationStockLayer.h>
#include <operations/SimulationView.h>
#include <operations/dialogs/VCarvePathWgt.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/StockInfo.h>
#include <project/operation/LaserImagePath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <schemeui/SchemeItemFrame.h>
#include <schemeui/SchemeSetUpPage.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeStepsPage.h>
#include <sections/PathDepthWidget.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <workarea/DesignAreaController.h>
#include <workarea/PreviewPlaybackBar.h>
#include <workarea/PreviewSimulation.h>

#include <support/ScopedEnvironment.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fenrik::test {
namespace {

// Real files of the modes, from Debian packages: a drawing of a part (librecad-data), a plate
// with four holes as SVG, a drawing of a plate with 3 mm holes, a picture and a mesh
// (openscad-testing-data).
const char *const kModePartDrawing = "/usr/share/librecad/library/misc/t-part.dxf";
const char *const kModePlateSvg = "/usr/share/openscad/testdata/svg/box-w-holes.svg";
const char *const kModeRiserDrawing = "/usr/share/openscad/testdata/dxf/polygon-riser.dxf";
const char *const kModePicture = "/usr/share/openscad/testdata/image/smiley.png";
const char *const kModeMesh = "/usr/share/openscad/testdata/stl/adns2610_dev_circuit_inv.stl";
// A painted photo with dark, mid-tone and light regions (assimp-testmodels).
const char *const kModePhoto = "/usr/share/assimp/models/IQM/Head.jpg";

// A language of the program from its start: the pictures' suffix, the language the start names
// the starter tools in, and names of starter tools the road takes.
struct ModeRoadLanguage
{
    int language;
    const char *suffix;
    const char *starterNames;
    const char *flatMill;
    const char *drill;
};

const ModeRoadLanguage kModeLanguages[] = {
    {0, "", "", "Flat End Mill 3 mm", "Drill 3 mm"},
    {1, "_zh_CN", "zh_CN", "\u5e73\u5e95\u94e3\u5200 3 mm", "\u94bb\u5934 3 mm"},
};

void PrintTo(const ModeRoadLanguage &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix + 1 : "en");
}

// A pixel of a laser's burn as the view draws it: charred wood is brown, warmer than the grey
// and pale tones of the stock's top, the blue of a chosen drawing's lines and the greys of a
// picture.
bool burnt(const QColor &c)
{
    return c.red() - c.blue() >= 35 && c.red() >= c.green() &&
           c.red() + c.green() + c.blue() < 3 * 185;
}

// Of the points, the share drawn burnt in the frame at the point or beside it (a burnt line
// is a pixel wide).
double burntShare(const QImage &frame, const std::vector<QPoint> &points)
{
    if (points.empty())
        return 0.0;
    int hits = 0;
    for (const QPoint &p : points) {
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
            for (int dx = -1; dx <= 1 && !hit; ++dx)
                hit = frame.rect().contains(p + QPoint(dx, dy)) &&
                      burnt(frame.pixelColor(p + QPoint(dx, dy)));
        hits += hit ? 1 : 0;
    }
    return double(hits) / double(points.size());
}

int burntPixels(const QImage &frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += burnt(frame.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Where a laser program burns, read back from its text: each scan line's burning stretches.
// Absolute millimetres, G0/G1 modal, S modal; a G1 burns while S is above zero.
struct BurntRaster
{
    std::map<long, std::vector<std::pair<double, double>>> stretches; // by Y in microns
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;

    // Whether a stretch of the scan line within `tolerance` of y (the program rounds its
    // numbers to hundredths) covers x.
    bool burns(double x, double y, double tolerance) const
    {
        const auto end = stretches.upper_bound(std::lround((y + tolerance) * 1000.0));
        for (auto line = stretches.lower_bound(std::lround((y - tolerance) * 1000.0)); line != end;
             ++line)
            for (const auto &[a, b] : line->second)
                if (x > std::min(a, b) && x < std::max(a, b))
                    return true;
        return false;
    }
};

BurntRaster burntRaster(const QByteArray &program)
{
    BurntRaster raster;
    std::istringstream lines(program.toStdString());
    std::string line;
    double x = 0.0, y = 0.0, s = 0.0;
    int motion = 0;
    bool placed = false;
    while (std::getline(lines, line)) {
        line = line.substr(0, std::min(line.find(';'), line.find('(')));
        std::istringstream in(line);
        char letter = 0;
        double value = 0.0;
        std::map<char, double> words;
        bool axisPreset = false;
        while (in >> letter >> value) {
            if (letter == 'G' && (value == 0.0 || value == 1.0))
                motion = int(value);
            else if (letter == 'G' && value != 90.0 && value != 21.0)
                axisPreset = true;
            else if (letter != 'G')
                words[letter] = value;
        }
        if (words.count('S'))
            s = words['S'];
        if (axisPreset || (!words.count('X') && !words.count('Y')))
            continue;
        const double toX = words.count('X') ? words['X'] : x;
        const double toY = words.count('Y') ? words['Y'] : y;
        // Positions before the first move in the plane (the start block's Z) are not the
        // picture's.
        if (placed || motion == 0) {
            raster.minX = std::min({raster.minX, toX});
            raster.maxX = std::max({raster.maxX, toX});
            raster.minY = std::min({raster.minY, toY});
            raster.maxY = std::max({raster.maxY, toY});
            placed = true;
        }
        if (motion == 1 && s > 0.0 && std::fabs(toY - y) < 1e-6)
            raster.stretches[std::lround(y * 1000.0)].emplace_back(x, toX);
        x = toX;
        y = toY;
    }
    return raster;
}

class MainWindowModeRoad : public WindowTest,
                           public ::testing::WithParamInterface<ModeRoadLanguage>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        for (const char *file : {kModePartDrawing, kModePlateSvg, kModeRiserDrawing, kModePicture, kModeMesh})
            if (!QFile::exists(QLatin1String(file)))
                GTEST_SKIP() << file << " is not installed";
        // An empty home beside the empty per-user folders.
        ASSERT_TRUE(home.isValid());
        homeEnvironment.set("HOME", QFile::encodeName(home.path()));
        translator.setLanguage(GetParam().language);
        dropLibraryConnections();
        resetManager();
        startProgram();
    }

    void TearDown() override
    {
        SectionModals::reset();
        qApp->setStyleSheet(QString());
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
        translator.setLanguage(0);
        dropLibraryConnections();
    }

    // What a start of the program does on this account: its resources, the library's tables
    // and its starter tools named in the language of the start, then the window in the
    // program's look.
    void startProgram()
    {
        registerStartResources();
        DatabaseControl(QStringLiteral("MainWidgetUI")).createOfficialTables();
        ASSERT_TRUE(StarterLibrary::prepareBundled(QStringLiteral("MainWidgetUI"),
                                                   QLatin1String(GetParam().starterNames)));
        // The language of this start is set above, as the start reads it from the system.
        window = new MainWindow(*ProjectManager::instance(), nullptr);
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        applyProgramLook(GetParam().language);
        window->resize(1100, 760);
        window->show();
        SectionModals::execDialog() = [this](QDialog *dialog) { return answerDialog(dialog); };
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &,
                                          const QString &text) { warnings << text; };
        SectionModals::question() = [](QWidget *, const QString &, const QString &) {
            return true;
        };
        // A project not previewed since it was opened asks first: the user sends it anyway.
        SectionModals::choice() = [this](QWidget *, const QString &, const QString &text,
                                         const QStringList &) {
            choices << text;
            return 1;
        };
    }

    // Quits the window as the user does (its close button, the question answered Yes), with the
    // project saved, and starts the program again.
    void restartProgram()
    {
        {
            // Not the end of the test program: only the window goes.
            const bool quitOnLastClosed = QApplication::quitOnLastWindowClosed();
            QApplication::setQuitOnLastWindowClosed(false);
            ModalDriver quit({QCoreApplication::translate("MyMessageBox", "Yes")});
            window->close();
            QApplication::setQuitOnLastWindowClosed(quitOnLastClosed);
            EXPECT_EQ(quit.seen.size(), 1) << quit.seen.join('\n').toStdString();
        }
        ASSERT_FALSE(window->isVisible()) << "the window did not quit";
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        area = nullptr;
        view = nullptr;
        dropLibraryConnections();
        startProgram();
    }

    // The work area of the window, with the seams a test answers through.
    void takeArea()
    {
        area = window->findChild<CutterPathDesignArea *>();
        ASSERT_NE(area, nullptr);
        view = area->view();
        pointer = ViewMouse(view);
        view->windowActive = [] { return false; };
        view->grabFramebuffer();
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        area->chooseExportFile = [this](QWidget *, const QString &, const QString &,
                                        const QString &) { return exportTo; };
    }

    // A new project from the File menu's New: the chooser shows its cards and the user clicks
    // the mode's.
    void chooseMode(ModeSelectorType mode, const char *shot)
    {
        window->on_actionNew_triggered();
        auto *selector = window->findChild<ModeSelectorWidget *>();
        ASSERT_NE(selector, nullptr) << "no mode chooser";
        ASSERT_TRUE(selector->isVisible());
        QWidget *card = selector->modeCard(mode);
        ASSERT_NE(card, nullptr);
        QToolButton *button = nullptr;
        for (QToolButton *b : card->findChildren<QToolButton *>())
            if (b->property("customData").toInt() == int(mode) && b->isEnabled())
                button = b;
        ASSERT_NE(button, nullptr) << "the card has no button to choose it";
        QCoreApplication::processEvents();
        QDir().mkpath(roadShotDir());
        selector->grab().save(roadShotDir() + QLatin1Char('/') + QLatin1String(shot) +
                              QLatin1String(GetParam().suffix) + QStringLiteral(".png"));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_FALSE(selector->isVisible());
        takeArea();
        if (!view->app())
            GTEST_SKIP() << "no GL context";
    }

    // File > Import through its file dialog, as a user imports a file.
    void importFile(const QString &file)
    {
        ModalDriver driver({file, QString(), QString()});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        EXPECT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        ASSERT_FALSE(driver.seen.isEmpty());
        EXPECT_EQ(driver.seen.front(), QStringLiteral("file dialog"));
        view->grabFramebuffer();
    }

    int answerDialog(QDialog *dialog)
    {
        // The export dialog starts with the ready toolpaths checked: the user takes them.
        if (qobject_cast<ExportPathsWidget *>(dialog))
            return QDialog::Accepted;
        if (auto *library = qobject_cast<CutterLibWgt *>(dialog)) {
            ++libraryOpened;
            return chooseInLibrary(library, toolWanted, &libraryRows) ? QDialog::Accepted
                                                                       : QDialog::Rejected;
        }
        return QDialog::Rejected;
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    QList<Paths *> operations() const
    {
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        return item ? item->getPathList() : QList<Paths *>();
    }

    // The imported drawings' closed outlines, the widest first.
    std::vector<Mesh *> closedOutlinesWidestFirst() const
    {
        std::vector<Mesh *> closed;
        if (AxisNodeMesh *node = scene()->currentAxisNode())
            node->traverse([&closed](Mesh *mesh) {
                if (mesh->kind == MeshKind::Shape && mesh->geometry &&
                    mesh->geometry->position.values.size() > 2 && mesh->isClosedPolyline())
                    closed.push_back(mesh);
            });
        std::sort(closed.begin(), closed.end(), [](Mesh *a, Mesh *b) {
            return a->worldBoundingBox().size().x > b->worldBoundingBox().size().x;
        });
        return closed;
    }

    // The first mesh of the last imported picture (an entry of the face's graphics, kind 0).
    Mesh *pictureMesh() const
    {
        const QList<Graphics *> entries =
            ProjectManager::instance()->currentDesignItem()->getGraphicsList();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (*it && (*it)->getType() == 0 && !(*it)->getListMeshesUuids().empty())
                return scene()->findMeshRecursive((*it)->getListMeshesUuids().front());
        return nullptr;
    }

    // The first mesh of the last imported model.
    Mesh *modelMesh() const
    {
        const auto &models = ProjectManager::instance()->projectData().lst3DModels;
        if (models.empty())
            return nullptr;
        for (const std::string &id : models.back()->getListMeshesUuids())
            if (Mesh *mesh = scene()->findMeshRecursive(id))
                return mesh;
        return nullptr;
    }

    // Where the user clicks an object: inside an outline, away from its lines and from the
    // outlines within it; on a picture away from the lines over it; on a model at the middle
    // of its top.
    QPoint pixelOf(Mesh *mesh) const
    {
        const std::vector<Mesh *> outlines = closedOutlinesWidestFirst();
        if (std::count(outlines.begin(), outlines.end(), mesh))
            return viewPoint(viewPixelOf(view, pointInsideOutline(mesh, outlines)));
        const Box3 box = mesh->worldBoundingBox();
        if (mesh->kind == MeshKind::Transparent)
            return viewPoint(viewPixelOf(view, pointClearOfLines(scene(), box)));
        return viewPoint(viewPixelOf(view, glm::vec3(box.center().x, box.center().y, box.max.z)));
    }

    // Fit All on the view's tool row: the imported objects in the middle of the view.
    void fitAll()
    {
        area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
        view->grabFramebuffer();
        view->grabFramebuffer();
    }

    // The window from the X screen, with a card of its own drawn in where it stands.
    void grabWindow(const QString &name, QWidget *card = nullptr)
    {
        grabRoadWindow(window, view,
                       name + QLatin1String(GetParam().suffix) + QStringLiteral(".png"),
                       card && card->isVisible() ? card : nullptr);
    }

    // The item's objects chosen by clicks in the view from its chooser and confirmed in the
    // chooser's card.
    void chooseByClicks(QWidget *item, const std::vector<Mesh *> &objects, const QString &shot)
    {
        // No box comes up on the way; one that does is closed and named.
        ModalDriver boxes;
        const auto noBox = qScopeGuard([&] {
            EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('\n').toStdString();
        });
        auto *chooser = item->findChild<ChooseObjBtnWgt *>();
        ASSERT_NE(chooser, nullptr);
        QApplication::setActiveWindow(window);
        chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
        ASSERT_TRUE(area->isChoosingObj());
        for (std::size_t k = 0; k < objects.size(); ++k)
            pointer.click(pixelOf(objects[k]), k == 0 ? Qt::NoModifier : Qt::ControlModifier);
        for (Mesh *object : objects)
            EXPECT_NE(std::find(scene()->selection.begin(), scene()->selection.end(), object),
                      scene()->selection.end())
                << "a click left out " << object->id;
        QWidget *card = chooser->popup();
        ASSERT_NE(card, nullptr);
        grabWindow(shot, card);
        QAbstractButton *ok = shownButton(card, QStringLiteral("btnImgOkObj"));
        ASSERT_NE(ok, nullptr) << "no confirm while choosing";
        ok->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(area->isChoosingObj());
    }

    // The tool of a scheme item's first tool row picked from the library with its edit button.
    void pickItemTool(QWidget *item, const std::function<bool(const QString &)> &wanted)
    {
        auto *edit = item->findChild<QPushButton *>(QStringLiteral("btnImgEdit"));
        ASSERT_NE(edit, nullptr) << "the item has no tool row";
        ModalDriver boxes;
        const auto noBox = qScopeGuard([&] {
            EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('\n').toStdString();
        });
        toolWanted = wanted;
        const int before = libraryOpened;
        edit->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(libraryOpened, before + 1) << "the edit button opened no library";
    }

    // The item's end depth, as the user types it.
    static void typeDepth(QWidget *item, double depth)
    {
        auto *end = item->findChild<UnitDoubleSpinBox *>(QStringLiteral("lineEdit_end_depth"));
        ASSERT_NE(end, nullptr);
        end->setValue(depth);
    }

    std::function<bool(const QString &)> named(const char *name) const
    {
        const QString wanted = QString::fromUtf8(name);
        return [wanted](const QString &row) { return row.startsWith(wanted + '|'); };
    }

    // The operations list's Preview, played to its end: the 3D view shows the stock, and the
    // stock is cut where the toolpaths run.
    void previewAndSimulate(const QList<Paths *> &made, bool expectCut = true)
    {
        Box3 toolpath = Box3::makeEmpty();
        for (Paths *record : made)
            for (const auto &entry : record->getGcodeMeshUuidMap())
                for (const std::string &id : entry.second)
                    if (Mesh *mesh = scene()->findMeshRecursive(id))
                        toolpath.unionWith(mesh->worldBoundingBox());
        ASSERT_FALSE(toolpath.isEmpty()) << "no toolpath is drawn";
        // The models shown before the preview, which hides them while it runs.
        std::vector<std::string> shownModels;
        for (const auto &model : ProjectManager::instance()->projectData().lst3DModels)
            for (const std::string &id : model->getListMeshesUuids())
                if (Mesh *mesh = scene()->findMeshRecursive(id); mesh && mesh->isVisible())
                    shownModels.push_back(id);
        SimulationStockLayer *layer = previewUntilStockShows(area, view, warnings);
        ASSERT_NE(layer, nullptr);
        QWidget *bar = area->previewPlayback().bar();
        const QImage uncut = view->grabFramebuffer();
        SimulationControls *controls = area->findChild<SimulationControls *>();
        ASSERT_NE(controls, nullptr);
        const QImage panelUncut = controls->view()->grabFramebuffer();
        grabWindow(QStringLiteral("mode_road_stock_%1").arg(road));
        QPushButton *play = bar->findChild<QPushButton *>(QStringLiteral("btnPreviewPlayOrStop"));
        stocksim::DexelVisualizer &run = controls->visualizer();
        SimulationView *panel = controls->view();
        // On its way at 1x the run is seen milling: the user pauses it once it has begun, and
        // the panel and the 3D view, with all the pause brought drawn, both differ from the
        // uncut stock (the tool has moved, the stock is cut).
        clickSpeed(QStringLiteral("1x"));
        play->click();
        ASSERT_TRUE(waitUntil([&] { return run.isFinished() || run.currentMove() > 0; }, 120000))
            << run.statusText() << " " << layer->failureText() << " "
            << panel->failureText().toStdString();
        // A loaded machine may see a short run end first: a click then would play it again.
        if (!run.isFinished())
            play->click();
        // What the pause leaves on its way to the screen is drawn before the views are read.
        EXPECT_TRUE(waitUntil([&] { return !layer->isActive() && !panel->isPolling(); }, 60000))
            << "view active " << layer->isActive() << " at " << layer->shownFraction()
            << ", panel polling " << panel->isPolling() << " at " << panel->shownMove() << " of "
            << run.totalMoves() << ", run at " << run.currentMove();
        const QImage playing = view->grabFramebuffer();
        const QImage panelPlaying = panel->grabFramebuffer();
        const QRect stockRegion = screenRegion(view, toolpath) & view->rect();
        EXPECT_GT(changedIn(uncut, playing, stockRegion, true), 50)
            << "the 3D view did not change while the run milled";
        // A dark panel changes nothing; a small cut of a large stock changes a few pixels.
        EXPECT_GT(changedIn(panelUncut, panelPlaying, panelPlaying.rect(), true), 20)
            << "the panel did not change while the run milled: "
            << panel->failureText().toStdString();
        grabWindow(QStringLiteral("mode_road_playing_%1").arg(road));
        clickSpeed(QStringLiteral("20x"));
        if (!run.isFinished())
            play->click();
        ASSERT_TRUE(waitUntil(
            [&] {
                return run.isFinished() && layer->shownFraction() >= 1.0f;
            },
            120000))
            << run.statusText() << " " << layer->shownFraction() << " " << layer->failureText();
        const QImage cut = view->grabFramebuffer();
        if (checkCut)
            checkCut(uncut, cut);
        const QRect cutRegion = screenRegion(view, toolpath) & view->rect();
        ASSERT_GT(cutRegion.width() * cutRegion.height(), 400) << "the toolpath is not in the view";
        cutPixels = changedIn(uncut, cut, cutRegion, true);
        const QImage panelCut = controls->view()->grabFramebuffer();
        panelCutPixels = changedIn(panelUncut, panelCut, panelCut.rect(), true);
        panelBurntBefore = burntPixels(panelUncut);
        panelBurntAfter = burntPixels(panelCut);
        panelShownAtEnd = panel->shownMove();
        if (expectCut)
            EXPECT_GT(cutPixels, 200) << "the stock shows no cut";
        // Once all is drawn that the end brings, the cut stock stays, in the 3D view and in
        // the panel.
        EXPECT_TRUE(waitUntil([&] { return !layer->isActive() && !panel->isPolling(); }, 60000));
        const QImage after = view->grabFramebuffer();
        const QImage panelAfter = panel->grabFramebuffer();
        if (expectCut) {
            EXPECT_GT(changedIn(uncut, after, cutRegion, true), cutPixels / 2)
                << "the 3D view lost the cut after the end";
            EXPECT_GT(changedIn(panelUncut, panelAfter, panelAfter.rect(), true),
                      panelCutPixels / 2)
                << "the panel lost the cut after the end";
        }
        // The columns of the simulated stock below its top.
        loweredColumns = 0;
        run.visitVolume([this](const stocksim::CompressVolume &volume,
                               const stocksim::MillingProgress &, int) {
            const float top = volume.maxZ;
            for (const stocksim::DexelColumn &c : volume.columns) {
                float high = volume.minZ;
                for (std::int32_t i = 0; i < c.segmentCount; ++i)
                    high = std::max(high, c.segments[std::size_t(i)][1]);
                if (high < top - 0.1f)
                    ++loweredColumns;
            }
        });
        grabWindow(QStringLiteral("mode_road_cut_%1").arg(road));
        area->findChild<QPushButton *>(QStringLiteral("btnTxtExitPreview"))->click();
        EXPECT_FALSE(area->isPreviewActive());
        for (const std::string &id : shownModels) {
            Mesh *mesh = scene()->findMeshRecursive(id);
            EXPECT_TRUE(mesh && mesh->isVisible()) << "the preview left model " << id << " hidden";
        }
        view->grabFramebuffer();
        grabWindow(QStringLiteral("mode_road_after_preview_%1").arg(road));
    }

    // A click on the preview bar's speed button of that factor.
    void clickSpeed(const QString &factor) const
    {
        for (QPushButton *button : area->previewPlayback().bar()->findChildren<QPushButton *>())
            if (button->property("previewSpeedBtn").toBool() && button->text() == factor) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no speed button " << factor.toStdString();
    }

    // Exports from the list's button into `name` in the test's folder; the program.
    QByteArray exportProgram(const QString &name)
    {
        exportTo = files.filePath(name);
        area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainExportPath"))->click();
        EXPECT_TRUE(awaitExportJob());
        return readAllOf(exportTo);
    }

    // Export, save, quit, start again, reopen and export again: the same program.
    void exportSaveReopenExport(int operationCount)
    {
        // What the export writes each operation from, as made: the same after reopening.
        QStringList exportable;
        for (Paths *record : operations())
            exportable << record->getPathName() + QLatin1Char('=') +
                              QString::number(CutterPathDesignArea::hasExportableToolpath(*record));
        const QByteArray first = exportProgram(QStringLiteral("first.nc"));
        ASSERT_FALSE(first.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_TRUE(first.contains("G1")) << "the program moves nowhere";
        const QString saved = files.filePath(QStringLiteral("road.fks"));
        {
            ModalDriver driver({files.filePath(QStringLiteral("road"))});
            window->on_actionSaveAs_triggered();
        }
        ASSERT_TRUE(QFile::exists(saved));
        restartProgram();
        window->openProject(saved);
        ASSERT_TRUE(waitUntil([this] { return !window->isOpeningProject(); }, 60000));
        // The opened operations are made again after the open, one job after another.
        ASSERT_TRUE(calculationsEnded());
        takeArea();
        ASSERT_EQ(operations().size(), operationCount);
        QStringList reopened;
        for (Paths *record : operations()) {
            EXPECT_EQ(record->getPathState(), 1) << record->getPathName().toStdString();
            reopened << record->getPathName() + QLatin1Char('=') +
                            QString::number(CutterPathDesignArea::hasExportableToolpath(*record));
        }
        EXPECT_EQ(reopened, exportable);
        grabWindow(QStringLiteral("mode_road_reopened_%1").arg(road));
        const QByteArray second = exportProgram(QStringLiteral("second.nc"));
        ASSERT_FALSE(second.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(withoutThumbnail(second).toStdString(), withoutThumbnail(first).toStdString());
    }

    // A small stock typed into the set-up page, as the user sizes it: the simulation of a
    // small block is quick and light.
    void typeStock(double length, double width, double height)
    {
        SchemeSetUpPage *page = SchemeSetUpPage::existing(area);
        const std::pair<const char *, double> fields[] = {
            {"dspbLength", length}, {"dspbWidth", width}, {"dspbHeight", height}};
        for (const auto &[name, value] : fields) {
            auto *field = page->findChild<UnitDoubleSpinBox *>(QLatin1String(name));
            ASSERT_NE(field, nullptr) << name;
            field->setValue(value);
            emit field->editingFinished();
        }
        const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        EXPECT_DOUBLE_EQ(stock.length, length);
        EXPECT_DOUBLE_EQ(stock.width, width);
        EXPECT_DOUBLE_EQ(stock.height, height);
    }

    // Past the set-up page of a guided project.
    SchemeStepsPage *passSetUp()
    {
        SchemeSetUpPage::existing(area)
            ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
            ->click();
        SchemeStepsPage *steps = SchemeStepsPage::existing(area);
        if (!steps || !steps->isVisible()) {
            ADD_FAILURE() << "no steps after the set-up page";
            return nullptr;
        }
        return steps;
    }

    // The steps' Next until the step of that type shows; false when none does.
    static bool walkToStep(SchemeStepsPage *steps, int type)
    {
        ModalDriver boxes;
        const auto noBox = qScopeGuard([&] {
            EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join('\n').toStdString();
        });
        auto *next = steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"));
        for (int k = 0; k < 8 && steps->currentStep(); ++k) {
            if (steps->currentStep()->stepType() == type)
                return true;
            SchemeStepWidget *shown = steps->currentStep();
            next->click();
            if (steps->currentStep() == shown)
                return false;
        }
        return steps->currentStep() && steps->currentStep()->stepType() == type;
    }

    // A new item on the shown step.
    static SchemeItemFrame *addItem(SchemeStepsPage *steps)
    {
        SchemeStepWidget *step = steps->currentStep();
        const int before = step->itemCount();
        step->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        QCoreApplication::processEvents();
        return step->itemCount() == before + 1 ? step->itemAt(before) : nullptr;
    }

    // "Generate Path" on the last step: the operations list follows.
    void generateSteps(SchemeStepsPage *steps)
    {
        auto *next = steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"));
        for (int k = 0; k < 8 && steps->isVisible(); ++k) {
            // The calculation's progress shows over the window while the items run.
            const OwnModalHandling progressShows;
            next->click();
            // The run's items end with the events after the click.
            EXPECT_TRUE(calculationsEnded());
        }
        EXPECT_FALSE(steps->isVisible()) << warnings.join('\n').toStdString();
        EXPECT_TRUE(area->pathControl()->isVisible());
    }

    QTemporaryDir home;
    ScopedEnvironment homeEnvironment;
    Translator translator{QCoreApplication::applicationDirPath()};
    QPointer<CutterPathDesignArea> area;
    MainWidget *view = nullptr;
    ViewMouse pointer{nullptr};
    std::function<bool(const QString &)> toolWanted = [](const QString &) { return false; };
    int libraryOpened = 0;
    QStringList libraryRows;
    QStringList warnings;
    QStringList choices;
    QString exportTo;
    QString road;
    // Looks at the view's frames before and after the run, in the preview.
    std::function<void(const QImage &uncut, const QImage &cut)> checkCut;
    // Pixels of the toolpaths' region that the simulation changed.
    int cutPixels = 0;
    long loweredColumns = 0;
    int panelCutPixels = 0;
    // Pixels of the panel drawn burnt before the run and at its end.
    int panelBurntBefore = 0;
    int panelBurntAfter = 0;
    int panelShownAtEnd = 0;
};

// The guided 2D flow on a drawing of a plate with 3 mm holes: a pocket and a contour of the
// plate's outline and a drilling of a hole, each picked by a click, with tools from the library;
// then a V-carve of another outline from the operations list.
TEST_P(MainWindowModeRoad, Vector2DFromADrawingToTheSameProgramAfterAStartAgain)
{
    road = QStringLiteral("vector2d");
    const OwnModalHandling ownModal;
    chooseMode(ModeVector2D, "mode_road_chooser_vector2d");
    if (IsSkipped() || HasFatalFailure())
        return;
    typeStock(60.0, 260.0, 6.0);
    importFile(QLatin1String(kModeRiserDrawing));
    centerOnStock({1});
    fitAll();
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_GE(closed.size(), 2u);
    SchemeStepsPage *steps = passSetUp();
    ASSERT_NE(steps, nullptr);

    ASSERT_TRUE(walkToStep(steps, PathType::kPocket2D)) << warnings.join('\n').toStdString();
    SchemeItemFrame *pocket = addItem(steps);
    ASSERT_NE(pocket, nullptr);
    chooseByClicks(pocket, {closed.front()}, QStringLiteral("mode_road_pick_pocket_vector2d"));
    pickItemTool(pocket, named(GetParam().flatMill));
    typeDepth(pocket, 0.5);
    ASSERT_TRUE(walkToStep(steps, PathType::kDrill2D)) << warnings.join('\n').toStdString();
    SchemeItemFrame *drill = addItem(steps);
    ASSERT_NE(drill, nullptr);
    chooseByClicks(drill, {closed.back()}, QStringLiteral("mode_road_pick_drill_vector2d"));
    pickItemTool(drill, named(GetParam().drill));
    ASSERT_TRUE(walkToStep(steps, PathType::kContour2D)) << warnings.join('\n').toStdString();
    SchemeItemFrame *contour = addItem(steps);
    ASSERT_NE(contour, nullptr);
    // Not through the stock: a shallow cut keeps the program short, and the starter mills
    // reach that deep.
    contour->findChild<QCheckBox *>(QStringLiteral("chkSwitch_enable_tcut"))->setChecked(false);
    typeDepth(contour, 1.0);
    chooseByClicks(contour, {closed.front()}, QStringLiteral("mode_road_pick_contour_vector2d"));
    pickItemTool(contour, named(GetParam().flatMill));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    grabWindow(QStringLiteral("mode_road_steps_vector2d"));
    generateSteps(steps);
    ASSERT_EQ(operations().size(), 3) << warnings.join('\n').toStdString();

    // A V-carve of a small outline from the operations list: the outline clicked, the V-carve
    // added as the list adds a card's, its dialog given the library's 90 degree V-bit.
    fitAll();
    pointer.click(QPoint(4, 4));
    pointer.click(pixelOf(closed[1]));
    ASSERT_EQ(scene()->selection, std::vector<Mesh *>{closed[1]});
    KnifePathControl *list = area->pathControl();
    list->sltAddCutterPath(PathType::kVCarve, {scene()->selection.front()->id});
    ASSERT_EQ(operations().size(), 4);
    KnifePathDragWdg *card = list->findPathCard(operations().last()->getId());
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
    auto *vcarve = qobject_cast<VCarvePathWgt *>(area->pathDialog());
    ASSERT_NE(vcarve, nullptr);
    toolWanted = [](const QString &row) { return row.contains(QString::fromUtf8("90\u00b0 1/4")); };
    vcarve->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    ASSERT_EQ(vcarve->mainTool().getToolType(), 2) << libraryRows.join('\n').toStdString();
    vcarve->findChild<QPushButton *>(QStringLiteral("btnMainCalculate"))->click();
    EXPECT_TRUE(fenrik::test::calculationsEnded());
    vcarve->closeDialog();

    const QList<Paths *> made = operations();
    const std::vector<int> types{PathType::kPocket2D, PathType::kDrill2D, PathType::kContour2D,
                                 PathType::kVCarve};
    for (int type : types)
        EXPECT_EQ(std::count_if(made.begin(), made.end(),
                                [type](Paths *p) { return p->getType() == type; }),
                  1)
            << "operations of type " << type;
    for (Paths *record : made) {
        SCOPED_TRACE(record->getPathName().toStdString());
        EXPECT_EQ(record->getPathState(), 1);
        EXPECT_FALSE(record->getTools().isEmpty());
        // The depths typed into the steps reach their operations.
        if (record->getType() == PathType::kPocket2D)
            EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 0.5);
        if (record->getType() == PathType::kContour2D)
            EXPECT_DOUBLE_EQ(record->depth().getEndDepth(), 1.0);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    grabWindow(QStringLiteral("mode_road_toolpaths_vector2d"));
    previewAndSimulate(made);
    exportSaveReopenExport(4);
}

// The guided laser flow on a drawing and a picture: a vector engraving of the plate's outline
// and a picture engraving of the picture, each picked by a click.
TEST_P(MainWindowModeRoad, LaserFromADrawingAndAPictureToTheSameProgramAfterAStartAgain)
{
    road = QStringLiteral("laser");
    const OwnModalHandling ownModal;
    chooseMode(ModeLaser, "mode_road_chooser_laser");
    if (IsSkipped() || HasFatalFailure())
        return;
    // A board as wide as the plate's drawing is deep.
    typeStock(150.0, 130.0, 3.0);
    importFile(QLatin1String(kModePartDrawing));
    importFile(QLatin1String(kModePicture));
    centerOnStock({0, 1});
    // The user puts the picture in the board's middle and engraves an outline that lies on
    // the board beside it, so both burn into the wood.
    centerOnStock({0});
    fitAll();
    Mesh *picture = pictureMesh();
    ASSERT_NE(picture, nullptr) << "the picture is not in the scene";
    const Box3 onPicture = picture->worldBoundingBox();
    std::vector<Mesh *> closed;
    for (Mesh *outline : closedOutlinesWidestFirst()) {
        const Box3 box = outline->worldBoundingBox();
        // The stock lies about the world's origin.
        const bool onStock = box.min.x > -75.0f && box.max.x < 75.0f && box.min.y > -65.0f &&
                             box.max.y < 65.0f;
        const bool besidePicture = box.max.x < onPicture.min.x || box.min.x > onPicture.max.x ||
                                   box.max.y < onPicture.min.y || box.min.y > onPicture.max.y;
        if (onStock && besidePicture)
            closed.push_back(outline);
    }
    ASSERT_FALSE(closed.empty()) << "no outline of the drawing lies on the stock";
    SchemeStepsPage *steps = passSetUp();
    ASSERT_NE(steps, nullptr);

    ASSERT_TRUE(walkToStep(steps, PathType::kLaserVector)) << warnings.join('\n').toStdString();
    SchemeItemFrame *vector = addItem(steps);
    ASSERT_NE(vector, nullptr);
    chooseByClicks(vector, {closed.front()}, QStringLiteral("mode_road_pick_vector_laser"));
    ASSERT_TRUE(walkToStep(steps, PathType::kLaserImage)) << warnings.join('\n').toStdString();
    SchemeItemFrame *image = addItem(steps);
    ASSERT_NE(image, nullptr);
    chooseByClicks(image, {picture}, QStringLiteral("mode_road_pick_picture_laser"));
    grabWindow(QStringLiteral("mode_road_steps_laser"));
    generateSteps(steps);

    const QList<Paths *> made = operations();
    ASSERT_EQ(made.size(), 2) << warnings.join('\n').toStdString();
    for (Paths *record : made)
        EXPECT_EQ(record->getPathState(), 1) << record->getPathName().toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    grabWindow(QStringLiteral("mode_road_toolpaths_laser"));
    // The beam marks the simulated board where it burnt: along the outline and over the
    // picture's dark pixels (a 20 mm picture, columns of 0.1 mm), drawn charred in the
    // simulation panel and in the 3D view, where neither the outline and the picture nor
    // their toolpaths may cover the marks.
    double outlineBefore = 1.0, outlineAfter = 0.0, pictureBefore = 1.0, pictureAfter = 0.0;
    std::size_t outlinePoints = 0, picturePoints = 0;
    checkCut = [&](const QImage &uncut, const QImage &cut) {
        std::vector<QPoint> alongOutline, overPicture;
        for (Paths *record : made)
            for (const auto &[tool, ids] : record->getGcodeMeshUuidMap())
                for (const std::string &id : ids) {
                    Mesh *mesh = scene()->findMeshRecursive(id);
                    if (!mesh || !mesh->geometry)
                        continue;
                    if (record->getType() == PathType::kLaserImage) {
                        // The engraved plane, inside its edge.
                        const Box3 box = mesh->worldBoundingBox();
                        const glm::vec3 size = box.size();
                        for (int i = 1; i < 20; ++i)
                            for (int j = 1; j < 20; ++j) {
                                const float u = 0.1f + 0.8f * float(i) / 20.0f;
                                const float v = 0.1f + 0.8f * float(j) / 20.0f;
                                const glm::vec3 at(box.min.x + size.x * u,
                                                   box.min.y + size.y * v, box.max.z);
                                overPicture.push_back(viewPoint(viewPixelOf(view, at)));
                            }
                        continue;
                    }
                    // The burning stretches of the vector path: between vertices that are
                    // not of the travel colour.
                    const std::vector<glm::vec3> &at = mesh->geometry->position.values;
                    const std::vector<glm::vec3> &colour = mesh->geometry->color.values;
                    for (std::size_t k = 0; k + 1 < at.size() && k + 1 < colour.size(); ++k) {
                        if (colour[k] == glm::vec3(1, 0, 0) || colour[k + 1] == glm::vec3(1, 0, 0))
                            continue;
                        const glm::vec3 a(mesh->worldMatrix * glm::vec4(at[k], 1.0f));
                        const glm::vec3 b(mesh->worldMatrix * glm::vec4(at[k + 1], 1.0f));
                        for (int t = 1; t < 20; ++t)
                            alongOutline.push_back(
                                viewPoint(viewPixelOf(view, a + (b - a) * (float(t) / 20.0f))));
                    }
                }
        outlinePoints = alongOutline.size();
        picturePoints = overPicture.size();
        outlineBefore = burntShare(uncut, alongOutline);
        outlineAfter = burntShare(cut, alongOutline);
        pictureBefore = burntShare(uncut, overPicture);
        pictureAfter = burntShare(cut, overPicture);
    };
    previewAndSimulate(made);
    checkCut = nullptr;
    if (HasFatalFailure())
        return;
    EXPECT_GT(loweredColumns, 5000) << cutPixels << " pixels changed";
    EXPECT_GT(panelCutPixels, 100) << "the panel shows no change";
    // Charred in the panel too, whichever preview draws it.
    EXPECT_LT(panelBurntBefore, 20) << "the uncut board looks burnt in the panel";
    EXPECT_GT(panelBurntAfter, 150) << "the panel shows no burn " << panelShownAtEnd;
    EXPECT_GT(outlinePoints, 40u) << "no burning stretch of the outline's path";
    EXPECT_GT(picturePoints, 300u);
    EXPECT_LT(outlineBefore, 0.1) << "the uncut board looks burnt along the outline";
    EXPECT_LT(pictureBefore, 0.1) << "the uncut board looks burnt under the picture";
    EXPECT_GT(outlineAfter, 0.8) << "the 3D view shows no burn along the outline";
    EXPECT_GT(pictureAfter, 0.6) << "the 3D view shows no burn under the picture";
    exportSaveReopenExport(2);
}

// A photo engraved from the guided laser flow: the exported scan lines burn the picture's dark
// pixels, dithered, so that over any small square the share burnt follows the photo's tone
// (its light where the operation engraves in reverse). A grey picture that was never dithered
// burns every pixel that is not pure white: a solid rectangle.
TEST_P(MainWindowModeRoad, LaserImageOfAPhotoBurnsItsTonesDithered)
{
    road = QStringLiteral("laser_photo");
    if (!QFile::exists(QLatin1String(kModePhoto)))
        GTEST_SKIP() << kModePhoto << " is not installed";
    const QImage photo = QImage(QLatin1String(kModePhoto)).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(photo.isNull());
    const OwnModalHandling ownModal;
    chooseMode(ModeLaser, "mode_road_chooser_laser_photo");
    if (IsSkipped() || HasFatalFailure())
        return;
    typeStock(150.0, 130.0, 3.0);
    importFile(QLatin1String(kModePhoto));
    centerOnStock({0});
    fitAll();
    Mesh *picture = pictureMesh();
    ASSERT_NE(picture, nullptr) << "the photo is not in the scene";
    SchemeStepsPage *steps = passSetUp();
    ASSERT_NE(steps, nullptr);
    ASSERT_TRUE(walkToStep(steps, PathType::kLaserImage)) << warnings.join('\n').toStdString();
    SchemeItemFrame *image = addItem(steps);
    ASSERT_NE(image, nullptr);
    chooseByClicks(image, {picture}, QStringLiteral("mode_road_pick_photo_laser"));
    generateSteps(steps);
    const QList<Paths *> made = operations();
    ASSERT_EQ(made.size(), 1) << warnings.join('\n').toStdString();
    const auto *record = dynamic_cast<const LaserImagePath *>(made.front());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getPathState(), 1);
    grabWindow(QStringLiteral("mode_road_toolpaths_laser_photo"));

    const BurntRaster raster = burntRaster(exportProgram(QStringLiteral("photo.nc")));
    ASSERT_FALSE(raster.stretches.empty()) << "the program burns nothing";
    const double d = record->getLineInterval();
    const int columns = int(std::lround((raster.maxX - raster.minX) / d));
    const int rows = int(std::lround((raster.maxY - raster.minY) / d)) + 1;
    // The plate is the photo at one pixel a line interval: its shape is the photo's.
    ASSERT_GT(columns, 100);
    EXPECT_NEAR(double(rows) / double(columns), double(photo.height()) / double(photo.width()),
                0.02);
    // Squares of 16 scan pixels: the burnt share against the photo's darkness there (the mean
    // of its channels, which the dither keeps), the top scan line at the photo's top row.
    const int block = 16;
    double error = 0.0, lowest = 1.0, highest = 0.0;
    int blocks = 0;
    for (int r0 = 0; r0 + block <= rows; r0 += block)
        for (int c0 = 0; c0 + block <= columns; c0 += block) {
            int burnt = 0;
            for (int r = r0; r < r0 + block; ++r)
                for (int c = c0; c < c0 + block; ++c)
                    if (raster.burns(raster.minX + (c + 0.5) * d, raster.maxY - r * d, d / 3))
                        ++burnt;
            const double share = double(burnt) / double(block * block);
            const int x0 = c0 * photo.width() / columns;
            const int x1 = (c0 + block) * photo.width() / columns;
            const int y0 = r0 * photo.height() / rows;
            const int y1 = (r0 + block) * photo.height() / rows;
            double light = 0.0;
            for (int y = y0; y < y1; ++y) {
                const uchar *p = photo.constScanLine(y);
                for (int x = x0; x < x1; ++x)
                    light += (p[3 * x] + p[3 * x + 1] + p[3 * x + 2]) / (3.0 * 255.0);
            }
            light /= double((x1 - x0) * (y1 - y0));
            const double expected = record->getForward() ? 1.0 - light : light;
            error += std::fabs(share - expected);
            lowest = std::min(lowest, share);
            highest = std::max(highest, share);
            ++blocks;
        }
    ASSERT_GT(blocks, 300);
    EXPECT_LT(error / blocks, 0.06) << "burnt shares from " << lowest << " to " << highest;
    EXPECT_GT(highest - lowest, 0.5) << "the program burns no picture";
}

// The custom 3-axis mode's operations list on a drawing and a mesh: a 2D pocket of the part's
// outline and a 3D relief of the mesh, each clicked in the view and added from the list's Add,
// with tools from the library.
TEST_P(MainWindowModeRoad, Custom3AxisFromADrawingAndAMeshToTheSameProgramAfterAStartAgain)
{
    road = QStringLiteral("custom3axis");
    const OwnModalHandling ownModal;
    chooseMode(ModeCustom3Axis, "mode_road_chooser_custom3axis");
    if (IsSkipped() || HasFatalFailure())
        return;
    // The set-up from the summary's gear over the operations list, and back.
    auto *gear = area->findChild<QPushButton *>(QStringLiteral("btnImgProInfoLabelsSetUp"));
    ASSERT_NE(gear, nullptr);
    gear->click();
    ASSERT_TRUE(SchemeSetUpPage::existing(area)->isVisible()) << "the gear shows no set-up";
    typeStock(120.0, 80.0, 12.0);
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    ASSERT_TRUE(area->pathControl()->isVisible());
    importFile(QLatin1String(kModePartDrawing));
    importFile(QLatin1String(kModeMesh));
    centerOnStock({1});
    fitAll();
    const std::vector<Mesh *> closed = closedOutlinesWidestFirst();
    ASSERT_FALSE(closed.empty());
    Mesh *model = modelMesh();
    ASSERT_NE(model, nullptr) << "the mesh is not in the scene";

    KnifePathControl *list = area->pathControl();
    const auto addClicked = [&](Mesh *object, int type) -> BasePathWgt * {
        pointer.click(QPoint(4, 4));
        pointer.click(pixelOf(object));
        EXPECT_EQ(scene()->selection, std::vector<Mesh *>{object}) << "the click missed it";
        const int before = list->cards().size();
        list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        AddKnifeTypeDlg *add = area->addPathDialog();
        if (!add->isVisible())
            return nullptr;
        grabWindow(QStringLiteral("mode_road_add_custom3axis"), add);
        add->typeButton(type)->click();
        if (list->cards().size() != before + 1)
            return nullptr;
        KnifePathDragWdg *card = list->findPathCard(operations().last()->getId());
        if (!card)
            return nullptr;
        card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
        return area->pathDialog();
    };
    const auto generate = [&](BasePathWgt *dialog, const char *tool, double endDepth) {
        toolWanted = named(tool);
        dialog->toolSection()->chooseTool();
        if (auto *end = dialog->depthSection()
                            ? dialog->depthSection()->findChild<UnitDoubleSpinBox *>(
                                  QStringLiteral("lineEditEndDepth"))
                            : nullptr)
            end->setValue(endDepth);
        dialog->calculate();
        EXPECT_TRUE(fenrik::test::calculationsEnded());
        Paths *record = dialog->pathInfo();
        dialog->closeDialog();
        return record;
    };
    BasePathWgt *pocket = addClicked(closed.front(), PathType::kPocket2D);
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->pathInfo()->getSelectedMeshes(), std::vector<std::string>{closed.front()->id});
    Paths *pocketRecord = generate(pocket, GetParam().flatMill, 1.0);
    BasePathWgt *relief = addClicked(model, PathType::kRelief3D);
    ASSERT_NE(relief, nullptr);
    Paths *reliefRecord = generate(relief, GetParam().flatMill, 2.0);

    const QList<Paths *> made{pocketRecord, reliefRecord};
    for (Paths *record : made) {
        SCOPED_TRACE(record->getPathName().toStdString());
        EXPECT_EQ(record->getPathState(), 1);
        EXPECT_FALSE(record->getTools().isEmpty());
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    grabWindow(QStringLiteral("mode_road_toolpaths_custom3axis"));
    previewAndSimulate(made);
    exportSaveReopenExport(2);
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowModeRoad, ::testing::ValuesIn(kModeLanguages));

} // namespace
} // namespace fenrik::test
