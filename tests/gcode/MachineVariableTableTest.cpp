/*
 * Publishes program extents into a table of named numbers and reads them back by name and as one
 * box. The single-threaded tests pin down what a new table holds and what an empty box leaves
 * behind. The last one runs a writing and a reading thread on the same table and counts boxes
 * whose sides disagree.
 */
#include <gcode/reader/MachineVariableTable.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

BoundingBox box(float lo, float hi)
{
    BoundingBox b;
    b.extend(lo, lo, lo);
    b.extend(hi, hi, hi);
    return b;
}

TEST(MachineVariableTable, StartsWithZeroBoundsAndInsertsMissingNames)
{
    MachineVariableTable table;
    EXPECT_FALSE(table.programBounds().valid);
    // Counted before the first value() call, because that call adds a name it does not find, with
    // the value 0.
    EXPECT_EQ(table.snapshot().size(), 6u);
    EXPECT_DOUBLE_EQ(table.value("prbfeed"), 0);
    EXPECT_EQ(table.snapshot().count("prbfeed"), 1u);
    table.setValue("prbfeed", 120);
    EXPECT_DOUBLE_EQ(table.value("prbfeed"), 120);
}

TEST(MachineVariableTable, ProgramWithoutCutsPublishesZeros)
{
    MachineVariableTable table;
    table.publishProgramBounds(box(-3, 7));
    EXPECT_DOUBLE_EQ(table.value("xmin"), -3);
    EXPECT_DOUBLE_EQ(table.value("zmax"), 7);
    table.publishProgramBounds(BoundingBox());
    EXPECT_DOUBLE_EQ(table.value("xmin"), 0);
    EXPECT_DOUBLE_EQ(table.value("zmax"), 0);
}

// A reader on another thread never sees the extents of two programs mixed.
TEST(MachineVariableTable, ReadersSeeWholeBoundsWhileAWriterPublishes)
{
    MachineVariableTable table;
    table.publishProgramBounds(box(-1, 1));
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const BoundingBox b = table.programBounds();
            const float k = b.max[0];
            for (int axis = 0; axis < 3; ++axis)
                if (b.max[std::size_t(axis)] != k || b.min[std::size_t(axis)] != -k)
                    ++mixed;
        }
    });
    // The side k runs from 1 to 97 and starts over, so consecutive boxes always differ, and a
    // coordinate left from another box breaks the -k to k pattern.
    for (int i = 1; i <= 20000; ++i)
        table.publishProgramBounds(box(-float(i % 97 + 1), float(i % 97 + 1)));
    stop = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

} // namespace
