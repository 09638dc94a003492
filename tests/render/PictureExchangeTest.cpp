/*
 * Checks the ways a picture travels between QImage, cv::Mat and the material of a mesh, along with
 * the edits made on the way: grey filters, an RGB byte buffer and the attributes that give an
 * image its size in millimetres. Most tests start from a small picture of computed colours, pass
 * it through one conversion and compare pixels, so that wrong channel order, row order or row
 * length shows up. No GL context is set up: the mesh tests read the picture held by the material.
 */
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/ImageAttributes.h>
#include <render/scene/PictureExchange.h>

#include <support/CaseName.h>

#include <QColor>
#include <QImage>

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each pixel a different colour, so a skew or a swap shows.
QImage numbered(int width, int height, QImage::Format format)
{
    // Painted in RGBA and converted afterwards, because setPixelColor does not work on indexed or
    // mono images. Pixel (1, 1) is (11, 22, 13) before conversion.
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, QColor(10 * x + 1, 20 * y + 2, 5 * (x + y) + 3));
    return picture.convertToFormat(format);
}

QColor matPixel(const cv::Mat &m, int x, int y)
{
    // at() takes the row first and does not convert, so the matrix must hold four 8-bit channels.
    const cv::Vec4b v = m.at<cv::Vec4b>(y, x);
    return QColor(v[0], v[1], v[2], v[3]);
}

// An image mesh whose texture is made at the first draw: the material shows
// the picture until then.
std::unique_ptr<Mesh> imageMesh(const QImage &shown)
{
    // The geometry stays null since the mesh is never drawn. Passing a null picture gives a basic
    // material without a texture.
    auto mesh = std::make_unique<Mesh>(std::string(), nullptr, MeshKind::Transparent);
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f));
    material->setPicture(shown);
    mesh->material = material;
    return mesh;
}

} // namespace

struct ToMatCase
{
    const char *label;
    QImage::Format format;
    int width;
};

class QImageToMat : public ::testing::TestWithParam<ToMatCase>
{
};

// Every format comes out as R, G, B, A rows top first; padded rows (odd
// widths in RGB888 and grey) must not skew the picture.
TEST_P(QImageToMat, GivesFourChannelsInRgbaOrderWithoutSkew)
{
    const ToMatCase &c = GetParam();
    const QImage picture = numbered(c.width, 3, c.format);
    const cv::Mat m = qImageToMat(picture);
    // Type and size are asserted first because matPixel would misread memory in a matrix of
    // another layout.
    ASSERT_EQ(matType(m), CV_8UC4);
    ASSERT_EQ(m.cols, c.width);
    ASSERT_EQ(m.rows, 3);
    // Taken from the converted picture, not from the original colours, so what grey, mono or a
    // palette loses does not count as an error.
    const QImage expected = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(matPixel(m, x, y), expected.pixelColor(x, y)) << x << ", " << y;
}

// QImage pads rows to four bytes: five RGB888 pixels take 15 bytes in a row of 16, three grey ones
// 3 in a row of 4. Nine mono pixels run over into a second byte.
INSTANTIATE_TEST_SUITE_P(
    Formats, QImageToMat,
    ::testing::Values(ToMatCase{"RGB888 odd width", QImage::Format_RGB888, 5},
                      ToMatCase{"RGBA8888", QImage::Format_RGBA8888, 4},
                      ToMatCase{"ARGB32", QImage::Format_ARGB32, 3},
                      ToMatCase{"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied, 3},
                      ToMatCase{"Grayscale8 odd width", QImage::Format_Grayscale8, 3},
                      ToMatCase{"Indexed8", QImage::Format_Indexed8, 3},
                      ToMatCase{"Mono", QImage::Format_Mono, 9},
                      ToMatCase{"RGB32", QImage::Format_RGB32, 2}),
    [](const ::testing::TestParamInfo<ToMatCase> &param) {
        // The labels contain spaces, which GoogleTest does not accept in test names, so they go
        // through the helper.
        return fenrik::test::caseName(param.param.label);
    });

TEST(PictureExchange, QImageToMatOwnsItsPixels)
{
    QImage picture = numbered(2, 2, QImage::Format_RGBA8888);
    const cv::Mat m = qImageToMat(picture);
    // If the matrix merely pointed at the image's memory, this fill would turn its pixels black.
    picture.fill(Qt::black);
    EXPECT_EQ(matPixel(m, 1, 1), QColor(11, 22, 13));
    EXPECT_TRUE(qImageToMat(QImage()).empty());
}

TEST(PictureExchange, RgbaRoundTripIsByteForByte)
{
    QImage picture = numbered(3, 2, QImage::Format_RGBA8888);
    // A fully transparent pixel that still has a colour: a detour through a premultiplied format
    // would reduce it to zeros.
    picture.setPixelColor(0, 0, QColor(1, 2, 3, 0));
    const QImage back = matToQImage(qImageToMat(picture));
    EXPECT_EQ(back.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(back, picture);
}

TEST(PictureExchange, MatToQImageByType)
{
    // Three one-byte columns do not fill a four-byte row. The middle pixel is never given a value
    // and so is not checked.
    cv::Mat grey(1, 3, CV_8UC1);
    grey.at<uchar>(0, 0) = 7;
    grey.at<uchar>(0, 2) = 200;
    const QImage g = matToQImage(grey);
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(g.pixelColor(2, 0), QColor(200, 200, 200));

    // Three channels are B, G, R.
    cv::Mat bgr(1, 1, CV_8UC3, cv::Scalar(10, 20, 30));
    const QImage c = matToQImage(bgr);
    EXPECT_EQ(c.format(), QImage::Format_RGB888);
    EXPECT_EQ(c.pixelColor(0, 0), QColor(30, 20, 10));

    // A view into a wider matrix is not continuous; it still reads its own pixels.
    cv::Mat wide(2, 4, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // Row 1, column 2 of the wide matrix is pixel (1, 1) of the part, which begins at column 1.
    // Rows of the part are 16 bytes apart though it uses just 8 of them.
    wide.at<cv::Vec4b>(1, 2) = cv::Vec4b(9, 8, 7, 6);
    const QImage part = matToQImage(wide(cv::Rect(1, 0, 2, 2)));
    ASSERT_EQ(part.size(), QSize(2, 2));
    EXPECT_EQ(part.pixelColor(1, 1), QColor(9, 8, 7, 6));

    // Matrices of 16-bit or float elements and empty ones give a null image instead of a converted
    // one.
    EXPECT_TRUE(matToQImage(cv::Mat(2, 2, CV_16UC1, cv::Scalar(1))).isNull());
    EXPECT_TRUE(matToQImage(cv::Mat(2, 2, CV_32FC1, cv::Scalar(1))).isNull());
    EXPECT_TRUE(matToQImage(cv::Mat()).isNull());
}

TEST(PictureExchange, MeshTextureIsThePictureShownTopRowFirst)
{
    const QImage picture = numbered(3, 2, QImage::Format_RGBA8888);
    auto mesh = imageMesh(picture);
    const QImage back = meshTextureToImage(mesh.get());
    EXPECT_EQ(back.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(back, picture);

    // The matrix holds the rows as the texture does: bottom first.
    cv::Mat texels;
    ASSERT_TRUE(mesh->textureToMat(texels));
    // Row 0 of the matrix is row 1 of the two-row picture; meshTextureToImage turns the rows back.
    EXPECT_EQ(matPixel(texels, 2, 0), picture.pixelColor(2, 1));
}

TEST(PictureExchange, NoPictureWithoutATexturedBasicMaterial)
{
    // Three ways to have no picture: no mesh, a mesh without a material, and a material of another
    // kind.
    EXPECT_TRUE(meshTextureToImage(nullptr).isNull());
    Mesh bare(std::string(), nullptr, MeshKind::Transparent);
    EXPECT_TRUE(meshTextureToImage(&bare).isNull());
    Mesh phong(std::string(), nullptr, MeshKind::Transparent);
    phong.material = new MeshPhongMaterial();
    EXPECT_TRUE(meshTextureToImage(&phong).isNull());
    auto untextured = imageMesh(QImage());
    // Filled beforehand so the test can tell that a failed call does not touch its output.
    cv::Mat kept(1, 1, CV_8UC1, cv::Scalar(42));
    EXPECT_FALSE(untextured->textureToMat(kept));
    EXPECT_EQ(kept.at<uchar>(0, 0), 42) << "left unchanged";
}

TEST(PictureExchange, GrayMatInPlaceTakesTheMeanOfThreeChannels)
{
    cv::Mat m(1, 2, CV_8UC3);
    m.at<cv::Vec3b>(0, 0) = cv::Vec3b(10, 20, 32); // 62 / 3 = 20
    // The sum, 764, does not fit in a byte and has to be added up in a wider type. A third of it
    // is 254.67, cut to 254.
    m.at<cv::Vec3b>(0, 1) = cv::Vec3b(255, 255, 254);
    grayMatInPlace(m);
    EXPECT_EQ(m.at<cv::Vec3b>(0, 0), cv::Vec3b(20, 20, 20));
    EXPECT_EQ(m.at<cv::Vec3b>(0, 1), cv::Vec3b(254, 254, 254));
    cv::Mat four(1, 1, CV_8UC4, cv::Scalar(10, 20, 30, 40));
    grayMatInPlace(four);
    EXPECT_EQ(four.at<cv::Vec4b>(0, 0), cv::Vec4b(10, 20, 30, 40)) << "not three channels";
}

TEST(RgbBuffer, ReadsAndWritesInsideOnly)
{
    RgbBuffer buffer;
    buffer.width = 2;
    buffer.height = 2;
    buffer.bytesPerLine = 8; // padded rows
    // make_unique clears the array, which the loop over untouched bytes below relies on.
    buffer.pixels = std::make_unique<unsigned char[]>(16);
    // Values outside 0..255 are clamped: 300 is stored as 255 and -5 as 0.
    buffer.setPixel(1, 1, 300, -5, 77);
    int r = 0;
    int g = 0;
    int b = 0;
    buffer.getPixel(1, 1, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(buffer.pixels[8 + 3], 255) << "row 1 starts at the row length";
    // Unchecked, (2, 0) would write bytes 6 to 8, across the padding and into row 1, while the
    // other two would land outside the array.
    buffer.setPixel(2, 0, 9, 9, 9);
    buffer.setPixel(0, 2, 9, 9, 9);
    buffer.setPixel(-1, 0, 9, 9, 9);
    for (int i = 0; i < 16; ++i) {
        // Pixel (1, 1) occupies bytes 11 to 13: 8 for the row and 3 for the column.
        if (i < 11 || i > 13) {
            EXPECT_EQ(buffer.pixels[i], 0) << i;
        }
    }
    // The variables still hold 255, 0 and 77, so a zero sum shows that a read outside the picture
    // sets them to zero.
    buffer.getPixel(2, 1, r, g, b);
    EXPECT_EQ(r + g + b, 0);
    buffer.getPixel(1, 2, r, g, b);
    EXPECT_EQ(r + g + b, 0);
    buffer.release();
    EXPECT_EQ(buffer.width, 0);
    EXPECT_EQ(buffer.height, 0);
    // Once released the size is zero, so even (0, 0) lies outside.
    buffer.getPixel(0, 0, r, g, b);
    EXPECT_EQ(r + g + b, 0);
}

TEST(ImageEditState, AttributesForMeshSizesThePictureInMillimetres)
{
    ImageEditState state;
    state.setAttributes(Image_Attr{5.0, 10.0, 1.5});
    auto mesh = imageMesh(numbered(300, 200, QImage::Format_RGBA8888));
    // Each axis uses its own resolution: 300 / 254 * 25.4 is 30 mm and 200 / 100 * 25.4 is 50.8
    // mm, of which the whole part is kept.
    const Image_Attr a = state.attributesForMesh(mesh.get(), 254.0f, 100.0f);
    EXPECT_EQ(a.widthMm, 30);
    EXPECT_EQ(a.heightMm, 50); // trunc(50.8)
    EXPECT_EQ(a.brightness, 5.0) << "the other fields are carried";
    EXPECT_EQ(state.dpiX, 254.0f);
    EXPECT_EQ(state.dpiY, 100.0f);
    EXPECT_EQ(state.sourceImage.size(), QSize(300, 200));
}

TEST(ImageEditState, AttributesForMeshIgnoresResolutionsThatSizeNothing)
{
    auto mesh = imageMesh(numbered(300, 200, QImage::Format_RGBA8888));
    // Zero, negative and NaN give no usable length, 1e-30 gives one far too large for an int, and
    // infinity gives zero.
    for (const float dpi : {0.0f, -96.0f, 1e-30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        // A new state for each value, so that nothing left by an earlier one can affect the
        // checks.
        ImageEditState state;
        const Image_Attr a = state.attributesForMesh(mesh.get(), dpi, 96.0f);
        EXPECT_EQ(a.widthMm, 0) << dpi;
        // The vertical 96 is valid, but one unusable axis rejects both sizes and leaves the state
        // as it was.
        EXPECT_EQ(a.heightMm, 0) << dpi;
        EXPECT_EQ(state.dpiX, 0.0f) << dpi;
        EXPECT_TRUE(state.sourceImage.isNull()) << dpi;
    }
    ImageEditState state;
    EXPECT_EQ(state.attributesForMesh(nullptr, 96.0f, 96.0f).widthMm, 0);
}

TEST(ImageEditState, ApplyToMeshUsesTheStatesPictureAndAttributes)
{
    ImageEditState state;
    auto mesh = imageMesh(QImage());
    state.applyToMesh(mesh.get());
    EXPECT_TRUE(dynamic_cast<MeshBasicMaterial &>(*mesh->material).picture().isNull())
        << "nothing without a source image";

    QImage colour(1, 1, QImage::Format_RGBA8888);
    colour.setPixelColor(0, 0, QColor(200, 100, 50));
    state.sourceImage = colour;
    state.setAttributes(Image_Attr{10.0, 0.0, 1.0});
    // Differs from the state's attributes, so the result shows which set was used: the state's
    // brightness of 10 is added to every channel before the grey.
    mesh->imageAdjustments = {1.0, 2.0, 3.0};
    state.applyToMesh(mesh.get());
    // (210, 110, 60) in grey is 134.2.
    EXPECT_EQ(dynamic_cast<MeshBasicMaterial &>(*mesh->material).picture().pixelColor(0, 0),
              QColor(134, 134, 134));
    EXPECT_EQ(mesh->imageAdjustments, (std::vector<double>{1.0, 2.0, 3.0}))
        << "the mesh keeps its own attributes";
}

TEST(ImageFilters, InPlaceFormsMeanAndLumaGrey)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    // ARGB32 is not premultiplied, so the colour under zero alpha is still there for the filter to
    // average.
    picture.setPixelColor(0, 0, QColor(10, 20, 32, 0));
    picture.setPixelColor(1, 0, QColor(200, 100, 50, 128));
    // The copy shares its pixels until it is written to, so the filter must leave picture
    // unchanged for the luma half below.
    QImage mean = picture;
    toGrayImageAverage(mean);
    EXPECT_EQ(mean.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(mean.pixelColor(0, 0), QColor(20, 20, 20, 0)) << "alpha survives transparency";
    // 350 / 3 is 116.67, cut to 116; alpha stays out of the mean.
    EXPECT_EQ(mean.pixelColor(1, 0), QColor(116, 116, 116, 128));
    QImage luma = picture;
    toGrayImage(luma);
    EXPECT_EQ(luma, greyCopy(picture));
}
