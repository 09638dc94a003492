#pragma once

#include <machine/ConfigManager.h>
#include <machine/MachineFrame.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <vector>

// Byte, frame and log helpers the machine tests share.
namespace fenrik::test {

// The status report a machine answers with when no test set another. Like every report of a
// real machine it names the model (C: Q7), which the program waits for on connecting.
inline constexpr char kIdleStatus[] =
    "<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|F:0,0,100|S:0,0,100|C:3,0,0,0>";

// The alarm text with which a machine refuses another client.
inline constexpr char kClientLimitText[] =
    "The maximum number of client connections has been reached. Please close other client first.";

inline std::vector<uint8_t> bytesOf(const QByteArray &bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline QByteArray qbytes(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

// Bytes written as hexadecimal pairs, blanks allowed: "86 68 00 03".
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

inline QByteArray frame(MachinePacketType command, const QByteArray &payload = {})
{
    return MachineFrame::build(command, payload);
}

// The same frame as a stream writes it.
inline std::vector<uint8_t> frameBytes(MachinePacketType command, const QByteArray &payload)
{
    return bytesOf(frame(command, payload));
}

// A packet sequence number (or count) as the four big-endian bytes on the
// wire: its low 32 bits.
inline QByteArray seq(qint64 number)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<quint32>(number) >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// The sequence number at the start of a FILE_DATA payload.
inline qint32 seqAt(const QByteArray &payload)
{
    quint32 number = 0;
    for (int i = 0; i < 4; ++i)
        number = (number << 8) | static_cast<quint8>(payload.at(i));
    return static_cast<qint32>(number);
}

// The machine library's log categories, for a LogCapture: the module log writes at debug level.
inline const QStringList kMachineCategories = {QStringLiteral("fenrik.machine*")};

// Link timings short enough for tests against the fake machine, written into folder as
// cnc_controller.ini with moreLink's lines of the [link] group, and loaded; false when that
// failed.
inline bool loadQuickLinkConfig(const QString &folder, const QByteArray &moreLink = {})
{
    const QString ini = QDir(folder).filePath(QStringLiteral("cnc_controller.ini"));
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("[link]\nheartbeat_interval=20\nheartbeat_timeout=6000\n"
               "grace_period=400\nreconnect_delay=60\nstable_time=300\n" + moreLink);
    file.close();
    return ConfigManager::instance().loadFromFile(ini);
}

// The built-in link timings again, for the later tests of the same program.
inline bool loadDefaultLinkConfig(const QString &folder)
{
    const QString ini = QDir(folder).filePath(QStringLiteral("defaults.ini"));
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    return ConfigManager::instance().loadFromFile(ini);
}

} // namespace fenrik::test
