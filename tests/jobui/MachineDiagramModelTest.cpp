/*
 * Drives a MachineDiagramWidget through its setters and checks the DiagramState that results; a
 * few tests paint into a QImage and sample pixels instead. The fixture feeds a configuration text
 * to the CNCStateManager singleton and sets the program extents through a free function, so both
 * are shared by the whole process and are cleared before and after each test. Inside a test, new
 * extents are followed by updateFromStatus before the state is read. The plain tests at the
 * warning strip, the mapping and the path parser need no fixture, as they call static functions
 * with their own input.
 */
#include "ProgramExtents.h"

#include <jobui/DiagramRenderer.h>
#include <jobui/MachineDiagramWidget.h>

#include <machine/CNCStateManager.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// Work area from (0, 0), 340 x 240 mm: the anchor's inner corner sits one anchor width in.
const QString kConfig = QStringLiteral("coordinate.anchor1_x = 15\n"
                                       "coordinate.anchor1_y = 15\n"
                                       "coordinate.anchor_width = 15\n"
                                       "coordinate.anchor_length = 100\n"
                                       "coordinate.anchor2_offset_x = 90\n"
                                       "coordinate.anchor2_offset_y = 45\n"
                                       "coordinate.worksize_x = 340\n"
                                       "coordinate.worksize_y = 240\n"
                                       "coordinate.rotation_offset_x = -8\n"
                                       "coordinate.rotation_offset_y = 37.5\n");

class MachineDiagramModel : public ::testing::Test
{
protected:
    // The diagram is a member and so exists before this runs. It has to pick up the configuration
    // parsed here by itself, because the tests read the work area without asking for an update
    // first.
    void SetUp() override
    {
        CNCStateManager::instance().resetStatus();
        setProgramExtents(0, 0, 0, 0);
        CNCStateManager::instance().parseConfigText(kConfig);
        diagram.resize(540, 376);
        // With tracking on, a machine report would replace the work origin that the tests set by
        // hand.
        diagram.setTrackMachineOrigin(false);
    }
    // The singleton and the extents outlive the fixture, so leftovers here would reach the next
    // test in the same process.
    void TearDown() override
    {
        setProgramExtents(0, 0, 0, 0);
        CNCStateManager::instance().resetStatus();
    }

    const DiagramState &state() const { return diagram.diagramState(); }

    // The widget is resized together with the image, so that positions from toPixel, which takes
    // no size, refer to the same picture.
    QImage paint(QSize size = QSize(540, 376))
    {
        diagram.resize(size);
        // QImage leaves its pixels uninitialised, so render itself has to cover each spot that a
        // test samples.
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        diagram.render(painter, size);
        return image;
    }

    MachineDiagramWidget diagram;
};

// Adds up the differences of the three channels and compares strictly. With the default of 24, a
// colour that is off by 8 in each channel is already too far, while 8, 8 and 7 still match.
bool colourNear(const QImage &image, QPoint at, const QColor &colour, int tolerance = 24)
{
    const QColor c(image.pixel(at));
    return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
               + std::abs(c.blue() - colour.blue())
           < tolerance;
}

// The work area starts at anchor 1 minus the anchor width, 15 - 15 = 0 on both axes. Anchor 2 is
// anchor 1 plus its offset: 15 + 90 = 105 and 15 + 45 = 60.
TEST_F(MachineDiagramModel, ConfigurationPlacesTheWorkAreaAtTheFixturesOuterCorner)
{
    EXPECT_TRUE(state().workAreaPresent);
    EXPECT_EQ(state().workArea, QRectF(0, 0, 340, 240));
    EXPECT_EQ(state().anchor1, QPointF(15, 15));
    EXPECT_EQ(state().anchor2, QPointF(105, 60));
    EXPECT_TRUE(state().warningStrip.isNull());
}

// The appended line repeats a key of the configuration and the later value wins. A zero height
// means no work area at all, so there is no edge that even (-5000, 9000) could lie beyond.
TEST_F(MachineDiagramModel, WithoutWorkSizeEveryPointCountsAsOnTheBed)
{
    CNCStateManager::instance().parseConfigText(kConfig + QStringLiteral("coordinate.worksize_y = 0\n"));
    EXPECT_FALSE(state().workAreaPresent);
    EXPECT_TRUE(state().warningStrip.isNull());
    diagram.setWorkOrigin(QPointF(-5000, 9000), true);
    EXPECT_TRUE(state().workOriginVisible);
}

// The work area begins at X 0. An origin at -119 is still drawn and one at -121 is not, so the
// margin on the left ends between these two values.
TEST_F(MachineDiagramModel, MarkersAndRelativeStockLeaveBeyondTheMarginAbsoluteStockStays)
{
    setProgramExtents(0, 0, 50, 40);
    diagram.updateFromStatus();
    diagram.setToolpathAreaVisible(true);
    StockOverlay relative;
    relative.visible = true;
    relative.rect = QRectF(0, 0, 60, 50);
    diagram.setStockRelative(relative);

    diagram.setWorkOrigin(QPointF(-119, 10), true);
    EXPECT_TRUE(state().workOriginVisible);
    EXPECT_TRUE(state().toolpathAreaVisible);
    EXPECT_TRUE(state().stock.visible);
    // Program extents and relative stock are both shifted by the work origin: the area from (0, 0)
    // to (50, 40) lands at (-119, 10) with its size unchanged.
    EXPECT_EQ(state().toolpathRect, QRectF(-119, 10, 50, 40));
    EXPECT_EQ(state().stock.rect, QRectF(-119, 10, 60, 50));

    diagram.setWorkOrigin(QPointF(-121, 10), true);
    EXPECT_FALSE(state().workOriginVisible);
    EXPECT_FALSE(state().toolpathAreaVisible);
    EXPECT_FALSE(state().stock.visible);

    // A placement point on the bed brings the job's area back at that point.
    diagram.setPlacementPoint(QPointF(100, 100));
    EXPECT_TRUE(state().toolpathAreaVisible);
    EXPECT_EQ(state().toolpathRect, QRectF(100, 100, 50, 40));

    // The origin is still beyond the margin at this point. Stock given in absolute coordinates
    // does not depend on it and is therefore drawn where it was put.
    StockOverlay absolute = relative;
    absolute.rect = QRectF(10, 10, 30, 30);
    diagram.setStock(absolute);
    EXPECT_TRUE(state().stock.visible);
    EXPECT_EQ(state().stock.rect, QRectF(10, 10, 30, 30));
    // Clearing must also empty the rectangle, not merely hide the stock.
    diagram.clearStockOverlay();
    EXPECT_FALSE(state().stock.visible);
    EXPECT_TRUE(state().stock.rect.isNull());
}

// Extents are given as xmin, ymin, xmax, ymax. From (-10, -5) to (30, 20) around the origin (100,
// 100) gives a rectangle at (90, 95) of 40 x 25.
TEST_F(MachineDiagramModel, LostJobBoundsDropTheToolpathRequestUntilAskedAgain)
{
    setProgramExtents(-10, -5, 30, 20);
    diagram.updateFromStatus();
    diagram.setWorkOrigin(QPointF(100, 100), true);
    diagram.setToolpathAreaVisible(true);
    diagram.setTargetAreaVisible(true);
    EXPECT_TRUE(state().toolpathAreaVisible);
    EXPECT_EQ(state().targetRect, QRectF(90, 95, 40, 25));

    setProgramExtents(5, 0, 5, 10); // xmax == xmin
    diagram.updateFromStatus();
    EXPECT_FALSE(state().toolpathAreaVisible);
    EXPECT_FALSE(state().targetRequested);
    EXPECT_TRUE(state().toolpathRect.isNull());

    // Valid extents alone do not bring the area back, because the empty ones before them cancelled
    // the request itself and not just the drawing.
    setProgramExtents(0, 0, 20, 20);
    diagram.updateFromStatus();
    EXPECT_FALSE(state().toolpathAreaVisible);
    diagram.setToolpathAreaVisible(true);
    EXPECT_TRUE(state().toolpathAreaVisible);
    EXPECT_EQ(state().toolpathRect, QRectF(100, 100, 20, 20));
}

// The strip is 50 mm deep and ends at the far Y edge: 240 - 50 = 190. On a 30 mm deep work area it
// shrinks to the whole 30 mm, and without a depth there is none.
TEST(MachineDiagramWarningStrip, OnlyTheAtcModelHasOneAndItNeverExceedsTheWorkArea)
{
    MachineGeometry c;
    c.anchor1X = 15;
    c.anchor1Y = 15;
    c.anchorWidth = 15;
    c.worksizeX = 340;
    struct Case
    {
        int model;
        double worksizeY;
        QRectF expected;
    };
    const Case cases[] = {
        {int(MachineModel::V3KATC), 240, QRectF(0, 190, 340, 50)},
        {int(MachineModel::V3KATC), 30, QRectF(0, 0, 340, 30)},
        {int(MachineModel::V3KATC), 0, QRectF()},
        {int(MachineModel::V3K), 240, QRectF()},
        {int(MachineModel::NotReported), 240, QRectF()},
    };
    for (const Case &k : cases) {
        c.worksizeY = k.worksizeY;
        EXPECT_EQ(MachineDiagramWidget::warningStripRect(c, k.model), k.expected)
            << "model " << k.model << " worksize_y " << k.worksizeY;
    }
}

// Counts below 1 become 1, and an anchor number that does not exist selects none, which is 0.
TEST_F(MachineDiagramModel, GridCountsAndActiveAnchorAreBounded)
{
    diagram.setAutoLevelGrid(0, -3);
    EXPECT_EQ(state().autoLevelColumns, 1);
    EXPECT_EQ(state().autoLevelRows, 1);
    diagram.setAutoLevelGrid(4, 2);
    EXPECT_EQ(state().autoLevelColumns, 4);
    EXPECT_EQ(state().autoLevelRows, 2);
    // A huge count from project data must not stall painting.
    diagram.setAutoLevelGrid(1 << 30, 1 << 30);
    EXPECT_EQ(state().autoLevelColumns, DiagramState::kMaxAutoLevelCount);
    EXPECT_EQ(state().autoLevelRows, DiagramState::kMaxAutoLevelCount);
    diagram.setActiveAnchor(3);
    EXPECT_EQ(state().activeAnchor, 0);
    diagram.setActiveAnchor(2);
    EXPECT_EQ(state().activeAnchor, 2);
}

// The axis lies at Y 15 + 37.5 = 52.5 and the head at X 15 - 8 = 7, both measured from anchor 1.
// The zone is 102.5 mm high, centred on the axis, and spans the full 340 mm of the work area.
TEST_F(MachineDiagramModel, RotaryModeSwapsAnchorsForTheModuleAndOwnsTheProbePoint)
{
    diagram.setZProbePoint(QPointF(50, 60), true);
    diagram.setRotaryMode(true);
    EXPECT_FALSE(state().anchorsVisible);
    EXPECT_TRUE(state().rotaryPictureVisible);
    EXPECT_DOUBLE_EQ(diagram.rotaryAxisY(), 52.5);
    EXPECT_DOUBLE_EQ(diagram.rotaryHeadX(), 7);
    EXPECT_EQ(state().rotaryZone, QRectF(0, 52.5 - 102.5 / 2, 340, 102.5));
    EXPECT_DOUBLE_EQ(state().pictureBox.right(), 7 + 42);
    // Variant bit 0 clear: 3 mm before the axis.
    EXPECT_EQ(state().zProbePoint, QPointF(15 - 8 - 3, 52.5));
    EXPECT_TRUE(state().zProbeVisible);

    // Leaving rotary mode does not restore the point (50, 60) set before it. The rotary point, X
    // 15 - 8 - 3 = 4, stays until a caller sets another.
    diagram.setRotaryMode(false);
    EXPECT_TRUE(state().anchorsVisible);
    EXPECT_EQ(state().zProbePoint, QPointF(4, 52.5));
    diagram.setZProbePoint(QPointF(50, 60), true);
    EXPECT_EQ(state().zProbePoint, QPointF(50, 60));
}

// The corner is the one with the lowest X and Y: 100 - 10 = 90 and 100 - 5 = 95.
TEST_F(MachineDiagramModel, ProbePointFollowsTheJobCorner)
{
    setProgramExtents(-10, -5, 30, 20);
    diagram.updateFromStatus();
    diagram.setWorkOrigin(QPointF(100, 100), true);
    diagram.setZProbeFollowsJob();
    diagram.setZProbeVisible(true);
    EXPECT_EQ(state().zProbePoint, QPointF(90, 95));
    EXPECT_TRUE(state().zProbeVisible);
}

// The origin is the machine position minus the work position: -100 + 120 = 20 and -50 + 80 = 30.
// The first update comes while SetUp's tracking-off still holds and must change nothing.
TEST_F(MachineDiagramModel, OriginTrackingFollowsTheWorkOffsetOnlyWhileOn)
{
    CNCStatus status;
    status.machinePos.x = -100;
    status.machinePos.y = -50;
    status.workPos.x = -120;
    status.workPos.y = -80;
    diagram.updateWorkOrigin(status);
    EXPECT_EQ(state().workOrigin, QPointF());
    diagram.setTrackMachineOrigin(true);
    diagram.updateWorkOrigin(status);
    EXPECT_EQ(state().workOrigin, QPointF(20, 30));
}

TEST(MachineDiagramMapping, AnEmptySceneShowsTheDefaultAreaFromZero)
{
    DiagramState empty;
    empty.anchorsVisible = false;
    const DiagramMapping m = DiagramRenderer::mapping(empty, QRectF(0, 0, 540, 376));
    // The margin is 4 % of the longer side, 13.6 mm, and the same amount is used below the area as
    // beside it.
    const double grow = 0.04 * 340;
    EXPECT_DOUBLE_EQ(m.bounds.left(), -grow);
    EXPECT_DOUBLE_EQ(m.bounds.y(), -grow);
    EXPECT_DOUBLE_EQ(m.bounds.width(), 340 + 2 * grow);
    // Y upwards, centred: (0, 0) maps below and left of (340, 240).
    const QPointF low = m.map(QPointF(0, 0));
    const QPointF high = m.map(QPointF(340, 240));
    EXPECT_GT(low.y(), high.y());
    EXPECT_NEAR((low.x() + high.x()) / 2, 270, 1e-9);
    EXPECT_NEAR((low.y() + high.y()) / 2, 188, 1e-9);
}

// The rows depend on the mode alone, while painting also depends on the width: at 190 pixels the
// box is left out although the mode is still 1. The pixel at (30, 30) lies inside the box when
// there is one.
TEST_F(MachineDiagramModel, LegendNeedsRoomAndListsOnlyWhatIsShown)
{
    EXPECT_TRUE(DiagramRenderer::legendRows(state()).empty());
    diagram.setLegendMode(1);
    EXPECT_EQ(DiagramRenderer::legendRows(state()).size(), 5u);
    // The legend box is light over the dark panel at its top-left corner.
    QImage image = paint();
    EXPECT_FALSE(colourNear(image, QPoint(30, 30), DiagramRenderer::kPanel, 6));
    image = paint(QSize(190, 376));
    EXPECT_TRUE(colourNear(image, QPoint(30, 30), DiagramRenderer::kPanel, 6));
    diagram.setLegendMode(2);
    EXPECT_EQ(DiagramRenderer::legendRows(state()).size(), 1u);
}

TEST_F(MachineDiagramModel, AMissingStockImageDrawsTheGreyShape)
{
    StockOverlay stock;
    stock.visible = true;
    stock.rect = QRectF(100, 60, 120, 100);
    stock.imageKey = QStringLiteral("no-such-stock");
    diagram.setStock(stock);
    const QImage image = paint();
    const QPoint centre = diagram.toPixel(QPointF(160, 110)).toPoint();
    // The stock fill is translucent, so the expected colour is worked out per channel as work area
    // * (1 - a) + stock * a.
    QColor expected = DiagramRenderer::kWorkAreaFill;
    const double a = DiagramRenderer::kStockFill.alphaF();
    expected.setRgbF(expected.redF() * (1 - a) + DiagramRenderer::kStockFill.redF() * a,
                     expected.greenF() * (1 - a) + DiagramRenderer::kStockFill.greenF() * a,
                     expected.blueF() * (1 - a) + DiagramRenderer::kStockFill.blueF() * a);
    // Off the 10 mm grid dots.
    EXPECT_TRUE(colourNear(image, centre + QPoint(3, 3), expected, 12));
    DiagramRenderer renderer;
    // Asked twice because a key that was not found must give the same null pixmap on a repeated
    // lookup.
    EXPECT_TRUE(renderer.stockPixmap(stock).isNull());
    EXPECT_TRUE(renderer.stockPixmap(stock).isNull());
}

TEST_F(MachineDiagramModel, ASingleLevellingPointSitsAtTheToolpathCorner)
{
    setProgramExtents(0, 0, 100, 80);
    diagram.updateFromStatus();
    diagram.setWorkOrigin(QPointF(120, 90), true);
    // The origin marker would sit on the very pixel sampled below and hide the levelling point.
    diagram.setWorkOriginVisible(false);
    diagram.setToolpathAreaVisible(true);
    diagram.setAutoLevelGrid(1, 1);
    diagram.setAutoLevelVisible(true);
    const QImage image = paint();
    EXPECT_TRUE(colourNear(image, diagram.toPixel(QPointF(120, 90)).toPoint() + QPoint(1, -1),
                           DiagramRenderer::kAutoLevel, 40));
    // The far corner of the toolpath, 120 + 100 and 90 + 80, must stay free, since a 1 x 1 grid
    // has just one point.
    EXPECT_FALSE(colourNear(image, diagram.toPixel(QPointF(220, 170)).toPoint() + QPoint(1, 1),
                            DiagramRenderer::kAutoLevel, 40));
}

// The element count is the moveTo, one for each line, and one more for the line that closing adds
// back to the start. "M0 0L10 0L10 10Z" thus gives 1 + 2 + 1 = 4.
TEST(DiagramPathData, ReadsTheCommandsItKnowsAndStopsAtTheRest)
{
    struct Case
    {
        const char *data;
        QRectF bounds;
        int elements;
    };
    const Case cases[] = {
        {"M0 0L10 0L10 10Z", QRectF(0, 0, 10, 10), 4},
        {"m5,5 10,0 0,10 z", QRectF(5, 5, 10, 10), 4},
        {"M0 0H20V5H0Z", QRectF(0, 0, 20, 5), 5},
        {"M0 0h20v5h-20z", QRectF(0, 0, 20, 5), 5},
        // Stops at the unknown letter; the open subpath is closed.
        {"M0 0L10 10Q1 1 2 2L50 50", QRectF(0, 0, 10, 10), 3},
        // After Z a number without a letter ends the parse.
        {"M0 0L4 4Z 9 9", QRectF(0, 0, 4, 4), 3},
        {"", QRectF(), 0},
        {nullptr, QRectF(), 0},
    };
    for (const Case &k : cases) {
        const QPainterPath path = DiagramRenderer::parseSvgPath(k.data);
        EXPECT_EQ(path.elementCount(), k.elements) << (k.data ? k.data : "null");
        EXPECT_EQ(path.boundingRect(), k.bounds) << (k.data ? k.data : "null");
    }
}

TEST(DiagramPathData, DecimalPointsReadTheSameUnderACommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer. The locale belongs to the whole process, so it is put back right after
    // parsing and before any check.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    const QPainterPath path = DiagramRenderer::parseSvgPath("M0.5 0.25H10.75V5.5Z");
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(path.boundingRect(), QRectF(0.5, 0.25, 10.25, 5.25));
}

TEST(DiagramPathData, SmoothCurveReflectsThePreviousControlPoint)
{
    const QPainterPath path = DiagramRenderer::parseSvgPath("M0 0C0 10 10 10 10 0S20 -10 20 0");
    // moveTo, two cubics of three elements each, and the line that closes the open subpath.
    ASSERT_EQ(path.elementCount(), 8);
    // Elements 1 to 3 are the first cubic, so 4 is the first control point of the second. It
    // mirrors (10, 10) at the join (10, 0): 2 * 10 - 10 = 10 and 2 * 0 - 10 = -10.
    const QPainterPath::Element reflected = path.elementAt(4);
    EXPECT_DOUBLE_EQ(reflected.x, 10);
    EXPECT_DOUBLE_EQ(reflected.y, -10);
}

} // namespace
