#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class ControlPanelPreview;
class DevicesConnectDlg;
class ControlFileStorage;
class ControlParameterSettings;
class ControlEquipmentDiagnosis;
class ControlWidgetDisplayPanel;
class GCodeGLWidget;
class GcodeViewer;
class Job;
class QBoxLayout;
class MachineController;
class MyMessageBox;
struct CNCStatus;
class QCheckBox;
class QLabel;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QStackedWidget;
class QTimer;
class RunCopyFolder;
class TooltipLabel;
enum class ConnectionType : int;
enum class ConnectionState : int;
enum TransState : int;
struct OperationRunConfig;
class DisplayGCodeMDIWdg;
class ControlFirmwareUpdate;

// The machine control page: owns the program's one machine session, shows the machine in its
// header card, switches its five sub-pages from the navigation column, loads programs into its
// preview, uploads them (compressed when the machine unpacks them itself) and starts jobs.
// GUI thread only.
class ControlWidget : public QWidget
{
    Q_OBJECT

public:
    // Pages of the control page's own stack, in navigation order.
    enum Page : int {
        PageDeviceControl = 0,
        PageFileStorage = 1,
        PageEquipmentDiagnosis = 2,
        PageFirmwareUpdate = 3,
        PageParameterSettings = 4,
    };
    static constexpr int kPageCount = 5;
    // Why the current upload runs.
    enum UploadPurpose : int { UploadNone = 0, UploadFirmware = 1, UploadJobRun = 3, UploadStorage = 4 };
    static constexpr int kUploadOpType = 5;
    // The read-back of a stored program before it is played.
    static constexpr int kRunReadBackOpType = 6;
    // The private copy a start makes of the program it sends.
    static constexpr int kRunCopyOpType = 8;
    static constexpr qint64 kCompressAboveBytes = 4096;
    static constexpr int kTransferWatchdogMs = 30000;
    static constexpr quint8 kStopCharacter = 0x18;
    static constexpr quint8 kRunningFileQuery = 0xB7;
    static constexpr int kRunningFileQueryDelayMs = 100;
    static constexpr char kProgramFolder[] = "/sd/gcodes/";
    static constexpr char kFirmwarePath[] = "/sd/firmware.bin";

    explicit ControlWidget(QWidget *parent = nullptr);
    ~ControlWidget() override;

    // Loads the program into the preview on a worker, with its progress and a Cancel below.
    void openGCodeFile(const QString &path);
    GCodeGLWidget *gcodeView() const { return m_pGcodeView; }
    // The panel's G-code text and MDI console.
    DisplayGCodeMDIWdg *gcodeText() const { return m_pGcodeText; }
    // The device-control sub-page's monitor panel, with the program view as its preview.
    ControlWidgetDisplayPanel *monitorPanel() const { return m_pPanel; }
    // A program exported by the work area: loaded when a machine is connected, otherwise
    // kept for the next connection when the user agrees to connect (deleted when not).
    void sendToMachine(const QString &strGCodePath);
    // Loads a local program as the one to run; the machine does not hold it yet.
    void loadProgram(const QString &path);
    QString loadedProgramPath() const { return m_strLoadedProgram; }
    void setSoftwareVersion(const QString &version);
    void setViewPaused(bool paused);
    void setPreviewSuspended(bool suspended) { setViewPaused(suspended); }

    int currentPage() const;
    QString softwareVersion() const { return strSoftwareVersion; }
    MachineController *machineController() const { return m_pMachineControl; }

    // Opens the link and fills the header; false when the link could not be opened.
    bool sltConnectDev(const QString &strDevAddress, ConnectionType emConnType,
                       const QString &strDeviceName);
    // Closes the link and returns the page to its no-device look; manual suppresses the
    // automatic reconnect.
    void resetToNoDevice(bool manual);
    // The checks before an upload into folder: connection, file, the machine's name rules
    // (asking for another name when they refuse it). A new name uploads a copy made in the
    // local mirror folder, which localPath then names; the source is left as it is.
    bool prepareUpload(QString &localPath, const QString &folder);
    // Starts the upload of localPath into folder; true when the link took it.
    bool uploadToMachine(const QString &localPath, const QString &folder);
    // Starts the loaded program: uploads it first when the machine does not hold it (waiting
    // for the machine to unpack a compressed one), then plays it when bBuffer is set.
    // Returns false when the run stopped before the start.
    bool startJob(bool bBuffer);
    // A program the machine already holds is read back (skipped when the local mirror has its
    // MD5) and played only when it is the program the monitor panel checked; otherwise it is
    // refused with a message, and a changed one is loaded again for its check.
    bool storedProgramIsChecked(const QByteArray &jobPath);
    // The bytes of the program at path, read once into a copy only the user can open, under
    // the program's own name (copyPath): a start sends that copy, so nothing changed on disk
    // after the comparison reaches the machine. The copy is made on a job while the page waits
    // as it does for an upload, its progress in the transfer dialog, whose Cancel or the
    // panel's Stop ends it; so does a lost link. Null, with the run refused or the stop told,
    // when the file cannot be read and copied or is not the program the monitor panel checked.
    // Copies that starts which crashed or were killed left in the cache are removed first.
    std::unique_ptr<RunCopyFolder> takeCheckedCopy(const QString &path, QString &copyPath);
    // Whether the removal of leftover run copies begun with the page still runs.
    bool leftoverSweepRunning() const;
    // Firmware: the update indicator, and the upload of an image from a file or memory (always
    // to the firmware path).
    void sltControlFirmwareUpdate(bool need);
    bool sltUpdateFirmware(const QString &filePath);
    bool sltUpdateFirmwareByteArray(const QByteArray &fileData);
    // Stores a new network name on the machine; false, with a warning, when it is empty,
    // holds control characters or could not be sent.
    bool renameMachine(const QString &name);
    static constexpr int kMachineNameMaxLength = 23;
    // Stops the running job at once (the machine's real-time stop character).
    void stopJob();

    // After a firmware upload the user agreed to: resets the machine and watches its
    // over-the-air upgrade in a progress dialog until the machine reports how it ended, then
    // asks for its version again.
    static constexpr int kOtaTickMs = 1000;
    static constexpr int kOtaStartDelayMs = 60000;
    static constexpr int kOtaModelTimeoutMs = 60000;
    bool otaWatchTicking() const { return m_pOtaTimer != nullptr; }
    QProgressDialog *otaProgressDialog() const;
    // Milliseconds of a steady clock for the watch's time-out; tests set their own.
    void setOtaClock(std::function<qint64()> clock) { m_otaClock = std::move(clock); }
    // Tests tick the watch themselves: a long interval keeps the timer's own ticks out.
    void setOtaTickMs(int ms) { m_nOtaTickMs = ms; }

    // The machine path a local file goes to in folder: console-escaped name, firmware images
    // to the firmware path, ".lz" added when the file is sent compressed.
    static QString remoteUploadPath(const QString &localPath, const QString &folder,
                                    bool compressed);
    // Whether an upload of localPath goes compressed for a machine of that file type.
    static bool uploadsCompressed(const QString &localPath, const QString &ftype);
    static QString escapeRemoteFileName(const QString &name);
    // Empty when the machine takes the name; else the reasons joined with "; ".
    static QString validateMachineFileName(const QString &name, int maxBytes, bool refuseHan);
    void applyStateStyle(const QString &state);
    void updateStateDependentControls(const QString &state);
    // Sets the time the page waits after a link loss before it gives a transfer up.
    void setTransferWatchdogInterval(int ms) { m_nTransferWatchdogMs = ms; }

    // Asks where a download of remote is saved; empty when the user cancels. Unset, the save
    // dialog; tests put their own answer here so that nothing blocks.
    using SaveFileChooser = std::function<QString(const QString &suggested)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_saveFileChooser = std::move(chooser); }
    QString downloadTarget() const { return m_strDownloadTarget; }

signals:
    void sigFinishDepressFile(TransState state, QString msg, bool isUpload,
                              bool isDecompressFileFinished);
    void sigControlFirmwareUpdate();
    void sigOpenProject(const QString &fileName);
    // What the page last told the user about a transfer or the link, for the status line.
    void sigTransferNotice(QString text);

public slots:
    // An index outside 0..4 is ignored.
    Q_INVOKABLE void setCurrentPage(int index);
    void sltResetFirmware();
    // One tick of the upgrade watch.
    void sltResetFirmwareLoop();
    void sltModelInfo(const QStringList &modelList);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void sltTransferFinished(TransState transState, const QString &message, bool isUpload);
    void sltHandleUpLoadFileInfo(const std::string &response);
    void sltHandleCompressFinished(int totalFileBlocks);
    void on_btnImgDisconnectDev_clicked();
    void on_btnImgDevRename_clicked();
    void onProgressDialogCanceled();
    void onInitProgress(const QString &msg, int percent);
    void onInitFinished(bool success, const QString &errorMsg);
    void sltConnectionState(ConnectionState state);
    void sltConnectMachine();
    void sltAlarmInfoReceived(const QString &alarmMessage);

public slots:
    // 0 downloads and opens the file in the preview, 1 saves it under a chosen name.
    void sltHandleDownloadRequest(int btnType, const std::string &filePath);
    // The machine's running file ("path|md5", the path in its byte form): offers to read it
    // from the card into the monitor panel, as a file selected in File Storage is.
    void sltQueryInfoReceived(const QString &queryDataMessage);

private:
    friend class ControlPanelPreview;
    void buildMonitorPanel(QBoxLayout *layout);
    void connectMonitorPanel();
    void releaseMonitorPanel();
    // A program the panel has read becomes the one to run and the one in the view.
    void adoptPanelProgram(const QString &path, std::unique_ptr<GcodeViewer> viewer);
    // The panel's run request: its program, then the page's job start.
    // With bBuffer the probing line is queued and the job starts; without, the line runs alone.
    void sltRunConfig(const OperationRunConfig &stConfigInfo, bool bBuffer);
    // The program to run for one the panel names: the copy when the panel names the source a
    // start renamed into it, else the named one.
    QString programToRun(const QString &panelPath) const;
    void refusedByMachine(bool taken);

    // The end of a download, by the request kind that started it.
    void finishDownload(TransState state, const QString &message, int kind);
    // The announced running file, read from the card unless the mirror holds it with that MD5.
    void openAnnouncedProgram(const QString &machinePath, const QString &md5);
    // The mirror copy of a card file becomes the panel's program, which Run plays from the card.
    void openCardProgram(const QString &local, const QString &remote);
    // A transfer the machine ended with an alarm: said with the machine's own text; when
    // `connecting`, the transfer was the reading of its settings at the connection.
    void reportTransferAlarm(const QString &machineText, bool connecting = false);

private:
    void buildForm();
    void connectController();
    void selectNavRow(QWidget *row);
    void onNavigationClicked(QWidget *row);
    void onLoadFinished(bool ok, bool cancelled, const QString &error);
    // The status line and progress of a program being read.
    void showLoading(const QString &path);
    void onPanelLoadFinished(bool ok, bool cancelled);
    void onTransferProgress(int current, int total, int percent);
    void onStatusUpdated(const CNCStatus &status);
    void showPrompt(const QString &title, const QString &text, const QString &confirmText,
                    const QString &otherText, std::function<void()> action);
    void closePrompt();
    void armTransferWatchdog();
    // The line under the preview that says what last happened; kept as its text's key so it
    // is said again in another language.
    void notice(const char *key, const QString &arg = QString(), const char *argKey = nullptr);
    void showNotice();
    void retranslate();
    void showWarning(const char *title, const char *text);
    // Tells why a run was not started, in the notice line and a box; false.
    bool refuseRun(const char *text);
    // Removes, off this thread, the run copies earlier sessions left behind.
    void sweepLeftoverCopies();
    // Back to the hidden transfer dialog that the next transfer shows again.
    void closeProgressDialog();
    // A link state that ends a transfer or a Run copy waiting on it.
    static bool linkLostState(ConnectionState state);

    // Header and navigation.
    QWidget *m_pNavigation = nullptr;
    QWidget *m_pInfoCard = nullptr;
    QLabel *m_pDevicePic = nullptr;
    QLabel *m_pConnTypeIcon = nullptr;
    TooltipLabel *m_pDeviceName = nullptr;
    QPushButton *m_pRename = nullptr;
    QLabel *m_pDeviceState = nullptr;
    QLabel *m_pConnectState = nullptr;
    QPushButton *m_pDisconnect = nullptr;
    QWidget *m_pNavRows[kPageCount] = {};
    QLabel *m_pNavLabels[kPageCount] = {};
    QLabel *m_pUpdateIcon = nullptr;
    QWidget *m_pCurNavWidget = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QWidget *m_pPages[kPageCount] = {};

    // Device control page: program preview.
    QString strSoftwareVersion;
    GCodeGLWidget *m_pGcodeView = nullptr;
    DisplayGCodeMDIWdg *m_pGcodeText = nullptr;
    QLabel *m_pStatus = nullptr;
    QProgressBar *m_pProgress = nullptr;
    QPushButton *m_pCancel = nullptr;
    QCheckBox *m_pShowRapid = nullptr;
    QLabel *m_pNotice = nullptr;
    // What the status line says, kept to say it again in another language.
    enum class Status { Empty, Loading, Loaded, Cancelled, Failed };
    Status m_emStatus = Status::Empty;
    QString m_strStatusFile;
    QString m_strStatusError;
    QString m_strLoadedProgram;
    // The source (canonical) a start renamed the loaded program from, and the copy it made.
    // The panel still names the source: its read may end after the rename.
    QString m_strRenamedSource;
    QString m_strRenamedCopy;
    // The program last asked of the view, loaded or still loading.
    QString m_strViewRequested;
    ControlWidgetDisplayPanel *m_pPanel = nullptr;
    std::unique_ptr<ControlPanelPreview> m_pPanelPreview;

    // The prompt now shown (alarm, tool change, sleep), non-blocking, and what it is about.
    QPointer<MyMessageBox> m_pPromptDlg;
    QString m_strPromptKind;
    bool m_bToolState = false;
    // Machine session and transfers.
    MachineController *m_pMachineControl = nullptr;
    QProgressDialog *m_pProgressDialog = nullptr;
    QProgressDialog *m_pDecompressDialog = nullptr;
    QPointer<QProgressDialog> m_pInitProgressDlg;
    bool m_bTransferCanceled = false;
    bool m_bTransferFailArmed = false;
    bool m_bRunWaiting = false;
    int m_emFileOpType = -1;
    int m_nUploadPurpose = UploadNone;
    int m_nTotalFileBlocks = 0;
    int m_nTransferWatchdogMs = kTransferWatchdogMs;
    // The start's copy of its program, and the removal of old copies begun with the page.
    std::unique_ptr<Job> m_pRunCopyJob;
    std::unique_ptr<Job> m_pSweepJob;
    QString m_strRunUploadPath;
    QString m_strRemoteUploadPath;
    QString m_strGCodePath;
    QString m_strDeviceName;
    const char *m_pNoticeKey = nullptr;
    const char *m_pNoticeArgKey = nullptr;
    QString m_strNoticeArg;
    // The download under way: its machine path, mirror copy and the user's chosen file.
    QString m_strDownloadRemote;
    QString m_strDownloadTarget;
    QString m_strSavePath;
    SaveFileChooser m_saveFileChooser;

    // The upgrade watch.
    void startOtaTimer();
    void finishOtaWatch();
    void completeOtaWatch(bool viaOta);
    QTimer *m_pOtaTimer = nullptr;
    QPointer<QProgressDialog> m_pOtaProgressDlg;
    bool m_bModelInfoReceived = false;
    bool m_bHasOta = false;
    // A result box is open inside a tick: further ticks wait for it.
    bool m_bOtaBoxOpen = false;
    qint8 m_nLastOtaStatus = 0;
    qint64 m_nOtaStartedMs = -1;
    std::function<qint64()> m_otaClock;
    int m_nOtaTickMs = kOtaTickMs;

    // The device list popup under the header card.
public:
    void showDevConnectDlg();
    DevicesConnectDlg *devicesDialog() const { return m_pDevConnectDlg; }
    bool devicesDialogVisible() const { return m_bDevConnectDlgVisible; }

private:
    void createDevConnectDlg();
    void closeDevConnectDlg();
    // A press on the header card toggles the popup, one outside it closes it.
    bool handleDevicePopupPress(QObject *watched, QEvent *event);
    DevicesConnectDlg *m_pDevConnectDlg = nullptr;
    bool m_bDevConnectDlgVisible = false;
    QRect m_rectDevInfo;

    // The File Storage page and the request its last delete answer belongs to.
public:
    ControlFileStorage *fileStoragePage() const { return m_pFileStorage; }
    ControlParameterSettings *parameterPage() const { return m_pParameterPage; }
    ControlEquipmentDiagnosis *diagnosisPage() const { return m_pDiagnosisPage; }
    ControlFirmwareUpdate *firmwarePage() const { return m_pFirmwarePage; }
    void sltHandleDeleteInfo(bool success, const std::string &response);
    void sltHandleMkDirInfo(bool success, const std::string &response);
    void sltHandleReNameInfo(bool success, const std::string &response);

private:
    void createFileStoragePage();
    void createParameterPage();
    void createDiagnosisPage();
    void createFirmwarePage();
    void applyFirmwarePageState(bool connected, bool idle);
    ControlFileStorage *m_pFileStorage = nullptr;
    ControlFirmwareUpdate *m_pFirmwarePage = nullptr;
    ControlParameterSettings *m_pParameterPage = nullptr;
    ControlEquipmentDiagnosis *m_pDiagnosisPage = nullptr;
    int m_nStorageButton = -1;
};
