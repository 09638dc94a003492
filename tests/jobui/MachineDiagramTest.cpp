/*
 * Paints diagrams off screen and judges them by their pixels. Most tests set up a
 * MachineDiagramWidget, ask toPixel where a machine point lands and look for a colour there, with
 * some tolerance for antialiasing. The last one bypasses the widget, gives DiagramRenderer a
 * hand-built DiagramState and compares two pictures pixel by pixel.
 */
#include <jobui/MachineDiagramWidget.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// Whether a pixel near `at` has nearly that colour; lines are antialiased.
bool colourNear(const QImage &image, QPoint at, const QColor &colour)
{
    // One match in the 5 x 5 block is enough, so a thin line still counts by its core. A negative
    // check is accordingly strict: none of the 25 pixels may match.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c(image.pixel(at + QPoint(dx, dy)));
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 24)
                return true;
        }
    }
    return false;
}

// Does not resize the widget, so a test that uses toPixel first resizes the widget to this same
// size.
QImage paint(const MachineDiagramWidget &diagram, QSize size = QSize(540, 376))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    diagram.render(painter, size);
    return image;
}

TEST(MachineDiagramTest, ToolSitsAtItsMachinePointAndTheBedFillsTheTravel)
{
    MachineDiagramWidget diagram;
    diagram.resize(540, 376);
    diagram.setTravelArea(QRectF(0, 0, 300, 200));
    diagram.setToolPosition(QPointF(150, 100));
    const QImage image = paint(diagram);
    const QPoint tool = diagram.toPixel(QPointF(150, 100)).toPoint();
    EXPECT_TRUE(colourNear(image, tool + QPoint(6, 0), MachineDiagramWidget::kToolColour));
    // Y grows upwards: the travel's (0, 0) is the bed's bottom-left corner.
    const QPointF origin = diagram.toPixel(QPointF(0, 0));
    const QPointF far = diagram.toPixel(QPointF(300, 200));
    EXPECT_LT(origin.x(), far.x());
    EXPECT_GT(origin.y(), far.y());
    // Sampled 5 pixels inside the corner, clear of the bed's edge, which allows an exact
    // comparison.
    EXPECT_EQ(QColor(image.pixel((origin + QPointF(5, -5)).toPoint())), MachineDiagramWidget::kBedColour);
}

TEST(MachineDiagramTest, DoneMovesChangeColourWithTheProgressLine)
{
    MachineDiagramWidget diagram;
    diagram.resize(540, 376);
    diagram.setTravelArea(QRectF(0, 0, 300, 200));
    // Parks the tool far from both sampled points so that its marker cannot cover them.
    diagram.setToolPosition(QPointF(290, 190));
    diagram.setWorkOffset(QPointF(20, 30));
    diagram.setProgram({{QPointF(0, 0), QPointF(100, 0), 5, false}, {QPointF(100, 0), QPointF(100, 100), 6, false}},
                       QRectF(0, 0, 100, 100));
    // The work offset (20, 30) is added to program points: (50, 0) on the first move becomes (70,
    // 30) and (100, 60) on the second becomes (120, 90).
    const QPoint first = diagram.toPixel(QPointF(70, 30)).toPoint();
    const QPoint second = diagram.toPixel(QPointF(120, 90)).toPoint();
    diagram.setProgressLine(5);
    QImage image = paint(diagram);
    EXPECT_TRUE(colourNear(image, first, MachineDiagramWidget::kDoneColour));
    EXPECT_FALSE(colourNear(image, first, MachineDiagramWidget::kPendingColour));
    EXPECT_TRUE(colourNear(image, second, MachineDiagramWidget::kPendingColour));
    EXPECT_FALSE(colourNear(image, second, MachineDiagramWidget::kDoneColour));
    diagram.setProgressLine(6);
    image = paint(diagram);
    EXPECT_TRUE(colourNear(image, second, MachineDiagramWidget::kDoneColour));
}

TEST(MachineDiagramTest, HugeOrBrokenTravelNeitherStallsNorBreaksPainting)
{
    MachineDiagramWidget diagram;
    diagram.setTravelArea(QRectF(0, 0, 1e9, 1e9));
    EXPECT_EQ(diagram.travelArea(), QRectF(0, 0, 1e9, 1e9));
    paint(diagram, QSize(2560, 1440));
    // A NaN or zero width is refused and the previous area stays in force.
    diagram.setTravelArea(QRectF(0, 0, std::numeric_limits<double>::quiet_NaN(), 5));
    diagram.setTravelArea(QRectF(0, 0, 0, 5));
    EXPECT_EQ(diagram.travelArea(), QRectF(0, 0, 1e9, 1e9));
}

} // namespace

namespace {

// Uses a fresh renderer for each picture, so nothing kept from one can affect the comparison with
// the next.
QImage renderState(const DiagramState &state, QSize size = QSize(540, 376))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    DiagramRenderer().paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), state);
    return image;
}

// QRect's bottom and right are the last row and column inside it, hence the inclusive loops.
bool sameIn(const QImage &a, const QImage &b, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// The size label keeps clear of a strip the owner draws into along the bottom.
TEST(MachineDiagramTest, SizeLabelStaysAboveTheOwnersBottomStrip)
{
    DiagramState state;
    state.workAreaPresent = true;
    state.workArea = QRectF(0, 0, 300, 240);
    state.legendVisible = false;
    // The two states differ only in the label, so any differing pixel in the strip belongs to it.
    // The first check shows that the label does reach the strip without an inset; otherwise the
    // second would prove nothing.
    DiagramState bare = state;
    bare.sizeLabelVisible = false;
    const QRect strip(540 - 160, 376 - 22, 150, 20);
    state.sizeLabelVisible = true;
    EXPECT_FALSE(sameIn(renderState(state), renderState(bare), strip)) << "the label sits low";
    state.bottomInset = 22;
    bare.bottomInset = 22;
    EXPECT_TRUE(sameIn(renderState(state), renderState(bare), strip));
}

} // namespace
