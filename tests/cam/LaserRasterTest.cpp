/*
 * Checks the raster steps of laser engraving on small pictures built in memory: dithering to black
 * and white, palette search, scaling to a pitch and inversion. The picture functions change the
 * image they are given, so a test that needs the state before the call keeps its own copy.
 * Dithered results are mostly read back through one helper that turns pixels into letters, and the
 * white count is built on it. The last test goes below the picture functions and runs the
 * diffusion on raw bytes with a job that stops it.
 */
#include <cam/LaserRaster.h>

#include <support/CaseName.h>

#include <platform/Job.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace cam;

QImage uniform(int width, int height, int grey, int alpha = 255)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    picture.fill(QColor(grey, grey, grey, alpha));
    return picture;
}

// Rows of the dithered picture, 'W' white and 'B' black; anything else is '?'.
std::vector<std::string> levels(const QImage &picture)
{
    std::vector<std::string> rows;
    for (int y = 0; y < picture.height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // rgb() reports alpha as 255, as qRgb does, so a pixel is judged by its colour alone,
            // even when transparent.
            row += c.rgb() == qRgb(255, 255, 255) ? 'W' : c.rgb() == qRgb(0, 0, 0) ? 'B' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

int whiteCount(const QImage &picture)
{
    int n = 0;
    for (const std::string &row : levels(picture))
        for (char c : row)
            n += c == 'W';
    return n;
}

} // namespace

// One uniform picture and the result it must give: a string per row from the top, each as long as
// the width.
struct DitherCase
{
    const char *label;
    int width;
    int height;
    int grey;
    std::vector<std::string> expected;
};

// Fixture of the table cases only, which run as Pixels/Dither; the plain tests named Dither below
// don't use it.
class Dither : public ::testing::TestWithParam<DitherCase>
{
};

TEST_P(Dither, SpreadsTheErrorOverTheNeighbours)
{
    const DitherCase &c = GetParam();
    QImage picture = uniform(c.width, c.height, c.grey);
    ditherImage(picture);
    EXPECT_EQ(picture.format(), QImage::Format_RGBA8888);
    // Two pixels of 100 show the weights: the first turns black and leaves an error of 100. Its
    // right neighbour gets 7/16, so 143 and white; the one below gets 5/16, so 131 and white.
    EXPECT_EQ(levels(picture), c.expected);
}

// 2 x 2 of 100: (0,0) black passes 43 right, 31 down, 6 down-right; (1,0) at
// 143 turns white and passes -112: -21 down-left, -35 down; (0,1) at 110 is
// black and passes 48 right, leaving (1,1) at 119: black.
INSTANTIATE_TEST_SUITE_P(
    Pixels, Dither,
    ::testing::Values(DitherCase{"light single pixel", 1, 1, 200, {"W"}},
                      DitherCase{"dark single pixel", 1, 1, 100, {"B"}},
                      DitherCase{"threshold 128 is white", 1, 1, 128, {"W"}},
                      DitherCase{"threshold 127 is black", 1, 1, 127, {"B"}},
                      DitherCase{"error passes right", 2, 1, 100, {"BW"}},
                      DitherCase{"error passes down", 1, 2, 100, {"B", "W"}},
                      DitherCase{"four neighbours", 2, 2, 100, {"BW", "BB"}}),
    [](const ::testing::TestParamInfo<DitherCase> &param) {
        // gtest accepts only letters, digits and underscores in a parameter name, while the labels
        // contain spaces.
        return fenrik::test::caseName(param.param.label);
    });

TEST(Dither, MidGreyGivesAboutHalfWhite)
{
    for (const int grey : {127, 128}) {
        // A width of 5 pads the RGB888 rows: the row length must be honoured.
        for (const int width : {16, 5}) {
            // At width 5 a row holds 15 bytes of colour and QImage aligns it to 16; at width 16
            // the 48 bytes need no padding, so only the narrow picture tells row length from width
            // times three.
            QImage picture = uniform(width, 16, grey);
            ditherImage(picture);
            const int total = width * 16;
            const int white = whiteCount(picture);
            // The bounds are whole numbers and strict: 102 and 153 of 256 pixels, 32 and 48 of 80.
            EXPECT_GT(white, total * 4 / 10) << grey << " " << width;
            EXPECT_LT(white, total * 6 / 10) << grey << " " << width;
            // The top left pixel receives no error from a neighbour, so the threshold alone
            // decides it.
            if (grey == 127) {
                EXPECT_EQ(levels(picture)[0][0], 'B');
            }
            for (const std::string &row : levels(picture))
                EXPECT_EQ(row.find('?'), std::string::npos) << grey << " " << width;
        }
    }
}

TEST(Dither, KeepsTheToneOfAGradient)
{
    // Error diffusion keeps the mean: each band of columns is as white as it was light.
    QImage picture(256, 64, QImage::Format_RGBA8888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            picture.setPixelColor(x, y, QColor(x, x, x));
    ditherImage(picture);
    for (int band = 0; band < 256; band += 32) {
        int white = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = band; x < band + 32; ++x)
                white += picture.pixelColor(x, y).red() == 255;
        // The mean grey of 32 columns starting at band is band + 15.5: 0.061 for the first band,
        // 0.939 for the last. The tolerance leaves room for error that crosses a band's edge.
        const double tone = (band + 15.5) / 255.0;
        EXPECT_NEAR(white / (32.0 * 64.0), tone, 0.05) << "columns from " << band;
    }
}

TEST(Dither, MatchesTheColourSumRuleForSinglePixels)
{
    // The nearest of black and white by squared distance: white from a sum of 383.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 3) {
                // A lone pixel has no neighbour to take error from, so the result shows the colour
                // rule alone.
                QImage picture(1, 1, QImage::Format_RGBA8888);
                picture.setPixelColor(0, 0, QColor(r, g, b));
                ditherImage(picture);
                // White is nearer when the sum exceeds 3 * 127.5 = 382.5. A whole sum can't equal
                // that, so there is no tie.
                const QRgb expected = r + g + b >= 383 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                ASSERT_EQ(picture.pixel(0, 0), expected) << r << " " << g << " " << b;
            }
}

TEST(Dither, KeepsAlphaAndChangesOnlyColour)
{
    QImage picture = uniform(3, 2, 200, 0);
    picture.setPixelColor(1, 1, QColor(20, 20, 20, 90));
    ditherImage(picture);
    // Comparing all four channels shows that the colour beneath a fully transparent pixel is
    // dithered too: 200 becomes 255.
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 255, 255, 0)) << "transparent stays so";
    // Only alpha is checked here, since the colour depends on the error arriving from the
    // neighbours.
    EXPECT_EQ(picture.pixelColor(1, 1).alpha(), 90);
}

TEST(Dither, ANullPicturePassesUnchanged)
{
    QImage picture;
    ditherImage(picture);
    EXPECT_TRUE(picture.isNull());
    // Pitch and size are valid, so the refusal comes from the null picture.
    EXPECT_FALSE(scaleImageToPitch(picture, 0.1f, 10.0f, 10.0f));
    EXPECT_TRUE(picture.isNull());
}

TEST(PaletteOctree, FindsTheNearestEntry)
{
    // Three bytes per entry, in the order black, white, red, blue; the count passed below is in
    // entries, not bytes.
    const unsigned char palette[] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
    const auto root = buildPaletteOctree(palette, 4);
    EXPECT_EQ(nearestPaletteIndex(*root, 255, 0, 0), 2) << "an exact leaf";
    EXPECT_EQ(nearestPaletteIndex(*root, 200, 30, 20), 2);
    EXPECT_EQ(nearestPaletteIndex(*root, 10, 20, 180), 3);
    EXPECT_EQ(nearestPaletteIndex(*root, 250, 240, 250), 1);
    EXPECT_EQ(nearestPaletteIndex(*root, 40, 40, 40), 0);
    // A later entry of the same colour replaces the earlier.
    const unsigned char twice[] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(nearestPaletteIndex(*buildPaletteOctree(twice, 2), 0, 0, 0), 1);
    // With a count of zero the tree holds no entry, and the search answers -1 instead of an index.
    EXPECT_EQ(nearestPaletteIndex(*buildPaletteOctree(palette, 0), 1, 2, 3), -1);
}

TEST(ScaleToPitch, RoundsTheRasterSize)
{
    QImage picture = uniform(7, 3, 90);
    // 10.04 / 0.1 = 100.4 rounds down to 100, and 5.06 / 0.1 = 50.6 rounds up to 51.
    ASSERT_TRUE(scaleImageToPitch(picture, 0.1f, 10.04f, 5.06f));
    EXPECT_EQ(picture.size(), QSize(100, 51));
    EXPECT_EQ(picture.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(picture.pixelColor(50, 25), QColor(90, 90, 90));
}

struct PitchCase
{
    const char *label;
    float pitch;
    float width;
    float height;
};

class ScaleToPitchRejects : public ::testing::TestWithParam<PitchCase>
{
};

// A pitch of zero or a tiny one would ask for a raster past any memory.
TEST_P(ScaleToPitchRejects, LeavesThePictureUnchanged)
{
    const PitchCase &c = GetParam();
    const QImage original = uniform(4, 3, 60);
    // QImage shares its pixels until one copy is written to, so original keeps the old content
    // whatever happens to picture.
    QImage picture = original;
    EXPECT_FALSE(scaleImageToPitch(picture, c.pitch, c.width, c.height));
    EXPECT_EQ(picture, original);
}

// Each row breaks one condition. NaN is false in every ordered comparison, so testing for pitch <=
// 0 would not catch it; 0.2 / 1.0 rounds to a width of zero pixels.
INSTANTIATE_TEST_SUITE_P(
    Values, ScaleToPitchRejects,
    ::testing::Values(PitchCase{"zero pitch", 0.0f, 10.0f, 10.0f},
                      PitchCase{"negative pitch", -0.1f, 10.0f, 10.0f},
                      PitchCase{"tiny pitch", 1e-6f, 10.0f, 10.0f},
                      PitchCase{"no number", std::numeric_limits<float>::quiet_NaN(), 10.0f,
                                10.0f},
                      PitchCase{"infinite width", 0.1f, std::numeric_limits<float>::infinity(),
                                10.0f},
                      PitchCase{"zero height", 0.1f, 10.0f, 0.0f},
                      PitchCase{"below one pixel", 1.0f, 0.2f, 10.0f},
                      // 8200 x 8200: one that memory could still hold, past the cap.
                      PitchCase{"past the largest raster", 0.1f, 820.0f, 820.0f}),
    [](const ::testing::TestParamInfo<PitchCase> &param) {
        return fenrik::test::caseName(param.param.label);
    });

TEST(Invert, TurnsColourToItsNegativeAndKeepsAlpha)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    // Full transparency would wipe out this colour in a premultiplied format; 255 - 20 = 235 must
    // still come out.
    picture.setPixelColor(0, 0, QColor(20, 20, 20, 0));
    picture.setPixelColor(1, 0, QColor(200, 116, 0, 128));
    QImage inverted = picture;
    invertImage(inverted);
    EXPECT_EQ(inverted.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(inverted.pixelColor(0, 0), QColor(235, 235, 235, 0)) << "alpha survives transparency";
    EXPECT_EQ(inverted.pixelColor(1, 0), QColor(55, 139, 255, 128));
    QImage none;
    invertImage(none);
    EXPECT_TRUE(none.isNull());
}

// Stop is read before each line of the diffusion: a job stopped after three lines ends it there,
// the lines below left as they were.
TEST(Dither, StopsBetweenLines)
{
    class StopAfterThreeLines : public JobContext
    {
    public:
        bool cancelled() const override { return lines >= 3; }
        void progress(double, const QString &) override { ++lines; }
        int lines = 0;
    } job;
    // The diffusion works on raw bytes, three per pixel, hence the conversion from the helper's
    // four-byte format.
    QImage picture = uniform(16, 10, 100).convertToFormat(QImage::Format_RGB888);
    EXPECT_THROW(floydSteinbergDither(picture.bits(), 16, 10, picture.bytesPerLine(), &job),
                 JobCancelled);
    EXPECT_EQ(job.lines, 3);
    // Line 3 took the error of line 2 only; line 4 and below are untouched.
    for (int y = 4; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(picture.pixelColor(x, y), QColor(100, 100, 100)) << x << "," << y;
}
