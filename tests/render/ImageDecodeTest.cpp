#include <render/core/Texture.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

ImagePixels decode(const QByteArray &bytes)
{
    return decodeImage(reinterpret_cast<const unsigned char *>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size()));
}

} // namespace

// RGB files decode to four channels, so every later upload and update reads
// exactly width * height * 4 bytes.
TEST(ImageDecode, RgbPictureBecomesOpaqueRgbaWithTheBottomRowFirst)
{
    QImage picture(3, 2, QImage::Format_RGB888);
    picture.fill(Qt::white);
    picture.setPixelColor(0, 0, QColor(255, 0, 0)); // top left
    const ImagePixels pixels = decode(encode(picture, "PNG"));
    ASSERT_EQ(pixels.width, 3);
    ASSERT_EQ(pixels.height, 2);
    ASSERT_EQ(pixels.rgba.size(), 3u * 2u * 4u);
    // Row 0 is the bottom row: the red pixel starts row 1.
    EXPECT_EQ(pixels.rgba[12], 255);
    EXPECT_EQ(pixels.rgba[13], 0);
    EXPECT_EQ(pixels.rgba[15], 255);
}

TEST(ImageDecode, UndecodableOrEmptyDataGivesNothing)
{
    EXPECT_TRUE(decode(QByteArray("not a picture at all")).isEmpty());
    EXPECT_TRUE(decode(QByteArray()).isEmpty());
    QByteArray png = encode(QImage(4, 4, QImage::Format_RGB888), "PNG");
    png.truncate(png.size() / 2);
    EXPECT_TRUE(decode(png).isEmpty());
}

TEST(ImageDecode, HeaderClaimingAHugePictureIsRefusedBeforeDecoding)
{
    QByteArray png = encode(QImage(2, 2, QImage::Format_RGB888), "PNG");
    // IHDR width and height (big-endian at offsets 16 and 20): 60000 x 60000.
    const char side[4] = {0, 0, char(0xEA), 0x60};
    png.replace(16, 4, side, 4);
    png.replace(20, 4, side, 4);
    EXPECT_TRUE(decode(png).isEmpty());
}

// A chunk may not claim more bytes than the file holds: the decoder would grow its buffer by
// the claim first (a 70-byte file asked for 2 GiB). A picture with bytes after its end decodes.
TEST(ImageDecode, ChunkLongerThanTheFileIsRefusedBeforeDecoding)
{
    const QByteArray png = encode(QImage(3, 2, QImage::Format_RGB888), "PNG");
    ASSERT_FALSE(decode(png).isEmpty());
    EXPECT_FALSE(decode(png + QByteArray("trailing")).isEmpty());
    const int idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 4);
    QByteArray claims = png;
    const char length[4] = {0x40, 0, 0, 0};
    claims.replace(idat - 4, 4, length, 4);
    EXPECT_TRUE(decode(claims).isEmpty());
}

TEST(ImageDecode, MissingFileGivesNothing)
{
    EXPECT_TRUE(loadImagePixels("/nonexistent/picture.png").isEmpty());
}

// The program's pictures are PNG, JPEG and BMP. The decoder also reads PNM, whose 16-bit path
// wrote past its buffer on a crafted header: no other kind reaches it.
TEST(ImageDecode, OnlyPngJpegAndBmpAreDecoded)
{
    QImage picture(4, 3, QImage::Format_RGB888);
    picture.fill(Qt::green);
    for (const char *format : {"PNG", "JPG", "BMP"})
        EXPECT_EQ(decode(encode(picture, format)).width, 4) << format;
    for (const char *format : {"PPM", "PGM"}) {
        const QByteArray bytes = encode(picture, format);
        ASSERT_FALSE(bytes.isEmpty()) << format;
        EXPECT_TRUE(decode(bytes).isEmpty()) << format;
    }
    // A 16-bit PNM header with too few samples, as the fuzzer found it.
    EXPECT_TRUE(decode(QByteArray("P6\n6677\n466\n667P\xcd$", 19)).isEmpty());
}
