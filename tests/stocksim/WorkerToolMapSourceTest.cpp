// Top-side tool maps from the preview worker's collision cache: the request, the checked
// batches and final reply, the bound on the worker's map sizes, and the rasteriser taking
// over whenever the worker cannot deliver. The worker is the scripted stand-in beside the
// tests.
#include "ScriptedWorker.h"

#include <stocksim/ToolSolids.h>
#include <stocksim/WorkerToolMapSource.h>
#include <stocksim/worker_ipc/PacketCodec.h>

#include <support/LogCapture.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace stocksim;
using worker_ipc::PacketWriter;

// Builds a request for a ball nose of diameter 3, with the profile taken from the tool itself. One
// map is expected for each angle, so {0, 15} asks for two.
ToolMapRequest ballRequest(std::vector<float> angles)
{
    gcode::CncTool tool;
    tool.number = 3;
    tool.type = "ball nose";
    tool.diameter = 3;
    tool.fluteLength = 12;
    tool.buildToolProfile();
    ToolMapRequest request;
    request.toolNumber = 3;
    request.part = "cutting_tool";
    request.xs = tool.cuttingRadii;
    request.ys = tool.cuttingHeights;
    request.angles = std::move(angles);
    request.cellSize = 0.1f;
    return request;
}

// Equality is bit for bit, not within a tolerance. The column counts are compared before memcmp,
// which would otherwise read past the shorter vector. The height range is not part of it.
bool sameMap(const ToolDexelMap &a, const ToolDexelMap &b)
{
    return a.countX == b.countX && a.countY == b.countY && a.minX == b.minX && a.minY == b.minY &&
           a.columns.size() == b.columns.size() &&
           std::memcmp(a.columns.data(), b.columns.data(),
                       a.columns.size() * sizeof(DexelColumn)) == 0;
}

TEST(WorkerToolMaps, TheWorkersMapsAreTheRasterisersMaps)
{
    // The worker belongs to the thread and outlives a source, so one left by an earlier test would
    // answer with that test's script.
    WorkerToolMapSource::stopThreadWorker();
    const ScriptedWorker worker("cache");
    const ToolMapRequest request = ballRequest({0.0f, 15.0f});
    // False turns the rasteriser fallback off: a worker that fails then shows up as a failure
    // instead of being covered by equal maps from the processor.
    WorkerToolMapSource source(false);
    std::vector<ToolDexelMap> maps;
    CacheSummary summary;
    ASSERT_TRUE(source.requestToolCollisionCache(request, maps, summary, nullptr))
        << summary.message;
    EXPECT_TRUE(summary.ok && summary.fromWorker);
    EXPECT_EQ(summary.message, "cpu-fake");
    EXPECT_EQ(summary.mapCount, 2);
    std::vector<ToolDexelMap> cpu;
    ASSERT_TRUE(CpuToolMapSource().buildMaps(request, cpu, nullptr));
    ASSERT_EQ(maps.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(sameMap(maps[i], cpu[i])) << i;
        EXPECT_TRUE(maps[i].heightRangeValid);
        EXPECT_FLOAT_EQ(maps[i].lowZ, cpu[i].lowZ);
    }
    // The thread keeps its worker for the next request.
    ASSERT_TRUE(source.buildMaps(ballRequest({30.0f}), maps, nullptr));
    // Two deliveries, yet the count is 1: buildMaps is counted, the direct
    // requestToolCollisionCache above is not.
    EXPECT_EQ(source.workerRequests(), 1);
    EXPECT_EQ(source.cpuRequests(), 0);
    WorkerToolMapSource::stopThreadWorker();
}

// The simulation asks for its maps on a std::thread of its own, which Qt's process and socket
// classes cannot serve: the worker is still started and spoken to as on the window's thread,
// Qt refusing none of its notifiers, and goes when that thread ends.
TEST(WorkerToolMaps, AStdThreadGetsItsMapsFromTheWorker)
{
    const ScriptedWorker worker("cache");
    const fenrik::test::LogCapture log;
    const ToolMapRequest request = ballRequest({0.0f, 15.0f});
    WorkerToolMapSource source(false);
    // Written by the other thread and read here only after join, so no lock is needed.
    bool delivered = false;
    std::string reason;
    std::thread caller([&] {
        // The second round asks again on the same thread, where a worker is already kept. The
        // first failure ends the loop so that its reason is not overwritten.
        for (int k = 0; k < 2; ++k) {
            std::vector<ToolDexelMap> maps;
            CacheSummary summary;
            delivered = source.requestToolCollisionCache(request, maps, summary, nullptr) &&
                        maps.size() == 2;
            reason = summary.message;
            if (!delivered)
                return;
        }
    });
    caller.join();
    EXPECT_TRUE(delivered) << reason;
    EXPECT_FALSE(log.contains(QStringLiteral("QSocketNotifier"))) << log.text().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("QProcess"))) << log.text().toStdString();
}

// A worker of the script, none left over from another test on this thread.
struct CacheWorker : ScriptedWorker
{
    explicit CacheWorker(const char *script) : ScriptedWorker(script)
    {
        // The base has set the script by now, so the next request on this thread starts a worker
        // that follows it.
        WorkerToolMapSource::stopThreadWorker();
    }
    // This body runs before the base's destructor, so the worker is gone before its script is
    // withdrawn.
    ~CacheWorker() { WorkerToolMapSource::stopThreadWorker(); }
};

// One way for the worker to fail. The name becomes the test's suffix, so it has to be unique and
// made of letters or digits.
struct FailureCase
{
    const char *name;
    const char *script;
    // Searched for as a part of the message. An empty reason is found in any text, so that case
    // checks only that a failure occurred.
    const char *reason;
};

class WorkerToolMapFailure : public testing::TestWithParam<FailureCase>
{
};

// A worker that cannot deliver: the rasteriser builds the maps instead, or, without the
// fallback, the build fails with the worker's reason.
TEST_P(WorkerToolMapFailure, FallsBackToTheRasteriserOrFailsWithTheReason)
{
    const CacheWorker worker(GetParam().script);
    const ToolMapRequest request = ballRequest({0.0f, 15.0f});
    std::vector<ToolDexelMap> cpu;
    ASSERT_TRUE(CpuToolMapSource().buildMaps(request, cpu, nullptr));

    WorkerToolMapSource fallback;
    std::vector<ToolDexelMap> maps;
    ASSERT_TRUE(fallback.buildMaps(request, maps, nullptr));
    ASSERT_EQ(maps.size(), cpu.size());
    for (std::size_t i = 0; i < maps.size(); ++i)
        EXPECT_TRUE(sameMap(maps[i], cpu[i]));
    // Requests are counted, not maps: two angles in one request make 1.
    EXPECT_EQ(fallback.cpuRequests(), 1);
    EXPECT_NE(fallback.lastFailure().find(GetParam().reason), std::string::npos)
        << fallback.lastFailure();

    WorkerToolMapSource strict(false);
    // The same request without the fallback must throw; the vector still holds the fallback's two
    // maps at this point.
    try {
        strict.buildMaps(request, maps, nullptr);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        const std::string text = e.what();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(text.rfind("OpenCL cache worker failed: ", 0), 0u) << text;
        EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
    }
    // A failed build leaves no maps behind, not even those the caller passed in.
    EXPECT_TRUE(maps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Workers, WorkerToolMapFailure,
    testing::Values(FailureCase{"Angle", "cache-angle", "reason=cache_angle_mismatch"},
                    // Refused before 2^40 columns are allocated.
                    FailureCase{"Huge", "cache-huge", "reason=invalid_map_dimensions"},
                    FailureCase{"Count", "cache-count", "reason=incomplete_cache"},
                    // Not a cache reply at all.
                    FailureCase{"Echo", "", "reason="}, FailureCase{"WorkerExits", "exit", ""}),
    [](const testing::TestParamInfo<FailureCase> &param) { return std::string(param.param.name); });

// Batch records built by hand, one map of 1 x 2 columns at angle 0.
QByteArray mapBegin(PacketWriter &w, qint32 index, float angle = 0.0f, qint64 countX = 1,
                    qint64 countY = 2)
{
    // Opens a map with record kind 1. Each value is written in its own type because the stream
    // stores the width of the type: a plain int would put 4 bytes where 8 are read. The sides 0.1
    // and 0.2 fit 1 x 2 columns of 0.1.
    w.stream << qint8(1) << index << angle << countX << countY << 0.1f << 0.0f << 0.0f << 0.1f
             << 0.2f << countX * countY;
    return w.buffer;
}

// Appends record kind 2, a chunk of columns starting at offset 0. Each column packs as one byte
// for its interval count, then its raw floats in pairs: {1, 2, 2, 3} becomes the count 2 and 16
// bytes, 17 in all. lengthChange alters only the length announced, not the bytes that follow.
void columns(PacketWriter &w, qint32 index, const std::vector<std::vector<float>> &cols,
             qint32 lengthChange = 0)
{
    QByteArray packed;
    for (const auto &c : cols) {
        packed.append(char(c.size() / 2));
        packed.append(reinterpret_cast<const char *>(c.data()), int(c.size() * 4));
    }
    w.stream << qint8(2) << index << qint64(0) << qint32(cols.size())
             << qint32(packed.size() + lengthChange);
    w.writeRawBlock(packed.constData(), std::uint64_t(packed.size()));
}

// Runs one batch through a new decoder, so no case sees another's state. A batch that is accepted
// returns an empty string, in which the caller then finds no reason.
std::string decodeFailure(const std::function<void(PacketWriter &)> &build,
                          std::vector<float> angles = {0.0f})
{
    ToolMapRequest request = ballRequest(std::move(angles));
    CacheMapDecoder decoder(request);
    PacketWriter w(QStringLiteral("test"));
    build(w);
    try {
        decoder.decodeBatch(w.buffer);
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return {};
}

TEST(CacheMapDecoder, ChecksEveryRecord)
{
    // 21 intervals, [0, 1], [2, 3] and on to [40, 41], ordered and apart, so that their number is
    // the only thing to refuse.
    std::vector<float> many;
    for (int k = 0; k < 21; ++k)
        many.insert(many.end(), {float(2 * k), float(2 * k + 1)});
    // Each case breaks one rule and keeps what comes before it valid, so that decoding reaches the
    // check named. The angle case uses the smallest float above zero: angles must match exactly.
    const struct
    {
        const char *reason;
        std::function<void(PacketWriter &)> build;
    } cases[] = {
        {"map_order_mismatch", [](PacketWriter &w) { mapBegin(w, 1); }},
        {"cache_angle_mismatch",
         [](PacketWriter &w) { mapBegin(w, 0, std::nextafter(0.0f, 1.0f)); }},
        {"map_column_count_mismatch",
         [](PacketWriter &w) {
             // Announces 3 columns for a map of 1 x 2.
             w.stream << qint8(1) << qint32(0) << 0.0f << qint64(1) << qint64(2) << 0.1f << 0.0f
                      << 0.0f << 0.1f << 0.2f << qint64(3);
         }},
        {"invalid_map_geometry",
         [](PacketWriter &w) {
             // Differs from a good opening record in its first 0.1, which is zero here.
             w.stream << qint8(1) << qint32(0) << 0.0f << qint64(1) << qint64(2) << 0.0f << 0.0f
                      << 0.0f << 0.1f << 0.2f << qint64(2);
         }},
        {"invalid_dexel_segment_count",
         [&](PacketWriter &w) {
             mapBegin(w, 0);
             columns(w, 0, {many, {}});
         }},
        {"invalid_or_unordered_cache_depths",
         [](PacketWriter &w) {
             mapBegin(w, 0);
             // The second interval starts at 1.5, inside the first, which ends at 2.
             columns(w, 0, {{1, 2, 1.5f, 3}, {}});
         }},
        {"invalid_packed_cache_length",
         [](PacketWriter &w) {
             mapBegin(w, 0);
             // Two empty columns pack into 2 bytes, and the record announces 1.
             columns(w, 0, {{}, {}}, -1);
         }},
        {"chunk_offset_or_length_mismatch offset=0 count=3 expected_offset=0",
         [](PacketWriter &w) {
             mapBegin(w, 0);
             columns(w, 0, {{}, {}, {}});
         }},
        {"incomplete_map",
         [](PacketWriter &w) {
             mapBegin(w, 0);
             columns(w, 0, {{}});
             // Record kind 3 closes the map after one of its two columns.
             w.stream << qint8(3) << qint32(0) << qint64(1);
         }},
        {"unknown_cache_record", [](PacketWriter &w) { w.stream << qint8(9) << qint32(0); }},
    };
    for (const auto &c : cases) {
        const std::string text = decodeFailure(c.build);
        EXPECT_NE(text.find(std::string("reason=") + c.reason), std::string::npos)
            << c.reason << ": " << text;
    }
}

TEST(CacheMapDecoder, AcceptsTouchingIntervalsAndClosesAnEmptyMapAtZero)
{
    ToolMapRequest request = ballRequest({0.0f, 7.0f});
    CacheMapDecoder decoder(request);
    PacketWriter w(QStringLiteral("test"));
    mapBegin(w, 0);
    // The intervals [1, 2] and [2, 3] share an end. That is allowed, and they stay two segments
    // instead of being merged.
    columns(w, 0, {{1, 2, 2, 3}, {}});
    w.stream << qint8(3) << qint32(0) << qint64(2);
    mapBegin(w, 1, 7.0f);
    columns(w, 1, {{}, {}});
    w.stream << qint8(3) << qint32(1) << qint64(2);
    ASSERT_NO_THROW(decoder.decodeBatch(w.buffer));
    ASSERT_EQ(decoder.maps().size(), 2u);
    EXPECT_EQ(decoder.maps()[0].columns[0].segmentCount, 2);
    EXPECT_FLOAT_EQ(decoder.maps()[0].heightRangeHigh, 3.0f);
    // Without any interval there is no lowest or highest depth, so the range closes as 0 to 0 and
    // still counts as valid.
    EXPECT_TRUE(decoder.maps()[1].heightRangeValid);
    EXPECT_EQ(decoder.maps()[1].heightRangeLow, 0.0f);
    EXPECT_EQ(decoder.maps()[1].heightRangeHigh, 0.0f);
    // A final reply announcing three maps for two angles is incomplete.
    PacketWriter reply(QStringLiteral("reply"));
    // The 4 agrees with the two maps of two columns decoded above; the 3 does not agree with the
    // two maps. The batches were accepted, so only the final reply can reveal this.
    reply.stream << qint32(3) << qint64(4) << QStringLiteral("ok");
    for (int t = 0; t < 6; ++t)
        reply.stream << 0.0;
    reply.stream << qint64(0) << qint64(w.buffer.size()) << qint32(0) << QString();
    CacheSummary summary;
    try {
        decoder.finish(reply.buffer, summary);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("reason=incomplete_cache"), std::string::npos)
            << e.what();
    }
}

} // namespace
