#pragma once

#include "UsbLinkExport.h"

#include <QIODevice>
#include <QMetaType>

#include <memory>

class QUsbDevice;
class QUsbEndpointPrivate;

// A sequential I/O device over one endpoint of an open QUsbDevice, its
// parent. Reads and writes are asynchronous transfers whose completions run
// on the device's events thread, so readyRead, bytesWritten and error come
// from that thread. open, close, read, write and the polling calls belong to
// the owner's thread.
class USBLINK_EXPORT QUsbEndpoint : public QIODevice
{
    Q_OBJECT
    Q_PROPERTY(Type type READ type)
    Q_PROPERTY(quint8 endpoint READ endpoint)
    Q_PROPERTY(bool polling READ polling WRITE setPolling)

public:
    enum Type : quint8 {
        controlEndpoint = 0,
        isochronousEndpoint,
        bulkEndpoint,
        interruptEndpoint,
        streamEndpoint
    };
    Q_ENUM(Type)

    // libusb's transfer status codes.
    enum Status : quint8 {
        transferCompleted = 0,
        transferError,
        transferTimeout,
        transferCanceled,
        transferStall,
        transferNoDevice,
        transferOverflow
    };
    Q_ENUM(Status)

    enum bmRequestType : quint8 {
        requestStandard = 0,
        requestClass = 32,
        requestVendor = 64,
        requestReserved = 96,
        recipientDevice = 0,
        recipientInterface = 1,
        recipientEndpoint = 2,
        recipientOther = 3
    };
    Q_ENUM(bmRequestType)

    enum bRequest : quint8 {
        requestGetStatus = 0,
        requestClearFeature = 1,
        requestSetFeature = 3,
        requestSetAddress = 5,
        requestGetDescriptor = 6,
        requestSetDescriptor = 7,
        requestGetConfiguration = 8,
        requestSetConfiguration = 9,
        requestGetInterface = 10,
        requestSetInterface = 11,
        requestSynchFrame = 12,
        requestSetSel = 48,
        requestIsochDelay = 49
    };
    Q_ENUM(bRequest)

    // device must not be null; it becomes the parent.
    QUsbEndpoint(QUsbDevice *device, Type type, quint8 endpoint);
    ~QUsbEndpoint() override;

    // Only exactly ReadOnly or exactly WriteOnly.
    bool open(QIODevice::OpenMode mode) override;
    // Ends polling and cancels a pending read; a pending write gets the
    // device timeout to finish before it is cancelled.
    void close() override;
    bool isSequential() const override;
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool waitForReadyRead(int msecs) override;
    bool waitForBytesWritten(int msecs) override;

    Status status() const;
    Type type() const;
    quint8 endpoint() const;
    bool polling() const;
    // Re-arms a read after each completed one; read-only endpoints only.
    void setPolling(bool enable);
    // Starts one read; false when not open for reading or already polling.
    bool poll();

    // Writes the 8-byte setup packet at the start of buffer.
    static void makeControlPacket(char *buffer, bmRequestType bmRequestType, bRequest bRequest,
                                  quint16 wValue, quint16 wIndex, quint16 wLength);

signals:
    void error(QUsbEndpoint::Status status);

public slots:
    void cancelTransfer();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    friend class QUsbEndpointPrivate;
    friend class QUsbDevice;

    bool isValid() const;
    quint8 logLevel() const;
    void setStatus(Status status);
    int readUsb(qint64 size);
    int writeUsb(const char *data, qint64 size);
    void stopTransfer();
    // Used by the device before it closes: no more polling, the transfer in
    // flight is cancelled and waited for a bounded time.
    void abortTransfers();
    bool modeIs(QIODevice::OpenMode mode) const;

    std::unique_ptr<QUsbEndpointPrivate> d;
    QUsbDevice *m_device;
    Type m_type;
    quint8 m_endpoint;
};

Q_DECLARE_METATYPE(QUsbEndpoint::Status)
