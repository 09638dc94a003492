#pragma once

#include "WorkerProtocol.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace stocksim::worker_ipc {

// Builds one message body. Every failure names the stage (the message being built); a body
// that would pass the largest byte array fails before the oversize part is copied.
class PacketWriter
{
public:
    explicit PacketWriter(const QString &stage);
    PacketWriter(const PacketWriter &) = delete;
    PacketWriter &operator=(const PacketWriter &) = delete;

    // Throws std::runtime_error unless the stream status is Ok.
    void checkStatus() const;
    // checkStatus, then std::length_error when `append` more bytes would pass kMaxBodyBytes.
    void ensureCapacity(std::uint64_t append) const;
    void writeRawBlock(const void *data, std::uint64_t length);

    // A block of fixed-size records: int64 count, then the records as raw memory.
    template <typename Record> void writeRecordVector(const std::vector<Record> &records)
    {
        static_assert(std::is_trivially_copyable_v<Record>, "records travel as raw memory");
        writeRecordBlock(records.data(), records.size(), sizeof(Record));
    }

    QString stage;
    QByteArray buffer;
    QDataStream stream;

private:
    void writeRecordBlock(const void *data, std::uint64_t count, std::uint64_t size);
};

// Reads one received body. Malformed and incomplete bodies all fail through
// raiseIpcPacketError with the stage and the read position.
class PacketReader
{
public:
    PacketReader(const QByteArray &payload, const QString &stage);
    PacketReader(const PacketReader &) = delete;
    PacketReader &operator=(const PacketReader &) = delete;

    // After the last field: "stream_error" when a read failed, "trailing_bytes" when bytes are
    // left over.
    void finish() const;

    std::uint64_t position() const;
    std::uint64_t remaining() const;

    // The counterpart of PacketWriter::writeRecordVector. The count is checked against the
    // bytes the body still holds before anything is allocated.
    template <typename Record> std::vector<Record> readRecordVector()
    {
        static_assert(std::is_trivially_copyable_v<Record>, "records travel as raw memory");
        std::vector<Record> records(readRecordCount(sizeof(Record)));
        readRawInto(records.data(), records.size() * sizeof(Record));
        return records;
    }

    QByteArray payload;
    QString stage;
    QDataStream stream;

private:
    std::uint64_t readRecordCount(std::uint64_t size);
    void readRawInto(void *data, std::uint64_t length);
};

// Throws std::runtime_error "Invalid OpenCL IPC packet stage=... reason=..." with the reader's
// stream status, position, payload size and remaining bytes.
[[noreturn]] void raiseIpcPacketError(const PacketReader &reader, const char *reason);

// The capacity test of PacketWriter::ensureCapacity on plain numbers.
void checkPacketCapacity(const QString &stage, std::uint64_t buffered, std::uint64_t append);

} // namespace stocksim::worker_ipc
