#include "internal/USBDeviceFinder.h"

#include <usblink/QUsb.h>

USBDeviceFinder::USBDeviceFinder(QObject *parent)
    : QObject(parent)
{
}

QList<QUsbDeviceInfo> USBDeviceFinder::findDevices() const
{
    return QUsb::findDevices(MACHINE_VID, MACHINE_PID, 255);
}

QList<QUsbDeviceInfo> USBDeviceFinder::findDevices(quint16 vid, quint16 pid,
                                                   quint8 interfaceClass) const
{
    return QUsb::findDevices(vid, pid, interfaceClass);
}

void USBDeviceFinder::findDevices(const std::function<void(const QUsbDeviceInfo &)> &callback) const
{
    QUsb::findDevices(MACHINE_VID, MACHINE_PID, 255, callback);
}

QUsbDeviceInfo USBDeviceFinder::findDevice(const QString &serialNumber, int interfaceNumber) const
{
    for (const QUsbDeviceInfo &info : findDevices()) {
        if ((serialNumber.isEmpty() || info.serialNumber() == serialNumber)
            && (interfaceNumber == -1 || info.interfaceNumber() == interfaceNumber))
            return info;
    }
    return QUsbDeviceInfo();
}

QStringList USBDeviceFinder::deviceIds() const
{
    QStringList ids;
    for (const QUsbDeviceInfo &info : findDevices())
        ids << info.deviceId();
    return ids;
}

QUsbDeviceInfo USBDeviceFinder::getDeviceInfo(const QString &deviceId) const
{
    return QUsb::getDeviceInfo(deviceId);
}

QUsbDeviceInfo USBDeviceFinder::getDeviceInfo(quint16 vid, quint16 pid,
                                              const QString &serialNumber,
                                              quint8 interfaceNumber) const
{
    return QUsb::getDeviceInfo(vid, pid, serialNumber, interfaceNumber);
}

bool USBDeviceFinder::parseDeviceId(const QString &deviceId, quint16 &vid, quint16 &pid,
                                    QString &serialNumber, int &interfaceNumber)
{
    quint8 bus = 0;
    quint8 port = 0;
    quint8 interfaceNo = 0;
    QString serial;
    if (!QUsb::parseDeviceId(deviceId, vid, pid, bus, port, interfaceNo, serial))
        return false;
    serialNumber = serial;
    interfaceNumber = interfaceNo;
    return true;
}
