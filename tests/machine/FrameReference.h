#pragma once

// A reference parser for the machine link receiver, written from the frame
// format alone and sharing no code with the receiver, so that the fuzz target
// and the tests can hold the two against each other, and a recorder of what
// the receiver announces. The format:
//   86 68 | LEN (u16 BE) | command | payload | CRC (u16 BE) | 55 AA
// LEN counts the length field, the command byte and the payload; the CRC
// (CRC-16/XMODEM) covers the same bytes.

#include <machine/internal/StateMachineManager.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace fenrik::test {

struct ReferenceFrame
{
    quint8 command;
    QByteArray payload;
};

// CRC-16/XMODEM bit by bit.
inline quint16 referenceCrc(const QByteArray &bytes, int from, int count)
{
    unsigned crc = 0;
    for (int i = from; i < from + count; ++i) {
        crc ^= static_cast<unsigned>(static_cast<quint8>(bytes.at(i))) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000u) ? ((crc << 1) ^ 0x1021u) : (crc << 1);
        crc &= 0xFFFFu;
    }
    return static_cast<quint16>(crc);
}

// The frame starting at start, if the first arrived bytes of stream hold all
// of it and it is valid.
inline bool referenceFrameAt(const QByteArray &stream, int arrived, int start,
                             ReferenceFrame &frame)
{
    auto at = [&stream](int i) { return static_cast<quint8>(stream.at(i)); };
    if (start + 4 > arrived || at(start) != 0x86 || at(start + 1) != 0x68)
        return false;
    const int len = (at(start + 2) << 8) | at(start + 3);
    const int end = start + len + 6;
    if (len < 3 || end > arrived)
        return false;
    if (at(end - 2) != 0x55 || at(end - 1) != 0xAA)
        return false;
    if (referenceCrc(stream, start + 2, len) != ((at(end - 4) << 8) | at(end - 3)))
        return false;
    frame.command = at(start + 4);
    frame.payload = stream.mid(start + 5, len - 3);
    return true;
}

// The frames a receiver that waits for frames of LEN up to maxWaitedLength
// delivers from stream, found the plainest way: the bytes arrive one at a
// time, and after each one every decision they allow is taken (the waits
// between skip the bytes on which nothing can happen).
// - The scan skips any byte that does not start 86 68, and reads a header once
//   9 bytes from it (the shortest frame) have arrived.
// - LEN up to maxWaitedLength: once the whole frame has arrived, it is
//   delivered and the scan goes on behind it if it is valid; else the scan
//   moves one byte on.
// - LEN above: the header is held and the scan moves one byte on. Once the
//   last byte of a held header's frame arrives, the frame is delivered if it is
//   valid, and the scan goes on behind it. This happens before the scan takes
//   a step waiting for that same byte; frames ending first are judged first.
// - A delivered frame drops every held header whose frame would overlap it.
inline std::vector<ReferenceFrame> referenceFrames(const QByteArray &stream, int maxWaitedLength)
{
    struct Held
    {
        int start;
        int end;
    };
    std::vector<ReferenceFrame> frames;
    std::vector<Held> held;
    // The held header whose frame ends first (the one starting first among
    // equals), or -1.
    auto firstToEnd = [&held] {
        int first = -1;
        for (int i = 0; i < static_cast<int>(held.size()); ++i) {
            const Held &h = held[static_cast<std::size_t>(i)];
            const Held *best = first < 0 ? nullptr : &held[static_cast<std::size_t>(first)];
            if (!best || h.end < best->end || (h.end == best->end && h.start < best->start))
                first = i;
        }
        return first;
    };
    int due = -1; // firstToEnd(), kept up to date
    auto deliver = [&](const ReferenceFrame &frame, int start, int end) {
        frames.push_back(frame);
        std::vector<Held> kept;
        for (const Held &h : held) {
            if (h.end <= start || h.start >= end)
                kept.push_back(h);
        }
        held = kept;
        due = firstToEnd();
    };
    auto at = [&stream](int i) { return static_cast<quint8>(stream.at(i)); };

    int cursor = 0;
    // The byte count at which the scan can take its next step.
    int awaited = 1;
    for (int arrived = 1; arrived <= stream.size(); ++arrived) {
        // Nothing happens before the byte the scan waits for, or before the
        // last byte of the held frame that ends first.
        const int dueEnd = due >= 0 ? held[static_cast<std::size_t>(due)].end : awaited;
        if (arrived < qMin(awaited, dueEnd))
            arrived = qMin(qMin(awaited, dueEnd), static_cast<int>(stream.size()));
        for (;;) {
            if (due >= 0 && held[static_cast<std::size_t>(due)].end <= arrived) {
                const Held h = held[static_cast<std::size_t>(due)];
                held.erase(held.begin() + due);
                due = firstToEnd();
                ReferenceFrame frame;
                if (referenceFrameAt(stream, arrived, h.start, frame)) {
                    deliver(frame, h.start, h.end);
                    cursor = h.end;
                }
                continue;
            }

            awaited = cursor + 1;
            if (cursor >= arrived)
                break;
            if (at(cursor) != 0x86) {
                ++cursor;
                continue;
            }
            awaited = cursor + 2;
            if (awaited > arrived)
                break;
            if (at(cursor + 1) != 0x68) {
                ++cursor;
                continue;
            }
            awaited = cursor + 9;
            if (awaited > arrived)
                break;
            const int len = (at(cursor + 2) << 8) | at(cursor + 3);
            if (len > maxWaitedLength) {
                held.push_back(Held{cursor, cursor + len + 6});
                due = firstToEnd();
                ++cursor;
                continue;
            }
            awaited = cursor + len + 6;
            if (awaited > arrived)
                break;
            ReferenceFrame frame;
            if (referenceFrameAt(stream, arrived, cursor, frame)) {
                deliver(frame, cursor, cursor + len + 6);
                cursor += len + 6;
            } else {
                ++cursor;
            }
        }
    }
    return frames;
}

// A packet as the receiver's signals announce it: the signal and its data.
// Alarm and query signals carry the payload as UTF-8 text; their data is
// that text encoded again.
struct AnnouncedPacket
{
    std::string signal;
    QByteArray data;

    bool operator==(const AnnouncedPacket &other) const
    {
        return signal == other.signal && data == other.data;
    }
};

inline void PrintTo(const AnnouncedPacket &packet, std::ostream *os)
{
    *os << packet.signal << '(' << packet.data.size() << " bytes: "
        << packet.data.left(24).toHex(' ').toStdString()
        << (packet.data.size() > 24 ? " ...)" : ")");
}

// The announcement of frame, by the command bytes the receiver routes.
inline AnnouncedPacket announced(const ReferenceFrame &frame)
{
    auto text = [&frame] { return QString::fromUtf8(frame.payload).toUtf8(); };
    switch (frame.command) {
    case 0x81:
        return {"status", frame.payload};
    case 0x82:
        return {"diagnose", frame.payload};
    case 0x83:
        return {"loadInfo", frame.payload};
    case 0x84:
        return {"loadFinished", frame.payload};
    case 0x85:
        return {"loadError", frame.payload};
    case 0x90:
        return {"normalInfo", frame.payload};
    case 0x91:
        return {"alarm", text()};
    case 0xB7:
        return {"query", text()};
    default:
        return {"fileData", frame.payload};
    }
}

inline std::vector<AnnouncedPacket> announced(const std::vector<ReferenceFrame> &frames)
{
    std::vector<AnnouncedPacket> packets;
    for (const ReferenceFrame &frame : frames)
        packets.push_back(announced(frame));
    return packets;
}

// Feeds stream to receiver in reads of readSize bytes (all at once for 0).
inline void feedInReads(StateMachineManager &receiver, const QByteArray &stream, int readSize)
{
    const int step = readSize > 0 ? readSize : stream.size();
    for (int pos = 0; pos < stream.size(); pos += step)
        receiver.feedData(stream.mid(pos, step));
}

// Appends every packet receiver announces to packets, in order, while context lives.
inline void recordPackets(StateMachineManager &receiver, QObject &context,
                          std::vector<AnnouncedPacket> &packets)
{
    auto bytes = [&packets](const char *signal) {
        return [&packets, signal](const QByteArray &data) { packets.push_back({signal, data}); };
    };
    auto text = [&packets](const char *signal) {
        return [&packets, signal](const QString &data) {
            packets.push_back({signal, data.toUtf8()});
        };
    };
    using R = StateMachineManager;
    QObject::connect(&receiver, &R::statusPacketReceived, &context, bytes("status"));
    QObject::connect(&receiver, &R::diagnosePacketReceived, &context, bytes("diagnose"));
    QObject::connect(&receiver, &R::loadInfoReceived, &context, bytes("loadInfo"));
    QObject::connect(&receiver, &R::loadFinished, &context, bytes("loadFinished"));
    QObject::connect(&receiver, &R::loadError, &context, bytes("loadError"));
    QObject::connect(&receiver, &R::normalInfoReceived, &context, bytes("normalInfo"));
    QObject::connect(&receiver, &R::sigAlarmInfo, &context, text("alarm"));
    QObject::connect(&receiver, &R::sigQueryInfo, &context, text("query"));
    QObject::connect(&receiver, &R::fileDataReceived, &context, bytes("fileData"));
}

} // namespace fenrik::test
