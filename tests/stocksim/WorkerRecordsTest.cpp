/*
 * Writes preview runs and dexel columns into one packet and reads them back, expecting the same
 * bytes. Fields are read in the order they were written, and finish is called once the last one is
 * out. Compile-time checks tie the greeting's layout numbers to the record types.
 */
#include <stocksim/CompressVolume.h>
#include <stocksim/MillingPreviewDelta.h>
#include <stocksim/worker_ipc/PacketCodec.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace stocksim;
using namespace stocksim::worker_ipc;

// The hello compares these numbers with the worker's; they must be the library's records.
static_assert(sizeof(DexelColumn) == std::size_t(kHelloLayout[1]));
static_assert(sizeof(DexelColumn::segmentCount) == std::size_t(kHelloLayout[2]));
static_assert(DexelColumn::kMaxSegments == kHelloLayout[3]);

TEST(WorkerRecords, ColumnsAndRunsCrossAsTheyAre)
{
    // One segment, none and two: the empty column in the middle must keep its place.
    std::vector<DexelColumn> columns(3);
    columns[0].append(0.0f, 20.0f);
    columns[2].append(-1.5f, 2.0f);
    columns[2].append(4.0f, 5.25f);
    const std::vector<PreviewRun> runs = {{1, 2, 5, 0, 0}, {7, 0, 1, 0, 3}};

    PacketWriter writer(QStringLiteral("delta.body"));
    writer.stream << qint32(10) << qint32(12);
    writer.writeRecordVector(runs);
    writer.writeRecordVector(columns);
    writer.checkStatus();
    // Two qint32 take 8 bytes, and each vector adds 8 bytes ahead of its records: 8 + 8 + 48 + 8 +
    // 492 = 564.
    EXPECT_EQ(writer.buffer.size(), 8 + 8 + 2 * 24 + 8 + 3 * 164);

    PacketReader reader(writer.buffer, QStringLiteral("delta.body"));
    qint32 countX = 0, countY = 0;
    reader.stream >> countX >> countY;
    const std::vector<PreviewRun> runsBack = reader.readRecordVector<PreviewRun>();
    const std::vector<DexelColumn> columnsBack = reader.readRecordVector<DexelColumn>();
    reader.finish();
    EXPECT_EQ(countX, 10);
    EXPECT_EQ(countY, 12);
    ASSERT_EQ(runsBack.size(), runs.size());
    EXPECT_EQ(std::memcmp(runsBack.data(), runs.data(), runs.size() * sizeof(PreviewRun)), 0);
    ASSERT_EQ(columnsBack.size(), columns.size());
    EXPECT_EQ(std::memcmp(columnsBack.data(), columns.data(), columns.size() * sizeof(DexelColumn)),
              0);
}

} // namespace
