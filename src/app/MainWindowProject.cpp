/*
 * Opens, saves, closes and recovers projects, and turns a model file into a new project through
 * the machining mode chooser. Project files and the auto-save are read by one background job:
 * readProjectOnJob starts it, and finishOpenProject or finishRecovery applies the result to the
 * window. Asking about unsaved changes and closing the project are separate steps, so in most
 * paths the old project stays until its replacement is certain. m_bBusy turns away new requests
 * during a read or a prompt, and m_bRecovering makes a file that arrives during recovery wait its
 * turn.
 */
#include "internal/MainWindow.h"

#include "internal/HandOverGate.h"
#include "internal/HomeWidget.h"
#include "internal/MainWindowTexts.h"
#include "internal/MainWindowUi.h"
#include "internal/Log.h"
#include "internal/SettingsKeys.h"

#include <control/ControlWidget.h>
#include <import/ModelImport.h>
#include <logging/DisplayText.h>
#include <platform/DialogFolders.h>
#include <platform/AppDataPaths.h>
#include <platform/Job.h>
#include <project/ProjectManager.h>
#include <schemeui/SchemeSession.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/MyMessageBox.h>
#include <workarea/CutterPathDesignArea.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSettings>

#include <cmath>
#include <utility>

namespace {

constexpr char kTitleOpen[] = "FenrikStudio-[";
constexpr char kTitleClose[] = "]";
// Without the dot for comparison with QFileInfo::suffix(), with the dot below for endsWith() and
// for appending. The two must name the same extension.
constexpr char kProjectSuffix[] = "fks";
constexpr char kProjectEnding[] = ".fks";
constexpr char kOpenFilter[] = "fks File (*.fks)";
constexpr char kSaveFilter[] = "fks File(*.fks);;All files (*.*)";

constexpr char kOpenFile[] = QT_TRANSLATE_NOOP("MainWindow", "Open File");
constexpr char kSaveFile[] = QT_TRANSLATE_NOOP("MainWindow", "Save File");
constexpr char kOpenProjectFailed[] = QT_TRANSLATE_NOOP("MainWindow", "Open Project Failed");
constexpr char kOpenProjectTitle[] = QT_TRANSLATE_NOOP("MainWindow", "Open Project");
constexpr char kOpeningProject[] = QT_TRANSLATE_NOOP("MainWindow", "Opening %1...");
// Steps of the open's progress bar, and how long a read runs before its dialog shows.
constexpr int kOpenProgressSteps = 1000;
constexpr int kOpenDialogDelayMs = 400;
constexpr char kSaveProjectFailed[] = QT_TRANSLATE_NOOP("MainWindow", "Save Project Failed");
constexpr char kOpenModelFailed[] = QT_TRANSLATE_NOOP("MainWindow", "Open Model Failed");
constexpr char kCannotReadModel[] =
    QT_TRANSLATE_NOOP("MainWindow", "Cannot read the model file: %1");
constexpr char kNoModeFits[] = QT_TRANSLATE_NOOP(
    "MainWindow", "No machining mode supports this file for the requested axis configuration: %1");
constexpr char kNothingImported[] =
    QT_TRANSLATE_NOOP("MainWindow", "No model could be imported from: %1");
constexpr char kUnknownFileTypeTitle[] = QT_TRANSLATE_NOOP("MainWindow", "Unknown File Type");
constexpr char kUnknownFileType[] = QT_TRANSLATE_NOOP(
    "MainWindow", "FenrikStudio cannot tell what \"%1\" holds: its name has no extension. It "
                  "opens FenrikStudio projects (.fks), models, drawings and pictures (%2), PCB "
                  "fabrication files and G-code programs. Add the file's extension to its name "
                  "and open it again.");
constexpr char kChooseMode[] = QT_TRANSLATE_NOOP("MainWindow", "Choose a Machining Mode");
constexpr char kChooseModeFor[] = QT_TRANSLATE_NOOP("MainWindow", "Choose a Machining Mode - %1");
constexpr char kRecoveryTitle[] = QT_TRANSLATE_NOOP("MainWindow", "Recovery Notification");
constexpr char kRecoveryText[] = QT_TRANSLATE_NOOP(
    "MainWindow", "The program didn't exit normally last time. Restore the auto-saved file?");
constexpr char kRecoveryFailed[] = QT_TRANSLATE_NOOP("MainWindow", "Recovery Failed");
constexpr char kRestoreProjectTitle[] = QT_TRANSLATE_NOOP("MainWindow", "Restore Project");
constexpr char kRestoringProject[] =
    QT_TRANSLATE_NOOP("MainWindow", "Restoring the auto-saved project...");
constexpr char kQuitTitle[] = QT_TRANSLATE_NOOP("MainWindow", "Quit");
constexpr char kQuitText[] =
    QT_TRANSLATE_NOOP("MainWindow", "Are you sure to quit this application?");

// File kinds as the drop areas know them: 1 images and vectors, 2 meshes, 3 PCB data, 4 STEP.
struct MachiningModeRule
{
    ModeSelectorType mode;
    SchemeType schemeType;
    bool fourAxis;
    // An initializer_list only points at its numbers. They live as long as the rules because the
    // table is at namespace scope; a rule built inside a function and returned would point at dead
    // storage.
    std::initializer_list<int> fileKinds;
};

// The table decides more than the chooser's content: sltOpenProject treats a file as a model when
// some rule accepts its suffix, and otherwise hands it to the control page as a program. A mode
// without a row here cannot start a project, since ruleOfMode returns null for it.
const MachiningModeRule kModeRules[] = {
    {Mode2DVector, Scheme2DCNC, false, {1}},
    {Mode3DModel, Scheme3DCNC, false, {4}},
    {ModeLaser, Scheme2DLaser, false, {1}},
    {ModePCB, SchemePCB, false, {3}},
    {Mode3AxisRelief, Scheme3DRelief, false, {2}},
    {Mode4AxisRotary, Scheme4DRelief, true, {2}},
    {ModeCustom3Axis, SchemeCustom3D, false, {1, 2}},
    {ModeCustom4Axis, SchemeCustom4D, true, {2}},
};

// Expects the suffix without a dot and in lower case, as both callers prepare it.
bool ruleAccepts(const MachiningModeRule &rule, const QString &suffix)
{
    for (int kind : rule.fileKinds) {
        if (CustomFileDragWidget::acceptedSuffixes(kind).contains(suffix))
            return true;
    }
    return false;
}

// The pointer leads into the static table, so it stays valid and must not be deleted.
const MachiningModeRule *ruleOfMode(ModeSelectorType mode)
{
    for (const MachiningModeRule &rule : kModeRules) {
        if (rule.mode == mode)
            return &rule;
    }
    return nullptr;
}

QString previousSavePath()
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    // The codec must be set before the first value is read or written, or a path with characters
    // outside Latin-1 may not come back as it was stored.
    config.setIniCodec("UTF-8");
    return config.value(QLatin1String(SettingsKeys::kPreviousSave)).toString();
}

} // namespace

void MainWindow::setProjectTitle(const QString &name)
{
    // The name comes from the project file, which may come from anywhere.
    setWindowTitle(QLatin1String(kTitleOpen) + DisplayText::safeName(name)
                   + QLatin1String(kTitleClose));
}

// Sorts a path by its last suffix, ignoring case: "job.v2.FKS" gives "fks" and is read as a
// project. A suffix known to a mode rule leads to the chooser, any other to the control page, and
// a name without one only to a message.
void MainWindow::sltOpenProject(const QString &strPrjPath)
{
    // This test must come before the busy test, because a recovery also sets m_bBusy and the path
    // would be dropped. One path is kept, so a second file replaces the first.
    if (m_bRecovering && !strPrjPath.isEmpty()) {
        // A file named at the start arrives while the auto-save is read: it follows.
        m_strPathAfterRecovery = strPrjPath;
        return;
    }
    if (m_bBusy || strPrjPath.isEmpty())
        return;
    const QString suffix = QFileInfo(strPrjPath).suffix().toLower();
    if (suffix.isEmpty()) {
        // Nothing tells a program from a model: guessing would land on a page that shows
        // nothing of it.
        QStringList known;
        // Built from the import formats themselves, so the message names a new format without
        // being edited.
        for (const ImportFormat &format : importFormats())
            known << QString::fromLatin1(format.extension).toUpper();
        // The two-argument form of arg() fills both places in one pass. With two chained calls, a
        // file name that contains "%2" would be filled in as well.
        MyMessageBox::warning(this, tr(kUnknownFileTypeTitle),
                              tr(kUnknownFileType)
                                  .arg(DisplayText::safeName(QFileInfo(strPrjPath).fileName()),
                                       known.join(QStringLiteral(", "))));
        return;
    }
    if (suffix != QLatin1String(kProjectSuffix)) {
        for (const MachiningModeRule &rule : kModeRules) {
            if (ruleAccepts(rule, suffix)) {
                // The open project is let go only once a mode is chosen: a cancelled
                // chooser leaves it as it is.
                if (confirmSaveProject())
                    chooseMachiningMode(strPrjPath, -1);
                return;
            }
        }
        ui->btnControl->click();
        ui->widgetControl->loadProgram(strPrjPath);
        return;
    }
    // Only asks. The old project is closed in finishOpenProject, once the read has ended without
    // being stopped.
    if (confirmSaveProject())
        openProject(strPrjPath);
}

void MainWindow::setHandOverGate(HandOverGate *gate)
{
    m_pHandOverGate = gate;
}

// With a gate set, the open is posted to it instead of running here. The QPointer turns null if
// the window is destroyed before the gate runs the call, which then does nothing.
void MainWindow::sltOpenHandedOverProject(const QString &strPrjPath)
{
    if (!m_pHandOverGate) {
        sltOpenProject(strPrjPath);
        return;
    }
    const QPointer<MainWindow> self(this);
    m_pHandOverGate->post([self, strPrjPath] {
        if (self)
            self->sltOpenProject(strPrjPath);
    });
}

// Handled like a handed-over project; the path and axis count are captured by value because the
// caller's strings may be gone by the time the call runs.
void MainWindow::sltOpenUploadedModel(const QString &strFilePath, int nAxisCount)
{
    if (!m_pHandOverGate) {
        openUploadedModel(strFilePath, nAxisCount);
        return;
    }
    const QPointer<MainWindow> self(this);
    m_pHandOverGate->post([self, strFilePath, nAxisCount] {
        if (self)
            self->openUploadedModel(strFilePath, nAxisCount);
    });
}

// Unlike sltOpenProject, this closes the old project before the chooser appears, so a cancelled
// chooser leaves a new, empty project. The file test comes first in the condition: a missing file
// neither prompts nor closes anything.
void MainWindow::openUploadedModel(const QString &strFilePath, int nAxisCount)
{
    if (strFilePath.isEmpty() || !QFileInfo::exists(strFilePath) || !confirmCloseProject())
        return;
    m_project.newProject();
    setProjectTitle(tr(MainWindowTexts::kUndefined));
    chooseMachiningMode(strFilePath, nAxisCount);
}

// The caller must have settled unsaved changes already, since nothing here asks. While a read is
// running the call is ignored.
void MainWindow::openProject(const QString &path)
{
    if (isOpeningProject())
        return;
    ProjectManager *manager = &m_project;
    // The worker gets copies and the process-wide scene store, nothing of the window.
    const ZipLimits limits = manager->archiveLimits();
    const ZipOutputOpener opener = manager->memberOpener();
    SceneStore *store = manager->sceneStore();
    readProjectOnJob(
        tr(kOpenProjectTitle),
        tr(kOpeningProject).arg(DisplayText::safeName(QFileInfo(path).fileName())), path,
        [path, limits, opener, store](JobContext &context) {
            return ProjectManager::readProjectArchive(path, limits, opener, store, context);
        },
        [this, path](ProjectOpening &opening, bool cancelled) {
            finishOpenProject(path, opening, cancelled);
        });
}

// Runs read in the background and then finish on the window, for an open and for a recovery alike.
// The source is a label for the log and must not be empty, because showOpenProgress takes an empty
// one to mean that no read is live.
void MainWindow::readProjectOnJob(const QString &title, const QString &label, const QString &source,
                                  std::function<ProjectOpening(JobContext &)> read,
                                  std::function<void(ProjectOpening &, bool)> finish)
{
    // The job and the dialog are made on first use and kept, so their signals are connected once
    // and not again for each read.
    if (!m_openJob) {
        m_openJob = new Job(this);
        connect(m_openJob, &Job::progressed, this,
                [this](double fraction, const QString &) { showOpenProgress(fraction); });
    }
    if (!m_pOpenDlg) {
        m_pOpenDlg = new QProgressDialog(this);
        m_pOpenDlg->setObjectName(QStringLiteral("openProjectProgress"));
        // As the page's import: the window keeps drawing and answering while the file is read;
        // another open waits for this one.
        m_pOpenDlg->setWindowModality(Qt::NonModal);
        // By default the dialog resets itself on reaching its maximum, which would hide it at step
        // 1000 while the result is still to be applied.
        m_pOpenDlg->setAutoReset(false);
        m_pOpenDlg->setMinimumDuration(kOpenDialogDelayMs);
        m_pOpenDlg->setRange(0, kOpenProgressSteps);
        connect(m_pOpenDlg, &QProgressDialog::canceled, this, &MainWindow::stopOpeningProject);
        // A new QProgressDialog starts its display timer by itself. Without this reset it could
        // pop up although no read has reported yet.
        m_pOpenDlg->reset();
        m_pOpenDlg->hide();
    }
    m_pOpenDlg->setWindowTitle(title);
    m_pOpenDlg->setCancelButtonText(tr(MainWindowTexts::kStop));
    m_pOpenDlg->setLabelText(label);
    // The label and the busy flag are set before the job starts, so neither progress nor a second
    // request meets a half-prepared state.
    m_strOpeningPath = source;
    m_bBusy = true;
    m_openJob->start<ProjectOpening>(
        std::move(read), [this, finish = std::move(finish)](JobResult<ProjectOpening> result) {
            // Stays in its default state when the job failed or was stopped; finish tells the
            // cases apart by the opening and the cancelled flag.
            ProjectOpening opening;
            if (result.value)
                opening = std::move(*result.value);
            else if (!result.cancelled)
                qCWarning(lcAppWindow) << "Project read failed:" << result.error;
            // Cleared before finish is called, because finish may open the next file: after a
            // recovery, sltOpenProject would turn the waiting path away if m_bBusy were still set.
            m_strOpeningPath.clear();
            m_bBusy = false;
            m_pOpenDlg->reset();
            finish(opening, result.cancelled);
        });
    // Once the job runs: the first value starts the dialog's timer, so a read that stalls
    // after its first report still shows its progress.
    showOpenProgress(0.0);
}

bool MainWindow::isOpeningProject() const
{
    return m_openJob && m_openJob->isRunning();
}

// Only asks the job to stop. m_bBusy stays set until the job's result arrives, so no new open can
// slip in between.
void MainWindow::stopOpeningProject()
{
    if (!isOpeningProject())
        return;
    qCInfo(lcAppWindow) << "Project open stopped:" << m_strOpeningPath;
    m_openJob->cancel();
    m_pOpenDlg->reset();
}

// Maps a fraction from 0 to 1 onto the bar's steps: 0.4567 gives 456.7, rounded to step 457.
void MainWindow::showOpenProgress(double fraction)
{
    // Reports still on their way from a stopped read would show the dialog again.
    if (!m_pOpenDlg || !isOpeningProject() || m_strOpeningPath.isEmpty())
        return;
    // The first value starts the dialog's timer; it shows once that runs out.
    m_pOpenDlg->setValue(static_cast<int>(std::lround(fraction * kOpenProgressSteps)));
}

// A stopped read leaves the old project as it was. A failed read still closes it and ends on the
// home page, as the prompt before the read has already settled its changes. Each path emits
// sigProjectOpenEnded once, with true only for an opened project.
void MainWindow::finishOpenProject(const QString &path, ProjectOpening &opening, bool cancelled)
{
    ProjectManager *manager = &m_project;
    if (cancelled) {
        // Nothing of the open project was touched.
        emit sigProjectOpenEnded(false);
        return;
    }
    // The user has let the open project go (saved or not) at the prompt.
    closeCurrentProject();
    // A job that failed outright delivers an opening without text, and the warning below would be
    // blank.
    if (!opening.ok && opening.error.isEmpty())
        opening.error = ProjectManager::openErrorText(-1);
    QString error;
    // Compared again after a failure: if the count went from 2 to 3, a manager warning has already
    // been shown and a second box would repeat it.
    const int warningsBefore = m_nManagerWarnings;
    bool opened = false;
    if (opening.ok) {
        // Set before the design page is shown and the project applied, and cleared again on both
        // ways out.
        m_pDesignArea->setProjectLoading(true);
        showDesignPage();
        opened = manager->applyProjectOpening(opening, error);
    } else {
        // Called for a failed read too, because the warning below takes its text from error.
        manager->applyProjectOpening(opening, error);
    }
    if (opened) {
        m_pDesignArea->rebuildFromProject();
        // A guided project saved on its steps opens on them again.
        SchemeSession::restoreProject(m_project, m_pDesignArea);
        setProjectTitle(manager->projectData().strProjectName);
        QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
        config.setIniCodec("UTF-8");
        config.setValue(QLatin1String(SettingsKeys::kPreviousOpen), path);
        manager->addRecentFile(path);
        // Comes after the rebuild and the restored steps: if they mark the project as changed, the
        // user would be asked to save a project that was only just opened.
        manager->setProjectModified(false);
        ui->widgetHome->refreshRecentFiles();
        m_pDesignArea->setProjectLoading(false);
        emit sigProjectOpenEnded(true);
        return;
    }
    m_pDesignArea->setProjectLoading(false);
    if (m_nManagerWarnings == warningsBefore)
        MyMessageBox::warning(this, tr(kOpenProjectFailed), error);
    m_pDesignArea->setEventFilterActive(false);
    ui->stackedWidget->setCurrentWidget(ui->widgetHome);
    syncPageButtons();
    emit sigProjectOpenEnded(false);
}

// The empty path asks for a project without a model, and -1 leaves the axis count open. The save
// prompt comes inside chooseMachiningMode.
void MainWindow::on_actionNew_triggered()
{
    chooseMachiningMode(QString(), -1);
}

void MainWindow::on_actionOpen_triggered()
{
    qCDebug(lcAppWindow) << "MainWindow::on_actionOpen_triggered";
    m_pDesignArea->endObjectChoice();
    // Asked before the file dialog. Answering "do not save" and then cancelling the dialog still
    // keeps the project and its changes.
    if (!confirmSaveProject())
        return;
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    const QString folder = DialogFolders::startPath(
        config.value(QLatin1String(SettingsKeys::kPreviousOpen)).toString());
    const QString path = QFileDialog::getOpenFileName(this, tr(kOpenFile), folder,
                                                      QLatin1String(kOpenFilter));
    if (!path.isEmpty())
        openProject(path);
}

// Returns an empty string when the dialog is cancelled, which saveProject takes as "not saved".
QString MainWindow::askSavePath()
{
    return QFileDialog::getSaveFileName(this, tr(kSaveFile),
                                        DialogFolders::startFile(QString(), previousSavePath()),
                                        QLatin1String(kSaveFilter));
}

void MainWindow::showSaveFailure(const QString &error, int warningsBefore)
{
    // The project manager shows a box for some failures itself; the others would go unseen.
    if (m_nManagerWarnings == warningsBefore && !error.isEmpty())
        MyMessageBox::warning(this, tr(kSaveProjectFailed), error);
}

// Returns true only once the file is written; the prompts rely on that to decide whether the
// project may be let go. A cancelled dialog and a failed write both give false. A null logPrefix
// leaves out the log line.
bool MainWindow::saveProject(bool alwaysAsk, bool commitEditors, const char *logPrefix)
{
    ProjectManager *manager = &m_project;
    m_pDesignArea->endObjectChoice();
    QString path = manager->projectFilePath();
    // A project that never had a file of its own asks for one even on a plain Save.
    if (alwaysAsk || manager->isUntitled() || path.isEmpty())
        path = askSavePath();
    if (logPrefix)
        qCDebug(lcAppWindow) << logPrefix << path;
    if (path.isEmpty())
        return false;
    // Case-sensitive on purpose: "a.FKS" becomes "a.FKS.fks", as it always has.
    if (!path.endsWith(QLatin1String(kProjectEnding)))
        path += QLatin1String(kProjectEnding);
    // Must run before the write, or edits still sitting in the open scheme editors would be absent
    // from the file.
    if (commitEditors)
        m_pDesignArea->commitSchemeEditors();
    showDesignPage();
    QString error;
    const int warningsBefore = m_nManagerWarnings;
    if (!manager->saveProjectFile(path, error)) {
        showSaveFailure(error, warningsBefore);
        return false;
    }
    ui->widgetHome->refreshRecentFiles();
    setProjectTitle(manager->projectData().strProjectName);
    // Reached only after a successful write, so a failed save still prompts the next time.
    manager->setProjectModified(false);
    return true;
}

void MainWindow::on_actionSave_triggered()
{
    saveProject(false, true, "save_fileName:");
}

void MainWindow::on_actionSaveAs_triggered()
{
    saveProject(true, true, "save_as_fileName:");
}

// False means that the user held back or the save failed, and the project is still open and
// unchanged.
bool MainWindow::confirmCloseProject()
{
    if (!confirmSaveProject())
        return false;
    closeCurrentProject();
    return true;
}

// True means the caller may go on: nothing was changed, the save succeeded, or the changes were
// given up. Giving them up does not clear the modified flag, so a second call before
// closeCurrentProject would ask again.
bool MainWindow::confirmSaveProject()
{
    ProjectManager *manager = &m_project;
    if (!manager->isProjectModified())
        return true;
    MyMessageBox box(
        MyMessageBox::Information, tr(MainWindowTexts::kTips), tr(MainWindowTexts::kAskSave),
        QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard, nullptr, kBoxFlags);
    box.setDefaultButton(QMessageBox::Save);
    box.setButtonText(QMessageBox::Save, tr(MainWindowTexts::kSave));
    box.setButtonText(QMessageBox::Cancel, tr(MainWindowTexts::kCancel));
    box.setButtonText(QMessageBox::Discard, tr(MainWindowTexts::kDoNotSave));
    const int answer = box.exec();
    if (answer == QMessageBox::Save) {
        // The open scheme editors are not written back here, unlike the Save command.
        return saveProject(false, false, nullptr);
    }
    return answer == QMessageBox::Discard;
}

// Asks nothing, so unsaved changes are lost here. The chooser and the manager's data are cleared
// even when no project is open, which makes a repeated call harmless.
void MainWindow::closeCurrentProject()
{
    ProjectManager *manager = &m_project;
    if (manager->isProjectOpen()) {
        manager->setProjectOpen(false);
        m_pDesignArea->closeProject();
        setWindowTitle(tr(MainWindowTexts::kAppTitle));
    }
    if (m_pModeSelector) {
        m_pModeSelector->close();
        // This can run inside the chooser's own signal, through onMachiningModeChosen; deleting it
        // at once would destroy the sender in mid-call. The null pointer makes the next choice
        // build a new chooser.
        m_pModeSelector->deleteLater();
        m_pModeSelector = nullptr;
    }
    m_strPendingModelPath.clear();
    manager->clearProject();
    // Follows clearProject, so the emptied project does not count as changed at the next prompt.
    manager->setProjectModified(false);
    // The closed project's file is no target for a later Save: the next project asks.
    manager->setProjectFilePath(QString());
    manager->setUntitled(true);
}

// Takes 0 for three axes, 1 for four and anything else, such as -1, for both. For a suffix
// accepted as kind 2 alone, 0 offers Mode3AxisRelief and ModeCustom3Axis, 1 offers Mode4AxisRotary
// and ModeCustom4Axis, and -1 offers all four.
void MainWindow::machiningModesFor(const QString &filePath, int axisConfig,
                                   QSet<ModeSelectorType> &offered, QSet<ModeSelectorType> &hidden)
{
    offered.clear();
    hidden.clear();
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    for (const MachiningModeRule &rule : kModeRules) {
        // Four-axis modes are reported as hidden here, whereas with 1 the three-axis modes are
        // merely not offered. The chooser receives the two sets separately.
        if (axisConfig == 0 && rule.fourAxis) {
            hidden.insert(rule.mode);
            continue;
        }
        if (axisConfig == 1 && !rule.fourAxis)
            continue;
        if (filePath.isEmpty() || ruleAccepts(rule, suffix))
            offered.insert(rule.mode);
    }
}

// Checks the file, works out the fitting modes and shows the chooser; the project itself starts in
// onMachiningModeChosen. With a path, the caller has already dealt with unsaved changes; without
// one, the prompt happens here.
void MainWindow::chooseMachiningMode(const QString &filePath, int axisConfig)
{
    if (m_bBusy)
        return;
    const QFileInfo info(filePath);
    if (!filePath.isEmpty() && !(info.isFile() && info.isReadable())) {
        MyMessageBox::warning(this, tr(kOpenModelFailed),
                              tr(kCannotReadModel).arg(DisplayText::safeName(filePath)));
        return;
    }
    QSet<ModeSelectorType> offered;
    QSet<ModeSelectorType> hidden;
    machiningModesFor(filePath, axisConfig, offered, hidden);
    // An empty path does not end here, because each axis setting leaves some rule that it passes.
    // The message can therefore name a file.
    if (offered.isEmpty()) {
        MyMessageBox::warning(this, tr(kOpenModelFailed),
                              tr(kNoModeFits).arg(DisplayText::safeName(info.fileName())));
        return;
    }
    if (filePath.isEmpty()) {
        // The prompt runs its own event loop, in which another file could arrive; the busy flag
        // makes sltOpenProject turn it away. The former value is put back rather than a plain
        // false.
        const bool wasBusy = m_bBusy;
        m_bBusy = true;
        showDesignPage();
        m_pDesignArea->endObjectChoice();
        // Only the save prompt here: the open project stays open until a mode is chosen.
        const bool answered = confirmSaveProject();
        m_bBusy = wasBusy;
        if (!answered)
            return;
    }
    if (!m_pModeSelector) {
        m_pModeSelector = new ModeSelectorWidget(this);
        m_pModeSelector->setObjectName(QStringLiteral("modeSelector"));
        connect(m_pModeSelector, &ModeSelectorWidget::sigModeSelector, this,
                &MainWindow::onMachiningModeChosen);
        connect(m_pModeSelector, &ModeSelectorWidget::sigCanceled, this, [this] {
            m_strPendingModelPath.clear();
            m_bImportAfterModeChoice = false;
        });
    }
    // Absolute, so a change of the working directory while the chooser is open does not matter.
    // The same string is later looked up in the import results.
    m_strPendingModelPath = filePath.isEmpty() ? QString() : info.absoluteFilePath();
    m_pModeSelector->setWindowTitle(
        filePath.isEmpty() ? tr(kChooseMode)
                           : tr(kChooseModeFor).arg(DisplayText::safeName(info.fileName())));
    m_pModeSelector->showModes(offered, hidden);
}

void MainWindow::onMachiningModeChosen(ModeSelectorType mode)
{
    const bool wasBusy = m_bBusy;
    m_bBusy = true;
    // Puts the flag back on each way out, including the early returns below.
    const auto restoreBusy = qScopeGuard([this, wasBusy] { m_bBusy = wasBusy; });

    // Copied now because closeCurrentProject clears the member further down, while the import
    // still needs the path.
    const QString path = m_strPendingModelPath;
    m_strPendingModelPath.clear();
    const MachiningModeRule *rule = ruleOfMode(mode);
    if (!rule)
        return;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // Tested again, since the file may have vanished while the chooser was open. The return
        // comes before anything is closed, so the current project survives.
        if (!(info.isFile() && info.isReadable())) {
            MyMessageBox::warning(this, tr(kOpenModelFailed),
                                  tr(kCannotReadModel).arg(DisplayText::safeName(path)));
            return;
        }
    }
    // Read and reset in one step, so that the import follows this choice and not the next one as
    // well.
    const bool importAfter = std::exchange(m_bImportAfterModeChoice, false);
    showDesignPage();
    m_pDesignArea->endObjectChoice();
    // The save prompt came before the chooser; what the user let go there goes now.
    closeCurrentProject();
    ProjectManager *manager = &m_project;
    // Has to follow closeCurrentProject, which would clear the new project's data again.
    manager->newProject();
    setProjectTitle(tr(MainWindowTexts::kUndefined));

    QList<QString> files;
    if (!path.isEmpty())
        files.append(path);
    m_pDesignArea->sltModeSelectorType(mode);
    // The import may finish only once the view is ready; its result is
    // reported then (sltModelsImported).
    m_strReportedModelPath = rule->schemeType != SchemePCB ? path : QString();
    // The kind's strategy sets the work area up and imports the files.
    SchemeSession::startProject(m_project, m_pDesignArea, rule->schemeType, files);
    if (importAfter)
        m_pDesignArea->sltOpen3DModel();
}

void MainWindow::startProjectForImport()
{
    // The work area's Import with no project open: the new project's kind decides which
    // files it offers, so the kind is asked first.
    m_bImportAfterModeChoice = true;
    chooseMachiningMode(QString(), -1);
    // The chooser may not have opened, because the window was busy or the save prompt was
    // cancelled. A flag left set would make a later New open the import dialog unasked.
    if (!m_pModeSelector || !m_pModeSelector->isVisible())
        m_bImportAfterModeChoice = false;
}

// Acts on the path that onMachiningModeChosen noted before starting the project, and then on that
// path once. PCB projects note an empty path, so their imports are passed over here.
void MainWindow::sltModelsImported(const QStringList &imported, const QStringList &failed)
{
    // Only the import the new project started; a later Import reports itself.
    if (m_strReportedModelPath.isEmpty()
        || !(imported.contains(m_strReportedModelPath) || failed.contains(m_strReportedModelPath)))
        return;
    const QString path = m_strReportedModelPath;
    // Forgotten before the result is shown: importing the same file again later is then not
    // mistaken for the project's first import.
    m_strReportedModelPath.clear();
    if (imported.isEmpty()) {
        // Why the file gave nothing goes below the message, as the importer said it.
        MyMessageBox box(MyMessageBox::Warning, tr(kOpenModelFailed),
                         tr(kNothingImported).arg(DisplayText::safeName(QFileInfo(path).fileName())),
                         QMessageBox::Ok, this, kBoxFlags);
        box.setInformativeText(m_pDesignArea->importFailureReason(path));
        box.exec();
    } else
        m_project.setProjectModified(true);
}

// Offers the auto-save of an earlier run. Accepting it starts a background read that ends in
// finishRecovery.
void MainWindow::runRecoveryCheck()
{
    ProjectManager *manager = &m_project;
    // A read under way keeps the auto-save for the next start.
    if (isOpeningProject() || !manager->hasAutoSaveProject())
        return;
    const int answer = MyMessageBox::information(this, tr(kRecoveryTitle), tr(kRecoveryText),
                                                 QMessageBox::Yes | QMessageBox::No, 0);
    // Any answer but Yes deletes the auto-save for good, so the question is not repeated at the
    // next start.
    if (answer != QMessageBox::Yes) {
        manager->removeAutoSaveProject();
        return;
    }
    SceneStore *store = manager->sceneStore();
    // Set before the read begins, so a file named at the start is stored for later from the first
    // moment on.
    m_bRecovering = true;
    readProjectOnJob(
        tr(kRestoreProjectTitle), tr(kRestoringProject), QStringLiteral("auto-save"),
        [store](JobContext &context) {
            return ProjectManager::readAutoSaveProject(store, context);
        },
        [this](ProjectOpening &opening, bool cancelled) { finishRecovery(opening, cancelled); });
}

void MainWindow::finishRecovery(ProjectOpening &opening, bool cancelled)
{
    // Reset before the waiting file is opened, or sltOpenProject would only store the path again.
    m_bRecovering = false;
    // Runs last on each way out. After a successful recovery the restored project is therefore in
    // place and marked as changed, and opening the waiting file asks to save it first.
    const auto openHandedFile = qScopeGuard([this] { openPathAfterRecovery(); });
    if (cancelled) {
        // The auto-save stays, to be offered again at the next start.
        qCInfo(lcAppWindow) << "Recovery stopped, the auto-save is kept";
        return;
    }
    ProjectManager *manager = &m_project;
    QString error;
    if (!manager->applyAutoSaveProject(opening, error)) {
        MyMessageBox::warning(this, tr(kRecoveryFailed), error);
        return;
    }
    showDesignPage();
    m_pDesignArea->rebuildFromProject();
    // The restored work exists in no project file of the user's yet, so it counts as changed, and
    // it loses its name to appear as an undefined project.
    manager->setProjectModified(true);
    manager->projectData().strProjectName.clear();
    setProjectTitle(tr(MainWindowTexts::kUndefined));
}

void MainWindow::openPathAfterRecovery()
{
    // Emptied while being taken, so the path is opened once even if the open fails.
    const QString path = std::exchange(m_strPathAfterRecovery, QString());
    if (path.isEmpty())
        return;
    sltOpenProject(path);
    // Whoever waited for the read learns that no open follows it.
    if (!isOpeningProject())
        emit sigProjectOpenEnded(false);
}

// Returns true when the program may end. Unlike confirmSaveProject, saving here also commits the
// open scheme editors, as the Save command does. A cancelled file dialog or a failed write returns
// false and keeps the program running.
bool MainWindow::offerSaveBeforeExit()
{
    MyMessageBox box(MyMessageBox::Information, tr(MainWindowTexts::kTips),
                     tr(MainWindowTexts::kAskSave), 0, nullptr, kBoxFlags);
    QPushButton *save = box.addTextButton(tr(MainWindowTexts::kSave), MyMessageBox::AcceptRole);
    QPushButton *doNotSave =
        box.addTextButton(tr(MainWindowTexts::kDoNotSave), MyMessageBox::YesRole);
    // Cancel, like closing the box, keeps the program and the project as they are.
    box.addTextButton(tr(MainWindowTexts::kCancel), MyMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == save)
        return saveProject(false, true, "save_fileName:");
    return box.clickedButton() == doNotSave;
}

// Asks first whether to quit and then, for a changed project, whether to save; true lets the
// window close. A restart skips both questions.
bool MainWindow::runClosePrompts()
{
    const bool restarting = m_bRestarting;
    // Used up by this one call, so if the restart does not go through, the next close asks as
    // usual.
    m_bRestarting = false;
    if (restarting)
        return true;
    const int answer = MyMessageBox::questionButtons(this, tr(kQuitTitle), tr(kQuitText),
                                                     QMessageBox::Yes, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    if (m_project.isProjectModified())
        return offerSaveBeforeExit();
    return true;
}
