/*
 * Runs one machine link at a time over three owned streams, along with the file transfers that
 * borrow the active one. openConnection() closes what was open, raises the link generation, opens
 * the chosen stream and starts the heartbeat; the reader's thread then pulls bytes through
 * feedReceiver(). The active stream is looked up from m_connectionType, so bytes can still be read
 * after a drop. A transfer stops the heartbeat, and onTransferFinished() starts it again.
 * m_streamsMutex keeps other threads off the stream pointers while createStreams() swaps them.
 */
#include "ConnectionManager.h"

#include "ConfigManager.h"
#include "FileTransferManager.h"
#include "LinkClock.h"
#include "MachineSettings.h"
#include "SerialPortStream.h"
#include "internal/StateMachineManager.h"
#include "internal/USBStream.h"
#include "WIFIStream.h"
#include "internal/Bytes.h"
#include "internal/Log.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

using Machine::Internal::text;
using Machine::Internal::toBytes;
using Machine::Internal::toVector;

// Static, so it is shared by all instances: while one open runs, another openConnection() returns
// false, whether it is nested in the first or comes from elsewhere.
std::atomic<bool> ConnectionManager::s_openInProgress{false};

namespace {

// Transfer tuning the packet engine applies: retries and seconds per request.
constexpr int kDownloadRetries = 5;
constexpr double kDownloadTimeout = 5.0;
constexpr int kUploadRetries = 10;
constexpr double kUploadTimeout = 3.0;

// Used for log text. A value outside the four cases falls out of the switch and gives an empty
// string.
QString typeName(ConnectionType type)
{
    switch (type) {
    case ConnectionType::Usb:
        return QStringLiteral("USB");
    case ConnectionType::Wifi:
        return QStringLiteral("WiFi");
    case ConnectionType::Serial:
        return QStringLiteral("SerialPort");
    case ConnectionType::Bluetooth:
        return QStringLiteral("BlueTooth");
    }
    return QString();
}

// Clears the flag when the open returns, on every path.
struct OpenGuard
{
    // A reference, so the destructor clears the shared flag itself and not a copy.
    std::atomic<bool> &flag;
    ~OpenGuard() { flag.store(false); }
};

} // namespace

ConnectionManager::ConnectionManager(QObject *parent)
    : ConnectionManager(LinkClock::system(), parent)
{
}

// createStreams() runs here while m_fileTransferManager is still null, so its wait for a running
// transfer is skipped. The timers come first because the streams' reports, connected in that call,
// lead to code that uses them.
ConnectionManager::ConnectionManager(std::unique_ptr<LinkClock> clock, QObject *parent)
    : ModuleBase(parent)
    , m_clock(std::move(clock))
{
    // Queued connections copy their arguments through the metatype system, so the enums carried by
    // signals are registered before a signal can be queued.
    qRegisterMetaType<TransState>("TransState");
    qRegisterMetaType<ConnectionState>("ConnectionState");
    qRegisterMetaType<MdiLogType>("MdiLogType");

    m_heartbeatTimer = m_clock->createTimer(false, [this] { onHeartbeatCheckTimer(); });
    m_reconnectTimer = m_clock->createTimer(true, [this] { onReconnectTimer(); });
    // Fallback for a dropped link whose last bytes find no reader: the disconnect is completed
    // anyway, so it cannot stay pending.
    m_drainTimer = m_clock->createTimer(true, [this] {
        logWarning("Unread data of the dropped link was not read in time");
        finishDeferredDisconnect();
    });
    readTimings();

    qCDebug(lcMachine) << "ConnectionManager constructor called, object address:" << this;
    createStreams();
    logInfo("ConnectionManager initialized");

    m_fileTransferManager = std::make_unique<FileTransferManager>();
    const FileTransferManager *transfers = m_fileTransferManager.get();
    // sigTransferProgress carries ints, so the percentage is cut and not rounded: 99.9 is reported
    // as 99, and 100 appears only when the value has reached it.
    connect(transfers, &FileTransferManager::transferProgress, this,
            [this](qlonglong current, qlonglong total, double percent) {
                emit sigTransferProgress(static_cast<int>(current), static_cast<int>(total),
                                         static_cast<int>(percent));
            });
    connect(transfers, &FileTransferManager::uploadCompressionProgress, this,
            &ConnectionManager::sigUploadCompressionProgress);
    connect(transfers, &FileTransferManager::uploadChecksumStarting, this,
            &ConnectionManager::sigUploadChecksumStarting);
    connect(transfers, &FileTransferManager::uploadTransferStarting, this,
            &ConnectionManager::sigUploadTransferStarting);
    connect(transfers, &FileTransferManager::transferFinished, this,
            &ConnectionManager::onTransferFinished);
    connect(transfers, &FileTransferManager::sigCompressFileFinished, this,
            &ConnectionManager::sigCompressFileFinished);
    connect(transfers, &FileTransferManager::transferLog, this,
            [this](const QString &log) { emit sigMdiLog(log, MdiLogType::Information); });

    // Connected to the object's own signal, so each emit of reconnectFailed also produces a
    // console line without the emitting code having to send one.
    connect(this, &ConnectionManager::reconnectFailed, this,
            [this] { emit sigMdiLog(tr("Reconnected failed!"), MdiLogType::Error); });
}

// The order matters: listeners are cut off, timers stopped, the link closed, the transfer manager
// destroyed, and the streams go last.
ConnectionManager::~ConnectionManager()
{
    qCDebug(lcMachine) << "ConnectionManager destructor started, object address:" << this;
    qCDebug(lcMachine) << "ConnectionManager destructor: disconnecting all signals";
    // Cuts the connections from this object's signals, so the disconnected() that close() emits
    // further down reaches no listener during destruction.
    disconnect(this, nullptr, nullptr, nullptr);
    qCDebug(lcMachine) << "ConnectionManager destructor: stopping timer";
    m_reconnectTimer->stop();
    m_drainTimer->stop();
    m_heartbeatTimer.reset();
    qCDebug(lcMachine) << "ConnectionManager destructor: timer deleted";
    qCDebug(lcMachine) << "ConnectionManager destructor: calling cleanup";
    // Must run while the streams and the transfer manager still exist: close() cancels a running
    // transfer and calls close() on all three streams.
    cleanup();
    // The transfer worker reads and writes a stream: it must be gone first.
    m_fileTransferManager.reset();
    qCDebug(lcMachine) << "ConnectionManager destructor: resetting usb stream";
    m_usbStream.reset();
    qCDebug(lcMachine) << "ConnectionManager destructor: resetting wifi stream";
    m_wifiStream.reset();
    qCDebug(lcMachine) << "ConnectionManager destructor: resetting serial stream";
    m_serialStream.reset();
    m_currentStream = nullptr;
    qCDebug(lcMachine) << "ConnectionManager destructor: streams reset";
    qCDebug(lcMachine) << "ConnectionManager destructor completed, object address:" << this;
}

void ConnectionManager::readTimings()
{
    const ConfigManager &config = ConfigManager::instance();
    // A stored 0 or -5 is replaced by the setting's built-in default, as valueAs already does for
    // text that is not a number.
    const auto positive = [&config](const MachineSetting<int> &setting) {
        const int value = config.valueAs(setting);
        return value > 0 ? value : setting.defaultValue;
    };
    m_heartbeatInterval = positive(LinkSettings::HeartbeatInterval);
    m_heartbeatTimeout = positive(LinkSettings::HeartbeatTimeout);
    m_gracePeriod = positive(LinkSettings::GracePeriod);
    m_reconnectDelay = positive(LinkSettings::ReconnectDelay);
    m_stableTime = positive(LinkSettings::StableTime);
}

// Replaces the streams made by the constructor with fresh ones, which ends an open link. The
// timings are not read again here.
void ConnectionManager::initialize()
{
    createStreams();
    logInfo("ConnectionManager initialized");
}

void ConnectionManager::cleanup()
{
    logInfo("ConnectionManager cleaned up");
    // Closed as manual, so that a shutdown is not taken for a dropped link.
    close(true);
    logInfo("ConnectionManager cleaned up finished");
}

// Silences and closes the old streams, waits for a transfer to let go of them, swaps in new ones
// and connects those. On the constructor's call the three pointers are null and the loop does
// nothing.
void ConnectionManager::createStreams()
{
    for (BaseStream *stream : {static_cast<BaseStream *>(m_usbStream.get()),
                               static_cast<BaseStream *>(m_wifiStream.get()),
                               static_cast<BaseStream *>(m_serialStream.get())}) {
        if (stream) {
            // Signals are cut before the close, so closing an old stream does not report a lost
            // link to this object.
            stream->disconnect();
            stream->close();
        }
    }
    // A transfer may still be using one of the old streams.
    if (m_fileTransferManager) {
        m_fileTransferManager->cancelTransfer();
        // Cancelling alone is not enough: the worker must have ended before the stream it uses is
        // destroyed below.
        m_fileTransferManager->waitForFinished();
    }
    cancelDeferredDisconnect();
    m_currentStream = nullptr;

    // Built before the lock is taken, so another thread in write() or readAll() waits for three
    // pointer swaps at most, not for the construction.
    std::unique_ptr<USBStream> usb = std::make_unique<USBStream>();
    std::unique_ptr<WIFIStream> wifi = std::make_unique<WIFIStream>();
    std::unique_ptr<SerialPortStream> serial = std::make_unique<SerialPortStream>();
    {
        // The I/O thread may be reading: it sees the old streams or the new
        // ones, never one half destroyed.
        std::lock_guard<std::mutex> lock(m_streamsMutex);
        m_usbStream.swap(usb);
        m_wifiStream.swap(wifi);
        m_serialStream.swap(serial);
    }
    // The old ones, out of every other thread's reach now.
    usb.reset();
    wifi.reset();
    serial.reset();
    connectStreams();
}

void ConnectionManager::connectStreams()
{
    // Lambdas carry the reporting stream, so a late report of a link that has
    // since been replaced can be told apart from one about the current link.
    // The Wi-Fi stream reports from its own thread: a report still queued
    // when createStreams() replaces it finds its pointer cleared.
    USBStream *usb = m_usbStream.get();
    connect(usb, &USBStream::portOpened, this, [this, usb] { handleStreamConnected(usb); });
    connect(usb, &USBStream::portClosed, this, [this, usb] { handleStreamDisconnected(usb); });
    connect(usb, &USBStream::errorOccurred, this,
            [this, usb](const QString &error) { handleStreamError(usb, error); });
    connect(usb, &USBStream::deviceRemoved, this, &ConnectionManager::onStreamDeviceRemoved);
    // Received bytes count as a sign of life, so the time is stamped before listeners run.
    connect(usb, &BaseStream::dataReceived, this, [this](const QByteArray &data) {
        m_lastDataTime = now();
        emit sigDataReceived(data);
    });

    // The Wi-Fi stream gets no dataReceived connection here; readAll() stamps the activity time
    // and emits sigDataReceived for its bytes.
    const QPointer<WIFIStream> wifi = m_wifiStream.get();
    connect(wifi, &WIFIStream::connected, this, [this, wifi] {
        if (wifi)
            handleStreamConnected(wifi);
    });
    connect(wifi, &WIFIStream::disconnected, this, [this, wifi] {
        if (wifi)
            handleStreamDisconnected(wifi);
    });
    connect(wifi, &WIFIStream::errorOccurred, this, [this, wifi](const QString &error) {
        if (wifi)
            handleStreamError(wifi, error);
    });

    SerialPortStream *serial = m_serialStream.get();
    connect(serial, &SerialPortStream::portOpened, this,
            [this, serial] { handleStreamConnected(serial); });
    connect(serial, &SerialPortStream::portClosed, this,
            [this, serial] { handleStreamDisconnected(serial); });
    connect(serial, &SerialPortStream::errorOccurred, this,
            [this, serial](const QString &error) { handleStreamError(serial, error); });
    connect(serial, &SerialPortStream::deviceRemoved, this,
            &ConnectionManager::onStreamDeviceRemoved);
    // The stamp follows the emit here, so time spent in directly called listeners does not count
    // as silence from the machine.
    connect(serial, &BaseStream::dataReceived, this, [this](const QByteArray &data) {
        emit sigDataReceived(data);
        m_lastDataTime = now();
    });
}

// Activity and connect times are all taken from the LinkClock given to the constructor, so they
// can be compared with one another.
qint64 ConnectionManager::now() const
{
    return m_clock->nowMs();
}

// createStreams() fills all three pointers together, so from construction until the destructor
// each type maps to an existing stream, open or not.
BaseStream *ConnectionManager::streamFor(ConnectionType type) const
{
    switch (type) {
    case ConnectionType::Usb:
        return m_usbStream.get();
    case ConnectionType::Wifi:
        return m_wifiStream.get();
    default:
        return m_serialStream.get();
    }
}

// Takes no lock on purpose. isConnected() calls it with m_streamsMutex held, and locking that
// non-recursive mutex again would deadlock. Callers on the owner thread do not need the lock.
bool ConnectionManager::activeStreamOpen() const
{
    BaseStream *stream = activeStream();
    return stream && stream->isOpen();
}

// Returns false for a duplicate call or a failed open. m_connectionType changes before the
// attempt, while m_address and m_lastConnectionType are set only after the stream has opened, so a
// failed attempt does not record its own address.
bool ConnectionManager::openConnection(ConnectionType type, const QByteArray &address)
{
    // exchange() tests and sets in one step, so of two callers arriving together just one goes on.
    // The guard is created after this test; otherwise the refused call would clear the flag of the
    // open still running.
    if (s_openInProgress.exchange(true)) {
        logWarning("open() is already in progress, ignoring duplicate call");
        return false;
    }
    OpenGuard guard{s_openInProgress};

    // Whatever the dropped link left unread is not this link's concern.
    cancelDeferredDisconnect();
    // Cleared ahead of the close(true) below: were it still set, close() would return early and
    // leave the streams open.
    m_closed = false;
    emit sigConnectionState(ConnectionState::Connecting);
    m_maxClientsReached = false;
    logInfo(text(QStringLiteral("Opening connection: type=%1, address=%2")
                     .arg(typeName(type), QString::fromUtf8(address))));

    if (activeStreamOpen()) {
        logDebug("Closing existing connection before opening new one");
        close(true);
    } else {
        // The active type is not open, but another stream might be, so all three are closed.
        // Unlike close(), this path emits no disconnected().
        m_heartbeatTimer->stop();
        m_wifiStream->close();
        m_usbStream->close();
        m_serialStream->close();
    }

    m_connectStartTime = now();
    // Set before the generation is raised, so a reader that sees the new generation also picks the
    // new type's stream.
    m_connectionType = type;
    // Before the open: every byte read from here on belongs to the new link.
    ++m_linkGeneration;

    BaseStream *stream = streamFor(type);
    if (!stream->open(address.toStdString())) {
        logError("Connection failed to: " + address.toStdString());
        m_connectStartTime = 0;
        m_currentStream = nullptr;
        // One failed attempt does not end a reconnect sequence, so ConnectFailed is held back
        // while one is running.
        if (m_isReconnecting)
            logInfo("Reconnect attempt failed");
        else
            emit sigConnectionState(ConnectionState::ConnectFailed);
        return false;
    }

    m_currentStream = stream;
    logInfo("Connected to machine via " + text(typeName(type)));
    m_lastConnectionType = type;
    m_address = address;
    // The new link has not been closed by hand; a late report about the old
    // one must not make the next real drop look manual.
    m_manualDisconnect = false;
    // Gives the new link a fresh activity time. Otherwise it would start with the 0 left by
    // close() or with the time of the old link's last byte.
    m_lastDataTime = now();
    if (!m_heartbeatTimer->isActive()) {
        startHeartbeat();
        logDebug("Heartbeat timer started");
    }
    // Needed a second time: the close(true) above sets m_closed again, and with it left true the
    // next close() would do nothing to this open link.
    m_closed = false;
    emit sigConnectionState(ConnectionState::Connected);
    return true;
}

// May be called repeatedly. Every call records manual, stops the heartbeat and cancels a transfer,
// but the streams are closed and disconnected() is emitted only if no close() has run since the
// last open.
void ConnectionManager::close(bool manual)
{
    qCDebug(lcMachine) << "ConnectionManager::close"
                       << "# ConnectionManager::close";
    m_manualDisconnect = manual;
    // The destructor deletes the timer before its final close.
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    if (m_fileTransferManager)
        m_fileTransferManager->cancelTransfer();
    if (m_closed) {
        qCDebug(lcMachine) << "ConnectionManager::close: already closed";
        return;
    }
    m_closed = true;
    m_usbStream->close();
    m_wifiStream->close();
    m_serialStream->close();
    m_currentStream = nullptr;
    m_lastDataTime = 0;
    m_connectStartTime = 0;
    // openConnection() can call close() in the middle of a reconnect sequence, and the sequence's
    // state has to survive that.
    if (!m_isReconnecting)
        resetReconnectState();
    m_uploading = false;
    m_downloading = false;
    logInfo("Disconnected from machine");
    emit disconnected();
}

// device.kind is a plain number cast to the enum; one that matches no case reaches the last return
// and gives an empty address, which connectToDevice() refuses.
QByteArray ConnectionManager::connectionAddressFor(const DiscoveredDevice &device)
{
    switch (static_cast<ConnectionType>(device.kind)) {
    case ConnectionType::Usb:
    case ConnectionType::Serial:
    case ConnectionType::Bluetooth:
        return device.portOrPath.toUtf8();
    case ConnectionType::Wifi:
        // Both parts are required: a host "h" with port 2222 gives "h:2222", while port 0 gives an
        // empty address.
        if (!device.ipAddress.isEmpty() && device.port > 0)
            return (device.ipAddress + QLatin1Char(':') + QString::number(device.port)).toUtf8();
        return QByteArray();
    }
    return QByteArray();
}

// Both checks come before openConnection(), so a device without an identifier or address leaves
// the current link untouched.
bool ConnectionManager::connectToDevice(const DiscoveredDevice &device)
{
    if (device.identifier.isEmpty()) {
        logError("Invalid device: empty ID");
        return false;
    }
    logInfo("Connecting to device: " + text(device.name) + " [" + text(device.identifier) + "]");
    const QByteArray address = connectionAddressFor(device);
    if (address.isEmpty()) {
        logError("Cannot determine connection address for device");
        return false;
    }
    // Only the four known kinds have an address.
    return openConnection(static_cast<ConnectionType>(device.kind), address);
}

bool ConnectionManager::isConnected()
{
    std::lock_guard<std::mutex> lock(m_streamsMutex);
    return activeStreamOpen();
}

bool ConnectionManager::write(const std::vector<uint8_t> &bytes)
{
    // Held through the stream's write, so createStreams() cannot swap the stream away and destroy
    // it meanwhile. Only the failure path releases it early, before logging.
    std::unique_lock<std::mutex> lock(m_streamsMutex);
    BaseStream *stream = activeStream();
    if (!stream || !stream->isOpen()) {
        lock.unlock();
        logError("Cannot send data: not connected");
        return false;
    }
    // The host's own writes are no sign of life from the peer, so they do
    // not count as activity: a silent peer must still time out.
    return stream->write(bytes);
}

bool ConnectionManager::write(const QByteArray &bytes)
{
    return write(toVector(bytes));
}

QByteArray ConnectionManager::readAll()
{
    QByteArray bytes;
    {
        std::lock_guard<std::mutex> lock(m_streamsMutex);
        // Also once the link dropped: the frames that came before the drop
        // are still to be parsed.
        const ConnectionType type = m_connectionType.load();
        if (type == ConnectionType::Wifi)
            bytes = toBytes(m_wifiStream->readUnlessPaused());
        else if (BaseStream *stream = streamFor(type))
            bytes = toBytes(stream->readAll());
    }
    // The lock is already released here. A directly connected listener may call write() or
    // hasData(), which take the same non-recursive mutex and would deadlock otherwise.
    if (!bytes.isEmpty()) {
        m_lastDataTime = now();
        emit sigDataReceived(bytes);
    }
    return bytes;
}

// Does not ask whether the stream is open: bytes left behind by a dropped link still count, and
// feedReceiver() relies on that to know when they have been read.
bool ConnectionManager::hasData()
{
    std::lock_guard<std::mutex> lock(m_streamsMutex);
    BaseStream *stream = activeStream();
    return stream && stream->hasData();
}

// Clears stale input if the link changed, feeds what has arrived, then checks whether a dropped
// link has run dry. exchange(false) lets a single caller post the end of that drop, and it is
// posted, not called, because it belongs on the owner thread.
void ConnectionManager::feedReceiver(StateMachineManager &receiver)
{
    const quint64 generation = m_linkGeneration.load();
    // Both counters start at 0, so nothing is cleared before the first open. That open makes the
    // generation 1, the buffer is cleared once, and later calls leave it alone until the next
    // open.
    if (generation != m_fedGeneration) {
        m_fedGeneration = generation;
        receiver.clearReceiveBuffer();
    }
    const QByteArray bytes = readAll();
    if (!bytes.isEmpty())
        receiver.feedData(bytes);
    // The dropped link's last frames are parsed, and what they asked for
    // (the client-limit alarm's suppression) is posted ahead of this.
    if (m_awaitingDrain.load() && !hasData() && m_awaitingDrain.exchange(false))
        QMetaObject::invokeMethod(this, &ConnectionManager::finishDeferredDisconnect,
                                  Qt::QueuedConnection);
}

// Takes no lock, unlike isConnected(), so it is for the owner thread. Any link other than an open
// USB one gives a default-constructed info.
QUsbDeviceInfo ConnectionManager::currentUsbDeviceInfo()
{
    if (m_connectionType.load() == ConnectionType::Usb && m_usbStream && m_usbStream->isOpen())
        return m_usbStream->connectedDeviceInfo();
    return QUsbDeviceInfo();
}

// Only tests; the caller sets the flag once its own checks have passed, so an early return there
// has nothing to undo.
bool ConnectionManager::beginTransfer(std::atomic<bool> &flag, const char *busyMessage,
                                      const char *notConnectedMessage)
{
    if (flag.load()) {
        logError(busyMessage);
        return false;
    }
    if (!activeStreamOpen()) {
        logError(notConnectedMessage);
        return false;
    }
    return true;
}

// Example: an upload is requested while a download runs. m_uploading is false, so beginTransfer()
// lets it through; if the start is then refused, only m_uploading is cleared and the heartbeat
// stays off until the download ends.
void ConnectionManager::endFailedTransferStart(std::atomic<bool> &flag)
{
    // Nothing was started: the link must not stay busy and unsupervised. A
    // transfer already running keeps the heartbeat off until it ends.
    flag = false;
    if (!isTransferring())
        restartHeartbeatIfOpen();
}

void ConnectionManager::startHeartbeat()
{
    // Marks that no check has been made since this start, so a pause such as a file transfer is
    // not mistaken for a held-up thread.
    m_lastHeartbeatCheck = 0;
    m_heartbeatTimer->start(m_heartbeatInterval);
}

// Leaves a running heartbeat alone, since starting it again would erase the time of its last
// check.
void ConnectionManager::restartHeartbeatIfOpen()
{
    if (activeStreamOpen() && !m_heartbeatTimer->isActive())
        startHeartbeat();
}

bool ConnectionManager::downloadFile(const QString &remotePath, const QString &localPath,
                                     const QString &encodedRemotePath)
{
    if (!beginTransfer(m_downloading, "Another file download is in progress",
                       "Cannot download: not connected"))
        return false;
    // The flag is set and the heartbeat stopped before the start, so the finish report, which
    // reverses both, cannot come ahead of them.
    m_downloading.exchange(true);
    m_heartbeatTimer->stop();
    const bool started =
        m_fileTransferManager->startDownload(activeStream(), remotePath, localPath,
                                             encodedRemotePath, kDownloadRetries, kDownloadTimeout);
    if (!started)
        endFailedTransferStart(m_downloading);
    return started;
}

// True means only that the transfer has started; its outcome arrives later through
// sigTransferFinished.
bool ConnectionManager::uploadFile(const QString &localPath, const QString &remotePath)
{
    if (!beginTransfer(m_uploading, "Another file transfer is in progress",
                       "Cannot upload: not connected"))
        return false;
    // Checked before the flag is set and the heartbeat stopped, so a missing file changes nothing.
    if (!QFileInfo::exists(localPath)) {
        logError("File does not exist: " + text(localPath));
        return false;
    }
    m_uploading.exchange(true);
    m_heartbeatTimer->stop();
    logInfo("Heartbeat temporarily disabled for file transfer");
    const bool started = m_fileTransferManager->startUpload(activeStream(), localPath, remotePath,
                                                            kUploadRetries, kUploadTimeout);
    if (!started)
        endFailedTransferStart(m_uploading);
    return started;
}

// Same course as uploadFile(), but the content comes from memory, so there is no local file to
// check.
bool ConnectionManager::uploadData(const QByteArray &data, const QString &remotePath)
{
    if (!beginTransfer(m_uploading, "Another file transfer is in progress",
                       "Cannot upload: not connected"))
        return false;
    m_uploading.exchange(true);
    m_heartbeatTimer->stop();
    logInfo("Heartbeat temporarily disabled for file transfer");
    const bool started = m_fileTransferManager->startUploadData(activeStream(), data, remotePath,
                                                                kUploadRetries, kUploadTimeout);
    if (!started)
        endFailedTransferStart(m_uploading);
    return started;
}

// Leaves the flags and the heartbeat as they are; onTransferFinished() puts them right when the
// transfer reports its end.
void ConnectionManager::cancelTransfer()
{
    if (m_fileTransferManager)
        m_fileTransferManager->cancelTransfer();
}

// Asks the transfer manager and not the two flags, because close() clears those without waiting
// for the transfer to end.
bool ConnectionManager::isTransferring() const
{
    return m_fileTransferManager && m_fileTransferManager->isRunning();
}

bool ConnectionManager::isTransferHoldingStream() const
{
    return m_fileTransferManager && m_fileTransferManager->isStreamHeld();
}

void ConnectionManager::onTransferProgress(int, int, int) {}

void ConnectionManager::onTransferFinished(TransState transState, QString message, bool isUpload)
{
    const std::string msg = text(message);
    // The state only selects the log line; whatever it is, the steps after the switch run and the
    // state is passed on unchanged.
    switch (transState) {
    case DOWNLOAD_SUCCESS:
        logInfo("文件下载完成: " + msg);
        break;
    case DOWNLOAD_SAME_MD5:
        logInfo("文件对比md5完成: " + msg);
        break;
    case DOWNLOAD_CANCELED_BY_USER:
    case DOWNLOAD_CANCELED_BY_MACHINE:
    case DOWNLOAD_FAILED:
    case LOCAL_FILE_ERROR:
    case TRANSFER_ERROR:
    case DOWNLOAD_OPEN_FAILED:
        logError("文件下载失败: " + msg);
        break;
    case UPLOAD_SUCCESS:
        logInfo("文件上传完成: " + msg);
        break;
    case UPLOAD_CANCELED_BY_USER:
    case UPLOAD_FAILED:
    case UPLOAD_CANCELED_BY_MACHINE:
        logInfo("文件上传失败" + msg);
        break;
    default:
        break;
    }
    // Stamped before the heartbeat starts again. With a time-out of 30000 ms, a transfer of 60
    // seconds would otherwise look like a minute of silence and could end a healthy link.
    m_lastDataTime = now();
    m_uploading = false;
    m_downloading = false;
    // If the link was closed during the transfer, the heartbeat stays off.
    if (activeStreamOpen() && !m_heartbeatTimer->isActive()) {
        startHeartbeat();
        logInfo("Heartbeat timer restored after transfer finished");
    }
    // Emitted last, so a listener that starts the next transfer from here finds the flags clear,
    // and the heartbeat is not started again behind its back.
    emit sigTransferFinished(transState, message, isUpload);
}

// Sees only bytes announced after the call begins, so an answer that came earlier is missed. Other
// events on this thread are handled during the wait, so the link may close before it returns;
// false means expected did not arrive in time.
bool ConnectionManager::waitForResponse(const QByteArray &expected, int timeoutMs)
{
    QEventLoop loop;
    QByteArray buffer;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop is the context object, so chunks emitted by readAll() on another thread are queued
    // to this one and buffer needs no lock. Chunks are joined before the search: "o" followed by
    // "k" still matches "ok".
    const auto connection =
        connect(this, &ConnectionManager::sigDataReceived, &loop, [&](const QByteArray &chunk) {
            buffer.append(chunk);
            if (buffer.contains(expected)) {
                timer.stop();
                loop.quit();
            }
        });
    timer.start(timeoutMs);
    loop.exec();
    // The lambda refers to local variables, so the connection is cut before they go out of scope.
    disconnect(connection);
    // Decided by the buffer and not by what ended the loop, so an answer that arrives just as the
    // timer fires still counts.
    return buffer.contains(expected);
}
