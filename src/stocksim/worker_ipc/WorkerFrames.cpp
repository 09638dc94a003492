/*
 * Turns frame headers, the hello reply and the worker's error text into bytes and back. Each
 * encoder streams its fields in the order its decoder reads them, so a change to one must be made
 * in the other. Both header decoders share one protocol and length check.
 */
#include "WorkerFrames.h"

#include "PacketCodec.h"

namespace stocksim::worker_ipc {
namespace {

QByteArray encodeHeader(const char *stage, qint32 code, qint64 length)
{
    PacketWriter writer(QString::fromLatin1(stage));
    // 4 + 4 + 8 bytes give the 16 of kFrameHeaderBytes, which the client reads before decoding a
    // reply.
    writer.stream << kProtocolVersion << code << length;
    writer.checkStatus();
    return writer.buffer;
}

FrameHeader decodeHeader(PacketReader &reader)
{
    FrameHeader header;
    reader.stream >> header.protocol >> header.code >> header.length;
    // Before the field checks, so a truncated header is not reported as a protocol mismatch.
    reader.finish();
    // As an unsigned number, so every negative length is refused too.
    if (header.protocol != kProtocolVersion || quint64(header.length) > kMaxBodyBytes)
        raiseIpcPacketError(reader, reason::kProtocolOrLength);
    return header;
}

} // namespace

QByteArray encodeRequestHeader(qint32 command, qint64 bodyLength)
{
    return encodeHeader(stage::kRequestHeader, command, bodyLength);
}

FrameHeader decodeRequestHeader(const QByteArray &bytes)
{
    PacketReader reader(bytes, QString::fromLatin1(stage::kRequestHeader));
    return decodeHeader(reader);
}

QByteArray encodeReplyHeader(qint32 kind, qint64 bodyLength)
{
    return encodeHeader(stage::kReplyHeader, kind, bodyLength);
}

FrameHeader decodeReplyHeader(const QByteArray &bytes)
{
    PacketReader reader(bytes, QString::fromLatin1(stage::kReplyHeader));
    const FrameHeader header = decodeHeader(reader);
    // A batch of 4194305 bytes is refused here, while a final reply of that size passes. Unknown
    // kinds pass too; exchangeWorkerRequest rejects them after reading the body.
    if (header.code == qint32(ReplyKind::CacheBatch) &&
        quint64(header.length) > kMaxCacheBatchBytes)
        raiseIpcPacketError(reader, reason::kOversizedCacheBatch);
    return header;
}

QByteArray encodeHelloReply(const HelloReply &hello)
{
    PacketWriter writer(QString::fromLatin1(stage::kHelloReply));
    // No count is written, so both sides must agree on six numbers.
    for (const qint32 value : hello.layout)
        writer.stream << value;
    writer.stream << hello.buildTime << hello.qtVersion;
    writer.checkStatus();
    return writer.buffer;
}

HelloReply decodeHelloReply(const QByteArray &body)
{
    PacketReader reader(body, QString::fromLatin1(stage::kHelloReply));
    HelloReply hello;
    for (qint32 &value : hello.layout)
        reader.stream >> value;
    reader.stream >> hello.buildTime >> hello.qtVersion;
    reader.finish();
    // One differing number, say a column record of 168 bytes instead of 164, makes
    // startPreviewWorker fail.
    if (hello.layout != kHelloLayout)
        raiseIpcPacketError(reader, reason::kWorkerAbiMismatch);
    return hello;
}

QByteArray encodeWorkerError(const QString &message)
{
    PacketWriter writer(QString::fromLatin1(stage::kWorkerError));
    writer.stream << message;
    writer.checkStatus();
    return writer.buffer;
}

QString decodeWorkerError(const QByteArray &body)
{
    PacketReader reader(body, QString::fromLatin1(stage::kWorkerError));
    QString message;
    reader.stream >> message;
    reader.finish();
    return message;
}

} // namespace stocksim::worker_ipc
