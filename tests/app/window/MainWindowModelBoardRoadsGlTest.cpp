// A new user's road in a machining mode of the chooser, on the main window with its 3D view on
// the X screen and an empty home: the library is what the program's start puts there. The mode
// is chosen, a real file of the mode imported, its objects chosen by clicks in the view, the
// mode's operations made with tools from the library, generated, previewed and simulated (the
// stock is seen being cut), exported, saved, the window closed and started again, the project
// reopened and exported again to the same program. Pictures go beside this program, or to
// FENRIK_SCREENSHOT_DIR, in English and Simplified Chinese.

#include "ModelBoardRoadSupport.h"
#include "WindowTestSupport.h"

#include <support/StallMeter.h>

#include <app/internal/Startup.h>
#include <i18n/Translator.h>
#include <library/DatabaseControl.h>
#include <library/StarterLibrary.h>
#include <operations/CutterCmbWgt.h>
#include <operations/ExportPathsWidget.h>
#include <operations/BasePathWgt.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <sections/PathToolWidget.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationStockLayer.h>
#include <operations/SimulationView.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/StockInfo.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <schemeui/Drill3DSchemeItemWgt.h>
#include <schemeui/Pocket3DSchemeItemWgt.h>
#include <schemeui/BasePathItemWgt.h>
#include <schemeui/Relief4DSchemeWgt.h>
#include <schemeui/ProjectBasicInfoWidget.h>
#include <schemeui/SchemeSetUpPage.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeStepsPage.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeItemFrame.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/PreviewPlaybackBar.h>
#include <workarea/PreviewSimulation.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBStrategyWidget.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <project/PcbProjectState.h>
#include <operations/AddKnifeTypeDlg.h>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <ostream>

namespace fenrik::test {
namespace {

// A language the user runs the program in from its start, the suffix of its pictures and the
// language the start names the starter tools in.
struct ModelBoardLanguage
{
    int language;
    const char *suffix;
    const char *starterNames;
};

const ModelBoardLanguage kModelBoardLanguages[] = {{0, "", ""}, {1, "_zh_CN", "zh_CN"}};

void PrintTo(const ModelBoardLanguage &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix + 1 : "en");
}

using fenrik::test::OwnClock;
using fenrik::test::StallMeter;

// Clicks Stop in the work area's progress as it comes up with that text: the work it shows for
// has started by then.
class StopWhenShown : public QObject
{
public:
    StopWhenShown(QProgressDialog *dialog, const char *text,
                  std::function<void()> beforeStop = {})
        : m_dialog(dialog), m_text(QCoreApplication::translate("CutterPathDesignArea", text)),
          m_beforeStop(std::move(beforeStop))
    {
        dialog->installEventFilter(this);
    }
    ~StopWhenShown() override { m_dialog->removeEventFilter(this); }
    bool clicked() const { return m_clicked; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_clicked && m_dialog->labelText() == m_text)
            if (auto *stop = m_dialog->findChild<QPushButton *>()) {
                m_clicked = true;
                if (m_beforeStop)
                    m_beforeStop();
                stop->click();
            }
        return false;
    }

private:
    QProgressDialog *m_dialog;
    QString m_text;
    std::function<void()> m_beforeStop;
    bool m_clicked = false;
};

class ModelBoardRoad : public WindowTest, public ::testing::WithParamInterface<ModelBoardLanguage>
{
protected:
    void SetUp() override
    {
        translator.setLanguage(GetParam().language);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        dropLibraryConnections();
        // The start's resources, before any window as the program registers them.
        registerStartResources();
        WindowTest::SetUp();
        // What the program's start does to an empty home's library, and the window's look.
        DatabaseControl(QStringLiteral("MainWidgetUI")).createOfficialTables();
        ASSERT_TRUE(StarterLibrary::prepareBundled(QStringLiteral("MainWidgetUI"),
                                                   QLatin1String(GetParam().starterNames)));
        applyProgramLook(GetParam().language);
        showWindow();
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
        qApp->setStyleSheet(QString());
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
        translator.setLanguage(0);
        dropLibraryConnections();
    }

    void showWindow()
    {
        CutterLibWgt::instance()->reloadGroups();
        window->reloadLibraryLists();
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1280, 900);
        window->show();
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    // A starter tool's name as the start named it in the language: "Drill 3 mm".
    QString toolName(const char *kind, double diameter) const
    {
        struct Kind
        {
            const char *english;
            const char *chinese;
        };
        static const Kind kinds[] = {{"Drill", "\u94bb\u5934"},
                                     {"Flat End Mill", "\u5e73\u5e95\u94e3\u5200"},
                                     {"Ball End Mill", "\u7403\u5934\u94e3\u5200"}};
        QString name = QLatin1String(kind);
        if (GetParam().language == 1)
            for (const Kind &k : kinds)
                if (name == QLatin1String(k.english))
                    name = QString::fromUtf8(k.chinese);
        return name + QLatin1Char(' ') + QString::number(diameter) + QStringLiteral(" mm");
    }

    QString shotName(const char *name) const
    {
        return QLatin1String(name) + QLatin1String(GetParam().suffix) + QStringLiteral(".png");
    }

    void shoot(const char *name, QWidget *dialog = nullptr)
    {
        grabRoadWindow(window, view, shotName(name), dialog);
    }

    // The work area the window shows, answered by the test; false without a GL view.
    bool takeArea()
    {
        area = window->findChild<CutterPathDesignArea *>();
        if (!area)
            return false;
        view = area->view();
        view->windowActive = [] { return false; };
        view->grabFramebuffer();
        if (!view->app())
            return false;
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        area->chooseExportFile = [this](QWidget *, const QString &, const QString &proposed,
                                        const QString &) {
            proposals << proposed;
            return exportTo;
        };
        return true;
    }

    // A new project of the mode, as chosen in the chooser File > New shows.
    bool choose(ModeSelectorType mode)
    {
        CutterPathDesignArea *started = startProject(mode);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        return started && takeArea();
    }

    // The import as the user runs it from the page's Import; the longest stall of the window
    // while it ran.
    qint64 importFile(const QString &file)
    {
        const StallMeter stall;
        ModalDriver driver({file});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        EXPECT_TRUE(waitUntil([this] { return !area->isImporting(); }, 60000));
        EXPECT_EQ(driver.seen, QStringList({QStringLiteral("file dialog")}));
        return stall.longestMs();
    }

    // The export dialog takes what it checked, the origin dialog the front-left top corner and
    // the library the first tool the test wants.
    int answerDialog(QDialog *dialog)
    {
        if (qobject_cast<ExportPathsWidget *>(dialog))
            return QDialog::Accepted;
        if (dialog->objectName() == QLatin1String("SetCoordinateDlg")) {
            dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_leftBottom"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("btnOKChange"))->click();
            return QDialog::Accepted;
        }
        if (auto *library = qobject_cast<CutterLibWgt *>(dialog)) {
            if (!libraryShot) {
                libraryShot = true;
                shoot("mode_road_library", library);
            }
            return chooseInLibrary(library, toolWanted, &libraryRows);
        }
        return QDialog::Rejected;
    }

    // A tool from the library through the row's edit button: the first whose row `wanted`
    // takes.
    void pickTool(CutterCmbWgt *row, const std::function<bool(const QString &)> &wanted)
    {
        ASSERT_NE(row, nullptr);
        toolWanted = wanted;
        row->findChild<QPushButton *>(QStringLiteral("btnImgEdit"))->click();
        QCoreApplication::processEvents();
    }

    // A click of the user in the view at the pixel, the mouse having come there first.
    void clickInView(const QPoint &pixel)
    {
        QTest::mouseMove(view, pixel);
        view->grabFramebuffer();
        view->grabFramebuffer();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, pixel);
        view->grabFramebuffer();
        QCoreApplication::processEvents();
    }

    // Pixels of the mesh's surface as the view shows it: the middles of its triangles nearest
    // the camera first, a few dozen spread over it.
    std::vector<QPoint> surfacePixels(Mesh *mesh) const
    {
        std::vector<std::pair<float, QPoint>> found;
        if (!mesh->geometry)
            return {};
        const std::vector<glm::vec3> &at = mesh->geometry->position.values;
        std::vector<std::uint32_t> corners = mesh->geometry->indices.values;
        if (corners.empty())
            for (std::uint32_t k = 0; k < at.size(); ++k)
                corners.push_back(k);
        const Camera &camera = *view->app()->camera;
        const std::size_t triangles = corners.size() / 3;
        const std::size_t step = std::max<std::size_t>(1, triangles / 400);
        for (std::size_t t = 0; t < triangles; t += step) {
            const glm::vec3 middle = (at[corners[3 * t]] + at[corners[3 * t + 1]] +
                                      at[corners[3 * t + 2]]) / 3.0f;
            const glm::vec3 world = glm::vec3(mesh->worldMatrix * glm::vec4(middle, 1.0f));
            const QPoint pixel = screenPoint(view, world);
            if (view->rect().adjusted(20, 20, -20, -20).contains(pixel))
                found.push_back({glm::distance(world, camera.eye), pixel});
        }
        std::sort(found.begin(), found.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<QPoint> pixels;
        for (std::size_t k = 0; k < found.size() && pixels.size() < 40; k += 1 + found.size() / 40)
            pixels.push_back(found[k].second);
        return pixels;
    }

    // Chooses the mesh for an item by a click on it in the view, as the user does: the pixels
    // of its surface in turn until the chooser's card counts one. The count, or -1.
    // The selection's chooser of an item's row, or the row itself.
    static ChooseObjBtnWgt *chooserIn(QWidget *row)
    {
        if (auto *own = qobject_cast<ChooseObjBtnWgt *>(row))
            return own;
        return row ? row->findChild<ChooseObjBtnWgt *>() : nullptr;
    }

    int chooseMeshByClick(QWidget *row, Mesh *mesh)
    {
        auto *chooser = chooserIn(row);
        if (!chooser) {
            ADD_FAILURE() << "the item's chooser is not the selection's";
            return -1;
        }
        QApplication::setActiveWindow(window);
        area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
        view->grabFramebuffer();
        chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
        if (!area->isChoosingObj() || !chooser->popup()) {
            ADD_FAILURE() << "no choice started";
            return -1;
        }
        auto *counted = chooser->popup()->findChild<ChooseObjBtnWgt *>();
        for (const QPoint &pixel : surfacePixels(mesh)) {
            clickInView(pixel);
            if (counted && counted->chosenCount() > 0)
                break;
        }
        return chooseByClicks(row, {}, false);
    }

    // Chooses the objects of an item by clicks in the view at the pixels: its chooser started,
    // the pixels clicked, the card confirmed. The count the chooser holds then.
    // `start` false: the choice runs already.
    int chooseByClicks(QWidget *row, const std::vector<QPoint> &pixels, bool start = true)
    {
        auto *chooser = chooserIn(row);
        if (!chooser) {
            ADD_FAILURE() << "the item's chooser is not the selection's";
            return -1;
        }
        QApplication::setActiveWindow(window);
        if (start)
            chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
        if (!area->isChoosingObj()) {
            ADD_FAILURE() << "no choice started";
            return -1;
        }
        for (const QPoint &pixel : pixels)
            clickInView(pixel);
        QWidget *card = chooser->popup();
        shoot("mode_road_choose", card);
        QAbstractButton *ok = card ? shownButton(card, QStringLiteral("btnImgOkObj")) : nullptr;
        if (!ok) {
            ADD_FAILURE() << "no confirm while choosing";
            return -1;
        }
        ok->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(area->isChoosingObj());
        return chooser->chosenCount();
    }

    // The stock's length and width typed into the set-up form.
    void sizeStock(double length, double width)
    {
        ProjectBasicInfoWidget *form = SchemeSetUpPage::existing(area)->form();
        for (const auto &[name, value] : {std::make_pair("dspbLength", length),
                                          std::make_pair("dspbWidth", width)}) {
            auto *box = form ? form->findChild<UnitDoubleSpinBox *>(QLatin1String(name)) : nullptr;
            if (!box) {
                ADD_FAILURE() << "no " << name << " on the set-up form";
                return;
            }
            box->setValue(value);
            emit box->editingFinished();
        }
        QCoreApplication::processEvents();
        const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        EXPECT_DOUBLE_EQ(stock.length, length);
        EXPECT_DOUBLE_EQ(stock.width, width);
    }

    // The set-up form's top-centre anchor and Apply, as a user puts a relief's model with its
    // top just under the stock's.
    void placeModelUnderTheStockTop()
    {
        ProjectBasicInfoWidget *form = SchemeSetUpPage::existing(area)->form();
        auto *top = form ? form->findChild<QRadioButton *>(QStringLiteral("rbTopCenter")) : nullptr;
        auto *apply = form ? form->findChild<QPushButton *>(QStringLiteral("btnAlign")) : nullptr;
        if (!top || !apply || !top->isVisible()) {
            ADD_FAILURE() << "no top-centre anchor on the set-up form";
            return;
        }
        top->click();
        apply->click();
        QCoreApplication::processEvents();
    }

    QList<Paths *> operations() const
    {
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        return item ? item->getPathList() : QList<Paths *>();
    }

    // A board's operations: those of its Top and then its Bottom coordinate.
    static QList<Paths *> boardOperations()
    {
        QList<Paths *> all;
        const ProjectData &project = ProjectManager::instance()->projectData();
        for (int side : {0, 1})
            if (const auto it = project.designItems.find(side);
                it != project.designItems.end() && it->second)
                all << it->second->getPathList();
        return all;
    }

    // Where the toolpaths of the operations lie in the scene.
    Box3 toolpathBox() const
    {
        Box3 box = Box3::makeEmpty();
        for (const Paths *record : operations())
            for (const auto &entry : record->getGcodeMeshUuidMap())
                for (const std::string &id : entry.second)
                    if (Mesh *mesh = scene()->findMeshRecursive(id))
                        box.unionWith(mesh->worldBoundingBox());
        return box;
    }

    // How far a preview plays before the road's own step: into the program until the cut is
    // seen, or only until the tool moves, where another language's run of the same road
    // plays the long program and this one shows its texts and pictures.
    // How far the preview is played: a hundredth of the program at least, until the tool
    // moves, or to the program's end at the fastest speed.
    enum class Play { UntilCut, UntilMoving, ToTheEnd };

    // The preview from the list's button, played (a hundredth of it at least): the stock is
    // drawn, and cut where the toolpaths run; then the road's own step (if any) while the
    // preview runs, and the preview is left again. The screenshots' names begin with shots;
    // stalled, when given, is the longest the window stood still while the program was loaded
    // and played (the test's own grabs of the view left out).
    void previewCutsTheStock(const std::string &shots = "mode_road",
                             const std::function<void(SimulationControls &)> &whileCut = {},
                             qint64 *stalled = nullptr, Play play = Play::UntilCut)
    {
        SimulationControls *controls = area->findChild<SimulationControls *>();
        ASSERT_NE(controls, nullptr);
        const Box3 toolpath = toolpathBox();
        ASSERT_FALSE(toolpath.isEmpty());
        area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
        view->grabFramebuffer();
        const QImage design = view->grabFramebuffer();

        auto stall = std::make_unique<StallMeter>();
        SimulationStockLayer *layer = previewUntilStockShows(area, view, warnings);
        qint64 longest = stall->longestMs();
        ASSERT_NE(layer, nullptr);
        // The user frames the stock now shown: a small part's own frame looks at the stock's
        // side from close by.
        area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
        view->grabFramebuffer();
        QWidget *bar = area->previewPlayback().bar();
        // The stock alone, the tool hidden: the tool moving over the stock changes as many
        // pixels as a cut does.
        auto *showTool = area->findChild<QCheckBox *>(QStringLiteral("checkBox__show_tool"));
        ASSERT_NE(showTool, nullptr);
        const auto stockAlone = [&] {
            const bool shown = showTool->isChecked();
            if (shown)
                showTool->click();
            view->grabFramebuffer();
            const QImage image = view->grabFramebuffer();
            if (shown)
                showTool->click();
            return image;
        };
        const QImage uncut = stockAlone();
        SimulationView *panel = controls->view();
        const QImage panelUncut = panel->grabFramebuffer();
        shoot((shots + "_stock").c_str());
        const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        // A round bar lies along X, as wide and as high as it is across.
        const bool round = stock.StockShape == 0;
        const glm::vec3 half(float(stock.length / 2),
                             float((round ? stock.diameter : stock.width) / 2),
                             float((round ? stock.diameter : stock.height) / 2));
        const QRect stockRegion = screenRegion(view, Box3::fromPoints(-half, half)) & view->rect();
        EXPECT_GT(changedIn(design, uncut, stockRegion, true),
                  stockRegion.width() * stockRegion.height() / 8)
            << "no stock drawn";

        stall = std::make_unique<StallMeter>();
        if (play == Play::ToTheEnd) {
            bool fastest = false;
            for (QPushButton *button : bar->findChildren<QPushButton *>())
                if (button->property("previewSpeedBtn").toBool() &&
                    button->text() == QLatin1String("20x")) {
                    button->click();
                    fastest = true;
                }
            EXPECT_TRUE(fastest) << "no 20x speed button";
        }
        bar->findChild<QPushButton *>(QStringLiteral("btnPreviewPlayOrStop"))->click();
        stocksim::DexelVisualizer &run = controls->visualizer();
        if (play == Play::UntilMoving) {
            ASSERT_TRUE(waitUntil([&] { return run.currentMove() > 0 || run.isFinished(); },
                                  240000))
                << run.statusText() << " " << layer->failureText();
            if (stalled)
                *stalled = std::max(longest, stall->longestMs());
            shoot((shots + "_playing").c_str());
            if (whileCut)
                whileCut(*controls);
            area->findChild<QPushButton *>(QStringLiteral("btnTxtExitPreview"))->click();
            EXPECT_FALSE(area->isPreviewActive());
            return;
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                // Part of the program is enough to see the stock being cut: a relief's whole
                // program takes minutes on a CPU preview, and every part of it played meshes
                // the whole stock several times over. A relief's or a four-axis roughing's
                // first layers cut the stock's top or skin all over, so a hundredth changes
                // five times the pixels the cut check below wants; a twentieth took those roads
                // one and a half to two times the CPU. The stock shown follows the run: it is
                // taken once it too is cut that far, as the first moves may cut nothing yet.
                return (run.isFinished() && layer->shownFraction() >= 1.0f) ||
                       (play != Play::ToTheEnd &&
                        area->previewPlayback().simulation()->progressFraction() >= 0.01 &&
                        layer->shownFraction() >= 0.01f);
            },
            play == Play::ToTheEnd ? 600000 : 240000))
            << run.statusText() << " " << layer->shownFraction() << " " << layer->failureText();
        longest = std::max(longest, stall->longestMs());
        if (stalled)
            *stalled = longest;
        const QImage cut = stockAlone();
        shoot((shots + "_cut").c_str());
        const QRect cutRegion = screenRegion(view, toolpath) & view->rect();
        ASSERT_GT(cutRegion.width() * cutRegion.height(), 400) << "the toolpath is not in the view";
        EXPECT_GT(changedIn(uncut, cut, cutRegion, true), 200) << "the stock was not cut";
        // The panel mills the same run: a dark or still panel changes nothing.
        EXPECT_GT(changedIn(panelUncut, panel->grabFramebuffer(), panelUncut.rect(), true), 20)
            << "the panel did not change while the run milled: "
            << panel->failureText().toStdString();
        if (play == Play::ToTheEnd) {
            // Once all the end brings is drawn, the cut stock stays in the 3D view and the
            // panel: the view went back to the uncut board once.
            EXPECT_TRUE(waitUntil([&] { return !layer->isActive() && !panel->isPolling(); },
                                  60000));
            const QImage after = stockAlone();
            EXPECT_GT(changedIn(uncut, after, cutRegion, true), 200)
                << "the 3D view lost the cut after the end";
            EXPECT_GT(changedIn(panelUncut, panel->grabFramebuffer(), panelUncut.rect(), true),
                      20)
                << "the panel lost the cut after the end";
            shoot((shots + "_finished").c_str());
        }
        if (whileCut)
            whileCut(*controls);
        area->findChild<QPushButton *>(QStringLiteral("btnTxtExitPreview"))->click();
        EXPECT_FALSE(area->isPreviewActive());
    }

    // The program exported from the list's button to the file of that name.
    QByteArray exportProgram(const QString &name)
    {
        exportTo = files.filePath(name);
        QFile::remove(exportTo);
        area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainExportPath"))->click();
        EXPECT_TRUE(awaitExportJob());
        return readAllOf(exportTo);
    }

    // Saved under the name, the window closed, a window started again and the project opened
    // in it; the number of operations it came back with, or -1.
    int saveRestartAndReopen(const QString &name)
    {
        const QString saved = files.filePath(name + QStringLiteral(".fks"));
        {
            ModalDriver driver({files.filePath(name)});
            window->on_actionSaveAs_triggered();
        }
        if (!QFile::exists(saved)) {
            ADD_FAILURE() << "not saved";
            return -1;
        }
        // The user quits, says Yes to the quit question (the saved project asks nothing more)
        // and starts the program again.
        {
            ModalDriver quitting({QCoreApplication::translate("MyMessageBox", "Yes")});
            EXPECT_EQ(runInApplicationLoop([this] { window->close(); }), kStepReturned);
            EXPECT_EQ(quitting.seen.size(), 1) << quitting.seen.join('\n').toStdString();
        }
        // The window deletes itself once closed.
        EXPECT_TRUE(!window || !window->isVisible()) << "the window did not close";
        ProjectManager::instance()->setSceneStore(nullptr);
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        area = nullptr;
        view = nullptr;
        resetManager();
        window = new MainWindow(*ProjectManager::instance(), nullptr);
        // A new process would start with a new scene: the controller outlives the window here,
        // its scene holding what the old view's context made.
        DesignAreaController::instance()->resetScene();
        // A clean quit leaves nothing to recover: no box at the new start.
        ModalDriver starting;
        showWindow();
        window->openProject(saved);
        if (!waitUntil([this] { return !window->isOpeningProject(); }, 60000)) {
            ADD_FAILURE() << "the project never opened";
            return -1;
        }
        // The opened operations are made again after the open, one job after another.
        if (!calculationsEnded()) {
            ADD_FAILURE() << "the opened operations were never made again";
            return -1;
        }
        EXPECT_TRUE(starting.seen.isEmpty()) << starting.seen.join('\n').toStdString();
        if (!takeArea()) {
            ADD_FAILURE() << "no work area after reopening";
            return -1;
        }
        return operations().size();
    }

    // The second half of every road: preview and simulation, export, save, a new start,
    // reopen and export again to the same program. The English road plays as `english` says
    // (into the program until the cut is seen, by default); the Chinese one, the same road,
    // stops once the tool moves.
    void previewExportSaveReopenExport(Play english = Play::UntilCut)
    {
        previewCutsTheStock("mode_road", {}, nullptr,
                            GetParam().language == 0 ? english : Play::UntilMoving);
        if (HasFatalFailure())
            return;
        const QByteArray first = exportProgram(QStringLiteral("first.nc"));
        ASSERT_FALSE(first.isEmpty()) << warnings.join('\n').toStdString();
        for (const char *word : {"G0", "G1"})
            EXPECT_TRUE(first.contains(word)) << word;
        const int made = operations().size();
        ASSERT_EQ(saveRestartAndReopen(QStringLiteral("road")), made);
        for (Paths *record : operations())
            EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record))
                << record->getPathName().toStdString();
        shoot("mode_road_reopened");
        const QByteArray second = exportProgram(QStringLiteral("second.nc"));
        ASSERT_FALSE(second.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(withoutThumbnail(second).toStdString(), withoutThumbnail(first).toStdString());
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    QPointer<CutterPathDesignArea> area;
    MainWidget *view = nullptr;
    std::function<bool(const QString &)> toolWanted = [](const QString &) { return true; };
    QStringList libraryRows;
    QStringList warnings;
    QStringList proposals;
    QString exportTo;
    bool libraryShot = false;
};

// A part from the Debian package occt-misc.
const char *const kStepPart = "/usr/share/opencascade/data/step/linkrods.step";

// The link rod of occt-misc (5 mm long) in a guided 3D milling project: an eye drilled (the
// hole picked on its wall in the view), the rod roughed with a flat mill and finished with a
// ball mill, each tool taken from the library.
TEST_P(ModelBoardRoad, GuidedMillingOfAStepPartDrillsRoughsAndFinishes)
{
    if (!QFile::exists(QLatin1String(kStepPart)))
        GTEST_SKIP() << kStepPart << " is not installed (package occt-misc)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(Mode3DModel));
    // A small block for the small part, as the user sizes it first: the cut shows in the view.
    sizeStock(16.0, 10.0);
    importFile(QLatin1String(kStepPart));
    ASSERT_FALSE(ProjectManager::instance()->projectData().lst3DModels.empty());
    Mesh *part = nullptr;
    scene()->currentAxisNode()->traverse([&part](Mesh *m) {
        if (!part && m->kind == MeshKind::FaceSelectable && m->geometry)
            part = m;
    });
    ASSERT_NE(part, nullptr);
    const glm::vec3 size = part->worldBoundingBox().size();
    RecordProperty("part_size", QStringLiteral("%1 x %2 x %3").arg(size.x).arg(size.y).arg(size.z).toStdString());
    shoot("mode_3d_imported");
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps && steps->isVisible()) << warnings.join('\n').toStdString();
    QPushButton *next = steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"));
    std::vector<int> walked;
    int pockets = 0;
    for (int k = 0; k < 8 && steps->isVisible() && steps->currentStep(); ++k) {
        SchemeStepWidget *step = steps->currentStep();
        const int type = step->stepType();
        walked.push_back(type);
        if (type == PathType::kDrill3D || type == PathType::kPocket3D) {
            step->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
            QCoreApplication::processEvents();
            SchemeItemFrame *item = step->itemAt(step->itemCount() - 1);
            ASSERT_NE(item, nullptr) << type;
            if (type == PathType::kDrill3D) {
                auto *drill = qobject_cast<Drill3DSchemeItemWgt *>(item);
                ASSERT_NE(drill, nullptr);
                ASSERT_TRUE(updateMeshUcsFaces(part, scene()));
                // The user turns the view and clicks a hole's wall while the item chooses.
                auto *chooser = item->chooser()->findChild<ChooseObjBtnWgt *>();
                ASSERT_NE(chooser, nullptr);
                QApplication::setActiveWindow(window);
                chooser->findChild<QPushButton *>(QStringLiteral("btnChooseObj"))->click();
                ASSERT_TRUE(area->isChoosingObj());
                QPoint wall;
                ASSERT_GT(hoverHoleWall(view, part, wall), 0) << "no hole wall under the mouse";
                EXPECT_GE(chooseByClicks(item->chooser(), {wall}, false), 1);
                ASSERT_GT(drill->minDiameter(), 0.0);
                // The largest starter drill that fits the smallest hole.
                const double fits = drill->minDiameter();
                pickTool(drill->toolRow(), [&](const QString &row) {
                    for (double d : {6.0, 5.0, 4.0, 3.0, 2.0, 1.5, 1.0, 0.8})
                        if (d <= fits + 1e-6)
                            return row.startsWith(toolName("Drill", d) + QLatin1Char('|'));
                    return false;
                });
                EXPECT_TRUE(drill->toolRow()->currentCutter().getToolName().startsWith(
                    toolName("Drill", fits).section(QLatin1Char(' '), 0, 0)))
                    << drill->toolRow()->currentCutter().getToolName().toStdString();
            } else {
                auto *pocket = qobject_cast<Pocket3DSchemeItemWgt *>(item);
                ASSERT_NE(pocket, nullptr);
                if (item->chooser()->chosenCount() == 0)
                    EXPECT_GE(chooseMeshByClick(item->chooser(), part), 1);
                // The rod is 5 mm long: the smallest mills of the starter set.
                const QString wanted = pockets == 0 ? toolName("Flat End Mill", 1.0)
                                                    : toolName("Ball End Mill", 1.0);
                pickTool(pocket->mainToolRow(), [&](const QString &row) {
                    return row.startsWith(wanted + QLatin1Char('|'));
                });
                EXPECT_EQ(pocket->mainToolRow()->currentCutter().getToolName(), wanted);
                // The rod's small eye is narrower than the main tool: the roughing asks for a
                // small-hole tool, taken from the library too.
                if (pocket->smallHoleRowShown()) {
                    const QString small = toolName("Flat End Mill", 1.0);
                    pickTool(pocket->smallHoleToolRow(), [&](const QString &row) {
                        return row.startsWith(small + QLatin1Char('|'));
                    });
                    EXPECT_EQ(pocket->smallHoleToolRow()->currentCutter().getToolName(), small);
                }
                ++pockets;
            }
            shoot(type == PathType::kDrill3D ? "mode_3d_drilling_step"
                  : pockets == 1             ? "mode_3d_roughing_step"
                                             : "mode_3d_finishing_step");
        }
        next->click();
        QCoreApplication::processEvents();
        // The last step's run ends with the events after the click.
        ASSERT_TRUE(calculationsEnded());
        if (steps->isVisible())
            ASSERT_NE(steps->currentStep(), step) << "the step did not pass: "
                                              << warnings.join('\n').toStdString();
    }
    EXPECT_FALSE(steps->isVisible()) << "the operations list follows the last step";
    EXPECT_EQ(pockets, 2) << "a roughing and a finishing step";
    const QList<Paths *> made = operations();
    QStringList names;
    bool allMade = !made.isEmpty();
    for (const Paths *record : made) {
        names << QStringLiteral("%1 state %2 depth %3..%4")
                     .arg(record->getPathName())
                     .arg(record->getPathState())
                     .arg(record->depth().getStartDepth())
                     .arg(record->depth().getEndDepth());
        allMade = allMade && record->getPathState() == 1;
    }
    shoot("mode_3d_generated");
    ASSERT_TRUE(allMade) << names.join(", ").toStdString() << "; the user reads:\n"
                         << warnings.join("\n--\n").toStdString();
    // The rod's eyes are narrower than the smallest mill of the starter set: the roughing's
    // small-hole tool says so, and those holes are left to the drilling.
    const QString noSmallTool =
        QCoreApplication::translate("ToolRecommendationAPI",
                                    "Tools are available, but none satisfy the recommendation "
                                    "rules for this toolpath.\nTry adjusting the stock blank "
                                    "size, model dimensions, or machining-related parameters, "
                                    "then run tool recommendation again.");
    // ...and names the rule the tools failed.
    const QString ruleNotMet =
        QCoreApplication::translate("ToolRecommendationAPI", "Rule not met: %1").arg(QString());
    for (const QString &text : warnings) {
        EXPECT_TRUE(text.contains(noSmallTool)) << text.toStdString();
        EXPECT_TRUE(text.contains(ruleNotMet)) << text.toStdString();
    }
    // Each operation after the clearance goes from where the clearance ended down to the
    // rod's bottom, never above its start nor past the stock.
    const double stockHeight = ProjectManager::instance()->projectData().stStockInfo.height;
    for (const Paths *record : made) {
        EXPECT_GT(record->depth().getEndDepth(), record->depth().getStartDepth())
            << names.join(", ").toStdString();
        EXPECT_LE(record->depth().getEndDepth(), stockHeight + 1e-6);
    }
    ASSERT_GE(made.size(), 3) << names.join(", ").toStdString();
    const auto hasType = [&](int type) {
        return std::any_of(made.begin(), made.end(),
                           [type](const Paths *r) { return r->getType() == type; });
    };
    EXPECT_TRUE(hasType(PathType::kDrill3D)) << names.join(", ").toStdString();
    EXPECT_TRUE(hasType(PathType::kPocket3D)) << names.join(", ").toStdString();
    shoot("mode_3d_toolpaths");
    // Played to its end: the 3D view once showed the uncut board after the last move.
    previewExportSaveReopenExport(Play::ToTheEnd);
}

// Models from the Debian package occt-misc: one carved as a relief, a smaller one about the
// rotary axis.
const char *const kReliefModel = "/usr/share/opencascade/data/stl/bearing.stl";
const char *const kRotaryModel = "/usr/share/opencascade/data/stl/sh2.stl";
// A board of the Debian package gerbv's examples, made in Protel: top copper, the board's
// mechanical layer and the plated holes.
const char *const kBoardFolder = "/usr/share/doc/gerbv/examples/protel-pnp/";

// The first mesh of the last imported model.
Mesh *lastModelMesh(Scene *scene)
{
    const auto &models = ProjectManager::instance()->projectData().lst3DModels;
    if (models.empty())
        return nullptr;
    for (const std::string &id : models.back()->getListMeshesUuids())
        if (Mesh *mesh = scene->findMeshRecursive(id)) {
            Mesh *found = nullptr;
            mesh->traverse([&found](Mesh *m) {
                if (!found && m->geometry && !m->geometry->position.values.empty())
                    found = m;
            });
            if (found)
                return found;
        }
    return nullptr;
}

// A model of occt-misc carved as a 3-axis relief: roughed with a flat mill, finished with a
// ball mill, both from the library.
TEST_P(ModelBoardRoad, ReliefOfAnStlModelIsRoughedAndFinished)
{
    if (!QFile::exists(QLatin1String(kReliefModel)))
        GTEST_SKIP() << kReliefModel << " is not installed (package occt-misc)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModeRelief3Axis));
    importFile(QLatin1String(kReliefModel));
    Mesh *model = lastModelMesh(scene());
    ASSERT_NE(model, nullptr);
    shoot("mode_relief_imported");
    // A block of wood a little larger than the 101 x 122 mm bearing, as the user sizes it.
    sizeStock(130.0, 140.0);
    placeModelUnderTheStockTop();
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    ASSERT_TRUE(steps && steps->isVisible()) << warnings.join('\n').toStdString();
    QPushButton *next = steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"));
    int reliefs = 0;
    for (int k = 0; k < 6 && steps->isVisible() && steps->currentStep(); ++k) {
        SchemeStepWidget *step = steps->currentStep();
        if (step->stepType() == PathType::kRelief3D) {
            step->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
            QCoreApplication::processEvents();
            auto *item = qobject_cast<BasePathItemWgt *>(step->itemAt(step->itemCount() - 1));
            ASSERT_NE(item, nullptr);
            if (item->chooser()->chosenCount() == 0)
                EXPECT_GE(chooseMeshByClick(item->chooser(), model), 1);
            if (item->findChildren<CutterCmbWgt *>().isEmpty())
                item->findChild<QPushButton *>(QStringLiteral("btn_RecommendTool"))->click();
            // The rules found none: the user adds a row for a tool of the library.
            if (item->findChildren<CutterCmbWgt *>().isEmpty()) {
                auto *add = item->findChild<QPushButton *>(QStringLiteral("btnAddKnifeTool"));
                if (!add || !add->isVisible())
                    GTEST_SKIP() << "the relief item has no tool and no way to add one: the "
                                    "rules recommend none for the model and its list hides "
                                    "its add button; the user reads:\n"
                                 << warnings.join("\n--\n").toStdString();
                add->click();
                warnings.clear();
            }
            const QList<CutterCmbWgt *> rows = item->findChildren<CutterCmbWgt *>();
            ASSERT_FALSE(rows.isEmpty()) << "no tool row in the relief item: "
                                         << warnings.join("\n--\n").toStdString();
            // Large tools, for a short program to simulate.
            const QString wanted = reliefs == 0 ? toolName("Flat End Mill", 6.0)
                                                : toolName("Ball End Mill", 6.0);
            pickTool(rows.first(), [&](const QString &row) {
                return row.startsWith(wanted + QLatin1Char('|'));
            });
            EXPECT_EQ(rows.first()->currentCutter().getToolName(), wanted);
            shoot(reliefs == 0 ? "mode_relief_roughing_step" : "mode_relief_finishing_step");
            ++reliefs;
        }
        next->click();
        QCoreApplication::processEvents();
        // The last step's run ends with the events after the click.
        ASSERT_TRUE(calculationsEnded());
        if (steps->isVisible())
            ASSERT_NE(steps->currentStep(), step)
                << "the step did not pass: " << warnings.join('\n').toStdString();
    }
    EXPECT_EQ(reliefs, 2);
    EXPECT_FALSE(steps->isVisible()) << "the operations list follows the last step";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n--\n").toStdString();
    const QList<Paths *> made = operations();
    ASSERT_EQ(made.size(), 2);
    for (const Paths *record : made) {
        EXPECT_EQ(record->getType(), PathType::kRelief3D);
        EXPECT_EQ(record->getPathState(), 1) << record->getPathName().toStdString();
    }
    shoot("mode_relief_toolpaths");
    previewExportSaveReopenExport();
}

// A model carved about the rotary axis from the rotary relief form: the form's objects chosen
// in the view, a roughing and a finishing tool from the library, up to Generate.
TEST_P(ModelBoardRoad, RotaryReliefOfAnStlModelGoesAsFarAsFourAxisHasLanded)
{
    if (!QFile::exists(QLatin1String(kRotaryModel)))
        GTEST_SKIP() << kRotaryModel << " is not installed (package occt-misc)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModeRotary4Axis));
    importFile(QLatin1String(kRotaryModel));
    Mesh *model = lastModelMesh(scene());
    ASSERT_NE(model, nullptr);
    shoot("mode_rotary_imported");
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    auto *form = area->findChild<Relief4DSchemeWgt *>();
    ASSERT_TRUE(form && form->isVisible()) << warnings.join('\n').toStdString();
    if (!form->hasChosenObjects())
        EXPECT_GE(chooseMeshByClick(form->findChild<ChooseObjBtnWgt *>(QStringLiteral("wgtChooseObj")),
                                    model),
                  1);
    ASSERT_TRUE(form->hasChosenObjects());
    const auto toolRows = [&](const char *list) {
        auto *rows = form->findChild<QListWidget *>(QLatin1String(list));
        return rows ? rows->findChildren<CutterCmbWgt *>() : QList<CutterCmbWgt *>();
    };
    if (toolRows("lwRoughCutter").isEmpty())
        form->findChild<QPushButton *>(QStringLiteral("btnTxtGenerateCutter"))->click();
    if (toolRows("lwRoughCutter").isEmpty())
        form->findChild<QPushButton *>(QStringLiteral("btnAddRoughCutter"))->click();
    if (toolRows("lwFineCutter").isEmpty())
        form->findChild<QPushButton *>(QStringLiteral("btnAddFineCutter"))->click();
    ASSERT_FALSE(toolRows("lwRoughCutter").isEmpty()) << warnings.join("\n--\n").toStdString();
    ASSERT_FALSE(toolRows("lwFineCutter").isEmpty()) << warnings.join("\n--\n").toStdString();
    const QString rough = toolName("Flat End Mill", 3.0);
    const QString fine = toolName("Ball End Mill", 1.0);
    pickTool(toolRows("lwRoughCutter").first(),
             [&](const QString &row) { return row.startsWith(rough + QLatin1Char('|')); });
    pickTool(toolRows("lwFineCutter").first(),
             [&](const QString &row) { return row.startsWith(fine + QLatin1Char('|')); });
    EXPECT_EQ(toolRows("lwRoughCutter").first()->currentCutter().getToolName(), rough);
    EXPECT_EQ(toolRows("lwFineCutter").first()->currentCutter().getToolName(), fine);
    shoot("mode_rotary_form", form);
    // Generate, then Stop once the progress has moved on inside the roughing tool's widening
    // (between its grid, four sixths, and its passes, five sixths), which had stood still
    // there for a quarter of an hour on a model like this. A Stop is no failure: the run says
    // only that it was stopped.
    warnings.clear();
    QProgressDialog *progress = nullptr;
    bool stopped = false;
    bool stalled = false;
    QElapsedTimer shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        progress = area->calculationProgressDialog();
        if (stopped || !progress || !progress->isVisible())
            return;
        if (!shown.isValid())
            shown.start();
        const double share = double(progress->value()) / double(progress->maximum());
        const bool widening = share > 4.0 / 6.0 + 0.002 && share < 5.0 / 6.0 - 0.002;
        // A guard against a hang only.
        stalled = shown.elapsed() > 20 * 60 * 1000;
        if (!widening && !stalled)
            return;
        shoot("mode_rotary_generating");
        if (auto *stop = progress->findChild<QPushButton *>()) {
            stopped = true;
            stop->click();
        }
    });
    watch.start(20);
    auto *steps = area->findChild<SchemeStepsPage *>();
    ASSERT_NE(steps, nullptr);
    steps->findChild<QPushButton *>(QStringLiteral("btnSchemeStepNext"))->click();
    // The run's items end with the events after the click; the watch presses Stop meanwhile.
    ASSERT_TRUE(calculationsEnded());
    watch.stop();
    ASSERT_TRUE(stopped) << "no progress shown: " << warnings.join('\n').toStdString();
    EXPECT_FALSE(stalled) << "the progress stood still in the roughing tool's steps";
    const QString said = QCoreApplication::translate("CutterPathDesignArea",
                                                     "The tool path calculation was stopped.");
    EXPECT_EQ(warnings, QStringList{said}) << warnings.join('\n').toStdString();
    EXPECT_FALSE(progress->isVisible());
    shoot("mode_rotary_stopped");
}

// assimp's test model carved about the rotary axis with the shipped library and only the
// default 1/8" collet ticked: Calculate Tools gives a roughing tool that collet holds, never
// the refusal, and where its flutes fall short of the bar's depth the page names the figures.
TEST_P(ModelBoardRoad, RotaryCarvingWithTheDefaultColletGetsARoughingTool)
{
    const char *const modelFile = "/usr/share/assimp/models/STL/Wuson.stl";
    if (!QFile::exists(QLatin1String(modelFile)))
        GTEST_SKIP() << modelFile << " is not installed (package assimp-testmodels)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModeRotary4Axis));
    importFile(QLatin1String(modelFile));
    Mesh *model = lastModelMesh(scene());
    ASSERT_NE(model, nullptr);
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    auto *form = area->findChild<Relief4DSchemeWgt *>();
    ASSERT_TRUE(form && form->isVisible()) << warnings.join('\n').toStdString();
    const ProjectData &project = ProjectManager::instance()->projectData();
    ASSERT_EQ(project.lstClamDiameter.size(), 1);
    ASSERT_NEAR(project.lstClamDiameter.first(), 3.175, 1e-6);
    if (!form->hasChosenObjects())
        chooseMeshByClick(form->findChild<ChooseObjBtnWgt *>(QStringLiteral("wgtChooseObj")),
                          model);
    ASSERT_TRUE(form->hasChosenObjects());
    warnings.clear();
    form->findChild<QPushButton *>(QStringLiteral("btnTxtGenerateCutter"))->click();
    auto *rows = form->findChild<QListWidget *>(QStringLiteral("lwRoughCutter"));
    ASSERT_TRUE(rows);
    const QList<CutterCmbWgt *> rough = rows->findChildren<CutterCmbWgt *>();
    ASSERT_EQ(rough.size(), 1) << warnings.join("\n--\n").toStdString();
    const Tool tool = rough.first()->currentCutter();
    EXPECT_FALSE(tool.getId().isEmpty());
    EXPECT_NEAR(tool.getHandleDiameter(), 3.175, 1e-6) << tool.getToolName().toStdString();
    const double depth = double(project.stModelInfo.requiredCutDepth) - 0.4;
    if (tool.getFluteLength() < depth - 1e-3) {
        ASSERT_EQ(warnings.size(), 1) << warnings.join("\n--\n").toStdString();
        EXPECT_TRUE(warnings.first().contains(tool.getToolName())) << warnings.first().toStdString();
        EXPECT_TRUE(warnings.first().contains(QString::number(tool.getFluteLength(), 'g', 4)))
            << warnings.first().toStdString();
    } else {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n--\n").toStdString();
    }
    shoot("mode_rotary_default_collet", form);
}

// A custom four-axis project: the operations list offers the rotary carving (the four-axis
// rough, middle and finish job is not among its cards); it is added on the model chosen in the
// view, its tool taken from the library, calculated and stopped.
TEST_P(ModelBoardRoad, CustomFourAxisCarvesTheModelAsFarAsFourAxisHasLanded)
{
    if (!QFile::exists(QLatin1String(kReliefModel)))
        GTEST_SKIP() << kReliefModel << " is not installed (package occt-misc)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModeCustom4Axis));
    importFile(QLatin1String(kReliefModel));
    Mesh *model = lastModelMesh(scene());
    ASSERT_NE(model, nullptr);
    KnifePathControl *list = area->pathControl();
    list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
    AddKnifeTypeDlg *add = area->addPathDialog();
    ASSERT_TRUE(add->isVisible());
    shoot("mode_custom4_add", add);
    ASSERT_NE(add->typeButton(PathType::kRotationRelief), nullptr);
    EXPECT_EQ(add->typeButton(PathType::kRotation4D), nullptr)
        << "the four-axis job has a card now: walk it here";
    add->typeButton(PathType::kRotationRelief)->click();
    ASSERT_EQ(list->cards().size(), 1);
    Paths *record = operations().last();
    KnifePathDragWdg *card = list->findPathCard(record->getId());
    ASSERT_NE(card, nullptr);
    // The model chosen in the view from the card.
    EXPECT_GE(chooseMeshByClick(card->chooser(), model), 1);
    card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
    BasePathWgt *dialog = area->pathDialog();
    ASSERT_NE(dialog, nullptr);
    const QString mill = toolName("Ball End Mill", 3.0);
    toolWanted = [&](const QString &row) { return row.startsWith(mill + QLatin1Char('|')); };
    dialog->toolSection()->chooseTool();
    shoot("mode_custom4_dialog", dialog);
    // Calculate: the rotary carving of this model takes minutes of CPU, on the operation job
    // now. Its progress shows while the window stays live, and Stop ends it within a second,
    // the record as it was.
    const auto before = record->getGcodeMeshUuidMap();
    warnings.clear();
    // Calculate returns once the job has ended: what happens meanwhile is watched from a timer
    // the window's loop runs. The stall is measured from the progress shown until the grid has
    // been sampled a while (half the steps done); then the progress is pictured and Stop
    // pressed.
    QProgressDialog *progress = nullptr;
    std::unique_ptr<StallMeter> stall;
    qint64 runningStall = -1;
    QElapsedTimer sampling;
    QElapsedTimer stopping;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        progress = area->calculationProgressDialog();
        if (stopping.isValid() || !progress || !progress->isVisible())
            return;
        if (!stall)
            stall = std::make_unique<StallMeter>();
        if (progress->value() < progress->maximum() / 2)
            return;
        // The first ray query of the program starts the OpenCL runtime (a second on the host
        // device), which no Stop reaches: pressed once the sampling runs.
        if (!sampling.isValid())
            sampling.start();
        if (sampling.elapsed() < 1500)
            return;
        runningStall = stall->longestMs();
        EXPECT_EQ(record->getPathState(), 0);
        shoot("mode_custom4_calculating");
        // Stop, as the user presses it.
        auto *stop = progress->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        stopping.start();
        stop->click();
    });
    watch.start(20);
    QElapsedTimer calculating;
    calculating.start();
    dialog->findChild<QPushButton *>(QStringLiteral("btnMainCalculate"))->click();
    EXPECT_TRUE(fenrik::test::calculationsEnded());
    watch.stop();
    ASSERT_TRUE(stopping.isValid())
        << "no progress shown in " << calculating.elapsed() << " ms; "
        << warnings.join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return record->getPathState() != 0; }, 10000));
    const qint64 stopMs = stopping.elapsed();
    std::cout << "rotary Calculate: longest stall " << runningStall << " ms while it ran, "
              << "stopped in " << stopMs << " ms" << std::endl;
    RecordProperty("running_stall_ms", static_cast<int>(runningStall));
    // Told, not held: how soon the job answers Stop is checked without a clock below the
    // window, and a loaded machine decides the rest.
    RecordProperty("stop_ms", static_cast<int>(stopMs));
    // The window served its events while the job ran. On Mesa's software renderer, with the
    // job's threads on every core, a frame of the view takes a few hundred milliseconds: the
    // stall is told, not held to a bound here.
    EXPECT_GE(runningStall, 0);
    EXPECT_EQ(record->getPathState(), 2);
    EXPECT_EQ(record->getGcodeMeshUuidMap(), before);
    EXPECT_FALSE(progress->isVisible());
    shoot("mode_custom4_stopped");
}

// The four-axis rough / middle / finish job in a custom four-axis project on the screw of
// occt-misc: the job (which the add dialog does not offer yet, so it is added as an opened
// project brings it) calculated from its own dialog, its stages previewed in the view, a rest
// stage with nothing to mill named, and the program exported with its frame line and blocks.
TEST_P(ModelBoardRoad, TheFourAxisJobRoughsAndFinishesTheScrewAndExportsItsProgram)
{
    const char *const screwFile = "/usr/share/opencascade/data/step/screw.step";
    if (!QFile::exists(QLatin1String(screwFile)))
        GTEST_SKIP() << screwFile << " is not installed (package occt-misc)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModeCustom4Axis));
    importFile(QLatin1String(screwFile));
    Mesh *model = lastModelMesh(scene());
    ASSERT_NE(model, nullptr);
    // A round bar 30 mm across about the screw (20 mm across its head) in place of the new
    // project's 200 x 18 mm block, whose half diagonal would be roughed from 100 mm down.
    StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    stock.StockShape = 0;
    stock.diameter = 30.0;
    stock.length = 60.0;
    KnifePathControl *list = area->pathControl();
    list->sltAddCutterPath(PathType::kRotation4D, {model->id});
    ASSERT_EQ(list->cards().size(), 1);
    Paths *record = operations().last();
    ASSERT_EQ(record->getType(), PathType::kRotation4D);
    KnifePathDragWdg *card = list->findPathCard(record->getId());
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
    BasePathWgt *dialog = area->pathDialog();
    ASSERT_NE(dialog, nullptr);
    shoot("mode_fouraxis_dialog", dialog);
    warnings.clear();
    const StallMeter stall;
    dialog->findChild<QPushButton *>(QStringLiteral("btnMainCalculate"))->click();
    ASSERT_TRUE(waitUntil([&] { return record->getPathState() != 0; }, 120000));
    EXPECT_EQ(record->getPathState(), 1) << warnings.join('\n').toStdString();
    std::cout << "four-axis Calculate: longest stall " << stall.longestMs() << " ms" << std::endl;
    // Every stage is planned, each with its preview; a rest stage that found nothing to mill
    // is told once, in the window's language.
    const auto map = record->getGcodeMeshUuidMap();
    const bool rest = map.count(1) == 1;
    RecordProperty("rest_milling", rest ? 1 : 0);
    ASSERT_EQ(map.size(), rest ? 3u : 2u);
    EXPECT_EQ(map.begin()->first, 0);
    EXPECT_EQ(map.rbegin()->first, 2);
    if (rest) {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    } else {
        ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        EXPECT_EQ(warnings.front(),
                  QCoreApplication::translate("DesignAreaController",
                                              "The rough tool left no material the middle tool "
                                              "can reach: the program has no rest milling "
                                              "stage."));
        EXPECT_NE(warnings.front().toStdString().find(GetParam().language == 1 ? "\xe7\xb2\x97"
                                                                               : "rough"),
                  std::string::npos);
    }
    EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record));
    dialog->closeDialog();
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    view->grabFramebuffer();
    shoot("mode_fouraxis_toolpaths");

    const QByteArray program = exportProgram(QStringLiteral("four.nc"));
    ASSERT_FALSE(program.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(program.contains(";@FNK|TRIDEXEL_TRANSFORM|m00="));
    EXPECT_TRUE(program.contains(";@FNK|TRIDEXEL_STOCK|minx="));
    EXPECT_TRUE(program.contains("; ===== BEGIN ROUGHING =====\n"));
    EXPECT_TRUE(program.contains("T1 M6\n"));
    EXPECT_TRUE(program.contains("S12000 M3\n"));
    EXPECT_EQ(program.contains("; ===== BEGIN REST_MILLING =====\n"), rest);
    EXPECT_EQ(program.contains("T2 M6\n"), rest);
    EXPECT_TRUE(program.contains("; ===== BEGIN FINISHING =====\n"));
    EXPECT_TRUE(program.contains("T3 M6\n"));

    // The program played on the bar from the list's preview button: the bar turns under the
    // tool and is seen cut where the toolpaths run. Its hundreds of thousands of moves are read,
    // cut and meshed without the window freezing, and Stop takes the run back to its start.
    // Playing into them is minutes of CPU: the English road plays until the cut is seen, the
    // Chinese one stops as soon as the tool moves, for the preview's texts and pictures in its
    // language.
    qint64 stalled = 0;
    previewCutsTheStock(
        "mode_fouraxis",
        [&](SimulationControls &controls) {
            stocksim::DexelVisualizer &run = controls.visualizer();
            ASSERT_GT(run.currentMove(), 0);
            controls.findChild<QPushButton *>(QStringLiteral("btnSimulationStop"))->click();
            EXPECT_EQ(controls.statusText(),
                      QCoreApplication::translate("SimulationControls", "Stopped"));
            // Stopped for good: frames go by and the run stays where it was stopped.
            const std::int32_t stoppedAt = run.currentMove();
            for (int k = 0; k < 4; ++k)
                view->grabFramebuffer();
            QCoreApplication::processEvents();
            EXPECT_EQ(run.currentMove(), stoppedAt);
            EXPECT_FALSE(area->previewPlayback().simulation()->isPlaying());
            shoot("mode_fouraxis_stopped");
        },
        &stalled, GetParam().language == 0 ? Play::UntilCut : Play::UntilMoving);
    // Printed, not asserted: on a loaded machine the scheduler decides it.
    RecordProperty("longest_preview_stall_ms", int(stalled));
    std::cout << "four-axis preview: longest stall " << stalled << " ms" << std::endl;
}

// The user's changes on the Top strategy page of the board: a deeper copper isolation, typed
// into its End Depth and taken when the field is left, and the solder mask switched off.
// Each goes into the board document at once.
void changeTopStrategy(PCBStrategyWidget *strategy)
{
    const auto cardOf = [strategy](int type) -> QFrame * {
        for (QFrame *card : strategy->findChildren<QFrame *>(QStringLiteral("strategyCard")))
            if (card->property("pcbLayerType").toInt() == type)
                return card;
        return nullptr;
    };
    QFrame *copper = cardOf(1);
    ASSERT_TRUE(copper);
    auto *depth = copper->findChild<UnitDoubleSpinBox *>(QStringLiteral("strategyEndDepth"));
    ASSERT_TRUE(depth);
    depth->setValue(0.08);
    emit depth->editingFinished();
    QCoreApplication::processEvents();
    const PcbProjectState &board = ProjectManager::instance()->projectData().pcbProject;
    const auto strategyOf = [&board](PcbLayerType type) -> const PcbLayerStrategy * {
        for (const PcbLayerStrategy &s : board.layerStrategies)
            if (s.layerType == type && s.executionSide == PcbSide::Top)
                return &s;
        return nullptr;
    };
    ASSERT_TRUE(strategyOf(PcbLayerType::Copper));
    EXPECT_DOUBLE_EQ(strategyOf(PcbLayerType::Copper)->parameters.value("endDepthMm").toDouble(),
                     0.08);
    if (QFrame *mask = cardOf(2)) {
        for (QCheckBox *box : mask->findChildren<QCheckBox *>())
            if (box->property("cardEnable").toBool() && box->isChecked())
                box->click();
        ASSERT_TRUE(strategyOf(PcbLayerType::Soldermask));
        EXPECT_FALSE(strategyOf(PcbLayerType::Soldermask)->machiningEnabled);
    }
    // The new depth drops the copper tools: they are analysed again for it.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    waitUntil([&] { return !strategy->isAnalysing(); }, 300000);
    QCoreApplication::processEvents();
}

// A board from its Gerber and Excellon files: each file added in its turn without the window
// freezing for long, the layers mapped (a click on a file selects its layer), the Top side
// aligned and its strategy shown, and Generate. The shipped library gives every process a tool:
// holes the user leaves without one are told at Generate, which makes nothing; with the tools
// the system recommends, the board's drilling, hole pocket and outline operations are made on its Top coordinate with their toolpaths, and exported as any others.
TEST_P(ModelBoardRoad, ABoardFromItsGerberFilesWalksItsPagesToGenerate)
{
    const char *const names[] = {"SE_SG_IF_V2.GTL", "SE_SG_IF_V2.GM1", "SE_SG_IF_V2.TXT"};
    for (const char *name : names)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModePCB));
    qint64 longest = 0;
    for (const char *name : names)
        longest = std::max(longest, importFile(QLatin1String(kBoardFolder) + QLatin1String(name)));
    RecordProperty("longest_import_stall_ms", int(longest));
    // The window drew each file's thousands of outlines with a program compiled for each of
    // them and walked the scene once per outline: minutes on a software GL. What is left is
    // the drawing itself.
    EXPECT_LT(longest, 20000) << "the window froze while a board file was added";
    const ProjectData &project = ProjectManager::instance()->projectData();
    ASSERT_EQ(project.pcbProject.sources.size(), 3);
    EXPECT_EQ(project.pcbProject.sources[0].sourceSide, PcbSourceSide::Top);
    EXPECT_EQ(project.pcbProject.sources[2].layerType, PcbLayerType::Drill);
    shoot("mode_pcb_imported");

    auto *panel = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_NE(panel, nullptr);
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    auto *mapping = qobject_cast<PCBLayerMappingPanel *>(panel->currentWidget());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->rowCount(), 3);
    auto *file = mapping->findChild<QLabel *>(QStringLiteral("mappingFileName"));
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(scene()->selection.empty()) << "a click on a file selects its layer";
    shoot("mode_pcb_mapping");
    qint64 pageStall = 0;
    PCBStrategyWidget *last = nullptr;
    for (int k = 0; k < 6 && !last; ++k) {
        QWidget *page = panel->currentWidget();
        auto *button = page->findChild<QPushButton *>(
            isPCBAlignmentPage(page) ? "btnAlignmentNext" : "btnPcbPageNext");
        ASSERT_TRUE(button && button->isEnabled()) << page->objectName().toStdString();
        if (auto *strategy = qobject_cast<PCBStrategyWidget *>(page)) {
            EXPECT_GT(strategy->cardCount(), 0);
            // The copper tools are analysed beside the page, once it is up; the page stays
            // usable meanwhile.
            for (int turn = 0; turn < 10; ++turn)
                QCoreApplication::processEvents();
            waitUntil([&] { return !strategy->isAnalysing(); }, 300000);
            QCoreApplication::processEvents();
            shoot(strategy->isDrillPage() ? "mode_pcb_strategy"
                  : strategy->side() == 1 ? "mode_pcb_strategy_top"
                                          : "mode_pcb_strategy_bottom");
            if (!strategy->isDrillPage() && strategy->side() == 1) {
                changeTopStrategy(strategy);
                shoot("mode_pcb_strategy_top_changed");
            }
            // The drill page is the last: its Next generates.
            if (strategy->isDrillPage()) {
                last = strategy;
                break;
            }
        }
        const StallMeter stall;
        button->click();
        QCoreApplication::processEvents();
        pageStall = std::max(pageStall, stall.longestMs());
    }
    RecordProperty("longest_page_stall_ms", int(pageStall));
    ASSERT_TRUE(last) << "the board reached its last page";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // The shipped library holds a tool for each of the board's processes: an engraving bit and
    // the 1 mm corn for the copper, the 1 mm corn for the outline, a drill of each small hole's
    // size and a corn no wider than each larger hole.
    const auto topStrategy = [](PcbLayerType type) -> PcbLayerStrategy {
        for (const PcbLayerStrategy &s :
             ProjectManager::instance()->projectData().pcbProject.layerStrategies)
            if (s.layerType == type && s.executionSide == PcbSide::Top)
                return s;
        return PcbLayerStrategy();
    };
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    const auto kindOf = [&library](const QString &id) {
        Tool tool;
        return library.findTool(id, tool) ? tool.getToolType() : -1;
    };
    {
        const QJsonArray copperTools =
            topStrategy(PcbLayerType::Copper).parameters.value("copperToolIds").toArray();
        bool engraving = false;
        for (const QJsonValue &id : copperTools)
            engraving = engraving || kindOf(id.toString()) == PcbToolType::Engraving;
        EXPECT_TRUE(engraving) << "no engraving bit for the copper";
        EXPECT_FALSE(topStrategy(PcbLayerType::Outline).toolId.isEmpty());
    }
    // Every hole of the file has a tool: none is left unassigned.
    const auto holesWithoutTool = [] {
        int missing = 0, all = 0;
        for (const PcbDrillGroup &group :
             ProjectManager::instance()->projectData().pcbProject.drillGroups) {
            all += group.features.size();
            if (group.groupKey == kPcbUnassignedDrillGroupKey || group.toolId.isEmpty())
                missing += group.features.size();
        }
        return std::make_pair(missing, all);
    };
    EXPECT_EQ(holesWithoutTool().first, 0);
    EXPECT_GT(holesWithoutTool().second, 0);

    // Saved on its last page, the program started again and the board reopened: the page
    // choices come back from the project file, and opening every strategy page again changes
    // nothing.
    const QJsonObject before = project.pcbProject.toJson();
    ASSERT_GE(saveRestartAndReopen(QStringLiteral("board-strategy")), 0);
    const PcbProjectState &reopenedBoard = ProjectManager::instance()->projectData().pcbProject;
    // A reference read from a file is not trusted until it is checked against the scene
    // again; everything else of the drill groups is as saved.
    const auto untrusted = [](const QJsonValue &value) {
        const QJsonDocument text =
            value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
        return QString::fromUtf8(text.toJson(QJsonDocument::Compact))
            .replace(QRegularExpression(QStringLiteral("\"referenceState\":\"\\w+\"")),
                     QStringLiteral("\"referenceState\":\"\""));
    };
    for (const char *key : {"layerStrategies", "outlineFallbacks"})
        EXPECT_EQ(reopenedBoard.toJson().value(key), before.value(key)) << key;
    // Where two texts first differ, with some of each around it.
    const auto firstDifference = [](const QString &a, const QString &b) {
        int i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return (a.mid(std::max(0, i - 80), 200) + QStringLiteral("\n  against\n") +
                b.mid(std::max(0, i - 80), 200))
            .toStdString();
    };
    const QString groupsNow = untrusted(reopenedBoard.toJson().value("drillGroups"));
    const QString groupsSaved = untrusted(before.value("drillGroups"));
    EXPECT_TRUE(groupsNow == groupsSaved) << firstDifference(groupsNow, groupsSaved);
    const QJsonObject opened = reopenedBoard.toJson();
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    panel = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_NE(panel, nullptr);
    QPointer<PCBStrategyWidget> lastPage;
    int pagesShown = 0;
    for (int i = 0; i < panel->count(); ++i) {
        auto *strategy = qobject_cast<PCBStrategyWidget *>(panel->widget(i));
        if (!strategy)
            continue;
        panel->setCurrentWidget(strategy);
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        if (strategy->isAnalysing() && !strategy->isDrillPage() && strategy->side() == 1)
            shoot("mode_pcb_strategy_top_analysing");
        waitUntil([&] { return !strategy->isAnalysing(); }, 300000);
        QCoreApplication::processEvents();
        ++pagesShown;
        lastPage = strategy;
        EXPECT_FALSE(ProjectManager::instance()->isProjectModified())
            << strategy->pageId().toStdString();
        if (!strategy->isDrillPage() && strategy->side() == 1)
            shoot("mode_pcb_strategy_top_reopened");
    }
    EXPECT_EQ(pagesShown, 3);
    EXPECT_TRUE(untrusted(reopenedBoard.toJson()) == untrusted(opened))
        << "showing the pages changed the board: "
        << firstDifference(untrusted(reopenedBoard.toJson()), untrusted(opened));
    // The walk ends where the user left the board: on its last page.
    ASSERT_TRUE(lastPage && lastPage->isDrillPage());
    panel->setCurrentWidget(lastPage);
    QCoreApplication::processEvents();
    last = lastPage;

    ProjectData &board = ProjectManager::instance()->projectData();
    const auto generate = [&] {
        warnings.clear();
        auto *next = panel->currentWidget()->findChild<QPushButton *>("btnPcbPageNext");
        ASSERT_TRUE(next && next->isEnabled());
        const StallMeter stall;
        next->click();
        QCoreApplication::processEvents();
        // The board's operations end with the events after the click.
        EXPECT_TRUE(calculationsEnded());
        RecordProperty("board_generation_ms", int(stall.longestMs()));
    };
    // The user gives the smallest holes' drill entry a drill too wide for them: those holes
    // have no tool now, the drill card says so, and Generate is held with the reason on it
    // (the run would refuse the same) rather than leaving them undrilled.
    {
        CutterCmbWgt *slot = nullptr;
        for (QFrame *row : last->findChildren<QFrame *>(QStringLiteral("drillToolEntry")))
            if (row->property("toolId").toString() ==
                QLatin1String("fenrik-starter-tool-drill-0_3"))
                slot = row->findChild<CutterCmbWgt *>();
        ASSERT_NE(slot, nullptr) << "a drill entry of the 0.3 mm drill";
        Tool wide;
        ASSERT_TRUE(library.findTool(QStringLiteral("fenrik-starter-tool-drill-0_8"), wide));
        emit slot->sigCutterChanged(wide);
        QCoreApplication::processEvents();
        EXPECT_GT(holesWithoutTool().first, 0);
        auto *unassigned = last->findChild<QLabel *>(QStringLiteral("unassignedDrillHoles"));
        ASSERT_NE(unassigned, nullptr) << "the drill card names the holes without a tool";
        EXPECT_TRUE(unassigned->isVisible());
        shoot("mode_pcb_drill_unassigned");
        auto *held = last->findChild<QPushButton *>("btnPcbPageNext");
        ASSERT_NE(held, nullptr);
        EXPECT_FALSE(held->isEnabled());
        EXPECT_EQ(held->toolTip(),
                  QCoreApplication::translate("PcbDrillPlan",
                                              "Some holes are unassigned. Add or change tools in "
                                              "Drill Layer before calculating."));
        held->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(boardOperations().isEmpty());
        // Back to the tools the system recommends.
        panel->setCurrentWidget(last);
        auto *reset = last->findChild<QAbstractButton *>(QStringLiteral("btnImgResetDrillTools"));
        ASSERT_NE(reset, nullptr);
        reset->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(holesWithoutTool().first, 0);
    }
    // Pocketing this copper layer's hundred thousand outline points with the engraving bit the
    // page recommends takes minutes of processor time, made again at the reopening: the copper
    // cards are switched off (the panel hands its switches to the board when it generates).
    // That the board's hidden loops and toolpath meshes share their programs with the copper
    // on is checked below the window (PcbBoardGeneration).
    for (int i = 0; i < panel->count(); ++i)
        if (auto *page = qobject_cast<PCBStrategyWidget *>(panel->widget(i)))
            for (QFrame *card : page->findChildren<QFrame *>(QStringLiteral("strategyCard")))
                if (card->property("pcbLayerType").toInt() == 1)
                    for (QCheckBox *box : card->findChildren<QCheckBox *>())
                        if (box->property("cardEnable").toBool() && box->isChecked())
                            box->click();
    panel->setCurrentWidget(last);
    QCoreApplication::processEvents();
    generate();
    const QList<Paths *> made = boardOperations();
    ASSERT_FALSE(made.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    QStringList madeNames;
    for (const Paths *record : made) {
        madeNames << record->getPathName();
        EXPECT_EQ(record->getPathState(), 1) << record->getPathName().toStdString();
        EXPECT_FALSE(record->getGcodeMeshUuidMap().empty()) << record->getPathName().toStdString();
    }
    const auto count = [&madeNames](const QString &what) {
        return std::count_if(madeNames.begin(), madeNames.end(),
                             [&what](const QString &n) { return n.contains(what); });
    };
    const auto text = [](const char *source) {
        return QCoreApplication::translate("PcbMechanicalOperations", source);
    };
    EXPECT_EQ(count(text("Outline")), 1) << madeNames.join('\n').toStdString();
    for (const char *size : {"0.3", "0.4"})
        EXPECT_EQ(count(text("Drill %1 mm").arg(QLatin1String(size))), 1)
            << size << "\n" << madeNames.join('\n').toStdString();
    EXPECT_GE(count(text("Hole Pocket %1 mm").section(QLatin1Char(' '), 0, 0)), 1)
        << madeNames.join('\n').toStdString();
    EXPECT_EQ(count(QCoreApplication::translate("PcbGenerationDriver", "Copper")), 0)
        << madeNames.join('\n').toStdString();
    shoot("mode_pcb_generate");

    // The list's set-up summary names the board's stock, as the set-up page left it, and the
    // scene draws that stock.
    const auto expectSummary = [this](const char *when) {
        SCOPED_TRACE(when);
        const StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
        const auto shown = [this](const char *name) {
            QLabel *label = area->pathControl()->findChild<QLabel *>(QLatin1String(name));
            EXPECT_TRUE(label && label->isVisible()) << name;
            if (label && !label->wordWrap())
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << name << " cut short: " << label->text().toStdString();
            return label ? label->text() : QString();
        };
        ASSERT_FALSE(stock.material.name.isEmpty());
        EXPECT_EQ(shown("lblStockMaterial1"), stock.material.name);
        EXPECT_EQ(shown("lblStockMaterial2"), stock.materialobj.materialSubcategoryName);
        EXPECT_TRUE(shown("lblSize").contains(QStringLiteral("(Y)%1mm").arg(stock.width)))
            << shown("lblSize").toStdString();
        Mesh *grid = scene()->findMesh("grid");
        ASSERT_NE(grid, nullptr);
        const Box3 drawn = grid->worldBoundingBox();
        EXPECT_NEAR(drawn.size().x, stock.length, 0.01);
        EXPECT_NEAR(drawn.size().y, stock.width, 0.01);
        EXPECT_NEAR(drawn.size().z, stock.height, 0.01);
    };
    expectSummary("generated");

    // The program of the board's operations, exported from the list as any other. Its work
    // origin is the stock's front-left top corner its coordinate names: every move lies over
    // the stock, none beyond its far corner.
    const QByteArray program = exportProgram(QStringLiteral("board.nc"));
    EXPECT_FALSE(program.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(program.contains("G1") || program.contains("G01")) << program.left(400).toStdString();
    {
        const StockInfo &stock = board.stStockInfo;
        double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
        const QRegularExpression word(QStringLiteral("([XY])(-?[0-9]*\\.?[0-9]+)"));
        for (const QByteArray &line : program.split('\n')) {
            if (line.startsWith(';') || line.startsWith('('))
                continue;
            auto it = word.globalMatch(QString::fromLatin1(line));
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const double v = m.captured(2).toDouble();
                if (m.captured(1) == QLatin1String("X")) {
                    lowX = std::min(lowX, v);
                    highX = std::max(highX, v);
                } else {
                    lowY = std::min(lowY, v);
                    highY = std::max(highY, v);
                }
            }
        }
        EXPECT_GE(lowX, 0.0);
        EXPECT_LE(highX, stock.length);
        EXPECT_GE(lowY, 0.0);
        EXPECT_LE(highY, stock.width);
        // The board lies in the middle of its stock, not at the origin.
        EXPECT_GT(lowX, 1.0);
        EXPECT_GT(lowY, 1.0);
    }
    // Each copper file's thousands of outlines are drawn in a few meshes under its layer
    // groups, so every page's drawing and picking of the board stays quick: one page took
    // over four seconds with a mesh per outline. A drill file has a group per hole size.
    for (const PcbSource &source : project.pcbProject.sources) {
        if (source.layerType == PcbLayerType::Drill)
            continue;
        EXPECT_LE(source.objectReference.meshUuids.size(), 2) << source.displayName.toStdString();
        for (const QString &id : source.objectReference.meshUuids)
            if (const Mesh *group = scene()->findMeshRecursive(id.toStdString()))
                EXPECT_LE(group->children.size(), 4u)
                    << source.displayName.toStdString() << " " << group->name;
    }
    // The longest page change is told (longest_page_stall_ms), not held: about a second here,
    // but a loaded machine's scheduler decides a bound.
    std::cout << "longest board page change: " << pageStall << " ms" << std::endl;

    // Saved, the program started again and the board reopened: its operations machine hidden
    // loops the file does not hold, made again from the layers, so each is calculated anew
    // at the opening and the same program comes out. The summary names the stock again.
    warnings.clear();
    const int shown = operations().size();
    ASSERT_EQ(saveRestartAndReopen(QStringLiteral("board")), shown);
    const QList<Paths *> reopened = boardOperations();
    ASSERT_EQ(reopened.size(), made.size());
    for (Paths *record : reopened) {
        EXPECT_EQ(record->getPathState(), 1) << record->getPathName().toStdString();
        EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*record))
            << record->getPathName().toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    shoot("mode_pcb_generate_reopened");
    expectSummary("reopened");
    const QByteArray again = exportProgram(QStringLiteral("board-reopened.nc"));
    ASSERT_FALSE(again.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(withoutThumbnail(again).toStdString(), withoutThumbnail(program).toStdString());
}

// The Protel board on both sides, its copper, outline and holes generated, then previewed and
// exported: a timer of the test sees the window's event loop turn at least every 200 ms while
// the preview loads and while the program is written, and Stop in either's progress acts.
// Entering the preview walked the whole scene once for each of the board's thousands of
// toolpath meshes (over five minutes), and the export's thumbnail once more for each (most of a
// minute), both on the window's thread.
TEST_P(ModelBoardRoad, ABoardsPreviewAndExportKeepTheWindowAnswering)
{
    // The stalls are the board's in any language; the second language's run, there for the
    // progress texts and pictures, takes the top side alone, a third of the toolpaths.
    const bool bothSides = GetParam().language == 0;
    std::vector<const char *> names = {"SE_SG_IF_V2.GTL", "SE_SG_IF_V2.GM1", "SE_SG_IF_V2.TXT"};
    if (bothSides)
        names.insert(names.begin() + 1, "SE_SG_IF_V2.GBL");
    for (const char *name : names)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModePCB));
    for (const char *name : names)
        importFile(QLatin1String(kBoardFolder) + QLatin1String(name));
    const ProjectData &project = ProjectManager::instance()->projectData();
    ASSERT_EQ(project.pcbProject.sources.size(), int(names.size()));
    if (bothSides)
        EXPECT_EQ(project.pcbProject.sources[1].sourceSide, PcbSourceSide::Bottom);

    auto *panel = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_NE(panel, nullptr);
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    PCBStrategyWidget *last = nullptr;
    int sides = 0;
    for (int k = 0; k < 8 && !last; ++k) {
        QWidget *page = panel->currentWidget();
        auto *strategy = qobject_cast<PCBStrategyWidget *>(page);
        if (strategy) {
            for (int turn = 0; turn < 10; ++turn)
                QCoreApplication::processEvents();
            waitUntil([&] { return !strategy->isAnalysing(); }, 300000);
            QCoreApplication::processEvents();
            if (strategy->isDrillPage()) {
                last = strategy;
                break;
            }
            ++sides;
        }
        auto *button = page->findChild<QPushButton *>(
            isPCBAlignmentPage(page) ? "btnAlignmentNext" : "btnPcbPageNext");
        ASSERT_TRUE(button && button->isEnabled())
            << page->objectName().toStdString() << ": "
            << (button ? button->toolTip().toStdString() : std::string());
        button->click();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(last) << "the board reached its last page";
    EXPECT_EQ(sides, bothSides ? 2 : 1) << "a strategy page for each side";
    // The copper files' mask openings want a tool the library does not hold: the user
    // switches them off on both sides.
    for (int i = 0; i < panel->count(); ++i)
        if (auto *page = qobject_cast<PCBStrategyWidget *>(panel->widget(i)))
            for (QFrame *card : page->findChildren<QFrame *>(QStringLiteral("strategyCard")))
                if (card->property("pcbLayerType").toInt() == 2)
                    for (QCheckBox *box : card->findChildren<QCheckBox *>())
                        if (box->property("cardEnable").toBool() && box->isChecked())
                            box->click();
    panel->setCurrentWidget(last);
    QCoreApplication::processEvents();
    warnings.clear();
    auto *generate = last->findChild<QPushButton *>("btnPcbPageNext");
    ASSERT_TRUE(generate && generate->isEnabled()) << generate->toolTip().toStdString();
    generate->click();
    QCoreApplication::processEvents();
    // The board's operations end with the events after the click.
    ASSERT_TRUE(calculationsEnded());
    const QList<Paths *> made = boardOperations();
    ASSERT_FALSE(made.isEmpty()) << warnings.join('\n').toStdString();
    std::size_t previews = 0;
    for (const Paths *record : made) {
        EXPECT_EQ(record->getPathState(), 1) << record->getPathName().toStdString();
        for (const auto &entry : record->getGcodeMeshUuidMap())
            previews += entry.second.size();
    }
    std::cout << "board operations: " << made.size() << ", toolpath meshes: " << previews
              << std::endl;

    // Stop in the progress of a preview leaves it, the toolpaths shown again; in that of an
    // export it writes no program. Stop did nothing while the window stood still, and the
    // clicks waited until it moved again.
    auto *progress = area->findChild<QProgressDialog *>(QStringLiteral("calculationProgress"));
    ASSERT_NE(progress, nullptr);
    const auto firstToolpath = [&]() -> Mesh * {
        for (const Paths *record : made)
            for (const auto &entry : record->getGcodeMeshUuidMap())
                for (const std::string &id : entry.second)
                    if (Mesh *mesh = scene()->findMeshRecursive(id))
                        return mesh;
        return nullptr;
    };
    ASSERT_NE(firstToolpath(), nullptr);
    ASSERT_TRUE(firstToolpath()->visible);
    {
        const StopWhenShown stop(progress, "Preview Processing...");
        area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainPrevierPath"))
            ->click();
        EXPECT_TRUE(stop.clicked());
        EXPECT_TRUE(waitUntil([&] { return !area->isPreviewActive(); }, 60000))
            << "Stop did not leave the preview";
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        if (area->isPreviewActive())
            area->findChild<QPushButton *>(QStringLiteral("btnTxtExitPreview"))->click();
        EXPECT_TRUE(firstToolpath()->visible);
        EXPECT_FALSE(progress->isVisible());
    }
    warnings.clear();
    {
        exportTo = files.filePath(QStringLiteral("stopped.nc"));
        const StopWhenShown stop(progress, "Writing the G-code program...",
                                 // The dialog alone: a grab of the window lets events
                                 // through, in which the job could end before its Stop.
                                 [&] {
                                     QDir().mkpath(roadShotDir());
                                     progress->grab().save(
                                         roadShotDir() + QLatin1Char('/') +
                                         shotName("mode_pcb_export_progress"));
                                 });
        area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainExportPath"))
            ->click();
        EXPECT_TRUE(awaitExportJob());
        EXPECT_TRUE(stop.clicked());
        EXPECT_FALSE(QFile::exists(exportTo)) << "a program was written after its Stop";
        EXPECT_FALSE(progress->isVisible());
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // The preview, from the list's button until the stock is drawn, and left again.
    SimulationControls *controls = area->findChild<SimulationControls *>();
    ASSERT_NE(controls, nullptr);
    controls->view()->setWorkerProgram(files.filePath(QStringLiteral("no-worker")));
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    view->grabFramebuffer();
    // A turn of the loop that draws the view cannot be shorter than a frame of the board: on
    // a software GL of a loaded machine that alone may pass 200 ms. The bound is the longer of
    // the two: twice the slowest of a few frames drawn before the preview and after the
    // export. Frames and stalls are both timed on the window thread's own account, as the
    // machine's load changes meanwhile.
    qint64 frame = 0;
    const auto timeFrames = [&] {
        for (int k = 0; k < 3; ++k) {
            const OwnClock clock;
            view->grabFramebuffer();
            frame = std::max(frame, clock.elapsed());
        }
    };
    timeFrames();
    qint64 previewStall = 0;
    {
        const StallMeter stall;
        SimulationStockLayer *layer = previewUntilStockShows(area, view, warnings);
        previewStall = stall.longestMs();
        ASSERT_NE(layer, nullptr);
    }
    // Entering the preview the view is drawn with the board and again with the preview's
    // stock, and both paints can come before the test's timer: its bound takes a frame of each.
    qint64 previewFrame = 0;
    for (int k = 0; k < 3; ++k) {
        const OwnClock clock;
        view->grabFramebuffer();
        if (controls->view()->isVisible())
            controls->view()->grabFramebuffer();
        previewFrame = std::max(previewFrame, clock.elapsed());
    }
    shoot("mode_pcb_preview");
    {
        const StallMeter stall;
        area->findChild<QPushButton *>(QStringLiteral("btnTxtExitPreview"))->click();
        QCoreApplication::processEvents();
        previewStall = std::max(previewStall, stall.longestMs());
    }
    EXPECT_FALSE(area->isPreviewActive());
    EXPECT_TRUE(firstToolpath()->visible) << "the toolpaths did not come back after the preview";

    // A preview left while its program is written, then Export, and Save in its dialog: the
    // export waits for the stopped job rather than being refused.
    area->pathControl()->findChild<QPushButton *>(QStringLiteral("btnTxtMainPrevierPath"))->click();
    ASSERT_TRUE(area->isPreviewActive());
    EXPECT_TRUE(DesignAreaController::instance()->programExport().isExportJobRunning());
    area->findChild<QPushButton *>(QStringLiteral("btnTxtExitPreview"))->click();
    EXPECT_FALSE(area->isPreviewActive());
    warnings.clear();
    qint64 exportStall = 0;
    QByteArray program;
    {
        const StallMeter stall;
        program = exportProgram(QStringLiteral("board-both-sides.nc"));
        exportStall = stall.longestMs();
    }
    timeFrames();
    const qint64 bound = std::max<qint64>(200, 2 * frame);
    const qint64 previewBound = std::max(bound, 2 * (frame + previewFrame));
    RecordProperty("longest_board_preview_stall_ms", int(previewStall));
    RecordProperty("longest_board_export_stall_ms", int(exportStall));
    RecordProperty("board_frame_ms", int(frame));
    RecordProperty("board_preview_frame_ms", int(previewFrame));
    std::cout << "board preview: longest stall " << previewStall << " ms; export: "
              << exportStall << " ms; a frame of the board " << frame << " ms, with the preview "
              << previewFrame << " ms" << std::endl;
    EXPECT_LE(previewStall, previewBound)
        << "the window stood still while the board's preview loaded";
    EXPECT_LE(exportStall, bound) << "the window stood still while the board's program was written";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(exportTo));
    EXPECT_TRUE(program.contains("G1") || program.contains("G01")) << program.left(400).toStdString();
}

// A board's outline and drill files imported, saved, the program started again and the project
// reopened: the view frames the board as it did right after the import, with the work origin's
// arrows drawn as large. The opening's set-up page used to fit the view to the stock after the
// board had been framed, and the arrows of a new start stayed a millimetre long.
TEST_P(ModelBoardRoad, ABoardReopensFramedAsImportedWithItsAxisArrows)
{
    const char *const names[] = {"SE_SG_IF_V2.GM1", "SE_SG_IF_V2.TXT"};
    for (const char *name : names)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    const OwnModalHandling ownModal;
    ASSERT_TRUE(choose(ModePCB));
    for (const char *name : names)
        importFile(QLatin1String(kBoardFolder) + QLatin1String(name));
    ASSERT_EQ(ProjectManager::instance()->projectData().pcbProject.sources.size(), 2);
    // The view as drawn, and the pixels the work origin's arrows take in it: the frame with
    // the arrows against the same frame without them.
    const auto frame = [this] {
        view->grabFramebuffer();
        return view->grabFramebuffer();
    };
    const auto arrowPixels = [&] {
        Mesh *arrows = scene()->findMesh("axis_axis");
        if (!arrows || !arrows->isVisible())
            return 0;
        const QImage with = frame();
        // The view shows the model itself each frame: its three arrows are hidden.
        for (Mesh *arrow : arrows->children)
            arrow->setVisible(false);
        const QImage without = frame();
        for (Mesh *arrow : arrows->children)
            arrow->setVisible(true);
        return changedIn(with, without, view->rect(), true);
    };
    const auto boardRegion = [this] {
        return screenRegion(view, scene()->modelsBoundingBox());
    };
    const QImage imported = frame();
    const QRect importedBoard = boardRegion();
    const int importedArrows = arrowPixels();
    shoot("mode_pcb_board_imported");
    // The board fills the view, and the arrows show at its origin.
    EXPECT_GT(importedBoard.height(), view->height() / 2);
    EXPECT_GT(importedArrows, 500);

    ASSERT_EQ(saveRestartAndReopen(QStringLiteral("board")), 0);
    ASSERT_EQ(ProjectManager::instance()->projectData().pcbProject.sources.size(), 2);
    const QImage reopened = frame();
    const QRect reopenedBoard = boardRegion();
    const int reopenedArrows = arrowPixels();
    shoot("mode_pcb_board_reopened");
    const auto near = [](const QRect &a, const QRect &b) {
        return std::abs(a.left() - b.left()) <= 2 && std::abs(a.right() - b.right()) <= 2 &&
               std::abs(a.top() - b.top()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
    };
    EXPECT_TRUE(near(reopenedBoard, importedBoard))
        << "the board was framed at " << importedBoard.x() << "," << importedBoard.y() << " "
        << importedBoard.width() << "x" << importedBoard.height() << " and is reopened at "
        << reopenedBoard.x() << "," << reopenedBoard.y() << " " << reopenedBoard.width() << "x"
        << reopenedBoard.height();
    const int differing = changedIn(imported, reopened, view->rect(), true);
    EXPECT_LT(differing, view->width() * view->height() / 100)
        << "the reopened view is not drawn as the imported one";
    EXPECT_GT(reopenedArrows, importedArrows * 4 / 5) << "the axis arrows are not drawn";
    EXPECT_LT(reopenedArrows, importedArrows * 5 / 4);
}

INSTANTIATE_TEST_SUITE_P(Languages, ModelBoardRoad, ::testing::ValuesIn(kModelBoardLanguages));

} // namespace
} // namespace fenrik::test
