#include "RftCodec.h"

#include "internal/RftTexts.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <stdexcept>

using rft::text::t;

bool RftInventoryAssembler::AddPacket(const QByteArray &body, QStringList &codes, QString &error)
{
    if (body.size() < 8) {
        error = t(rft::text::kInventoryShort);
        return false;
    }
    const int total = RftCodec::ReadU16(body, 0);
    const int index = RftCodec::ReadU16(body, 2);
    const int count = RftCodec::ReadU16(body, 4);
    const int inPacket = RftCodec::ReadU16(body, 6);
    if (!(total <= RftCodec::kMaxInventoryTags && count >= 1 && count <= std::max(total, 1) && index < count
          && inPacket <= total)) {
        error = t(rft::text::kInventoryCounts);
        return false;
    }
    if (expectedTotal >= 0 && (total != expectedTotal || count != packetCount)) {
        error = t(rft::text::kInventoryMeta);
        return false;
    }
    if (packets.contains(index) && packets.value(index) != body) {
        error = t(rft::text::kInventoryRepeat);
        return false;
    }
    QStringList packetCodes;
    int offset = 8;
    for (int i = 0; i < inPacket; ++i) {
        if (offset >= body.size()) {
            error = t(rft::text::kTagLengthMissing);
            return false;
        }
        const int n = quint8(body[offset]);
        if (n == 0 || n > RftCodec::kMaxTagCodeBytes || offset + 1 + n > body.size()) {
            error = t(rft::text::kTagLengthBad);
            return false;
        }
        packetCodes.append(RftCodec::HexCode(body.mid(offset + 1, n)));
        offset += 1 + n;
    }
    if (offset != body.size()) {
        error = t(rft::text::kInventoryExtra);
        return false;
    }
    expectedTotal = total;
    packetCount = count;
    packets[index] = body;
    codesByPacket[index] = packetCodes;
    if (codesByPacket.size() < count)
        return false;
    QStringList all;
    for (int i = 0; i < count; ++i)
        all += codesByPacket.value(i);
    const QSet<QString> distinct(all.begin(), all.end());
    if (all.size() == expectedTotal && distinct.size() == expectedTotal) {
        codes = all;
        return true;
    }
    error = t(rft::text::kInventoryUnique);
    return false;
}

namespace RftCodec {

QByteArray EncodeSerial(const QString &serial)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    // QRegularExpression's $ also matches before a final newline.
    if (!pattern.match(serial).hasMatch() || serial.contains(QLatin1Char('\n')))
        throw std::runtime_error(rft::text::kSerialBad);
    return serial.toLatin1();
}

QByteArray EncodeWifiCredentials(const QString &networkName, const QString &password)
{
    const QByteArray name = networkName.toUtf8();
    const QByteArray secret = password.toUtf8();
    const bool ok = name.size() >= 1 && name.size() <= 32 && !name.contains('\0') && !secret.contains('\0')
                    && (secret.isEmpty() || (secret.size() >= 8 && secret.size() <= 63));
    if (!ok)
        throw std::runtime_error(rft::text::kWifiBad);
    QByteArray body;
    body.append(char(name.size()));
    body.append(name);
    body.append(char(secret.size()));
    body.append(secret);
    return body;
}

quint32 Crc32(const QByteArray &bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray DescriptorText(const QByteArray &field)
{
    const int end = field.indexOf('\0');
    const QByteArray text = end < 0 ? field : field.left(end);
    for (const char byte : text)
        if (quint8(byte) > 0x7F)
            throw std::runtime_error(rft::text::kDescriptorBad);
    return text;
}

QString CheckFirmwareImage(const QByteArray &image)
{
    const QByteArray descriptorMagic("\x32\x54\xCD\xAB", 4);
    if (image.size() < kMinImageSize || image.size() > kMaxImageSize || quint8(image[0]) != 0xE9
        || image[12] != '\x09' || image[13] != '\0' || image.mid(32, 4) != descriptorMagic)
        throw std::runtime_error(rft::text::kImageBad);
    if (DescriptorText(image.mid(80, 32)) != QByteArray("V3-ARIZ"))
        throw std::runtime_error(rft::text::kImageProject);
    return QString::fromLatin1(DescriptorText(image.mid(48, 32)));
}

bool ParseDiscoveryDatagram(const QByteArray &datagram, DiscoveredDevice &device)
{
    static const QRegularExpression namePattern(QStringLiteral("^RFT_[0-9A-F]{12}$"));
    const QStringList fields = QString::fromUtf8(datagram).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() != 5)
        return false;
    const QString &name = fields[0];
    if (!namePattern.match(name).hasMatch() || name.size() != 16)
        return false;
    const QHostAddress address(fields[1]);
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    bool ok = false;
    const int port = fields[2].toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return false;
    if (fields[3] != QLatin1String("0") && fields[3] != QLatin1String("1"))
        return false;
    device.name = name;
    device.ip = fields[1];
    device.port = port;
    device.busy = fields[3] == QLatin1String("1");
    return true;
}

} // namespace RftCodec
