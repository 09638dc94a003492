/*
 * Drives the main window through starting, opening, saving, recovering and quitting projects, and
 * checks its title, its pages, the files on disk and the state of the shared ProjectManager.
 * Dialogs are answered by a ModalDriver, which must exist before the call that raises them; its
 * seen list then shows which dialogs came and in what order. Opening a project file goes on after
 * the call returns, so those tests wait for isOpeningProject to turn false before they check the
 * outcome. The later fixtures build on the first one: a walk through a cancelled chooser, recovery
 * of an auto-save on the first show, and closing with unsaved work.
 */
#include "WindowTestSupport.h"

#include <operations/ModeSelectorWidget.h>
#include <workarea/CutterPathDesignArea.h>

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>

namespace fenrik::test {
namespace {

// A message box is recorded as its title, a bar and its text, so a comparison with this string
// checks both title and wording.
constexpr char kAskSave[] = "Tips|Do you want to save the current project?";

class MainWindowProjectTest : public WindowTest
{
protected:
    QString currentPage() const
    {
        return child<QStackedWidget>("stackedWidget")->currentWidget()->objectName();
    }
    // Null means that no chooser exists in the window. A non-null result does not mean that it is
    // on screen, since a cancelled chooser can still be found; tests that care check isVisible as
    // well.
    ModeSelectorWidget *chooser() const { return window->findChild<ModeSelectorWidget *>(); }

    // Every file gets the same few bytes, an STL solid without facets, whatever its ending. Names
    // such as logo.svg or plate.dxf therefore choose the route through the window by ending alone.
    QString touch(const QString &name) const
    {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("solid x\nendsolid x\n");
        return path;
    }

    // Writes a real archive of a new project through the window's Save As.
    QString saveNewProject(const QString &baseName)
    {
        // The project is made directly in the manager, past the window's mode choice, and marked
        // modified by hand.
        ProjectManager::instance()->newProject();
        ProjectManager::instance()->setProjectModified(true);
        ModalDriver driver({files.filePath(baseName)});
        window->on_actionSaveAs_triggered();
        // The ending is added without a look at baseName, so the result is the written file only
        // for names that lack it. For done.fks it would name done.fks.fks, which is why the test
        // of endings ignores it and builds its own path.
        return files.filePath(baseName + ".fks");
    }

    static QSet<ModeSelectorType> modes(std::initializer_list<ModeSelectorType> list)
    {
        return QSet<ModeSelectorType>(list);
    }
};

TEST_F(MainWindowProjectTest, NewProjectStartsAfterTheModeChoice)
{
    ModalDriver driver;
    window->on_actionNew_triggered();
    // The chooser is part of the design page and not a modal dialog, so the driver must have seen
    // nothing.
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_EQ(currentPage(), "widgetDesign");
    ModeSelectorWidget *selector = chooser();
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->windowTitle(), "Choose a Machining Mode");

    // Emitting the signal stands for the user's choice. The checks that follow rely on the window
    // having handled it before emit returns.
    emit selector->sigModeSelector(Mode2DVector);
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[Undefined]");
    EXPECT_TRUE(ProjectManager::instance()->isProjectOpen());
    EXPECT_TRUE(ProjectManager::instance()->isUntitled());
    // Nothing was imported, so there is nothing to lose yet.
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    EXPECT_TRUE(driver.seen.isEmpty());
}

TEST_F(MainWindowProjectTest, CancelledSavePromptKeepsTheProjectAndShowsNoChooser)
{
    makeModifiedProject();
    ProjectManager::instance()->projectData().strProjectName = "kept";
    ModalDriver driver({"Cancel"});
    window->on_actionNew_triggered();
    // Comparing the whole list, not just its first entry, also proves that no second dialog
    // followed the cancelled prompt.
    EXPECT_EQ(driver.seen, QStringList({kAskSave}));
    EXPECT_EQ(currentPage(), "widgetDesign");
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    EXPECT_EQ(ProjectManager::instance()->projectData().strProjectName, "kept");
}

TEST_F(MainWindowProjectTest, OffersTheModesThatFitTheFileAndAxes)
{
    struct Case
    {
        const char *file;
        int axes;
        QSet<ModeSelectorType> offered;
        // This is not simply the rest of the modes: one that does not fit the file is in neither
        // set. For logo.svg with axes 1 both sets are empty, while part.step with axes 0 names the
        // two four-axis modes here.
        QSet<ModeSelectorType> hidden;
    };
    const QSet<ModeSelectorType> fourAxis = modes({Mode4AxisRotary, ModeCustom4Axis});
    // With -1 the axes set no limit, so part.STL gets both relief and rotary modes. For part.step,
    // 0 offers three modes and lists the two of fourAxis as hidden, while 1 offers exactly those
    // two and hides none. An empty name offers every mode in the table, and job.nc offers none.
    const Case cases[] = {
        {"", -1,
         modes({Mode2DVector, Mode3DModel, ModePCB, ModeLaser, Mode3AxisRelief, Mode4AxisRotary,
                ModeCustom3Axis, ModeCustom4Axis}),
         {}},
        {"part.STL", -1, modes({Mode3AxisRelief, Mode4AxisRotary, ModeCustom3Axis, ModeCustom4Axis}),
         {}},
        {"part.step", 0, modes({Mode3DModel, Mode3AxisRelief, ModeCustom3Axis}), fourAxis},
        {"part.step", 1, fourAxis, {}},
        {"logo.svg", -1, modes({Mode2DVector, ModeLaser, ModeCustom3Axis}), {}},
        {"logo.svg", 1, {}, {}},
        {"board.zip", -1, modes({ModePCB}), {}},
        {"job.nc", -1, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " axes " + std::to_string(c.axes));
        // Both sets are made anew for each row, so no mode left from an earlier row can reach the
        // comparison.
        QSet<ModeSelectorType> offered;
        QSet<ModeSelectorType> hidden;
        MainWindow::machiningModesFor(QLatin1String(c.file), c.axes, offered, hidden);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(hidden, c.hidden);
    }
}

TEST_F(MainWindowProjectTest, ModelFileWaitsForTheModeAndItsImportForTheView)
{
    // The capital ending takes the same route to the chooser as the small one used in the cancel
    // test below.
    const QString model = touch("part.STL");
    window->sltOpenProject(model);
    ModeSelectorWidget *selector = chooser();
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->windowTitle(), "Choose a Machining Mode - part.STL");

    // Without a GL view the import waits; nothing is reported before it ran.
    ModalDriver driver;
    emit selector->sigModeSelector(Mode3AxisRelief);
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[Undefined]");
    // Choosing a mode alone does not count as a change; the project would have something to lose
    // only once the import had run.
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
}

TEST_F(MainWindowProjectTest, ModelNameIsShownWithoutHiddenControls)
{
    // Shown as is, the direction isolate and override would reorder the name.
    const QString model = touch(QStringLiteral("part\u2067\u202Etrap.STL"));
    // Each control character is replaced by one U+FFFD and not dropped, so the two of them leave
    // two marks and the reader can see that the name held something odd.
    const QString shown = QStringLiteral("part\uFFFD\uFFFDtrap.STL");
    window->sltOpenProject(model);
    ModeSelectorWidget *selector = chooser();
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->windowTitle(), "Choose a Machining Mode - " + shown);
}

TEST_F(MainWindowProjectTest, EmptyPcbImportIsNotReported)
{
    // Empty: a board file that cannot be read is the board import's to tell, in its one box.
    const QString board = files.filePath(QStringLiteral("board.zip"));
    // The temporary QFile creates the file and closes it at the end of the statement, which leaves
    // an archive of zero bytes.
    QFile(board).open(QIODevice::WriteOnly);
    window->sltOpenProject(board);
    ASSERT_TRUE(chooser());
    ModalDriver driver;
    emit chooser()->sigModeSelector(ModePCB);
    // This has to be an assertion that stops the test, because first() below needs a list that is
    // not empty.
    ASSERT_EQ(driver.seen.size(), 1) << driver.seen.join('\n').toStdString();
    EXPECT_TRUE(driver.seen.first().startsWith(QStringLiteral("PCB import|")))
        << driver.seen.first().toStdString();
    EXPECT_TRUE(driver.seen.first().contains(QStringLiteral("board.zip")))
        << driver.seen.first().toStdString();
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[Undefined]");
}

TEST_F(MainWindowProjectTest, CancelledChooserDropsThePendingModel)
{
    window->sltOpenProject(touch("part.stl"));
    ASSERT_TRUE(chooser());
    emit chooser()->sigCanceled();
    // A later mode choice has no file left to import.
    ModalDriver driver;
    // The cancelled chooser still exists at this point, so the same object can send a choice. If
    // the path had been kept, this choice would start an import of part.stl.
    emit chooser()->sigModeSelector(Mode3AxisRelief);
    EXPECT_TRUE(driver.seen.isEmpty());
}

TEST_F(MainWindowProjectTest, OtherFilesGoToTheControlPageUntouched)
{
    makeModifiedProject();
    ModalDriver driver;
    // The test never creates job.nc, so the page switch cannot depend on the file's content. The
    // modified project stays open without a save prompt, since showing this page replaces nothing.
    window->sltOpenProject(files.filePath("job.nc"));
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_EQ(currentPage(), "widgetControl");
    EXPECT_TRUE(child<QPushButton>("btnControl")->isChecked());
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
}

TEST_F(MainWindowProjectTest, UnreadableModelIsReported)
{
    const QString missing = files.filePath("missing.stl");
    ModalDriver driver;
    window->sltOpenProject(missing);
    EXPECT_EQ(driver.seen, QStringList({"Open Model Failed|Cannot read the model file: " + missing}));
    EXPECT_EQ(chooser(), nullptr);

    // A path handed over from outside, with a line break to fake a second line.
    driver.seen.clear();
    // The line break is replaced by U+FFFD in the message as well, so the path stays on one line.
    // The escape takes exactly four hex digits, so the b after it belongs to the name.
    window->sltOpenProject(files.filePath(QStringLiteral("a\nb.stl")));
    EXPECT_EQ(driver.seen, QStringList({"Open Model Failed|Cannot read the model file: "
                                        + files.filePath(QStringLiteral("a\uFFFDb.stl"))}));
}

TEST_F(MainWindowProjectTest, CapitalFksIsOpenedAsAProjectAfterTheSavePrompt)
{
    makeModifiedProject();
    // The first answer gives up the modified project, the second closes the box about the file
    // that does not exist. The project is given up before the file is read, so the failure ends on
    // the home page with nothing modified.
    ModalDriver driver({"Do not save", "Ok"});
    window->sltOpenProject(files.filePath("absent.FKS"));
    ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }));
    ASSERT_EQ(driver.seen.size(), 2);
    EXPECT_EQ(driver.seen.at(0), kAskSave);
    EXPECT_TRUE(driver.seen.at(1).startsWith("Open Project Failed|"));
    EXPECT_EQ(currentPage(), "widgetHome");
    EXPECT_TRUE(child<QPushButton>("btnHome")->isChecked());
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
}

TEST_F(MainWindowProjectTest, UploadedModelWithNoFittingModeLeavesAnEmptyProject)
{
    const QString svg = touch("logo.svg");
    ModalDriver driver;
    // The second argument is the axis count from the table of modes above, where logo.svg with 1
    // has no fitting mode. The message gives the bare file name, unlike the one for an unreadable
    // model, which gives the whole path.
    window->sltOpenUploadedModel(svg, 1);
    EXPECT_EQ(driver.seen,
              QStringList({"Open Model Failed|No machining mode supports this file for the "
                           "requested axis configuration: logo.svg"}));
    EXPECT_TRUE(ProjectManager::instance()->isProjectOpen());
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[Undefined]");
}

TEST_F(MainWindowProjectTest, SavesAndOpensARealProject)
{
    const QString path = saveNewProject("bracket");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[bracket]");
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());

    ModalDriver driver;
    // The project was just saved, so closing asks nothing. It also takes the name out of the
    // title, which shows that the name seen after the reopening comes from the file.
    ASSERT_TRUE(window->confirmCloseProject());
    EXPECT_EQ(window->windowTitle(), "FenrikStudio");
    window->sltOpenProject(path);
    ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }));
    EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(", ").toStdString();
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[bracket]");
    EXPECT_EQ(configValue("Project/previousOpen").toString(), path);
    QVector<QString> recent;
    ProjectManager::instance()->loadRecentFiles(recent);
    EXPECT_TRUE(recent.contains(path));
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    // The scene that was saved into the archive has to come back byte for byte through the fake
    // store.
    EXPECT_EQ(scene.loadedBytes, FakeSceneStore::defaultScene());
}

TEST_F(MainWindowProjectTest, ProjectNameInTheTitleShowsNoHiddenControls)
{
    // The escape ends after four hex digits, so the name reads bra, the override character, then
    // cket. Only the title replaces that character; the file on disk keeps it.
    const QString path = saveNewProject(QStringLiteral("bra\u202Ecket"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("FenrikStudio-[bra\uFFFDcket]"));
}

TEST_F(MainWindowProjectTest, SaveGetsTheEndingOnlyWhenItLacksIt)
{
    struct Case
    {
        const char *chosen;
        const char *written;
    };
    // The test for the ending is case-sensitive when saving: caps.FKS does not count as having it
    // and becomes caps.FKS.fks. Opening is more lenient and takes .FKS as a project.
    const Case cases[] = {
        {"plain", "plain.fks"}, {"done.fks", "done.fks"}, {"caps.FKS", "caps.FKS.fks"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        saveNewProject(QLatin1String(c.chosen));
        EXPECT_TRUE(QFile::exists(files.filePath(QLatin1String(c.written))));
    }
}

TEST_F(MainWindowProjectTest, CancelledSaveDialogChangesNothing)
{
    makeModifiedProject();
    ModalDriver driver({ModalDriver::kCancel});
    window->on_actionSave_triggered();
    EXPECT_EQ(driver.seen, QStringList({"file dialog"}));
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    EXPECT_TRUE(QDir(files.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MainWindowProjectTest, FailedSaveIsReportedAndKeepsTheProjectModified)
{
    // A folder where the archive should be: it cannot be written.
    ASSERT_TRUE(QDir(files.path()).mkdir("p.fks"));
    makeModifiedProject();
    // The chosen name p gets the ending and so meets the folder p.fks. The second answer closes
    // the box that reports the failure.
    ModalDriver driver({files.filePath("p"), "Ok"});
    window->on_actionSave_triggered();
    ASSERT_EQ(driver.seen.size(), 2);
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    EXPECT_EQ(window->windowTitle(), "FenrikStudio");
}

TEST_F(MainWindowProjectTest, ProjectFromTheControlPageReplacesWithoutPrompt)
{
    const QString path = saveNewProject("fromControl");
    // The project must be modified again after the save, or the missing prompt would prove
    // nothing. Unlike sltOpenProject, openProject replaces it without asking.
    makeModifiedProject();
    ModalDriver driver;
    window->openProject(path);
    ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }));
    EXPECT_TRUE(driver.seen.isEmpty());
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[fromControl]");
}

// Issue 34: Create Project, Cancel in the chooser, Import and Save wrote an empty project over
// the one saved before, without a dialog.
class ChooserCancelWalkTest : public MainWindowProjectTest
{
protected:
    CutterPathDesignArea *area() const { return window->findChild<CutterPathDesignArea *>(); }
    // The assertion leaves only this helper, not the calling test; the test is marked as failed
    // but goes on with its next line.
    void trigger(const char *name, QObject *owner)
    {
        auto *action = owner->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // The work area's Import, its file question answered with `answer`; counts the questions.
    void answerImport(QStringList answer)
    {
        // The answer is captured by value because the hook is called long after this helper has
        // returned. A later call replaces the hook but leaves the count as it is.
        area()->chooseModelFiles = [this, answer](QWidget *, const QString &, const QString &,
                                                  const QString &) {
            ++importQuestions;
            return answer;
        };
    }
    // A saved 2D vector project with a drawing imported, as a user would have it.
    QString savedVectorProject()
    {
        // The project has to exist before the import, which would otherwise ask for its kind
        // first. An empty path on failure makes the caller's check for the file fail.
        if (!startProject(Mode2DVector))
            return QString();
        answerImport({touch("plate.dxf")});
        trigger("actionImport", area());
        return saveNewProject("walk");
    }
    // Opens `path` again and tells what it holds.
    void reopen(const QString &path)
    {
        // The answer is there for the prompt that unsaved changes would raise. Whether it came is
        // not checked here, and the driver lives until the opening has ended.
        ModalDriver driver({"Do not save"});
        window->sltOpenProject(path);
        ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }));
        ASSERT_TRUE(ProjectManager::instance()->isProjectOpen());
    }

    // Counts since the fixture was made. Building the saved project already imports once, so a
    // test that uses it resets this before its own import.
    int importQuestions = 0;
};

TEST_F(ChooserCancelWalkTest, CancelledNewProjectThenImportAndSaveKeepTheSavedProject)
{
    const QString path = savedVectorProject();
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_EQ(ProjectManager::instance()->projectData().emSchemeType, Scheme2DCNC);

    {
        ModalDriver driver;
        window->on_actionNew_triggered();
        ASSERT_TRUE(chooser());
        ASSERT_TRUE(chooser()->isVisible());
        // A real click on the button covers the way from the button to the window, which emitting
        // sigCanceled would skip.
        chooser()->findChild<QPushButton *>(QStringLiteral("btnMainCancel"))->click();
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(", ").toStdString();
    }
    // The cancelled chooser changed nothing.
    EXPECT_TRUE(ProjectManager::instance()->isProjectOpen());
    EXPECT_EQ(ProjectManager::instance()->projectFilePath(), path);
    EXPECT_EQ(ProjectManager::instance()->projectData().emSchemeType, Scheme2DCNC);
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[walk]");
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());

    importQuestions = 0;
    answerImport({touch("second.dxf")});
    trigger("actionImport", area());
    EXPECT_EQ(importQuestions, 1);
    // The driver has no answers because Save must ask nothing: the project still knows its file
    // and writes there.
    ModalDriver driver;
    trigger("actionSave", window);
    EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(", ").toStdString();

    // Saved into its own file, the project is still the one saved before.
    reopen(path);
    EXPECT_EQ(ProjectManager::instance()->projectData().emSchemeType, Scheme2DCNC);
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[walk]");
}

TEST_F(ChooserCancelWalkTest, SaveAfterTheProjectWasClosedAsksWhereAndLeavesTheOldFile)
{
    const QString path = savedVectorProject();
    ASSERT_TRUE(QFile::exists(path));
    // The bytes are read in a lambda so that the file is closed again before the window goes on
    // working with projects.
    const QByteArray saved = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(window->confirmCloseProject());
    // Closing has made the manager forget the path, and the flag gives Save something to do. Save
    // then has to ask for a place and must not fall back on the old file.
    ProjectManager::instance()->setProjectModified(true);

    ModalDriver driver({ModalDriver::kCancel});
    trigger("actionSave", window);
    EXPECT_EQ(driver.seen, QStringList({"file dialog"}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
}

TEST_F(ChooserCancelWalkTest, ImportWithoutAProjectAsksItsKindFirst)
{
    answerImport({touch("plate.dxf")});
    trigger("actionImport", area());
    // No file is taken before a project exists to take it.
    EXPECT_EQ(importQuestions, 0);
    ASSERT_TRUE(chooser());
    EXPECT_TRUE(chooser()->isVisible());
    emit chooser()->sigCanceled();
    EXPECT_EQ(importQuestions, 0);
    EXPECT_FALSE(ProjectManager::instance()->isProjectOpen());
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());

    // The first attempt was cancelled and left no project, so Import asks for the kind again. This
    // time the choice lets it go on to the file question, asked exactly once.
    trigger("actionImport", area());
    ASSERT_TRUE(chooser());
    emit chooser()->sigModeSelector(ModeLaser);
    EXPECT_EQ(importQuestions, 1);
    EXPECT_TRUE(ProjectManager::instance()->isProjectOpen());
    EXPECT_TRUE(ProjectManager::instance()->isUntitled());
    EXPECT_EQ(ProjectManager::instance()->projectData().emSchemeType, Scheme2DLaser);
    // The import makes the difference here: a new project without one stays unmodified after the
    // mode choice.
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
}

// Leaves an auto-save on disk as a run that ended early would. The manager is reset after writing
// it, so the project is gone from memory and only the file can bring it back. The window stays
// hidden, because its first show raises the recovery question and each test needs its driver in
// place by then.
class RecoveryTest : public MainWindowProjectTest
{
protected:
    void SetUp() override
    {
        MainWindowProjectTest::SetUp();
        makeModifiedProject();
        ProjectManager::instance()->sltAutoSaveProject();
        resetManager();
        ASSERT_TRUE(ProjectManager::instance()->hasAutoSaveProject());
    }
};

TEST_F(RecoveryTest, DecliningRemovesTheAutoSave)
{
    ModalDriver driver({"No"});
    window->show();
    EXPECT_EQ(driver.seen,
              QStringList({"Recovery Notification|The program didn't exit normally last time. "
                           "Restore the auto-saved file?"}));
    EXPECT_FALSE(ProjectManager::instance()->hasAutoSaveProject());
    EXPECT_FALSE(QDir(AppDataPaths::path("temp/autosave")).exists());
    EXPECT_EQ(window->windowTitle(), "FenrikStudio");
}

TEST_F(RecoveryTest, AcceptingLoadsTheProjectAsModifiedAndUntitled)
{
    ModalDriver driver({"Yes"});
    window->show();
    // The auto-save is read on a worker.
    ASSERT_TRUE(waitUntil([&] { return !window->isOpeningProject(); }));
    ASSERT_EQ(driver.seen.size(), 1);
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[Undefined]");
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    EXPECT_TRUE(ProjectManager::instance()->projectData().strProjectName.isEmpty());
    EXPECT_EQ(currentPage(), "widgetDesign");
    // Only the first show asks.
    window->hide();
    window->show();
    EXPECT_EQ(driver.seen.size(), 1);
}

// A project named at the start arrives while the auto-save is read: it opens once the recovery
// is over, after the prompt about the restored work, and whoever waits for it hears the end.
TEST_F(RecoveryTest, AProjectHandedOverDuringTheRecoveryOpensAfterIt)
{
    const QString path = saveNewProject("handed");
    ASSERT_TRUE(QFile::exists(path));
    // The steps of SetUp are repeated after the save, so that the window's first show meets a
    // fresh manager and an auto-save again.
    resetManager();
    makeModifiedProject();
    ProjectManager::instance()->sltAutoSaveProject();
    resetManager();
    ASSERT_TRUE(ProjectManager::instance()->hasAutoSaveProject());
    int ends = 0;
    QObject::connect(&*window, &MainWindow::sigProjectOpenEnded, &*window, [&](bool) { ++ends; });

    ModalDriver driver({"Yes", "Do not save"});
    window->show();
    // Proves that the recovery is still running when the path arrives. Without this the test could
    // pass by opening the project in the ordinary way.
    ASSERT_TRUE(window->isOpeningProject());
    window->sltOpenProject(path);
    // The opening flag is already true for the recovery, so the wait uses the end signal instead.
    // A count of exactly 1 shows that the recovery does not announce an end of its own.
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(driver.seen.size(), 2) << driver.seen.join(", ").toStdString();
    EXPECT_EQ(window->windowTitle(), "FenrikStudio-[handed]");
    EXPECT_FALSE(ProjectManager::instance()->hasAutoSaveProject());
}

class QuitTest : public MainWindowProjectTest
{
protected:
    // An auto-save on disk stands for the work the close must not throw away.
    void makeUnsavedWork()
    {
        makeModifiedProject();
        ProjectManager::instance()->sltAutoSaveProject();
        ASSERT_TRUE(ProjectManager::instance()->hasAutoSaveProject());
    }
    // Returns whether the window agreed to close. Its deletion is deferred, so flushDeletes has to
    // run before a caller can learn from window.isNull() whether the window is really gone.
    bool closeWith(const QStringList &answers, QStringList *seen = nullptr)
    {
        ModalDriver driver(answers);
        const bool closed = window->close();
        if (seen)
            *seen = driver.seen;
        flushDeletes();
        return closed;
    }
};

TEST_F(QuitTest, AnswerOtherThanYesKeepsTheWindow)
{
    // Nothing is modified here, so the quit question is the only one. The second answer closes the
    // box without choosing a button, which must count as a refusal.
    for (const QString &answer : {QStringLiteral("No"), QString(ModalDriver::kClose)}) {
        SCOPED_TRACE(answer.toStdString());
        EXPECT_FALSE(closeWith({answer}));
        EXPECT_FALSE(window.isNull());
    }
}

TEST_F(QuitTest, CancelledSaveKeepsTheWindowAndTheAutoSave)
{
    makeUnsavedWork();
    const QStringList cancels[] = {
        {"Yes", ModalDriver::kClose},                 // Save box closed with its close button
        {"Yes", "Save", ModalDriver::kCancel},        // file dialog cancelled
    };
    // Both rows use the same window and the same unsaved work, so the second also shows that the
    // first cancel damaged neither.
    for (const QStringList &answers : cancels) {
        SCOPED_TRACE(answers.join(", ").toStdString());
        QStringList seen;
        EXPECT_FALSE(closeWith(answers, &seen));
        ASSERT_FALSE(window.isNull());
        // The first row ends at the save prompt with two dialogs, the second goes on to the file
        // dialog, so only the lower limit is shared.
        ASSERT_GE(seen.size(), 2);
        EXPECT_EQ(seen.at(0), "Quit|Are you sure to quit this application?");
        EXPECT_EQ(seen.at(1), kAskSave);
        EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
        EXPECT_TRUE(ProjectManager::instance()->hasAutoSaveProject());
    }
}

TEST_F(QuitTest, FailedSaveKeepsTheWindowAndTheAutoSave)
{
    makeUnsavedWork();
    ASSERT_TRUE(QDir(files.path()).mkdir("p.fks"));
    // The answers confirm quitting, choose to save, name the path blocked by the folder and close
    // the failure box. A failed save has to stop the close just as a cancelled one does.
    EXPECT_FALSE(closeWith({"Yes", "Save", files.filePath("p"), "Ok"}));
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(ProjectManager::instance()->hasAutoSaveProject());
}

TEST_F(QuitTest, SavedOrDiscardedWorkCloses)
{
    makeUnsavedWork();
    QStringList seen;
    EXPECT_TRUE(closeWith({"Yes", "Do not save"}, &seen));
    EXPECT_EQ(seen.size(), 2);
    EXPECT_TRUE(window.isNull());
    // Giving up the work removes the auto-save folder too, so the next start has nothing to offer
    // for recovery.
    EXPECT_FALSE(QDir(AppDataPaths::path("temp/autosave")).exists());
}

TEST_F(QuitTest, SaveThenClose)
{
    makeModifiedProject();
    // Two boxes and a file dialog are answered in turn. The close goes through only after the
    // save, and the chosen name gets its ending as in any other save.
    EXPECT_TRUE(closeWith({"Yes", "Save", files.filePath("onquit")}));
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(QFile::exists(files.filePath("onquit.fks")));
}

} // namespace
} // namespace fenrik::test
