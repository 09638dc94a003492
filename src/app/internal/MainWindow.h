#pragma once

#include <operations/ModeSelectorWidget.h>

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class CutterLibWgt;
class HandOverGate;
class Job;
class JobContext;
class QProgressDialog;
struct ProjectOpening;
class CutterPathDesignArea;
class ProjectManager;
class MachineController;
class MessageDrawerBox;
class ApiClient;
class Auth0Manager;
class QAction;
class QCloseEvent;
class QDialog;
class QMoveEvent;
class QScreen;
class QShowEvent;
class QThread;
class Translator;
class Ui_MainWindow;
class UpdateManager;

// The program's one top-level window: the page stack (start page, CAM work area, preview
// placeholder, machine control page) under a row of title-bar buttons with the Project,
// Settings and Help menus. It routes every request to open a project or model file, saves its
// geometry and screen at close and shows the update and firmware notices. Deletes itself when
// closed. GUI thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `project` and `translator` are not owned and must outlive the window.
    MainWindow(ProjectManager &project, Translator *translator, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The project the window was made on.
    ProjectManager &project() const { return m_project; }

    // The process's one tool-library dialog, created on first use and destroyed at exit.
    static CutterLibWgt *cutterLibWidget();

    void showDesignPage();
    void syncPageButtons();
    void reloadLibraryLists();
    // Creates the update check once; called by start-up.
    void createUpdateManager();

    // Project commands. The archive is read on a worker while a progress dialog offers to
    // stop; the open project is replaced only once the read succeeded, so a stopped or failed
    // open leaves it as it was. sigProjectOpenEnded tells when it is over. The recovery of an
    // auto-saved project at the first show reads the same way, with the same dialog and Stop.
    void openProject(const QString &path);
    // True while an open or a recovery reads.
    bool isOpeningProject() const;
    // Offers to restore an auto-saved project left by a crash and reads it on the open's job;
    // the first show calls it. The auto-save is removed only once it was restored. A file
    // handed to sltOpenProject meanwhile is opened after it.
    void runRecoveryCheck();
    void stopOpeningProject();
    QProgressDialog *openProgressDialog() const { return m_pOpenDlg; }
    // Offers to save a modified project, then closes it. False when the user cancels or the
    // save does not happen; the project is then left as it was.
    bool confirmCloseProject();
    // `axisConfig`: -1 any, 0 three-axis only (four-axis modes hidden), 1 four-axis only.
    void chooseMachiningMode(const QString &filePath, int axisConfig);
    void onMachiningModeChosen(ModeSelectorType mode);
    // Asks the kind of a new project for the work area's Import with no project open, then
    // runs that Import in it; a cancelled chooser changes nothing.
    void startProjectForImport();
    // The modes a file of `filePath` (empty: a new project) can start under `axisConfig`:
    // `offered` are enabled, `hidden` are not shown at all.
    static void machiningModesFor(const QString &filePath, int axisConfig,
                                  QSet<ModeSelectorType> &offered,
                                  QSet<ModeSelectorType> &hidden);

    // Settings.
    void syncDisplayScaleAction();

    // Notices.
    void onUpdateReply(const QJsonObject &reply);
    // "Version/version" of setting.ini in the program's folder.
    static QString readSoftwareVersion();
    void showPendingUpdateNotice();
    void showNotice(int type, const QString &text, const QString &link, const QString &linkText);
    void showNotice(int type, const QString &text, const QString &link, const QString &linkText,
                    const QString &title);
    // "machine://" links answer the machine's own notices; https links open in the browser.
    void onNoticeLinkClicked(const QString &link);
    // The web page's model cannot reach this program (the bridge is not ours).
    void showBridgeUnavailable(const QString &message);
    // Takes over a library sync: `client` works on `thread` (null: the GUI thread). Its
    // finished exchange stops both (stopSyncThread()); each official update it commits
    // reloads the library lists and tool groups at once. Neither is owned until stopped.
    void setSyncThread(QThread *thread, ApiClient *client);
    void stopSyncThread();
    // Exchanges the library with the service (official tables, then the user's own) when a
    // user is signed in: run at the first show and after each sign-in. An exchange still
    // running is ended first. False when nobody is signed in.
    bool startLibrarySync();
    // The account whose tokens the sync sends; Auth0Manager::instance() until one is set.
    void setSyncAccountManager(Auth0Manager *account) { m_pSyncAccount = account; }

signals:
    void windowShown();
    // An open started by openProject is over: the project was opened, or it was not (stopped
    // or failed, the previous project kept). Also false when a file handed over during a
    // recovery started no open once the recovery ended.
    void sigProjectOpenEnded(bool opened);

public:
    // Projects and models that arrive from outside (a download, a web page's model) wait in
    // `gate` until the window is at rest, as hand-overs do. Unset: they open at once.
    void setHandOverGate(HandOverGate *gate);

public slots:
    void sltOpenProject(const QString &strPrjPath);
    // sltOpenProject through the hand-over gate: a downloaded project.
    void sltOpenHandedOverProject(const QString &strPrjPath);
    void sltOpenUploadedModel(const QString &strFilePath, int nAxisCount);
    void sltUpdataUI();
    void updateTipsUpdateSoftWare();
    void updateTipsNewVersionSoftWare(const QString &strupdateurl);
    void sltSendToMachine(const QString &strNCPath);
    void on_actionNew_triggered();
    void on_actionOpen_triggered();
    void on_actionSave_triggered();
    void on_actionSaveAs_triggered();
    void __sltLanguageChanged(QAction *action);
    void __sltDisplayScaleChanged(QAction *action);
    void __sltbtnMsgDrawerClicked();
    void sltSyncCustomerDataBase();
    void sltMaterialLibDataChanged();
    void sltSyncCustomerDataBaseFinished(bool success, const QString &message);
    // Reads the catalogue and the tool groups again after an official update was committed.
    void sltOfficialDatabaseUpdated();
    void sltModelsImported(const QStringList &imported, const QStringList &failed);
    // Logs a sync worker's error, then stops its thread.
    void sltSyncThreadError(const QString &error);
    void on_btnDesign_clicked();
    void on_btnHome_clicked();
    void on_btnPriview_clicked();
    void on_btnControl_clicked();
    void on_actionAbout_triggered();
    // Opens the RFT tag reader tools (Settings > Developer Tools).
    void on_actionRftTools_triggered();
    // Shows or hides the diagnostics workbench over the work area's 3D view (Settings >
    // Developer Tools, Ctrl+Shift+D).
    void on_actionWorkbench_toggled(bool shown);
    void on_actionGuide_triggered();
    void on_actionWiki_triggered();
    void on_actionDiscord_triggered();
    void on_actionFB_triggered();
    void on_actionMaterialLib_triggered();
    void on_actionCutterLib_triggered();
    void __sltControlFirmwareUpdate();

protected:
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The window's own message boxes: a fixed-size dialog.
    static constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

    void initMenus();
    void initConnections();
    // The maintenance reminder and the spindle warning become notices; their links answer them.
    void connectMachineNotices(MachineController *control);
    // Tells where the export wrote its file: the save dialog has closed by then.
    void showProgramExported(const QString &path);
    void answerMachineNotice(const QString &link);
    // Shrinks the window to `screen`'s available area and moves it inside when it sticks out.
    void fitIntoScreen(QScreen *screen);
    void resumePausedView();
    void switchToPage(QWidget *page);
    void setProjectTitle(const QString &name);
    // Saves to the project's path or, when untitled or `alwaysAsk`, to a path the user picks.
    // True only when the archive was written.
    bool saveProject(bool alwaysAsk, bool commitEditors, const char *logPrefix);
    QString askSavePath();
    // Asks "Save" / "Do not save" and saves on "Save". False when the box was closed without a
    // choice or the save did not happen.
    bool offerSaveBeforeExit();
    bool runClosePrompts();
    void showSaveFailure(const QString &error, int warningsBefore);
    void writeCloseSettings();
    // The save prompt of confirmCloseProject alone; the project stays open.
    bool confirmSaveProject();
    void closeCurrentProject();
    void showOpenProgress(double fraction);
    // Runs `read` on the open's job under its progress dialog (`title`, `label`; `source`
    // names the read in the log); `finish` gets what it read on the GUI thread, an opening
    // without ok and error when the read threw. Used by the open and the recovery alike.
    void readProjectOnJob(const QString &title, const QString &label, const QString &source,
                          std::function<ProjectOpening(JobContext &)> read,
                          std::function<void(ProjectOpening &, bool cancelled)> finish);
    void finishOpenProject(const QString &path, ProjectOpening &opening, bool cancelled);
    void finishRecovery(ProjectOpening &opening, bool cancelled);
    // Opens what sltOpenProject was handed while the recovery read.
    void openPathAfterRecovery();
    void openUploadedModel(const QString &strFilePath, int nAxisCount);

    QTimer m_moveTimer;
    int m_nPausedView = 0;
    std::unique_ptr<Ui_MainWindow> ui;
    CutterPathDesignArea *m_pDesignArea = nullptr;
    MessageDrawerBox *m_pMsgDrawerBox = nullptr;
    ProjectManager &m_project;
    Translator *m_pTranslator = nullptr;
    QString m_strUpdateUrl;
    ModeSelectorWidget *m_pModeSelector = nullptr;
    QString m_strPendingModelPath;
    // The chooser was shown for the work area's Import, which runs once a mode is chosen.
    bool m_bImportAfterModeChoice = false;
    // The model file a new project was started with, until the work area
    // says how its import went.
    QString m_strReportedModelPath;
    bool m_bBusy = false;
    Job *m_openJob = nullptr;
    QProgressDialog *m_pOpenDlg = nullptr;
    QString m_strOpeningPath;
    bool m_bRecovering = false;
    QString m_strPathAfterRecovery;
    QPointer<QScreen> m_pScreen;
    bool m_bFirstShow = true;
    QThread *m_pSyncThread = nullptr;
    QPointer<QObject> m_pSyncWorker;
    Auth0Manager *m_pSyncAccount = nullptr;
    bool m_bRestarting = false;
    UpdateManager *m_pUpdateManager = nullptr;
    // Boxes shown for the project manager's own warnings, so a failed save is reported once.
    int m_nManagerWarnings = 0;
    // The pending update notice already waits for the next show.
    bool m_bPendingNoticeHooked = false;
    // The machine session the open maintenance reminder belongs to.
    qulonglong m_nMaintenanceSession = 0;
    QPointer<HandOverGate> m_pHandOverGate;
    QPointer<QDialog> m_pRftTools;
};
