#pragma once

#include "ConnectionType.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Progress of a stream's own file transfer: packet size in bytes, sequence
// number of the packet just handled, total packets, and a value the packet
// engine always passes as 0. May be empty.
using TransferProgressCallback = std::function<void(int32_t packetSize, int32_t sequence,
                                                    int32_t totalPackets, int32_t reserved)>;

// Bidirectional byte stream to a machine, whatever the transport.
//
// Three groups of operations: ordinary traffic (write, readAll, hasData),
// refused while paused as each stream documents; a transfer channel
// (read/readForTransfer, sendForTransfer) that keeps working while paused so
// the packet engine owns the bytes of a file transfer; and whole-file
// operations a stream may implement with its own engine.
//
// Every operation may be called from any thread; each stream serialises
// access itself. read() and readForTransfer() block the caller up to their
// time-out and must not be called on the stream's own worker thread.
class BaseStream : public QObject
{
    Q_OBJECT

public:
    // Values of type(): the ConnectionType numbers. No stream returns
    // Bluetooth's, which runs over the serial stream.
    static constexpr int TYPE_USB = static_cast<int>(ConnectionType::Usb);
    static constexpr int TYPE_WIFI = static_cast<int>(ConnectionType::Wifi);
    static constexpr int TYPE_SERIAL = static_cast<int>(ConnectionType::Serial);

    explicit BaseStream(QObject *parent = nullptr);
    ~BaseStream() override;

    // Serial: port name; Wi-Fi: host or address, optionally ":" and port;
    // USB: device identifier. True when the stream opened.
    virtual bool open(const std::string &address) = 0;
    // Harmless when already closed.
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    // False when closed, when not every byte reached the transport, and while
    // paused where the stream says so.
    virtual bool write(const std::vector<uint8_t> &data) = 0;
    // Takes received bytes not yet read (a stream may cap one call). Empty when
    // nothing is buffered, or paused where the stream says so. Bytes that came
    // before the peer ended the link are still handed out, so that its last
    // frames are not lost.
    virtual std::vector<uint8_t> readAll() = 0;
    // Whether the stream can take more data now.
    virtual bool isReady() = 0;
    // Whether the owner should call readAll() now, also after the link ended.
    virtual bool hasData() = 0;
    // Blocking read of the transfer channel: waits up to timeoutSeconds for
    // maxBytes; ignores the paused state. The base returns nothing.
    virtual std::vector<uint8_t> read(int maxBytes, double timeoutSeconds);
    // Write without a result; the time-out is unused. The base does nothing.
    virtual void send(const std::vector<uint8_t> &data, double timeoutSeconds);
    // Same as read() unless a stream overrides it.
    virtual std::vector<uint8_t> readForTransfer(int maxBytes, double timeoutSeconds);
    // Must reach the transport while paused. The base calls send(data, 1.0).
    virtual void sendForTransfer(const std::vector<uint8_t> &data);
    // Uploads a local file with the stream's own packet engine; md5 is the
    // file's MD5 hex text. True only on confirmed success. The base returns
    // false without calling progress.
    virtual bool sendFile(const std::string &localPath, const std::string &md5,
                          TransferProgressCallback progress);
    // Downloads into a local file with the stream's own packet engine. The
    // base returns false without calling progress.
    virtual bool receiveFile(const std::string &localPath, const std::string &md5,
                             TransferProgressCallback progress);
    // Asks a running sendFile()/receiveFile() of this stream to stop. Any
    // thread. The base does nothing.
    virtual void cancelTransfer();
    // TYPE_USB, TYPE_WIFI or TYPE_SERIAL.
    virtual int type() = 0;
    // One-line human-readable state.
    virtual std::string statusText() = 0;
    // Keeps ordinary traffic away from the bytes of a file transfer.
    virtual void pauseOtherOperations() = 0;
    virtual void resumeOtherOperations() = 0;

signals:
    // Declared for owners that connect generically; no stream emits these
    // three, each reports opening, closing and loss through its own signals.
    void connected();
    void disconnected();
    void errorOccurred(QString error);
    // One received chunk, from streams that push data.
    void dataReceived(QByteArray data);
};
