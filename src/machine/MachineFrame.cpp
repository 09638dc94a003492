#include "MachineFrame.h"

#include "internal/Bytes.h"

#include <array>

using Machine::Internal::byteAt;

namespace {

constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000u) ? ((crc << 1) ^ 0x1021u) : (crc << 1);
        table[i] = static_cast<quint16>(crc & 0xFFFFu);
    }
    return table;
}

constexpr std::array<quint16, 256> kCrcTable = makeCrcTable();

} // namespace

quint16 crc16Xmodem(const char *data, std::size_t length)
{
    quint16 crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<quint8>(data[i]);
        crc = static_cast<quint16>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFFu]);
    }
    return crc;
}

quint16 crc16Xmodem(const QByteArray &data, int length)
{
    const int count = qBound(0, length, data.size());
    return crc16Xmodem(data.constData(), static_cast<std::size_t>(count));
}

QByteArray MachineFrame::build(quint8 command, const QByteArray &payload)
{
    // A longer payload would wrap LEN into a frame no receiver accepts.
    if (payload.size() > MAX_PAYLOAD_SIZE)
        return QByteArray();

    const int len = payload.size() + 3;
    QByteArray frame;
    frame.reserve(len + 6);
    frame.append(static_cast<char>(HEADER_1));
    frame.append(static_cast<char>(HEADER_2));
    frame.append(static_cast<char>((len >> 8) & 0xFF));
    frame.append(static_cast<char>(len & 0xFF));
    frame.append(static_cast<char>(command));
    frame.append(payload);
    const quint16 crc = crc16Xmodem(frame.constData() + 2, static_cast<std::size_t>(len));
    frame.append(static_cast<char>(crc >> 8));
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(FOOTER_1));
    frame.append(static_cast<char>(FOOTER_2));
    return frame;
}

QByteArray MachineFrame::build(MachinePacketType command, const QByteArray &payload)
{
    return build(static_cast<quint8>(command), payload);
}

bool MachineFrame::parse(const QByteArray &frame, quint8 &command, QByteArray &payload)
{
    const int size = frame.size();
    if (size < OVERHEAD)
        return false;
    if (byteAt(frame, 0) != HEADER_1 || byteAt(frame, 1) != HEADER_2)
        return false;
    if (byteAt(frame, size - 2) != FOOTER_1 || byteAt(frame, size - 1) != FOOTER_2)
        return false;
    const int len = (byteAt(frame, 2) << 8) | byteAt(frame, 3);
    if (size != len + 6 || len < 3)
        return false;
    const quint16 expected = static_cast<quint16>((byteAt(frame, len + 2) << 8)
                                                  | byteAt(frame, len + 3));
    if (crc16Xmodem(frame.constData() + 2, static_cast<std::size_t>(len)) != expected)
        return false;

    command = byteAt(frame, 4);
    // A deep copy: frame may be a raw view into a receive buffer.
    payload = QByteArray(frame.constData() + 5, len - 3);
    return true;
}
