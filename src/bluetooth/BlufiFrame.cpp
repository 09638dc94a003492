/*
 * Turns outgoing messages into BluFi frames and incoming notifications back into messages, with
 * two helpers for credentials and Wi-Fi lists. On the way out, buildMessage cuts the data and
 * buildFrame adds header, encryption and CRC; on the way in, feed decrypts, checks the CRC and
 * gathers fragments until a frame without MoreFragments closes the message. Both directions
 * compute the CRC over sequence, length and the plain data, so the reader has to decrypt before it
 * can check. Sequence numbers and the partial message live in the writer and reader objects; the
 * key comes with the crypto context passed to each call.
 */
#include "BlufiFrame.h"

#include "BlufiCryptoContext.h"
#include "internal/Log.h"

namespace Blufi {

QByteArray escapeWifiCredential(const QByteArray &utf8)
{
    QByteArray out = utf8;
    // One byte replaces one byte, so the length stays the same. Multi-byte UTF-8 characters are
    // untouched, as their bytes are all 0x80 or above.
    for (char &c : out) {
        switch (c) {
        case ' ': c = '\x01'; break;
        case '?': c = '\x02'; break;
        case '*': c = '\x03'; break;
        case '!': c = '\x04'; break;
        case '~': c = '\x05'; break;
        default: break;
        }
    }
    return out;
}

} // namespace Blufi

QList<BlufiWifiItem> parseBlufiWifiList(const QByteArray &data)
{
    QList<BlufiWifiItem> items;
    int at = 0;
    while (data.size() - at >= 2) {
        // The length byte counts the RSSI and the SSID but not itself. The bytes 05 C8 "Home" give
        // RSSI -56 and a four-byte SSID, and the next record starts 6 bytes on.
        const int length = quint8(data.at(at));
        // A record that runs past the end stops the parse; the networks read so far are still
        // returned.
        if (at + 1 + length > data.size())
            break;
        if (length > 1) {
            BlufiWifiItem item;
            item.rssi = qint8(data.at(at + 1));
            item.ssid = QString::fromUtf8(data.mid(at + 2, length - 1));
            if (!item.ssid.isEmpty())
                items.append(item);
        }
        at += length + 1;
    }
    return items;
}

bool BlufiFrameWriter::buildFrame(quint8 type, quint8 control, quint8 sequence,
                                  const QByteArray &data, const BlufiCryptoContext &crypto,
                                  QByteArray &frame)
{
    // Taken from the plain data, before encryption; the reader feeds the same value into its CRC.
    const quint8 length = quint8(data.size() & 0xFF);
    frame.clear();
    frame.append(char(type)).append(char(control)).append(char(sequence)).append(char(length));
    quint16 crc = 0;
    if (control & Blufi::Checksum) {
        const uchar head[2] = {sequence, length};
        crc = blufiCrc16(0, head, 2);
        crc = blufiCrc16(crc, reinterpret_cast<const uchar *>(data.constData()), data.size());
    }
    if ((control & Blufi::Encrypted) && !data.isEmpty()) {
        QByteArray sealed;
        if (!crypto.encrypt(data, sequence, sealed))
            return false;
        frame.append(sealed);
    } else {
        frame.append(data);
    }
    // The low byte goes first: a CRC of 0x1234 is sent as 34 12, after the data and unencrypted.
    if (control & Blufi::Checksum)
        frame.append(char(crc & 0xFF)).append(char(crc >> 8));
    return true;
}

QList<QByteArray> BlufiFrameWriter::buildMessage(quint8 type, const QByteArray &data,
                                                 bool encrypt, bool checksum,
                                                 const BlufiCryptoContext &crypto)
{
    if (encrypt && !crypto.hasKey()) {
        qCWarning(lcBluetooth) << "BluFi: refusing to send an encrypted frame without a key";
        return {};
    }
    const quint8 base = quint8((encrypt ? Blufi::Encrypted : 0) | (checksum ? Blufi::Checksum : 0));
    QList<QByteArray> frames;
    QByteArray frame;
    if (data.isEmpty()) {
        if (!buildFrame(type, base, nextSequence(), data, crypto, frame))
            return {};
        frames.append(frame);
        return frames;
    }
    // Both limits lead to at most 128 bytes before encryption: 4 of header, 2 of total, 120 of
    // content and 2 of CRC, or 4, 2 and 122 without a CRC.
    const int chunkMax = checksum ? Blufi::kMaxContentWithChecksum : Blufi::kMaxContent;
    int at = 0;
    while (at < data.size()) {
        const QByteArray chunk = data.mid(at, chunkMax);
        at += chunk.size();
        const int remaining = data.size() - at;
        QByteArray payload;
        quint8 control = base;
        // The total counts this chunk and all that follows. 300 bytes with a checksum go out as
        // 120 with total 300 (2C 01), 120 with total 180 (B4 00), and 60 with neither total nor
        // flag.
        if (remaining > 0) {
            const int total = chunk.size() + remaining;
            payload.append(char(total & 0xFF)).append(char((total >> 8) & 0xFF));
            control |= Blufi::MoreFragments;
        }
        payload.append(chunk);
        if (!buildFrame(type, control, nextSequence(), payload, crypto, frame))
            return {};
        frames.append(frame);
    }
    return frames;
}

void BlufiFrameReader::reset()
{
    dropPartial();
    // With -1 the next frame may carry any sequence number without counting as a gap.
    m_nLastSequence = -1;
    m_bGap = false;
    m_bSecured = false;
}

void BlufiFrameReader::dropPartial()
{
    m_buffer.clear();
    m_nPendingType = -1;
}

BlufiFrameReader::Result BlufiFrameReader::feed(const QByteArray &notification,
                                                const BlufiCryptoContext &crypto,
                                                BlufiMessage &message)
{
    if (notification.size() < Blufi::kHeaderBytes)
        return Result::Short;
    const quint8 type = quint8(notification.at(0));
    const quint8 control = quint8(notification.at(1));
    const quint8 sequence = quint8(notification.at(2));
    const int length = quint8(notification.at(3));
    const bool hasCrc = control & Blufi::Checksum;
    const bool encrypted = control & Blufi::Encrypted;

    // The cast makes the count wrap: after 255 the expected number is 0.
    m_bGap = m_nLastSequence >= 0 && sequence != quint8(m_nLastSequence + 1);
    // Stored before the checks below, so a frame they turn down still counts as the predecessor of
    // the next one.
    m_nLastSequence = sequence;
    if (m_bGap) {
        qCWarning(lcBluetooth) << "BluFi: sequence gap at" << sequence;
        // Fragments on either side of a gap do not belong together.
        dropPartial();
    }
    if (notification.size() < Blufi::kHeaderBytes + length + (hasCrc ? 2 : 0))
        return Result::Malformed;
    // Frames without data need both flags too, although there is nothing in them to decrypt.
    if (m_bSecured && (!encrypted || !hasCrc))
        return Result::Unsecured;

    QByteArray data = notification.mid(Blufi::kHeaderBytes, length);
    if (encrypted && !data.isEmpty()) {
        QByteArray plain;
        if (!crypto.decrypt(data, sequence, plain))
            return Result::NoKey;
        data = plain;
    }
    if (hasCrc) {
        const uchar head[2] = {sequence, quint8(length)};
        quint16 crc = blufiCrc16(0, head, 2);
        crc = blufiCrc16(crc, reinterpret_cast<const uchar *>(data.constData()), data.size());
        const quint16 got = quint16(quint8(notification.at(notification.size() - 2)))
                            | quint16(quint8(notification.at(notification.size() - 1)) << 8);
        if (crc != got) {
            qCWarning(lcBluetooth) << "CRC Check Failed!";
            dropPartial();
            return Result::BadChecksum;
        }
    }
    // A frame of another type starts a new message; the unfinished one is given up.
    if (m_nPendingType >= 0 && m_nPendingType != type)
        dropPartial();
    if (control & Blufi::MoreFragments) {
        if (data.size() < 2) {
            dropPartial();
            return Result::Malformed;
        }
        // The announced total is only held against the limit. What ends a message is the missing
        // MoreFragments flag, not a byte count.
        const int total = quint8(data.at(0)) | (quint8(data.at(1)) << 8);
        // The second test is needed because many fragments with small totals could still add up to
        // more than the limit.
        if (total > Blufi::kMaxMessageBytes
            || m_buffer.size() + data.size() - 2 > Blufi::kMaxMessageBytes) {
            dropPartial();
            return Result::TooLarge;
        }
        m_buffer.append(data.mid(2));
        m_nPendingType = type;
        return Result::Fragment;
    }
    if (m_buffer.size() + data.size() > Blufi::kMaxMessageBytes) {
        dropPartial();
        return Result::TooLarge;
    }
    m_buffer.append(data);
    // The low two bits are the kind, the rest the subtype: 0x3D gives kind 1 and subtype 15, the
    // Wi-Fi state.
    message.kind = type & 0x03;
    message.subtype = type >> 2;
    message.data = m_buffer;
    dropPartial();
    return Result::Message;
}
