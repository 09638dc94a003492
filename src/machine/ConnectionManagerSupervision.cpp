// Link supervision of ConnectionManager: heartbeat, stream events and the
// automatic reconnect sequence.

#include "ConnectionManager.h"

#include "BaseStream.h"
#include "LinkClock.h"
#include "internal/Bytes.h"
#include "internal/Log.h"

#include <QThread>

#include <algorithm>
#include <utility>

using Machine::Internal::text;

namespace {

// How long a dropped link's disconnect waits for a reader to take its unread bytes.
constexpr int kUnreadDataWaitMs = 1000;

} // namespace

// True also when the object has no owning thread. The stream handlers ask this before anything
// else: with the thread gone, no event loop is left to run the timers they would start.
bool ConnectionManager::threadFinished() const
{
    QThread *owner = thread();
    return !owner || owner->isFinished();
}

// The stamp is changed elsewhere by compare-exchange, so any new writer must also set it in one
// atomic step.
void ConnectionManager::markActivity()
{
    m_lastDataTime = now();
}

// One load serves both tests, so a stamp arriving in between cannot mix two values. 0 means
// nothing has been heard yet and never counts as expired; a silence of exactly the timeout has not
// expired either.
bool ConnectionManager::isHeartbeatExpired() const
{
    const qint64 last = m_lastDataTime.load();
    return last != 0 && now() - last > m_heartbeatTimeout;
}

// -1 keeps "nothing heard yet" apart from 0, which means data in this very millisecond.
qint64 ConnectionManager::msSinceActivity() const
{
    const qint64 last = m_lastDataTime.load();
    return last == 0 ? -1 : now() - last;
}

bool ConnectionManager::isHeartbeatRunning() const
{
    return m_heartbeatTimer && m_heartbeatTimer->isActive();
}

void ConnectionManager::onHeartbeatCheckTimer()
{
    if (m_isReconnecting || !activeStreamOpen())
        return;
    const qint64 current = now();
    // Reads the time of the last check and replaces it in one go; 0 marks a first check, which has
    // no gap to judge.
    const qint64 previous = std::exchange(m_lastHeartbeatCheck, current);
    // A check that comes long after its interval found this thread held up (a loaded
    // computer): what the machine sent meanwhile may wait unread, so that time is not counted
    // as the machine's silence.
    if (previous != 0 && current - previous > 2 * m_heartbeatInterval) {
        qint64 last = m_lastDataTime.load();
        // Only the excess over one interval is forgiven. With an interval of 1000 and 5000 between
        // checks, heldUp is 4000, and a stamp 4500 old becomes one 500 old.
        const qint64 heldUp = current - previous - m_heartbeatInterval;
        // A failed exchange reloads last, so a stamp set meanwhile by markActivity() is the one
        // moved, not overwritten with an older time. The cap at current keeps the stamp out of the
        // future, where the silence would turn negative.
        while (last != 0 &&
               !m_lastDataTime.compare_exchange_weak(last, std::min(current, last + heldUp))) {
        }
        logInfo(text(QStringLiteral("Heartbeat check held up for %1ms: not counted as silence")
                         .arg(heldUp)));
    }
    const qint64 last = m_lastDataTime.load();
    if (last == 0) {
        // resetReconnectState() leaves 0 here, so the first check after it starts the grace
        // period. The timeout further down is judged only once there is a stamp.
        if (m_connectStartTime == 0)
            m_connectStartTime = current;
        const qint64 elapsed = current - m_connectStartTime;
        if (elapsed < m_gracePeriod) {
            qCDebug(lcMachine) << "[HeartbeatCheck] In grace period:" << m_gracePeriod - elapsed
                               << "ms left";
            return;
        }
        qCDebug(lcMachine) << "[HeartbeatCheck] Grace period expired";
        return;
    }
    if (current - last <= m_heartbeatTimeout)
        return;

    logError(text(QStringLiteral("Heartbeat timeout! Last data: %1ms ago, timeout: %2ms")
                      .arg(current - last)
                      .arg(m_heartbeatTimeout)));
    // The link has to be closed before a retry: onReconnectTimer() and attemptReconnect() both
    // take an open stream as a sign that nothing needs reconnecting.
    close(false);
    scheduleReconnect(m_reconnectDelay);
}

// The slots without a sender pass nullptr, which the handlers take as a report about the current
// link, with no comparison against activeStream().
void ConnectionManager::onStreamConnected()
{
    handleStreamConnected(nullptr);
}

void ConnectionManager::onStreamDisconnected()
{
    handleStreamDisconnected(nullptr);
}

void ConnectionManager::onStreamError(QString error)
{
    handleStreamError(nullptr, error);
}

void ConnectionManager::handleStreamConnected(BaseStream *stream)
{
    if (threadFinished()) {
        qCDebug(lcMachine) << "ConnectionManager is being destroyed, skipping onStreamConnected";
        return;
    }
    // A link of another type opened in between; this report is not ours.
    if (stream && stream != activeStream())
        return;
    logInfo("Stream connected");
    if (m_isReconnecting) {
        logInfo("Reconnect succeeded via stream connection");
        // The flag falls and the retry timer stops before reconnectSucceeded() goes out, so
        // directly connected slots already see the sequence ended.
        m_isReconnecting = false;
        m_reconnectTimer->stop();
        emit reconnectSucceeded();
        // The attempt count is not reset at once. A link that comes up and drops again within
        // m_stableTime keeps the attempts it has used, so a flapping link still reaches the
        // maximum.
        m_clock->singleShot(m_stableTime, this, [this] {
            if (activeStreamOpen() && !m_isReconnecting) {
                logInfo("Connection stable for 10s, resetting reconnect count");
                m_reconnectAttempts = 0;
            }
        });
    }
    m_connectStartTime = now();
    if (!m_heartbeatTimer->isActive())
        startHeartbeat();
    emit connected();
    // Stamped after the connected() slots have run, so their time is not taken for silence. From
    // here the timeout applies even if the machine has not sent a byte.
    m_lastDataTime = now();
}

bool ConnectionManager::isStaleReport(BaseStream *stream) const
{
    // Without a sender there is nothing to compare, so the report is taken as current.
    if (!stream)
        return false;
    // The stream has been opened again since it reported, or the link is now
    // carried by another stream: the report is about a link already replaced.
    return stream->isOpen() || stream != activeStream();
}

void ConnectionManager::handleStreamDisconnected(BaseStream *stream)
{
    if (threadFinished()) {
        qCDebug(lcMachine) << "ConnectionManager is being destroyed, skipping onStreamDisconnected";
        return;
    }
    if (isStaleReport(stream)) {
        qCDebug(lcMachine) << "Ignoring disconnect report of a replaced link";
        return;
    }
    // Already waiting for this link's last bytes.
    if (m_drainingStream)
        return;
    // A machine may send its last frames just before it closes, the
    // client-limit alarm among them: they are parsed first, so that they
    // still decide what follows the drop.
    if (stream && stream->hasData()) {
        logInfo("Stream disconnected with unread data, handling it once the data is read");
        // The pointer and the flag are set together and cleared together. While the pointer is
        // set, further disconnect reports are dropped, so one loss is handled once.
        m_drainingStream = stream;
        m_awaitingDrain = true;
        m_drainTimer->start(kUnreadDataWaitMs);
        return;
    }
    handleLinkLost();
}

// Completes a disconnect put off by handleStreamDisconnected(). The pending stream is taken out
// first, so a second call finds nullptr and does nothing.
void ConnectionManager::finishDeferredDisconnect()
{
    BaseStream *stream = std::exchange(m_drainingStream, nullptr);
    m_awaitingDrain = false;
    m_drainTimer->stop();
    // Staleness is asked again because the stream may have been reopened or replaced during the
    // wait.
    if (!stream || threadFinished() || isStaleReport(stream))
        return;
    handleLinkLost();
}

// Forgets the pending disconnect without handling it: handleLinkLost() is not run and
// disconnected() is not emitted. It also works while there is no drain timer.
void ConnectionManager::cancelDeferredDisconnect()
{
    m_drainingStream = nullptr;
    m_awaitingDrain = false;
    if (m_drainTimer)
        m_drainTimer->stop();
}

// Decides what follows a confirmed loss: end for good, start a reconnect sequence, or leave a
// running one alone. Each path emits disconnected() once.
void ConnectionManager::handleLinkLost()
{
    logInfo("Stream disconnected");

    if (m_manualDisconnect || m_maxClientsReached) {
        // The machine refused this client: reconnecting would only be refused again.
        logInfo("Manual disconnect, skipping auto reconnect");
        resetReconnectState();
        m_reconnectTimer->stop();
        // Without an address, neither attemptReconnect() nor shouldAttemptReconnect() has a
        // target. m_manualDisconnect is used up by this one loss, while m_maxClientsReached is not
        // cleared here.
        m_address.clear();
        m_manualDisconnect = false;
        emit disconnected();
        return;
    }

    m_currentStream = nullptr;
    if (m_autoReconnect && !m_isReconnecting && !m_address.isEmpty()) {
        logInfo("Stream disconnected, triggering reconnect");
        // Must be set before the timer fires, as onReconnectTimer() ignores a tick without it. It
        // also keeps a further loss from starting a second sequence.
        m_isReconnecting = true;
        scheduleReconnect(m_reconnectDelay);
    } else if (m_isReconnecting && !isConnected()) {
        logWarning("Disconnected during reconnecting, let the current retry logic handle it.");
    }
    emit disconnected();
}

void ConnectionManager::handleStreamError(BaseStream *stream, const QString &error)
{
    if (threadFinished()) {
        qCDebug(lcMachine) << "ConnectionManager is being destroyed, skipping onStreamError";
        return;
    }
    logError("Stream error: " + text(error));
    // Only an error that took the current link down is a disconnect; a failed
    // open or a hiccup on a link that stays open must not start a reconnect
    // that would never finish.
    const bool linkLost = !stream || (stream == m_currentStream && !stream->isOpen());
    // The loss is handled before the error is passed on, so slots of errorOccurred() find the
    // reconnect state already updated.
    if (linkLost)
        handleStreamDisconnected(stream);
    emit errorOccurred(error);
}

void ConnectionManager::onStreamDeviceRemoved(QString reason)
{
    if (threadFinished()) {
        qCDebug(lcMachine)
            << "ConnectionManager is being destroyed, skipping onStreamDeviceRemoved";
        return;
    }
    logError("Device removed, disconnecting: " + text(reason));
    emit sigMdiLog(
        tr("Device disconnected: the connection is no longer available (%1).").arg(reason),
        MdiLogType::Error);
    // Retries are ended and the address is dropped before close(), so a disconnect report caused
    // by the closing finds nothing to reconnect to.
    resetReconnectState();
    m_reconnectTimer->stop();
    m_address.clear();
    close(true);
    emit sigConnectionState(ConnectionState::DeviceRemoved);
}

// A timer already running keeps its deadline, so repeated calls cannot push a retry further away.
// To change the delay, stop the timer first.
void ConnectionManager::scheduleReconnect(int delayMs)
{
    if (!m_reconnectTimer->isActive())
        m_reconnectTimer->start(delayMs);
}

// A tick that arrives after the sequence has ended, or once the link is back, does nothing.
void ConnectionManager::onReconnectTimer()
{
    if (m_isReconnecting && !activeStreamOpen())
        attemptReconnect();
}

// Makes one attempt. On failure it arms the timer for the next, so the sequence runs as a chain of
// timer ticks and does not block the thread between attempts.
void ConnectionManager::attemptReconnect()
{
    qCDebug(lcMachine) << "[Reconnect Thread] Current thread:" << QThread::currentThread()
                       << "Object thread:" << thread();
    emit sigMdiLog(tr("Reconnect to machines..."), MdiLogType::Information);
    emit sigConnectionState(ConnectionState::Reconnecting);
    // Qt timers may be started and stopped only from the thread they live in, so a call from
    // elsewhere is queued to the object's own thread.
    if (QThread::currentThread() != thread()) {
        qCDebug(lcMachine) << "Wrong thread, queuing...";
        QMetaObject::invokeMethod(this, &ConnectionManager::attemptReconnect, Qt::QueuedConnection);
        return;
    }
    if (activeStreamOpen()) {
        logInfo("Already connected, stopping reconnect");
        emit sigMdiLog(tr("Reconnect to machines success!"), MdiLogType::Information);
        resetReconnectState();
        return;
    }
    // Reached with a full count when, for example, the last allowed attempt connected but the link
    // dropped before it was held stable.
    if (m_reconnectAttempts >= m_maxReconnectAttempts) {
        logError(text(
            QStringLiteral("Max reconnect attempts reached (%1)").arg(m_maxReconnectAttempts)));
        resetReconnectState();
        m_address.clear();
        emit reconnectFailed();
        return;
    }
    if (m_address.isEmpty()) {
        logError("No connection info in memory");
        resetReconnectState();
        emit reconnectFailed();
        return;
    }

    ++m_reconnectAttempts;
    logInfo(text(QStringLiteral("Reconnect attempt %1/%2 to %3")
                     .arg(m_reconnectAttempts)
                     .arg(m_maxReconnectAttempts)
                     .arg(QString::fromUtf8(m_address))));
    emit reconnecting(m_reconnectAttempts, m_maxReconnectAttempts);

    // This branch leaves the sequence flags alone; handleStreamConnected() clears them when the
    // stream reports its connection.
    if (openConnection(m_lastConnectionType, m_address)) {
        logInfo("Reconnect succeeded");
        emit sigMdiLog(tr("Reconnect to machines success!"), MdiLogType::Information);
        return;
    }

    logError("Reconnect failed");
    emit sigConnectionState(ConnectionState::ReconnectAttemptFailed);
    if (m_reconnectAttempts < m_maxReconnectAttempts) {
        qCDebug(lcMachine) << "# m_reconnectAttempts = " << m_reconnectAttempts;
        // The wait doubles with each failure: with a base of 1000 it is 1000 after the first
        // attempt, 2000 after the second and 4000 after the third.
        const int delay = m_reconnectDelay << (m_reconnectAttempts - 1);
        logInfo(text(QStringLiteral("Will retry reconnect in %1 ms").arg(delay)));
        // scheduleReconnect() leaves a running timer alone, so the old deadline has to go for the
        // new delay to count.
        m_reconnectTimer->stop();
        scheduleReconnect(delay);
    } else {
        logError("Max reconnect attempts reached");
        resetReconnectState();
        m_address.clear();
        emit reconnectFailed();
        emit sigConnectionState(ConnectionState::ReconnectFailed);
    }
}

// Does not stop m_reconnectTimer; callers that need silence stop it themselves, and a late tick is
// ignored because the flag is down.
void ConnectionManager::resetReconnectState()
{
    qCDebug(lcMachine) << "# resetReconnectState ";
    m_reconnectAttempts = 0;
    m_isReconnecting = false;
    m_connectStartTime = 0;
}

// attemptReconnect() reads the maximum afresh each time, so a new limit also holds for a sequence
// already running.
void ConnectionManager::setAutoReconnect(bool enabled, int maxAttempts)
{
    m_autoReconnect = enabled;
    m_maxReconnectAttempts = maxAttempts;
    logInfo(text(QStringLiteral("Auto reconnect %1, max attempts: %2")
                     .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                     .arg(maxAttempts)));
}

// Only answers the question and changes no state; apart from the log, it can be asked at any time.
bool ConnectionManager::shouldAttemptReconnect()
{
    if (activeStreamOpen()) {
        logDebug("Already connected, no need to reconnect");
        return false;
    }
    if (!m_autoReconnect) {
        logDebug("Auto reconnect disabled");
        return false;
    }
    if (m_address.isEmpty()) {
        logError("No connection info in memory");
        return false;
    }
    if (m_reconnectAttempts >= m_maxReconnectAttempts) {
        logError(text(
            QStringLiteral("Max reconnect attempts reached (%1)").arg(m_maxReconnectAttempts)));
        return false;
    }
    return true;
}

void ConnectionManager::startAutoReconnect()
{
    if (!m_autoReconnect) {
        logWarning("Auto reconnect is disabled");
        return;
    }
    if (activeStreamOpen()) {
        logWarning("Already connected, no need to reconnect");
        return;
    }
    if (m_isReconnecting) {
        logWarning("Already in reconnection process");
        return;
    }
    logInfo("Manually starting auto reconnect");
    // The reset also clears m_isReconnecting, so it has to come before the flag is set. The first
    // attempt then runs at once, without the usual delay.
    resetReconnectState();
    m_isReconnecting = true;
    attemptReconnect();
}

// Meant to run before the link drops: both flags steer handleLinkLost() into its branch without a
// reconnect. Unread data is parsed before a loss is handled, so a refusal in the last frames can
// still get here in time.
void ConnectionManager::suppressAutoReconnect()
{
    logInfo("Suppressing auto reconnect (max client connections reached)");
    m_manualDisconnect = true;
    m_maxClientsReached = true;
    resetReconnectState();
    m_reconnectTimer->stop();
}
