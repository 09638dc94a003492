#pragma once

#include "QUsb.h"
#include "QUsbDeviceInfo.h"
#include "UsbLinkExport.h"

#include <QObject>
#include <QString>

#include <memory>

struct libusb_device;
class QUsbDevicePrivate;
class QUsbEndpoint;

// One USB device opened for bulk communication. open() finds the device the
// id (and port path) selects, claims the configured interface and keeps a
// thread running libusb's events for the endpoints' transfers. Used on the
// thread that created it; endpoints are its children.
class USBLINK_EXPORT QUsbDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint8 logLevel READ logLevel WRITE setLogLevel)
    Q_PROPERTY(QUsb::Id id READ id WRITE setId)
    Q_PROPERTY(QUsb::Config config READ config WRITE setConfig)
    Q_PROPERTY(quint16 pid READ pid)
    Q_PROPERTY(quint16 vid READ vid)
    Q_PROPERTY(quint16 timeout READ timeout WRITE setTimeout)
    Q_PROPERTY(DeviceSpeed speed READ speed)
    Q_PROPERTY(DeviceStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectionChanged)

public:
    enum DeviceSpeed : qint8 {
        unknownSpeed = -1,
        lowSpeed = 0,
        fullSpeed,
        highSpeed,
        superSpeed,
        superSpeedPlus
    };
    Q_ENUM(DeviceSpeed)

    // libusb's error codes.
    enum DeviceStatus : qint8 {
        statusOK = 0,
        statusIoError = -1,
        statusInvalidParam = -2,
        statusAccessDenied = -3,
        statusNoSuchDevice = -4,
        statusNotFound = -5,
        statusBusy = -6,
        statusTimeout = -7,
        statusOverflow = -8,
        statusPipeError = -9,
        statusInterrupted = -10,
        statusNoMemory = -11,
        statusNotSupported = -12,
        statusUnknownError = -99
    };
    Q_ENUM(DeviceStatus)

    // Registers the meta types "QUsbDevice::DeviceStatus" and "QUsbDeviceInfo".
    explicit QUsbDevice(QObject *parent = nullptr);
    // Closes the device; its endpoints go with it.
    ~QUsbDevice() override;

    QUsb::LogLevel logLevel() const;
    void setLogLevel(QUsb::LogLevel level);
    QUsb::Id id() const;
    void setId(const QUsb::Id &id);
    QUsb::Config config() const;
    void setConfig(const QUsb::Config &config);
    // Milliseconds given to every transfer of the endpoints.
    quint16 timeout() const;
    void setTimeout(quint16 timeout);
    // When not empty the device must sit at this port path ("1.4.2").
    QString portPath() const;
    void setPortPath(const QString &portPath);
    quint16 pid() const;
    quint16 vid() const;
    DeviceSpeed speed() const;
    DeviceStatus status() const;
    bool isConnected() const;
    QString speedString() const;
    QString statusString() const;

    // Values of the opened device; the last open's after close.
    QUsbDeviceInfo deviceInfo() const;
    QString manufacturer() const;
    QString product() const;
    QString serialNumber() const;
    quint8 deviceClass() const;
    quint8 deviceSubClass() const;
    quint8 endpointIn() const;
    quint8 endpointOut() const;
    quint8 maxPacketSize() const;
    quint8 protocol() const;

    static QString speedString(qint8 speed);
    static QString statusString(qint8 status);

signals:
    void statusChanged(QUsbDevice::DeviceStatus status);
    void connectionChanged(bool connected);

public slots:
    // 0 on success; -1 when already open or the id selects nothing; -3 when
    // the configuration cannot be set, -4 when the interface cannot be
    // claimed; otherwise libusb's error (-5 when no device matches).
    int open();
    // Cancels the endpoints' transfers, releases the interface and closes.
    void close();

private:
    friend class QUsbEndpoint;
    friend class QUsbEndpointPrivate;
    friend class QUsbDevicePrivate;

    void handleUsbError(int code);
    void cacheDeviceInfo(libusb_device *device);
    void cacheConfigurationDescriptors();
    void cacheStringDescriptors();
    QString getStringDescriptor(quint8 index);
    void registerDisconnectCallback(quint16 vid, quint16 pid);
    void deregisterDisconnectCallback();

    std::unique_ptr<QUsbDevicePrivate> d;
    quint16 m_timeout = 250;
    QUsb::LogLevel m_logLevel = 3;
    bool m_connected = false;
    QUsb::Id m_id;
    QString m_portPath;
    QUsb::Config m_config;
    DeviceSpeed m_speed = unknownSpeed;
    DeviceStatus m_status = statusOK;
};

Q_DECLARE_METATYPE(QUsbDevice::DeviceStatus)
