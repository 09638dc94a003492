/*
 * Turns message bodies into bytes and back on top of QDataStream, raising failures as exceptions.
 * A writer appends to its own buffer: scalars go straight through the public stream, while blocks
 * pass a capacity test first. The stream only records a failed scalar, so checkStatus has to
 * follow the last one; on the reading side finish plays that part and also refuses leftover bytes.
 * Scalars take the stream's encoding but records are copied as raw memory, so both ends must agree
 * on record layout and byte order.
 */
#include "PacketCodec.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace stocksim::worker_ipc {
namespace {

// Placeholders are filled by number from a single multi-string arg call, so the argument order at
// the throw must follow the numbers here.
constexpr const char kWriteFailed[] = "IPC write failed stage=%1 status=%2 position=%3 bytes=%4";
constexpr const char kCapacityExceeded[] =
    "IPC QByteArray capacity exceeded stage=%1 buffered=%2 append=%3 limit=%4";
constexpr const char kShortWrite[] = "IPC short write stage=";
constexpr const char kVectorOverflow[] = "IPC vector size overflow";
constexpr const char kInvalidPacket[] =
    "Invalid OpenCL IPC packet stage=%1 reason=%2 status=%3 position=%4 bytes=%5 remaining=%6";

QString number(std::uint64_t value)
{
    return QString::number(qulonglong(value));
}

QString statusText(const QDataStream &stream)
{
    return QString::fromStdString(ipcStatusName(int(stream.status())));
}

} // namespace

std::string ipcStatusName(int status)
{
    switch (status) {
    case QDataStream::Ok:
        return "Ok";
    case QDataStream::ReadPastEnd:
        return "ReadPastEnd";
    case QDataStream::ReadCorruptData:
        return "ReadCorruptData";
    case QDataStream::WriteFailed:
        return "WriteFailed";
    default:
        return std::to_string(status);
    }
}

const char *workerCommandName(qint32 command)
{
    // A value outside the enumerators matches no case and drops to the final return, so any qint32
    // may be passed.
    switch (WorkerCommand(command)) {
    case WorkerCommand::Initialize:
        return "Initialize";
    case WorkerCommand::Map:
        return "Map";
    case WorkerCommand::Delta:
        return "Delta";
    case WorkerCommand::Render:
        return "Render";
    case WorkerCommand::Cache:
        return "Cache";
    case WorkerCommand::ResetSession:
        return "ResetSession";
    case WorkerCommand::Hello:
        return "Hello";
    case WorkerCommand::FrameBuffer:
        return "FrameBuffer";
    }
    return "Unknown";
}

void checkPacketCapacity(const QString &stage, std::uint64_t buffered, std::uint64_t append)
{
    // Subtracting from the limit, rather than adding the two sizes, keeps a huge append from
    // wrapping past the test. A buffer already at or over the limit leaves no room, though an
    // append of 0 still passes.
    const std::uint64_t room = buffered >= kMaxBodyBytes ? 0 : kMaxBodyBytes - buffered;
    if (append > room)
        throw std::length_error(
            QString::fromLatin1(kCapacityExceeded)
                .arg(stage, number(buffered), number(append), number(kMaxBodyBytes))
                .toStdString());
}

PacketWriter::PacketWriter(const QString &stageName)
    : stage(stageName), stream(&buffer, QIODevice::WriteOnly)
{
    // Set before the first value, because the version decides how some types are encoded;
    // PacketReader sets the same one.
    stream.setVersion(kStreamVersion);
}

void PacketWriter::checkStatus() const
{
    if (stream.status() == QDataStream::Ok)
        return;
    const qint64 position = stream.device() ? stream.device()->pos() : 0;
    throw std::runtime_error(QString::fromLatin1(kWriteFailed)
                                 .arg(stage, statusText(stream), QString::number(position),
                                      QString::number(buffer.size()))
                                 .toStdString());
}

void PacketWriter::ensureCapacity(std::uint64_t append) const
{
    checkStatus();
    checkPacketCapacity(stage, std::uint64_t(buffer.size()), append);
}

void PacketWriter::writeRawBlock(const void *data, std::uint64_t length)
{
    ensureCapacity(length);
    // An empty vector may hand over a null pointer, so nothing is passed to the stream for it.
    if (length != 0) {
        // ensureCapacity bounds the length by the largest byte array, so it fits an int.
        const int taken = stream.writeRawData(static_cast<const char *>(data), int(length));
        if (taken < 0 || std::uint64_t(taken) != length) {
            // A stream that recorded the failure gives the fuller message with status and
            // position; the short-write text remains for a status that is still Ok.
            checkStatus();
            throw std::runtime_error(kShortWrite + stage.toStdString());
        }
    }
    checkStatus();
}

void PacketWriter::writeRecordBlock(const void *data, std::uint64_t count, std::uint64_t size)
{
    // Tested by division because the product itself could wrap. The size comes from sizeof and is
    // never zero.
    if (count > std::numeric_limits<std::uint64_t>::max() / size)
        throw std::length_error(kVectorOverflow);
    const std::uint64_t bytes = count * size;
    // The count's 8 bytes on top, saturating so the sum cannot wrap past the test.
    const std::uint64_t total =
        bytes > std::numeric_limits<std::uint64_t>::max() - 8 ? bytes : bytes + 8;
    ensureCapacity(total);
    // Grown once: a stock map's columns are most of the body, and growing by doubling would
    // copy them over and over. The slack holds the scalars a body ends with (a map's offset),
    // which would otherwise double a body of hundreds of megabytes for a few bytes.
    constexpr std::uint64_t kTailSlack = 256;
    // Three records of 24 bytes on an empty buffer give 72 bytes, 80 with the count, and a reserve
    // of 336. The cap keeps the cast to int in range.
    const std::uint64_t wanted = std::uint64_t(buffer.size()) + total;
    buffer.reserve(int(std::min<std::uint64_t>(
        wanted + kTailSlack, std::uint64_t(std::numeric_limits<int>::max()))));
    stream << qint64(count);
    checkStatus();
    writeRawBlock(data, bytes);
}

// The stream is built on the payload member, not on the argument, so the bytes it reads live as
// long as the reader.
PacketReader::PacketReader(const QByteArray &body, const QString &stageName)
    : payload(body), stage(stageName), stream(payload)
{
    stream.setVersion(kStreamVersion);
}

std::uint64_t PacketReader::position() const
{
    const qint64 pos = stream.device() ? stream.device()->pos() : 0;
    return pos < 0 ? 0 : std::uint64_t(pos);
}

std::uint64_t PacketReader::remaining() const
{
    const std::uint64_t size = std::uint64_t(payload.size());
    const std::uint64_t pos = position();
    return pos >= size ? 0 : size - pos;
}

void PacketReader::finish() const
{
    // The status comes first: a failed read may also leave bytes behind, and the failure is the
    // more useful reason.
    if (stream.status() != QDataStream::Ok)
        raiseIpcPacketError(*this, reason::kStreamError);
    if (!stream.atEnd())
        raiseIpcPacketError(*this, reason::kTrailingBytes);
}

std::uint64_t PacketReader::readRecordCount(std::uint64_t size)
{
    qint64 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        raiseIpcPacketError(*this, reason::kStreamError);
    // Dividing what is left avoids an overflowing product. With 100 bytes left and 24-byte records
    // at most 4 fit, so a count of 5 fails here, before readRecordVector sizes its vector. The
    // count's own 8 bytes are already consumed and not part of what is left.
    if (count < 0 || std::uint64_t(count) > remaining() / size)
        raiseIpcPacketError(*this, reason::kRecordCount);
    return std::uint64_t(count);
}

void PacketReader::readRawInto(void *data, std::uint64_t length)
{
    // readRecordCount kept the length within the payload, so it fits an int.
    if (length == 0)
        return;
    if (stream.readRawData(static_cast<char *>(data), int(length)) != int(length))
        raiseIpcPacketError(*this, reason::kStreamError);
}

void raiseIpcPacketError(const PacketReader &reader, const char *why)
{
    throw std::runtime_error(QString::fromLatin1(kInvalidPacket)
                                 .arg(reader.stage, QString::fromLatin1(why),
                                      statusText(reader.stream), number(reader.position()),
                                      QString::number(reader.payload.size()),
                                      number(reader.remaining()))
                                 .toStdString());
}

} // namespace stocksim::worker_ipc
