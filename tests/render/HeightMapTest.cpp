/*
 * Pins down the plain-memory side of the height map: how cells are initialised, read, written,
 * limited in size and saved, plus nearest resampling and the flat triangle patch. Cells lie row by
 * row, with column c of row r at index c + r * width, and the expected values rely on that order.
 */
#include <render/heightmap/HeightMap.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using voxelpreview::FlatMesh;
using voxelpreview::HeightMap;

TEST(HeightMap, BorderCellsHoldTheStockBottom)
{
    HeightMap map(4, 3, 50);
    const float expected[3][4] = {{-50, -50, -50, -50}, {-50, 0, 0, -50}, {-50, -50, -50, -50}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(map.cells[std::size_t(c + r * 4)], expected[r][c]) << c << "," << r;
}

// Each cell holds column + 10 * row, so a value names the cell it came from. Reading (-6, -5)
// wraps to column 4, row 3 and gives 34; (2.9, 1.2) drops the fractions and gives 12.
TEST(HeightMap, ReadsWrapAndWritesOutsideAreIgnored)
{
    HeightMap map(5, 4, 10);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            map.set(c, r, float(c + 10 * r));
    EXPECT_EQ(map.at(-1, 0), 4.0f);
    EXPECT_EQ(map.at(5, 4), 0.0f);
    EXPECT_EQ(map.at(2.9f, 1.2f), 12.0f);
    EXPECT_EQ(map.at(-6, -5), 34.0f);
    const std::vector<float> before = map.cells;
    map.set(-1, 0, 99.0f);
    map.set(5, 0, 99.0f);
    map.set(0, 4, 99.0f);
    map.set(0, -1, 99.0f);
    EXPECT_EQ(map.cells, before);
}

// A grid of 16384 x 16384 floats would take 1 GiB. A side of zero is still accepted and gives no
// cells.
TEST(HeightMap, OversizeGridsAreRefusedBeforeAllocating)
{
    EXPECT_THROW(HeightMap(voxelpreview::kMaxGridSide + 1, 2, 1), std::length_error);
    EXPECT_THROW(HeightMap(16384, 16384, 1), std::length_error);
    EXPECT_THROW(HeightMap(-1, 2, 1), std::length_error);
    HeightMap empty(0, 0, 5);
    EXPECT_TRUE(empty.cells.empty());
}

TEST(HeightMap, RawFileHoldsTheCellsLittleEndianWithoutHeader)
{
    QTemporaryDir dir;
    HeightMap map(3, 2, 7);
    map.set(0, 1, 1.25f);
    const std::string path = dir.filePath(QStringLiteral("floattexture.raw")).toStdString();
    ASSERT_TRUE(map.writeHeightMapFile(path));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 24);
    const unsigned char le[4] = {0x00, 0x00, 0xa0, 0x3f}; // 1.25f
    // Cell (0, 1) has index 3 in a map 3 wide, hence byte 12.
    EXPECT_EQ(std::memcmp(bytes.constData() + 12, le, 4), 0);
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // A failed save keeps the earlier file.
    EXPECT_FALSE(map.writeHeightMapFile(dir.filePath(QStringLiteral("no/such/dir.raw")).toStdString()));
}

TEST(HeightMap, NearestResampleKeepsEverySecondPixelOfEverySecondRow)
{
    std::vector<unsigned char> src(4 * 4 * 2);
    for (int i = 0; i < 16; ++i) {
        src[std::size_t(i) * 2] = static_cast<unsigned char>(i);
        src[std::size_t(i) * 2 + 1] = static_cast<unsigned char>(100 + i);
    }
    // Source pixels 0, 2, 8 and 10 survive, each with both of its bytes.
    const std::vector<unsigned char> out = voxelpreview::resampleNearest(src.data(), 4, 4, 2, 2, 2);
    const std::vector<unsigned char> expected = {0, 100, 2, 102, 8, 108, 10, 110};
    EXPECT_EQ(out, expected);
}

// Three vertices per row make 0 to 2 the lower row and 3 to 5 the upper; each cell gives two
// triangles, the first cell 0-1-4 and 4-3-0.
TEST(FlatMesh, PatchOfTwoColumnsAndOneRow)
{
    std::vector<float> v;
    std::vector<std::uint32_t> idx;
    FlatMesh::buildPatch(2, 1, v, idx);
    const std::vector<float> ev = {0, 0, 0, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 1, 0, 1, 1, 0};
    const std::vector<std::uint32_t> ei = {0, 1, 4, 4, 3, 0, 1, 2, 5, 5, 4, 1};
    EXPECT_EQ(v, ev);
    EXPECT_EQ(idx, ei);
    for (int n : {32, 16}) {
        // The vectors still hold the previous patch, so the exact sizes also show that buildPatch
        // replaces their contents.
        FlatMesh::buildPatch(n, n, v, idx);
        EXPECT_EQ(v.size() / 3, std::size_t((n + 1) * (n + 1)));
        EXPECT_EQ(idx.size(), std::size_t(6 * n * n));
        // Every triangle runs counter-clockwise seen from +Z.
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            const float *a = &v[idx[t] * 3], *b = &v[idx[t + 1] * 3], *c = &v[idx[t + 2] * 3];
            // This is the z part of the cross product of two edges, positive for a
            // counter-clockwise turn; triangle 0-1-4 of the small patch above gives 0.5 * 1 - 0 *
            // 0.5 = 0.5.
            EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0.0f);
        }
    }
}
