#pragma once

#include "QUsbDeviceInfo.h"
#include "UsbLinkExport.h"

#include <QDebug>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QUsbPrivate;

// The USB device library's entry class. The static members enumerate the bus
// and handle the device id text; they need no object and may be called from
// any thread. An object watches the bus: it ticks every 250 ms on its own
// thread's event loop and reports devices that come and go. The object is
// used on the thread that created it.
class USBLINK_EXPORT QUsb : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint8 logLevel READ logLevel WRITE setLogLevel)

public:
    // Verbosity of the library's messages: 2 writes warnings, 3 information
    // messages, 4 and above debug traces.
    using LogLevel = quint8;

    // Selects a device; 0 as vid, pid, class or subclass and 255 as bus or
    // port match any.
    struct USBLINK_EXPORT Id
    {
        Id(quint16 pid = 0, quint16 vid = 0, quint8 bus = 255, quint8 port = 255,
           quint8 dClass = 0, quint8 dSubClass = 0);

        bool operator==(const Id &other) const;
        bool operator!=(const Id &other) const;

        quint16 pid;
        quint16 vid;
        quint8 bus;
        quint8 port;
        quint8 dClass;
        quint8 dSubClass;
    };
    using IdList = QList<Id>;

    // The configuration and interface to claim.
    struct USBLINK_EXPORT Config
    {
        Config(quint8 config = 1, quint8 interface = 0, quint8 alternate = 0);

        bool operator==(const Config &other) const;
        bool operator!=(const Config &other) const;

        quint8 config;
        quint8 interface;
        quint8 alternate;
    };
    using ConfigList = QList<Config>;

    // Registers the meta types "QUsb::Id", "QUsb::Config", "QUsb::IdList" and
    // "QUsb::ConfigList" and starts the tick.
    explicit QUsb(QObject *parent = nullptr);
    ~QUsb() override;

    LogLevel logLevel() const;
    void setLogLevel(LogLevel level);

    // Ids of every attached device, class fields 0.
    static IdList devices();
    // Index of the first entry of list with id's vid and pid and, unless id
    // says any bus and any port, its bus and port; -1 when none.
    int findDevice(const Id &id, const IdList &list) const;
    // Whether the last presence poll saw id.
    bool isPresent(const Id &id) const;

    // Enumeration: every interface setting with a bulk IN and a bulk OUT
    // endpoint; vid or pid 0 and interfaceClass 255 match any. The callback
    // runs on the calling thread before the call returns.
    static void findDevices(quint16 vid, quint16 pid, quint8 interfaceClass,
                            const std::function<void(const QUsbDeviceInfo &)> &callback);
    static QList<QUsbDeviceInfo> findDevices(quint16 vid, quint16 pid, quint8 interfaceClass);
    static QList<QUsbDeviceInfo> findBulkDevices(quint16 vid, quint16 pid);
    // Records of the common USB-to-serial bridge chips.
    static QList<QUsbDeviceInfo> findEsp32Devices();
    // Enumerated records the id text selects; empty when it does not parse.
    static QList<QUsbDeviceInfo> findDevices(const QString &deviceId);
    // The one record the id text selects, or an empty record; ambiguous is
    // set when more than one valid record fits.
    static QUsbDeviceInfo getDeviceInfo(const QString &deviceId, bool *ambiguous);
    static QUsbDeviceInfo getDeviceInfo(const QString &deviceId);
    // First record with that serial (any when empty) and interface (any when 255).
    static QUsbDeviceInfo getDeviceInfo(quint16 vid, quint16 pid, const QString &serial,
                                        quint8 interfaceNumber);

    // "USB_<vid>_<pid>_<bus>_<portPath>_<interface>_<serial>"; characters of the
    // serial other than letters, digits, '_' and '-' become '_', and an empty
    // serial is written "NOSERIAL".
    static QString buildDeviceId(quint16 vid, quint16 pid, quint8 bus, const QString &portPath,
                                 quint8 interfaceNumber, const QString &serial);
    static QString buildDeviceId(quint16 vid, quint16 pid, quint8 bus, quint8 port,
                                 quint8 interfaceNumber, const QString &serial);

    // Reads every id form the library has written (USB_..., "vid:pid[:serial[:iface]]",
    // "USBDEV-serial-port-iface", a bare serial). False for anything else; the
    // outputs are then unspecified.
    static bool parseDeviceId(const QString &deviceId, quint16 &vid, quint16 &pid, quint8 &bus,
                              quint8 &port, quint8 &interfaceNumber, QString &serial);
    static bool parseDeviceId(const QString &deviceId, quint16 &vid, quint16 &pid, quint8 &bus,
                              quint8 &port, quint8 &interfaceNumber, QString &serial,
                              QString &portPath);

signals:
    void deviceFound(const QUsbDeviceInfo &info);
    void deviceLost(const QString &deviceId);
    void deviceInserted(const QUsb::Id &id);
    void deviceRemoved(const QUsb::Id &id);

public slots:
    // Rescans the bulk interfaces of vid/pid and reports records that came
    // (deviceFound, deviceInserted) and went (deviceLost, deviceRemoved).
    void scanForDevices(quint16 vid = 0, quint16 pid = 0);
    // Scans once, then rescans every second while records are known.
    void startMonitoring(quint16 vid = 0, quint16 pid = 0);
    void stopMonitoring();
    // The registered list; adding a known id returns false.
    bool addDevice(const QUsb::Id &id);
    bool removeDevice(const QUsb::Id &id);

protected slots:
    // Reports the difference between list and the last presence snapshot.
    void monitorDevices(const QUsb::IdList &list);
    void checkDevices();

protected:
    // Whether ticks reach checkDevices(): the tick timer runs and is connected.
    // Lets a subclass see that a stop took effect without waiting for a tick.
    bool isTicking() const;

private:
    friend class QUsbPrivate;

    std::unique_ptr<QUsbPrivate> d;
    LogLevel m_logLevel = 3;
    IdList m_registered;
    IdList m_presence;
    QMap<QString, QUsbDeviceInfo> m_deviceSet;
};

USBLINK_EXPORT QDebug operator<<(QDebug debug, const QUsb::Id &id);
USBLINK_EXPORT QDebug operator<<(QDebug debug, const QUsb::Config &config);

Q_DECLARE_METATYPE(QUsb::Id)
Q_DECLARE_METATYPE(QUsb::Config)
Q_DECLARE_METATYPE(QUsb::IdList)
Q_DECLARE_METATYPE(QUsb::ConfigList)
