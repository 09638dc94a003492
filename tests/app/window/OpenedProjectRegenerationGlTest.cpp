// A saved project with three calculated operations opened in the main window on the X screen:
// the operations are made again one after another under the calculation's progress, which
// names each of them, while the window keeps answering. Stop in the middle ends the whole
// regeneration: the operation made before it stands, the others lose the file's previews and
// count as not calculated, and Calculate then makes them. In English and Simplified Chinese.

#include "../../workarea/CalculateOnJob.h"
#include "ModelBoardRoadSupport.h"
#include "WindowTestSupport.h"

#include <i18n/Translator.h>
#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <platform/Job.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/Tool.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/MainWidget.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include <workarea/DesignAreaController.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace fenrik::test {
namespace {

// Generous: a loaded machine reads and regenerates slowly.
constexpr int kRegenerationLimitMs = 60000;

// A closed 40 x 30 mm rectangle.
const char kRegenerationRectangleDxf[] = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
                             "10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"
                             "0\nENDSEC\n0\nEOF\n";

// 0 English, 1 Simplified Chinese.
class OpenedProjectRegenerationWindow : public ShownWindowTest,
                                        public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        if (IsSkipped())
            return;
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        area = startProject(Mode3DModel);
        ASSERT_NE(area, nullptr);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        area->view()->windowActive = [] { return false; };
        area->view()->grabFramebuffer();
        if (!area->view()->app())
            GTEST_SKIP() << "no GL context";
        area->showWarning = [this](const QString &, const QString &text) { warnings << text; };
        translator.setLanguage(GetParam());
        QObject::connect(window, &MainWindow::sigProjectOpenEnded, window,
                         [this](bool opened) { openEnded << opened; });
    }

    void TearDown() override
    {
        translator.setLanguage(0);
        SectionModals::reset();
        if (window) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        ShownWindowTest::TearDown();
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }

    QList<Paths *> operations() const
    {
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        return item ? item->getPathList() : QList<Paths *>();
    }

    Paths *find(const std::string &id) const
    {
        return ProjectManager::instance()->findPathById(id);
    }

    QString shotName(const char *what) const
    {
        return QStringLiteral("opened_regeneration_%1%2.png")
            .arg(QLatin1String(what), GetParam() == 1 ? QStringLiteral("_zh_CN") : QString());
    }

    Mesh *importRectangle()
    {
        const QString path = files.filePath(QStringLiteral("rectangle.dxf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kRegenerationRectangleDxf) <= 0)
            return nullptr;
        file.close();
        {
            ModalDriver driver({path});
            area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        }
        if (!waitUntil([this] { return !area->isImporting(); }, kRegenerationLimitMs))
            return nullptr;
        Mesh *found = nullptr;
        if (AxisNodeMesh *node = scene()->currentAxisNode())
            node->traverse([&found](Mesh *mesh) {
                if (!found && mesh->kind == MeshKind::Shape && mesh->isClosedPolyline())
                    found = mesh;
            });
        return found;
    }

    // An operation of `type` on `outline` with `tool`, calculated from its dialog.
    Paths *calculated(int type, Mesh *outline, const Tool &tool)
    {
        scene()->selection = {outline};
        KnifePathControl *list = area->pathControl();
        list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        if (AddKnifeTypeDlg *add = area->addPathDialog(); add->isVisible())
            add->typeButton(type)->click();
        scene()->selection.clear();
        if (operations().isEmpty())
            return nullptr;
        Paths *record = operations().last();
        KnifePathDragWdg *card = list->findPathCard(record->getId());
        if (!card)
            return nullptr;
        card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
        BasePathWgt *dialog = area->pathDialog();
        if (!dialog)
            return nullptr;
        SectionModals::chooseTool() = [tool](QWidget *, const Tool *, Tool &chosen) {
            chosen = tool;
            return true;
        };
        dialog->toolSection()->chooseTool();
        dialog->calculate();
        EXPECT_TRUE(fenrik::test::calculationsEnded());
        record = dialog->pathInfo();
        dialog->closeDialog();
        return record;
    }

    // The progress's text while the operation `at` of `count` is made again.
    static QString regenerationLabel(const QString &name, int at, int count)
    {
        return QCoreApplication::translate(
                   "CutterPathDesignArea",
                   "Calculating the opened project's toolpaths again: %1 (%2 of %3)")
            .arg(name)
            .arg(at)
            .arg(count);
    }

    std::string program(Paths *record) const
    {
        QString error;
        const std::string text = controllertest::exportOnJob({record}, 0, &error);
        // The thumbnail is a picture of the view as it stands, not of the toolpath.
        return text.substr(0, text.find(";(thumbnail_image_begin)"));
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    QPointer<CutterPathDesignArea> area;
    QStringList warnings;
    QList<bool> openEnded;
};

TEST_P(OpenedProjectRegenerationWindow, ShowsItsProgressAndStopsMidWay)
{
    // The calculations' progress is window-modal; nothing answers it but their end or Stop.
    const OwnModalHandling ownModal;
    Mesh *outline = importRectangle();
    ASSERT_NE(outline, nullptr);
    Tool mill;
    mill.setId(QStringLiteral("mill"));
    mill.setToolName(QStringLiteral("Mill 3 mm"));
    mill.setToolType(1);
    mill.setDiameter(3.0);
    mill.setStepOver(40.0);
    mill.setStepOverMM(1.2);
    mill.setStepDown(1.0);
    std::vector<std::string> ids;
    std::vector<std::string> programs;
    for (int type : {PathType::kPocket2D, PathType::kContour2D, PathType::kDrill2D}) {
        Paths *record = calculated(type, outline, mill);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->getPathState(), 1) << warnings.join('\n').toStdString();
        ids.push_back(record->getId());
        programs.push_back(program(record));
        ASSERT_FALSE(programs.back().empty());
    }
    SectionModals::reset();
    // The profile's thousands of layers last well past the Stop, on a loaded machine too.
    find(ids[1])->getTools().first()->setStepDown(0.0002);
    const QString saved = files.filePath(QStringLiteral("three.fks"));
    QString error;
    ASSERT_TRUE(ProjectManager::instance()->saveProjectFile(saved, error)) << error.toStdString();
    ProjectManager::instance()->setProjectModified(false);
    ASSERT_TRUE(window->confirmCloseProject());

    // The window's pulse: it beats only while the window's thread takes events.
    int beats = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&beats] { ++beats; });
    pulse.start(20);
    // Once the profile's job runs and the window has answered meanwhile, the window is
    // pictured and Stop pressed, as the user does.
    QElapsedTimer sinceStop;
    bool pressed = false;
    std::optional<int> beatsAtProfile;
    QString label;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        QProgressDialog *dialog = area->calculationProgressDialog();
        Job *job = DesignAreaController::instance()->jobs().operationJob();
        Paths *running = find(ids[1]);
        if (pressed || !dialog || !dialog->isVisible() || !job || !job->isRunning() || !running ||
            dialog->labelText() != regenerationLabel(running->getPathName(), 2, 3))
            return;
        if (!beatsAtProfile)
            beatsAtProfile = beats;
        if (beats < *beatsAtProfile + 3)
            return;
        auto *stop = dialog->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        pressed = true;
        label = dialog->labelText();
        grabRoadWindow(window, area->view(), shotName("running"), dialog);
        sinceStop.start();
        stop->click();
    });
    press.start(5);
    window->openProject(saved);
    ASSERT_TRUE(waitUntil([&] { return !openEnded.isEmpty(); }, kRegenerationLimitMs));
    // The opened operations are made again after the open, one job after another.
    ASSERT_TRUE(calculationsEnded());
    press.stop();
    ASSERT_TRUE(pressed) << "the profile's regeneration was never seen";
    // How soon the run ends is told, not held: a loaded machine decides it.
    RecordProperty("stop_ms", static_cast<int>(sinceStop.elapsed()));
    EXPECT_TRUE(openEnded.first());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_FALSE(area->calculationProgressDialog()->isVisible());
    // The dialog named the operation in the window's language.
    Paths *profile = find(ids[1]);
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(label.contains(profile->getPathName())) << label.toStdString();
    if (GetParam() == 1)
        EXPECT_FALSE(label.contains(QLatin1String("Calculating"))) << "shown untranslated";

    Paths *pocket = find(ids[0]);
    Paths *drill = find(ids[2]);
    ASSERT_NE(pocket, nullptr);
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(pocket->getPathState(), 1);
    EXPECT_TRUE(CutterPathDesignArea::hasExportableToolpath(*pocket));
    EXPECT_EQ(program(pocket), programs[0]);
    for (Paths *record : {profile, drill}) {
        EXPECT_EQ(record->getPathState(), 0);
        EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
        EXPECT_FALSE(CutterPathDesignArea::hasExportableToolpath(*record));
    }
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    // The opened project comes back on its set-up page: the cards are on the list.
    area->sltBackToPathList(nullptr);
    grabRoadWindow(window, area->view(), shotName("stopped"));

    // Calculate afterwards makes them as before.
    profile->getTools().first()->setStepDown(1.0);
    for (int i : {1, 2}) {
        Paths *record = find(ids[i]);
        EXPECT_EQ(controllertest::calculateInArea(*area, record), 0) << warnings.join('\n').toStdString();
        EXPECT_EQ(record->getPathState(), 1);
        EXPECT_EQ(program(record), programs[i]);
    }
    grabRoadWindow(window, area->view(), shotName("recalculated"));
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenedProjectRegenerationWindow, ::testing::Values(0, 1));

} // namespace
} // namespace fenrik::test
