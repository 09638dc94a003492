/*
 * Pins the byte layout and the error texts of the packets exchanged with the worker, from single
 * fields up to whole frames. Round trips go through the code's own writers and readers, while
 * fixed hex bytes and peerBody's bare QDataStream keep both sides from agreeing on the same
 * mistake. Malformed input must throw, and thrownText hands back the message so that a test can
 * match its stage, reason, status and position. Extracting from reader.stream does not throw by
 * itself: a short or overlong body surfaces in finish() or in the next record vector read.
 */
#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/WorkerFrames.h>

#include <gtest/gtest.h>

#include <QDataStream>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace stocksim::worker_ipc;

// The message of what `call` throws as E, or a failure when it throws nothing or another type.
template <typename E, typename F> std::string thrownText(F &&call)
{
    // The handler for E has to come first, since std::exception would match it too. Something not
    // derived from std::exception leaves this function uncaught.
    try {
        call();
    } catch (const E &error) {
        return error.what();
    } catch (const std::exception &other) {
        ADD_FAILURE() << "other exception: " << other.what();
        return {};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

// A body written by a plain QDataStream, as a peer built apart from this code would.
template <typename F> QByteArray peerBody(F &&write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Without a fixed version the stream would follow the default of the Qt in use, and the
    // encoding of some types could change with it. Qt_5_12 is the 18 the writer is tested for
    // below.
    out.setVersion(QDataStream::Qt_5_12);
    write(out);
    return bytes;
}

TEST(PacketNames, StatusAndCommandTables)
{
    EXPECT_EQ(ipcStatusName(0), "Ok");
    EXPECT_EQ(ipcStatusName(1), "ReadPastEnd");
    EXPECT_EQ(ipcStatusName(2), "ReadCorruptData");
    EXPECT_EQ(ipcStatusName(3), "WriteFailed");
    // Codes outside the table come back as decimal numbers, so an unexpected status stays readable
    // in an error text.
    EXPECT_EQ(ipcStatusName(7), "7");
    EXPECT_EQ(ipcStatusName(-2), "-2");
    // The index is the code. Codes 0 and 9, on either side of the known range 1 to 8, both give
    // the fallback.
    const char *names[] = {"Unknown", "Initialize",   "Map",   "Delta",       "Render",
                           "Cache",   "ResetSession", "Hello", "FrameBuffer", "Unknown"};
    for (int code = 0; code <= 9; ++code)
        EXPECT_STREQ(workerCommandName(code), names[code]) << code;
    EXPECT_STREQ(workerCommandName(-1), "Unknown");
}

TEST(PacketWriter, StreamIsVersion18BigEndianWithFloatsAsDoubles)
{
    PacketWriter writer(QStringLiteral("test.body"));
    // QDataStream writes floats in double precision by default: 0.5f takes the eight bytes
    // 3fe0000000000000, not the four bytes 3f000000. A peer set to single precision would lose its
    // place after the first float.
    writer.stream << qint32(1) << 0.5f;
    writer.checkStatus();
    const QByteArray expected = QByteArray::fromHex("00000001"
                                                    "3fe0000000000000");
    EXPECT_EQ(writer.buffer, expected);
    EXPECT_EQ(writer.stream.version(), 18);
}

TEST(PacketWriter, CapacityStopsAtTheLargestByteArray)
{
    const QString stage = QStringLiteral("map.body");
    // Leaves room for exactly 647 bytes: 2147483000 + 647 reaches the limit 2147483647 and passes,
    // 648 goes one past it.
    const std::uint64_t buffered = kMaxBodyBytes - 647;
    EXPECT_NO_THROW(checkPacketCapacity(stage, buffered, 647));
    EXPECT_EQ(thrownText<std::length_error>([&] { checkPacketCapacity(stage, buffered, 648); }),
              "IPC QByteArray capacity exceeded stage=map.body buffered=2147483000 append=648 "
              "limit=2147483647");
    // Appends near 2^64 must not wrap round the test.
    EXPECT_THROW(checkPacketCapacity(stage, 10, UINT64_MAX), std::length_error);
    EXPECT_THROW(checkPacketCapacity(stage, kMaxBodyBytes, 1), std::length_error);
    EXPECT_NO_THROW(checkPacketCapacity(stage, kMaxBodyBytes, 0));
}

TEST(PacketWriter, OversizeRawBlockFailsBeforeCopying)
{
    PacketWriter writer(QStringLiteral("delta.body"));
    writer.stream << qint32(5);
    // The pointer is never read: the capacity test comes first.
    const char byte = 0;
    // The 4 bytes already written count towards the limit, so a block that would just fit an empty
    // buffer is refused here.
    EXPECT_EQ(thrownText<std::length_error>([&] { writer.writeRawBlock(&byte, kMaxBodyBytes); }),
              "IPC QByteArray capacity exceeded stage=delta.body buffered=4 append=2147483647 "
              "limit=2147483647");
    EXPECT_EQ(writer.buffer.size(), 4);
}

TEST(PacketWriter, EmptyRecordVectorIsOnlyItsCount)
{
    PacketWriter writer(QStringLiteral("test.body"));
    // The 64-bit count goes out even when nothing follows, so that a reader knows where the next
    // field begins.
    writer.writeRecordVector(std::vector<std::uint64_t>{});
    EXPECT_EQ(writer.buffer, QByteArray(8, '\0'));
}

TEST(PacketWriter, WriteFailureNamesStageStatusAndPosition)
{
    PacketWriter writer(QStringLiteral("render.body"));
    writer.stream << qint32(1) << qint32(2);
    writer.stream.setStatus(QDataStream::WriteFailed);
    EXPECT_EQ(thrownText<std::runtime_error>([&] { writer.checkStatus(); }),
              "IPC write failed stage=render.body status=WriteFailed position=8 bytes=8");
    // No bytes cannot exceed the capacity, so this throw comes from the failed status: a writer
    // that has failed refuses further room too.
    EXPECT_THROW(writer.ensureCapacity(0), std::runtime_error);
}

// Two 4-byte members without padding, 8 bytes in memory. Records travel as raw memory, so both
// ends must share this layout and byte order; the stream's big-endian rule does not reach them.
struct Pair
{
    std::int32_t a;
    float b;
};

TEST(PacketCodec, RecordVectorsRoundTripAsRawMemory)
{
    const std::vector<Pair> records = {{1, 0.25f}, {-7, 3.5f}, {2147483647, -1e30f}};
    PacketWriter writer(QStringLiteral("test.body"));
    writer.stream << qint32(42);
    writer.writeRecordVector(records);
    writer.stream << qint32(43);
    writer.checkStatus();
    // 4 bytes for the leading field, 8 for the count, 3 * 8 for the records and 4 for the last
    // field make 40.
    ASSERT_EQ(writer.buffer.size(), 4 + 8 + 3 * int(sizeof(Pair)) + 4);

    PacketReader reader(writer.buffer, QStringLiteral("test.body"));
    qint32 before = 0, after = 0;
    // The fields around the vector show that it consumes its own bytes only: a reader that stopped
    // early or late would not find 43.
    reader.stream >> before;
    const std::vector<Pair> back = reader.readRecordVector<Pair>();
    reader.stream >> after;
    reader.finish();
    EXPECT_EQ(before, 42);
    EXPECT_EQ(after, 43);
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].a, records[i].a);
        EXPECT_EQ(back[i].b, records[i].b);
    }
}

// Record counts a peer may claim: each is refused before anything is allocated for it.
TEST(PacketReader, RecordCountsBeyondTheBodyAreRefused)
{
    struct Case
    {
        qint64 count;
        int bytesAfter;
        const char *reason;
    };
    // Pair takes 8 bytes. A count of 3 needs 24 but only 16 follow. INT64_MAX times 8 overflows 64
    // bits, so a test on the wrapped product could be fooled. The last count needs
    // 9223372036854775800 bytes, which still fits a signed 64-bit number and must be refused all
    // the same.
    const Case cases[] = {
        {-1, 0, "record_count_mismatch"},
        {INT64_MIN, 0, "record_count_mismatch"},
        {3, 2 * int(sizeof(Pair)), "record_count_mismatch"},
        {INT64_MAX, 64, "record_count_mismatch"},
        {qint64(UINT64_MAX / sizeof(Pair) / 2), 0, "record_count_mismatch"},
    };
    for (const Case &c : cases) {
        const QByteArray body = peerBody([&](QDataStream &out) {
            out << c.count;
            out.writeRawData(QByteArray(c.bytesAfter, 'x').constData(), c.bytesAfter);
        });
        PacketReader reader(body, QStringLiteral("map.body"));
        const std::string text =
            thrownText<std::runtime_error>([&] { reader.readRecordVector<Pair>(); });
        EXPECT_NE(text.find(std::string("reason=") + c.reason), std::string::npos)
            << c.count << ": " << text;
        // Only the 8-byte count has been read when the reader gives up. The space keeps a position
        // such as 80 from matching.
        EXPECT_NE(text.find("position=8 "), std::string::npos) << text;
    }
    // A count cut short is a stream error.
    PacketReader reader(QByteArray(5, '\0'), QStringLiteral("map.body"));
    EXPECT_NE(thrownText<std::runtime_error>([&] {
                  reader.readRecordVector<Pair>();
              }).find("reason=stream_error status=ReadPastEnd"),
              std::string::npos);
}

TEST(PacketReader, OneByteTooManyIsTrailing)
{
    QByteArray body = peerBody([](QDataStream &out) { out << qint32(9) << qint64(10); });
    body.append('\0');
    PacketReader reader(body, QStringLiteral("reply.header"));
    qint32 a = 0;
    qint64 b = 0;
    reader.stream >> a >> b;
    // Both fields were read in full, so the stream status stays Ok and only finish() can tell that
    // a byte is left.
    EXPECT_EQ(thrownText<std::runtime_error>([&] { reader.finish(); }),
              "Invalid OpenCL IPC packet stage=reply.header reason=trailing_bytes status=Ok "
              "position=12 bytes=13 remaining=1");
}

TEST(PacketReader, ShortBodyIsReadPastEnd)
{
    const QByteArray body = peerBody([](QDataStream &out) { out << qint32(9) << qint32(10); });
    PacketReader reader(body, QStringLiteral("reply.header"));
    qint32 a = 0;
    qint64 b = 0;
    // The second read wants 8 bytes and finds 4. QDataStream notes that in its status without
    // throwing, so the error first appears in finish().
    reader.stream >> a >> b;
    const std::string text = thrownText<std::runtime_error>([&] { reader.finish(); });
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("Invalid OpenCL IPC packet stage=reply.header reason=stream_error "
                         "status=ReadPastEnd ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(" bytes=8 "), std::string::npos) << text;
}

TEST(WorkerFrames, HeadersRoundTripIn16Bytes)
{
    const QByteArray request = encodeRequestHeader(qint32(WorkerCommand::Map), 123456789);
    EXPECT_EQ(request, QByteArray::fromHex("00000004"
                                           "00000002"
                                           "00000000075bcd15"));
    const FrameHeader in = decodeRequestHeader(request);
    EXPECT_EQ(in.protocol, 4);
    EXPECT_EQ(in.code, 2);
    EXPECT_EQ(in.length, 123456789);

    for (const ReplyKind kind : {ReplyKind::Reply, ReplyKind::Error, ReplyKind::CacheBatch}) {
        const QByteArray reply = encodeReplyHeader(qint32(kind), 4194304);
        ASSERT_EQ(reply.size(), kFrameHeaderBytes);
        const FrameHeader out = decodeReplyHeader(reply);
        EXPECT_EQ(out.code, qint32(kind));
        EXPECT_EQ(out.length, 4194304);
    }
    // Unknown kinds pass the header: the exchange decides what to do with them.
    EXPECT_EQ(decodeReplyHeader(encodeReplyHeader(0, 0)).code, 0);
    // The limit of 4194304 for a cache batch does not hold for kind 1, whose length may go up to
    // the full QByteArray capacity.
    EXPECT_EQ(decodeReplyHeader(encodeReplyHeader(1, qint64(kMaxBodyBytes))).length,
              qint64(kMaxBodyBytes));
}

TEST(WorkerFrames, MalformedReplyHeadersAreRefused)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *expected;
    };
    const auto header = [](qint32 protocol, qint32 kind, qint64 length) {
        // A plain stream writes whatever values it is given, so the bad headers do not depend on
        // what encodeReplyHeader accepts.
        return peerBody([&](QDataStream &out) { out << protocol << kind << length; });
    };
    // 2147483648 is one past kMaxBodyBytes, and negative lengths give the same reason. A batch of
    // 4194305 is far below that limit and fails on the smaller one for its kind. Cutting the
    // header to 15 bytes breaks its last field.
    const Case cases[] = {
        {"protocol 3", header(3, 1, 0), "reason=protocol_or_length_mismatch status=Ok"},
        {"length 2^31", header(4, 1, 2147483648LL), "reason=protocol_or_length_mismatch"},
        {"length -1", header(4, 1, -1), "reason=protocol_or_length_mismatch"},
        {"length min", header(4, 2, INT64_MIN), "reason=protocol_or_length_mismatch"},
        {"batch one byte over", header(4, 3, 4194305), "reason=oversized_cache_batch"},
        {"short", header(4, 1, 0).left(15), "reason=stream_error status=ReadPastEnd"},
        {"empty", QByteArray(), "reason=stream_error status=ReadPastEnd"},
        {"long", header(4, 1, 0) + QByteArray(1, '\0'),
         "reason=trailing_bytes status=Ok position=16 bytes=17 remaining=1"},
    };
    for (const Case &c : cases) {
        const std::string text =
            thrownText<std::runtime_error>([&] { decodeReplyHeader(c.bytes); });
        EXPECT_EQ(text.rfind("Invalid OpenCL IPC packet stage=reply.header ", 0), 0u)
            << c.name << ": " << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
    }
    // The worker's side refuses the same protocol and lengths.
    EXPECT_THROW(decodeRequestHeader(header(5, 7, 0)), std::runtime_error);
    EXPECT_THROW(decodeRequestHeader(header(4, 2, -5)), std::runtime_error);
    EXPECT_THROW(decodeRequestHeader(header(4, 2, 2147483648LL)), std::runtime_error);
}

TEST(WorkerFrames, HelloRoundTripsAndChecksTheLayout)
{
    // The layout keeps its default, which has to equal kHelloLayout for the reply to be accepted.
    HelloReply hello;
    hello.buildTime = QStringLiteral("Dec 19 2026 14:00:00");
    hello.qtVersion = QStringLiteral("5.15.8");
    const QByteArray body = encodeHelloReply(hello);
    const HelloReply back = decodeHelloReply(body);
    EXPECT_EQ(back.layout, kHelloLayout);
    EXPECT_EQ(back.buildTime, hello.buildTime);
    EXPECT_EQ(back.qtVersion, hello.qtVersion);
    // Any two texts pass, empty and null ones too.
    EXPECT_NO_THROW(decodeHelloReply(encodeHelloReply(HelloReply{})));

    // Changes one entry at a time in a fresh copy, so an entry the decoder did not compare would
    // show up by its index.
    for (std::size_t i = 0; i < kHelloLayout.size(); ++i) {
        HelloReply changed = hello;
        changed.layout[i] += 1;
        const std::string text =
            thrownText<std::runtime_error>([&] { decodeHelloReply(encodeHelloReply(changed)); });
        EXPECT_EQ(text.rfind("Invalid OpenCL IPC packet stage=hello.reply "
                             "reason=worker_abi_mismatch status=Ok",
                             0),
                  0u)
            << i << ": " << text;
    }
    EXPECT_NE(thrownText<std::runtime_error>([&] {
                  decodeHelloReply(body + '\0');
              }).find("stage=hello.reply reason=trailing_bytes status=Ok"),
              std::string::npos);
    EXPECT_NE(thrownText<std::runtime_error>([&] {
                  decodeHelloReply(body.left(20));
              }).find("stage=hello.reply reason=stream_error status=ReadPastEnd"),
              std::string::npos);
}

TEST(WorkerFrames, WorkerErrorRoundTripsAndRefusesMalformedBodies)
{
    // The last character has no Latin-1 form, so a text narrowed on the way would not come back
    // equal.
    const QString message = QStringLiteral("Renderer not initialized: \u00e9\u4e2d");
    EXPECT_EQ(decodeWorkerError(encodeWorkerError(message)), message);

    struct Case
    {
        const char *name;
        QByteArray body;
        const char *expected;
    };
    const QByteArray good = encodeWorkerError(QStringLiteral("x"));
    // A QDataStream text is a 32-bit byte count followed by 2-byte UTF-16 units. 7ffffff0 claims
    // 2147483632 bytes where 2 are present, and 3 bytes cannot be whole units. The last case puts
    // 2 zero bytes after a valid text, which must not be taken as part of it.
    const Case cases[] = {
        {"empty", QByteArray(), "reason=stream_error status=ReadPastEnd"},
        // A text length longer than the body: Qt reads past the end, it does not allocate it.
        {"length past end",
         QByteArray::fromHex("7ffffff0"
                             "0041"),
         "reason=stream_error status=ReadPastEnd"},
        {"odd length",
         QByteArray::fromHex("00000003"
                             "004100"),
         "reason=stream_error"},
        {"extra", good + QByteArray(2, '\0'), "reason=trailing_bytes status=Ok"},
    };
    for (const Case &c : cases) {
        const std::string text = thrownText<std::runtime_error>([&] { decodeWorkerError(c.body); });
        EXPECT_EQ(text.rfind("Invalid OpenCL IPC packet stage=worker.error ", 0), 0u)
            << c.name << ": " << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
    }
}

} // namespace
