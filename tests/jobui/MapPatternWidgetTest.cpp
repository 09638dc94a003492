/*
 * Exercises the map widget without showing it on screen, by setting job area, origin, anchor and
 * grid state and then checking the result. Geometry is read back through getters such as shownBox
 * and toPixel, while painted output is rendered to an image and sampled pixel by pixel. The
 * sampling tests convert map coordinates with toPixel first, so they depend on the mapping checked
 * in the first test.
 */
#include <jobui/internal/MapPatternWidget.h>

#include <machine/CNCStatus.h>

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sample positions from toPixel match image pixels only at a device pixel ratio of 1, since grab
// scales the pixmap by that ratio.
QImage grab(MapPatternWidget &map)
{
    return map.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Sums the three channel differences, so slight blending still matches: grey 88 against grey 50
// gives 114 and counts as different.
bool isColour(const QImage &image, QPoint at, const QColor &colour)
{
    const QColor c(image.pixel(at));
    return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
               + std::abs(c.blue() - colour.blue())
           < 30;
}

const QColor kYellow(255, 255, 0);

TEST(MapPatternWidget, MapsFlushLeftAtTheBottomWithOneMillimetrePerPixel)
{
    MapPatternWidget map;
    map.resize(600, 300);
    map.setMapArea(300, 300, QPointF(0, 0));
    // Y grows upwards on the map, so map Y 0 lands on the bottom pixel edge, 300.
    EXPECT_EQ(map.toPixel(QPointF(0, 0)), QPointF(0, 300));
    EXPECT_EQ(map.toPixel(QPointF(300, 300)), QPointF(300, 0));
    // A zero width is rejected as a whole: neither the height of 500 nor the offset of 10 changes
    // the mapping.
    map.setMapArea(0, 500, QPointF(10, 10));
    EXPECT_EQ(map.toPixel(QPointF(0, 0)), QPointF(0, 300));
}

TEST(MapPatternWidget, ANewJobAreaShowsAfterTheRefreshAndAnEmptyOneKeepsTheBox)
{
    MapPatternWidget map;
    map.resize(300, 300);
    // The arguments are two corners, not a size: 110 - 10 and 70 - 20 give the 100 by 50 box.
    map.setMapRect(10, 20, 110, 70);
    EXPECT_TRUE(map.shownBox().isNull());
    map.refreshMapRect();
    EXPECT_EQ(map.shownBox(), QRectF(10, 20, 100, 50));
    map.setMapRect(50, 50, 90, 90);
    map.refreshMapRect();
    EXPECT_EQ(map.shownBox(), QRectF(50, 50, 40, 40));
    map.refreshMapRect();
    EXPECT_EQ(map.shownBox(), QRectF(50, 50, 40, 40));
    // Both X values are 5, so the area has no width; the box is disabled but its last geometry
    // stays.
    map.setMapRect(5, 0, 5, 10);
    EXPECT_FALSE(map.boxEnabled());
    EXPECT_EQ(map.shownBox(), QRectF(50, 50, 40, 40));
}

TEST(MapPatternWidget, RotaryBoxAndAxisFollowTheWorkOrigin)
{
    MapPatternWidget map;
    map.resize(300, 300);
    QSignalSpy blue(&map, &MapPatternWidget::bluePointChanged);
    map.setMapRect(0, 0, 80, 20);
    map.setRotaryMode(true);
    map.setBluePoint(QPointF(30, 100));
    ASSERT_EQ(blue.count(), 1);
    EXPECT_EQ(blue.at(0).at(0).toPointF(), QPointF(30, 100));
    // The box starts at the origin's X and is centred on its Y: 100 - 20 / 2 = 90.
    EXPECT_EQ(map.shownBox(), QRectF(30, 90, 80, 20));
    EXPECT_EQ(map.axisLine(), QLineF(30, 100, 110, 100));
    map.setRotaryMode(false);
    EXPECT_EQ(map.shownBox(), QRectF(0, 0, 80, 20));
}

TEST(MapPatternWidget, RotaryModuleSitsOnTheAxisFromTheAnchor)
{
    MachineGeometry g;
    g.anchor1X = 10;
    g.anchor1Y = 20;
    g.anchorWidth = 15;
    g.rotationOffsetY = 37.5;
    MapPatternWidget map;
    map.resize(400, 300);
    map.setMapArea(400, 300, QPointF(0, 0));
    map.setRotaryGeometry(g);
    map.setRotaryMode(true);
    const QImage image = grab(map);
    // The axis lies at 20 + 15 + 37.5; the module starts at the anchor's X.
    const QPoint onModule = map.toPixel(QPointF(10 + g.modelValueA / 2, 72.5 + 30)).toPoint();
    EXPECT_FALSE(isColour(image, onModule, QColor(50, 50, 50)));
    const QPoint beforeModule = map.toPixel(QPointF(5, 72.5 + 30)).toPoint();
    EXPECT_TRUE(isColour(image, beforeModule, QColor(50, 50, 50)));
}

TEST(MapPatternWidget, GridPointsSpanTheBox)
{
    MapPatternWidget map;
    map.resize(300, 300);
    // Hiding one marker and moving the other off the map keeps both away from the sampled pixels.
    map.setRedPointVisible(false);
    map.setBluePoint(QPointF(-100, -100));
    map.setMapRect(100, 100, 200, 200);
    map.refreshMapRect();
    map.setGridVisible(true);
    // Three columns and two rows include the box edges, giving steps of 100 / 2 = 50 in X and 100
    // / 1 = 100 in Y.
    map.setGridSize(3, 2);
    QImage image = grab(map);
    for (QPointF p : {QPointF(100, 100), QPointF(150, 100), QPointF(200, 100), QPointF(100, 200),
                      QPointF(150, 200), QPointF(200, 200)})
        EXPECT_TRUE(isColour(image, map.toPixel(p).toPoint(), kYellow)) << p.x() << "," << p.y();
    EXPECT_FALSE(isColour(image, map.toPixel(QPointF(150, 150)).toPoint(), kYellow));
    map.setGridSize(1, 1);
    image = grab(map);
    EXPECT_TRUE(isColour(image, map.toPixel(QPointF(100, 100)).toPoint(), kYellow));
    EXPECT_FALSE(isColour(image, map.toPixel(QPointF(200, 200)).toPoint(), kYellow));
    // A huge count from the settings must not stall painting.
    map.setGridSize(1 << 30, 1 << 30);
    grab(map);
}

TEST(MapPatternWidget, AnchorBarsAreAsThickAsTheShorterSize)
{
    MapPatternWidget map;
    map.resize(300, 300);
    map.setBluePoint(QPointF(-100, -100));
    map.setRedPointVisible(false);
    map.setAnchorSize(20, 10);
    map.setAnchor1Position(QPointF(100, 100));
    const QImage image = grab(map);
    const QColor selected(88, 88, 88);
    // The shorter size is 10, so a sample 5 in from the position is covered and one 15 away in X
    // or Y is not.
    EXPECT_TRUE(isColour(image, map.toPixel(QPointF(105, 105)).toPoint(), selected));
    EXPECT_FALSE(isColour(image, map.toPixel(QPointF(115, 105)).toPoint(), selected));
    EXPECT_FALSE(isColour(image, map.toPixel(QPointF(105, 115)).toPoint(), selected));
}

} // namespace
