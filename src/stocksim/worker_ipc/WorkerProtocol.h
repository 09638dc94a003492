#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <string>

// What the program and the preview worker agree on: the frame headers, the command codes and
// reply kinds, the largest bodies and the layout constants the hello compares.
namespace stocksim::worker_ipc {

inline constexpr qint32 kProtocolVersion = 4;
inline constexpr int kFrameHeaderBytes = 16;
// The largest QByteArray, so the largest body either side can hold.
inline constexpr std::uint64_t kMaxBodyBytes = 2147483647;
inline constexpr std::uint64_t kMaxCacheBatchBytes = 4194304;
// QDataStream::Qt_5_12; spelled as a number so that a later Qt cannot move it.
inline constexpr int kStreamVersion = 18;

// The hello reply's six numbers: the protocol, then the column record (bytes, count field
// bytes, intervals), the frame slot metadata and the frame ring header.
inline constexpr std::array<qint32, 6> kHelloLayout = {kProtocolVersion, 164, 4, 20, 240, 832};
inline constexpr qint32 kDexelColumnBytes = kHelloLayout[1];

enum class WorkerCommand : qint32
{
    Initialize = 1,
    Map = 2,
    Delta = 3,
    Render = 4,
    Cache = 5,
    ResetSession = 6,
    Hello = 7,
    FrameBuffer = 8,
};

enum class ReplyKind : qint32
{
    Reply = 1,
    Error = 2,
    CacheBatch = 3,
};

// Stage names of the client's exchange, shown in every packet error.
namespace stage {
inline constexpr const char kRequestHeader[] = "request.header";
inline constexpr const char kRequestWrite[] = "request.write";
inline constexpr const char kReplyHeader[] = "reply.header";
inline constexpr const char kReplyBody[] = "reply.body";
inline constexpr const char kCacheBatchDecode[] = "cache.batch_decode";
inline constexpr const char kHelloReply[] = "hello.reply";
inline constexpr const char kWorkerError[] = "worker.error";
} // namespace stage

// Reasons of packet errors.
namespace reason {
inline constexpr const char kStreamError[] = "stream_error";
inline constexpr const char kTrailingBytes[] = "trailing_bytes";
inline constexpr const char kProtocolOrLength[] = "protocol_or_length_mismatch";
inline constexpr const char kOversizedCacheBatch[] = "oversized_cache_batch";
inline constexpr const char kWorkerAbiMismatch[] = "worker_abi_mismatch";
// A record block whose count is negative or claims more bytes than the body has left.
inline constexpr const char kRecordCount[] = "record_count_mismatch";
} // namespace reason

// QDataStream::Status as text: "Ok", "ReadPastEnd", "ReadCorruptData", "WriteFailed", or the
// number itself.
std::string ipcStatusName(int status);
// "Initialize" ... "FrameBuffer", "Unknown" for any other code.
const char *workerCommandName(qint32 command);

} // namespace stocksim::worker_ipc
