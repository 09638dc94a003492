/*
 * Plays the tag reader's side of the protocol on a loopback TCP socket. Incoming bytes pass
 * through the frame reader, and each decoded request is recorded, then ignored, handed to the
 * test's override, or answered from the public fields. Setters change those fields, so later
 * queries see the new values. The firmware upgrade keeps its own state between requests: Begin
 * resets it, Data extends it, and Verify and QueryStatus report on it.
 */
#include "FakeRftDevice.h"

#include <machine/MachineFrame.h>

namespace fenrik::test {

// Puts a 6-byte header before the body: command, type, then request id and status as 16-bit
// values. The host can match a reply to its request by the echoed id.
QByteArray rftReply(quint8 command, quint8 type, quint16 requestId, quint16 status, const QByteArray &body)
{
    QByteArray payload;
    payload.append(char(command));
    payload.append(char(type));
    RftCodec::AppendU16(payload, requestId);
    RftCodec::AppendU16(payload, status);
    payload.append(body);
    return MachineFrame::build(RftCodec::kFrameCommand, payload);
}

// The header is four 16-bit values, then each code follows its one-byte length. A packet with one
// 7-byte default tag is 8 + 1 + 7 = 16 bytes.
QByteArray inventoryPacket(int total, int index, int count, const QList<QByteArray> &codes)
{
    QByteArray body;
    RftCodec::AppendU16(body, quint16(total));
    RftCodec::AppendU16(body, quint16(index));
    RftCodec::AppendU16(body, quint16(count));
    // The number of codes in this packet, while `total` covers the whole inventory.
    RftCodec::AppendU16(body, quint16(codes.size()));
    for (const QByteArray &code : codes) {
        body.append(char(code.size()));
        body.append(code);
    }
    return body;
}

// `size` must cover the fixed fields, which end at offset 87.
QByteArray firmwareImage(int size, const QByteArray &version)
{
    QByteArray image(size, '\0');
    // Cast to one byte, the product wraps: offset 112 gives 784 mod 256 = 16, offset 113 gives 23.
    // Lower offsets stay zero unless set below.
    for (int i = 112; i < size; ++i)
        image[i] = char(i * 7);
    image[0] = char(0xE9);
    image[12] = 0x09;
    image.replace(32, 4, QByteArray("\x32\x54\xCD\xAB", 4));
    // Replacing as many bytes as are inserted keeps the image at `size`. A version over 32 bytes
    // would reach offset 80 and be partly overwritten by the next line.
    image.replace(48, version.size(), version);
    image.replace(80, 7, QByteArray("V3-ARIZ"));
    return image;
}

FakeRftDevice::FakeRftDevice()
{
    // Port 0 lets the system pick a free port, which port() then returns.
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        socket = server.nextPendingConnection();
        // A fresh reader, so half a frame left from the previous connection isn't joined to this
        // one's bytes.
        reader = RftFrameReader();
        connect(socket, &QTcpSocket::readyRead, this, &FakeRftDevice::onBytes);
    });
}

void FakeRftDevice::send(const QByteArray &bytes)
{
    if (socket)
        socket->write(bytes);
}

void FakeRftDevice::dropConnection()
{
    if (socket)
        socket->disconnectFromHost();
    // disconnectFromHost() may finish later. Clearing the pointer now makes send() a no-op and
    // lets onBytes() ignore what the old socket still delivers.
    socket = nullptr;
}

void FakeRftDevice::onBytes()
{
    // Replaced sockets stay connected to this slot, so the sender tells whether the bytes belong
    // to the current connection.
    auto *from = qobject_cast<QTcpSocket *>(sender());
    if (from != socket)
        return;
    for (const RftMessage &request : reader.Feed(socket->readAll())) {
        // Recorded before mute and override are looked at, so a test can also inspect requests
        // that got no answer.
        requests.append(request);
        if (mute || (override && override(request)))
            continue;
        answer(request);
    }
}

void FakeRftDevice::reply(const RftMessage &request, quint16 status, const QByteArray &body)
{
    send(rftReply(request.command, quint8(RftMessageType::Response), request.requestId, status, body));
}

void FakeRftDevice::answer(const RftMessage &request)
{
    switch (RftCommand(request.command)) {
    case RftCommand::Inventory:
    // With no tags, count is still 1: the host gets a single packet with total 0 and no codes
    // instead of silence.
    case RftCommand::QueryTagCache: {
        // One tag a packet, so the session has to reassemble them.
        const int count = std::max(1, int(tags.size()));
        // Inventory is first acknowledged with an Accepted message; a cache query goes straight to
        // the packets.
        if (request.command == quint8(RftCommand::Inventory))
            send(rftReply(request.command, quint8(RftMessageType::Accepted), request.requestId, 1, {}));
        // Packets go out last index first. With two tags, index 1 arrives before index 0, so the
        // host has to order them by index.
        for (int i = count - 1; i >= 0; --i)
            reply(request, 0,
                  inventoryPacket(tags.size(), i, count, tags.isEmpty() ? QList<QByteArray>{} : QList{tags[i]}));
        break;
    }
    case RftCommand::StartLighting:
    case RftCommand::StopLighting:
        reply(request, 0, {});
        break;
    case RftCommand::SetRfPower:
        power = quint8(request.body[0]);
        reply(request, 0, QByteArray(1, char(power)));
        break;
    case RftCommand::GetRfPower:
        reply(request, 0, QByteArray(1, char(power)));
        break;
    case RftCommand::SetBand:
        band = quint8(request.body[0]);
        reply(request, 0, QByteArray(1, char(band)));
        break;
    case RftCommand::GetBand:
        reply(request, 0, QByteArray(1, char(band)));
        break;
    case RftCommand::GetDeviceInfo:
        // An unwritten serial is reported as the word null, for example "fw=1.0.0,sn=null".
        reply(request, 0,
              QStringLiteral("fw=%1,sn=%2").arg(firmwareVersion, serial.isEmpty() ? QStringLiteral("null") : serial)
                  .toUtf8());
        break;
    case RftCommand::ProvisionWifi:
        reply(request, 0, "192.168.4.20");
        break;
    case RftCommand::WriteSerial:
        // The serial can be written once. A test that presets `serial` gets the refusal on the
        // first write, and the stored value stays.
        if (!serial.isEmpty()) {
            reply(request, quint16(RftStatus::SerialAlreadyWritten), {});
        } else {
            serial = QString::fromLatin1(request.body);
            reply(request, 0, {});
        }
        break;
    case RftCommand::FirmwareUpgrade:
        answerUpgrade(request);
        break;
    default:
        reply(request, quint16(RftStatus::Unsupported), {});
    }
}

// Requests start with the operation byte; where a 32-bit number follows, it sits at offset 1.
// Replies repeat the operation byte first.
void FakeRftDevice::answerUpgrade(const RftMessage &request)
{
    const quint8 op = quint8(request.body[0]);
    QByteArray body(1, char(op));
    switch (RftUpgradeOperation(op)) {
    case RftUpgradeOperation::Begin:
        expectedSize = RftCodec::ReadU32(request.body, 1);
        received.clear();
        nextSequence = 1;
        RftCodec::AppendU16(body, quint16(packetSize));
        RftCodec::AppendU32(body, nextSequence);
        break;
    case RftUpgradeOperation::Data:
        // Data must arrive strictly in order. After packet 1, a repeated packet 1 gets
        // SequenceError with the expected number 2, and its bytes aren't stored.
        if (RftCodec::ReadU32(request.body, 1) != nextSequence) {
            RftCodec::AppendU32(body, nextSequence);
            reply(request, quint16(RftStatus::SequenceError), body);
            return;
        }
        // The image bytes start after the operation byte and the 4-byte sequence number.
        received.append(request.body.mid(5));
        RftCodec::AppendU32(body, ++nextSequence);
        break;
    case RftUpgradeOperation::Verify:
        // Flipping the lowest bit guarantees a value that differs from the real CRC.
        RftCodec::AppendU32(body, RftCodec::Crc32(received) ^ (corruptCrc ? 1u : 0u));
        break;
    case RftUpgradeOperation::Apply:
        applied = true;
        break;
    case RftUpgradeOperation::Cancel:
        received.clear();
        break;
    case RftUpgradeOperation::QueryStatus:
        // Compares byte counts only: 8192 of 10000 announced bytes gives 1, all 10000 give 2.
        body.append(char(received.size() == int(expectedSize) ? 2 : 1));
        RftCodec::AppendU32(body, quint32(received.size()));
        RftCodec::AppendU32(body, expectedSize);
        RftCodec::AppendU32(body, nextSequence);
        RftCodec::AppendU16(body, 0);
        break;
    }
    reply(request, 0, body);
}

} // namespace fenrik::test
