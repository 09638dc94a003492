/*
 * Answers questions about one interface record and converts between it and the text forms of a
 * device id. The record's own fields are enough for the checks and for the two output formats;
 * reading an id goes through ParsedId, and finding a record for an id goes through
 * QUsb::getDeviceInfo.
 */
#include "QUsbDeviceInfo.h"

#include "QUsb.h"
#include "internal/DeviceText.h"

namespace {

const char kInterfaceClassKey[] = "interfaceClass";

} // namespace

bool QUsbDeviceInfo::isValid() const
{
    return m_vid != 0 && m_pid != 0 && m_endpointIn != 0 && m_endpointOut != 0;
}

bool QUsbDeviceInfo::hasInterface(quint8 code) const
{
    // A record without this key reads as 0 and so matches code 0.
    return m_rawDescriptor.value(QLatin1String(kInterfaceClassKey)).toUInt() == code;
}

bool QUsbDeviceInfo::matchesDeviceId(const QString &deviceId) const
{
    usblink::detail::ParsedId id;
    if (!id.parse(deviceId))
        return false;
    if ((id.vid != 0 && id.vid != m_vid) || (id.pid != 0 && id.pid != m_pid) ||
        (id.bus != 0 && id.bus != m_bus))
        return false;
    // A port path in the id takes precedence, and the single port number is compared only when
    // there is none.
    if (!id.portPath.isEmpty()) {
        if (!usblink::detail::portPathMatches(*this, id.portPath))
            return false;
    } else if (id.port != 0 && id.port != m_port) {
        return false;
    }
    if (!id.serial.isEmpty() && id.serial.compare(m_serialNumber, Qt::CaseInsensitive) != 0)
        return false;
    // Interface 0 in the id counts as not given, so an id ending in interface 0 also matches the
    // record of interface 1 when the other parts agree.
    return id.interfaceNumber == 0 || id.interfaceNumber == m_interfaceNumber;
}

QString QUsbDeviceInfo::toOldFormat() const
{
    if (!m_serialNumber.isEmpty()) {
        return QStringLiteral("USBDEV-%1-%2-%3")
            .arg(m_serialNumber)
            .arg(m_port)
            .arg(m_interfaceNumber);
    }
    return QStringLiteral("%1:%2:%3").arg(m_bus).arg(m_port).arg(m_interfaceNumber);
}

QString QUsbDeviceInfo::toVidPidFormat() const
{
    // Numbers are not padded: vendor 0x0483 is written as "483".
    QString text = QStringLiteral("%1:%2")
                       .arg(QString::number(m_vid, 16).toUpper(),
                            QString::number(m_pid, 16).toUpper());
    if (!m_serialNumber.isEmpty())
        text += QLatin1Char(':') + m_serialNumber;
    return text + QLatin1Char(':') + QString::number(m_interfaceNumber);
}

QUsbDeviceInfo QUsbDeviceInfo::fromDeviceId(const QString &deviceId)
{
    return QUsb::getDeviceInfo(deviceId);
}

bool QUsbDeviceInfo::isValidDeviceId(const QString &deviceId)
{
    // Tests the form of the text only; no device needs to be attached.
    return usblink::detail::ParsedId().parse(deviceId);
}

QString QUsbDeviceInfo::normalizeDeviceId(const QString &deviceId)
{
    usblink::detail::ParsedId id;
    if (!id.parse(deviceId))
        return deviceId;
    // An id without a serial comes out with the placeholder ending that buildDeviceId adds.
    return QUsb::buildDeviceId(id.vid, id.pid, id.bus,
                               usblink::detail::effectivePortPath(id.portPath, id.port),
                               id.interfaceNumber, id.serial);
}
