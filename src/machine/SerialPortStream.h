#pragma once

#include "BaseStream.h"
#include "SerialPort.h"

#include <QMutex>

#include <atomic>
#include <memory>

class QThread;
class XMODEM;

// Byte stream over a serial port at 115200 8N1 without flow control. The
// port lives on the stream's "SerialPortIO" thread; the stream itself may be
// used from any thread but that one. While paused, write, readAll and
// hasData refuse so that a file transfer alone sees the bytes.
class SerialPortStream : public BaseStream
{
    Q_OBJECT

public:
    static constexpr int BAUD_RATE = 115200;

    explicit SerialPortStream(QObject *parent = nullptr);
    ~SerialPortStream() override;

    // Opens the port, then pulses data terminal ready to reset the controller
    // (about 1 s). Closes an open port first.
    bool open(const std::string &address) override;
    // Waits, up to 500 ms, for the bytes written to leave before closing.
    void close() override;
    bool isOpen() override;
    bool write(const std::vector<uint8_t> &data) override;
    std::vector<uint8_t> readAll() override;
    bool isReady() override;
    bool hasData() override;
    // Up to maxBytes: returns as soon as they are buffered, else what came
    // within the time-out.
    std::vector<uint8_t> read(int maxBytes, double timeoutSeconds) override;
    void send(const std::vector<uint8_t> &data, double timeoutSeconds) override;
    bool sendFile(const std::string &localPath, const std::string &md5,
                  TransferProgressCallback progress) override;
    // The local file is replaced only when a new copy arrived whole; when the
    // machine reports the same MD5, or the transfer fails, it stays as it was.
    bool receiveFile(const std::string &localPath, const std::string &md5,
                     TransferProgressCallback progress) override;
    void cancelTransfer() override;
    int type() override;
    std::string statusText() override;
    void pauseOtherOperations() override;
    void resumeOtherOperations() override;

    // How the reset pulse drives data terminal ready (see SerialPort).
    void setDataTerminalReadyFunction(SerialPort::ControlLineFunction function);
    // The engine behind sendFile and receiveFile, for its pacing.
    XMODEM &engine();

signals:
    void portOpened();
    void portClosed();
    // The stream's own signal, apart from the base's of the same name.
    void errorOccurred(QString error);
    void deviceRemoved(QString reason);

private slots:
    void onPortOpened();
    void onPortClosed();
    void onSerialError(QString error);
    void onSerialDeviceRemoved(QString reason);

private:
    QThread *m_thread = nullptr;
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<XMODEM> m_engine;
    QMutex m_streamMutex;
    std::atomic<bool> m_paused{false};
};
