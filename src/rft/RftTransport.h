#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThread>
#include <QVariantList>

class QTimer;
class WIFIStream;
struct libusb_context;
struct libusb_device_handle;

// Does the blocking I/O of one RFT link (TCP or USB) on the transport's own
// thread. Never throws: every failure is an ErrorOccurred text.
class RftTransportWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 10;
    static constexpr int kMaxQueuedFrames = 8;
    static constexpr int kReadsPerPoll = 16;

    RftTransportWorker();
    ~RftTransportWorker() override;

signals:
    void Opened(QString identity, bool usb);
    void Closed();
    void BytesReceived(QByteArray bytes);
    void ErrorOccurred(QString message);
    void UsbDevicesFound(QVariantList devices);

public slots:
    void OpenTcp(QString host, int port);
    void ScanUsb();
    void OpenUsb(QString serial, QString path);
    void Close();
    void Send(QByteArray bytes);

private slots:
    void Poll();

private:
    bool EnsureUsbContext();
    void StartPolling();

    WIFIStream *stream = nullptr;
    libusb_context *usbContext = nullptr;
    libusb_device_handle *usbHandle = nullptr;
    QTimer *pollTimer = nullptr;
    QList<QByteArray> sendQueue;
    bool interfaceClaimed = false;
    bool sessionOpen = false;
    quint64 generation = 0;
};

// The GUI thread's side of an RFT link: signals in, signals out, queued to
// and from the worker on the "RftTransport" thread.
class RftTransport : public QObject
{
    Q_OBJECT

public:
    explicit RftTransport(QObject *parent = nullptr);
    // Closes the link and waits for the worker thread to end.
    ~RftTransport() override;

signals:
    void ConnectTcp(QString host, int port);
    void ScanUsb();
    void ConnectUsb(QString serial, QString path);
    void DisconnectDevice();
    void Write(QByteArray bytes);
    void Opened(QString identity, bool usb);
    void Closed();
    void BytesReceived(QByteArray bytes);
    void ErrorOccurred(QString message);
    void UsbDevicesFound(QVariantList devices);

private:
    QThread workerThread;
    RftTransportWorker *worker = nullptr;
};
