/*
 * Checks the band mask, the settings, cancelling and, above all, where the traced outlines lie. A
 * picture goes through traceOf to traceBandLines, which gives chains of segment ends in
 * millimetres, and expectOutlinesOnTheBandsEdges takes those back to pixels with toPixels. There
 * they are compared in both directions with the edge pixels bandBoundary finds in the mask of the
 * same picture. That comparison rests on bandMask, whose bounds have a test of their own, and
 * holds only if the cut-off and threshold passed to it are those the trace was made with.
 */
#include <import/trace/BandTrace.h>

#include <platform/Job.h>

#include <support/CaseName.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A segment end back in picture pixels (x along the columns, y down the rows).
QPointF toPixels(const glm::vec3 &p, int columns, int rows)
{
    // Undoes the tracer's scale of 0.1 mm per pixel about the picture's centre, with y turned
    // over. In a 4 x 4 picture the point (-0.2, 0.2) gives (-2 + 2, 2 - 2) = (0, 0), the top left
    // corner.
    return QPointF(p.x / 0.1 + columns * 0.5, rows * 0.5 - p.y / 0.1);
}

// The size of the 4-connected area of equal mask value around every pixel: where pixels touch
// at a corner only, the tracer may take them either way.
std::vector<int> areaSizes(const QImage &mask)
{
    // Flood fill from each pixel that has no label yet. Pixels are numbered row by row, so i % w
    // is the column and i / w the row; a label of -1 means not visited, and other labels index
    // sizes.
    const int w = mask.width(), h = mask.height();
    std::vector<int> label(std::size_t(w) * h, -1), sizes;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (label[std::size_t(start)] >= 0)
            continue;
        const uchar value = mask.constScanLine(start / w)[start % w];
        const int id = int(sizes.size());
        sizes.push_back(0);
        label[std::size_t(start)] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++sizes.back();
            const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto &step : steps) {
                const int x = i % w + step[0], y = i / w + step[1];
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const int j = y * w + x;
                if (label[std::size_t(j)] < 0 && mask.constScanLine(y)[x] == value) {
                    // The label is set when the pixel is pushed, not when it is popped; otherwise
                    // two neighbours could both push it and it would be counted twice.
                    label[std::size_t(j)] = id;
                    stack.push_back(j);
                }
            }
        }
    }
    // The sizes are final only once the whole fill is done, so they are spread over the pixels in
    // a second pass.
    std::vector<int> size(label.size());
    for (std::size_t i = 0; i < label.size(); ++i)
        size[i] = sizes[std::size_t(label[i])];
    return size;
}

// Pixels of the band that touch a pixel outside it (or the picture's border) side by side.
// Specks and pinholes of up to minArea pixels, which the tracer drops, are left out.
std::vector<QPoint> bandBoundary(const QImage &mask, int minArea)
{
    // An area holds at least one pixel, so minArea 0 leaves nothing out. With minArea 2, an area
    // of two pixels is ignored and one of three is kept, for dark specks and white pinholes alike.
    const std::vector<int> area = areaSizes(mask);
    // Does no range check, so coordinates must have passed inside first.
    const auto areaAt = [&](int x, int y) { return area[std::size_t(y) * mask.width() + x]; };
    const auto inside = [&mask](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height();
    };
    // A mask value of 0 marks the band. The test of inside comes first because the scan line must
    // not be read beyond the picture.
    const auto inBand = [&](int x, int y) { return inside(x, y) && mask.constScanLine(y)[x] == 0; };
    std::vector<QPoint> boundary;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            if (!inBand(x, y) || areaAt(x, y) <= minArea)
                continue;
            // Only the four side neighbours count, in step with the 4-connected areas. A neighbour
            // beyond the border makes the pixel a boundary pixel at once, and the || then keeps
            // areaAt from being called for it.
            const QPoint sides[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            if (std::any_of(std::begin(sides), std::end(sides), [&](const QPoint &q) {
                    return !inside(q.x(), q.y()) ||
                           (!inBand(q.x(), q.y()) && areaAt(q.x(), q.y()) > minArea);
                }))
                boundary.emplace_back(x, y);
        }
    return boundary;
}

// Distance from a point to the unit square the pixel covers, 0 inside it or on its edge. For pixel
// (3, 4) and point (5, 4.5), dx = max(-2, 0, 1) = 1 and dy = 0, so the distance is 1.
double distanceToSquare(const QPointF &p, const QPoint &pixel)
{
    const double dx = std::max({pixel.x() - p.x(), 0.0, p.x() - (pixel.x() + 1)});
    const double dy = std::max({pixel.y() - p.y(), 0.0, p.y() - (pixel.y() + 1)});
    return std::hypot(dx, dy);
}

// Projects p onto the line through a and b and clamps the foot to the segment. For p = (5, 1), a =
// (0, 0), b = (4, 0), t = 20 / 16 is clamped to 1, and the distance is that to b, about 1.41.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // A segment of length zero would divide by zero; t = 0 makes it the distance to the point a.
    const double t =
        length2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// Checks the traced segments against the band: every end lies within a pixel of a boundary
// pixel, and every boundary pixel between areas larger than minArea pixels has a segment
// within 2 pixels of its centre (the tracer's fewest-segments polygon may cut across a notch
// one pixel wide). Cells of 8 pixels keep both searches local.
void expectOutlinesOnTheBandsEdges(const QImage &picture, const BandTraceLines &lines, int cutOff,
                                   int threshold, int minArea)
{
    // The two lists differ on purpose. Segment ends may lie on the edge of any area, however
    // small, while only the edges of areas above minArea are required to have an outline.
    const QImage mask = bandMask(picture, cutOff, threshold);
    const std::vector<QPoint> ends = bandBoundary(mask, 0);
    const std::vector<QPoint> boundary = bandBoundary(mask, minArea);
    const int cell = 8;
    // The extra cell takes coordinates on the right and bottom border: at a width of 120 an end at
    // x = 120 falls into cell 15, the last of 16.
    const int cellsX = picture.width() / cell + 1, cellsY = picture.height() / cell + 1;
    std::vector<std::vector<QPoint>> boundaryCells(std::size_t(cellsX) * cellsY);
    for (const QPoint &p : ends)
        boundaryCells[std::size_t(p.y() / cell) * cellsX + p.x() / cell].push_back(p);
    struct Segment
    {
        QPointF a, b;
    };
    std::vector<std::vector<Segment>> segmentCells(boundaryCells.size());
    int far = 0;
    std::size_t endCount = 0;
    for (const std::vector<glm::vec3> &chain : lines.chains) {
        // Two entries make one segment, so an odd count would let the loop read past the end. A
        // failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(chain.size() % 2, 0u);
        for (std::size_t k = 0; k < chain.size(); k += 2) {
            const Segment s{toPixels(chain[k], picture.width(), picture.height()),
                            toPixels(chain[k + 1], picture.width(), picture.height())};
            for (const QPointF &end : {s.a, s.b}) {
                ++endCount;
                // Stays at the maximum when the nine cells hold no boundary pixel, and the end is
                // then counted as far.
                double nearest = std::numeric_limits<double>::max();
                const int cx = std::clamp(int(end.x()) / cell, 0, cellsX - 1);
                const int cy = std::clamp(int(end.y()) / cell, 0, cellsY - 1);
                // One cell to each side is enough, as a cell is 8 pixels wide and only distances
                // up to 1 pixel matter.
                for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, cellsY - 1); ++y)
                    for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, cellsX - 1); ++x)
                        for (const QPoint &p : boundaryCells[std::size_t(y) * cellsX + x])
                            nearest = std::min(nearest, distanceToSquare(end, p));
                far += nearest > 1.0;
            }
            // The segment is filed under each cell its bounding box touches once grown by 2
            // pixels, the distance allowed below. A boundary pixel then needs to look in its own
            // cell only. A long slanting segment also lands in cells it does not cross, which
            // costs time but changes no result.
            const int x0 = std::clamp(int(std::min(s.a.x(), s.b.x()) - 2) / cell, 0, cellsX - 1);
            const int x1 = std::clamp(int(std::max(s.a.x(), s.b.x()) + 2) / cell, 0, cellsX - 1);
            const int y0 = std::clamp(int(std::min(s.a.y(), s.b.y()) - 2) / cell, 0, cellsY - 1);
            const int y1 = std::clamp(int(std::max(s.a.y(), s.b.y()) + 2) / cell, 0, cellsY - 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    segmentCells[std::size_t(y) * cellsX + x].push_back(s);
        }
    }
    // Both counts are reported once at the end, so that a bad trace gives one message and not
    // thousands.
    EXPECT_EQ(far, 0) << "of " << endCount << " segment ends lie off the band's edges";
    std::size_t reached = 0;
    for (const QPoint &p : boundary) {
        const QPointF centre(p.x() + 0.5, p.y() + 0.5);
        const auto &near = segmentCells[std::size_t(p.y() / cell) * cellsX + p.x() / cell];
        reached += std::any_of(near.begin(), near.end(), [&](const Segment &s) {
            return distanceToSegment(centre, s.a, s.b) <= 2.0;
        });
    }
    EXPECT_EQ(reached, boundary.size())
        << reached << " of " << boundary.size() << " boundary pixels have an outline nearby";
}

// Line art drawn without antialiasing, so every edge is a pixel edge and no speck is left.
QImage lineArt(int width, int height, const std::function<void(QPainter &)> &draw)
{
    QImage picture(width, height, QImage::Format_RGB888);
    // A new QImage has uninitialised pixels, so the background must be filled before anything is
    // drawn.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The default pen would add a black rim to each shape, and black lies in a band that starts at
    // 0 whatever the brush colour.
    painter.setPen(Qt::NoPen);
    draw(painter);
    return picture;
}

// Traces on a context of its own, with the last setting fixed at 0. The casts are needed because
// brace initialisation refuses to narrow an int variable to double.
BandTraceLines traceOf(const QImage &picture, int cutOff, int threshold, double smoothness = 1.0)
{
    InlineJobContext context;
    return traceBandLines(picture, {double(cutOff), double(threshold), smoothness, 0.0}, context);
}

// A context whose cancel is asked once the work has reported progress `after` times.
class CancelAfter : public JobContext
{
public:
    // With 0 the context is cancelled from the first question on; with 1 it turns cancelled after
    // the first report. A very large number makes it a plain counter of reports.
    explicit CancelAfter(int reports) : after(reports) {}
    bool cancelled() const override { return seen >= after; }
    void progress(double, const QString & = QString()) override { ++seen; }

    int after;
    // Counted by progress and read by cancelled; public so that a test can check whether any work
    // was reported.
    int seen = 0;
};

} // namespace

TEST(BandMask, BandBoundsAreInclusive)
{
    struct Case
    {
        QColor colour;
        int cutOff, threshold;
        bool inBand;
    };
    // The cases sit on the bounds and one step beyond them: 99 and 151 are out of 100..150, while
    // 100 and 150 are in. Red in 76..76 but not in 77..255 pins its luma to exactly 76.
    const Case cases[] = {
        {QColor(100, 100, 100), 100, 150, true},
        {QColor(150, 150, 150), 100, 150, true},
        {QColor(99, 99, 99), 100, 150, false},
        {QColor(151, 151, 151), 100, 150, false},
        {QColor(0, 0, 0), 0, 0, true},
        {QColor(255, 255, 255), 0, 255, true},
        // Cut-off above the threshold: an empty band.
        {QColor(120, 120, 120), 150, 100, false},
        // Luma of pure red: trunc(0.299 * 255) = 76.
        {QColor(255, 0, 0), 76, 76, true},
        {QColor(255, 0, 0), 77, 255, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString() + " in " + std::to_string(c.cutOff) + ".." +
                     std::to_string(c.threshold));
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(c.colour);
        const QImage mask = bandMask(picture, c.cutOff, c.threshold);
        ASSERT_EQ(mask.size(), picture.size());
        // The last pixel of the last row is read, which a mask filled only in part would not have
        // set.
        EXPECT_EQ(mask.pixelColor(2, 1), c.inBand ? QColor(0, 0, 0) : QColor(255, 255, 255));
    }
}

// One picture with the band to trace it in. draw paints on the white canvas lineArt prepares, so
// whatever it leaves bare has the value 255.
struct LineArtCase
{
    std::string name;
    int cutOff;
    int threshold;
    std::function<void(QPainter &)> draw;
    int outlines; // traced outlines and holes
};

// GoogleTest finds this by the argument's type and uses it in failure messages; without it the
// case would be printed as raw bytes. It must stay in the namespace of LineArtCase to be found.
void PrintTo(const LineArtCase &c, std::ostream *os)
{
    *os << c.name;
}

class TracedLineArt : public ::testing::TestWithParam<LineArtCase>
{
};

TEST_P(TracedLineArt, OutlinesLieOnTheBandsEdges)
{
    const LineArtCase &c = GetParam();
    const QImage picture = lineArt(120, 90, c.draw);
    const BandTraceLines lines = traceOf(picture, c.cutOff, c.threshold);
    // The count is checked apart from the edges because a missing or doubled outline is easier to
    // read from it than from a list of distances.
    EXPECT_EQ(int(lines.chains.size()), c.outlines);
    // The area limit is 0 as the drawings hold no specks, so each boundary pixel needs an outline.
    expectOutlinesOnTheBandsEdges(picture, lines, c.cutOff, c.threshold, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BandTrace, TracedLineArt,
    ::testing::Values(LineArtCase{"DarkDisc", 0, 100,
                                  [](QPainter &p) {
                                      p.setBrush(QColor(40, 40, 40));
                                      p.drawEllipse(QPoint(60, 45), 30, 25);
                                  },
                                  1},
                      LineArtCase{"RingHasAHole", 0, 100,
                                  [](QPainter &p) {
                                      p.setBrush(QColor(40, 40, 40));
                                      p.drawEllipse(QPoint(60, 45), 35, 35);
                                      // The white disc is painted over the dark one, so what
                                      // remains is a ring from radius 15 to 35: one outline and
                                      // one hole.
                                      p.setBrush(Qt::white);
                                      p.drawEllipse(QPoint(60, 45), 15, 15);
                                  },
                                  2},
                      // Only the middle grey of three bars lies in the band.
                      LineArtCase{"MiddleGreyOfThreeBars", 100, 160,
                                  [](QPainter &p) {
                                      // 50 lies below the cut-off of 100 and 200 above the
                                      // threshold of 160; only 130 is between them.
                                      p.setBrush(QColor(50, 50, 50));
                                      p.drawRect(10, 10, 25, 70);
                                      p.setBrush(QColor(130, 130, 130));
                                      p.drawRect(45, 10, 25, 70);
                                      p.setBrush(QColor(200, 200, 200));
                                      p.drawRect(80, 10, 25, 70);
                                  },
                                  1},
                      // The band reaches white: the background is traced, the disc is its hole, and
                      // the picture's border closes the outline.
                      LineArtCase{"BandUpToWhite", 200, 255,
                                  [](QPainter &p) {
                                      p.setBrush(QColor(40, 40, 40));
                                      p.drawEllipse(QPoint(60, 45), 20, 20);
                                  },
                                  2},
                      LineArtCase{"EmptyBand", 150, 100,
                                  [](QPainter &p) {
                                      // The grey lies between the two numbers, but no value is
                                      // both at least 150 and at most 100. With no band there are
                                      // no edges to compare, so the count of 0 is what this case
                                      // tests.
                                      p.setBrush(QColor(120, 120, 120));
                                      p.drawRect(10, 10, 50, 50);
                                  },
                                  0}),
    [](const ::testing::TestParamInfo<LineArtCase> &c) {
        // GoogleTest allows only letters, digits and underscores in these names, and they must
        // differ within the suite.
        return fenrik::test::caseName(c.param.name);
    });

TEST(BandTrace, PhotoOutlinesLieOnTheBandsEdges)
{
    const QString path = QStringLiteral("/usr/share/opencascade/data/images/nut.bmp");
    // A missing file skips the test, while a file that is there but cannot be loaded fails it
    // below.
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "occt-misc's pictures are not installed";
    QImage photo(path);
    ASSERT_FALSE(photo.isNull());
    // Both bands start at 0, so the second contains the first and the edges move to other parts of
    // the photo.
    for (const int threshold : {80, 140}) {
        SCOPED_TRACE(threshold);
        const BandTraceLines lines = traceOf(photo, 0, threshold);
        EXPECT_FALSE(lines.empty());
        // Specks and pinholes of one or two pixels, of which a photo has many, are dropped.
        expectOutlinesOnTheBandsEdges(photo, lines, 0, threshold, 2);
    }
}

TEST(BandTrace, OutlineSitsWhereTheRectangleShowsTheBand)
{
    // Odd sizes: the picture's centre falls inside a pixel.
    QImage picture(101, 51, QImage::Format_RGB888);
    picture.fill(Qt::white);
    // Columns 10..29, rows 5..14 counted from the top.
    QPainter(&picture).fillRect(10, 5, 20, 10, Qt::black);
    // Smoothness 0 keeps the corners sharp, so the extremes of the outline are the rectangle's own
    // corners.
    const BandTraceLines lines = traceOf(picture, 0, 100, 0.0);
    ASSERT_EQ(lines.chains.size(), 1u);
    // The bounds start the wrong way round, so the first point sets both.
    glm::vec3 low(1e9f), high(-1e9f);
    for (const glm::vec3 &p : lines.chains.front()) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // 0.1 mm per pixel about the centre (50.5, 25.5), y up.
    EXPECT_NEAR(low.x, (10 - 50.5) * 0.1, 1e-4);
    // The right edge is the far side of column 29, hence 30: (30 - 50.5) * 0.1 = -2.05. In the
    // same way the bottom edge is 15, giving 1.05, and y up makes the top the higher value.
    EXPECT_NEAR(high.x, (30 - 50.5) * 0.1, 1e-4);
    EXPECT_NEAR(high.y, (25.5 - 5) * 0.1, 1e-4);
    EXPECT_NEAR(low.y, (25.5 - 15) * 0.1, 1e-4);
    EXPECT_EQ(low.z, 0.0f);
    EXPECT_EQ(high.z, 0.0f);
}

// An outline of n points must give n segments, the last one leading back to the start, so 2n ends.
// A single point gives none, and a polygon that already repeats its first point must not gain a
// segment of length zero.
TEST(BandTrace, OutlineSegmentsCloseTheOutline)
{
    struct Case
    {
        std::string name;
        QPolygonF outline;
        std::vector<QPointF> ends; // in pixels
    };
    const Case cases[] = {
        {"OnePoint", QPolygonF(QVector<QPointF>{QPointF(1, 1)}), {}},
        {"TwoPointsThereAndBack",
         QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(2, 0)}),
         {QPointF(0, 0), QPointF(2, 0), QPointF(2, 0), QPointF(0, 0)}},
        {"Triangle",
         QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(2, 0), QPointF(2, 2)}),
         {QPointF(0, 0), QPointF(2, 0), QPointF(2, 0), QPointF(2, 2), QPointF(2, 2),
          QPointF(0, 0)}},
        {"AlreadyClosed",
         QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(2, 0), QPointF(2, 2), QPointF(0, 0)}),
         {QPointF(0, 0), QPointF(2, 0), QPointF(2, 0), QPointF(2, 2), QPointF(2, 2),
          QPointF(0, 0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::vec3> out;
        appendOutlineSegments(out, c.outline, 4, 4, 0.5f);
        ASSERT_EQ(out.size(), c.ends.size());
        for (std::size_t k = 0; k < out.size(); ++k) {
            const QPointF p = toPixels(out[k], 4, 4);
            // The points are stored as floats in tenths of a millimetre per pixel, so the way back
            // to pixels is not exact. The height is passed straight through and can be compared
            // exactly.
            EXPECT_NEAR(p.x(), c.ends[k].x(), 1e-5);
            EXPECT_NEAR(p.y(), c.ends[k].y(), 1e-5);
            EXPECT_EQ(out[k].z, 0.5f);
        }
    }
}

TEST(BandTrace, SettingsOutOfRangeAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row has one value out of range and the others valid, so a row fails if that one check
    // is missing. NaN needs rows of its own because it compares false with both bounds. A cut-off
    // above the threshold is not refused as such: that is merely an empty band.
    const BandTraceSettings refused[] = {
        {-1, 128, 1, 0},   {0, 256, 1, 0},    {256, 255, 1, 0}, {nan, 128, 1, 0}, {0, inf, 1, 0},
        {0, 128, -0.1, 0}, {0, 128, 1.34, 0}, {0, 128, nan, 0}, {0, 128, 1, -1},  {0, 128, 1, inf},
    };
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::black);
    for (const BandTraceSettings &s : refused) {
        SCOPED_TRACE(std::to_string(s.cutOff) + " " + std::to_string(s.threshold) + " " +
                     std::to_string(s.smoothness) + " " + std::to_string(s.optimize));
        InlineJobContext context;
        EXPECT_THROW(traceBandLines(picture, s, context), std::invalid_argument);
    }
    // The limits themselves are accepted, including a smoothness of 4/3, just under the 1.34
    // refused above.
    for (const BandTraceSettings &s :
         {BandTraceSettings{0, 255, 0, 0}, BandTraceSettings{255, 255, 4.0 / 3.0, 5}}) {
        InlineJobContext context;
        EXPECT_NO_THROW(traceBandLines(picture, s, context));
    }
}

TEST(BandTrace, PictureAboveTheBoundIsRefusedBeforeAnyWork)
{
    // One bit a pixel keeps the test small; the bound counts pixels.
    const QImage huge(8193, 8192, QImage::Format_Mono);
    ASSERT_FALSE(huge.isNull());
    // Serves as a counter here: a limit of 1000 reports keeps cancelling out of the way, and seen
    // must still be 0 after the refusal.
    CancelAfter context(1000);
    EXPECT_THROW(traceBandLines(huge, BandTraceSettings(), context), std::invalid_argument);
    EXPECT_EQ(context.seen, 0);
}

TEST(BandTrace, CancelStopsTheTrace)
{
    // The ellipses are 10 pixels wide and their centres 14 apart, so a gap of 4 keeps them
    // separate. The last centre is 15 + 14 * 19 = 281, well inside the 300 columns.
    const QImage picture = lineArt(300, 300, [](QPainter &p) {
        p.setBrush(Qt::black);
        for (int k = 0; k < 20; ++k)
            p.drawEllipse(QPoint(15 + 14 * k, 150), 5, 120);
    });
    // 0 is a cancel already asked for when the trace starts, 1 a cancel that comes while it runs.
    for (const int after : {0, 1}) {
        SCOPED_TRACE(after);
        CancelAfter context(after);
        EXPECT_THROW(traceBandLines(picture, BandTraceSettings(), context), JobCancelled);
    }
    // The same picture traced to its end shows that the exceptions above come from the cancel and
    // not from the picture.
    CancelAfter never(1000000);
    EXPECT_EQ(traceBandLines(picture, {0, 100, 1, 0}, never).chains.size(), 20u);
}
