#pragma once

#include <usblink/QUsbDeviceInfo.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Tells which of the machine's USB interfaces (vendor 0x303A, product
// 0x4002, a bulk IN and a bulk OUT endpoint) are attached at the moment of
// the call. Enumerates on demand only; arrivals and removals come from the
// USB presence service.
class USBDeviceFinder : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 MACHINE_VID = 0x303A;
    static constexpr quint16 MACHINE_PID = 0x4002;

    explicit USBDeviceFinder(QObject *parent = nullptr);

    QList<QUsbDeviceInfo> findDevices() const;
    QList<QUsbDeviceInfo> findDevices(quint16 vid, quint16 pid, quint8 interfaceClass) const;
    void findDevices(const std::function<void(const QUsbDeviceInfo &)> &callback) const;
    // Empty serial matches any; interface -1 matches any. An empty record
    // when nothing matches.
    QUsbDeviceInfo findDevice(const QString &serialNumber, int interfaceNumber) const;
    QStringList deviceIds() const;
    QUsbDeviceInfo getDeviceInfo(const QString &deviceId) const;
    QUsbDeviceInfo getDeviceInfo(quint16 vid, quint16 pid, const QString &serialNumber,
                                 quint8 interfaceNumber) const;
    static bool parseDeviceId(const QString &deviceId, quint16 &vid, quint16 &pid,
                              QString &serialNumber, int &interfaceNumber);

    void startMonitoring() { monitoring = true; }
    void stopMonitoring() { monitoring = false; }
    bool isMonitoring() const { return monitoring; }

signals:
    void deviceFound(QUsbDeviceInfo info);
    void deviceRemoved(QString deviceId);
    void deviceListUpdated();

private:
    bool monitoring = false;
};
