/*
 * Runs one machine session from opening the link to its end, on the timers of a single clock.
 * Opening starts a repeating tick that feeds received bytes to the receiver and sends status
 * polls. A first valid status starts the configuration download, whose end schedules a row of
 * short queries. Session id, waiting flag, in-progress flag and calibration stage are the shared
 * state that decides who a transfer signal or a delayed step belongs to. Closing and disconnecting
 * both reset that state, and cleanup takes the managers down in dependency order.
 */
#include "MachineController.h"

#include "HardwareManager.h"
#include "MotionController.h"
#include "SafetyManager.h"

#include "../AdvancedProcessingManager.h"
#include "../CNCStateManager.h"
#include "../CommandDispatcher.h"
#include "../ConfigManager.h"
#include "../FileSystemNetworkManager.h"
#include "../LinkClock.h"
#include "../internal/ConsoleArgument.h"
#include "../internal/StateMachineManager.h"
#include "../discovery/DeviceDiscoveryService.h"
#include "../discovery/UsbPresenceService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace {

// Lets the connection manager own "a" clock while the controller keeps using
// the same one for its own timers.
class BorrowedClock : public LinkClock
{
public:
    // Keeps only a reference, so the controller's clock has to outlive each object that was given
    // this wrapper.
    explicit BorrowedClock(LinkClock &clock)
        : target(clock)
    {
    }
    qint64 nowMs() const override { return target.nowMs(); }
    std::unique_ptr<LinkTimer> createTimer(bool singleShot,
                                           std::function<void()> onTimeout) override
    {
        return target.createTimer(singleShot, std::move(onTimeout));
    }
    void singleShot(int ms, QObject *context, std::function<void()> callback) override
    {
        target.singleShot(ms, context, std::move(callback));
    }

private:
    // The controller's m_clock is its first declared smart pointer and is therefore destroyed
    // after the managers that hold this reference.
    LinkClock &target;
};

// Picks the command set by model code: askSerial sends "sn-get" to these models and "M482.4" to
// the others, and askRunningTime sends "sys-time" to these alone. A negative code, as before the
// first status, gives false.
bool tracksRunTime(int code)
{
    return code == 2 || code == 3 || code == 5 || code == 6;
}

// Replies the initialisation sequence asks for stay out of the console.
bool isQuietReply(const QString &text)
{
    if (text.startsWith(QLatin1Char('#')))
        return true;
    // The match may sit anywhere in the text and ignores case, so "Model = X" is as quiet as
    // "model = X".
    for (const char *part : {"model =", "del =", "ftype =", "sys-time-data", "time", "STA param[4]"}) {
        if (text.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

MachineController::MachineController(QObject *parent, std::unique_ptr<LinkClock> clock)
    : ModuleBase(parent)
    , m_clock(clock ? std::move(clock) : LinkClock::system())
{
    // Queued signal connections can carry a custom type only once it is registered with the
    // meta-type system.
    qRegisterMetaType<CNCStatus>("CNCStatus");
    // Needs m_clock, which the initialiser list has already set. Called from the constructor, it
    // runs this class's version even if a derived class overrides it.
    initialize();
    m_initialStatusTimer = m_clock->createTimer(true, [this] { onInitialStatusTimeout(); });
    m_ioTimer = m_clock->createTimer(false, [this] { processIOOperations(); });
    // The slot takes only the success flag; Qt drops the trailing error text.
    connect(this, &MachineController::initSequenceFinished, this,
            &MachineController::onInitSequenceFinishedForMaintenance);
}

MachineController::~MachineController()
{
    // Harmless after an explicit cleanup, which leaves no connection manager and so makes the
    // second call return at once.
    cleanup();
}

QString MachineController::localConfigPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/')
           + QLatin1String(LOCAL_CONFIG_NAME);
}

// Builds the managers in dependency order: the dispatcher is given a raw pointer to the connection
// manager and the motion controller one to the safety manager, so each of those must exist first.
void MachineController::initialize()
{
    m_discoveryService = std::make_shared<DeviceDiscoveryService>();
    // A plain assignment would construct the new manager while a previous one still lives; the
    // reset ends the old one first.
    m_connectionManager.reset();
    m_connectionManager = std::make_unique<ConnectionManager>(std::make_unique<BorrowedClock>(*m_clock));
    m_usbPresence = std::make_unique<UsbPresenceService>();
    m_commandDispatcher = std::make_unique<CommandDispatcher>(m_connectionManager.get());
    m_stateMachine = std::make_unique<StateMachineManager>();
    m_safetyManager = std::make_shared<SafetyManager>();
    m_motionController = std::make_shared<MotionController>(this, m_safetyManager.get());
    m_hardwareManager = std::make_shared<HardwareManager>();
    m_advancedProcessing = std::make_shared<AdvancedProcessingManager>();
    m_fileSystemManager =
        std::make_shared<FileSystemNetworkManager>(std::make_unique<BorrowedClock>(*m_clock));
    // Both setup calls dereference the managers built above and so have to come last.
    setupManagerCallbacks();
    setupConnections();
    logInfo("MachineController initialized with all sub-managers");
}

void MachineController::setupManagerCallbacks()
{
    // Gives a module its way to send lines and to log. The executor returns nothing, so a module
    // doesn't learn from it that sendCommand refused a line. The motion controller is not in the
    // list below because it received the controller itself in its constructor.
    const auto install = [this](ModuleBase *module) {
        if (!module)
            return;
        module->setCommandExecutor(
            [this](const std::string &command) { sendCommand(QString::fromStdString(command), false); });
        module->setLogCallback([this](LogLevel level, const std::string &message) { log(level, message); });
    };
    install(m_connectionManager.get());
    install(m_commandDispatcher.get());
    install(m_hardwareManager.get());
    install(m_advancedProcessing.get());
    install(m_fileSystemManager.get());
    // The cancel of probing and levelling is a real-time character, not a line.
    m_advancedProcessing->setRealtimeSender([this](quint8 character) {
        // Sent past the executor, which handles whole lines. Without a link the character is
        // dropped, not kept for later.
        if (m_commandDispatcher && isConnected())
            m_commandDispatcher->sendRealtimeCommand(character);
    });
    m_hardwareManager->setRealtimeSender([this](quint8 character) {
        if (m_commandDispatcher && isConnected())
            m_commandDispatcher->sendRealtimeCommand(character);
    });
    logInfo("All manager callbacks setup completed");
}

void MachineController::setupConnections()
{
    ConnectionManager *link = m_connectionManager.get();
    connect(link, &ConnectionManager::connected, this, &MachineController::onConnected);
    connect(link, &ConnectionManager::disconnected, this, &MachineController::onDisconnected);
    connect(link, &ConnectionManager::errorOccurred, this, &MachineController::onConnectionError);
    // One progress signal serves three uses. During initialisation it drives the sequence's own
    // progress, during a calibration download outside it it is swallowed, and otherwise it is
    // passed on as an ordinary transfer.
    connect(link, &ConnectionManager::sigTransferProgress, this,
            [this](int current, int total, int percent) {
                if (m_initInProgress)
                    reportCalibrationProgress(percent);
                else if (m_calibrationStage == 0)
                    emit sigTransferProgress(current, total, percent);
            });
    connect(link, &ConnectionManager::sigUploadCompressionProgress, this,
            &MachineController::sigUploadCompressionProgress);
    connect(link, &ConnectionManager::sigUploadChecksumStarting, this,
            &MachineController::sigUploadChecksumStarting);
    connect(link, &ConnectionManager::sigUploadTransferStarting, this,
            &MachineController::sigUploadTransferStarting);
    // Hides the session's own downloads, so listeners hear only about transfers started elsewhere.
    connect(link, &ConnectionManager::sigTransferFinished, this,
            [this](TransState state, const QString &message, bool isUpload) {
                if (!m_initInProgress && m_calibrationStage == 0)
                    emit sigTransferFinished(state, message, isUpload);
            });
    connect(link, &ConnectionManager::sigCompressFileFinished, this,
            &MachineController::sigCompressFileFinished);
    connect(link, &ConnectionManager::sigMdiLog, this, &MachineController::sigAppendMdiLog);
    // Must stay connected after the filter above, because Qt calls slots in connection order. This
    // slot can clear m_initInProgress through failInit; if it ran first, the filter would see the
    // cleared flag and announce a failed configuration download as an ordinary transfer.
    connect(link, &ConnectionManager::sigTransferFinished, this,
            &MachineController::onConfigDownloadFinished);
    connect(link, &ConnectionManager::sigConnectionState, this,
            &MachineController::sigConnectionState);

    CNCStateManager &status = CNCStateManager::instance();
    m_statusModelConnection = connect(&status, &CNCStateManager::sigStatusUpdated, this,
                                      &MachineController::onMachineStatusUpdated);
    connect(&status, &CNCStateManager::sigSpecialToolAction, this,
            &MachineController::sigSpecialToolAction);
    connect(&status, &CNCStateManager::sigSpecialToolConfirmation, this,
            &MachineController::sigSpecialToolConfirmation);
    connect(&status, &CNCStateManager::sigModelInfo, this, &MachineController::sigModelInfo);
    // Every move the program checks is held to the travel the machine itself reports.
    connect(&status, &CNCStateManager::sigConfigLoaded, this, [this] {
        // Counterpart of awaitReportedTravel in startInitSequence. A configuration loaded without
        // a link does not set the travel.
        if (m_safetyManager && isConnected())
            m_safetyManager->setReportedTravel(CNCStateManager::instance().machineStatus().geometry);
    });
    connect(&status, &CNCStateManager::sendMachineType, this, [this](int code) {
        emit sigUpdateUI(m_connectionManager ? m_connectionManager->connectionType()
                                             : ConnectionType::Usb,
                         code);
    });
    connect(&status, &CNCStateManager::sigWpPairingSuccess, this,
            &MachineController::sigWpPairingSuccess);
    // Queued, so the handler runs from the event loop after the emitting code has returned, not in
    // the middle of it.
    connect(&status, &CNCStateManager::sigSpindleOverheated, this,
            &MachineController::onSpindleOverheated, Qt::QueuedConnection);

    StateMachineManager *receiver = m_stateMachine.get();
    connect(receiver, &StateMachineManager::sigAlarmInfo, this, &MachineController::sigAlarmInfo);
    connect(receiver, &StateMachineManager::sigSuppressAutoReconnect, link,
            &ConnectionManager::suppressAutoReconnect);
    connect(receiver, &StateMachineManager::sigQueryInfo, this, &MachineController::sigQueryInfo);
    connect(receiver, &StateMachineManager::diagnosePacketReceived, this,
            &MachineController::sigDiagnosePacketReceived);
    FileSystemNetworkManager *files = m_fileSystemManager.get();
    connect(receiver, &StateMachineManager::loadInfoReceived, files,
            &FileSystemNetworkManager::onLoadInfo);
    connect(receiver, &StateMachineManager::loadFinished, files,
            &FileSystemNetworkManager::onLoadFinish);
    connect(receiver, &StateMachineManager::loadError, files,
            &FileSystemNetworkManager::onLoadError);
    // The file manager is connected before the console relay below and so sees each reply first.
    connect(receiver, &StateMachineManager::normalInfoReceived, files,
            &FileSystemNetworkManager::onNormalInfoReceived);
    connect(files, &FileSystemNetworkManager::sigResponseGCodes, this,
            &MachineController::sigResponseGCodes);
    connect(files, &FileSystemNetworkManager::sigResponseGCodesMkdir, this,
            &MachineController::sigResponseGCodesMkdir);
    connect(files, &FileSystemNetworkManager::sigResponseGCodesDeleteFile, this,
            &MachineController::sigResponseGCodesDeleteFile);
    connect(files, &FileSystemNetworkManager::sigResponseGCodesReNameInfo, this,
            &MachineController::sigResponseGCodesReNameInfo);
    connect(files, &FileSystemNetworkManager::sigResponseGCodesUpLoadFileInfo, this,
            &MachineController::sigResponseGCodesUpLoadFileInfo);
    connect(receiver, &StateMachineManager::normalInfoReceived, this,
            [this](const QByteArray &data) {
                // The mark is looked for in the raw bytes, case included; the reply still goes on
                // to the console afterwards.
                if (data.contains("Done ATC"))
                    emit sig3DProbeDoneATC();
                relayReply(data);
            });
    // A hardware emergency stop also holds every move until it is cleared.
    connect(m_hardwareManager.get(), &HardwareManager::emergencyStopTriggered, this, [this] {
        if (m_safetyManager)
            m_safetyManager->triggerEmergencyStop();
    });
    // The way back of the pair: the stop travels from hardware to safety manager, its end from
    // motion controller to hardware manager. Without this the hardware manager would keep its stop
    // after the motion side had ended it.
    connect(m_motionController.get(), &MotionController::emergencyStopEnded, this, [this] {
        if (m_hardwareManager)
            m_hardwareManager->clearEmergencyStop();
    });
    connect(m_commandDispatcher.get(), &CommandDispatcher::commandExecuted, this,
            [this](const QString &command) {
                emit sigAppendMdiLog(consoleEcho(command), static_cast<MdiLogType>(0));
            });
    connect(m_commandDispatcher.get(), &CommandDispatcher::commandFailed, this,
            [this](const QString &command, const QString &error) {
                emit sigAppendMdiLog(command + QStringLiteral(" send error: ") + error,
                                     MdiLogType::Error);
            });
    // The controller listens to its own signal, so onConnectionError needs no console line of its
    // own.
    connect(this, &MachineController::errorOccurred, this, [this](const QString &error) {
        emit sigAppendMdiLog(tr("Connection Failed: ") + error, MdiLogType::Error);
    });
    logInfo("Manager signal connections established");
}

QString MachineController::consoleEcho(const QString &command)
{
    // A real-time command is one byte, mostly a control character no font draws.
    if (command.size() == 1 && (command.at(0).unicode() < 0x20 || command.at(0).unicode() >= 0x7f)) {
        // Example: byte 0x0a becomes "a", is padded to "0a", raised to "0A" and shown as "0x0A";
        // the prefix is outside toUpper and keeps its small x. A single printable character such
        // as "?" does not get here and is echoed as it is.
        const ushort byte = command.at(0).unicode();
        const QString name = byte == CommandDispatcher::EMERGENCY_STOP
                                 ? tr("Cancel (Ctrl+X)")
                                 : QStringLiteral("0x")
                                       + QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        return tr("Real-time command: %1").arg(name);
    }
    return consoleReply(command);
}

QString MachineController::consoleReply(const QString &line)
{
    // Names in the console's arguments carry a blank, "?", "*", "!" and "~" as the bytes 1 to
    // 5, and the machine echoes them so: shown as what they stand for, not as boxes.
    return QString::fromStdString(
        Machine::Internal::unescapeConsoleArgument(line.toStdString()));
}

void MachineController::relayReply(const QByteArray &data)
{
    const QString text = consoleReply(QString::fromUtf8(data));
    if (isQuietReply(text))
        return;
    // Only picks the log type. A reply such as "ALARM: limit" counts as an error wherever the word
    // stands and in whatever case.
    const bool bad = text.contains(QLatin1String("error"), Qt::CaseInsensitive)
                     || text.contains(QLatin1String("alarm"), Qt::CaseInsensitive);
    emit sigAppendMdiLog(text, bad ? MdiLogType::Error : MdiLogType::Information);
}

// Stops whatever could call back first, then closes the link, then destroys the managers, users
// before the objects they point to.
void MachineController::cleanup()
{
    // The connection manager doubles as the mark of a live controller; the timers and managers
    // below are used without further checks.
    if (!m_connectionManager)
        return;
    m_usbPresence.reset();
    m_initialStatusTimer->stop();
    m_waitingInitialStatus = false;
    m_initInProgress = false;
    resetCalibrationDownload();
    // The state manager is a singleton that outlives this object, so its signals are cut before
    // the managers their handlers use go away.
    disconnect(&CNCStateManager::instance(), nullptr, this, nullptr);
    disconnect(m_stateMachine.get(), nullptr, this, nullptr);
    // This connection runs between two managers and is not covered by the line above, which only
    // cuts those ending at the controller.
    disconnect(m_stateMachine.get(), nullptr, m_fileSystemManager.get(), nullptr);
    stopIoLoop();
    // The link's signals are still connected, so a handler that runs during the close must still
    // find the dispatcher, the receiver and the modules. That is why the resets follow.
    m_connectionManager->close(true);
    m_commandDispatcher->clearQueue();
    // Goes before the safety manager, to which it was given a raw pointer.
    m_motionController.reset();
    m_safetyManager.reset();
    m_stateMachine.reset();
    m_hardwareManager.reset();
    // Goes before the connection manager for the same reason.
    m_commandDispatcher.reset();
    m_connectionManager.reset();
    m_advancedProcessing.reset();
    m_fileSystemManager.reset();
    m_discoveryService.reset();
    logInfo("MachineController cleaned up");
}

// Returns true once the link is open, whatever becomes of the initialisation; that result comes
// later through initSequenceFinished. Needs an initialised controller, as the connection manager
// is used unchecked.
bool MachineController::open(ConnectionType type, const QString &address)
{
    if (m_connectionManager->isConnected()) {
        logWarning("Already connected, closing existing connection");
        close(true);
    }
    if (!m_connectionManager->openConnection(type, address.toUtf8()))
        return false;
    const int poll = ConfigManager::instance().valueAs(LinkSettings::StatusPollInterval);
    // Zero or a negative setting falls back to the default, since the poll test in
    // processIOOperations would otherwise hold on every tick.
    m_statusPollMs = poll > 0 ? poll : LinkSettings::StatusPollInterval.defaultValue;
    // Has to run before the sequence starts: the answer to its first status query is read by this
    // loop.
    startIoLoop();
    logInfo("Connection opened successfully");
    startInitSequence();
    return true;
}

// Clears the session flags before closing the link. If onDisconnected runs during the close, it
// then finds no sequence in progress and does not report a deliberate close as a failed
// initialisation.
void MachineController::close(bool manual)
{
    resetSessionState();
    m_initialStatusTimer->stop();
    m_waitingInitialStatus = false;
    m_initInProgress = false;
    resetCalibrationDownload();
    stopIoLoop();
    m_connectionManager->close(manual);
    logInfo("Machine controller closed");
}

bool MachineController::isConnected() const
{
    return m_connectionManager && m_connectionManager->isConnected();
}

// True means the line was handed to the dispatcher, not that the machine accepted it. An empty
// line is refused.
bool MachineController::sendCommand(const QString &command, bool silent)
{
    if (!isConnected()) {
        writeLogLine(LogLevel::Warning, "Not connected to machine");
        return false;
    }
    if (command.isEmpty() || !m_commandDispatcher)
        return false;
    m_commandDispatcher->executeCommand(command, silent);
    return true;
}

quint64 MachineController::linesSent() const
{
    return m_commandDispatcher ? m_commandDispatcher->linesSent() : 0;
}

bool MachineController::hasCommandDispatcher() const
{
    return m_commandDispatcher != nullptr;
}

void MachineController::sendEmergencyStop()
{
    if (m_commandDispatcher)
        m_commandDispatcher->emergencyStop();
}

void MachineController::clearCommandQueue()
{
    if (m_commandDispatcher)
        m_commandDispatcher->clearQueue();
}

double MachineController::currentWorkZ() const
{
    // Works on one copy of the status, so model code and position belong together. A negative
    // model code means no usable status yet. Callers have to test the result with std::isnan,
    // because comparing NaN with == or < gives false.
    const CNCStatus status = CNCStateManager::instance().machineStatus();
    if (!isConnected() || status.info.modelCode < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return status.workPos.z;
}

void MachineController::confirmToolChange()
{
    sendCommand(QStringLiteral("M490.2"), false);
    logInfo("Tool change confirmed by user.");
}

void MachineController::setDiagnoseMode(bool enabled)
{
    // Takes effect at the next I/O tick. The session resets leave it alone, so the mode carries
    // over into the next connection.
    m_diagnoseMode = enabled;
    logInfo(enabled ? "Diagnose mode ENABLED" : "Diagnose mode DISABLED");
}

void MachineController::resetSessionState()
{
    // Invalidates the delayed steps that captured the earlier id. Both close and onDisconnected
    // come through here, so one session's end may raise it twice; only a difference matters, not
    // its size.
    ++m_sessionId;
    disconnect(m_statusConnection);
    disconnect(m_infoConnection);
    // Read before the record is replaced and signalled afterwards, so a listener is called when
    // the reset is already complete.
    const bool reminderWasActive = m_maintenance.reminderActive;
    m_maintenance = MaintenanceRecord();
    if (reminderWasActive)
        emit sigMaintenanceReminderCancelled();
}

void MachineController::onConnected()
{
    logInfo("Machine connected");
    emit connected();
    emit sigAppendMdiLog(tr("Connected to machine!"), MdiLogType::Information);
}

void MachineController::onConnectionError(QString error)
{
    logError("Connection error: " + error.toStdString());
    emit errorOccurred(error);
}

void MachineController::onDisconnected()
{
    resetSessionState();
    // Taken before the flags are cleared, because it decides whether the sequence must still be
    // ended for its listeners. That signal goes out ahead of disconnected, with the session state
    // already reset.
    const bool wasInitializing = m_initInProgress || m_waitingInitialStatus;
    m_initInProgress = false;
    m_waitingInitialStatus = false;
    m_spindleWarningShown = false;
    m_spindleSnoozeUntilNs = 0;
    resetCalibrationDownload();
    m_initialStatusTimer->stop();
    logInfo("Machine disconnected");
    if (wasInitializing)
        emit initSequenceFinished(false, tr("Disconnected during initialization."));
    emit disconnected();
}

// I/O loop

void MachineController::startIoLoop()
{
    // Comes before the timer, so no tick can deliver received bytes ahead of it.
    startMaintenanceWatch();
    m_ioTimer->start(IO_PERIOD_MS);
    logInfo("I/O loop started");
}

void MachineController::stopIoLoop()
{
    if (m_ioTimer)
        m_ioTimer->stop();
    logInfo("I/O loop stopped");
}

bool MachineController::canPoll() const
{
    // The order matters: isConnected and the second test establish that the two managers exist
    // before they are dereferenced.
    return isConnected() && m_commandDispatcher && !m_commandDispatcher->isWaitingForResponse()
           && !m_connectionManager->isTransferHoldingStream() && !fileOperationPending();
}

bool MachineController::fileOperationPending() const
{
    return m_fileSystemManager && m_fileSystemManager->isOperationPending();
}

void MachineController::processIOOperations()
{
    try {
        // While a transfer holds the stream, this tick neither reads nor polls, which leaves the
        // incoming bytes to the transfer.
        if (!m_connectionManager || m_connectionManager->isTransferHoldingStream())
            return;
        // The same holds while the dispatcher waits for a response: feeding the receiver here
        // could take the bytes of that answer.
        if (!m_commandDispatcher || m_commandDispatcher->isWaitingForResponse())
            return;
        // The timer goes on after a lost link, as onDisconnected does not stop it; such ticks end
        // here.
        if (!m_connectionManager->isConnected())
            return;
        // The manager's feed drops a frame cut short by an earlier link and
        // counts the received bytes as the peer's activity; polls never do.
        m_connectionManager->feedReceiver(*m_stateMachine);
        const qint64 now = m_clock->nowMs();
        // The answer of a console file operation must not be cut into by
        // polls. Only the machine's bytes count as its activity, so a machine
        // that never answers still times out.
        if (fileOperationPending()) {
            // Moving both marks along makes the next polls wait a full interval after the
            // operation, instead of both falling due the moment it ends.
            m_lastStatusPoll = now;
            m_lastDiagnosePoll = now;
            return;
        }
        // Half a tick of tolerance keeps the interval. With 500 ms and a 10 ms tick the limit is
        // 495, so the tick at 490 waits and the one at 500 polls; a plain "> 500" would slip to
        // 510. canPoll is asked again because handlers run by the feed above may have started a
        // command or transfer.
        if (now - m_lastStatusPoll > m_statusPollMs - IO_PERIOD_MS / 2 && canPoll()) {
            m_lastStatusPoll = now;
            m_commandDispatcher->sendRealtimeCommand(CommandDispatcher::STATUS_QUERY, true);
        }
        // Same tolerance, 700 - 5 = 695 ms. It tests canPoll anew, after the status query may have
        // gone out.
        if (m_diagnoseMode && now - m_lastDiagnosePoll > DIAGNOSE_POLL_MS - IO_PERIOD_MS / 2
            && canPoll()) {
            m_lastDiagnosePoll = now;
            m_commandDispatcher->executeCommandBytes(QByteArrayLiteral("diagnose\n"), true);
        }
    } catch (const std::exception &e) {
        // Qt does not support exceptions leaving an event handler. The tick is given up and the
        // timer carries on with the next one.
        logError(std::string("Exception in processIOOperations: ") + e.what());
    }
}

// Initialisation sequence

void MachineController::progress(const QString &message, int value)
{
    emit initSequenceProgress(message, value);
}

// The flag falls before the signal, so a listener may call retryInitialization directly and is not
// turned away as already initialising.
void MachineController::failInit(const QString &error)
{
    m_initInProgress = false;
    emit initSequenceFinished(false, error);
}

int MachineController::modelCode() const
{
    return CNCStateManager::instance().machineStatus().info.modelCode;
}

void MachineController::retryInitialization()
{
    if (!isConnected()) {
        emit initSequenceFinished(false, tr("Cannot retry: Not connected."));
        return;
    }
    startInitSequence();
}

void MachineController::startInitSequence()
{
    // A second start during a running sequence is ignored without a signal; the running one will
    // report its own end.
    if (m_initInProgress || m_waitingInitialStatus || m_calibrationStage != 0)
        return;
    if (!isConnected() || !m_commandDispatcher) {
        emit initSequenceFinished(false, tr("Cannot initialize: Not connected."));
        return;
    }
    resetCalibrationDownload();
    m_initAlarmText.clear();
    // Set before the query goes out, since onMachineStatusUpdated ignores a status for this
    // purpose while the flag is down.
    m_waitingInitialStatus = true;
    CNCStateManager::instance().resetStatus();
    // The configuration of this session tells the travel; moves wait for it.
    if (m_safetyManager)
        m_safetyManager->awaitReportedTravel();
    // Read after the reset, this is the lower limit for acceptable update times:
    // onMachineStatusUpdated passes over anything older.
    m_initialStatusRequestTime = CNCStateManager::instance().machineStatus().updateTime;
    m_initialStatusTimer->start(INITIAL_STATUS_TIMEOUT_MS);
    logInfo("Machine connected, requesting initial status before configuration download...");
    progress(tr("Querying machine status..."), 0);
    // Sent at once, without waiting for the poll interval. The regular polls continue meanwhile,
    // so a single lost answer does not fail the sequence; the timeout does.
    m_commandDispatcher->sendRealtimeCommand(CommandDispatcher::STATUS_QUERY, true);
}

void MachineController::onMachineStatusUpdated(CNCStatus status)
{
    // Each status is passed on, whether or not the sequence is waiting for one.
    emit sigStatusDataReceived(status);
    if (!m_waitingInitialStatus || status.updateTime < m_initialStatusRequestTime
        || status.info.modelCode < 0)
        return;
    m_initialStatusTimer->stop();
    // Lowered here so that the statuses that keep arriving from the polls do not start the
    // download again.
    m_waitingInitialStatus = false;
    const int code = status.info.modelCode;
    m_maintenance.modelTracksRunTime = tracksRunTime(code);
    logInfo("Initial machine status received; starting configuration download.");
    // Raised before the download starts, because the transfer handlers use it to recognise the
    // file as the session's own.
    m_initInProgress = true;
    resetCalibrationDownload();
    // The transfer writes only into existing folders; on a first run the
    // application data folder may not exist yet.
    const QString local = localConfigPath();
    QDir().mkpath(QFileInfo(local).absolutePath());
    if (!m_connectionManager->downloadFile(QString::fromLatin1(REMOTE_CONFIG_PATH), local))
        failInit(tr("Failed to start config download."));
}

void MachineController::onInitialStatusTimeout()
{
    // Nothing to report if the status arrived or the session ended before this ran.
    if (!m_waitingInitialStatus)
        return;
    m_waitingInitialStatus = false;
    const QString text = tr("Timed out while waiting for machine status.");
    logError(text.toStdString());
    emit sigAppendMdiLog(text, MdiLogType::Error);
    emit initSequenceFinished(false, text);
}

void MachineController::onConfigDownloadFinished(TransState transState, QString msg,
                                                 bool isUpload)
{
    if (isUpload)
        return;
    // Must precede the m_initInProgress test. During initialisation of models with calibration
    // files both conditions hold, and the end of a calibration file would otherwise be handled as
    // the configuration.
    if (m_calibrationStage != 0) {
        onCalibrationTransferFinished(transState, msg);
        return;
    }
    if (!m_initInProgress)
        return;
    const int state = static_cast<int>(transState);
    if (state == DOWNLOAD_ALARM) {
        resetCalibrationDownload();
        // Stored before failInit emits, so that a listener reading initAlarmText gets the text.
        // The error passed along is a fixed, untranslated key that can be compared.
        m_initAlarmText = msg;
        failInit(QStringLiteral("RECV_MACHINE_Transferring"));
        return;
    }
    if (state > 1) {
        failInit(msg);
        return;
    }
    progress(tr("Parsing configuration..."), 0);
    if (!CNCStateManager::instance().loadConfigFile(localConfigPath())) {
        const QString text = tr("Failed to parse config file.");
        failInit(text);
        emit sigAppendMdiLog(text, MdiLogType::Error);
        return;
    }
    progress(tr("Synchronize version and time..."), 40);
    // All delays count from this moment, not from one another. The time is set at 500 ms and asked
    // for at 550; the last query goes at 1000 ms and completion follows some 50 ms later.
    scheduleInitStep(500, &MachineController::syncTime);
    scheduleInitStep(550, &MachineController::askTime);
    scheduleInitStep(600, &MachineController::askModel);
    scheduleInitStep(700, &MachineController::askVersion);
    scheduleInitStep(900, &MachineController::askSerial);
    scheduleInitStep(950, &MachineController::askRunningTime);
    scheduleInitStep(1000, &MachineController::askFtype);
}

void MachineController::scheduleInitStep(int delayMs, void (MachineController::*step)())
{
    // Copied when the step is planned. If it was 4 and the link closes before the delay is over,
    // the step finds a higher number and sends nothing, even if a new session is already
    // initialising.
    const quint64 session = m_sessionId;
    m_clock->singleShot(delayMs, this, [this, session, step] {
        // A step of an earlier session, or of a sequence that ended, sends nothing.
        if (session == m_sessionId && m_initInProgress)
            (this->*step)();
    });
}

void MachineController::syncTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The console gets local wall time as seconds, with no zone. At UTC+2, 1700000000 becomes
    // 1700000000 + 7200 = 1700007200. Both parts come from one reading, so the offset fits that
    // instant even around a daylight-saving change.
    const qint64 local = now.toSecsSinceEpoch() + now.offsetFromUtc();
    sendCommand(QStringLiteral("time ") + QString::number(local), true);
    progress(tr("Sync time..."), 50);
}

void MachineController::askTime()
{
    sendCommand(QStringLiteral("time"), true);
}

void MachineController::askModel()
{
    sendCommand(QStringLiteral("model"), true);
    progress(tr("Get model..."), 60);
}

void MachineController::askVersion()
{
    sendCommand(QStringLiteral("version"), true);
    progress(tr("Get version..."), 70);
}

void MachineController::askSerial()
{
    sendCommand(tracksRunTime(modelCode()) ? QStringLiteral("sn-get") : QStringLiteral("M482.4"),
                true);
    progress(tr("Ready"), 80);
}

void MachineController::askRunningTime()
{
    // For other models the step ends without a progress report, and the bar stays at 80 until
    // askFtype moves it to 90.
    if (!tracksRunTime(modelCode()))
        return;
    sendCommand(QStringLiteral("sys-time"), true);
    progress(tr("Ready"), 90);
}

void MachineController::askFtype()
{
    sendCommand(QStringLiteral("ftype"), true);
    // Sending may bring the link down and end the sequence through the disconnect handler; no
    // progress may follow the failure then.
    if (!m_initInProgress)
        return;
    progress(tr("Ready"), 90);
    scheduleInitStep(50, &MachineController::completeInitSequence);
}

void MachineController::completeInitSequence()
{
    const int code = modelCode();
    // m_initInProgress stays up on this path, which sends the transfer's progress to
    // reportCalibrationProgress and keeps isInitializing true until the files are done.
    if (code == 5 || code == 6) {
        // The download ends the sequence when it finishes.
        startCalibrationDownload();
        return;
    }
    // Cleared ahead of both signals, so listeners already find isInitializing false when success
    // is announced.
    m_initInProgress = false;
    progress(tr("Ready"), 100);
    emit initSequenceFinished(true, QString());
}
