/*
 * Carries machine traffic over a TCP socket that is used on the stream's own thread. Calls from
 * other threads that touch the socket go through callOnObjectThread(); received bytes travel the
 * other way, from the socket slots into m_receiveBuffer under m_mutex, where read() and readAll()
 * fetch them. m_connected mirrors the link state for threads that may not ask the socket, and
 * m_stopping ends waits in read(). Pausing blocks write(), send() and readUnlessPaused(), while
 * readForTransfer() and sendForTransfer() keep working.
 */
#include "WIFIStream.h"

#include "ModuleBase.h"

#include "internal/Bytes.h"
#include "internal/Log.h"
#include "internal/StreamTexts.h"
#include "internal/ThreadCall.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <chrono>

using Machine::Internal::toBytes;
using Machine::Internal::toVector;

using Machine::Internal::kStreamThreadQuitMs;

namespace {

const char kWifiThreadName[] = "WifiSocketThread";
const char kMsgInvalidAddress[] = "Invalid address format: ";
const char kMsgConnecting[] = "Connecting to ";
const char kMsgConnectFailed[] = "WiFi connect failed: state=";
const char kMsgNoErrorSignal[] = " (no error signal within timeout)";
const char kMsgConnected[] = "WiFi socket connected";
const char kMsgDisconnected[] = "WiFi socket disconnected";
const char kMsgNetworkError[] = "Network error: ";
const char kMsgRemoteClosed[] = "Remote host closed connection, will be detected by heartbeat";
const char kMsgFatal[] = "Fatal socket error: ";
const char kMsgWifiPaused[] = "WIFIStream: other operations paused";
const char kMsgWifiResumed[] = "WIFIStream: other operations resumed";
const char kStatusConnected[] = "WiFi Stream - Connected";
const char kStatusNotConnected[] = "WiFi Stream - Not connected";

} // namespace

WIFIStream::WIFIStream(QObject *parent)
    : BaseStream(parent)
    , m_socket(new QTcpSocket(this))
    , m_thread(new QThread)
{
    // Connects directly, whatever proxy the application has set as its default.
    m_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    connect(m_socket, &QTcpSocket::connected, this, &WIFIStream::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &WIFIStream::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &WIFIStream::onError);
    connect(m_socket, &QTcpSocket::readyRead, this, &WIFIStream::onReadyRead);

    m_thread->setObjectName(QString::fromLatin1(kWifiThreadName));
    // A QObject with a parent cannot change threads; such a stream stays on
    // the creating thread and runs its socket there.
    if (!parent)
        moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

// The socket must be aborted and deleted on the thread it lives in, so that is done while the
// thread's event loop still runs and before quit(). Readers are woken first so that they do not
// sit out their timeout.
WIFIStream::~WIFIStream()
{
    m_stopping.store(true);
    wakeReaders();
    if (m_thread->isRunning()) {
        callOnObjectThread(
            this,
            [this] {
                if (m_socket) {
                    if (m_socket->state() != QAbstractSocket::UnconnectedState)
                        m_socket->abort();
                    delete m_socket;
                    m_socket = nullptr;
                }
                return true;
            },
            false);
        m_thread->quit();
        m_thread->wait(kStreamThreadQuitMs);
    }
    delete m_thread;
}

// "box:9000" gives host "box" and port 9000, and "box" alone gets DEFAULT_PORT. "box:abc" turns
// into port 0 and is refused. port is written only on success, host also on failure.
bool WIFIStream::parseAddress(const std::string &address, QString &host, quint16 &port)
{
    const QStringList parts = QString::fromStdString(address).split(QLatin1Char(':'));
    if (parts.isEmpty())
        return false;
    host = parts.at(0);
    int number = DEFAULT_PORT;
    if (parts.size() > 1) {
        bool ok = false;
        number = parts.at(1).toInt(&ok);
        if (!ok)
            number = 0;
    }
    // Above 65535 the number would wrap to some other port.
    if (host.isEmpty() || number <= 0 || number > 65535)
        return false;
    port = static_cast<quint16>(number);
    return true;
}

bool WIFIStream::open(const std::string &address)
{
    return callOnObjectThread(this, [this, &address] { return openBody(address); }, false);
}

// Turns the asynchronous connect into a blocking call with a local event loop that ends on
// success, error or timeout. Must run on the socket's thread.
bool WIFIStream::openBody(const std::string &address)
{
    if (isOpen())
        close();
    // close() sets this flag, so it is cleared after it.
    m_stopping.store(false);
    {
        // What the last link left unread is not this link's.
        QMutexLocker lock(&m_mutex);
        m_receiveBuffer.clear();
    }

    QString host;
    quint16 port = 0;
    if (!parseAddress(address, host, port)) {
        logError(kMsgInvalidAddress + address);
        return false;
    }
    logInfo(kMsgConnecting + host.toStdString() + ":" + std::to_string(port));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Stays empty if no error was signalled, which is how the log line below tells a timeout from
    // a refused connection.
    QString lastError;
    const auto onFailure = connect(m_socket, &QTcpSocket::errorOccurred, &loop, [&] {
        lastError = m_socket->errorString();
        loop.quit();
    });
    // onConnected() was connected to the same signal earlier, in the constructor, so it runs first
    // and m_connected is already true when this loop ends.
    const auto onSuccess = connect(m_socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    const auto onTimeout = connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(CONNECT_TIMEOUT_MS);
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // connectToHost can fail at once (e.g. an unusable host text); the error
    // has then been signalled already and the loop must not wait it out.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    // The socket outlives these locals, and a later error must not reach the lambda that writes to
    // lastError.
    disconnect(onFailure);
    disconnect(onSuccess);
    disconnect(onTimeout);

    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return true;

    std::string line = kMsgConnectFailed + std::to_string(static_cast<int>(m_socket->state()))
                       + " error=" + m_socket->errorString().toStdString();
    line += lastError.isEmpty() ? std::string(kMsgNoErrorSignal)
                                : " lastError=" + lastError.toStdString();
    logError(line);
    // Drops an attempt that may still be in progress, so the next open() starts from an
    // unconnected socket.
    m_socket->abort();
    return false;
}

// The flags change before the call to the socket's thread, so writes are refused and waiting
// readers leave without waiting for it. Unread bytes are dropped, unlike when the other side ends
// the link.
void WIFIStream::close()
{
    m_stopping.store(true);
    m_connected.store(false);
    {
        QMutexLocker lock(&m_mutex);
        m_receiveBuffer.clear();
        m_waitCondition.wakeAll();
    }
    callOnObjectThread(
        this,
        [this] {
            closeSocketBody();
            return true;
        },
        false);
}

// abort() drops unsent bytes instead of waiting for them to go out.
void WIFIStream::closeSocketBody()
{
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

bool WIFIStream::isOpen()
{
    return m_connected.load();
}

// Asks the socket again, since the link may have ended after the caller looked at m_connected.
// True means the socket has taken all the bytes into its buffer, not that they have arrived.
bool WIFIStream::writeBody(const QByteArray &bytes)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket->write(bytes) == bytes.size();
}

// The lambda refers to the local copy of the data, so it must have run before this method returns.
bool WIFIStream::writeOnWorker(const std::vector<uint8_t> &data)
{
    const QByteArray bytes = toBytes(data);
    return callOnObjectThread(this, [this, &bytes] { return writeBody(bytes); }, false);
}

bool WIFIStream::write(const std::vector<uint8_t> &data)
{
    if (m_paused.load() || !m_connected.load())
        return false;
    return writeOnWorker(data);
}

// Takes at most READ_ALL_LIMIT bytes per call; the rest stays buffered, so callers repeat while
// hasData() is true. The pause is not checked here.
std::vector<uint8_t> WIFIStream::readAll()
{
    QMutexLocker lock(&m_mutex);
    if (m_receiveBuffer.isEmpty())
        return {};
    const QByteArray chunk = m_receiveBuffer.left(READ_ALL_LIMIT);
    m_receiveBuffer.remove(0, chunk.size());
    return toVector(chunk);
}

bool WIFIStream::isReady()
{
    return m_connected.load();
}

bool WIFIStream::hasData()
{
    QMutexLocker lock(&m_mutex);
    return !m_receiveBuffer.isEmpty();
}

// Returns exactly maxBytes or nothing. With 10 asked for and 7 buffered it waits for more, and at
// the deadline returns empty and leaves the 7 in the buffer. A timeout of 1.5 s gives 1500 ms;
// with 0 it succeeds only if enough bytes are already there.
std::vector<uint8_t> WIFIStream::read(int maxBytes, double timeoutSeconds)
{
    if (maxBytes <= 0)
        return {};
    using Clock = std::chrono::steady_clock;
    QMutexLocker lock(&m_mutex);
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000.0));
    for (;;) {
        // Checked before the link state, so bytes that came in before a disconnect can still be
        // read.
        if (m_receiveBuffer.size() >= maxBytes) {
            const QByteArray bytes = m_receiveBuffer.left(maxBytes);
            m_receiveBuffer.remove(0, maxBytes);
            return toVector(bytes);
        }
        if (m_stopping.load() || !m_connected.load())
            return {};
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining < 1)
            return {};
        // The count changes under the lock, which the wait releases, so waitingReaders() can see a
        // blocked reader. After a wake the loop checks everything again, as the new bytes may be
        // too few or taken by another reader.
        ++m_waitingReaders;
        m_waitCondition.wait(&m_mutex, static_cast<unsigned long>(remaining));
        --m_waitingReaders;
    }
}

int WIFIStream::waitingReaders()
{
    QMutexLocker lock(&m_mutex);
    return m_waitingReaders;
}

void WIFIStream::send(const std::vector<uint8_t> &data, double timeoutSeconds)
{
    Q_UNUSED(timeoutSeconds)
    if (m_paused.load() || !m_connected.load())
        return;
    writeOnWorker(data);
}

std::vector<uint8_t> WIFIStream::readForTransfer(int maxBytes, double timeoutSeconds)
{
    return read(maxBytes, timeoutSeconds);
}

// Leaves out the pause check of write(), because transfers send while other operations are paused.
void WIFIStream::sendForTransfer(const std::vector<uint8_t> &data)
{
    if (!m_connected.load())
        return;
    writeOnWorker(data);
}

int WIFIStream::type()
{
    return TYPE_WIFI;
}

std::string WIFIStream::statusText()
{
    return m_connected.load() ? kStatusConnected : kStatusNotConnected;
}

// Sets the flag and nothing else; bytes already buffered stay there.
void WIFIStream::pauseOtherOperations()
{
    m_paused.store(true);
    qCDebug(lcMachineStream) << kMsgWifiPaused;
}

void WIFIStream::resumeOtherOperations()
{
    m_paused.store(false);
    qCDebug(lcMachineStream) << kMsgWifiResumed;
}

std::vector<uint8_t> WIFIStream::readUnlessPaused()
{
    if (m_paused.load())
        return {};
    return readAll();
}

bool WIFIStream::sendBytes(const std::vector<uint8_t> &data)
{
    return write(data);
}

// The lock closes a gap: without it the wake could fall between a reader's check of the flags and
// its wait, and the reader would sleep until its deadline.
void WIFIStream::wakeReaders()
{
    QMutexLocker lock(&m_mutex);
    m_waitCondition.wakeAll();
}

void WIFIStream::onConnected()
{
    logInfo(kMsgConnected);
    m_connected.store(true);
    m_stopping.store(false);
    emit connected();
}

// Runs on the socket's thread. The socket is read before the lock is taken, so readers are held up
// only for the append.
void WIFIStream::takeSocketBytes()
{
    if (!m_socket || m_socket->bytesAvailable() <= 0)
        return;
    const QByteArray bytes = m_socket->readAll();
    QMutexLocker lock(&m_mutex);
    m_receiveBuffer.append(bytes);
    m_waitCondition.wakeAll();
}

void WIFIStream::onDisconnected()
{
    logInfo(kMsgDisconnected);
    // A machine may close right after its last frames (the client-limit
    // alarm): whatever the socket still holds stays readable.
    takeSocketBytes();
    // Cleared after the last bytes are stored: a reader that finds the link down has then had the
    // chance to take them.
    m_connected.store(false);
    wakeReaders();
    emit disconnected();
}

// Refused connections, network errors and a remote close are only logged and mark the link as
// down; errors in the default case are also passed on through errorOccurred(). Readers are woken
// in each case, so they see the new state.
void WIFIStream::onError(QAbstractSocket::SocketError error)
{
    const QString text = m_socket ? m_socket->errorString() : QString();
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::NetworkError:
        logWarning(kMsgNetworkError + text.toStdString());
        m_connected.store(false);
        break;
    case QAbstractSocket::RemoteHostClosedError:
        logWarning(kMsgRemoteClosed);
        // As in onDisconnected(), the last bytes are saved before the link is marked as down; a
        // second call finds the socket empty and does nothing.
        takeSocketBytes();
        m_connected.store(false);
        break;
    // A timeout leaves the link state as it is.
    case QAbstractSocket::SocketTimeoutError:
        break;
    default:
        logError(kMsgFatal + text.toStdString());
        m_connected.store(false);
        emit errorOccurred(text);
        break;
    }
    wakeReaders();
}

void WIFIStream::onReadyRead()
{
    takeSocketBytes();
}
