#pragma once

#include <rft/RftCodec.h>

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace fenrik::test {

inline QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// A reply frame as a reader sends it.
QByteArray rftReply(quint8 command, quint8 type, quint16 requestId, quint16 status, const QByteArray &body);

// One inventory packet: total, index, count, then the codes.
QByteArray inventoryPacket(int total, int index, int count, const QList<QByteArray> &codes);

// A minimal application image the reader accepts, `size` bytes long.
QByteArray firmwareImage(int size, const QByteArray &version = "1.2.3");

// An RFT tag reader on loopback TCP. It answers like a device: tags, lighting,
// power, band, device information, the serial write and the firmware upgrade
// with its own CRC of what it received. `mute` makes it stop answering;
// `override` may answer a request instead (return true when it did).
class FakeRftDevice : public QObject
{
    Q_OBJECT

public:
    FakeRftDevice();

    quint16 port() const { return server.serverPort(); }
    void send(const QByteArray &bytes);
    void dropConnection();

    bool mute = false;
    std::function<bool(const RftMessage &)> override;
    QList<RftMessage> requests;
    QList<QByteArray> tags{QByteArray::fromHex("E2801160600002"), QByteArray::fromHex("E2801160600003")};
    QString serial;
    QString firmwareVersion = QStringLiteral("1.0.0");
    quint8 power = 20;
    quint8 band = 3;
    int packetSize = 8192;
    // Corrupts what the reader reports as the CRC of the received image.
    bool corruptCrc = false;
    QByteArray received;
    bool applied = false;

private:
    void onBytes();
    void answer(const RftMessage &request);
    void reply(const RftMessage &request, quint16 status, const QByteArray &body);
    void answerUpgrade(const RftMessage &request);

    QTcpServer server;
    QTcpSocket *socket = nullptr;
    RftFrameReader reader;
    quint32 expectedSize = 0;
    quint32 nextSequence = 1;
};

} // namespace fenrik::test
