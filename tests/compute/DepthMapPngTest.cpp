#include <compute/bvh/internal/DepthMapPng.h>

#include <platform/ImageDecode.h>

#include <support/DiskFaults.h>
#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

using simulation::BVHImp::writeDepthMapPng;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The PNG colour type byte of the header: 0 grey, 2 RGB, 6 RGBA.
int colourType(const QByteArray &png)
{
    return png.size() > 25 ? static_cast<unsigned char>(png[25]) : -1;
}

// Grey level of the map cell (x, y), y counted from the top row as written.
struct Pixel
{
    int r, g, b, a;
};
Pixel pixelAt(const ImagePixels &image, int x, int y)
{
    // Decoded rows come bottom first.
    const std::size_t i =
        (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

// Depths 2 .. 6 spread over 0 .. 255, a cell without depth white; every channel count holds
// the same grey in each colour, so a 3- or 4-channel image is the same picture.
TEST(DepthMapPng, WritesTheSameGreyPictureInOneThreeAndFourChannels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 3 x 2, row-major: the top row first.
    const std::vector<float> map = {2.0f, 4.0f, 6.0f, -1.0f, 3.0f, 5.0f};
    const int expected[6] = {0, 127, 255, 255, 63, 191};
    for (const int channels : {1, 3, 4}) {
        SCOPED_TRACE(channels);
        const QString path = dir.filePath(QStringLiteral("depth%1.png").arg(channels));
        ASSERT_TRUE(writeDepthMapPng(path.toStdString(), map, 3, 2, channels));
        const QByteArray png = readAll(path);
        EXPECT_EQ(colourType(png), channels == 1 ? 0 : channels == 3 ? 2 : 6);
        const ImagePixels image = decodeImage(
            reinterpret_cast<const unsigned char *>(png.constData()), png.size());
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        for (int i = 0; i < 6; ++i) {
            const Pixel p = pixelAt(image, i % 3, i / 3);
            EXPECT_EQ(p.r, expected[i]) << "cell " << i;
            EXPECT_EQ(p.g, expected[i]) << "cell " << i;
            EXPECT_EQ(p.b, expected[i]) << "cell " << i;
            EXPECT_EQ(p.a, 255) << "cell " << i;
        }
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
            << "the picture is its owner's alone";
    }
}

TEST(DepthMapPng, AConstantMapIsMidGrey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flat.png"));
    ASSERT_TRUE(writeDepthMapPng(path.toStdString(), std::vector<float>(12, 7.5f), 4, 3, 1));
    const QByteArray png = readAll(path);
    const ImagePixels image =
        decodeImage(reinterpret_cast<const unsigned char *>(png.constData()), png.size());
    ASSERT_EQ(image.rgba.size(), 48u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pixelAt(image, i % 4, i / 4).r, 127);
}

TEST(DepthMapPng, RefusesWhatItCannotWriteAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("depth.png"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    const std::vector<float> map(16, 1.0f);
    fenrik::test::LogCapture log({QStringLiteral("fenrik.simulation")});
    EXPECT_FALSE(writeDepthMapPng(path.toStdString(), map, 4, 4, 2));
    EXPECT_TRUE(log.contains(QStringLiteral("Unsupported number of channels: 2")))
        << log.text().toStdString();
    EXPECT_FALSE(writeDepthMapPng(path.toStdString(), map, 5, 4, 1)) << "20 cells, 16 values";
    EXPECT_EQ(readAll(path), QByteArray("old picture"));

    // A write that fails part-way leaves the previous file as it was.
    {
        fenrik::test::FileSizeLimit limit(16);
        if (limit.valid()) {
            EXPECT_FALSE(writeDepthMapPng(path.toStdString(), map, 4, 4, 4));
        }
    }
    EXPECT_EQ(readAll(path), QByteArray("old picture"));
}

} // namespace
