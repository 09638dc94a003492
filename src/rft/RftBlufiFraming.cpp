// The frame layer of RftBlufiWorker: cutting messages into BluFi frames, pacing them out and
// reassembling the device's notifications.
#include "RftBlufiWorker.h"

#include "internal/RftBlufiLinkCall.h"
#include "internal/RftBlufiTexts.h"

#include <bluetooth/BleLink.h>
#include <bluetooth/BlufiCryptoContext.h>
#include <bluetooth/BlufiFrame.h>

#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace T = rft::blufi_text;

namespace {

constexpr quint8 kBlufiFromDevice = 0x04;
// Header, ATT opcode and handle take this much of the MTU.
constexpr int kBlufiMtuOverhead = 7;
constexpr int kBlufiMaxContent = 255;

quint16 blufiFrameChecksum(quint8 sequence, const QByteArray &content)
{
    const uchar head[2] = {sequence, uchar(content.size())};
    const quint16 crc = blufiCrc16(0, head, 2);
    return blufiCrc16(crc, reinterpret_cast<const uchar *>(content.constData()), content.size());
}

void appendBlufiLe16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

} // namespace

QString RftBlufiWorker::FrameTypeName(quint8 type)
{
    switch (type) {
    case 0x00: return QString::fromUtf8("确认已接收");
    case 0x01: return QString::fromUtf8("安全密钥协商");
    case 0x04: return QString::fromUtf8("设置安全模式");
    case 0x08: return QString::fromUtf8("设置无线网络工作模式");
    case 0x09: return QString::fromUtf8("设置无线网络名称");
    case 0x0C: return QString::fromUtf8("开始连接无线网络");
    case 0x0D: return QString::fromUtf8("设置无线网络密码");
    case 0x10: return QString::fromUtf8("断开无线网络");
    case 0x14: return QString::fromUtf8("查询无线网络连接状态");
    case 0x20: return QString::fromUtf8("关闭蓝牙配网会话");
    case 0x24: return QString::fromUtf8("扫描无线网络列表");
    case 0x3D: return QString::fromUtf8("无线网络连接状态报告");
    case 0x45: return QString::fromUtf8("无线网络列表报告");
    case 0x49: return QString::fromUtf8("设备配网错误报告");
    default: return T::t(T::kUnknownType);
    }
}

QString RftBlufiWorker::FrameLogText(const QString &direction, quint8 type, int sequence, int length)
{
    QString line = T::t(T::kFrameLog)
                       .arg(direction, FrameTypeName(type))
                       .arg(type, 2, 16, QLatin1Char('0'))
                       .arg(sequence)
                       .arg(length);
    if (type == Blufi::kNegotiationData || type == Blufi::kStationSsid
        || type == Blufi::kStationPassword)
        line += T::t(T::kHiddenSuffix);
    return line;
}

void RftBlufiWorker::SendFrame(quint8 type, const QByteArray &payload, bool encrypt, bool checksum)
{
    if (!connected || !peripheral || (encrypt && !crypto))
        T::refuse(T::kNotSecuredYet);
    const int capacity = std::min(kBlufiMaxContent, peripheral->mtu() - kBlufiMtuOverhead - (checksum ? 2 : 0));
    if (capacity < 3)
        T::refuse(T::kCapacityTooSmall);
    int taken = 0;
    do {
        const int remaining = payload.size() - taken;
        const bool fragment = remaining > capacity;
        const int part = fragment ? capacity - 2 : remaining;
        QByteArray content;
        if (fragment)
            appendBlufiLe16(content, remaining);
        content.append(payload.mid(taken, part));
        taken += part;

        quint8 control = checksum ? quint8(Blufi::Checksum) : 0;
        if (fragment)
            control |= Blufi::MoreFragments;
        if (encrypt)
            control |= Blufi::Encrypted;
        QByteArray body = content;
        if (encrypt && !crypto->encrypt(content, sendSequence, body))
            T::refuse(T::kNotSecuredYet);
        const quint8 sequence = sendSequence++;
        QByteArray frame;
        frame.append(char(type)).append(char(control)).append(char(sequence)).append(char(content.size()));
        frame.append(body);
        if (checksum)
            appendBlufiLe16(frame, blufiFrameChecksum(sequence, content));
        if (sendQueue.size() >= kSendQueueLimit)
            T::refuse(T::kQueueFull);
        sendQueue.append(frame);
    } while (taken < payload.size());
    if (sendTimer)
        sendTimer->start(kSendIntervalMs);
}

void RftBlufiWorker::WriteFrame(const QByteArray &frame)
{
    LinkCall call(this);
    if (!peripheral || !peripheral->writeRequest(Blufi::kServiceUuid, Blufi::kWriteUuid, frame))
        throw std::runtime_error("write request failed");
}

void RftBlufiWorker::SendNextFrame()
{
    // One write at a time; the timer ticks again.
    if (linkCalls > 0)
        return;
    if (sendQueue.isEmpty()) {
        if (sendTimer)
            sendTimer->stop();
        return;
    }
    try {
        const QByteArray frame = sendQueue.takeFirst();
        WriteFrame(frame);
        emit LogMessage(FrameLogText(T::t(T::kDirectionSend), quint8(frame.at(0)), quint8(frame.at(2)),
                                     quint8(frame.at(3))));
    } catch (const std::exception &error) {
        FailAndDisconnect(UserErrorText(error.what()));
    } catch (...) {
        FailAndDisconnect(T::t(T::kGenericFailure));
    }
}

void RftBlufiWorker::OnNotification(const QByteArray &bytes, quint64 forGeneration)
{
    if (Defer([this, bytes, forGeneration] { OnNotification(bytes, forGeneration); }))
        return;
    if (forGeneration != generation || !connected)
        return;
    try {
        ReceiveFrame(bytes);
    } catch (const std::exception &error) {
        FailAndDisconnect(UserErrorText(error.what()));
    } catch (...) {
        FailAndDisconnect(T::t(T::kGenericFailure));
    }
}

void RftBlufiWorker::ReceiveFrame(const QByteArray &bytes)
{
    if (bytes.size() < Blufi::kHeaderBytes)
        T::refuse(T::kHeaderShort);
    const quint8 type = quint8(bytes.at(0));
    const quint8 control = quint8(bytes.at(1));
    const quint8 sequence = quint8(bytes.at(2));
    const int length = quint8(bytes.at(3));
    const bool hasChecksum = control & Blufi::Checksum;
    if (bytes.size() != Blufi::kHeaderBytes + length + (hasChecksum ? 2 : 0)
        || !(control & kBlufiFromDevice))
        T::refuse(T::kLengthOrDirection);
    if (lastReceivedSequence >= 0 && sequence != (lastReceivedSequence + 1) % 256)
        T::refuse(T::kSequenceBreak);
    QByteArray content = bytes.mid(Blufi::kHeaderBytes, length);
    if (control & Blufi::Encrypted) {
        QByteArray plain;
        if (!secured || !crypto || !crypto->decrypt(content, sequence, plain))
            T::refuse(T::kEncryptedTooEarly);
        content = plain;
    }
    if (hasChecksum) {
        const int at = Blufi::kHeaderBytes + length;
        const quint16 carried = quint16(quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8));
        if (blufiFrameChecksum(sequence, content) != carried)
            T::refuse(T::kChecksumBad);
    }
    const bool more = control & Blufi::MoreFragments;
    emit LogMessage(FrameLogText(T::t(T::kDirectionReceive), type, sequence, length)
                    + T::t(more ? T::kMoreFragments : T::kLastFragment));
    lastReceivedSequence = sequence;
    if (control & Blufi::AckRequired)
        SendFrame(0x00, QByteArray(1, char(sequence)), false, true);
    if (fragmentType >= 0 && fragmentType != type)
        T::refuse(T::kFragmentsInterleaved);
    if (more) {
        if (content.size() < 3)
            T::refuse(T::kFragmentPrefixBad);
        const int total = quint8(content.at(0)) | (quint8(content.at(1)) << 8);
        const int part = content.size() - 2;
        if (part >= total || total > kMaxMessageBytes
            || (fragmentRemaining >= 0 && total != fragmentRemaining))
            T::refuse(T::kFragmentTotalBad);
        fragmentRemaining = total - part;
        fragmentType = type;
        reassembly.append(content.mid(2));
        return;
    }
    if (fragmentRemaining >= 0 && content.size() != fragmentRemaining)
        T::refuse(T::kFragmentIncomplete);
    const QByteArray message = reassembly + content;
    reassembly.clear();
    fragmentType = -1;
    fragmentRemaining = -1;
    HandleMessage(type, message);
}
