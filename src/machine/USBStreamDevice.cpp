/*
 * Opens the USB stream by vendor and product id, resets or revives the device beneath it, and
 * matches disconnect notices to it. Work that touches the device or its endpoints is passed to the
 * stream's thread with callOnObjectThread(), with a fallback result as the last argument. The
 * device pointer and the stored device info are shared with the rest of the class under m_mutex.
 * Slow steps such as bus lookups and deleting the device happen outside that lock.
 */
#include "internal/USBStream.h"

#include "ModuleBase.h"

#include "discovery/internal/USBDeviceFinder.h"
#include "internal/Log.h"
#include "internal/ThreadCall.h"

#include <usblink/QUsb.h>
#include <usblink/QUsbDevice.h>

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <memory>

// The stream's operations on the device itself: opening by ids, presence,
// reset, endpoint recovery and the calls for other threads.

namespace {

// Time the device gets between closing a cancelled endpoint and reopening it.
constexpr unsigned long kUsbReopenSettleMs = 50;
// Bit 7 of an endpoint address: the IN direction.
constexpr quint8 kUsbEndpointIn = 0x80;

const char kUsbDisconnectedReason[] = "USB device disconnected";

} // namespace

// While open this asks the live device; when closed it gives the last stored info, which may
// describe an earlier link.
QUsbDeviceInfo USBStream::currentDeviceInfo()
{
    QMutexLocker lock(&m_mutex);
    return isOpen() ? m_usbDevice->deviceInfo() : m_deviceInfo;
}

// An open link is closed only once the new device was found, because that happens inside
// open(info). A failed search leaves the current link running.
bool USBStream::openDevice(quint16 vid, quint16 pid, const QString &serialNumber,
                           quint8 interfaceNumber)
{
    const USBDeviceFinder finder;
    const QUsbDeviceInfo info = finder.getDeviceInfo(vid, pid, serialNumber, interfaceNumber);
    if (!info.isValid()) {
        logError(QStringLiteral("Cannot find USB device: VID 0x%1, PID 0x%2, serial \"%3\", "
                                "interface %4")
                     .arg(QString::number(vid, 16), QString::number(pid, 16), serialNumber)
                     .arg(interfaceNumber)
                     .toStdString());
        return false;
    }
    return open(info);
}

bool USBStream::openMachine(quint8 interfaceNumber)
{
    return openDevice(MACHINE_VID, MACHINE_PID, QString(), interfaceNumber);
}

// The id is copied under the lock and looked up outside it, so readers are not held up by the bus.
// Without a stored id the device counts as present, and checkPresence() then reports no removal.
bool USBStream::isDevicePresent()
{
    QString id;
    {
        QMutexLocker lock(&m_mutex);
        id = m_deviceInfo.deviceId();
    }
    return id.isEmpty() || QUsb::getDeviceInfo(id).isValid();
}

// Drops the device without closing the stream: no portClosed() is emitted and m_deviceInfo stays.
// isOpen() is false afterwards, and the next open() creates a new device.
void USBStream::resetDevice()
{
    callOnObjectThread(
        this,
        [this] {
            qCDebug(lcMachineStream) << "USBStream::resetDevice";
            std::unique_ptr<QUsbDevice> device;
            {
                QMutexLocker lock(&m_mutex);
                device.swap(m_usbDevice);
                // The endpoints are the device's children and go with it.
                m_endpointIn = nullptr;
                m_endpointOut = nullptr;
                m_interfaceNumber = -1;
                // Waiting readers wake, find no endpoint and leave read().
                m_waitCondition.wakeAll();
            }
            if (device) {
                // Deleting the device closes it; that is no close of the stream.
                device->disconnect();
                for (QObject *child : device->children())
                    child->disconnect(this);
            }
            return true;
        },
        false);
}

bool USBStream::recoverCanceledEndpoint(QUsbEndpoint *endpoint)
{
    return callOnObjectThread(
        this, [this, endpoint] { return recoverEndpoint(endpoint); }, false);
}

// Revives an endpoint by cancelling, closing and reopening it in its old direction. The pointer is
// only compared, not followed, until it is known to be one of the two current endpoints, so a
// pointer kept from an earlier link is normally turned away. If reopening fails, the endpoint
// stays closed.
bool USBStream::recoverEndpoint(QUsbEndpoint *endpoint)
{
    if (!endpoint || (endpoint != m_endpointIn && endpoint != m_endpointOut)) {
        logWarning("recoverCanceledEndpoint: not an endpoint of the open device");
        return false;
    }
    qCDebug(lcMachineStream) << "Endpoint was canceled, investigating...";
    endpoint->cancelTransfer();
    if (!isOpen()) {
        qCWarning(lcMachineStream) << "Device disconnected, cannot recover canceled endpoint";
        return false;
    }
    endpoint->close();
    QThread::msleep(kUsbReopenSettleMs);
    // Address 0x81 has bit 7 set and is reopened for reading; 0x02 does not and is reopened for
    // writing.
    const bool in = (endpoint->endpoint() & kUsbEndpointIn) != 0;
    if (!endpoint->open(in ? QIODevice::ReadOnly : QIODevice::WriteOnly))
        return false;
    // A reopened endpoint does not read by itself; without this the stream
    // would receive nothing more.
    if (in)
        endpoint->setPolling(true);
    qCInfo(lcMachineStream) << "Endpoint reopened after cancel";
    return true;
}

// Null without a link. The device owns the endpoint, so the pointer must not be kept past close()
// or resetDevice().
QUsbEndpoint *USBStream::inEndpoint() const
{
    return m_endpointIn;
}

QUsbEndpoint *USBStream::outEndpoint() const
{
    return m_endpointOut;
}

// The pause is checked before changing threads, so a caller need not wait for a thread that may be
// busy with a transfer. readAll() checks again, as a pause can begin in between.
std::vector<uint8_t> USBStream::readAllFromAnyThread()
{
    if (otherOperationsPaused())
        return {};
    return callOnObjectThread(this, [this] { return readAll(); }, std::vector<uint8_t>());
}

bool USBStream::writeFromAnyThread(const std::vector<uint8_t> &data)
{
    if (otherOperationsPaused())
        return false;
    return callOnObjectThread(this, [this, &data] { return write(data); }, false);
}

// Both ids are normalized, so two spellings of the same id match. Notices for other devices, or
// while the stream is closed, are ignored.
void USBStream::onUsbDeviceDisconnected(const QString &deviceId)
{
    QString ownId;
    bool open = false;
    {
        QMutexLocker lock(&m_mutex);
        ownId = m_deviceInfo.deviceId();
        open = isOpen();
    }
    if (!open || ownId.isEmpty()
        || QUsbDeviceInfo::normalizeDeviceId(deviceId) != QUsbDeviceInfo::normalizeDeviceId(ownId))
        return;
    reportRemoved(QString::fromLatin1(kUsbDisconnectedReason));
}

void USBStream::onErrorOccurred(QString error)
{
    logError("USB error: " + error.toStdString());
    emit errorOccurred(error);
}
