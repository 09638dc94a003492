// A project handed over by a later start (a file manager's open, a second start of the
// program) while the running window waits in one of its own boxes, dialogs or progresses. The
// program runs as the real one does: its application object is the single-instance one, its
// hand-overs arrive on its socket, and the test drives the window from inside the event loop.
// The hand-over must wait until the box is gone: the work that waits in it goes on with the
// records of the project it was started for, and only then is the handed project opened.

#include "WindowTestSupport.h"

#include "../../workarea/WorkAreaViewProbe.h"

#include <app/internal/HandOverGate.h>
#include <app/internal/SingleApplication.h>
#include <app/internal/Startup.h>
#include <app/internal/StartupHandOverChannel.h>
#include <libraryui/CutterLibWgt.h>
#include <operations/AddKnifeTypeDlg.h>
#include <operations/BasePathWgt.h>
#include <operations/ExportPathsWidget.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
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

#include <support/QtOwnState.h>
#include <support/ScopedEnvironment.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QAction>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace fenrik::test {
namespace {

// Generous: a loaded machine may take long to read a project or start a program.
constexpr int kLimitMs = 60000;

// A closed 40 x 30 mm rectangle.
const char kRectangleDxf[] = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
                             "10\n0\n20\n0\n10\n40\n20\n0\n10\n40\n20\n30\n10\n0\n20\n30\n"
                             "0\nENDSEC\n0\nEOF\n";

SingleApplication *program()
{
    return qobject_cast<SingleApplication *>(qApp);
}

// How the project arrives: a second start of the built program with the file as its argument,
// or the message such a start writes, on the same socket.
enum class Delivery
{
    SecondStart,
    SocketMessage
};

class HandOverWhileBusy : public ShownWindowTest
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NE(program(), nullptr) << "the test program runs the single-instance application";
        ASSERT_FALSE(program()->serverName().isEmpty());
        // As the program wires them: the gate knows the window, the opened file reaches it.
        holdHandOversFor(*program(), window);
        QObject::connect(program(), &SingleApplication::sigOpenProject, window,
                         &MainWindow::sltOpenProject);
        QObject::connect(window, &MainWindow::sigProjectOpenEnded, window,
                         [this](bool opened) { openEnded << opened; });
        QObject::connect(program()->handOverGate(), &HandOverGate::held, window,
                         [this] { ++held; });
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());

        area = startProject(Mode3DModel);
        ASSERT_NE(area, nullptr);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        // The scene is written with the project: the view's context must be there.
        area->view()->windowActive = [] { return false; };
        area->view()->grabFramebuffer();
        if (!area->view()->app())
            GTEST_SKIP() << "no GL context";
        // A project is saved with its models.
        outline = importRectangle();
        ASSERT_NE(outline, nullptr);
        handed = files.filePath(QStringLiteral("handed.fks"));
    }

    void TearDown() override
    {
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

    // Adds an operation of `type` on `objects` from the list's Add button; its record.
    Paths *addOperation(int type, const std::vector<Mesh *> &objects)
    {
        scene()->selection = objects;
        KnifePathControl *list = area->pathControl();
        const int before = list->cards().size();
        list->findChild<QPushButton *>(QStringLiteral("btnTxtAddPath"))->click();
        if (AddKnifeTypeDlg *add = area->addPathDialog(); add->isVisible())
            add->typeButton(type)->click();
        scene()->selection.clear();
        if (list->cards().size() != before + 1)
            return nullptr;
        return operations().last();
    }

    BasePathWgt *openDialogOf(const Paths *record)
    {
        KnifePathDragWdg *card = area->pathControl()->findPathCard(record->getId());
        if (!card)
            return nullptr;
        card->findChild<QPushButton *>(QStringLiteral("btnImgShowDetail"))->click();
        return area->pathDialog();
    }

    // The handed project: what the window shows now, saved once.
    void saveHandedProject()
    {
        QString error;
        ASSERT_TRUE(ProjectManager::instance()->saveProjectFile(handed, error))
            << error.toStdString();
        ProjectManager::instance()->setProjectModified(false);
    }

    // A closed outline imported through the work area, or null without a GL context.
    Mesh *importRectangle()
    {
        const QString path = files.filePath(QStringLiteral("rectangle.dxf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kRectangleDxf) <= 0)
            return nullptr;
        file.close();
        {
            ModalDriver driver({path});
            area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        }
        if (!waitUntil([this] { return !area->isImporting(); }, kLimitMs))
            return nullptr;
        Mesh *found = nullptr;
        if (AxisNodeMesh *node = scene()->currentAxisNode())
            node->traverse([&found](Mesh *mesh) {
                if (!found && mesh->kind == MeshKind::Shape && mesh->isClosedPolyline())
                    found = mesh;
            });
        return found;
    }

    // Hands `handed` over as `how` says, from inside whatever loop runs now, and waits until
    // the running program has taken it: held by the gate, or (where it is not held) opened.
    void handOver(Delivery how)
    {
        const int heldBefore = held;
        const int endedBefore = openEnded.size();
        if (how == Delivery::SecondStart) {
            QProcess second;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The later start needs no screen of its own; it only writes to the socket.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            second.setProcessEnvironment(env);
            second.setProgram(builtFile(FENRIK_STUDIO_PROGRAM));
            second.setArguments({handed});
            second.start();
            ASSERT_TRUE(
                waitUntil([&second] { return second.state() == QProcess::NotRunning; }, kLimitMs));
            ASSERT_EQ(second.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        } else {
            ASSERT_TRUE(sendHandOverMessage(program()->serverName(), handed, 5000));
        }
        EXPECT_TRUE(waitUntil([&] { return held > heldBefore || openEnded.size() > endedBefore; },
                              kLimitMs));
    }

    // Runs `open` from an event of the application's own loop, as a click of the user's does,
    // with `whileShown` called once from inside the loop of the first modal widget that shows
    // (which it answers or leaves to `answerRest`), and every later modal widget answered by
    // `answerRest`. Returns once `open` has returned.
    void runWithModal(const std::function<void()> &open,
                      const std::function<void(QWidget *modal)> &whileShown,
                      const std::function<void(QWidget *modal)> &answerRest)
    {
        const OwnModalHandling own;
        bool first = true;
        bool inside = false;
        QList<QPointer<QWidget>> answered;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (inside || !modal || !modal->isVisible() || answered.contains(modal))
                return;
            inside = true;
            answered << modal;
            if (first) {
                first = false;
                whileShown(modal);
            } else {
                answerRest(modal);
            }
            inside = false;
        });
        watch.start(10);
        bool returned = false;
        QTimer start;
        start.setSingleShot(true);
        QObject::connect(&start, &QTimer::timeout, [&] {
            open();
            returned = true;
            QCoreApplication::exit(0);
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        start.start(0);
        limit.start(kLimitMs * 2);
        const bool quitOnLast = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the modal was left open";
        QApplication::setQuitOnLastWindowClosed(quitOnLast);
        EXPECT_TRUE(returned);
        EXPECT_FALSE(first) << "no modal widget showed";
    }

    // The handed project opens once the window is at rest, and it is the one the window shows.
    void expectHandedProjectOpens(int endedBefore)
    {
        ASSERT_TRUE(waitUntil([&] { return openEnded.size() > endedBefore; }, kLimitMs));
        EXPECT_TRUE(openEnded.last());
        EXPECT_EQ(QDir::cleanPath(ProjectManager::instance()->projectFilePath()),
                  QDir::cleanPath(handed));
        EXPECT_EQ(program()->handOverGate()->heldCount(), 0);
    }

    static void closeModal(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QPointer<CutterPathDesignArea> area;
    Mesh *outline = nullptr;
    QString handed;
    QList<bool> openEnded;
    int held = 0;
};

// Recalculate tells about each operation it cannot make in a box of its own. A project handed
// over by a second start while the first box is up used to be opened inside it: the closed
// project's records were freed under the loop that went on over them (a crash in the checks of
// the next one).
TEST_F(HandOverWhileBusy, ASecondStartWaitsForRecalculatesBox)
{
    // Two operations without objects: each is refused with a box of its own.
    Paths *first = addOperation(PathType::kPocket2D, {});
    Paths *second = addOperation(PathType::kPocket2D, {});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    saveHandedProject();
    const std::string firstId = first->getId();
    const std::string secondId = second->getId();

    QStringList boxes;
    int statesAtSecondBox = -1;
    const int endedBefore = openEnded.size();
    runWithModal(
        [&] {
            area->pathControl()
                ->findChild<QPushButton *>(QStringLiteral("btnTxtReCalcPath"))
                ->click();
            EXPECT_TRUE(calculationsEnded());
        },
        [&](QWidget *box) {
            boxes << box->windowTitle();
            handOver(Delivery::SecondStart);
            EXPECT_EQ(openEnded.size(), endedBefore) << "opened inside Recalculate's box";
            EXPECT_TRUE(box->isVisible());
            closeModal(box);
        },
        [&](QWidget *box) {
            boxes << box->windowTitle();
            // Recalculate goes on with its own project's records.
            if (operations().size() == 2 && operations().first()->getId() == firstId) {
                statesAtSecondBox = operations().first()->getPathState();
                EXPECT_EQ(operations().last()->getId(), secondId);
            }
            closeModal(box);
        });
    EXPECT_EQ(boxes.size(), 2) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(statesAtSecondBox, 2) << "the first operation was refused in the open project";
    expectHandedProjectOpens(endedBefore);
    EXPECT_EQ(operations().size(), 2);
}

// A project downloaded from an open link arrives when the download ends, whatever the window
// is doing then: it waits in the same gate.
TEST_F(HandOverWhileBusy, ADownloadedProjectWaitsForRecalculatesBox)
{
    ASSERT_NE(addOperation(PathType::kPocket2D, {}), nullptr);
    saveHandedProject();
    const int endedBefore = openEnded.size();
    runWithModal(
        [&] {
            area->pathControl()
                ->findChild<QPushButton *>(QStringLiteral("btnTxtReCalcPath"))
                ->click();
            EXPECT_TRUE(calculationsEnded());
        },
        [&](QWidget *box) {
            const int heldBefore = held;
            // As the downloader hands its file to the window.
            ASSERT_TRUE(QMetaObject::invokeMethod(window, "sltOpenHandedOverProject",
                                                  Q_ARG(QString, handed)));
            EXPECT_TRUE(waitUntil(
                [&] { return held > heldBefore || openEnded.size() > endedBefore; }, kLimitMs));
            EXPECT_EQ(openEnded.size(), endedBefore) << "opened inside Recalculate's box";
            closeModal(box);
        },
        closeModal);
    expectHandedProjectOpens(endedBefore);
}

// The other boxes, dialogs and progresses of the work area: the project handed over while one
// is shown opens only once it is gone, and what it was shown for ends in the project it
// belongs to.
TEST_F(HandOverWhileBusy, AHandOverWaitsForTheParameterDialogsToolLibrary)
{
    Paths *pocket = addOperation(PathType::kPocket2D, {outline});
    ASSERT_NE(pocket, nullptr);
    saveHandedProject();
    BasePathWgt *dialog = openDialogOf(pocket);
    ASSERT_NE(dialog, nullptr);
    const int endedBefore = openEnded.size();
    QString shownClass;
    runWithModal([&] { dialog->toolSection()->chooseTool(); },
                 [&](QWidget *library) {
                     shownClass = QLatin1String(library->metaObject()->className());
                     handOver(Delivery::SocketMessage);
                     EXPECT_EQ(openEnded.size(), endedBefore);
                     closeModal(library);
                 },
                 closeModal);
    EXPECT_EQ(shownClass, QStringLiteral("CutterLibWgt"));
    expectHandedProjectOpens(endedBefore);
    // The dialog of the closed project's operation went with it.
    BasePathWgt *shown = area->pathDialog();
    EXPECT_TRUE(!shown || !shown->isVisible() || operations().contains(shown->pathInfo()));
}

TEST_F(HandOverWhileBusy, AHandOverWaitsForTheExportDialog)
{
    ASSERT_NE(addOperation(PathType::kPocket2D, {outline}), nullptr);
    saveHandedProject();
    const int endedBefore = openEnded.size();
    QStringList shown;
    const auto note = [&shown](QWidget *modal) {
        shown << QLatin1String(modal->metaObject()->className());
    };
    runWithModal(
        [&] {
            area->pathControl()
                ->findChild<QPushButton *>(QStringLiteral("btnTxtMainExportPath"))
                ->click();
        },
        [&](QWidget *modal) {
            note(modal);
            handOver(Delivery::SocketMessage);
            EXPECT_EQ(openEnded.size(), endedBefore);
            // "Not previewed": the user sends anyway, and the export dialog comes.
            if (auto *box = qobject_cast<MyMessageBox *>(modal)) {
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == QLatin1String("Send Anyway")) {
                        button->click();
                        return;
                    }
                ADD_FAILURE() << "no Send Anyway in " << box->text().toStdString();
            }
            closeModal(modal);
        },
        [&](QWidget *modal) {
            note(modal);
            EXPECT_EQ(openEnded.size(), endedBefore) << "opened inside the export dialog";
            closeModal(modal);
        });
    EXPECT_TRUE(shown.contains(QStringLiteral("ExportPathsWidget")))
        << shown.join(QLatin1Char('|')).toStdString();
    expectHandedProjectOpens(endedBefore);
}

// Open asks to save the modified project first; a project handed over meanwhile waits for the
// answer, then asks the same before it replaces the project.
TEST_F(HandOverWhileBusy, AHandOverWaitsForTheSaveQuestion)
{
    ASSERT_NE(addOperation(PathType::kPocket2D, {outline}), nullptr);
    saveHandedProject();
    ProjectManager::instance()->setProjectModified(true);
    const int endedBefore = openEnded.size();
    int questions = 0;
    const auto discard = [&questions](QWidget *modal) {
        auto *box = qobject_cast<MyMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        ++questions;
        box->button(QMessageBox::Discard)->click();
    };
    runWithModal([&] { window->on_actionOpen_triggered(); },
                 [&](QWidget *modal) {
                     auto *box = qobject_cast<MyMessageBox *>(modal);
                     ASSERT_NE(box, nullptr);
                     ++questions;
                     handOver(Delivery::SocketMessage);
                     EXPECT_EQ(openEnded.size(), endedBefore);
                     // The user keeps the project: the Open goes no further.
                     box->button(QMessageBox::Cancel)->click();
                 },
                 discard);
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    // The handed project asks again, at rest.
    const OwnModalHandling own;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget()))
            discard(box);
    });
    answer.start(10);
    expectHandedProjectOpens(endedBefore);
    EXPECT_EQ(questions, 2);
}

// A calculation on the window's thread lets events through to show its progress; a project
// handed over meanwhile waits until it has ended.
TEST_F(HandOverWhileBusy, AHandOverWaitsForALongCalculation)
{
    // A hair per level and fine passes: the job outlasts a hand-over's delivery on a loaded
    // machine (the test stops it once it has looked).
    Tool thin;
    thin.setId(QStringLiteral("thin"));
    thin.setToolName(QStringLiteral("Thin 1 mm"));
    thin.setToolType(1);
    thin.setDiameter(1.0);
    thin.setStepDown(0.001);
    thin.setStepOver(10.0);
    thin.setStepOverMM(0.1);
    SectionModals::chooseTool() = [&thin](QWidget *, const Tool *, Tool &chosen) {
        chosen = thin;
        return true;
    };
    Paths *pocket = addOperation(PathType::kPocket2D, {outline});
    ASSERT_NE(pocket, nullptr);
    BasePathWgt *dialog = openDialogOf(pocket);
    ASSERT_NE(dialog, nullptr);
    dialog->toolSection()->chooseTool();
    SectionModals::reset();
    saveHandedProject();
    const std::string pocketId = pocket->getId();

    const int endedBefore = openEnded.size();
    bool stopped = false;
    QStringList later;
    // The calculation's progress is the first modal; the stop is told in a box.
    runWithModal(
        [&] {
            dialog->calculate();
            EXPECT_TRUE(calculationsEnded());
        },
                 [&](QWidget *modal) {
                     auto *progress = qobject_cast<QProgressDialog *>(modal);
                     ASSERT_NE(progress, nullptr) << modal->metaObject()->className();
                     EXPECT_TRUE(area->isGenerating());
                     handOver(Delivery::SocketMessage);
                     EXPECT_EQ(openEnded.size(), endedBefore) << "opened during the calculation";
                     EXPECT_TRUE(area->isGenerating());
                     ASSERT_EQ(operations().size(), 1);
                     EXPECT_EQ(operations().first()->getId(), pocketId);
                     auto *stop = progress->findChild<QPushButton *>();
                     ASSERT_NE(stop, nullptr);
                     stopped = true;
                     stop->click();
                 },
                 [&](QWidget *modal) {
                     later << modal->windowTitle();
                     // The stopped calculation is told about in the project it ran in.
                     EXPECT_EQ(openEnded.size(), endedBefore);
                     ASSERT_EQ(operations().size(), 1);
                     EXPECT_EQ(operations().first()->getPathState(), 2);
                     closeModal(modal);
                 });
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(area->isGenerating());
    // The stopped operation changed the project: the handed one asks first, at rest.
    const OwnModalHandling own;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<MyMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Discard)->click();
    });
    answer.start(10);
    expectHandedProjectOpens(endedBefore);
}

} // namespace
} // namespace fenrik::test

// The program's own application object: the single-instance one, listening on its socket in a
// runtime folder of the test's own, with an empty home. A second start run by a test finds it
// there as it finds the running program.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (listing)
        return RUN_ALL_TESTS();
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    for (const char *sub : {"home", "run"})
        QDir().mkpath(root.filePath(QLatin1String(sub)));
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("run"))).constData(), 0700);
    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("run"))));
    qunsetenv("QT_SCALE_FACTOR");
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    nameApplication();
    const fenrik::test::QtOwnState qtOwnState;
    int result = 0;
    {
        SingleApplication app(argc, argv, QLatin1String(kProgramInstanceKey));
        if (app.isSecondInstance()) {
            std::fprintf(stderr, "another program holds the test's instance lock\n");
            return 1;
        }
        result = RUN_ALL_TESTS();
    }
    return result;
}
