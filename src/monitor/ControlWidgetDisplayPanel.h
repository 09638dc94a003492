#pragma once

#include "MachineRecognition.h"
#include "MachineWait.h"
#include "MonitorCommands.h"
#include "MonitorViews.h"
#include "ProgramEvents.h"
#include "ProgramFile.h"
#include "ProgramRunScan.h"

#include <jobui/MachiningProgressEstimate.h>
#include <jobui/OperationRunConfig.h>
#include <machine/CNCStatus.h>
#include <machine/ConnectionType.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CircularControlWidget;
class DrawerDialogBase;
class KnifeWorkSettingDlg;
class MachineRecognitionWizard;
class PanelRecognitionSession;
class Job;
class JobContext;
class MachineController;
class MachineDiagramWidget;
class QStackedWidget;
struct GCodeHeaderInfo;
class UnclosableProgressDialog;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QGridLayout;
class QLayout;
class QProgressBar;
class QSlider;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QPushButton;
class VideoOverlayWidget;
class VideoStreamManager;
class WorkOriginApplier;
class MachiningTaskManager;
class QStackedWidget;
class OperationDetailsCfgWorkOriginDlg;
class OperationDetailsDlg;
class AdvancedProcessingManager;
class Probe3DProgressDlg;
class Probe3DTaskManager;
class QDialog;
class QAction;
class QMenu;
class WirelessPairingDialog;

namespace monitor {
struct LoadedProgram;
} // namespace monitor

// The device-control page of the machine control page: machine and work positions, state,
// feed, spindle and tool; the loaded program on the bed diagram with the job's progress,
// elapsed and remaining time; run, pause/resume, end and stop; the jog pad and the quick
// moves. Machine commands leave as signals for the control page. Motion is checked against
// the machine's travel before a signal goes out, and every control is enabled by one rule
// set after each status. GUI thread only.
class ControlWidgetDisplayPanel : public QWidget
{
    Q_OBJECT

public:
    // Milliseconds of a steady clock; the hold-offs and the job's times run by it.
    using SteadyClock = std::function<qint64()>;
    static constexpr qint64 kPauseHoldOffMs = 2000;
    static constexpr qint64 kSwitchHoldOffMs = 2000;
    static constexpr int kMaxOverridePercent = 300;
    // A calibration without a result line by then is stopped and reported as failed.
    static constexpr qint64 kVisionCalTimeoutMs = 10 * 60 * 1000;
    // Object names of the pause button: the style sheet gives each its picture.
    static constexpr const char *kPauseButtonName = "btnImgProgressPause";
    static constexpr const char *kResumeButtonName = "btnImgProgressResume";

    explicit ControlWidgetDisplayPanel(QWidget *parent = nullptr, SteadyClock clock = {});
    ~ControlWidgetDisplayPanel() override;

    // Not owned. The panel asks it whether the machine is connected and for the travel.
    void setMachineController(MachineController *controller);
    // Views of other areas, not owned; each must outlive the panel or be unset first.
    // Null removes the view.
    void setPreview(MonitorProgramPreview *preview);
    void setGCodeView(MonitorGCodeView *view);
    void updateStatusDisplay(const CNCStatus &status);
    // The machine's auxiliary-output states; a switch clicked under kSwitchHoldOffMs ago keeps
    // the user's state.
    void setAutoSwitchStates(bool vacuum, bool blow, bool bedClean, bool extOut, bool antiStatic,
                             bool delayRecord);
    void handleDisconnect();
    // Shows the auxiliary switches and the pairing button the machine model has; the panel
    // calls it when a status reports another model.
    void applyMachineModel(int model);
    // The machine reports a program line above 0.
    bool isJobExecuting() const;
    // 1 shows the G-code view's console (the panel does so when the machine enters Alarm, so
    // its messages are in sight), anything else the program text.
    void setGCodeViewMode(int mode);
    // Asks for a program file; an empty answer cancels. Replaceable for tests.
    using FileChooser = std::function<QString(QWidget *parent, const QString &startFolder)>;
    void setFileChooser(FileChooser chooser) { fileChooser = std::move(chooser); }
    // Settings file of the open button's start folder.
    static QString settingsPath();
    // The job data of the loaded program's header, for the job wizard.
    const monitor::ProgramHeader &programHeader() const { return header; }
    QMap<int, QString> toolNames() const { return header.toolNames; }

    // Loads into temporaries first: a failed load leaves the previous program in place.
    bool loadGCode(const QString &path);
    // The same read on a worker, with loadProgress and then loadFinished; a newer request
    // replaces one still running.
    void loadGCodeInBackground(const QString &path);
    void cancelLoad();
    bool isLoading() const;
    // The pop-up filters of the preview by tool and by toolpath: null until the first
    // successful load, then refilled on every load.
    KnifeWorkSettingDlg *toolCheckList() const { return m_toolCheckList.get(); }
    KnifeWorkSettingDlg *toolpathCheckList() const { return m_toolpathCheckList.get(); }
    QString gCodeFilePath() const { return gcodeFilePath; }
    // The MD5 (hex) of the loaded program as it was read and checked; empty without one.
    QString gCodeFileMd5() const { return programMd5; }
    void refreshControlStates();
    // Progress, times and the done part of the program back to the start.
    void resetRunProgress();
    // The three lamps of the accepted run options: scan margin, Z probe, levelling.
    void setRunOptionLamps(bool profile, bool detection, bool leveling);
    bool runOptionLamp(int index) const;
    // The last refusal or failure shown under the controls; empty when none.
    QString lastMessage() const { return messageText; }
    // How the last job ended where it did not run to its end; empty otherwise.
    QString jobEndText() const;
    // False while the connected machine has sent nothing for kNotAnsweringMs (file
    // transfers aside): nothing is started on a machine that does not answer. Its reports
    // come twice a second or more; the margin is for a loaded computer.
    bool isAnswering() const { return answering; }
    static constexpr int kNotAnsweringMs = 5000;
    MachineDiagramWidget *machineDiagram() const { return diagram; }
    CircularControlWidget *jogControl() const { return jogPad; }

    // The tool check of the loaded program against the mounted tool: a monitor::ToolCheck
    // code. toolText names the tool to confirm ("T3" or "Laser") for the confirming codes.
    // The run button itself refuses code 4; the control page confirms 1, 2 and 3.
    unsigned checkToolForRun(int currentTool, QString &toolText) const;
    // The run configuration of a job start: the loaded program's bounds, the three run-option
    // lamps, and the grid and Z-probe point of the job run settings for the options that are on.
    OperationRunConfig runConfigForJob() const;

    // Travel of the axis in machine coordinates: the controller's safety limits, else none.
    std::optional<monitor::AxisRange> axisTravel(char axis) const;
    // The one route of work origins: onSetWorkOrigin applies through it, and it waits for the
    // machine to report the origin. Its risk question decides chuck and tool-rack risks.
    WorkOriginApplier *workOriginApplier() const { return originApplier; }
    // The work-origin dialog of the panel's "Work Origin" button, created on first use. It
    // opens window-modal without blocking; its choice comes back through onSetWorkOrigin.
    OperationDetailsCfgWorkOriginDlg *workOriginDialog();
    // The machining job page, shown in place of the view from its button until the task ends.
    MachiningTaskManager *jobPage() const { return m_jobPage; }
    void showJobPage();
    void closeJobPage();
    bool isJobPageShown() const;
    // The run-configuration dialog of the "Run Options" button, built with the panel and kept
    // hidden until then. Its Run goes out as sigRunConfig, its origins through onSetWorkOrigin.
    OperationDetailsDlg *runConfigDialog() const { return m_runConfigDialog; }
    void showRunConfigDialog();

signals:
    void sigSetJog(std::string direction, double step, bool isRotaryAxis = false);
    void sigSetHomeAllAxes();
    void sigRunConfig(OperationRunConfig stconfigInfo, bool bBuffer);
    void sigPauseProcess();
    void sigResumeProcess();
    void sigAbortProcess();
    void sigStopProcess();
    void sigExecCommand(QString command);
    void sigOpenProject(QString fileName);
    // The set axis carries the value, the others NaN.
    void sigSetCoordinateOriginPt(double x, double y, double z, double a);
    void sigSetSpeedVal(int val);
    void sigSetspindleVal(int scale);
    void sigSetLaserScale(int val);
    void sigReset();
    void sigUnlock();
    void loadProgress(double fraction);
    void loadFinished(bool ok, bool cancelled);
    // A probing cycle was sent; runs the progress dialog before the request returns.
    void sig3DProbeProgress();
    // A tool change asked for by the 3D probe wizard: a HardwareManager tool text.
    void sigSetchangeTLO(std::string tool);
    // The set-point drawers' machine requests, passed on only when the panel allows them.
    void sigSetspindleSHVal(bool switchOn, int rpm);
    void sigExtoutMode(bool mode);
    void sigSetLaserVal(bool on);
    void sigSetEnbleLaserVal(bool switchOn, int power);
    void sigSetCalibrate();
    void sigDropTool();
    void sigSetTLO(std::string tool);
    // Slices of every status, for the set-point drawers.
    void sigUpdateZMaxDelta(double maxDelta);
    void sigUpdateToolInfo(ToolInfo info);
    void sigUpdateFeedState(FeedState state);
    void sigUpdateLaserState(LaserState state);
    void sigUpdateSpindleState(CNCStatus status);
    void sigAnsweringChanged(bool answering);

public slots:
    // Never rewrites the chosen file: only the load reads it.
    void on_btnOpenGCode_clicked();
    void on_btnMainRun_clicked();
    void on_btnImgProgressPause_clicked();
    void on_btnImgProgressEnd_clicked();
    void on_btnImgProgressStop_clicked();
    // Quick moves 1..4: clearance, work origin, anchor 1 and anchor 2 (which the Q7 family lacks:
    // a warning instead); 5 the loaded program's lower corner, the whole program on the travel.
    // The quick-move button's menu offers them.
    void onQuickMove(int index);
    // Work origin at a jobui::WorkOriginAnchor code plus (x, y). Refused for an unknown code,
    // and unless the point is finite and on the bed.
    void onSetWorkOrigin(int anchorIndex, double x, double y);
    // Values of the set-point drawers. A work coordinate is taken only at Idle with no job;
    // the override scales (percent, 1..kMaxOverridePercent) in any connected state.
    void sltGetControlPointValue(QString name, double value);
    void sltGetControlSpeedValue(int vaule);
    void sltGetControlSpindleVal(int scale);
    void sltGetControlLaserScale(int val);
    // Switching the spindle or the laser on, a tool command or a mode change only at Idle with
    // no job; switching off whenever connected, so that a running output can always be stopped.
    void sltGetControlSpindleSwitchVal(bool switchOn, int rpm);
    void sltGetControlExtOutMode(bool mode);
    void sltGetControlLaserVal(bool on);
    void sltGetControlEnbleLaserVal(bool switchOn, int power);
    void sltGetControlCalibrate();
    void sltGetControlDropTool();
    void sltGetControlSetTLO(std::string tool);
    void sltGetControlChangeTLO(std::string tool);
    void on_btnTxt_Reset_clicked();
    void on_btnTxt_Unlock_clicked();
    // Replay of the loaded program in the preview, and the two filter pop-ups.
    void on_btnGcodePlayOrStop_clicked();
    void on_sliderGcodePlay_sliderPressed();
    void on_sliderGcodePlay_sliderReleased();
    // Acts only while the user holds the slider.
    void on_sliderGcodePlay_valueChanged(int value);
    void on_btnPlayToStart_clicked();
    void on_btnPlayToEnd_clicked();
    void on_btnPlaySpeedDown_clicked();
    void on_btnPlaySpeedUp_clicked();
    void on_cmbPlaySpeed_currentIndexChanged(int index);
    void on_pushButton_KnifeWorkSetting_clicked();
    void sltBtnToolPathSettingClicked(bool bChecked);
    void sltSelectionChanged(std::vector<int> maskIds, int mode);
    // Shows the recording time beside the recording toggle while it is on.
    void on_radioButton_StartRecode_toggled(bool checked);

    // The camera calibration of the machines that have one: its page, start, and result.
    void on_btnTxt_VisionCal_clicked();
    void on_btnStartVCal_clicked();
    void on_btnCancelVCal_clicked();
    void updateVisionCalibrationUi();
    void onVisionCalibrationFinished(bool succeeded, QString resultText);

    // The machine camera's live picture over the view, for Wi-Fi machines that carry one.
    // The control page enables the check box for such a connection only.
    void onShowVideo(bool showVideo);
    void on_radioButton_OpenCamera_clicked(bool checked);

    // Brings the machine to the two calibrated capture positions, takes a 1600x1200 frame at
    // each and hands both to the wizard. Returns when done; a failure shows one warning box.
    void prepareMachineRecognition(int probeType);
    // Runs the recognition on a pool thread; the result reaches the wizard later.
    void requestMachineRecognition(int probeType, QImage firstFrame, QImage secondFrame);
    // Brings the 3D probe above a recognised point: waits for the probe at Idle, then Z up to
    // the crossing height, X and Y across, and Z down at a feed. Refused unless the point and
    // the crossing height lie on the machine's travel. Returns when done and tells the wizard.
    void moveToMachineRecognitionPoint(MachineRecognitionPoint point, int probeTool);

public:
    // Address of the active connection; its host part is where the camera is streamed from.
    void setConnectAddress(std::string address);
    QString connectAddress() const { return deviceAddress; }
    // Machines that serve a camera stream: the camera models, over Wi-Fi.
    static bool cameraStreamOffered(ConnectionType type, int modelCode);
    // Streams from ip unless the camera is not offered or ip is no plain host.
    bool startVideo(const QString &ip);
    // The latest camera frame and the number received since the panel was built.
    QImage lastVideoFrame() const { return lastFrame; }
    quint64 videoFrameCount() const { return frameCounter; }

    // The 3D probe: its wizard page, the cycles it asks for and their progress dialog, and the
    // wireless probe's pairing. A cycle goes out only over a live link; an alarm or a lost link
    // while it runs shows the failure.
    Probe3DTaskManager *probeWizard() const { return m_probeWizard; }
    Probe3DProgressDlg *probeProgressDialog() const { return m_probeProgress; }
    WirelessPairingDialog *wirelessPairingDialog() const { return m_pairingDialog; }
    bool isProbePageShown() const;
    // Runs the panel's modal dialogs; empty runs exec(). Tests answer instead of blocking.
    using DialogRunner = std::function<int(QDialog &dialog)>;
    void setDialogRunner(DialogRunner runner);
    // Runs a pop-up menu at a global point; the entry chosen is triggered by it. Empty runs
    // exec(). Tests trigger an entry instead of blocking.
    using MenuRunner = std::function<void(QMenu &menu, const QPoint &at)>;
    void setMenuRunner(MenuRunner runner);

public slots:
    void sltBtn3DProbeClicked();
    void slt3DProbeRequested(int tabIndex, int modeId, double x, double y, double z, double d);
    void slt3DProbeXYZRequested(double height, double diameter, bool buffer = false);
    void slt3DProbeProgress();
    void on_btnTxt_3DProbeCancel_clicked();
    void on_btnTxt_WpPairing_clicked();
    void sltBtn3DPreviewClicked();
    // The machine reported the end of a probing cycle.
    void on3DProbeDone();

public:
    // Camera-based workpiece recognition. The engine comes from the page that builds the panel;
    // the wizard is the 3D-probe wizard whose two signals reach the slots below. Neither owned.
    void setRecognitionEngine(MachineRecognitionEngine engine) { recognitionEngine = std::move(engine); }
    void setRecognitionWizard(MachineRecognitionWizard *wizard);
    // Clock of the recognition's waits; by default the panel's clock, pausing by the event loop.
    void setRecognitionClock(monitor::WaitClock waitClock) { recognitionClock = std::move(waitClock); }
    // Shows a warning box of the recognition flows; replaceable for tests.
    using WarningBox = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    void setWarningBox(WarningBox box) { warningBox = std::move(box); }
    // What the last successful preparation left: the probe type and the two calibration paths.
    const MachineRecognitionInput &storedRecognitionRequest() const { return recognitionRequest; }
    // Asks the machine to switch its camera stream ("VStreamResolution code") and waits up to
    // 10 s for the confirmation that carries size; false with *error otherwise.
    bool setMachineVideoResolution(int code, const QString &size, QString *error = nullptr);
    // The panel's own recognition: preparation, run and the result window.
    void on_btnTxt_Recognition_clicked();
    QWidget *recognitionResultWindow() const { return recognitionResultDialog; }
    // Asks for the folder that the record of the last recognition run is exported to; an empty
    // answer cancels. Replaceable for tests.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &title)>;
    void setFolderChooser(FolderChooser chooser) { folderChooser = std::move(chooser); }
    // Writes the record of the last recognition run where the user chooses; nothing is written
    // otherwise.
    void exportRecognitionDiagnostics();
    bool hasRecognitionDiagnostics() const { return !lastDiagnosticFiles.isEmpty(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();
    void onJogRequested(const std::string &direction, double step, bool rotary);
    void showMessage(const QString &text);
    bool isConnected() const;
    // Connected, Idle and no job: when the panel lets commands other than the overrides out.
    bool idleForCommands() const;
    // False, with the message set, for a tool number past the machine's highest.
    bool toolNumberAllowed(const std::string &tool);
    bool jobActive() const;
    void updateProgress();
    static QString stateText(CNCState state);
    static QString toolText(qint32 tool);

    SteadyClock clock;
    QPointer<MachineController> machineController;
    CNCStatus lastStatus;
    bool haveStatus = false;
    int machineState = 0;
    QString gcodeFilePath;
    QRectF programBounds;
    bool programBoundsKnown = false;
    // Everything the program moves through, rapids too; none for a program that moves nowhere.
    std::optional<monitor::ProgramExtent> programExtent;
    // Its feeds, speeds, tools and the words its extent cannot place.
    monitor::ProgramRunScan programRunScan;
    QString programMd5;
    // Why the last Run was refused by the program check.
    struct ProgramRefusal
    {
        enum class Kind { None, Frame, FeedMode, Programming, ModesUnknown, Units, Distance, System, RelativeStart, Feed, Spindle, Tool, Travel, NoTravel };
        Kind kind = Kind::None;
        std::int64_t line = 0;
        // The axis for Travel and NoTravel, the word otherwise.
        QString word;
    };
    ProgramRefusal programRefusal;
    // The axis a travel message names.
    char messageAxis = 0;
    int programLines = 0;
    // Program time done of the running job, from the reported line and the feed override.
    MachiningProgressEstimate estimate;
    monitor::ProgramEvents programEvents;
    monitor::ProgramHeader header;
    static monitor::LoadedProgram readProgram(const QString &path, JobContext &context);
    bool applyProgram(monitor::LoadedProgram &&loaded);
    void fillCheckLists(const monitor::LoadedProgram &loaded);
    std::unique_ptr<Job> loadJob;
    QString pendingLoad;
    // Top-level pop-ups without a parent, so owned here.
    std::unique_ptr<KnifeWorkSettingDlg> m_toolCheckList;
    std::unique_ptr<KnifeWorkSettingDlg> m_toolpathCheckList;
    FileChooser fileChooser;
    QString messageText;
    WorkOriginApplier *originApplier = nullptr;
    // Travel and program of the origin checks, as they stand now.
    void prepareOriginChecks();
    std::unique_ptr<OperationDetailsCfgWorkOriginDlg> m_originDialog;
    QPushButton *btnWorkOrigin = nullptr;
    // The job page and its stack with the view; its origins take the same route as the others.
    void buildJobPage(QLayout *viewLayout, QLayout *runRow);
    bool applyWorkOrigin(int anchorIndex, double x, double y, bool risksAccepted);
    OperationRunConfig jobRequestConfig() const;
    // The run button's start after its tool-rack question.
    void startJob();
    // A new program ends any job task and gives the page its bounds and header.
    void jobPageProgramLoaded();
    MachiningTaskManager *m_jobPage = nullptr;
    OperationDetailsDlg *m_runConfigDialog = nullptr;
    // The loaded program moves the A axis.
    bool programRotary = false;
    QPushButton *btnRunOptions = nullptr;
    void buildRunConfigDialog(QLayout *runRow);
    QStackedWidget *viewStack = nullptr;
    QPushButton *btnJobSetup = nullptr;
    // The job page's two shortcuts: the Set Origin step alone, the Auto Probe step alone.
    QPushButton *btnSetOrigin = nullptr;
    QPushButton *btnAutoProbe = nullptr;
    void buildTaskButtons(QGridLayout *grid, int row);
    void startSetupTask(int page, int kind);
    void refreshTaskButtons();
    // Leaves the probe page; back to the job page when it handed over to the probe, restored
    // as after a finished (page 1) or a cancelled (page 0) probe.
    void enterTaskPage(int page);
    bool probeFromJobPage = false;
    // The job page with the bed diagram beside it while the page is shown.
    QWidget *jobView = nullptr;
    static constexpr int kJobViewDiagramWidth = 300;
    void moveDiagramToJobView(bool toJobView);
    // The diagram moves beside the job page, which draws the program's bounds on it.
    void lendDiagramToJobPage(const QRectF &bounds);
    // The job page's wizard comes to the front of the view.
    void revealJobPage();

    // The last line the machine reported for the job, and whether the job ended in an alarm
    // (and why): such a job shows where it stopped until the next job or program.
    int jobLastLine = 0;
    bool jobAlarmSeen = false;
    bool jobEndedInAlarm = false;
    qint32 jobHaltReason = 0;
    // Status reports of the connected machine: the time of the last, and whether it answers.
    qint64 lastReportAt = -1;
    bool answering = true;
    QTimer *answerWatch = nullptr;
    void checkAnswering();
    QLabel *labelJobEnd = nullptr;

    // Job times: elapsed runs only while the job runs (not paused or held).
    bool jobSeen = false;
    qint64 elapsedMs = 0;
    qint64 runningSince = -1;
    qint64 lastPauseClick = -1;

    CircularControlWidget *jogPad = nullptr;
    MachineDiagramWidget *diagram = nullptr;
    static constexpr double kDiagramOffsetStep = 0.001;
    bool diagramOffsetKnown = false;
    QPointF diagramOffset;
    QTabWidget *viewTabs = nullptr;
    MonitorProgramPreview *preview = nullptr;
    MonitorGCodeView *gcodeView = nullptr;
    void setViewTab(QWidget *old, QWidget *now);
    QLabel *labelState = nullptr;
    QLabel *labelMachinePos[4] = {};
    QLabel *labelWorkPos[4] = {};
    QLabel *labelFeed = nullptr;
    QLabel *labelSpindle = nullptr;
    QLabel *labelTool = nullptr;
    QLabel *labelFeed2 = nullptr;
    QLabel *labelSpindle2 = nullptr;
    QLabel *labelLaser = nullptr;
    QLabel *labelLaserScale = nullptr;
    QLabel *labelToolLength = nullptr;
    QLabel *captionLines = nullptr;
    QLabel *labelLines = nullptr;
    QLabel *labelPercent = nullptr;
    int appliedModel = -2;
    void showDrawerValues(const CNCStatus &status);
    QLabel *labelFile = nullptr;
    QLabel *labelElapsed = nullptr;
    QLabel *labelRemaining = nullptr;
    QLabel *labelMessage = nullptr;
    QLabel *captionState = nullptr;
    QLabel *captionElapsed = nullptr;
    QLabel *captionRemaining = nullptr;
    QLabel *lamps[3] = {};
    QProgressBar *progressBar = nullptr;
    QPushButton *btnMainRun = nullptr;
    QPushButton *btnPause = nullptr;
    // The job's pause or resume, and its end, in the states where the machine takes them.
    bool pauseOrResumeAllowed() const;
    bool endAllowed() const;
    // Names the pause button after pauseShowsResume and re-polishes it on a change.
    void showPauseButtonLook();
    // SD-card usage in the header; hidden while the machine reports no total.
    QLayout *buildStorageAndRecording();
    void showStorage(quint32 usedMb, quint32 totalMb);
    QLabel *labelSdUsed = nullptr;
    QProgressBar *storageBar = nullptr;
    QCheckBox *radioButton_StartRecode = nullptr;
    QLabel *labelVideoRecodeTime = nullptr;
    QPushButton *btnEnd = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnUnlock = nullptr;
    // The quick moves, one menu under their button; the menu's entries in order, as the
    // onQuickMove numbers they send.
    static constexpr int kQuickMoveEntries = 5;
    static constexpr int kQuickMoveOrder[kQuickMoveEntries] = {1, 2, 5, 3, 4};
    static constexpr int kPathOriginEntry = 2;
    void showQuickMoveMenu();
    QPushButton *btnQuickMove = nullptr;
    QMenu *quickMoveMenu = nullptr;
    QAction *quickMoveActions[kQuickMoveEntries] = {};
    MenuRunner menuRunner;
    QLayout *buildReplayRow();
    void onReplayState(bool playing);
    void onReplayProgress(double fraction);
    void showCheckList(KnifeWorkSettingDlg *list, QPushButton *under);
    QPushButton *btnGcodePlayOrStop = nullptr;
    QPushButton *btnPlayToStart = nullptr;
    QPushButton *btnPlayToEnd = nullptr;
    QPushButton *btnPlaySpeedDown = nullptr;
    QPushButton *btnPlaySpeedUp = nullptr;
    QPushButton *btnToolList = nullptr;
    QPushButton *btnToolpathList = nullptr;
    QSlider *sliderGcodePlay = nullptr;
    QComboBox *cmbPlaySpeed = nullptr;
    // Whether the replay ran when the user took the slider.
    bool sliderPressed = false;
    // The filter pop-up opened last: false the tool list, true the toolpath list.
    bool lastListToolpath = false;
    // A and Z nudges with their step lists; the six auxiliary-output switches.
    QLayout *buildNudgesAndSwitches();
    QPushButton *btnNudge[4] = {};
    QComboBox *comboBox = nullptr;
    QComboBox *comboBox_2 = nullptr;
    static constexpr int kSwitchCount = 6;
    QLabel *switchLabels[kSwitchCount] = {};
    QCheckBox *switches[kSwitchCount] = {};
    // Steady-clock time of the last click on each switch, -1 before the first.
    qint64 switchClickTimes[kSwitchCount] = {-1, -1, -1, -1, -1, -1};
    // The pause button's text follows the state it was last given.
    bool pauseShowsResume = false;
    // The calibration page replaces the controls column while it is shown.
    QWidget *buildVisionCalibration(QWidget *controlsPage);
    void retranslateVisionCalibration();
    bool visionCalSupported() const;
    bool visionCalReady() const;
    bool visionCalRunning = false;
    qint64 visionCalStartedMs = 0;
    UnclosableProgressDialog *visionCalDialog = nullptr;
    QStackedWidget *stackedControl = nullptr;
    QWidget *pageMdi = nullptr;
    QWidget *pageVisionCal = nullptr;
    QPushButton *btnVisionCal = nullptr;
    QPushButton *btnStartVCal = nullptr;
    QPushButton *btnCancelVCal = nullptr;
    QLabel *labelVisionCalTitle = nullptr;
    QLabel *labelVisionCalDesc = nullptr;
    // The camera view: stream, overlay over the view tabs and its check box.
    void buildCameraView(QBoxLayout *row);
    void retranslateCameraView();
    void stopVideo();
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString deviceAddress;
    VideoStreamManager *videoStreamManager = nullptr;
    VideoOverlayWidget *videoOverlay = nullptr;
    QCheckBox *radioButton_OpenCamera = nullptr;
    bool videoUserStopped = true;
    // The camera picture fills the view instead of its inset over the preview.
    bool videoIsMainView = false;
    void layoutPreviewAndVideo();
    bool videoConnected = false;
    QImage lastFrame;
    quint64 frameCounter = 0;
    // Workpiece recognition.
    // The camera to its capture size before the 3D probe wizard opens, on the models with one.
    bool prepareProbeCamera(QString *error);
    bool prepareRecognitionFor(MachineRecognitionWizard *wizard, const QPointer<QObject> &guard, int probeType);
    void startRecognitionRun(MachineRecognitionWizard *wizard, const QPointer<QObject> &guard, int probeType,
                             const QImage &firstFrame, const QImage &secondFrame);
    void warn(const QString &title, const QString &text);
    monitor::WaitClock waitClock() const;
    void buildRecognition();
    void retranslateRecognition();
    void updateRecognitionUi();
    void showRecognitionResult(const MachineRecognitionResult &result);
    MachineRecognitionEngine recognitionEngine;
    MachineRecognitionInput recognitionRequest;
    MachineRecognitionWizard *recognitionWizard = nullptr;
    QPointer<QObject> recognitionWizardObject;
    PanelRecognitionSession *ownRecognition = nullptr;
    monitor::WaitClock recognitionClock;
    WarningBox warningBox;
    bool recognitionRunning = false;
    bool recognitionPreparing = false;
    QPushButton *btnRecognition = nullptr;
    // Deletes itself when closed.
    QPointer<QWidget> recognitionResultDialog;
    FolderChooser folderChooser;
    QString lastDiagnosticsRunId;
    QList<QPair<QString, QByteArray>> lastDiagnosticFiles;
    enum class Message { None, CollisionRisk, OriginFailed, OutsideTravel, NoTravel, LoadFailed, NoProgram, NotReady, WrongTool, OpenFailed, NotText, ProgramOutsideTravel, ProgramNoTravel, ToolOutOfRange, ProgramRefused };
    Message message = Message::None;

    void buildProbePage();
    void retranslateProbe();
    void attachProbeDialogs(MachineController *controller);
    void handle3DProbeAlarm();
    void showProbeTip(const QString &text);
    int runDialog(QDialog &dialog);
    bool sendProbeCycle(const std::function<void(AdvancedProcessingManager &)> &send);
    DialogRunner dialogRunner;
    QPushButton *btn3DProbe = nullptr;
    QPushButton *btnWpPairing = nullptr;
    QWidget *page3DProbe = nullptr;
    QLabel *label3DProbe = nullptr;
    QPushButton *btn3DProbeCancel = nullptr;
    Probe3DTaskManager *m_probeWizard = nullptr;
    Probe3DProgressDlg *m_probeProgress = nullptr;
    WirelessPairingDialog *m_pairingDialog = nullptr;

    // The set-point drawers under the eight clickable tiles: X, Y, Z, A, feed, spindle, tool
    // length offset and laser. Each is built on its tile's first click and kept.
public:
    enum DrawerTile { TileX, TileY, TileZ, TileA, TileFeed, TileSpindle, TileToolLength, TileLaser, TileCount };
    QWidget *drawerTile(DrawerTile tile) const { return drawerTiles[tile]; }
    // The tile's drawer once built, else null.
    DrawerDialogBase *drawer(DrawerTile tile) const;
    // A click on a tile (or null): marks it, closes an open drawer and opens the tile's drawer
    // when the machine state allows it.
    void onTileClicked(QObject *tile);

signals:
    void sigZClear();
    void sigFastMove(double value);

public slots:
    void sltDoPopupClosed();
    // Levelling data cleared and the A rapid move, only at Idle with no job; the move only to a
    // finite target on the A travel when one is known.
    void sltGetControlZClear();
    void sltGetControlFastMove(double value);

private:
    // The readout card: each tile a picture with the work (or set) value above the machine's.
    QWidget *buildReadoutTiles();
    void installDrawerTiles();
    bool drawerTileEvent(QObject *watched, QEvent *event);
    DrawerDialogBase *drawerFor(int tile);
    void applyDrawerModel(int model);
    QWidget *drawerTiles[TileCount] = {};
    QPointer<DrawerDialogBase> drawers[TileCount];
    QPointer<DrawerDialogBase> currentDrawer;
    QWidget *selectedTile = nullptr;
    // Whether the tile's drawer may be open in the present machine state.
    bool drawerTileAllowed(int tile) const;
    // Folds an open drawer whose state has passed, so it sends nothing the state no longer allows.
    void closeDisallowedDrawer();

    // The control area: the readouts, jog pad and nudges, then the command buttons. Folding it
    // gives the view the room; run, pause and stop stay in the view's column.
public slots:
    void on_btnCollapseExpand_clicked();

private:
    void buildControlArea(QVBoxLayout *column, QLayout *readouts, QLayout *commands);
    void showCollapseLook();
    void fitControlColumn();
    bool controlsExpanded = true;
    QLabel *labelControl = nullptr;
    QPushButton *btnCollapseExpand = nullptr;
    QWidget *groupBoxControl = nullptr;
    QWidget *widgetBtnGroup = nullptr;
    // Tools and toolpaths of the loaded program, for its filter buttons.
    int programToolCount = 0;
    int programToolpathCount = 0;

    // The loaded program's own picture over the view's top-right corner; empty for none.
    static constexpr int kThumbnailWidth = 199;
    static constexpr int kThumbnailHeight = 192;
    void showThumbnail(const std::string &base64);
    QLabel *thumbnailLabel = nullptr;

    // The direct run of the job page: a summary of the job run settings with its switches and
    // the way into each step, and a Run with the run button's checks. Never for a program that
    // moves the A axis.
public slots:
    void on_btnTxt_directRun_clicked();
    void on_btnTxt_directCancel_clicked();
    void on_btnBack_clicked();
    void on_chkSwitchLeveling_clicked(bool checked);
    void on_btnSetWorkOrigin_clicked();
    void on_btnSetAutoLeveling_clicked();
    void on_btnSetAutoZProbe_clicked();
    void on_btnDirectMainRun_clicked();
    // The job page allows the direct run from its present page.
    void onWizardDirectRunAllowed(bool allowed);

public:
    bool isDirectRunShown() const;
    // The summary's run configuration: its three switches with the job run settings.
    OperationRunConfig directRunConfig() const;

private:
    QLayout *buildDirectRunHeader(QWidget *parent);
    QWidget *buildDirectRun(QWidget *parent);
    void retranslateDirectRun();
    void updateRunSummary();
    void loadRunSummarySwitches();
    void showDirectRunButton();
    void startSummaryTask(int page, bool fourAxis);
    void showRunSummary();
    GCodeHeaderInfo programHeaderInfo() const;
    OperationRunConfig runConfigWith(bool scanMargin, bool zProbe, bool leveling) const;
    // False when the run was refused before it went out, with the reason shown.
    bool startJobWith(const OperationRunConfig &config);
    // False, with the reason shown, when the loaded program leaves the machine's travel at the
    // work origin of the last status.
    bool programFitsTravel();
    // The program's modes, frames, feeds, speeds and tools against the machine's limits.
    bool programWithinLimits();
    // Added to the extent per axis; the first axis whose relative start cannot be placed, -1.
    std::array<double, 3> programStartShift() const;
    int relativeStartAxis() const;
    // The first line of an A word that takes the axis out of its travel, kNever for none.
    std::int64_t lineLeavingRotaryTravel(const MdiLineChecker::Range &travel) const;
    // Rounding of the reported work position.
    static constexpr double kStartSlack = 1e-3;
    QString programRefusalText() const;
    // False, with the reason shown, when the line setting them does not go out.
    bool sendProgramModes();
    bool directRunAllowed = true;
    QBoxLayout *jobRow = nullptr;
    QStackedWidget *stackedMachineTask = nullptr;
    QLabel *labelMachineTask = nullptr;
    QPushButton *btnDirectRun = nullptr;
    QPushButton *btnDirectCancel = nullptr;
    QPushButton *btnSummaryOrigin = nullptr;
    QLabel *lblOriginInfo = nullptr;
    QLabel *lblScanMargin = nullptr;
    QCheckBox *chkSwitchScanMargin = nullptr;
    QPushButton *btnSetAutoLeveling = nullptr;
    QCheckBox *chkSwitchLeveling = nullptr;
    QLabel *lblLevelingInfo = nullptr;
    QPushButton *btnSetAutoZProbe = nullptr;
    QCheckBox *chkSwitchZProbe = nullptr;
    QLabel *lblZProbeInfo = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnDirectMainRun = nullptr;
};
