// What the preview renderer sends the worker for its copy of the stock: the whole volume as
// a Map, and each delta in chunks of at most 22,288 columns that fit the transport.
#include "ScriptedWorker.h"

#include <stocksim/RendererBodies.h>
#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/WorkerConnection.h>
#include <stocksim/worker_ipc/WorkerProtocol.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace stocksim;

// The first segment starts at k, so segments[0][0] tells which column a test got. A float holds
// these integers exactly, the largest here being 30099.
DexelColumn numbered(int k)
{
    DexelColumn c;
    c.append(float(k), float(k) + 0.5f);
    return c;
}

TEST(RendererBodies, TheMapCarriesTheWholeVolumeAndItsOffset)
{
    CompressVolume volume(3.0f, 2.0f, 5.0f, 0.5f, false);
    // The volume has 6 x 4 = 24 columns; one that differs from the rest lets the comparison below
    // notice a shifted order.
    volume.columns[7] = numbered(7);
    const QByteArray body = encodePreviewMap(volume, {1.0f, 2.0f, 3.0f});
    worker_ipc::PacketReader reader(body, QStringLiteral("test"));
    qint64 countX = 0, countY = 0;
    float cell = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Order and widths must match the encoder: the counts are 64-bit here but 32-bit in a delta
    // chunk.
    reader.stream >> countX >> countY >> cell >> minX >> minY >> maxX >> maxY;
    const std::vector<DexelColumn> columns = reader.readRecordVector<DexelColumn>();
    float ox = 0, oy = 0, oz = 0;
    reader.stream >> ox >> oy >> oz;
    reader.finish();
    EXPECT_EQ(countX, 6);
    EXPECT_EQ(countY, 4);
    EXPECT_EQ(cell, 0.5f);
    ASSERT_EQ(columns.size(), volume.columns.size());
    EXPECT_EQ(std::memcmp(columns.data(), volume.columns.data(), columns.size() * 164), 0);
    EXPECT_EQ(oz, 3.0f);

    // The worker gets it as sent (the stand-in echoes a Map).
    const ScriptedWorker worker("");
    worker_ipc::WorkerConnection connection;
    // A child process takes its environment when it starts, so the ScriptedWorker has to exist by
    // now.
    worker_ipc::startPreviewWorker(connection, nullptr, nullptr);
    EXPECT_EQ(worker_ipc::exchangeWorkerRequest(connection, qint32(worker_ipc::WorkerCommand::Map),
                                                body, 10000),
              body);
    worker_ipc::stopPreviewWorker(connection);
}

struct Chunk
{
    std::vector<PreviewRun> runs;
    std::vector<DexelColumn> columns;
};

// The offset is read only to get past it. finish() throws on leftover bytes, so a chunk read here
// is also checked for its exact length.
Chunk readChunk(const QByteArray &body)
{
    worker_ipc::PacketReader reader(body, QStringLiteral("test"));
    qint32 countX = 0, countY = 0;
    float ox = 0, oy = 0, oz = 0;
    reader.stream >> countX >> countY >> ox >> oy >> oz;
    Chunk chunk;
    chunk.runs = reader.readRecordVector<PreviewRun>();
    chunk.columns = reader.readRecordVector<DexelColumn>();
    reader.finish();
    return chunk;
}

TEST(RendererBodies, ADeltaGoesInChunksThatSplitLongRuns)
{
    MillingPreviewDelta delta;
    delta.countX = 40000;
    delta.countY = 3;
    // A run starts with its row, begin column and end column (exclusive) and ends with the index
    // of its first entry in delta.columns. The first run uses entries 0 to 29999, the second 30000
    // to 30099.
    delta.runs = {{0, 5000, 35000, 0, 0}, {2, 0, 100, 0, 30000}};
    for (int k = 0; k < 30100; ++k)
        delta.columns.push_back(numbered(k));
    // Carries the place reached from one call to the next, so both calls need the same cursor.
    DeltaCursor cursor;
    bool last = true;
    const QByteArray first = encodeNextDeltaChunk(delta, {0, 0, 0}, cursor, last);
    EXPECT_FALSE(last);
    EXPECT_LE(first.size(), 4194304);
    const Chunk a = readChunk(first);
    ASSERT_EQ(a.runs.size(), 1u);
    EXPECT_EQ(a.runs[0].columnBegin, 5000);
    EXPECT_EQ(a.runs[0].columnEnd, 5000 + 22288);
    EXPECT_EQ(a.columns.size(), 22288u);
    const Chunk b = readChunk(encodeNextDeltaChunk(delta, {0, 0, 0}, cursor, last));
    EXPECT_TRUE(last);
    ASSERT_EQ(b.runs.size(), 2u);
    // The first run's tail, then the second run whole.
    EXPECT_EQ(b.runs[0].columnBegin, 5000 + 22288);
    EXPECT_EQ(b.runs[0].columnEnd, 35000);
    EXPECT_EQ(b.runs[0].firstColumn, 0u);
    EXPECT_EQ(b.runs[1].row, 2);
    // firstColumn is rebased to the chunk's own columns: the first run's tail, 35000 - 27288 =
    // 7712 columns, comes before this run.
    EXPECT_EQ(b.runs[1].firstColumn, 30000u - 22288u);
    ASSERT_EQ(b.columns.size(), 30100u - 22288u);
    EXPECT_EQ(b.columns.front().segments[0][0], float(22288));
    EXPECT_EQ(b.columns.back().segments[0][0], float(30099));
}

TEST(RendererBodies, ADeltaWithoutRunsIsOneEmptyChunkAndABadSpanIsRefused)
{
    MillingPreviewDelta delta;
    delta.countX = 4;
    delta.countY = 4;
    DeltaCursor cursor;
    bool last = false;
    const Chunk empty = readChunk(encodeNextDeltaChunk(delta, {0, 0, 0}, cursor, last));
    EXPECT_TRUE(last);
    EXPECT_TRUE(empty.runs.empty() && empty.columns.empty());
    // On this 4 x 4 grid, row 4 is past the last row 3, 2..2 is empty, and 0..5 is wider than the
    // grid. The last run needs entries 1 and 2 when only 0 and 1 exist.
    const PreviewRun bad[] = {{4, 0, 1, 0, 0}, {0, 2, 2, 0, 0}, {0, 0, 5, 0, 0}, {0, 0, 2, 0, 1}};
    delta.columns = {numbered(0), numbered(1)};
    for (const PreviewRun &run : bad) {
        delta.runs = {run};
        DeltaCursor c;
        EXPECT_THROW(encodeNextDeltaChunk(delta, {0, 0, 0}, c, last), std::runtime_error)
            << run.row << " " << run.columnBegin << ".." << run.columnEnd << " @"
            << run.firstColumn;
    }
}

} // namespace
