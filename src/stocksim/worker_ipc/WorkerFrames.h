#pragma once

#include "WorkerProtocol.h"

#include <QByteArray>
#include <QString>

#include <array>

// The frame headers and the bodies every exchange shares: the hello reply and the worker's
// error message. Each decoder refuses a body with missing or extra bytes.
namespace stocksim::worker_ipc {

// A 16-byte request or reply header: protocol, command or reply kind, body length.
struct FrameHeader
{
    qint32 protocol = kProtocolVersion;
    qint32 code = 0;
    qint64 length = 0;
};

QByteArray encodeRequestHeader(qint32 command, qint64 bodyLength);
// The worker's side: refuses a protocol other than ours and a length past kMaxBodyBytes.
FrameHeader decodeRequestHeader(const QByteArray &bytes);

QByteArray encodeReplyHeader(qint32 kind, qint64 bodyLength);
// Refuses a protocol other than ours, a length past kMaxBodyBytes (negative ones too) and a
// cache batch past kMaxCacheBatchBytes, before any body byte is read.
FrameHeader decodeReplyHeader(const QByteArray &bytes);

struct HelloReply
{
    std::array<qint32, 6> layout = kHelloLayout;
    QString buildTime;
    QString qtVersion;
};

QByteArray encodeHelloReply(const HelloReply &hello);
// Refuses a layout other than kHelloLayout with "worker_abi_mismatch"; the two texts are read,
// not compared.
HelloReply decodeHelloReply(const QByteArray &body);

QByteArray encodeWorkerError(const QString &message);
QString decodeWorkerError(const QByteArray &body);

} // namespace stocksim::worker_ipc
