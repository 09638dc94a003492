#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// One serial device for the serial stream. The object lives on a worker thread
// and every device call runs there; public operations may be called from any
// thread and, when not on that thread, wait for it (they return false or 0
// when that thread is not running). Received bytes collect in a buffer that
// readers on any thread take with a time-out; those that came before the
// device was lost stay readable, without waiting, until the next open.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    // Drives one modem control line on the device, on the port's thread;
    // returns the device's result.
    using ControlLineFunction = std::function<bool(QSerialPort &device, bool level)>;

    explicit SerialPort(QObject *parent = nullptr);
    // Closes the device (emitting portClosed when it was open); call while the
    // port's thread still runs.
    ~SerialPort() override;

    // 8N1, no flow control. Closes an open device first.
    bool open(const std::string &portName, int baudRate);
    void close();
    bool isOpen() const;
    // Bytes written, 0 on failure, when closed, or for no data.
    int write(const char *data, int length);
    // Up to maxBytes, returned as soon as that many are buffered or after the
    // time-out with what is buffered.
    std::vector<uint8_t> read(int maxBytes, double timeoutSeconds);
    int read(char *destination, int maxBytes, double timeoutSeconds);
    // Bytes in the receive buffer, not the device's own count.
    int bytesAvailable();
    int bytesToWrite();
    // Until the bytes written so far have gone to the device, at most timeoutMs; false when
    // some were still waiting then.
    bool waitForWritten(int timeoutMs);
    void clear();
    // Data terminal ready off for 500 ms, then on, then 500 ms for the
    // controller to boot.
    void resetDevice();
    std::string portName() const;
    std::string lastError() const;

    bool setBaudRate(int baudRate);
    // 5 to 8.
    bool setDataBits(int dataBits);
    // 0 none, 1 even, 2 odd, 3 space, 4 mark.
    bool setParity(int parity);
    // 1 one, 2 two, 3 one and a half.
    bool setStopBits(int stopBits);
    // 0 none, 1 hardware, 2 software.
    bool setFlowControl(int flowControl);
    bool setRequestToSend(bool set);
    bool setDataTerminalReady(bool set);
    bool setBreakEnabled(bool set);

    // Replaces how resetDevice drives data terminal ready. Pseudo terminals
    // reject modem-line requests with errors that read as a lost device, so
    // tests over a pty install a function that leaves the device alone. An
    // empty function restores the device call. Set before open.
    void setDataTerminalReadyFunction(ControlLineFunction function);

    static std::vector<std::string> availablePorts();

signals:
    // Declared for symmetry with the other streams; never emitted, received
    // bytes stay in the buffer until a reader takes them.
    void dataReceived(QByteArray data);
    void errorOccurred(QString error);
    void portOpened();
    void portClosed();
    void deviceRemoved(QString reason);

private slots:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);

private:
    template <typename Body>
    auto runOnPortThread(Body body, decltype(body()) fallback) -> decltype(body());

    bool openBody(const QString &name, int baudRate);
    enum class ReceivedBytes
    {
        Drop,
        Keep
    };
    bool closeBody(ReceivedBytes received = ReceivedBytes::Drop);
    void clearBody();
    void setLastError(const QString &text);

    QSerialPort *m_port = nullptr;
    QMutex m_readMutex;
    QWaitCondition m_dataReady;
    QByteArray m_receiveBuffer;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_removalHandled{false};
    mutable QMutex m_infoMutex;
    std::string m_portName;
    std::string m_lastError;
    ControlLineFunction m_dtrFunction;
};
