#include "QUsbDeviceInfo.h"

#include "QUsb.h"

namespace {

const char kInterfaceClassKey[] = "interfaceClass";

} // namespace

bool QUsbDeviceInfo::isValid() const
{
    return m_vid != 0 && m_pid != 0 && m_endpointIn != 0 && m_endpointOut != 0;
}

bool QUsbDeviceInfo::hasInterface(quint8 code) const
{
    return m_rawDescriptor.value(QLatin1String(kInterfaceClassKey)).toUInt() == code;
}

QString QUsbDeviceInfo::effectivePortPath() const
{
    return m_portPath.isEmpty() ? QString::number(m_port) : m_portPath;
}

bool QUsbDeviceInfo::matchesPortPath(const QString &expected) const
{
    return expected.isEmpty() || effectivePortPath() == expected;
}

bool QUsbDeviceInfo::matchesDeviceId(const QString &deviceId) const
{
    quint16 vid = 0;
    quint16 pid = 0;
    quint8 bus = 0;
    quint8 port = 0;
    quint8 interfaceNumber = 0;
    QString serial;
    QString portPath;
    if (!QUsb::parseDeviceId(deviceId, vid, pid, bus, port, interfaceNumber, serial, portPath))
        return false;
    if ((vid != 0 && vid != m_vid) || (pid != 0 && pid != m_pid) || (bus != 0 && bus != m_bus))
        return false;
    if (!portPath.isEmpty()) {
        if (!matchesPortPath(portPath))
            return false;
    } else if (port != 0 && port != m_port) {
        return false;
    }
    if (!serial.isEmpty() && serial.compare(m_serialNumber, Qt::CaseInsensitive) != 0)
        return false;
    return interfaceNumber == 0 || interfaceNumber == m_interfaceNumber;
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
    quint16 vid = 0;
    quint16 pid = 0;
    quint8 bus = 0;
    quint8 port = 0;
    quint8 interfaceNumber = 0;
    QString serial;
    return QUsb::parseDeviceId(deviceId, vid, pid, bus, port, interfaceNumber, serial);
}

QString QUsbDeviceInfo::normalizeDeviceId(const QString &deviceId)
{
    quint16 vid = 0;
    quint16 pid = 0;
    quint8 bus = 0;
    quint8 port = 0;
    quint8 interfaceNumber = 0;
    QString serial;
    QString portPath;
    if (!QUsb::parseDeviceId(deviceId, vid, pid, bus, port, interfaceNumber, serial, portPath))
        return deviceId;
    return QUsb::buildDeviceId(vid, pid, bus, portPath.isEmpty() ? QString::number(port) : portPath,
                               interfaceNumber, serial);
}
