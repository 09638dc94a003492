#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// Command byte of a machine link frame.
enum class MachinePacketType : quint8 {
    REALTIME = 0xA1,
    COMMAND = 0xA2,
    FILE_COMMAND = 0xB0,
    FILE_MD5 = 0xB1,
    FILE_VIEW = 0xB2,
    FILE_DATA = 0xB3,
    FILE_END = 0xB4,
    FILE_CANCEL = 0xB5,
    FILE_RETRY = 0xB6,
    FILE_QUERY = 0xB7,
    STATUS = 0x81,
    DIAGNOSE = 0x82,
    LOAD_INFO = 0x83,
    LOAD_FINISHED = 0x84,
    LOAD_ERROR = 0x85,
    NORMAL_INFO = 0x90,
    ALARM_INFO = 0x91,
    TAG_REQUEST = 0xA3,
};

// Codec of one machine link frame:
//   86 68 | LEN (u16 BE) | command | payload | CRC (u16 BE) | 55 AA
// LEN counts the length field, the command byte and the payload; the CRC
// covers the same bytes. Stateless; safe on any thread.
class MachineFrame
{
public:
    static constexpr quint8 HEADER_1 = 0x86;
    static constexpr quint8 HEADER_2 = 0x68;
    static constexpr quint8 FOOTER_1 = 0x55;
    static constexpr quint8 FOOTER_2 = 0xAA;
    // Header, length field, command byte, CRC and footer.
    static constexpr int OVERHEAD = 9;
    // LEN is 16 bits and includes 3 bytes besides the payload.
    static constexpr int MAX_PAYLOAD_SIZE = 0xFFFF - 3;

    // The frame carrying payload, or an empty array when the payload is larger
    // than MAX_PAYLOAD_SIZE (its length would not fit the 16-bit field).
    static QByteArray build(quint8 command, const QByteArray &payload);
    static QByteArray build(MachinePacketType command, const QByteArray &payload);

    // Checks one complete frame, nothing before or after it. On success sets
    // command and payload; on failure returns false and leaves both alone.
    static bool parse(const QByteArray &frame, quint8 &command, QByteArray &payload);
};

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR).
quint16 crc16Xmodem(const QByteArray &data, int length);
quint16 crc16Xmodem(const char *data, std::size_t length);
