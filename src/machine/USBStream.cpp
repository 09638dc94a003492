/*
 * Drives a bulk USB link: opens a device with an IN and an OUT endpoint, buffers what arrives and
 * runs file transfers over the same link through an XMODEM engine. onDataReceived() fills
 * m_receiveBuffer under m_mutex and wakes waiters; readAll() and read() drain it, while writes go
 * straight to the OUT endpoint. During a transfer m_paused shuts out readAll(), hasData() and
 * write(), which leaves the incoming frames to the engine's callbacks. close() sets m_abort and
 * gives the device object away, and the next open() creates a new one. Loss of the device is
 * reported once per link through reportRemoved().
 */
#include "internal/USBStream.h"

#include "ModuleBase.h"
#include "XMODEM.h"

#include "internal/Bytes.h"
#include "internal/Log.h"
#include "internal/StreamTransfer.h"
#include "internal/StreamTexts.h"

#include <usblink/QUsb.h>
#include <usblink/QUsbDevice.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>

#include <chrono>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>

using Machine::Internal::toBytes;
using Machine::Internal::toVector;
using namespace Machine::Internal::TransferTexts;

namespace {

const char kUsbStatusPrefix[] = "USB Stream - ";
const char kUsbReadPrefix[] = "usbGetcWrapper: ";

// usblink's information level.
constexpr QUsb::LogLevel kUsbLogLevel = 3;
constexpr quint16 kUsbTransferTimeoutMs = 1000;
// Time for bytes the device held from before the open to arrive and be dropped.
constexpr unsigned long kUsbResidualSettleMs = 50;
// Least time between two bus lookups by checkPresence(), so that a burst of transfer errors does
// not cause a lookup for each error.
constexpr qint64 kUsbPresenceIntervalMs = 2000;
constexpr int kUsbOwnThreadEventsMs = 5;
// Longest single wait in read(). cancelTransfer() sets m_abort without waking the waiter, so this
// bounds how late a cancel is noticed: with 250 ms left, a quiet link is waited on for at most
// 100, 100 and 50 ms.
constexpr int kUsbWaitSliceMs = 100;

// Devices handed to a closer thread and not yet deleted. Atomic because the closer threads lower
// it while devicesClosing() may read it from elsewhere.
std::atomic<int> g_usbDevicesClosing{0};

// Gives lowercase digits without prefix or padding: 0x00AF becomes "af", so callers put the "0x"
// in front themselves.
QString usbHex(unsigned value)
{
    return QString::number(value, 16);
}

std::string usbText(const QString &text)
{
    return text.toStdString();
}

} // namespace

// The engine reaches the stream through callbacks that capture this, so it must not be used after
// the stream is gone.
USBStream::USBStream(QObject *parent) : BaseStream(parent)
{
    createDevice();
    m_engine = std::make_unique<XMODEM>(
        [this](int count, double timeoutSeconds) {
            return toBytes(readForTransfer(count, timeoutSeconds));
        },
        [this](const QByteArray &frame) { sendForTransfer(toVector(frame)); },
        QString::fromLatin1(XMODEM::MODE_USB));
    // A reported removal is enough to make the link count as down for the engine, even while the
    // device object still says it is connected.
    m_engine->setLinkState([this] { return isOpen() && !m_removalReported.load(); });
}

// Abort and wake come first so that a read() waiting on another thread can leave. The engine goes
// last, while the members its callbacks use still exist.
USBStream::~USBStream()
{
    qCDebug(lcMachineStream) << "USBStream::~USBStream";
    {
        QMutexLocker lock(&m_mutex);
        m_abort = true;
        m_waitCondition.wakeAll();
    }
    closeUsbDevice();
    m_engine.reset();
}

void USBStream::createDevice()
{
    m_usbDevice = std::make_unique<QUsbDevice>();
    m_usbDevice->setLogLevel(kUsbLogLevel);
}

// An open link is closed before the lookup, so a failed lookup leaves the stream closed.
// m_deviceInfo is replaced even when the result is invalid.
bool USBStream::open(const std::string &address)
{
    if (isOpen())
        close();
    qCDebug(lcMachineStream) << "Opening USB device with ID:" << QString::fromStdString(address);
    bool ambiguous = false;
    const QUsbDeviceInfo info = QUsb::getDeviceInfo(QString::fromStdString(address), &ambiguous);
    {
        QMutexLocker lock(&m_mutex);
        m_deviceInfo = info;
    }
    if (!info.isValid()) {
        logError("Cannot find USB device for ID: " + address);
        return false;
    }
    return open(info);
}

bool USBStream::open(const QUsbDeviceInfo &info)
{
    if (isOpen())
        close();
    {
        // close() and resetDevice() give the device object up, so a stream that was used before
        // needs a new one here.
        QMutexLocker lock(&m_mutex);
        if (!m_usbDevice)
            createDevice();
    }
    // close() above sets both flags, so they are cleared after it. A set m_abort would end the
    // next read() early, and a set m_removalReported would show the engine a dead link and silence
    // a real removal.
    m_abort = false;
    m_removalReported = false;
    if (!info.isValid()) {
        logError("Invalid USB device info");
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_deviceInfo = info;
        // Bytes of an earlier link are not this one's.
        m_receiveBuffer.clear();
    }
    m_vid = info.vid();
    m_pid = info.pid();
    m_serialNumber = info.serialNumber();
    m_interfaceNumber = info.interfaceNumber();

    logInfo(usbText(QStringLiteral("Opening USB device: ") + info.label()));
    logInfo(usbText(QStringLiteral("  Device ID: ") + info.deviceId()));
    logInfo(usbText(QStringLiteral("  VID:PID: 0x%1:0x%2").arg(usbHex(m_vid), usbHex(m_pid))));
    logInfo(usbText(QStringLiteral("  Endpoint IN: 0x") + usbHex(info.endpointIn())));
    logInfo(usbText(QStringLiteral("  Endpoint OUT: 0x") + usbHex(info.endpointOut())));

    // The product id goes in ahead of the vendor id here, the reverse of the VID:PID order in the
    // log.
    m_usbDevice->setId(QUsb::Id(m_pid, m_vid, info.bus(), info.port(), 0, 0));
    m_usbDevice->setPortPath(info.portPath());
    m_usbDevice->setConfig(QUsb::Config(1, static_cast<quint8>(m_interfaceNumber), 0));
    m_usbDevice->setTimeout(kUsbTransferTimeoutMs);
    if (m_usbDevice->open() != 0) {
        logError(usbText(QStringLiteral("Failed to open USB device: ")
                         + m_usbDevice->statusString()));
        return false;
    }

    {
        // Readers on other threads look at the endpoints under the lock.
        QMutexLocker lock(&m_mutex);
        m_endpointIn =
            new QUsbEndpoint(m_usbDevice.get(), QUsbEndpoint::bulkEndpoint, info.endpointIn());
        m_endpointOut =
            new QUsbEndpoint(m_usbDevice.get(), QUsbEndpoint::bulkEndpoint, info.endpointOut());
    }
    // Connected before the endpoints open, so that no data or error signal from the first transfer
    // is missed.
    connect(m_endpointIn, &QIODevice::readyRead, this, &USBStream::onDataReceived);
    connect(m_endpointIn, &QUsbEndpoint::error, this, &USBStream::onInError);

    const bool inOpened = m_endpointIn->open(QIODevice::ReadOnly);
    if (inOpened) {
        m_endpointIn->setPolling(true);
        logInfo("IN endpoint opened successfully");
    } else {
        logError("Failed to open IN endpoint");
    }
    const bool outOpened = m_endpointOut->open(QIODevice::WriteOnly);
    if (outOpened)
        logInfo("OUT endpoint opened successfully");
    else
        logError("Failed to open OUT endpoint");

    if (!inOpened || !outOpened) {
        logError("Failed to open one or both endpoints");
        // The device object is kept for the next open(), so its endpoints have to be deleted by
        // hand. The pointers are swapped out under the lock first; readers then find null instead
        // of an object being deleted.
        QUsbEndpoint *in = nullptr;
        QUsbEndpoint *out = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            std::swap(in, m_endpointIn);
            std::swap(out, m_endpointOut);
        }
        delete in;
        delete out;
        qCDebug(lcMachineStream) << "USBStream::open" << "m_usbDevice->close();";
        m_usbDevice->close();
        return false;
    }

    logInfo("USB endpoints initialized successfully");
    logInfo(usbText(QStringLiteral("IN endpoint status: %1, OUT endpoint status: %2")
                        .arg(int(m_endpointIn->status()))
                        .arg(int(m_endpointOut->status()))));
    QThread::msleep(kUsbResidualSettleMs);
    const QByteArray residual = m_endpointIn->readAll();
    if (!residual.isEmpty())
        logInfo("Cleared " + std::to_string(residual.size())
                + " bytes of residual data from USB buffer");
    logInfo(usbText(QStringLiteral("USB device opened: ") + info.product()));
    emit portOpened();
    return true;
}

// Whether the link was open has to be noted before closeUsbDevice(), because isOpen() is false
// afterwards. portClosed() is therefore emitted once per open link, and closing a closed stream is
// silent. The signal goes out after the lock is released, so its slots may call methods that take
// the lock.
void USBStream::close()
{
    qCDebug(lcMachineStream) << "USBStream::close";
    bool wasOpen = false;
    {
        QMutexLocker lock(&m_mutex);
        m_abort = true;
        m_waitCondition.wakeAll();
        wasOpen = isOpen();
        closeUsbDevice();
    }
    if (wasOpen) {
        logInfo("USB connection closed");
        emit portClosed();
    }
}

void USBStream::closeUsbDevice()
{
    qCDebug(lcMachineStream) << "USBStream::closeUsbDevice";
    // A wanted close is no removal: with the flag already set, reportRemoved() stays silent, and
    // the engine's link check turns false.
    m_removalReported = true;
    // The endpoints belong to the device and go with it.
    m_endpointIn = nullptr;
    m_endpointOut = nullptr;
    m_interfaceNumber = -1;
    if (!m_usbDevice) {
        qCDebug(lcMachineStream) << "USBStream::closeUsbDevice" << "m_usbDevice is null";
        return;
    }
    // Moved out of the member at once, so isOpen() is false from here on whichever way the method
    // ends.
    std::unique_ptr<QUsbDevice> device = std::move(m_usbDevice);
    // Signals are cut before the device closes; a late readyRead or error from the old endpoints
    // would otherwise still reach this stream's slots.
    device->disconnect();
    for (QObject *child : device->children())
        child->disconnect(this);
    // A QObject can be moved to another thread only from the thread it lives in, so a device
    // living elsewhere also takes this path and is destroyed on return.
    if (!device->isConnected() || device->thread() != QThread::currentThread()) {
        qCDebug(lcMachineStream) << "USBStream::closeUsbDevice" << "USB device already closed";
        return; // the device closes itself as it is destroyed
    }
    qCDebug(lcMachineStream) << "USBStream::closeUsbDevice" << "closing USB device asynchronously";
    // usblink's close waits for transfers in flight; nobody here waits for it.
    QUsbDevice *raw = device.release();
    // Raised before the closer thread exists and lowered after the delete, so a device is counted
    // for as long as its background close lasts.
    ++g_usbDevicesClosing;
    QThread *closer = QThread::create([raw] {
        raw->close();
        delete raw;
        --g_usbDevicesClosing;
    });
    raw->moveToThread(closer);
    // Nobody keeps a pointer to the thread, so it deletes itself once it has finished.
    connect(closer, &QThread::finished, closer, &QObject::deleteLater);
    closer->start(QThread::InheritPriority);
}

bool USBStream::isOpen()
{
    return m_usbDevice && m_usbDevice->isConnected();
}

bool USBStream::otherOperationsPaused() const
{
    return m_paused.load();
}

// Returns true only if the endpoint accepted all the bytes, at the first try or with one more
// write for the rest. Callers check beforehand that m_endpointOut is set.
bool USBStream::endpointWrite(const QByteArray &bytes)
{
    qint64 accepted = -1;
    try {
        accepted = m_endpointOut->write(bytes);
    } catch (const std::exception &error) {
        logError(std::string("USB send error: ") + error.what());
        return false;
    }
    if (accepted < 0) {
        logError("USB write failed");
        // A failed write alone does not prove that the device was removed. While it still counts
        // as connected the bus is asked; otherwise the removal is reported at once.
        if (m_usbDevice && m_usbDevice->isConnected())
            checkPresence(QStringLiteral("USB write failed and device is gone"));
        else
            reportRemoved(QStringLiteral("USB write failed and device is disconnected"));
        return false;
    }
    if (accepted == bytes.size())
        return true;
    logError(usbText(QStringLiteral("USB write incomplete: wrote %1 of %2 bytes")
                         .arg(accepted)
                         .arg(bytes.size())));
    // If 200 of 512 bytes were accepted, the other 312 are written from offset 200, and the call
    // succeeds only if all 312 are taken.
    if (accepted > 0 && m_endpointOut->write(bytes.mid(int(accepted))) == bytes.size() - accepted) {
        logInfo("Successfully wrote remaining data");
        return true;
    }
    return false;
}

// Returns false without an error line while paused, and true for empty data, for which nothing
// reaches the endpoint.
bool USBStream::write(const std::vector<uint8_t> &data)
{
    // Any pause, not only this stream's own transfers: the file-transfer
    // layer's engine must see every frame.
    if (otherOperationsPaused())
        return false;
    if (!isOpen() || !m_endpointOut) {
        logError("Cannot send: USB device not connected or no output endpoint");
        return false;
    }
    if (data.empty())
        return true;
    return endpointWrite(toBytes(data));
}

// Hands out the whole buffer in one go and leaves it empty. While paused it returns nothing and
// leaves the bytes for read(), which the engine uses.
std::vector<uint8_t> USBStream::readAll()
{
    if (otherOperationsPaused())
        return {};
    QMutexLocker lock(&m_mutex);
    // Also after the link ended: its last frames are still to be parsed.
    QByteArray bytes;
    bytes.swap(m_receiveBuffer);
    return toVector(bytes);
}

// Ready also means that the OUT endpoint has no earlier bytes left to send.
bool USBStream::isReady()
{
    return isOpen() && m_endpointOut && m_endpointOut->bytesToWrite() == 0;
}

bool USBStream::hasData()
{
    if (otherOperationsPaused())
        return false;
    QMutexLocker lock(&m_mutex);
    return !m_receiveBuffer.isEmpty();
}

// Collects bytes from m_receiveBuffer until maxBytes, the deadline, an abort or the loss of the
// device ends the loop. Whatever was gathered by then is returned, so callers must check the size
// of the result. There is no pause check, since the engine reads through here while other
// operations are paused.
std::vector<uint8_t> USBStream::read(int maxBytes, double timeoutSeconds)
{
    bool readable = false;
    {
        QMutexLocker lock(&m_mutex);
        readable = readableLocked();
    }
    if (maxBytes <= 0 || !readable) {
        logWarning(std::string(kUsbReadPrefix) + "invalid parameters or device not open");
        return {};
    }
    using Clock = std::chrono::steady_clock;
    // 2.5 s gives 2500 ms; a zero, negative or too large timeout counts as 0 ms.
    const double budget = timeoutSeconds * 1000.0;
    const Clock::time_point deadline =
        Clock::now()
        + std::chrono::milliseconds(budget > 0 && budget < 2147483647.0 ? qint64(budget) : 0);
    const bool ownThread = QThread::currentThread() == thread();
    QByteArray result;
    while (result.size() < maxBytes) {
        if (Clock::now() > deadline) {
            logWarning(std::string(kUsbReadPrefix) + "timeout");
            break;
        }
        // onDataReceived() runs on the stream's own thread, and a read() there would hold up the
        // very slot that fills the buffer, so it handles events itself. User input stays queued,
        // which keeps new user actions out of the middle of a read.
        if (ownThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                            kUsbOwnThreadEventsMs);
        if (m_abort.load()) {
            logInfo(std::string(kUsbReadPrefix) + "cancelled");
            break;
        }
        QMutexLocker lock(&m_mutex);
        // Events handled above, or another thread, may have closed the link since the last pass.
        if (!readableLocked()) {
            lock.unlock();
            logWarning(std::string(kUsbReadPrefix) + "device not open");
            break;
        }
        if (!m_receiveBuffer.isEmpty()) {
            // With maxBytes 10, 7 bytes gathered and 5 in the buffer, 3 are taken and 2 stay for
            // the next call.
            const int take = qMin(m_receiveBuffer.size(), maxBytes - result.size());
            result.append(m_receiveBuffer.left(take));
            m_receiveBuffer.remove(0, take);
            if (result.size() >= maxBytes)
                break;
        }
        const qint64 remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining < 1)
            break;
        // The lock is held from the check for an empty buffer into the wait, so bytes arriving in
        // between cannot be missed.
        if (m_receiveBuffer.isEmpty()
            && !m_waitCondition.wait(&m_mutex, ulong(qMin<qint64>(remaining, kUsbWaitSliceMs))))
            logDebug(std::string(kUsbReadPrefix) + "wait timeout");
        if (m_abort.load() || !readableLocked())
            break;
    }
    return toVector(result);
}

// The caller must hold m_mutex, because open() and close() change the endpoint pointer under it.
bool USBStream::readableLocked() const
{
    return m_endpointIn && m_usbDevice && m_usbDevice->isConnected();
}

// Unlike write(), this works during a pause and drops a failure without telling the caller.
void USBStream::send(const std::vector<uint8_t> &data, double timeoutSeconds)
{
    Q_UNUSED(timeoutSeconds)
    if (data.empty() || !isOpen() || !m_endpointOut)
        return;
    endpointWrite(toBytes(data));
}

std::vector<uint8_t> USBStream::readForTransfer(int maxBytes, double timeoutSeconds)
{
    return read(maxBytes, timeoutSeconds);
}

bool USBStream::sendFile(const std::string &localPath, const std::string &md5,
                         TransferProgressCallback progress)
{
    if (!isOpen()) {
        logError("Cannot upload: USB device not open");
        return false;
    }
    std::ifstream file;
    if (!Machine::Internal::openStreamUpload(file, localPath, md5))
        return false;
    // The pause starts only after the file was opened, so the early returns above have nothing to
    // undo. It is lifted whatever outcome the engine returns.
    m_transferRunning = true;
    pauseOtherOperations();
    const TransState outcome = m_engine->send(file, QString::fromStdString(md5), kTransferTimeout,
                                              XMODEM::ProgressCallback(progress));
    file.close();
    resumeOtherOperations();
    m_transferRunning = false;
    return Machine::Internal::finishStreamUpload(outcome, localPath);
}

bool USBStream::receiveFile(const std::string &localPath, const std::string &md5,
                            TransferProgressCallback progress)
{
    if (!isOpen()) {
        logError("Cannot download: USB device not open");
        return false;
    }
    std::ofstream file;
    if (!Machine::Internal::openStreamDownload(file, localPath, md5))
        return false;
    m_transferRunning = true;
    pauseOtherOperations();
    const TransState outcome =
        m_engine->recv(file, QString::fromStdString(md5), kReceiveFileRetries, kTransferTimeout,
                       kReceiveFileRetryDelay, XMODEM::ProgressCallback(progress));
    // Closed before finishStreamDownload() gets the path, so that bytes still buffered in the
    // stream object are written out first.
    file.close();
    resumeOtherOperations();
    m_transferRunning = false;

    return Machine::Internal::finishStreamDownload(outcome, localPath);
}

// The engine is told first; m_abort then ends a read() in progress, and by the time the short
// result reaches the engine the cancel request is already set.
void USBStream::cancelTransfer()
{
    m_engine->requestCancel();
    m_abort = true;
}

int USBStream::type()
{
    return TYPE_USB;
}

std::string USBStream::statusText()
{
    if (!isOpen())
        return std::string(kUsbStatusPrefix) + "Not connected";
    return usbText(QString::fromLatin1(kUsbStatusPrefix)
                   + QStringLiteral("VID: 0x%1, PID: 0x%2, Serial: %3, Interface: %4, Connected: %5")
                         .arg(usbHex(m_vid), usbHex(m_pid), m_serialNumber,
                              usbHex(unsigned(m_interfaceNumber)),
                              isOpen() ? QStringLiteral("Yes") : QStringLiteral("No")));
}

// Setting the flag and emptying the buffer happen under one lock, so leftovers of normal traffic
// are not read as the first bytes of a transfer.
void USBStream::pauseOtherOperations()
{
    QMutexLocker lock(&m_mutex);
    m_paused = true;
    m_receiveBuffer.clear();
    logDebug("USB other operations paused");
}

// The buffer is not cleared here: what arrived after the transfer's last read goes to the next
// readAll().
void USBStream::resumeOtherOperations()
{
    QMutexLocker lock(&m_mutex);
    m_paused = false;
    logDebug("USB other operations resumed");
}

QUsbDeviceInfo USBStream::connectedDeviceInfo()
{
    QMutexLocker lock(&m_mutex);
    return isOpen() ? m_deviceInfo : QUsbDeviceInfo();
}

XMODEM &USBStream::engine()
{
    return *m_engine;
}

int USBStream::devicesClosing()
{
    return g_usbDevicesClosing.load();
}

void USBStream::onDataReceived()
{
    if (!m_endpointIn) {
        logError("onDataReceived: m_endpointIn is null");
        return;
    }
    if (!isOpen()) {
        logError("onDataReceived: device not open");
        return;
    }
    // The pointer is tested again on each pass because a slot of dataReceived() may close the
    // stream.
    while (m_endpointIn && m_endpointIn->bytesAvailable() > 0) {
        const QByteArray chunk = m_endpointIn->readAll();
        if (chunk.isEmpty()) {
            logDebug("onDataReceived: empty data");
            break;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_receiveBuffer.append(chunk);
            m_waitCondition.wakeAll();
        }
        // Emitted after the lock is released, so a directly connected slot can call readAll(),
        // which takes the same lock.
        emit dataReceived(chunk);
    }
}

void USBStream::onInError(QUsbEndpoint::Status status)
{
    switch (status) {
    case QUsbEndpoint::transferTimeout:
    case QUsbEndpoint::transferCanceled:
        // The polling read times out every second without data.
        return;
    case QUsbEndpoint::transferNoDevice:
        reportRemoved(QStringLiteral("USB transfer reported no device"));
        return;
    default:
        checkPresence(QStringLiteral("USB device is no longer enumerated"));
        return;
    }
}

// Looks the device up on the bus, but not more often than the interval allows. After a check at
// 10000 ms, an error at 11500 is ignored (1500 < 2000) and one at 12100 leads to a new lookup.
void USBStream::checkPresence(const QString &reason)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastPresenceCheck.load() < kUsbPresenceIntervalMs)
        return;
    m_lastPresenceCheck = now;
    if (!isDevicePresent())
        reportRemoved(reason);
}

// The exchange lets only the first caller through, so failed writes, endpoint errors and
// disconnect notices together give one deviceRemoved() per link. The stream is not closed here.
void USBStream::reportRemoved(const QString &reason)
{
    if (m_removalReported.exchange(true))
        return;
    logError(usbText(QStringLiteral("USB device removed: ") + reason));
    emit deviceRemoved(reason);
}
