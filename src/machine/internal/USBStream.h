#pragma once

#include "../BaseStream.h"

#include <usblink/QUsbDeviceInfo.h>
#include <usblink/QUsbEndpoint.h>

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QUsbDevice;
class XMODEM;

// Byte stream over the machine's USB bulk interface. The stream lives on the
// thread that created it, which must run an event loop: usblink's reads
// arrive there queued. Received bytes collect in a buffer that readAll and
// the transfer channel take from. While paused, write, readAll and hasData
// refuse so that a file transfer alone sees the bytes; the transfer channel
// (read, readForTransfer, send, sendForTransfer) keeps working.
class USBStream : public BaseStream
{
    Q_OBJECT

public:
    static constexpr quint16 MACHINE_VID = 0x303A;
    static constexpr quint16 MACHINE_PID = 0x4002;

    explicit USBStream(QObject *parent = nullptr);
    ~USBStream() override;

    // address is a usblink device identifier naming exactly one interface.
    bool open(const std::string &address) override;
    bool open(const QUsbDeviceInfo &info);
    // Gives the device away to be closed on a thread of its own.
    void close() override;
    bool isOpen() override;
    bool write(const std::vector<uint8_t> &data) override;
    std::vector<uint8_t> readAll() override;
    bool isReady() override;
    bool hasData() override;
    // Up to maxBytes; fewer when the time-out passed, a transfer was cancelled
    // or the stream closed.
    std::vector<uint8_t> read(int maxBytes, double timeoutSeconds) override;
    void send(const std::vector<uint8_t> &data, double timeoutSeconds) override;
    std::vector<uint8_t> readForTransfer(int maxBytes, double timeoutSeconds) override;
    bool sendFile(const std::string &localPath, const std::string &md5,
                  TransferProgressCallback progress) override;
    // The local file is replaced only when a new copy arrived whole.
    bool receiveFile(const std::string &localPath, const std::string &md5,
                     TransferProgressCallback progress) override;
    void cancelTransfer() override;
    int type() override;
    std::string statusText() override;
    void pauseOtherOperations() override;
    void resumeOtherOperations() override;

    // The record of the open device; empty while closed.
    QUsbDeviceInfo connectedDeviceInfo();
    // While open, the record usblink read from the device as it opened it;
    // otherwise the record the stream was last opened with.
    QUsbDeviceInfo currentDeviceInfo();
    // Opens the first attached interface with these ids whose serial number
    // is serialNumber (any when empty) and whose interface number is
    // interfaceNumber (any when 255). False when none is attached.
    bool openDevice(quint16 vid, quint16 pid, const QString &serialNumber,
                    quint8 interfaceNumber);
    // openDevice for the machine's ids and any serial number.
    bool openMachine(quint8 interfaceNumber);
    // Whether the device last opened is still enumerated; true when the
    // stream was never opened by a known device. Enumerates the bus.
    bool isDevicePresent();
    // Drops the device object without closing the stream: no portClosed, a
    // waiting read ends. The next open starts with a fresh device. Runs on
    // the stream's thread, a call from another one waits for it there.
    void resetDevice();
    // Brings one of this stream's endpoints back after its transfer was
    // cancelled: reopens it and, for the IN endpoint, resumes reading. False
    // for another endpoint, when the device is closed or the endpoint does
    // not reopen. Runs on the stream's thread like resetDevice.
    bool recoverCanceledEndpoint(QUsbEndpoint *endpoint);
    // The stream's endpoints while open, else null. Owned by the device;
    // for the stream's thread, valid until the next close or reset.
    QUsbEndpoint *inEndpoint() const;
    QUsbEndpoint *outEndpoint() const;
    // readAll and write for any thread: they run on the stream's thread and
    // the caller waits. Nothing or false while other operations are paused
    // or the stream's thread does not run. Never call them from a thread
    // the stream's thread is waiting for.
    std::vector<uint8_t> readAllFromAnyThread();
    bool writeFromAnyThread(const std::vector<uint8_t> &data);
    // The engine behind sendFile and receiveFile, for its pacing.
    XMODEM &engine();
    // Devices given away by close and not yet closed, in the whole process.
    // Whatever stands in for the bus must outlive them.
    static int devicesClosing();

public slots:
    // Notice that the USB device with this identifier is gone, as
    // QUsb::deviceLost gives it. For the open device the loss is reported
    // (deviceRemoved, at most once per open); other identifiers are ignored.
    void onUsbDeviceDisconnected(const QString &deviceId);

signals:
    void portOpened();
    void portClosed();
    // The stream's own signal, apart from the base's of the same name.
    void errorOccurred(QString error);
    // At most once per open; the stream stays open until closed.
    void deviceRemoved(QString reason);

private slots:
    void onDataReceived();
    void onInError(QUsbEndpoint::Status status);
    // Reports a USB error as errorOccurred.
    void onErrorOccurred(QString error);

private:
    void createDevice();
    bool recoverEndpoint(QUsbEndpoint *endpoint);
    // Whether read can take bytes; the caller holds m_mutex.
    bool readableLocked() const;
    void closeUsbDevice();
    void checkPresence(const QString &reason);
    void reportRemoved(const QString &reason);
    bool endpointWrite(const QByteArray &bytes);
    bool otherOperationsPaused() const;

    std::unique_ptr<QUsbDevice> m_usbDevice;
    QUsbEndpoint *m_endpointIn = nullptr;
    QUsbEndpoint *m_endpointOut = nullptr;
    std::unique_ptr<XMODEM> m_engine;
    std::atomic<bool> m_transferRunning{false};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_removalReported{false};
    std::atomic<qint64> m_lastPresenceCheck{0};
    QByteArray m_receiveBuffer;
    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    int m_interfaceNumber = -1;
    quint16 m_vid = 0;
    quint16 m_pid = 0;
    QString m_serialNumber;
    QUsbDeviceInfo m_deviceInfo;
};
