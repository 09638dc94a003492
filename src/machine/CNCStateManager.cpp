/*
 * Holds the latest machine status behind one mutex and turns changes to it into Qt signals. A new
 * status replaces the stored one under the lock, and the differences are collected in a record
 * that is emitted after the lock is released. A periodic timer compares the status with remembered
 * values to signal finished tool changes, playback start and end, and spindle speed changes, and
 * it resets the status when stored values are out of range. Getters return copies, so callers on
 * other threads hold no references into the model.
 */
#include "CNCStateManager.h"

#include <QTimer>

#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr char kInitialStateText[] = "Unknown";
constexpr char kAlarmMessage[] = "Machine alarm triggered";
constexpr char kToolChangedFrom[] = "Tool changed from ";
constexpr char kToolChangedTo[] = " to ";
constexpr char kInvalidStatusMessage[] = "Invalid status detected, resetting state monitor";

// Plausible ranges; values outside mean the record was built from garbage.
constexpr double kPositionLimit = 10000.0;
constexpr double kMaxSpindleSpeed = 30000.0;
constexpr double kMaxFeedRate = 100000.0;
// Spindle speed changes up to this much are noise, not a new set point.
constexpr double kSpindleSpeedTolerance = 1.0;

// A value that is not a number is not outside.
bool outside(double value, double low, double high)
{
    return value < low || value > high;
}

bool isImplausible(const CNCStatus &status)
{
    const CNCStatus::AxisPosition &pos = status.machinePos;
    // The limits themselves pass: a machine x of 10000.0 is accepted, while 10000.1 or a spindle
    // speed of -1 makes the record implausible. The work position and the A axis are not examined.
    return outside(pos.x, -kPositionLimit, kPositionLimit) ||
           outside(pos.y, -kPositionLimit, kPositionLimit) ||
           outside(pos.z, -kPositionLimit, kPositionLimit) ||
           outside(status.spindle.speed, 0.0, kMaxSpindleSpeed) ||
           outside(status.feed.feedRate, 0.0, kMaxFeedRate);
}

} // namespace

CNCStateManager &CNCStateManager::instance()
{
    // Deliberately never destroyed: the I/O thread may still report while the
    // program exits, and the update timer must not outlive the event loop.
    static CNCStateManager *const manager = new CNCStateManager();
    return *manager;
}

CNCStateManager::CNCStateManager() : m_updateTimer(new QTimer(this))
{
    // Commits happen on the I/O thread; these travel to the GUI thread queued.
    qRegisterMetaType<CNCStatus>("CNCStatus");
    qRegisterMetaType<CNCState>("CNCState");
    qRegisterMetaType<SpindleState>("SpindleState");
    qRegisterMetaType<LaserState>("LaserState");
    qRegisterMetaType<ToolInfo>("ToolInfo");
    qRegisterMetaType<FeedState>("FeedState");
    qRegisterMetaType<std::string>("std::string");

    m_status.stateText = kInitialStateText;
    m_status.updateTime = steadyClockNs();

    m_updateTimer->setInterval(STATUS_UPDATE_INTERVAL_MS);
    connect(m_updateTimer, &QTimer::timeout, this, &CNCStateManager::onUpdateTimeout);
    // The timer belongs to the thread that constructs the manager, so the first call of instance()
    // has to come from a thread that runs an event loop, or the timeouts don't arrive.
    m_updateTimer->start();
}

qint64 CNCStateManager::steadyClockNs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

CNCStatus CNCStateManager::machineStatus() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

double CNCStateManager::reportScale() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return positionScale;
}

CNCStatus::MachineInfo CNCStateManager::machineInfo() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_status.info;
}

QByteArray CNCStateManager::stateText() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_status.stateText;
}

std::vector<CNCStatus> CNCStateManager::statusHistorySnapshot() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return {statusHistory.begin(), statusHistory.end()};
}

QByteArray CNCStateManager::jobFilePath() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobFilePath;
}

void CNCStateManager::setJobFilePath(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_jobFilePath = path;
}

QString CNCStateManager::ftype() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_ftype;
}

QString CNCStateManager::machineSerialNumber() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_serialNumber;
}

QStringList CNCStateManager::sysTimeList() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_sysTimeList;
}

QString CNCStateManager::macAddress() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_macAddress;
}

void CNCStateManager::setLogCallback(LogCallback callback)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_logCallback = std::move(callback);
}

void CNCStateManager::logMessage(int level, const QByteArray &message)
{
    LogCallback sink;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        sink = m_logCallback;
    }
    // Called outside the lock so that a sink may read the model.
    if (sink)
        sink(level, message);
}

// Expects the caller to hold m_mutex and emits nothing itself. The returned record has to go to
// emitCommitSignals() after unlocking.
CNCStateManager::CommitSignals CNCStateManager::commitStatusLocked(CNCStatus status)
{
    // Archives the outgoing status, so the history ends with the one before the current. Beyond
    // the limit the oldest entry is dropped.
    statusHistory.push_back(m_status);
    if (statusHistory.size() > static_cast<std::size_t>(STATUS_HISTORY_LIMIT))
        statusHistory.pop_front();

    CommitSignals commit;
    commit.oldState = m_status.state;
    const QByteArray oldModelName = m_status.info.modelName;

    m_status = std::move(status);

    commit.newState = m_status.state;
    commit.stateChanged = commit.oldState != commit.newState;
    // Repeated reports of one state leave this alone: after Home, Alarm, Alarm the previous state
    // is still Home.
    if (commit.stateChanged)
        m_previousState = commit.oldState;
    commit.modelChanged = m_status.info.modelName != oldModelName;
    commit.status = m_status;
    return commit;
}

// Must run without m_mutex: a directly connected slot may call a getter such as machineStatus(),
// and locking a std::mutex twice on one thread is undefined behaviour, usually a deadlock.
void CNCStateManager::emitCommitSignals(const CommitSignals &commit)
{
    if (commit.stateChanged) {
        emit sigStateChanged(commit.oldState, commit.newState);
        if (commit.newState == CNCState::Alarm)
            emit alarmTriggered(std::string(kAlarmMessage));
        else if (commit.newState == CNCState::Home)
            emit machineHomed();
    }
    if (commit.modelChanged)
        emit sendMachineType(commit.status.info.modelCode);
    emit sigStatusUpdated(commit.status);
    const CNCStatus::AxisPosition &pos = commit.status.workPos;
    emit positionChanged(pos.x, pos.y, pos.z, pos.a);
}

CNCStateManager::CommitSignals CNCStateManager::resetStatusLocked()
{
    CNCStatus fresh;
    fresh.updateTime = steadyClockNs();
    m_jobFilePath.clear();
    // The file type and serial number are the connected machine's: the next one must not
    // inherit them.
    m_ftype.clear();
    m_serialNumber.clear();
    // The commit archives the old status and records its state as the previous one, so both are
    // wiped after it, not before. The old state survives in the returned record, which lets
    // listeners still see the transition.
    CommitSignals commit = commitStatusLocked(std::move(fresh));
    statusHistory.clear();
    m_previousState = CNCState::Unknown;
    return commit;
}

void CNCStateManager::resetStatus()
{
    CommitSignals commit;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        commit = resetStatusLocked();
    }
    emitCommitSignals(commit);
}

// Takes the lock through logMessage(), so callers must have released it.
void CNCStateManager::announceToolChange(int oldTool, int newTool)
{
    if (oldTool == newTool)
        return;
    emit toolChanged(oldTool, newTool);
    logMessage(LogDebug, kToolChangedFrom + QByteArray::number(oldTool) + kToolChangedTo +
                             QByteArray::number(newTool));
}

void CNCStateManager::onUpdateTimeout()
{
    // Everything is read and changed in one locked step, so a report committed
    // on the I/O thread meanwhile is never half seen nor undone by the reset.
    bool toolReached = false;
    int reachedTool = SpecialTool::Empty;
    bool playing = false;
    int playLine = 0;
    int playTotalLines = 0;
    SpindleState spindle;
    bool implausible = false;
    CommitSignals reset;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ToolInfo &tool = m_status.tool;
        // Succeeds once per change: with target 3 and tool 3 the target is emptied here, so the
        // next tick finds nothing to announce.
        if (tool.targetTool != SpecialTool::Empty && tool.targetTool == tool.toolNumber) {
            toolReached = true;
            reachedTool = tool.toolNumber;
            tool.toolChangePending = false;
            tool.targetTool = SpecialTool::Empty;
        }
        playing = m_status.playing;
        playLine = m_status.playLine;
        playTotalLines = m_status.playTotalLines;
        // Copied before the possible reset below, so the signals later in this tick describe the
        // status as it was reported, not the fresh one.
        spindle = m_status.spindle;
        implausible = isImplausible(m_status);
        if (implausible)
            reset = resetStatusLocked();
    }

    if (toolReached)
        announceToolChange(SpecialTool::Empty, reachedTool);

    // Reports the edges only. A job that starts and stops between two ticks leaves both flags
    // equal and goes unsignalled.
    if (playing != m_lastPlaying) {
        if (playing)
            emit playbackProgress(0, 0, 0);
        else
            emit playbackProgress(100, playLine, playTotalLines);
        m_lastPlaying = playing;
    }

    // Compares with the last announced speed rather than the last tick's, so slow drift still gets
    // through: after 1000 was sent, 1000.6 stays silent and 1001.2 is emitted.
    if (std::abs(m_lastSpindleSpeed - spindle.speed) > kSpindleSpeedTolerance) {
        emit spindleStateChanged(spindle);
        m_lastSpindleSpeed = spindle.speed;
    }

    if (implausible) {
        logMessage(LogInfo, kInvalidStatusMessage);
        emitCommitSignals(reset);
    }
}
