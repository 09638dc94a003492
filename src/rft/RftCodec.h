#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The request/response protocol of the RFT tool-tag readers. Messages travel
// as the payload of a machine link frame under frame command 0xA3; every
// multi-byte number is big-endian. Builders and checks throw
// std::runtime_error with a UTF-8 text for the operator.

enum class RftMessageType : quint8 { Request = 0, Accepted = 1, Response = 2, Event = 3 };

enum class RftCommand : quint8 {
    Inventory = 1,
    StartLighting = 2,
    StopLighting = 3,
    SetRfPower = 4,
    GetRfPower = 5,
    SetBand = 6,
    GetBand = 7,
    QueryTagCache = 8,
    ButtonStopEvent = 9,
    GetDeviceInfo = 10,
    ProvisionWifi = 11,
    WriteSerial = 12,
    FirmwareUpgrade = 13,
};

enum class RftUpgradeOperation : quint8 { Begin = 1, Data = 2, Verify = 3, Apply = 4, Cancel = 5, QueryStatus = 6 };

enum class RftUpgradeStage : quint8 { Idle = 0, Receiving = 1, Verified = 2, Committed = 3, Failed = 4 };

enum class RftBand : quint8 { Us = 1, Eu = 2, Cn = 3 };

enum class RftStatus : quint16 {
    Ok = 0,
    Accepted = 1,
    Busy = 2,
    InvalidArgument = 3,
    NotReady = 4,
    NoValidCache = 5,
    TagNotFound = 6,
    RfTimeout = 7,
    AccessFailed = 8,
    Aborted = 9,
    Unsupported = 10,
    InternalError = 11,
    ProvisionTimeout = 12,
    ProvisionConnectFailed = 13,
    SerialAlreadyWritten = 14,
    SequenceError = 15,
    VerifyFailed = 16,
    ImageError = 17,
    FlashError = 18,
};

struct RftMessage
{
    quint8 command = 0;
    quint8 type = 0;
    quint16 requestId = 0;
    quint16 status = 0;
    QByteArray body;
};

// Cuts RFT messages out of the bytes of one connection.
struct RftFrameReader
{
    QByteArray buffer;
    qint32 discarded = 0;

    // Messages completed by `received`, in arrival order. Never throws.
    QList<RftMessage> Feed(const QByteArray &received);
};

// Reassembles the packets of one inventory reply.
struct RftInventoryAssembler
{
    qint32 expectedTotal = -1;
    qint32 packetCount = 0;
    QMap<int, QByteArray> packets;
    QMap<int, QStringList> codesByPacket;

    // True when this packet completed the inventory (codes filled). On false
    // `error` is set when the packet was refused, untouched while waiting.
    bool AddPacket(const QByteArray &body, QStringList &codes, QString &error);
};

namespace RftCodec {

constexpr quint8 kFrameCommand = 0xA3;
constexpr int kRequestFrameLimit = 512;
constexpr int kUpgradeFrameLimit = 8212;
// Six RFT header bytes and nine bytes of frame overhead.
constexpr int kFrameOverhead = 15;
constexpr int kMaxTagCodeBytes = 32;
constexpr int kMaxInventoryTags = 48;
constexpr int kMaxUpgradeChunk = 8192;
constexpr int kMinImageSize = 288;
constexpr int kMaxImageSize = 2 * 1024 * 1024;
constexpr quint8 kMaxRfPower = 33;

QByteArray BuildRequest(quint8 command, quint16 requestId, const QByteArray &body);

QString CommandName(quint8 code);
QString MessageTypeName(quint8 code);
QString BandName(quint8 code);
QString UpgradeOperationName(quint8 code);
QString UpgradeStageName(quint8 code);
QString StatusText(quint16 code);

QString DescribeBody(quint8 command, quint8 type, quint16 status, const QByteArray &body);

void AppendU16(QByteArray &bytes, quint16 value);
void AppendU32(QByteArray &bytes, quint32 value);
quint16 ReadU16(const QByteArray &bytes, int offset);
quint32 ReadU32(const QByteArray &bytes, int offset);

// Upper-case hexadecimal without separators.
QString HexCode(const QByteArray &bytes);

QByteArray EncodeSerial(const QString &serial);
QByteArray EncodeWifiCredentials(const QString &networkName, const QString &password);
quint32 Crc32(const QByteArray &bytes);
QString CheckFirmwareImage(const QByteArray &image);
QByteArray DescriptorText(const QByteArray &field);

// One announcement of the network discovery.
struct DiscoveredDevice
{
    QString name;
    QString ip;
    int port = 0;
    bool busy = false;
};
constexpr quint16 kDiscoveryPort = 3333;
// False for anything but exactly five fields that follow the rules.
bool ParseDiscoveryDatagram(const QByteArray &datagram, DiscoveredDevice &device);

} // namespace RftCodec
