/*
 * Moves bytes between a QIODevice and libusb's asynchronous transfers, one read or write at a
 * time. readUsb and writeUsb take a gate, fill a transfer, record it in the private part and
 * submit it. Its completion arrives in cbIn or cbOut on the thread that handles libusb's events,
 * passes dropStale, and handleIn or handleOut then updates dataBuffer and emits the signals. The
 * recorded transfer, the buffers and the stop flags are shared between these threads under one
 * lock. Closing, aborting and destroying set stopping first and then wait for the transfer to end.
 */
#include "QUsbEndpoint.h"

#include "QUsbDevice.h"
#include "UsbBackend.h"
#include "internal/Log.h"
#include "internal/QUsbDevicePrivate.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <new>

namespace {

constexpr int kDefaultReadSize = 1024;
constexpr int kHighSpeedBulkReadSize = 512;
constexpr int kOtherReadSize = 64;
// libusb leaves the setup packet out of a control transfer's actual_length but counts it in
// length; handleOut adds it back to compare the two.
constexpr int kControlSetupSize = 8;
// How long a cancelled transfer may take to come back before it is given up.
constexpr int kCancelWaitMs = 1000;

} // namespace

// State shared with the completion callbacks. It is separate from the endpoint because a
// transfer's user_data points here, and this part may have to outlive the endpoint when a transfer
// is late.
class QUsbEndpointPrivate
{
public:
    explicit QUsbEndpointPrivate(QUsbEndpoint *q_)
        : q(q_)
    {
    }

    static void LIBUSB_CALL cbIn(libusb_transfer *transfer);
    static void LIBUSB_CALL cbOut(libusb_transfer *transfer);

    // Returns true when transfer belongs to nobody any more and was freed.
    static bool dropStale(libusb_transfer *transfer);
    void handleIn(libusb_transfer *transfer);
    void handleOut(libusb_transfer *transfer);
    void finishTransfer();
    // Waits until no transfer is in flight; false when msecs ran out.
    bool waitIdle(int msecs);
    void cancelInFlight();
    // Forgets a transfer that did not come back, freeing its gate.
    void abandonInFlight();
    void reportSubmitError(int code);

    QUsbEndpoint *q;
    // Atomic, so status() can read it without the lock while a completion sets it.
    std::atomic<quint8> status{QUsbEndpoint::transferCompleted};
    std::atomic<bool> polling{false};
    // Bytes requested by poll() and by automatic polling; open() picks the value from the endpoint
    // type and device speed.
    int readSize = kDefaultReadSize;

    // Guards transfer, transferIsWrite, stopping, orphaned and both buffers. It is not recursive,
    // so signals are emitted with it released: a directly connected slot may call read() or
    // bytesAvailable(), which take it.
    mutable QMutex lock;
    QWaitCondition idle;
    // The transfer in flight, or null. dropStale compares a completion against it to tell whether
    // the transfer still counts.
    libusb_transfer *transfer = nullptr;
    bool transferIsWrite = false;
    // While set, readUsb refuses to start, handleIn does not re-arm and handleOut does not send
    // the rest of a short write.
    bool stopping = false;
    bool orphaned = false;
    // Received bytes not yet read, or bytes being written. One buffer can serve both because
    // open() accepts a single direction.
    QByteArray dataBuffer;
    // Storage that libusb fills during a read. It is separate from dataBuffer so that readData can
    // remove bytes there without moving memory a transfer points at.
    QByteArray transferBuffer;

    // Gates for one read and one write at a time. They are semaphores and not mutexes because the
    // thread that starts a transfer takes the gate and the one that completes it gives it back.
    QSemaphore transferGate{1};
    QSemaphore bufferGate{1};
};

bool QUsbEndpointPrivate::dropStale(libusb_transfer *transfer)
{
    auto *d = static_cast<QUsbEndpointPrivate *>(transfer->user_data);
    QMutexLocker locker(&d->lock);
    if (d->orphaned) {
        // The endpoint is gone; this private part stayed for this moment only.
        locker.unlock();
        usblink::usbBackend().freeTransfer(transfer);
        delete d;
        return true;
    }
    // abandonInFlight has already cleared the record and released the gate for such a transfer, so
    // handling it as usual would release the gate twice.
    if (d->transfer != transfer) {
        locker.unlock();
        usblink::usbBackend().freeTransfer(transfer);
        return true;
    }
    return false;
}

void LIBUSB_CALL QUsbEndpointPrivate::cbIn(libusb_transfer *transfer)
{
    if (dropStale(transfer))
        return;
    static_cast<QUsbEndpointPrivate *>(transfer->user_data)->handleIn(transfer);
}

void LIBUSB_CALL QUsbEndpointPrivate::cbOut(libusb_transfer *transfer)
{
    if (dropStale(transfer))
        return;
    static_cast<QUsbEndpointPrivate *>(transfer->user_data)->handleOut(transfer);
}

// The caller holds lock; the wake lets waitIdle look at the cleared pointer.
void QUsbEndpointPrivate::finishTransfer()
{
    transfer = nullptr;
    idle.wakeAll();
}

void QUsbEndpointPrivate::handleIn(libusb_transfer *t)
{
    const quint8 level = q->logLevel();
    USBLINK_TRACE(level);
    if (level >= 4)
        qCDebug(lcUsb, "IN: status = %d, timeout = %d, endpoint = %x, actual_length = %d, "
                       "length = %d",
                int(t->status), int(t->timeout), unsigned(t->endpoint), t->actual_length,
                t->length);
    // The cast relies on Status having the same numbers as libusb's transfer status.
    const auto transferStatus = static_cast<QUsbEndpoint::Status>(t->status);
    q->setStatus(transferStatus);
    // A read that timed out or was cancelled may still carry bytes the device
    // sent; they are part of the stream and must not be lost.
    const bool keep = transferStatus == QUsbEndpoint::transferCompleted
                      || transferStatus == QUsbEndpoint::transferTimeout
                      || transferStatus == QUsbEndpoint::transferCanceled;
    int appended = 0;
    bool rearm = false;
    {
        QMutexLocker locker(&lock);
        if (keep && t->actual_length > 0) {
            // The copy is limited to the buffer's own size, whatever length the transfer reports.
            appended = qMin(t->actual_length, int(transferBuffer.size()));
            dataBuffer.append(transferBuffer.constData(), appended);
        }
        usblink::usbBackend().freeTransfer(t);
        transferBuffer.clear();
        finishTransfer();
        // Decided under the lock, together with clearing the record, so that polling and stopping
        // are read in one consistent state.
        rearm = polling && !stopping;
    }
    // Has to come before the re-arm below: readUsb takes this gate on the same thread, and while
    // it waited there no completion could run to release it.
    transferGate.release();
    // A timed-out read that carried bytes emits both signals, error first and then readyRead. With
    // polling on, the next read starts after either.
    if (transferStatus != QUsbEndpoint::transferCompleted)
        emit q->error(transferStatus);
    if (appended > 0)
        emit q->readyRead();
    if (rearm)
        q->readUsb(readSize);
}

void QUsbEndpointPrivate::handleOut(libusb_transfer *t)
{
    const quint8 level = q->logLevel();
    USBLINK_TRACE(level);
    int sent = t->actual_length;
    if (t->type == LIBUSB_TRANSFER_TYPE_CONTROL)
        sent += kControlSetupSize;
    auto finalStatus = static_cast<QUsbEndpoint::Status>(t->status);
    q->setStatus(finalStatus);
    if (level >= 4)
        qCDebug(lcUsb, "OUT: status = %d, timeout = %d, endpoint = %x, actual_length = %d, "
                       "length = %d",
                int(t->status), int(t->timeout), unsigned(t->endpoint), t->actual_length,
                t->length);
    {
        QMutexLocker locker(&lock);
        // The sent bytes leave the front of the buffer, so what remains is exactly what a further
        // submit has to send.
        if (sent > 0)
            dataBuffer.remove(0, sent);
        // Only a transfer that completed short goes on; one that failed,
        // timed out or was cancelled could otherwise repeat for ever.
        if (finalStatus == QUsbEndpoint::transferCompleted && sent < t->length
            && !dataBuffer.isEmpty() && !stopping) {
            // The same transfer is reused for the rest: of 1000 bytes with 600 sent, it goes out
            // again with 400. The pointer is fetched anew because removing bytes may have moved
            // the data.
            t->buffer = reinterpret_cast<unsigned char *>(dataBuffer.data());
            t->length = dataBuffer.size();
            const int rc = usblink::usbBackend().submitTransfer(t);
            // The transfer is in flight again, so it stays recorded and bufferGate stays held
            // until its next completion.
            if (rc == 0)
                return;
            finalStatus = QUsbEndpoint::transferError;
            // Status and error are reported without the lock, since a connected slot may call
            // bytesToWrite(), which takes it.
            locker.unlock();
            q->setStatus(finalStatus);
            reportSubmitError(rc);
            locker.relock();
        }
        // Bytes of a failed write are not sent later in front of the next one.
        if (finalStatus != QUsbEndpoint::transferCompleted)
            dataBuffer.clear();
        usblink::usbBackend().freeTransfer(t);
        finishTransfer();
    }
    // From here a writer blocked in writeUsb may append its data; the finished transfer no longer
    // points into dataBuffer.
    bufferGate.release();
    if (finalStatus != QUsbEndpoint::transferCompleted)
        emit q->error(finalStatus);
    if (sent > 0)
        emit q->bytesWritten(sent);
}

// Sleeps on idle, which gives up the lock meanwhile so that the completion can take it. The loop
// checks transfer again after every wake and waits only for the time left, so early wakes do not
// extend the limit. The caller must not hold lock.
bool QUsbEndpointPrivate::waitIdle(int msecs)
{
    QMutexLocker locker(&lock);
    QElapsedTimer timer;
    timer.start();
    while (transfer) {
        const qint64 left = msecs - timer.elapsed();
        if (left <= 0)
            return false;
        idle.wait(&lock, static_cast<unsigned long>(left));
    }
    return true;
}

void QUsbEndpointPrivate::cancelInFlight()
{
    // Holding the lock keeps the recorded transfer from being freed during the call. Cancelling
    // only asks for the end: the transfer still comes back through its callback, usually with the
    // cancelled status.
    QMutexLocker locker(&lock);
    if (transfer)
        usblink::usbBackend().cancelTransfer(transfer);
}

void QUsbEndpointPrivate::abandonInFlight()
{
    bool wasWrite = false;
    {
        QMutexLocker locker(&lock);
        if (!transfer)
            return;
        qCWarning(lcUsb, "QUsbEndpoint: transfer on endpoint %x did not end; giving it up",
                  unsigned(q->endpoint()));
        // Copied under the lock, because the choice of gate below is made after it is released.
        wasWrite = transferIsWrite;
        if (wasWrite)
            dataBuffer.clear();
        else
            transferBuffer.clear();
        // Its late completion finds another transfer recorded and only frees it.
        finishTransfer();
    }
    // The completion that would normally release the gate will stop in dropStale, so it is
    // released here; otherwise the next readUsb or writeUsb would wait for ever.
    if (wasWrite)
        bufferGate.release();
    else
        transferGate.release();
}

void QUsbEndpointPrivate::reportSubmitError(int code)
{
    QUsbDevice *device = q->m_device;
    emit q->error(QUsbEndpoint::transferError);
    // handleUsbError runs on the device's own thread. A failed submit in a completion happens on
    // the event thread, so the call is queued there, with the device as context so that it is
    // dropped if the device is destroyed first.
    if (QThread::currentThread() == device->thread())
        device->handleUsbError(code);
    else
        QMetaObject::invokeMethod(device, [device, code] { device->handleUsbError(code); },
                                  Qt::QueuedConnection);
}

QUsbEndpoint::QUsbEndpoint(QUsbDevice *device, Type type, quint8 endpoint)
    : QIODevice(device)
    , d(std::make_unique<QUsbEndpointPrivate>(this))
    , m_device(device)
    , m_type(type)
    , m_endpoint(endpoint)
{
    Q_CHECK_PTR(device);
    if (!device)
        throw std::bad_alloc();
    // Registered by name so that error(), which completions emit from another thread, can be
    // delivered through queued connections.
    qRegisterMetaType<QUsbEndpoint::Status>("QUsbEndpoint::Status");
    USBLINK_TRACE(logLevel());
}

QUsbEndpoint::~QUsbEndpoint()
{
    USBLINK_TRACE(logLevel());
    d->polling = false;
    {
        QMutexLocker locker(&d->lock);
        // Set before the cancel, so that the cancelled read is not followed by a new one. It is
        // not reset, as the endpoint is going away.
        d->stopping = true;
    }
    cancelTransfer();
    if (!d->waitIdle(kCancelWaitMs)) {
        // libusb still holds a transfer pointing at the private part: leave it
        // to the completion, which frees both.
        QMutexLocker locker(&d->lock);
        // dropStale reads this flag under the same lock and then deletes the private part instead
        // of calling a handler, which would use the endpoint through q.
        d->orphaned = true;
        locker.unlock();
        static_cast<void>(d.release());
    }
}

bool QUsbEndpoint::modeIs(QIODevice::OpenMode mode) const
{
    // open() adds Unbuffered to the mode, so a plain comparison with ReadOnly would fail on an
    // endpoint opened for reading.
    return (openMode() & ~QIODevice::Unbuffered) == mode;
}

bool QUsbEndpoint::open(QIODevice::OpenMode mode)
{
    USBLINK_TRACE(logLevel());
    // The mode must be exactly one direction; ReadWrite and combinations with other flags are
    // refused.
    if (mode != QIODevice::ReadOnly && mode != QIODevice::WriteOnly) {
        qCWarning(lcUsb, "QUsbEndpoint::open Invalid mode");
        return false;
    }
    // Unbuffered: bytes the endpoint holds stay in its own buffer, which
    // outlives close, instead of QIODevice's, which close clears.
    const bool opened = QIODevice::open(mode | QIODevice::Unbuffered);
    // Brings the gate back to one permit without going above it: with 1 available it releases 0,
    // with 0 available it releases 1.
    d->transferGate.release(1 - qMin(1, d->transferGate.available()));
    d->bufferGate.release(1 - qMin(1, d->bufferGate.available()));

    // Types other than bulk read 64 bytes at a time and bulk at high speed or above reads 512;
    // slower bulk keeps the default 1024. The comparison depends on DeviceSpeed being declared
    // from slow to fast.
    if (m_type != bulkEndpoint)
        d->readSize = kOtherReadSize;
    else if (m_device->speed() >= QUsbDevice::highSpeed)
        d->readSize = kHighSpeedBulkReadSize;

    // Runs after the mode and read size are set: setPolling ignores the call unless the endpoint
    // is open for reading, and it starts the first read with readSize.
    if (mode == QIODevice::ReadOnly && (m_type == interruptEndpoint || d->polling))
        setPolling(true);
    return opened;
}

// Waits in stages. A pending read is cancelled at once; a pending write first gets the device
// timeout plus a second, 1250 ms with the default timeout of 250. If the transfer is still out, it
// is cancelled, given another second and then abandoned. Bytes already received stay in
// dataBuffer.
void QUsbEndpoint::close()
{
    USBLINK_TRACE(logLevel());
    bool writing = false;
    {
        QMutexLocker locker(&d->lock);
        d->polling = false;
        d->stopping = true;
        writing = d->transfer && d->transferIsWrite;
    }
    // Called without the lock, because QIODevice emits aboutToClose here and a connected slot may
    // call back into the endpoint.
    QIODevice::close();
    // Nobody reads a pending read any more; a pending write may still finish.
    if (!writing)
        d->cancelInFlight();
    if (!d->waitIdle(writing ? m_device->timeout() + kCancelWaitMs : kCancelWaitMs)) {
        d->cancelInFlight();
        if (!d->waitIdle(kCancelWaitMs))
            d->abandonInFlight();
    }
    QMutexLocker locker(&d->lock);
    // Cleared at the end so that readUsb accepts work again after the next open().
    d->stopping = false;
}

// Ends polling and the pending transfer but leaves the endpoint open. Unlike close() it cancels a
// write straight away. Received bytes can still be read afterwards, and polling stays off until it
// is enabled again.
void QUsbEndpoint::abortTransfers()
{
    USBLINK_TRACE(logLevel());
    {
        QMutexLocker locker(&d->lock);
        d->polling = false;
        d->stopping = true;
    }
    d->cancelInFlight();
    if (!d->waitIdle(kCancelWaitMs))
        d->abandonInFlight();
    QMutexLocker locker(&d->lock);
    d->stopping = false;
}

bool QUsbEndpoint::isSequential() const
{
    return true;
}

qint64 QUsbEndpoint::bytesAvailable() const
{
    QMutexLocker locker(&d->lock);
    return QIODevice::bytesAvailable() + d->dataBuffer.size();
}

qint64 QUsbEndpoint::bytesToWrite() const
{
    QMutexLocker locker(&d->lock);
    return QIODevice::bytesToWrite() + d->dataBuffer.size();
}

// Watches the buffer instead of the signal, so it needs no event loop. It starts no read itself:
// without polling, poll() has to be called first. With msecs 0 it checks once.
bool QUsbEndpoint::waitForReadyRead(int msecs)
{
    USBLINK_TRACE(logLevel());
    QElapsedTimer timer;
    timer.start();
    while (bytesAvailable() == 0) {
        if (timer.elapsed() >= msecs)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

bool QUsbEndpoint::waitForBytesWritten(int msecs)
{
    USBLINK_TRACE(logLevel());
    QElapsedTimer timer;
    timer.start();
    // The buffer is also emptied when a write fails, so true means that nothing is left to send,
    // not that the device received it.
    while (bytesToWrite() != 0) {
        if (timer.elapsed() >= msecs)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

QUsbEndpoint::Status QUsbEndpoint::status() const
{
    return static_cast<Status>(d->status.load());
}

QUsbEndpoint::Type QUsbEndpoint::type() const
{
    return m_type;
}

quint8 QUsbEndpoint::endpoint() const
{
    return m_endpoint;
}

bool QUsbEndpoint::polling() const
{
    return d->polling;
}

// Has an effect only while open for reading. Switching off does not cancel: a read in flight
// completes normally and is not followed by another.
void QUsbEndpoint::setPolling(bool enable)
{
    if (!modeIs(QIODevice::ReadOnly))
        return;
    USBLINK_TRACE(logLevel());
    d->polling = enable;
    bool inFlight = false;
    {
        QMutexLocker locker(&d->lock);
        inFlight = d->transfer != nullptr;
    }
    // A read already in flight re-arms on completion; waiting for it here
    // would block the caller for up to the device timeout.
    if (enable && !inFlight)
        readUsb(d->readSize);
}

// Requests one read of readSize bytes. It is refused while automatic polling runs, which already
// keeps a read going. True tells that the read was requested; data and transfer errors arrive
// through the signals.
bool QUsbEndpoint::poll()
{
    USBLINK_TRACE(logLevel());
    const quint8 level = logLevel();
    if (!isOpen()) {
        if (level >= 2)
            qCWarning(lcUsb, "QUsbEndpoint: Handle not open. Ignoring.");
        return false;
    }
    if (!modeIs(QIODevice::ReadOnly)) {
        if (level >= 2)
            qCWarning(lcUsb, "QUsbEndpoint: Trying to poll without read mode. Ignoring.");
        return false;
    }
    if (d->polling) {
        if (level >= 2)
            qCWarning(lcUsb,
                      "QUsbEndpoint: Trying to poll with automatic polling enabled. Ignoring.");
        return false;
    }
    readUsb(d->readSize);
    return true;
}

// Fills the 8-byte setup packet that starts a control transfer; buffer must have room for it. The
// 16-bit fields go low byte first, as USB requires: wValue 0x0102 puts 0x02 in buffer[2] and 0x01
// in buffer[3].
void QUsbEndpoint::makeControlPacket(char *buffer, bmRequestType requestType, bRequest request,
                                     quint16 wValue, quint16 wIndex, quint16 wLength)
{
    buffer[0] = static_cast<char>(requestType);
    buffer[1] = static_cast<char>(request);
    buffer[2] = static_cast<char>(wValue & 0xFF);
    buffer[3] = static_cast<char>(wValue >> 8);
    buffer[4] = static_cast<char>(wIndex & 0xFF);
    buffer[5] = static_cast<char>(wIndex >> 8);
    buffer[6] = static_cast<char>(wLength & 0xFF);
    buffer[7] = static_cast<char>(wLength >> 8);
}

// Returns without waiting for the transfer to end, and with polling on the next read follows the
// cancelled one. abortTransfers() stops both and waits.
void QUsbEndpoint::cancelTransfer()
{
    USBLINK_TRACE(logLevel());
    d->cancelInFlight();
}

void QUsbEndpoint::stopTransfer()
{
    cancelTransfer();
}

qint64 QUsbEndpoint::readData(char *data, qint64 maxSize)
{
    if (!modeIs(QIODevice::ReadOnly))
        return -1;
    USBLINK_TRACE(logLevel());
    Q_CHECK_PTR(data);
    if (!data)
        throw std::bad_alloc();
    if (maxSize <= 0)
        return 0;
    QMutexLocker locker(&d->lock);
    // The lock is needed because handleIn appends to the buffer from the event thread. An empty
    // buffer gives 0, meaning no data for now, while -1 is kept for the wrong mode.
    const qint64 count = qMin<qint64>(maxSize, d->dataBuffer.size());
    if (count == 0)
        return 0;
    memcpy(data, d->dataBuffer.constData(), static_cast<size_t>(count));
    d->dataBuffer.remove(0, static_cast<int>(count));
    return count;
}

qint64 QUsbEndpoint::writeData(const char *data, qint64 maxSize)
{
    if (!modeIs(QIODevice::WriteOnly))
        return -1;
    USBLINK_TRACE(logLevel());
    Q_CHECK_PTR(data);
    if (!data)
        throw std::bad_alloc();
    // Success means that the transfer was submitted, not that it was sent. All of maxSize is
    // reported as accepted, and bytesWritten follows from the completion.
    return writeUsb(data, maxSize) == 0 ? maxSize : -1;
}

bool QUsbEndpoint::isValid() const
{
    return m_device->d->handle && m_device->isConnected();
}

quint8 QUsbEndpoint::logLevel() const
{
    return m_device->logLevel();
}

void QUsbEndpoint::setStatus(Status status)
{
    d->status = status;
    // Indexed by status, so the order must follow the enum. A value past the last name leaves the
    // previous error string in place.
    static const char *const names[] = {"transferCompleted", "transferError",
                                        "transferTimeout",   "transferCanceled",
                                        "transferStall",     "transferNoDevice",
                                        "transferOverflow"};
    if (status <= transferOverflow)
        setErrorString(QString::fromLatin1(names[status]));
}

namespace {

// Allocates and fills a transfer without submitting it. Null means that the allocation failed or
// that the type is a stream, for which nothing is prepared; both callers then release their gate
// and return -1.
libusb_transfer *prepareTransfer(QUsbEndpoint::Type type, libusb_device_handle *handle,
                                 quint8 endpoint, unsigned char *buffer, int length,
                                 libusb_transfer_cb_fn callback, void *userData,
                                 unsigned int timeout)
{
    usblink::UsbBackend &backend = usblink::usbBackend();
    libusb_transfer *transfer = nullptr;
    switch (type) {
    case QUsbEndpoint::bulkEndpoint:
        transfer = backend.allocTransfer(0);
        if (transfer)
            libusb_fill_bulk_transfer(transfer, handle, endpoint, buffer, length, callback,
                                      userData, timeout);
        break;
    case QUsbEndpoint::interruptEndpoint:
        transfer = backend.allocTransfer(0);
        if (transfer)
            libusb_fill_interrupt_transfer(transfer, handle, endpoint, buffer, length, callback,
                                           userData, timeout);
        break;
    case QUsbEndpoint::isochronousEndpoint:
        transfer = backend.allocTransfer(1);
        if (transfer) {
            // The whole buffer goes as a single packet, so the count of 1 here must agree with the
            // one given to allocTransfer.
            libusb_fill_iso_transfer(transfer, handle, endpoint, buffer, length, 1, callback,
                                     userData, timeout);
            libusb_set_iso_packet_lengths(transfer, static_cast<unsigned>(length));
        }
        break;
    case QUsbEndpoint::controlEndpoint:
        transfer = backend.allocTransfer(0);
        if (transfer)
            libusb_fill_control_transfer(transfer, handle, buffer, callback, userData, timeout);
        break;
    case QUsbEndpoint::streamEndpoint:
        break;
    }
    return transfer;
}

} // namespace

// Returns 0 once the read is submitted or when size is not positive, -1 when it cannot start, and
// otherwise libusb's error. It blocks while another read is in flight, which can last up to the
// device timeout.
int QUsbEndpoint::readUsb(qint64 size)
{
    USBLINK_TRACE(logLevel());
    if (!isValid())
        return -1;
    if (size <= 0)
        return 0;
    d->transferGate.acquire();
    libusb_transfer *transfer = nullptr;
    {
        QMutexLocker locker(&d->lock);
        // Checked after the gate, because the endpoint may have begun to close while this call was
        // waiting for it.
        if (d->stopping) {
            locker.unlock();
            d->transferGate.release();
            return -1;
        }
        d->transferBuffer.resize(static_cast<int>(size));
        transfer = prepareTransfer(m_type, m_device->d->handle, m_endpoint,
                                   reinterpret_cast<unsigned char *>(d->transferBuffer.data()),
                                   d->transferBuffer.size(), &QUsbEndpointPrivate::cbIn,
                                   d.get(), m_device->timeout());
        if (!transfer) {
            locker.unlock();
            d->transferGate.release();
            return -1;
        }
        // Recorded before the submit: the completion can run on the event thread before
        // submitTransfer returns, and dropStale would free an unrecorded transfer as stale.
        d->transfer = transfer;
        d->transferIsWrite = false;
    }
    const int rc = usblink::usbBackend().submitTransfer(transfer);
    if (rc == 0)
        return 0;
    {
        QMutexLocker locker(&d->lock);
        d->transferBuffer.clear();
        // The record is cleared before the transfer is freed, so that cancelInFlight cannot pick
        // up a freed pointer.
        d->finishTransfer();
    }
    usblink::usbBackend().freeTransfer(transfer);
    setStatus(transferError);
    d->reportSubmitError(rc);
    d->transferGate.release();
    return rc;
}

int QUsbEndpoint::writeUsb(const char *data, qint64 size)
{
    USBLINK_TRACE(logLevel());
    if (!isValid())
        return -1;
    // Taken before dataBuffer is touched: a write in flight points into its storage, and appending
    // could move it. A second write therefore blocks until the first has ended.
    d->bufferGate.acquire();
    libusb_transfer *transfer = nullptr;
    {
        QMutexLocker locker(&d->lock);
        d->dataBuffer.append(data, static_cast<int>(size));
        transfer = prepareTransfer(m_type, m_device->d->handle, m_endpoint,
                                   reinterpret_cast<unsigned char *>(d->dataBuffer.data()),
                                   d->dataBuffer.size(), &QUsbEndpointPrivate::cbOut, d.get(),
                                   m_device->timeout());
        if (!transfer) {
            d->dataBuffer.clear();
            locker.unlock();
            d->bufferGate.release();
            return -1;
        }
        d->transfer = transfer;
        d->transferIsWrite = true;
    }
    const int rc = usblink::usbBackend().submitTransfer(transfer);
    if (rc == 0)
        return 0;
    {
        QMutexLocker locker(&d->lock);
        // The rejected bytes are dropped so that they do not go out in front of the next write.
        d->dataBuffer.clear();
        d->finishTransfer();
    }
    usblink::usbBackend().freeTransfer(transfer);
    setStatus(transferError);
    d->reportSubmitError(rc);
    d->bufferGate.release();
    return rc;
}
