/*
 * Draws the bed, the program and the tool into a widget, keeping the costly parts in two cached
 * images. The setters store their input, drop the cache when the bed, offset or program changes,
 * and ask for a repaint. A paint goes through render(), which has refreshLayers() bring both
 * images up to date, stacks them and then draws the tool cross and legend fresh. Progress and tool
 * changes leave the cache flag alone, so frequent updates stay cheap. Segments are sorted by
 * source line, which lets progress be handled as an index into the list.
 */
#include "MachineDiagramWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

const QColor MachineDiagramWidget::kBedColour(0xf4, 0xf6, 0xf8);
const QColor MachineDiagramWidget::kPendingColour(0x9a, 0xa5, 0xb1);
const QColor MachineDiagramWidget::kDoneColour(0xf0, 0x8a, 0x24);
const QColor MachineDiagramWidget::kToolColour(0xd9, 0x30, 0x25);

namespace {

constexpr int kMargin = 12;
constexpr int kLegendHeight = 22;

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

MachineDiagramWidget::MachineDiagramWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MachineDiagramWidget"));
    setMinimumSize(200, 150);
}

void MachineDiagramWidget::setTravelArea(const QRectF &newArea)
{
    // Normalizing first accepts a rectangle given with its corners swapped. The checks after it
    // keep the stored width and height above zero, which machineToPixel() relies on when it
    // divides by them.
    const QRectF normal = newArea.normalized();
    if (!finitePoint(normal.topLeft()) || !finitePoint(normal.bottomRight()) || normal.isEmpty())
        return;
    area = normal;
    layersValid = false;
    update();
}

void MachineDiagramWidget::setToolPosition(const QPointF &machine)
{
    if (!finitePoint(machine) || machine == tool)
        return;
    // The cached layers stay valid here, because the tool cross is not part of them and is drawn
    // on each render.
    tool = machine;
    update();
}

void MachineDiagramWidget::setWorkOffset(const QPointF &newOffset)
{
    if (!finitePoint(newOffset) || newOffset == offset)
        return;
    offset = newOffset;
    layersValid = false;
    update();
}

void MachineDiagramWidget::setProgram(std::vector<Segment> segments, const QRectF &bounds)
{
    program = std::move(segments);
    // The done moves must form a prefix.
    std::stable_sort(program.begin(), program.end(),
                     [](const Segment &a, const Segment &b) { return a.line < b.line; });
    programBounds = bounds;
    // Progress belongs to the previous program, so it starts again at 0; otherwise the new
    // program's first moves could show as done.
    doneLine = 0;
    layersValid = false;
    update();
}

void MachineDiagramWidget::clearProgram()
{
    setProgram({}, QRectF());
}

void MachineDiagramWidget::setProgressLine(int line)
{
    if (line == doneLine)
        return;
    // The layers are not invalidated: refreshLayers() compares the new line with what it has
    // already drawn and adds just the difference.
    doneLine = line;
    update();
}

QTransform MachineDiagramWidget::machineToPixel(const QSize &size) const
{
    // The lower bound of 1 keeps the scale positive when the widget is smaller than its margins
    // and legend.
    const double width = std::max(1, size.width() - 2 * kMargin);
    const double height = std::max(1, size.height() - 2 * kMargin - kLegendHeight);
    // The smaller ratio fits the whole bed without distortion, and the spare room on the other
    // axis is split evenly. For a 340 x 240 bed in 364 x 286 pixels the scale is 1, left is 12 and
    // bottom is 252, so machine (0, 0) lands on pixel (12, 252) and (340, 240) on (352, 12).
    const double scale = std::min(width / area.width(), height / area.height());
    const double left = kMargin + (width - area.width() * scale) / 2;
    const double bottom = kMargin + height - (height - area.height() * scale) / 2;
    // QTransform applies the last call to a point first: the bed corner moves to zero, then the
    // scale flips Y because pixel rows grow downwards, then the result shifts into place.
    // Reordering these calls changes the mapping.
    QTransform t;
    t.translate(left, bottom);
    t.scale(scale, -scale);
    t.translate(-area.left(), -area.top());
    return t;
}

QPointF MachineDiagramWidget::toPixel(const QPointF &machine) const
{
    return machineToPixel(size()).map(machine);
}

void MachineDiagramWidget::drawSegments(QPainter &painter, const QTransform &t, std::size_t from,
                                        std::size_t to) const
{
    QPainterPath path;
    for (std::size_t i = from; i < to; ++i) {
        const Segment &s = program[i];
        // Rapids are not drawn but still count in the index range, so from and to match positions
        // in the program and layerDone stays comparable with doneEnd.
        if (s.rapid)
            continue;
        // Each segment starts its own subpath, so a skipped rapid leaves a gap instead of a
        // joining line. Adding the offset turns work coordinates into machine coordinates, which
        // is what the transform expects.
        path.moveTo(t.map(s.from + offset));
        path.lineTo(t.map(s.to + offset));
    }
    painter.drawPath(path);
}

void MachineDiagramWidget::refreshLayers(const QSize &size) const
{
    const QTransform t = machineToPixel(size);
    // Moves are in program order, so the done ones are a prefix.
    const auto doneEnd = std::size_t(
        std::upper_bound(program.begin(), program.end(), doneLine,
                         [](int line, const Segment &s) { return line < s.line; })
        - program.begin());
    // Size, offset and area are compared by value, but a changed program is noticed through
    // layersValid alone. Code that alters the program or its bounds must therefore clear that
    // flag.
    const bool same = layersValid && baseLayer.size() == size && layerOffset == offset && layerArea == area;
    if (!same) {
        baseLayer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        baseLayer.fill(Qt::white);
        QPainter painter(&baseLayer);
        painter.setRenderHint(QPainter::Antialiasing);
        // mapRect() returns an upright rectangle even though the transform flips Y.
        const QRectF bed = t.mapRect(area);
        painter.fillRect(bed, kBedColour);
        // Grid every 10 mm, thinned so that a huge bed cannot stall painting.
        double step = kGridStep;
        // Doubling keeps the lines on multiples of the base step. A 5000 mm width goes from 500
        // intervals at 10 mm to 250 at 20 mm and stops with 125 at 40 mm.
        while (area.width() / step > kMaxGridLines || area.height() / step > kMaxGridLines)
            step *= 2;
        painter.setPen(QPen(QColor(0xdd, 0xe2, 0xe8), 0));
        // Lines sit on multiples of the step in machine coordinates, not on the bed's edge: with a
        // left edge of -25 and a step of 10 the first one is at -20.
        for (double x = std::ceil(area.left() / step) * step; x <= area.right(); x += step)
            painter.drawLine(t.map(QPointF(x, area.top())), t.map(QPointF(x, area.bottom())));
        for (double y = std::ceil(area.top() / step) * step; y <= area.bottom(); y += step)
            painter.drawLine(t.map(QPointF(area.left(), y)), t.map(QPointF(area.right(), y)));
        painter.setPen(QPen(QColor(0x55, 0x60, 0x6b), 1.5));
        painter.drawRect(bed);
        if (!program.empty()) {
            // Extents first, so that the moves on its edges stay visible.
            if (programBounds.isValid()) {
                painter.setPen(QPen(QColor(0xc4, 0xcb, 0xd3), 1, Qt::DashLine));
                painter.drawRect(t.mapRect(programBounds.translated(offset)));
            }
            painter.setPen(QPen(kPendingColour, 1.2));
            drawSegments(painter, t, 0, program.size());
        }
        layerDone = 0;
    }
    // Strokes cannot be taken back out of an image, so when progress moves backwards the done
    // layer is cleared and redrawn from the first segment. The base layer is kept in that case.
    if (!same || doneEnd < layerDone) {
        doneLayer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        doneLayer.fill(Qt::transparent);
        layerDone = 0;
    }
    // Draws just the newly finished segments over the existing ones. If progress goes from 40 to
    // 45 segments, five are visited, however long the program is.
    if (doneEnd > layerDone) {
        QPainter painter(&doneLayer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kDoneColour, 1.8));
        drawSegments(painter, t, layerDone, doneEnd);
        layerDone = doneEnd;
    }
    layerOffset = offset;
    layerArea = area;
    layersValid = true;
}

void MachineDiagramWidget::render(QPainter &painter, const QSize &size) const
{
    if (size.isEmpty())
        return;
    // The cache holds one size at a time, so rendering at another size rebuilds both layers, and
    // the next paint of the widget rebuilds them again.
    refreshLayers(size);
    painter.save();
    painter.drawImage(0, 0, baseLayer);
    painter.drawImage(0, 0, doneLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF p = machineToPixel(size).map(tool);
    painter.setPen(QPen(kToolColour, 2));
    painter.drawLine(p - QPointF(8, 0), p + QPointF(8, 0));
    painter.drawLine(p - QPointF(0, 8), p + QPointF(0, 8));
    painter.drawEllipse(p, 4, 4);

    // Legend along the bottom edge.
    const int y = size.height() - kLegendHeight / 2 - 2;
    int x = kMargin;
    // Draws one swatch with its label and moves x on for the next entry by the measured text
    // width, so translated labels of different lengths do not overlap. The first swatch starts at
    // 12 and its text at 30; the next swatch follows 16 pixels after the text ends.
    const auto entry = [&](const QColor &colour, const QString &text) {
        painter.fillRect(QRectF(x, y - 5, 14, 10), colour);
        x += 18;
        painter.setPen(QColor(0x33, 0x3a, 0x42));
        const QRect box(x, y - 9, 200, 18);
        QRect used;
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text, &used);
        x += used.width() + 16;
    };
    entry(kToolColour, tr("Tool"));
    entry(kPendingColour, tr("Program"));
    entry(kDoneColour, tr("Done"));
    painter.restore();
}

void MachineDiagramWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    render(painter, size());
}
