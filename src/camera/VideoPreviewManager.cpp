/*
 * Runs a JSON command and reply session over a WebSocket and turns its binary messages into images
 * and a progress value. start() opens the socket, onConnected() sends "open", the "meta" reply
 * sets position and duration, and each decoded frame then advances the position. m_playState
 * decides how connects and drops are handled, while m_stopped and m_reconnectGeneration decide
 * whether a drop leads to a retry. A seek sets m_waitForPlayResponse, which holds frames back
 * until the "play" reply. After a preemption the next start() continues from the frame reached.
 */
#include "VideoPreviewManager.h"

#include "internal/FrameDecoder.h"

#include <machine/LinkClock.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcPreview, "fenrik.camera.preview")

namespace {

const char kNamespace[] = "vpreview";
// Frame counts and indexes above this are refused: the peer is not trusted.
constexpr double kMaxFrames = 100000000.0;
// The duration is reported as an int of milliseconds: longer ones are refused.
constexpr double kMaxDurationMs = double(std::numeric_limits<int>::max());

// A peer number, finite and within [lo, hi]; otherwise nothing.
bool peerNumber(const QJsonValue &value, double lo, double hi, double *out)
{
    // A missing key or a string fails here too, and *out is written only on success, so callers
    // keep their old value.
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    if (!std::isfinite(v) || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

VideoPreviewManager::VideoPreviewManager(QObject *parent)
    : QObject(parent), m_systemClock(LinkClock::system()), m_clock(m_systemClock.get())
{
    // Queued signals can carry only registered types, and playStateChanged crosses threads.
    qRegisterMetaType<VideoPreviewManager::PlayState>("VideoPreviewManager::PlayState");
    qRegisterMetaType<QAbstractSocket::SocketError>();
    qRegisterMetaType<QAbstractSocket::SocketState>();
}

VideoPreviewManager::~VideoPreviewManager()
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    delete m_socket;
}

void VideoPreviewManager::setReconnectDelays(int firstMs, int maxMs)
{
    // Keeps 1 <= first <= max: (0, -5) gives 1 and 1, (500, 100) gives 500 and 500.
    m_firstReconnectMs = std::max(1, firstMs);
    m_maxReconnectMs = std::max(m_firstReconnectMs, maxMs);
    m_nextReconnectMs = m_firstReconnectMs;
}

void VideoPreviewManager::setClock(LinkClock *clock)
{
    m_clock = clock ? clock : m_systemClock.get();
}

void VideoPreviewManager::setVideoPath(const QString &path)
{
    m_videoPath = path;
}

void VideoPreviewManager::setPlayState(PlayState state)
{
    if (m_playState == state)
        return;
    // The state is stored before the signal, so a directly connected slot reads the new value from
    // playState().
    m_playState = state;
    emit playStateChanged(state);
}

// Without a socket the command is dropped silently, yet callers still change their state. The seq
// is a fixed number per command, not a running counter.
void VideoPreviewManager::send(const char *cmd, int seq, QJsonObject fields)
{
    if (!m_socket)
        return;
    fields.insert(QStringLiteral("ns"), QLatin1String(kNamespace));
    fields.insert(QStringLiteral("cmd"), QLatin1String(cmd));
    fields.insert(QStringLiteral("seq"), seq);
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Indented)));
}

void VideoPreviewManager::releaseSocket()
{
    if (!m_socket)
        return;
    // Signals are cut before the close, or onDisconnected() would treat this deliberate close as a
    // drop and schedule a retry.
    m_socket->disconnect(this);
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Message handlers call this while the socket is still emitting, so it must not be deleted at
    // once.
    m_socket->deleteLater();
    m_socket = nullptr;
}

// The last frame is total - 1: a request at or past the end is one frame too far.
int VideoPreviewManager::clampedFrame(double frame) const
{
    if (m_totalFrames <= 0 || !std::isfinite(frame))
        return 0;
    // With 300 frames, 300.0 gives 299, 12.9 gives 12 and -5.0 gives 0.
    return int(std::clamp(std::trunc(frame), 0.0, double(m_totalFrames - 1)));
}

void VideoPreviewManager::start(const QString &url)
{
    m_url = url;
    m_stopped = false;
    m_waitForPlayResponse = false;
    // Makes a reconnect that is still waiting on the clock void, so it cannot start a second time
    // over this call.
    ++m_reconnectGeneration;
    // A paused stream continues on its existing socket and session; the new URL is only stored for
    // a later connection.
    if (m_playState == Paused) {
        send("resume", 4, {{QStringLiteral("session_id"), m_sessionId}});
        setPlayState(Playing);
        return;
    }
    setPlayState(Connecting);
    if (m_socket) {
        m_socket->disconnect(this);
        if (m_socket->isValid())
            m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
        delete m_socket;
        m_socket = nullptr;
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setMaxAllowedIncomingMessageSize(quint64(camera::internal::kMaxMessageBytes));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(camera::internal::kMaxMessageBytes));
    connect(m_socket, &QWebSocket::connected, this, &VideoPreviewManager::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &VideoPreviewManager::onDisconnected);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &VideoPreviewManager::onBinaryMessageReceived);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &VideoPreviewManager::onTextMessageReceived);
    // error names both a getter and a signal in QWebSocket, so the overload has to be picked.
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &VideoPreviewManager::onError);
    m_socket->open(QUrl(url));
}

void VideoPreviewManager::onConnected()
{
    // Ignores a signal from a socket that has since been replaced or released; the other socket
    // handlers do the same.
    if (sender() != m_socket)
        return;
    switch (m_playState) {
    case Connecting:
    case Preempted:
        send("open", 1, {{QStringLiteral("path"), m_videoPath}});
        break;
    case Paused:
        send("resume", 4, {{QStringLiteral("session_id"), m_sessionId}});
        break;
    default:
        qCInfo(lcPreview) << "onConnected: unexpected state:" << m_playState;
    }
}

void VideoPreviewManager::onTextMessageReceived(const QString &message)
{
    if (sender() != m_socket)
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcPreview) << "JSON 解析失败";
        return;
    }
    const QJsonObject reply = doc.object();
    // A missing or non-numeric err reads as 0.0 and counts as success. An error reply leaves the
    // session and the play state as they were.
    if (reply.value(QStringLiteral("err")).toDouble() != 0.0) {
        QString text = reply.value(QStringLiteral("message")).toString();
        if (text.isEmpty())
            text = reply.value(QStringLiteral("msg")).toString();
        if (text.isEmpty())
            text = QCoreApplication::translate("VideoPreviewManager", "Unknown server error");
        // Only the log line is shortened; the signal carries the full text.
        qCWarning(lcPreview).noquote() << "Server error received, message:" << text.left(500);
        emit serverErrorReceived(text);
        return;
    }
    m_sessionId = reply.value(QStringLiteral("session_id")).toString();
    const QString rsp = reply.value(QStringLiteral("rsp")).toString();
    double v = 0.0;
    if (rsp == QLatin1String("open") && peerNumber(reply.value(QStringLiteral("total_frames")), 0, kMaxFrames, &v))
        m_totalFrames = int(v);
    if (rsp == QLatin1String("meta")) {
        // Each value is taken only when finite and in range; a bad one keeps the last good.
        if (peerNumber(reply.value(QStringLiteral("total_frames")), 0, kMaxFrames, &v))
            m_totalFrames = int(v);
        if (peerNumber(reply.value(QStringLiteral("frame_period_us")), 0, 3.6e9, &v))
            m_framePeriodUs = v;
        if (peerNumber(reply.value(QStringLiteral("duration_ms")), 0, kMaxDurationMs, &v))
            m_durationMs = v;
        if (peerNumber(reply.value(QStringLiteral("first_frame_index")), 0, kMaxFrames, &v))
            m_firstFrameIndex = int(v);
        // A plain open, including one after a dropped connection, begins at the first frame. After
        // a preemption the old position is kept, because the "play" request below is built from
        // it.
        if (!m_resumeAfterPreempt)
            m_currentFrame = m_firstFrameIndex;
        emit durationChanged(int(m_durationMs));
        if (m_resumeAfterPreempt && m_totalFrames > 0) {
            // The position is clamped again since the new meta may report fewer frames: 150
            // becomes 99 when the total is now 100.
            const int frame = clampedFrame(m_currentFrame);
            send("play", 2, {{QStringLiteral("session_id"), m_sessionId}, {QStringLiteral("from_frame"), frame}});
            m_waitForPlayResponse = true;
            qCInfo(lcPreview) << "Preempted resume, seek to frame:" << frame;
        }
    } else if (rsp == QLatin1String("play")) {
        // The resume flag lasts until the machine confirms playback, so a further meta before that
        // still continues from the old position.
        m_resumeAfterPreempt = false;
        m_waitForPlayResponse = false;
        // The frame the machine reports replaces the one that was asked for.
        if (peerNumber(reply.value(QStringLiteral("from_frame")), 0, kMaxFrames, &v))
            m_currentFrame = int(v);
        setPlayState(Playing);
        emit seekAcknowledged();
        qCInfo(lcPreview) << "Play response received, resume streaming";
    } else if (rsp == QLatin1String("pause")) {
        setPlayState(Paused);
    } else if (rsp == QLatin1String("eos")) {
        qCInfo(lcPreview) << "Video reached end";
        // Unlike stop(), the end of the video leaves the totals and the duration in place.
        m_sessionId.clear();
        m_stopped = true;
        releaseSocket();
        setPlayState(Stopped);
    } else if (rsp == QLatin1String("preempted")) {
        setPlayState(Preempted);
        // No automatic retry follows; playback goes on only when start() is called again, which
        // opens a new session and seeks from the meta reply.
        m_resumeAfterPreempt = true;
        m_stopped = true;
        releaseSocket();
    }
}

void VideoPreviewManager::onBinaryMessageReceived(const QByteArray &message)
{
    // Frames sent before a seek took effect would otherwise be shown and counted from the new
    // position.
    if (sender() != m_socket || m_waitForPlayResponse)
        return;
    const QImage image = camera::internal::decodeFrame(message);
    if (image.isNull())
        return;
    if (m_currentFrame < std::numeric_limits<int>::max())
        ++m_currentFrame;
    // The back-off is reset by a decoded picture, not by a mere connection, so a peer that accepts
    // and then drops without sending one is retried ever more slowly.
    m_nextReconnectMs = m_firstReconnectMs;
    if (m_durationMs > 0.0) {
        // A fraction, not a percentage: frame 150 at 40000 us each is 6000 ms, which in a 12000 ms
        // video gives 0.5. Without a duration no progress is sent.
        const float p = float(double(m_currentFrame) * m_framePeriodUs / 1000.0 / m_durationMs);
        emit progressChanged(std::min(p, 1.0f));
    }
    emit frameReady(image);
}

void VideoPreviewManager::onDisconnected()
{
    if (sender() != m_socket)
        return;
    m_waitForPlayResponse = false;
    // Keeping the state lets a later start() be told apart from a fresh one.
    if (m_playState == Preempted) {
        qCInfo(lcPreview) << "Preempted disconnect, keep Preempted state";
        return;
    }
    setPlayState(Stopped);
    // pause() and stop() set m_stopped, so a drop after either is final.
    if (m_stopped || m_url.isEmpty())
        return;
    const int delay = m_nextReconnectMs;
    // With the default delays the waits are 2000, 4000, 8000, 16000 and then 30000 ms.
    m_nextReconnectMs = std::min(m_maxReconnectMs, m_nextReconnectMs * 2);
    const int generation = m_reconnectGeneration;
    qCInfo(lcPreview) << "Video stream dropped unexpectedly. Reconnecting in" << delay << "ms";
    m_clock->singleShot(delay, this, [this, generation] {
        // Only while nothing has happened since: no start, pause or stop in between.
        if (!m_stopped && generation == m_reconnectGeneration)
            start(m_url);
    });
}

void VideoPreviewManager::onError(QAbstractSocket::SocketError error)
{
    if (sender() != m_socket)
        return;
    const QString text = m_socket ? m_socket->errorString() : QStringLiteral("Unknown");
    qCWarning(lcPreview).noquote() << "WebSocket Error:" << int(error) << text;
    emit errorOccurred(text);
    // No play reply can be expected after an error. The retry is left to onDisconnected().
    m_waitForPlayResponse = false;
    if (m_playState == Preempted)
        qCInfo(lcPreview) << "Preempted error, keep Preempted state";
    else
        setPlayState(Stopped);
}

void VideoPreviewManager::pause()
{
    m_stopped = true;
    // Also cancels a retry already scheduled, which would otherwise start the video during the
    // pause.
    ++m_reconnectGeneration;
    send("pause", 3, {{QStringLiteral("session_id"), m_sessionId}});
    setPlayState(Paused);
}

void VideoPreviewManager::resume()
{
    // A pause set m_stopped; a stream resumed after it reconnects after a drop again.
    m_stopped = false;
    send("resume", 4, {{QStringLiteral("session_id"), m_sessionId}});
    setPlayState(Playing);
}

void VideoPreviewManager::seekToPercent(float percent)
{
    // A seek needs an open session and a known frame count; otherwise nothing is sent and no state
    // changes.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || m_sessionId.isEmpty()
        || m_totalFrames <= 0 || !std::isfinite(percent))
        return;
    // percent is a fraction from 0 to 1: 0.5 of 300 frames asks for frame 150, and 1.0 for 299.
    const int frame = clampedFrame(double(float(m_totalFrames) * percent));
    send("play", 2, {{QStringLiteral("session_id"), m_sessionId}, {QStringLiteral("from_frame"), frame}});
    m_waitForPlayResponse = true;
    m_currentFrame = frame;
    setPlayState(Playing);
}

void VideoPreviewManager::prepareSeek()
{
    // Sends nothing and only holds frames back, so the position stands still until a play reply, a
    // drop, an error, start() or stop() clears the flag.
    m_waitForPlayResponse = true;
}

void VideoPreviewManager::stop()
{
    m_stopped = true;
    ++m_reconnectGeneration;
    setPlayState(Stopped);
    if (m_socket) {
        // The command needs both the socket and the session id, so it goes out before either is
        // cleared.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            send("stop", 6, {{QStringLiteral("session_id"), m_sessionId}});
        releaseSocket();
    }
    m_totalFrames = 0;
    m_currentFrame = 0;
    m_framePeriodUs = 0.0;
    m_durationMs = 0.0;
    m_firstFrameIndex = 0;
    m_sessionId.clear();
    // Without this the next video's meta would be taken for a resume and skip its own first frame
    // index.
    m_resumeAfterPreempt = false;
    m_waitForPlayResponse = false;
}
