/*
 * Paints a plan of the machine bed with the anchors or rotary module, the job box, a blue and a
 * red marker and an optional dot grid. The setters keep state in machine coordinates, and
 * paintEvent converts it through toPixel. In flat mode the box is copied from jobArea by
 * refreshMapRect; in rotary mode placeOnAxis builds it from the blue point and the job size, so it
 * must run again when either changes.
 */
#include "internal/MapPatternWidget.h"

#include <machine/CNCStatus.h>

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

MapPatternWidget::MapPatternWidget(QWidget *parent)
    : QWidget(parent)
{
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // rectangle before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    setMinimumSize(300, 300);
}

void MapPatternWidget::setMapArea(double width, double height, QPointF origin)
{
    // The negated tests also reject NaN. The previous area stays, which keeps zero divisors out of
    // toPixel.
    if (!(width > 0) || !(height > 0))
        return;
    areaWidth = width;
    areaHeight = height;
    areaOrigin = origin;
    update();
}

void MapPatternWidget::setAnchorSize(double width, double length)
{
    anchorWidth = width;
    anchorLength = length;
}

void MapPatternWidget::setAnchor1Position(QPointF pos)
{
    anchor1 = pos;
    anchor1Shown = true;
    update();
}

void MapPatternWidget::setAnchor2Position(QPointF pos)
{
    anchor2 = pos;
    update();
}

void MapPatternWidget::setAnchor2Visible(bool visible)
{
    anchor2Shown = visible;
    update();
}

void MapPatternWidget::setSelectedAnchor(int anchor)
{
    // Values other than 1 and 2 become 0, which highlights neither anchor.
    selectedAnchor = anchor == 1 || anchor == 2 ? anchor : 0;
    update();
}

void MapPatternWidget::setBluePoint(QPointF machinePos)
{
    blue = machinePos;
    emit bluePointChanged(machinePos);
    // The blue point is where the job starts on the rotary axis, so the box has to move with it.
    if (rotary)
        placeOnAxis();
    update();
}

void MapPatternWidget::setRedPoint(QPointF machinePos)
{
    red = machinePos;
    emit redPointChanged(machinePos);
    update();
}

void MapPatternWidget::setRedPointVisible(bool visible)
{
    redShown = visible;
    update();
}

void MapPatternWidget::setMapRect(double xmin, double ymin, double xmax, double ymax)
{
    // An empty, inverted or NaN rectangle disables the box and leaves the previous jobArea in
    // place.
    if (!(xmin < xmax) || !(ymin < ymax)) {
        enabled = false;
        return;
    }
    jobArea = QRectF(xmin, ymin, xmax - xmin, ymax - ymin);
    enabled = true;
    // Rotary mode shows the new size at once. Flat mode hides the box until refreshMapRect is
    // called.
    if (rotary)
        placeOnAxis();
    else
        boxShown = false;
    update();
}

void MapPatternWidget::refreshMapRect()
{
    if (!enabled)
        return;
    if (!rotary) {
        // A box already shown is kept; setMapRect clears boxShown, which lets the next call pick
        // up the new rectangle.
        if (boxShown)
            return;
        box = jobArea;
    }
    boxShown = true;
    update();
}

void MapPatternWidget::setBoxEnabled(bool on)
{
    enabled = on;
    update();
}

void MapPatternWidget::setRotaryMode(bool on)
{
    rotary = on;
    boxShown = false;
    if (on) {
        // placeOnAxis returns early while enabled is false, so the flag must be set first.
        enabled = true;
        placeOnAxis();
    } else if (enabled) {
        box = jobArea;
        boxShown = true;
    }
    update();
}

// Lays the job along +X from the blue point, centred on the axis in Y. Blue at (10, 50) with a job
// of 80 by 20 gives an axis from (10, 50) to (90, 50) and a box from Y 40 to 60.
void MapPatternWidget::placeOnAxis()
{
    if (!enabled)
        return;
    const double w = jobArea.width();
    const double h = jobArea.height();
    axisStart = blue;
    axisEnd = blue + QPointF(w, 0);
    box = QRectF(blue.x(), blue.y() - h / 2, w, h);
    boxShown = true;
    update();
}

void MapPatternWidget::setRotaryGeometry(const MachineGeometry &g)
{
    const double x0 = g.anchor1X;
    const double y = g.anchor1Y + g.anchorWidth + g.rotationOffsetY;
    // The controller's module dimensions follow the module length: module width, head block
    // length (the head offset) and width, middle block width, gap and length, tail block
    // length and width.
    const double moduleLength = g.modelValueA;
    const double moduleWidth = g.extra12;
    const double headLength = g.modelValueB;
    const double headWidth = g.extra14;
    const double middleWidth = g.extra15;
    const double middleGap = g.extra16;
    const double middleLength = g.extra17;
    const double tailLength = g.extra18;
    const double tailWidth = g.extra19;
    // x is the left edge of a block, while its width is split evenly about the axis line y.
    const auto centred = [y](double x, double length, double width) {
        return QRectF(x, y - width / 2, length, width);
    };
    moduleOutline = centred(x0, moduleLength, moduleWidth);
    headBlock = centred(x0, headLength, headWidth);
    middleBlock = centred(x0 + headLength + middleGap, middleLength, middleWidth);
    // The tail is placed back from the module's far end: with x0 at 0, a length of 300 and a tail
    // of 40, it starts at 260.
    tailBlock = centred(x0 + moduleLength - tailLength, tailLength, tailWidth);
}

void MapPatternWidget::setGridVisible(bool visible)
{
    gridShown = visible;
    update();
}

void MapPatternWidget::setGridSize(int columns, int rows)
{
    // Only the upper end is limited. Zero or negative counts are stored, and paintEvent then draws
    // no grid.
    gridColumns = std::min(columns, kMaxGridCount);
    gridRows = std::min(rows, kMaxGridCount);
    update();
}

QPointF MapPatternWidget::toPixel(QPointF p) const
{
    // One scale for both directions keeps proportions, and Y is flipped because pixels count
    // downwards. A 400 by 300 widget showing a 200 by 200 area from (0, 0) has scale 1.5, so (100,
    // 50) lands on pixel (150, 225).
    const double s = std::min(width() / areaWidth, height() / areaHeight);
    return QPointF((p.x() - areaOrigin.x()) * s, height() - (p.y() - areaOrigin.y()) * s);
}

QRectF MapPatternWidget::mapRect(const QRectF &mm) const
{
    // The flip in toPixel swaps top and bottom, which gives a negative height until normalized()
    // corrects it.
    return QRectF(toPixel(mm.topLeft()), toPixel(mm.bottomRight())).normalized();
}

QLineF MapPatternWidget::axisLine() const
{
    return QLineF(axisStart, axisEnd);
}

void MapPatternWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}

void MapPatternWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void MapPatternWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(35, 35, 35));
    painter.setBrush(QColor(50, 50, 50));
    painter.drawRect(rect());

    if (!rotary) {
        // An anchor is an L made of two overlapping arms, and the smaller dimension is their
        // thickness: sizes 15 and 100 give arms of 100 by 15 and 15 by 100.
        const double t = std::min(anchorWidth, anchorLength);
        if (anchorLength > 0 && t > 0) {
            const auto anchor = [&](QPointF p, bool selected) {
                const QColor colour = selected ? QColor(88, 88, 88) : QColor(55, 55, 55);
                painter.fillRect(mapRect(QRectF(p.x(), p.y(), anchorLength, t)), colour);
                painter.fillRect(mapRect(QRectF(p.x(), p.y(), t, anchorLength)), colour);
            };
            if (anchor1Shown)
                anchor(anchor1, selectedAnchor == 1);
            if (anchor2Shown)
                anchor(anchor2, selectedAnchor == 2);
        }
    } else {
        for (const QRectF &block : {headBlock, middleBlock, tailBlock})
            if (!block.isNull())
                painter.fillRect(mapRect(block), QColor(80, 80, 80));
        if (!moduleOutline.isNull())
            painter.fillRect(mapRect(moduleOutline), QColor(80, 80, 80, 100));
        painter.setPen(QPen(QColor(0, 220, 0), enabled ? 3.5 : 1.5));
        painter.drawLine(toPixel(axisStart), toPixel(axisEnd));
    }
    if (!rotary && boxShown) {
        painter.setPen(QPen(QColor(0, 200, 0), enabled ? 3 : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(mapRect(box));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 150, 225));
    // The marker grows with the widget, from 6 pixels up to a width of 400 to 9 at 600. The red
    // one is smaller and drawn later, so blue still shows around it when both coincide.
    const double blueRadius = std::max(6.0, 0.015 * width());
    painter.drawEllipse(toPixel(blue), blueRadius, blueRadius);
    if (redShown) {
        painter.setBrush(QColor(220, 60, 60));
        const double redRadius = std::max(4.0, 0.01 * width());
        painter.drawEllipse(toPixel(red), redRadius, redRadius);
    }
    if (gridShown && boxShown && gridColumns > 0 && gridRows > 0) {
        const QRectF b = box.normalized();
        // Dots sit on both edges, so n columns have n - 1 gaps: 5 columns over 100 step by 25. A
        // single column has step 0 and sits on the left edge, which also avoids dividing by zero.
        const double dx = gridColumns >= 2 ? b.width() / (gridColumns - 1) : 0;
        const double dy = gridRows >= 2 ? b.height() / (gridRows - 1) : 0;
        painter.setBrush(QColor(255, 255, 0));
        for (int i = 0; i < gridColumns; ++i)
            for (int j = 0; j < gridRows; ++j)
                painter.drawEllipse(toPixel(QPointF(b.left() + i * dx, b.top() + j * dy)), 3, 3);
    }
}
