/*
 * Writes height maps as 8-bit BMP files and checks them twice, byte by byte against the expected
 * layout and, for one map, by loading the picture through Qt. Heights scale from black at the
 * lowest to grey 254 at the highest, which keeps white for cells without data. Bad sizes and
 * unwritable targets must return false, and a refused call must leave an existing file as it was.
 */
#include <simulation/meshkernels/internal/HeightMapBmp.h>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <limits>
#include <vector>

namespace height_map_bmp_test {
namespace {

class HeightMapBmp : public ::testing::Test
{
protected:
    std::string path(const char *name) const
    {
        return dir.filePath(QString::fromLatin1(name)).toStdString();
    }
    static QByteArray bytes(const std::string &file)
    {
        QFile f(QString::fromStdString(file));
        // A function that returns a value cannot use the ASSERT macros, so a failed open is
        // recorded here and the caller goes on with empty bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Each test gets its own fixture and so its own folder, which is removed with it.
    QTemporaryDir dir;
};

TEST_F(HeightMapBmp, ThreeByFiveReadsBackWithItsGreyLevels)
{
    // Row 0: 0 ... 4, row 1: 5 ... 9, row 2: no-data, 10 ... 13; lo 0, hi 13.
    const float noData = -10000.0f;
    std::vector<float> heights;
    for (int i = 0; i < 10; ++i)
        heights.push_back(static_cast<float>(i));
    heights.push_back(noData);
    for (int i = 10; i < 14; ++i)
        heights.push_back(static_cast<float>(i));
    ASSERT_TRUE(simulation::writeHeightMapBmp(path("map.bmp"), heights, 3, 5, noData));
    const QByteArray file = bytes(path("map.bmp"));
    // The pixels start at 1078, after a 14-byte file header, a 40-byte info header and 256 palette
    // entries of 4 bytes. Three rows of 5 pixels, each padded to 8, add 24.
    ASSERT_EQ(file.size(), 1102);
    EXPECT_TRUE(file.startsWith("BM"));
    // Rows padded to 8 bytes with zeros, the last height row first.
    EXPECT_EQ(file.mid(1078 + 5, 3), QByteArray(3, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(file[1078]), 255);

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(path("map.bmp"))));
    ASSERT_EQ(image.width(), 5);
    ASSERT_EQ(image.height(), 3);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col) {
            const float h = heights[static_cast<std::size_t>(row * 5 + col)];
            // The level is cut off, not rounded: 10 gives 10 / 13 * 254 = 195.4 and so 195. The
            // top height 13 gives 254 and stays distinct from no-data.
            const int expected = h == noData ? 255 : static_cast<int>(h / 13.0f * 254.0f);
            // Stored bottom-up with the last height row first: row 0 is the top of the picture.
            EXPECT_EQ(qGray(image.pixel(col, row)), expected) << row << "," << col;
        }
    // Qt keeps the group's permission bits in 0x0070 and those of others in 0x0007, so the file
    // must be open to its owner alone.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path("map.bmp"))).permissions() & 0x0077, 0);
}

TEST_F(HeightMapBmp, AllNoDataIsWhiteAndFlatMapsAreBlack)
{
    const float noData = -1.0f;
    // The second height is 0.0005 off the marker and still counts as no-data, so the comparison
    // has a tolerance.
    ASSERT_TRUE(simulation::writeHeightMapBmp(path("nodata.bmp"),
                                              {noData, noData + 0.0005f, noData, noData}, 2, 2,
                                              noData));
    const QByteArray none = bytes(path("nodata.bmp"));
    ASSERT_EQ(none.size(), 1078 + 2 * 4);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(static_cast<unsigned char>(none[1078 + row * 4]), 255);
        EXPECT_EQ(static_cast<unsigned char>(none[1078 + row * 4 + 1]), 255);
    }
    // Not-a-number heights are no-data too, never an undefined pixel.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(simulation::writeHeightMapBmp(path("flat.bmp"), {3, 3, nan, 3}, 2, 2, noData));
    const QByteArray flat = bytes(path("flat.bmp"));
    // Row 1, which holds the not-a-number cell, is stored first. The other cells are all 3, a
    // range of zero that must give black and not a division by zero.
    EXPECT_EQ(static_cast<unsigned char>(flat[1078]), 255);
    EXPECT_EQ(static_cast<unsigned char>(flat[1079]), 0);
    EXPECT_EQ(static_cast<unsigned char>(flat[1078 + 4]), 0);
}

TEST_F(HeightMapBmp, RefusalsLeaveTheExistingFileAlone)
{
    const std::string target = path("keep.bmp");
    {
        // The inner block closes the file, so its content is on disk before the first refused
        // call.
        QFile f(QString::fromStdString(target));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    fenrik::test::LogCapture log;
    EXPECT_FALSE(simulation::writeHeightMapBmp(target, {1, 2, 3}, 2, 2, 0.0f));
    EXPECT_FALSE(simulation::writeHeightMapBmp(target, {}, 0, 0, 0.0f));
    // -1 * -2 matches the two heights given, so negative sizes have to be refused on their own
    // account.
    EXPECT_FALSE(simulation::writeHeightMapBmp(target, {1, 2}, -1, -2, 0.0f));
    EXPECT_EQ(bytes(target), QByteArray("previous"));
    EXPECT_EQ(log.messagesIn("fenrik.simulation").size(), 3);
    // A folder that does not exist: reported, nothing created.
    EXPECT_FALSE(simulation::writeHeightMapBmp(path("no/such/map.bmp"), {1}, 1, 1, 0.0f));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("no"))));
}

} // namespace
} // namespace height_map_bmp_test
