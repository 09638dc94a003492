#pragma once

#include "MachineCommandPort.h"

#include "../CNCStatus.h"
#include "../ConnectionManager.h"
#include "../ConnectionType.h"
#include "../MachineSettings.h"
#include "../ModuleBase.h"
#include "../TransState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class AdvancedProcessingManager;
class CommandDispatcher;
class DeviceDiscoveryService;
class FileSystemNetworkManager;
class HardwareManager;
class LinkClock;
class LinkTimer;
class MotionController;
class SafetyManager;
class StateMachineManager;
class UsbPresenceService;

// The machine session: owns the link (connection manager, dispatcher,
// receiver) and the controller modules, opens and closes sessions, moves the
// received bytes into the receiver through the connection manager's feed,
// polls status ("?" every 0.5 s unless the settings say otherwise) and, on demand, diagnose reports, and runs
// the initialisation sequence after every open. GUI thread; the polling runs
// on this thread's event loop.
class MachineController : public ModuleBase, public MachineCommandPort
{
    Q_OBJECT

public:
    // The console's echo of a sent command (a real-time byte by its name) and its showing of
    // a machine's line: the argument stand-ins as the characters they stand for.
    static QString consoleEcho(const QString &command);
    static QString consoleReply(const QString &line);

    static constexpr char REMOTE_CONFIG_PATH[] = "/sd/config.txt";
    static constexpr char LOCAL_CONFIG_NAME[] = "ControllerConfig.txt";
    static constexpr int IO_PERIOD_MS = 10;
    static constexpr int DIAGNOSE_POLL_MS = 700;
    static constexpr int INITIAL_STATUS_TIMEOUT_MS = 5000;

    // clock null: the system clock. The link supervision and every timer of
    // the session run by it.
    explicit MachineController(QObject *parent = nullptr,
                               std::unique_ptr<LinkClock> clock = nullptr);
    ~MachineController() override;

    void initialize() override;
    void cleanup() override;

    bool open(ConnectionType type, const QString &address);
    void close(bool manual);
    bool isConnected() const;
    void confirmToolChange();
    void setDiagnoseMode(bool enabled);
    void retryInitialization();
    bool isInitializing() const { return m_initInProgress || m_waitingInitialStatus; }
    // The machine's alarm text when the initialisation ended because the machine raised an
    // alarm during its configuration download (the "RECV_MACHINE_Transferring" failure).
    QString initAlarmText() const { return m_initAlarmText; }
    // Nothing waits for an answer that another line could cut into (a synchronous command, a
    // transfer, a console file operation): a query may go out now.
    bool canPoll() const;
    // Answers with visionCalibrationFilesReady, at once or after fetching
    // the camera calibration files from the machine.
    void startRecognition();
    // The page's answer to sigMaintenanceReminder; false when the record
    // could not be stored.
    bool completeMaintenance(qulonglong sessionId, bool confirmed);
    void acknowledgeSpindleWarning();
    static QString maintenanceSettingsPath();
    // "maintenance/<serial as lower-case hexadecimal>/last_completed_running_seconds".
    static QString maintenanceKey(const QString &serial);
    // Running time after which maintenance is due.
    static constexpr qint64 MAINTENANCE_INTERVAL_S = 180000;
    static constexpr qint64 SPINDLE_SNOOZE_S = 600;
    QString calibrationInputPath() const { return m_calibrationInputPath; }
    QString calibrationResultPath() const { return m_calibrationResultPath; }
    // Shape checks of the two calibration files.
    static bool isValidCalibrationInput(const QJsonObject &object);
    static bool isValidCalibrationResult(const QJsonObject &object);

    // MachineCommandPort
    bool sendCommand(const QString &command, bool silent) override;
    bool hasCommandDispatcher() const override;
    void sendEmergencyStop() override;
    void clearCommandQueue() override;
    double currentWorkZ() const override;

    ConnectionManager *connectionManager() const { return m_connectionManager.get(); }
    CommandDispatcher *commandDispatcher() const { return m_commandDispatcher.get(); }
    // See CommandDispatcher::linesSent; 0 without a link.
    quint64 linesSent() const;
    StateMachineManager *stateMachine() const { return m_stateMachine.get(); }
    SafetyManager *safetyManager() const { return m_safetyManager.get(); }
    MotionController *motionController() const { return m_motionController.get(); }
    HardwareManager *hardwareManager() const { return m_hardwareManager.get(); }
    AdvancedProcessingManager *advancedProcessing() const { return m_advancedProcessing.get(); }
    FileSystemNetworkManager *fileSystemManager() const { return m_fileSystemManager.get(); }
    DeviceDiscoveryService *discoveryService() const { return m_discoveryService.get(); }
    std::shared_ptr<DeviceDiscoveryService> sharedDiscoveryService() const
    {
        return m_discoveryService;
    }
    UsbPresenceService *usbPresence() const { return m_usbPresence.get(); }
    static QString localConfigPath();

signals:
    void connected();
    void disconnected();
    void errorOccurred(QString error);
    void sigStatusDataReceived(CNCStatus data);
    void initSequenceProgress(QString message, int progressVal);
    void initSequenceFinished(bool success, QString errorMsg = QString());
    void visionCalibrationFilesReady(bool success, QString error);
    void sigMaintenanceReminder(qulonglong sessionId);
    void sigMaintenanceReminderCancelled();
    void sigSpindleWarning();
    void sigAppendMdiLog(QString msg, MdiLogType type);
    void sigUpdateUI(ConnectionType connType, int modelCode);
    void sigModelInfo(QStringList modelList);
    void sigSpecialToolAction(int tool, bool installing);
    void sigSpecialToolConfirmation(int tool);
    void sigWpPairingSuccess();
    void sigAlarmInfo(QString alarmMessage);
    void sigQueryInfo(QString queryDataMessage);
    void sigDiagnosePacketReceived(QByteArray data);
    void sig3DProbeDoneATC();
    void sigTransferFinished(TransState transState, QString message, bool isUpload);
    void sigTransferProgress(int current, int total, int percent);
    void sigUploadCompressionProgress(int percent);
    void sigUploadChecksumStarting();
    void sigUploadTransferStarting();
    void sigCompressFileFinished(int totalFileBlocks);
    void sigConnectionState(ConnectionState state);
    void sigResponseGCodes(std::string response);
    void sigResponseGCodesMkdir(bool success, std::string response);
    void sigResponseGCodesReNameInfo(bool success, std::string response);
    void sigResponseGCodesUpLoadFileInfo(std::string response);
    void sigResponseGCodesDeleteFile(bool success, std::string response);

private slots:
    void onConnected();
    void onDisconnected();
    void onConnectionError(QString error);
    void processIOOperations();
    void onConfigDownloadFinished(TransState transState, QString msg, bool isUpload);
    void onMachineStatusUpdated(CNCStatus status);
    void onInitialStatusTimeout();

private:
    void setupManagerCallbacks();
    void setupConnections();
    void relayReply(const QByteArray &data);
    void startIoLoop();
    void stopIoLoop();
    // A console file operation waits for its answer.
    bool fileOperationPending() const;
    void resetSessionState();
    void startInitSequence();
    void scheduleInitStep(int delayMs, void (MachineController::*step)());
    void syncTime();
    void askTime();
    void askModel();
    void askVersion();
    void askSerial();
    void askRunningTime();
    void askFtype();
    void completeInitSequence();
    void progress(const QString &message, int value);
    void failInit(const QString &error);
    int modelCode() const;
    void startCalibrationDownload();
    void downloadCalibrationResult();
    void resetCalibrationDownload();
    void finishCalibrationDownload(const QString &error);
    void reportCalibrationProgress(int percent);
    void onCalibrationTransferFinished(TransState transState, const QString &message);
    void startMaintenanceWatch();
    void onInitialStatusPacket(quint64 session, const QByteArray &data);
    void onMaintenanceInfo(quint64 session, const QByteArray &data);
    void onInitSequenceFinishedForMaintenance(bool success);
    void checkMaintenanceDue();
    void dropMaintenanceInfo();
    void onSpindleOverheated(qlonglong heartbeatTimeUs);

    std::unique_ptr<LinkClock> m_clock;
    std::shared_ptr<DeviceDiscoveryService> m_discoveryService;
    std::unique_ptr<ConnectionManager> m_connectionManager;
    std::unique_ptr<UsbPresenceService> m_usbPresence;
    std::unique_ptr<CommandDispatcher> m_commandDispatcher;
    std::unique_ptr<StateMachineManager> m_stateMachine;
    std::shared_ptr<SafetyManager> m_safetyManager;
    std::shared_ptr<MotionController> m_motionController;
    std::shared_ptr<HardwareManager> m_hardwareManager;
    std::shared_ptr<AdvancedProcessingManager> m_advancedProcessing;
    std::shared_ptr<FileSystemNetworkManager> m_fileSystemManager;

    quint64 m_sessionId = 0;
    bool m_initInProgress = false;
    QString m_initAlarmText;
    bool m_waitingInitialStatus = false;
    qint64 m_initialStatusRequestTime = 0;
    std::unique_ptr<LinkTimer> m_initialStatusTimer;
    std::unique_ptr<LinkTimer> m_ioTimer;
    std::atomic<bool> m_diagnoseMode{false};
    qint64 m_lastStatusPoll = 0;
    int m_statusPollMs = LinkSettings::StatusPollInterval.defaultValue;
    qint64 m_lastDiagnosePoll = 0;
    QMetaObject::Connection m_statusModelConnection;
    struct MaintenanceRecord
    {
        // 0 waiting for the first status, 1 the machine was idle, 2 no check.
        int state = 2;
        bool modelTracksRunTime = false;
        bool initSucceeded = false;
        bool reminderActive = false;
        QString serial;
        qint64 runningSeconds = -1;
    };
    MaintenanceRecord m_maintenance;
    QMetaObject::Connection m_statusConnection;
    QMetaObject::Connection m_infoConnection;
    bool m_spindleWarningShown = false;
    qint64 m_spindleSnoozeUntilNs = 0;
    int m_calibrationStage = 0;
    QString m_calibrationInputPath;
    QString m_calibrationResultPath;
    quint64 m_calibrationGeneration = 0;
};
