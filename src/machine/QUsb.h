#pragma once

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtGlobal>

// The USB device library's entry class. For now it holds the shared value
// types and the device id text; the id functions are static, need no object
// and may be called from any thread.
class QUsb : public QObject
{
    Q_OBJECT

public:
    // Verbosity of the library's messages: 3 writes information messages,
    // 4 and above debug traces.
    using LogLevel = quint8;

    // Selects a device; 0 as vid, pid, class or subclass and 255 as bus or
    // port match any.
    struct Id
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
    struct Config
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
    // "QUsb::ConfigList".
    explicit QUsb(QObject *parent = nullptr);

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
};

QDebug operator<<(QDebug debug, const QUsb::Id &id);
QDebug operator<<(QDebug debug, const QUsb::Config &config);

Q_DECLARE_METATYPE(QUsb::Id)
Q_DECLARE_METATYPE(QUsb::Config)
