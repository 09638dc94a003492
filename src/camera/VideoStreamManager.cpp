/*
 * Streams a machine camera over a WebSocket on a worker thread and hands decoded images back
 * through signals. The manager lives with its caller and reaches the worker by emitting start and
 * stop signals; the worker opens the socket, requests the stream once connected, and decodes each
 * binary message. A dropped connection schedules another open after a growing delay. Timers can
 * outlive the attempt that set them, so each captures the generation number and does nothing once
 * a newer open or a stop has raised it.
 */
#include "VideoStreamManager.h"

#include "internal/FrameDecoder.h"

#include <machine/LinkClock.h>

#include <QDebug>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QPointer>
#include <QRegularExpression>
#include <QWebSocket>

#include <algorithm>

Q_LOGGING_CATEGORY(lcVideo, "fenrik.camera")

namespace {
const char kStartStream[] = "start_stream";
} // namespace

using camera::internal::decodeFrame;

VideoProcessor::VideoProcessor(QObject *parent)
    : QObject(parent), m_systemClock(LinkClock::system()), m_clock(m_systemClock.get())
{
    // Queued connections carry their arguments by metatype, so both enums are registered before
    // any socket exists.
    qRegisterMetaType<QAbstractSocket::SocketError>();
    qRegisterMetaType<QAbstractSocket::SocketState>();
}

VideoProcessor::~VideoProcessor()
{
    teardown();
}

void VideoProcessor::setReconnectDelays(int firstMs, int maxMs)
{
    // The lower bound of 1 keeps the doubling from sticking at 0, and the maximum is never below
    // the first delay: (5000, 2000) gives 5000 for both.
    m_firstReconnectMs = std::max(1, firstMs);
    m_maxReconnectMs = std::max(m_firstReconnectMs, maxMs);
    m_nextReconnectMs = m_firstReconnectMs;
}

void VideoProcessor::setClock(LinkClock *clock)
{
    m_clock = clock ? clock : m_systemClock.get();
}

QString VideoProcessor::socketState() const
{
    if (!m_socket)
        return QStringLiteral("null");
    QString text;
    // The temporary QDebug writes the enum by name and flushes when the statement ends, so the
    // text is complete before it is returned.
    QDebug(&text).nospace() << m_socket->state();
    return text;
}

void VideoProcessor::start(const QString &url)
{
    // An explicit start begins the back-off afresh; the reconnect timer calls open() directly and
    // so keeps the grown delay.
    m_nextReconnectMs = m_firstReconnectMs;
    m_url = url;
    open();
}

void VideoProcessor::open()
{
    qCInfo(lcVideo).noquote() << "[Video] VideoProcessor::start url:" << m_url << "thread:" << QThread::currentThread()
                              << "oldSocket:" << (m_socket ? "exists" : "null");
    // Makes the pending watchdog and reconnect timers of the previous attempt stale.
    ++m_generation;
    m_userStopped = false;
    m_framesReceived = 0;
    teardown();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    // Connects directly, whatever proxy the application has set.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    // Both limits are needed: one message may be split over several frames. Each is 16777216
    // bytes.
    m_socket->setMaxAllowedIncomingMessageSize(quint64(camera::internal::kMaxMessageBytes));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(camera::internal::kMaxMessageBytes));
    connect(m_socket, &QWebSocket::connected, this, &VideoProcessor::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &VideoProcessor::onDisconnected);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &VideoProcessor::onBinaryMessageReceived);
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &VideoProcessor::onError);
    connect(m_socket, &QWebSocket::stateChanged, this,
            [](QAbstractSocket::SocketState state) { qCInfo(lcVideo) << "[Video] socket stateChanged:" << state; });
    // Text from the machine is only logged, and only its start.
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [](const QString &text) { qCInfo(lcVideo).noquote() << "[Video] textMessageReceived:" << text.left(200); });
    m_socket->open(QUrl(m_url));
    qCInfo(lcVideo).noquote() << "[Video] VideoProcessor::start after open, state:" << socketState();
    // Captured by value, to compare with the member when the timer fires. The watchdog only logs;
    // it neither closes nor reopens the socket.
    const int generation = m_generation;
    m_clock->singleShot(kWatchdogMs, this, [this, generation] {
        if (!m_userStopped && generation == m_generation && m_framesReceived == 0)
            qCWarning(lcVideo).noquote() << "[Video] 10s elapsed but NO frame received. socket:"
                                         << (m_socket ? "exists" : "null") << "state:" << socketState()
                                         << "url:" << m_url;
    });
}

void VideoProcessor::teardown()
{
    if (!m_socket)
        return;
    // Signals are cut before abort(), or its disconnected signal would reach onDisconnected and
    // schedule a reconnect. Deletion is left to the event loop, and the null pointer lets a
    // repeated call return at once.
    m_socket->disconnect(this);
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void VideoProcessor::stop()
{
    qCInfo(lcVideo).noquote() << "[Video] VideoProcessor::stop, socket:" << (m_socket ? "exists" : "null")
                              << "state:" << socketState() << "framesReceived:" << m_framesReceived;
    // The flag and the new generation both cancel a waiting reconnect. No statusChanged comes from
    // here, since teardown cuts the signals first; stopStream reports the change itself.
    m_userStopped = true;
    ++m_generation;
    teardown();
}

void VideoProcessor::onConnected()
{
    // Drops a signal from a socket that has since been replaced. The other socket slots start with
    // the same test.
    if (sender() != m_socket)
        return;
    qCInfo(lcVideo).noquote() << "[Video] Connected, sending start_stream. peer:"
                              << m_socket->peerAddress().toString();
    // Sent on every connect, so a reconnected stream is requested again.
    const qint64 sent = m_socket->sendTextMessage(QString::fromLatin1(kStartStream));
    qCInfo(lcVideo).noquote() << "[Video] sendTextMessage(start_stream) returned:" << sent;
    emit statusChanged(true);
}

void VideoProcessor::onBinaryMessageReceived(const QByteArray &message)
{
    if (sender() != m_socket)
        return;
    const QImage image = decodeFrame(message);
    // Counts undecodable messages too, so one of them is enough to keep the watchdog quiet. The
    // log takes frames 1, 100, 200 and so on, plus each failure.
    ++m_framesReceived;
    if (m_framesReceived == 1 || m_framesReceived % 100 == 0 || image.isNull())
        qCInfo(lcVideo).noquote() << "[Video] frame #" << m_framesReceived << "bytes:" << message.size()
                                  << "decoded:" << !image.isNull() << "size:" << image.size();
    if (image.isNull()) {
        qCWarning(lcVideo).noquote() << "[Video] frame decode FAILED, bytes:" << message.size()
                                     << "head:" << message.left(16).toHex();
        return;
    }
    // Reset by a decoded picture, not by the connect: a peer that accepts and then drops without
    // sending one keeps backing off.
    m_nextReconnectMs = m_firstReconnectMs;
    emit frameReady(image);
}

void VideoProcessor::onDisconnected()
{
    if (sender() != m_socket)
        return;
    qCInfo(lcVideo).noquote() << "[Video] Disconnected. closeCode:" << m_socket->closeCode()
                              << "closeReason:" << m_socket->closeReason() << "error:" << m_socket->errorString()
                              << "framesReceived:" << m_framesReceived << "userStopped:" << m_userStopped;
    emit statusChanged(false);
    if (m_userStopped)
        return;
    // A machine that is off would otherwise be dialled every 2 s for ever.
    const int delay = m_nextReconnectMs;
    // With the default limits the waits run 2000, 4000, 8000, 16000, then 30000 ms, as 32000 is
    // capped.
    m_nextReconnectMs = std::min(m_maxReconnectMs, m_nextReconnectMs * 2);
    const int generation = m_generation;
    qCInfo(lcVideo).noquote() << "[Video] stream dropped unexpectedly. Reconnecting in" << delay << "ms... gen:"
                              << generation;
    m_clock->singleShot(delay, this, [this, generation] {
        // A start or stop during the wait has changed the generation, so this timer must not open
        // a second stream.
        if (!m_userStopped && generation == m_generation) {
            open();
            return;
        }
        qCInfo(lcVideo).noquote() << "[Video] reconnect cancelled: userStopped:" << m_userStopped
                                  << "gen:" << generation << "currentGen:" << m_generation;
    });
}

void VideoProcessor::onError(QAbstractSocket::SocketError error)
{
    if (sender() != m_socket)
        return;
    const QString text = m_socket ? m_socket->errorString() : QStringLiteral("Unknown");
    qCWarning(lcVideo).noquote() << "[Video] WebSocket Error:" << int(error) << text << "state:" << socketState()
                                 << "url:" << m_url;
    // Only reports the error; reconnecting is left to onDisconnected.
    emit errorOccurred(text);
}

// The worker gets no parent, because QObject refuses to move an object with a parent to another
// thread.
VideoStreamManager::VideoStreamManager(QObject *parent) : QObject(parent), m_processor(new VideoProcessor)
{
    m_processor->moveToThread(&m_thread);
    // Sender and receiver live in different threads, so these connections are queued: images
    // arrive on the manager's thread, and start and stop run on the worker's.
    connect(m_processor, &VideoProcessor::frameReady, this, &VideoStreamManager::newFrameReceived);
    connect(m_processor, &VideoProcessor::statusChanged, this, &VideoStreamManager::connectionStatusChanged);
    connect(this, &VideoStreamManager::operateStart, m_processor, &VideoProcessor::start);
    connect(this, &VideoStreamManager::operateStop, m_processor, &VideoProcessor::stop);
    // The worker is deleted as its thread finishes, and its destructor closes any socket left.
    connect(&m_thread, &QThread::finished, m_processor, &QObject::deleteLater);
    m_thread.start(QThread::InheritPriority);
}

VideoStreamManager::~VideoStreamManager()
{
    emit operateStop();
    m_thread.quit();
    // Destroying a QThread that still runs aborts the program, so the wait has to come before the
    // members go.
    m_thread.wait();
}

void VideoStreamManager::startStream()
{
    // The URL travels with the signal, so a later setUrl does not affect a running stream or its
    // reconnects until the next startStream.
    emit operateStart(m_url);
}

void VideoStreamManager::stopStream()
{
    emit operateStop();
    emit connectionStatusChanged(false);
}

bool VideoStreamManager::isPlainHost(const QString &host)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252})$"));
    return plain.match(host).hasMatch();
}
