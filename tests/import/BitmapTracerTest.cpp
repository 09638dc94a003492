/*
 * Tests the bitmap tracer on small painted pictures whose shapes are known in advance. Most cases
 * paint dark pixels on white, run a BitmapTracer and compare the number of shapes and holes, and
 * their shoelace areas, with a formula or a count of pixels. Other cases look at the packed
 * bitmap, at the flat contour list and at cancelling. A tracer keeps its result until the next
 * trace, so shapes must be read after trace and before the tracer is used again.
 */
#include <import/trace/BitmapTracer.h>
#include <import/trace/TraceImport.h>

#include <platform/Job.h>

#include <support/CaseName.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

// Pixels whose centre lies between the radii turn black.
void paintRing(QImage &image, double cx, double cy, double inner, double outer)
{
    // Leaves all other pixels as they are, so several calls build up nested rings. An inner radius
    // of 0 paints a full disc.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d >= inner && d <= outer)
                image.setPixelColor(x, y, Qt::black);
        }
}

// Sums the cross products along the polygon and drops the sign, so the direction of an outline or
// hole does not matter. For (0, 0), (2, 0), (2, 2) the sum is 0 + 4 + 0, the area 2. An empty
// polygon gives 0.
double shoelaceArea(const QPolygonF &p)
{
    double twice = 0.0;
    for (int i = 0; i < p.size(); ++i) {
        // The modulo adds the edge from the last point to the first, so the polygon need not
        // repeat its start; if it does, that edge adds 0.
        const QPointF &a = p[i], &b = p[(i + 1) % p.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2.0;
}

} // namespace

struct RingCase
{
    int width;
    double alphaMax;
    // A fraction of the exact area, not a number of pixels.
    double areaTolerance;
};

class TracedRing : public ::testing::TestWithParam<RingCase>
{
};

// Widths on both sides of the bitmap's word boundaries. Without corner
// smoothing (alpha max 0) the outline follows the pixels, whose area is the
// ring's within 1 %; potrace's default smoothing rounds the small ring's
// edges inward by a little more.
TEST_P(TracedRing, GivesOneShapeWithOneHoleOfTheRingsArea)
{
    const RingCase c = GetParam();
    const int width = c.width;
    // At width 100 the radii are 45 and 25, so the ring's area is pi * (2025 - 625), about 4398,
    // and 1 % of it is 44 pixels.
    const double outer = width * 0.45, inner = width * 0.25;
    // The height differs from the width so that rows and columns cannot be mixed up unnoticed.
    QImage image = whiteImage(width, width + 3);
    paintRing(image, width / 2.0, (width + 3) / 2.0, inner, outer);

    BitmapTracer tracer;
    tracer.setAlphaMax(c.alphaMax);
    ASSERT_TRUE(tracer.trace(image));
    const QList<TracedShape> shapes = tracer.shapes();
    ASSERT_EQ(shapes.size(), 1);
    ASSERT_EQ(shapes.front().holes.size(), 1);
    const double area =
        shoelaceArea(shapes.front().outline) - shoelaceArea(shapes.front().holes.front());
    const double analytic = kPi * (outer * outer - inner * inner);
    EXPECT_NEAR(area, analytic, analytic * c.areaTolerance);
    for (const QPointF &p : shapes.front().outline) {
        EXPECT_GE(p.x(), 0.0);
        EXPECT_LE(p.x(), width);
    }
    // The outline is left open: its first point is not repeated at the end.
    EXPECT_NE(shapes.front().outline.front(), shapes.front().outline.back());
}

INSTANTIATE_TEST_SUITE_P(
    Widths, TracedRing,
    ::testing::Values(RingCase{33, 0.0, 0.01}, RingCase{64, 0.0, 0.01}, RingCase{65, 0.0, 0.01},
                      RingCase{100, 0.0, 0.01}, RingCase{33, 1.0, 0.03}, RingCase{64, 1.0, 0.01},
                      RingCase{65, 1.0, 0.03}, RingCase{100, 1.0, 0.01}),
    [](const ::testing::TestParamInfo<RingCase> &c) {
        // Alpha is cut to a whole number, which is enough for 0 and 1. Two fractional values such
        // as 1.0 and 1.3 at one width would give the same name, which GoogleTest refuses.
        return fenrik::test::caseName(std::to_string(c.param.width) + " px alpha " +
                                      std::to_string(static_cast<int>(c.param.alphaMax)));
    });

TEST(BitmapTracer, BitmapLinesAreWholeMachineWordsLeftmostPixelHighest)
{
    // 64 where unsigned long has 8 bytes, 32 on Windows; the expected values below are derived
    // from it.
    constexpr int bits = static_cast<int>(sizeof(unsigned long) * 8);
    for (const int width : {1, 33, bits, bits + 1, 100}) {
        QImage image = whiteImage(width, 2);
        // One dark pixel at the end of row 1 and one at the start of row 0. At width 1 both are in
        // column 0, hence the special case for pixel(width - 1, 0) below.
        image.setPixelColor(width - 1, 1, Qt::black);
        image.setPixelColor(0, 0, Qt::black);
        const TraceBitmap bitmap = toPotraceBitmap(image, 64);
        EXPECT_EQ(bitmap.wordsPerLine, (width + bits - 1) / bits) << width;
        ASSERT_EQ(bitmap.words.size(), static_cast<std::size_t>(bitmap.wordsPerLine) * 2);
        // Comparing the whole word also shows that the remaining bits, white pixels and padding
        // alike, are 0.
        EXPECT_EQ(bitmap.words[0], 1ul << (bits - 1)) << width;
        EXPECT_TRUE(bitmap.pixel(width - 1, 1));
        EXPECT_EQ(bitmap.pixel(width - 1, 0), width == 1);
        const unsigned long last = bitmap.words[bitmap.words.size() - 1];
        // With 64 bits and width 33 the last pixel is bit 63 - 32 = 31 of the row's only word. At
        // width 65 it is the top bit of the second word.
        EXPECT_EQ(last, 1ul << (bits - 1 - (width - 1) % bits)) << width;
    }
}

// 64 + 64 + 65 = 193, a third of which is 64.33 and truncates to 64, still dark at threshold 64. A
// mean of 65 is already white.
TEST(BitmapTracer, ThresholdIsOnTheTruncatedMeanInclusive)
{
    QImage image = whiteImage(3, 1);
    image.setPixelColor(0, 0, QColor(64, 64, 65)); // mean 64
    image.setPixelColor(1, 0, QColor(65, 65, 65));
    image.setPixelColor(2, 0, QColor(0, 0, 192)); // mean 64
    const TraceBitmap bitmap = toPotraceBitmap(image, 64);
    EXPECT_TRUE(bitmap.pixel(0, 0));
    EXPECT_FALSE(bitmap.pixel(1, 0));
    EXPECT_TRUE(bitmap.pixel(2, 0));
}

TEST(BitmapTracer, WhiteImageTracesToNothing)
{
    BitmapTracer tracer;
    EXPECT_TRUE(tracer.trace(whiteImage(40, 30)));
    EXPECT_TRUE(tracer.shapes().isEmpty());
    // A null image is not an error either: trace returns true and there are no shapes.
    EXPECT_TRUE(tracer.trace(QImage()));
    EXPECT_TRUE(tracer.shapes().isEmpty());
}

TEST(BitmapTracer, DotInsideTheHoleIsAShapeOfItsOwn)
{
    QImage image = whiteImage(80, 80);
    paintRing(image, 40, 40, 20, 35);
    // The dot of radius 6 lies free in the hole of radius 20. It must be listed after the ring and
    // must not count as part of it or as a second hole.
    paintRing(image, 40, 40, 0, 6);
    BitmapTracer tracer;
    ASSERT_TRUE(tracer.trace(image));
    const QList<TracedShape> shapes = tracer.shapes();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes[0].holes.size(), 1);
    EXPECT_TRUE(shapes[1].holes.isEmpty());
    // The dot covers only about 113 pixels, so single pixels on its rim weigh more and the
    // tolerance is 10 %.
    EXPECT_NEAR(shoelaceArea(shapes[1].outline), kPi * 36, kPi * 36 * 0.1);
}

TEST(BitmapTracer, SinglePixelSpeckIsDropped)
{
    QImage image = whiteImage(20, 20);
    image.setPixelColor(10, 10, Qt::black);
    BitmapTracer tracer;
    ASSERT_TRUE(tracer.trace(image));
    // Dropping the speck is no failure: trace succeeds with an empty list.
    EXPECT_TRUE(tracer.shapes().isEmpty());
}

TEST(BitmapTracer, SquareOfCornersHasTwoPointsPerSegment)
{
    QImage image = whiteImage(30, 30);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            image.setPixelColor(x, y, Qt::black);
    BitmapTracer tracer;
    ASSERT_TRUE(tracer.trace(image));
    ASSERT_EQ(tracer.shapes().size(), 1);
    const QPolygonF outline = tracer.shapes().front().outline;
    // Four corner segments, each its corner and its end (the edge midpoint).
    EXPECT_EQ(outline.size(), 8);
    // The midpoints lie on the square's sides and do not change its area, so the 10 x 10 pixels
    // come out exactly.
    EXPECT_DOUBLE_EQ(shoelaceArea(outline), 100.0);
    for (const QPointF &p : outline) {
        EXPECT_GE(p.x(), 10.0);
        EXPECT_LE(p.x(), 20.0);
        EXPECT_GE(p.y(), 10.0);
        EXPECT_LE(p.y(), 20.0);
    }
}

TEST(BitmapTracer, ContoursListOutlineThenItsHoles)
{
    QImage grey(60, 60, QImage::Format_Grayscale8);
    grey.fill(255);
    QImage rgb = grey.convertToFormat(QImage::Format_RGB888);
    paintRing(rgb, 30, 30, 10, 25);
    const QImage input = rgb.convertToFormat(QImage::Format_Grayscale8);
    // The picture holds only 0 and 255, so the fractional threshold does not decide any pixel
    // here.
    const QList<QPolygonF> contours = traceImageContours(input, 128.9f, 1.0f, 0.2f);
    ASSERT_EQ(contours.size(), 2);
    // The list is flat and does not say which contour is a hole; the order alone tells, with the
    // outline first.
    EXPECT_GT(shoelaceArea(contours[0]), shoelaceArea(contours[1]));
    EXPECT_NEAR(shoelaceArea(contours[1]), kPi * 100, kPi * 100 * 0.05);
}

namespace {

// Cancels at the first report of work in progress, as a user pressing Cancel would.
class CancelOnProgress : public JobContext
{
public:
    bool cancelled() const override { return cancel; }
    void progress(double fraction, const QString &) override
    {
        ++reports;
        // Reports of the bare start and of the end do not count, so the cancel is asked for only
        // if the work in between reports progress.
        if (fraction > 0.0 && fraction < 0.95)
            cancel = true;
    }

    // Once set it stays set, so each later question is answered with yes.
    bool cancel = false;
    int reports = 0;
};

} // namespace

// Tracing ran to the end before a cancel was seen, minutes on a large picture.
TEST(BitmapTracer, CancelStopsTheTracingItself)
{
    // A chequerboard of 3 x 3 squares: 100 by 100 fields, half of them dark, which gives the
    // tracer enough boundary for progress to be reported midway.
    QImage image = whiteImage(300, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x / 3 + y / 3) % 2 == 0)
                image.setPixelColor(x, y, Qt::black);
    CancelOnProgress context;
    EXPECT_THROW(traceOutlines(image, 64, 1.0f, 0.2f, context), JobCancelled);
    EXPECT_GE(context.reports, 1);

    BitmapTracer tracer;
    ASSERT_TRUE(tracer.trace(whiteImage(10, 10)));
    // Here the callback itself throws, at its second call, and the exception must reach the caller
    // through trace. Were it called only once, nothing would be thrown and the test would fail.
    int calls = 0;
    EXPECT_THROW(tracer.trace(image,
                              [&calls](double) {
                                  if (++calls == 2)
                                      throw JobCancelled();
                              }),
                 JobCancelled);
    // A trace broken off midway must not leave the shapes found so far.
    EXPECT_TRUE(tracer.shapes().isEmpty());
}

// Pictures whose boundaries are long straight or diagonal runs: each run is cut into
// pieces of bounded length, which must leave the shapes as they are.
TEST(BitmapTracer, LongRunsKeepTheirShape)
{
    struct Case
    {
        const char *name;
        // Says whether a pixel is dark. The lambdas below capture nothing, which lets them convert
        // to a plain function pointer.
        bool (*set)(int x, int y);
        int shapes;
        int holes;
    };
    const Case cases[] = {
        {"wide bar", [](int x, int y) { return x >= 2 && x < 598 && y >= 10 && y < 30; }, 1, 0},
        {"frame",
         [](int x, int y) {
             return x >= 2 && x < 598 && y >= 2 && y < 38 &&
                    !(x >= 6 && x < 594 && y >= 6 && y < 34);
         },
         1, 1},
        {"diagonal band", [](int x, int y) { return y < 40 && x - y >= 100 && x - y < 110; }, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        QImage image = whiteImage(600, 40);
        // The count of dark pixels is the area expected: 596 * 20 = 11920 for the bar, 596 * 36 -
        // 588 * 28 = 4992 for the frame and 10 in each of 40 rows, 400, for the diagonal band.
        int pixels = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 600; ++x)
                if (c.set(x, y)) {
                    image.setPixelColor(x, y, Qt::black);
                    ++pixels;
                }
        for (const double alpha : {0.0, 1.0}) {
            BitmapTracer tracer;
            tracer.setAlphaMax(alpha);
            ASSERT_TRUE(tracer.trace(image));
            const QList<TracedShape> shapes = tracer.shapes();
            ASSERT_EQ(shapes.size(), c.shapes);
            // shapes[0] exists because each case has one shape and the assertion before this has
            // checked it.
            ASSERT_EQ(shapes[0].holes.size(), c.holes);
            double area = shoelaceArea(shapes[0].outline);
            for (const QPolygonF &hole : shapes[0].holes)
                area -= shoelaceArea(hole);
            EXPECT_NEAR(area, pixels, pixels * 0.01) << alpha;
            for (const QPointF &p : shapes[0].outline) {
                EXPECT_GE(p.x(), -0.5);
                EXPECT_LE(p.x(), 600.5);
            }
        }
    }
}

// Dark pixels touching only at corners: a thin diagonal line stays one shape, and shapes
// nested in holes in holes each keep their own hole.
TEST(BitmapTracer, DiagonalLinesJoinAndNestedRingsKeepTheirHoles)
{
    QImage line = whiteImage(40, 40);
    // 30 pixels, each touching the next at a corner only. Were they taken apart there, each would
    // be a speck of one pixel.
    for (int k = 5; k < 35; ++k)
        line.setPixelColor(k, k, Qt::black);
    BitmapTracer tracer;
    ASSERT_TRUE(tracer.trace(line));
    ASSERT_EQ(tracer.shapes().size(), 1);
    EXPECT_TRUE(tracer.shapes()[0].holes.isEmpty());

    QImage rings = whiteImage(120, 120);
    paintRing(rings, 60, 60, 50, 58);
    paintRing(rings, 60, 60, 30, 40);
    paintRing(rings, 60, 60, 10, 20);
    // The same tracer is used again; a count of 3 also shows that the line's shape has been
    // replaced and not added to.
    ASSERT_TRUE(tracer.trace(rings));
    const QList<TracedShape> shapes = tracer.shapes();
    ASSERT_EQ(shapes.size(), 3);
    // Listed from the outside in, the order in which the shapes are expected. An outline's area is
    // that of the full disc with its hole included, so each is compared with pi * r * r of its own
    // radius.
    const double outer[] = {58, 40, 20};
    const double inner[] = {50, 30, 10};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(shapes[k].holes.size(), 1) << k;
        EXPECT_NEAR(shoelaceArea(shapes[k].outline), kPi * outer[k] * outer[k],
                    kPi * outer[k] * outer[k] * 0.03)
            << k;
        EXPECT_NEAR(shoelaceArea(shapes[k].holes[0]), kPi * inner[k] * inner[k],
                    kPi * inner[k] * inner[k] * 0.05)
            << k;
    }
}
