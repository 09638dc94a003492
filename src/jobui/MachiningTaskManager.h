#pragma once

#include "GCodeHeaderInfo.h"
#include "MachineDiagramWidget.h"

#include <machine/CNCStatus.h>

#include <QMap>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace jobui {
struct MachiningTaskForm;
class MountChoiceCard;
} // namespace jobui

// The saved state of the job page around the 3D-probe wizard. A plain value record.
struct TaskState
{
    bool valid = false;
    bool fourAxis = false;
    bool scanAllowed = false;
    GCodeHeaderInfo header;
    qint32 kind = 0;
    qint32 page = 0;
    // 0 anchor 1, 1 anchor 2, 2 custom.
    qint32 mountChoice = 0;
    // 0 standard, 1 reverse inner-tooth, 2 reverse outer-tooth.
    qint32 jawSetup = 2;
    double insertionDepth = 13.5;
    qint32 originReference = 1;
    double originOffsetX = 0;
    double originOffsetY = 0;
    bool scanMargin = false;
    bool originModified = false;
    bool originAppliedOnce = false;
    bool levelingLoaded = false;
    bool zProbeLoaded = false;
    bool appliedValid = false;
    qint32 appliedReference = 1;
    double appliedOffsetX = 0;
    double appliedOffsetY = 0;
};

// The page the monitor panel shows in place of its view before a job: Set Stock, Set Origin,
// Auto Probe, Assist Options and Run. It never sends a machine command itself; every action
// leaves as a signal for the panel. The work origin is applied through sigWorkOriginConfigured
// and counts as set only when the machine reports it. GUI thread only.
class MachiningTaskManager : public QWidget
{
    Q_OBJECT

public:
    using SteadyClock = std::function<qint64()>;
    using StatusSource = std::function<CNCStatus()>;

    enum Kind
    {
        Wizard = 0,
        Settings = 1,
        SetOriginShortcut = 2,
        AutoProbeShortcut = 3,
    };
    enum Page
    {
        PageSetStock = 0,
        PageSetOrigin = 1,
        PageAutoProbe = 2,
        PageAssist = 3,
        PageRun = 4,
    };
    static constexpr int kOriginWaitTickMs = 300;
    static constexpr qint64 kOriginWaitLimitMs = 3000;
    static constexpr qint64 kSwitchHoldOffMs = 2000;
    static constexpr double kDefaultInsertionDepth = 13.5;
    static constexpr double kOffsetLimitMm = 10000.0;

    // Empty sources use a steady clock and the machine's status model.
    explicit MachiningTaskManager(QWidget *parent = nullptr, SteadyClock clock = {}, StatusSource status = {});
    ~MachiningTaskManager() override;

    // The panel's bed diagram, not owned; the page draws nothing while it is null.
    void setDiagram(MachineDiagramWidget *diagram);
    MachineDiagramWidget *machineDiagram() const { return diagram; }
    // Stock images larger than this per side are not drawn.
    static constexpr int kMaxStockImageSide = 4096;

    // The loaded program's XY bounds in work coordinates, taken once when its load finished.
    void setProgramBounds(const QRectF &bounds);

    void startTask(int page, int kind, bool fourAxis, const GCodeHeaderInfo &header, bool scanAllowed);
    void showTaskPage(bool fourAxis, const GCodeHeaderInfo &header, bool scanAllowed);
    bool setupTaskPage(bool afterProbe);
    bool hasSavedTaskState() const { return savedTask.valid; }
    void resetTaskState();
    void clearRememberedZOffsets();
    void applyTaskSettings(bool fourAxis, const GCodeHeaderInfo &header);
    void resetPage();
    void set3DProbeDisabled(bool disabled);
    void setStopEnabled(bool enabled);
    // The tool-rack check of the machine's current work origin, with its question.
    bool confirmToolRackRisk(bool fourAxis);

    int currentPage() const;
    int taskKind() const { return kind; }
    bool isWaitingForOrigin() const { return waitingForOrigin; }
    bool isOriginModified() const { return originModified; }
    bool isFollowingMachine() const { return followingMachine; }
    int jawSetup() const;
    double insertionDepth() const;
    // The reference of the origin being edited and the machine point it gives.
    int originReference() const;
    QPointF editedOrigin() const;

signals:
    void sigWorkOriginConfigured(int anchorIndex, double x, double y);
    void sigExecCommand(QString cmd);
    void sigScanMarginRequested();
    void sigAutoLevelingRunRequested(int nx, int ny, int clearanceHeight, int zProbeOriginRef, double zProbeOffsetX,
                                     double zProbeOffsetY);
    void sigZProbeRunRequested(int originRef, double offsetX, double offsetY);
    void sigTaskRunRequested();
    void sigTaskCancelled();
    void sig3DProbeRequested();
    void sigConfirmedBackToSummary();
    void sigShortcutActionFinished();
    void sigWizardDirectRunAllowed(bool allowed);
    void sigStopProcess();

public slots:
    // Status reports; the panel or the status model delivers them.
    void onStatusUpdated(const CNCStatus &status);
    // The panel refused an origin this page asked for: the wait ends now.
    void onOriginRefused();

private slots:
    void on_btnMain_nextOrRun_clicked();
    void on_btnMain_ConfirmOrExec_clicked();
    void on_btnTxt_back_clicked();
    void on_btnTxt_cancel_clicked();
    void on_btnTxt_AutoSetOffset_clicked();
    void on_btnTxt_AutoLevel_clicked();
    void on_btnTxt_ZProbe_clicked();
    void on_btn3DProbe_clicked();
    void on_btnTxt_setOrigin_clicked();
    void on_btnTxt_ScanMargin_clicked();
    void on_btnTxt_recSetZProbe_clicked();
    void on_chkSwitch_scanMargin_toggled(bool checked);
    void on_btnTxt_StepSetStock_clicked();
    void on_btnTxt_StepSetOrigin_clicked();
    void on_btnTxt_StepAutoProbe_clicked();
    void on_btnTxt_StepAssist_clicked();
    void on_btnTxt_StepRun_clicked();
    void on_btnImgStop_clicked();
    void onMountModeChanged();
    void on4AxisJawSetupChanged();
    void onStockDepthEdited();
    void onWorkOriginBaseChanged();
    void onOffsetEdited();
    void onAutoLevelSwitchToggled(bool checked);
    void onAutoZProbeSwitchToggled(bool checked);
    void onLevelingPointsChanged();
    void onZProbeBaseChanged();
    void onZProbeOffsetEdited();
    void __onOriginWaitTick();
    void on_chkSwitch_AutoVacuum_clicked(bool checked);
    void on_chkSwitch_AutoBlow_clicked(bool checked);
    void on_chkSwitch_AutoBedClean_clicked(bool checked);
    void on_chkSwitch_AutoExtOut_clicked(bool checked);
    void on_chkSwitch_AutoStaticElecRemoval_clicked(bool checked);
    void on_chkSwitch_AutoDelayRecord_clicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void prepareForJob(bool fourAxis, const GCodeHeaderInfo &header);
    void showPage(int page);
    bool goToPage(int target);
    void updateButtons();
    void saveTaskState();

    // The bed diagram.
    void refreshDiagram();
    void refreshLevelingGrid();
    void refreshZProbeMarker();
    void setDiagramScanMargin(bool emphasised);
    QPointF zProbePosition() const;
    StockOverlay stockOverlay(const QPointF &corner) const;
    void drawStockAtAnchor();
    void drawStockAroundOrigin();
    void drawRotaryStock();

    // Set Origin.
    CNCStatus now() const { return status(); }
    bool hasAnchor2() const;
    int mountChoice() const;
    void fillOriginBox();
    void prepareOriginControls();
    void enterOriginPage();
    void fillOffsetsFromMachine();
    QPointF machineOriginOffsets(int reference) const;
    void markModified();
    void markApplied();
    bool originMatchesMachine() const;
    void applyOrigin();
    void finishOriginWait(bool ok);
    void stopOriginWait();
    void loadOriginFromSettings();
    void storeOriginInSettings();
    void loadScanMarginFromSettings();
    void selectOriginReference(int reference);
    // The questions of the collision checks; true goes on.
    bool passesChuckCheck();
    bool passesToolRackCheck(const QPointF &origin, bool isFourAxis);
    // True when the user accepts the clearance offered for the machine's current origin.
    bool offerAutomaticClearance();
    void applyAutomaticClearance();
    void applyChuckClearanceRule();
    void updateSameAsCam();

    // Set Stock.
    void selectJawCard(bool outer);
    void showJawPanels();

    // Auto Probe.
    void enterProbePage();
    int levelingPoints(int axis) const;
    int clearanceHeight() const;
    int zProbeReference() const;
    void setDefaultZProbeOffsets();
    void resetLeveling();
    void pointCountsFromJob();
    void zProbeDefaultsFromJob();
    void loadLevelingFromSettings();
    void loadZProbeFromSettings();
    void storeLevelingInSettings();
    void storeZProbeInSettings();
    void applyLevelingRule();
    void applySwitchRule();
    void applyZProbeGroupRule();
    QPointF programSpans() const;

    // Assist Options and the Run summary.
    void assistClicked(int row, bool checked);
    void updateAssistSwitches(const CNCStatus &status);
    void applyAntiStaticRule();
    void enterAssistPage();
    void enterRunPage();

    std::unique_ptr<jobui::MachiningTaskForm> form;
    QPointer<MachineDiagramWidget> diagram;
    SteadyClock clock;
    StatusSource status;
    QWidget *standardSetup = nullptr;
    QWidget *reverseSetup = nullptr;
    jobui::MountChoiceCard *outerToothCard = nullptr;
    jobui::MountChoiceCard *innerToothCard = nullptr;
    QRectF programBounds;
    bool fourAxis = false;
    bool stockRectKnown = false;
    bool scanAllowed = false;
    GCodeHeaderInfo header;
    qint32 kind = 0;
    bool originModified = false;
    bool waitingForOrigin = false;
    bool originAppliedOnce = false;
    bool notifyAfterApply = false;
    bool pendingPageValid = false;
    qint32 pendingPage = 1;
    bool appliedValid = false;
    qint32 appliedReference = 1;
    double appliedOffsetX = 0;
    double appliedOffsetY = 0;
    bool levelingLoaded = false;
    bool zProbeLoaded = false;
    bool updating = false;
    bool zOffsetsRemembered = false;
    double rememberedZOffsetX = 0;
    double rememberedZOffsetY = 0;
    TaskState savedTask;
    bool resuming = false;
    // After a finished probe: the offsets follow the machine's origin until the user edits.
    bool followingMachine = false;
    void followMachineOrigin();
    double expectedOriginX = 0;
    double expectedOriginY = 0;
    QTimer *originTimer = nullptr;
    qint64 applyStartedMs = 0;
    QMap<QObject *, qint64> lastUserToggle;
};
