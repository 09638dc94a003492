#pragma once

#include "BaseStream.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>

class QTcpSocket;
class QThread;

// Byte stream to a machine over TCP. The stream and its socket live on the
// "WifiSocketThread" worker; public operations may be called from any thread
// and socket work is carried to the worker and waited for. Received bytes
// collect in a buffer that readers take, with or without a time-out; those
// that came before the peer closed the link stay readable until the next open
// or close. While paused, write, send and readUnlessPaused refuse; the
// transfer channel (readForTransfer, sendForTransfer) keeps working.
class WIFIStream : public BaseStream
{
    Q_OBJECT

public:
    static constexpr quint16 DEFAULT_PORT = 2222;
    static constexpr int CONNECT_TIMEOUT_MS = 5000;
    // Largest chunk readAll hands out.
    static constexpr int READ_ALL_LIMIT = 1024;

    // Without a parent the stream moves to its worker thread; with one it
    // stays on the creating thread, which must then run an event loop.
    explicit WIFIStream(QObject *parent = nullptr);
    // Call from any thread but the worker.
    ~WIFIStream() override;

    // "host" or "host:port" (default port 2222); blocks up to 5 s.
    bool open(const std::string &address) override;
    // Drops the link at once and discards buffered bytes.
    void close() override;
    bool isOpen() override;
    bool write(const std::vector<uint8_t> &data) override;
    std::vector<uint8_t> readAll() override;
    bool isReady() override;
    bool hasData() override;
    // Exactly maxBytes, or nothing on time-out, close or loss of the link;
    // bytes stay buffered until a read for their number succeeds.
    std::vector<uint8_t> read(int maxBytes, double timeoutSeconds) override;
    void send(const std::vector<uint8_t> &data, double timeoutSeconds) override;
    std::vector<uint8_t> readForTransfer(int maxBytes, double timeoutSeconds) override;
    // Writes also while paused.
    void sendForTransfer(const std::vector<uint8_t> &data) override;
    int type() override;
    std::string statusText() override;
    void pauseOtherOperations() override;
    void resumeOtherOperations() override;

    // Readers blocked in read now, waiting for bytes: lets a caller act once a reader waits.
    int waitingReaders();

    // The connection manager's read: nothing while paused, else readAll.
    std::vector<uint8_t> readUnlessPaused();
    bool sendBytes(const std::vector<uint8_t> &data);

    // Splits "host[:port]"; false for an empty host or a port outside 1..65535.
    static bool parseAddress(const std::string &address, QString &host, quint16 &port);

signals:
    // The stream's own signals, apart from the base's of the same names.
    void connected();
    void disconnected();
    void errorOccurred(QString error);

private slots:
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onReadyRead();

private:
    bool openBody(const std::string &address);
    void closeSocketBody();
    bool writeBody(const QByteArray &bytes);
    bool writeOnWorker(const std::vector<uint8_t> &data);
    void wakeReaders();
    // Moves what the socket received into the buffer readers take from.
    void takeSocketBytes();

    QTcpSocket *m_socket = nullptr;
    QThread *m_thread = nullptr;
    QByteArray m_receiveBuffer;
    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    int m_waitingReaders = 0;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_paused{false};
};
