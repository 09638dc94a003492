// libFuzzer target for the bodies and headers the preview worker and the program send each
// other. The first byte picks the decoder, the rest is the body. Any bytes must either decode
// or fail with the uniform packet error; what decodes must encode back to the same bytes.
//
// Seeds: tests/data/fuzz/worker_packet/.

#include "FuzzInvariant.h"
#include "WorkerBodyFuzz.h"

#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/WorkerFrames.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace stocksim::worker_ipc;

const FuzzInvariant check{"worker_packet_fuzz"};

// A column-sized record, so a claimed count is checked at the real record size.
struct Record
{
    unsigned char bytes[164];
};

void records(const QByteArray &body)
{
    PacketReader reader(body, QStringLiteral("fuzz.records"));
    const std::vector<Record> read = reader.readRecordVector<Record>();
    qint32 tail = 0;
    reader.stream >> tail;
    reader.finish();
    check(std::uint64_t(body.size()) == 8 + read.size() * sizeof(Record) + 4,
          "record block accepted with a size other than its count");
    PacketWriter writer(QStringLiteral("fuzz.records"));
    writer.writeRecordVector(read);
    writer.stream << tail;
    writer.checkStatus();
    check(writer.buffer == body, "record block does not encode back to itself");
}

void decode(std::uint8_t kind, const QByteArray &body)
{
    switch (kind % 5) {
    case 0: {
        const FrameHeader header = decodeReplyHeader(body);
        check(quint64(header.length) <= kMaxBodyBytes, "reply length past the largest body");
        check(header.code != qint32(ReplyKind::CacheBatch) ||
                  quint64(header.length) <= kMaxCacheBatchBytes,
              "cache batch past its limit");
        check(encodeReplyHeader(header.code, header.length) == body,
              "reply header does not encode back to itself");
        break;
    }
    case 1: {
        const FrameHeader header = decodeRequestHeader(body);
        check(encodeRequestHeader(header.code, header.length) == body,
              "request header does not encode back to itself");
        break;
    }
    case 2: {
        const HelloReply hello = decodeHelloReply(body);
        check(hello.layout == kHelloLayout, "hello accepted with another layout");
        check(encodeHelloReply(hello) == body, "hello does not encode back to itself");
        break;
    }
    case 3:
        check(encodeWorkerError(decodeWorkerError(body)) == body,
              "worker error does not encode back to itself");
        break;
    default:
        records(body);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzWorkerBody(data, size, check, decode);
}
