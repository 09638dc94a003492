/*
 * Draws a top view of the machine bed with stock, job frames, markers and a legend from a
 * DiagramState. paint() lets mapping() choose scale and position, then draws from back to front
 * through the helpers, which turn millimetres with Y up into pixels with Y down. warningAreas()
 * decides both the red areas and their legend row, so the two agree. The rotary module comes from
 * path strings read by parseSvgPath(). Stock images, the outline set and the long body path
 * outlive a call without any lock, so calls must not run at the same time.
 */
#include "DiagramRenderer.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// The optional fourth number is alpha from 0 to 255, so 128 lets about half of what lies beneath
// show through. paint() leaves this white showing in the corners outside the rounded panel.
const QColor DiagramRenderer::kPageBackground(255, 255, 255);
const QColor DiagramRenderer::kPanel(35, 37, 38);
const QColor DiagramRenderer::kWorkAreaFill(51, 52, 54);
const QColor DiagramRenderer::kDot(255, 255, 255, 28);
const QColor DiagramRenderer::kAnchor(65, 65, 67);
const QColor DiagramRenderer::kScrew(80, 80, 82);
const QColor DiagramRenderer::kRotaryZoneFill(50, 50, 50);
const QColor DiagramRenderer::kStockFill(200, 200, 200, 110);
const QColor DiagramRenderer::kStockOutline(180, 180, 180, 140);
const QColor DiagramRenderer::kToolpath(76, 175, 80);
const QColor DiagramRenderer::kWorkOrigin(33, 150, 243);
const QColor DiagramRenderer::kZProbe(244, 67, 54);
const QColor DiagramRenderer::kAutoLevel(255, 235, 59);
const QColor DiagramRenderer::kWarningFill(255, 51, 75, 32);
const QColor DiagramRenderer::kWarningOutline(255, 51, 75, 128);
const QColor DiagramRenderer::kWarningSwatch(255, 51, 75);
const QColor DiagramRenderer::kLegendBox(255, 255, 255, 51);
const QColor DiagramRenderer::kText(255, 255, 255, 178);

namespace {

// QT_TRANSLATE_NOOP only marks the text for the translation tools; drawLegend() translates it at
// paint time under the same QObject context. It also tells rows apart by comparing these pointers,
// so legendRows() must return these very constants, not copies of the text.
const char *const kLegendWarning = QT_TRANSLATE_NOOP("QObject", "Warning Area");
const char *const kLegendToolpath = QT_TRANSLATE_NOOP("QObject", "Toolpath Area");
const char *const kLegendTarget = QT_TRANSLATE_NOOP("QObject", "Target Area");
const char *const kLegendWorkOrigin = QT_TRANSLATE_NOOP("QObject", "Work Origin");
const char *const kLegendZProbe = QT_TRANSLATE_NOOP("QObject", "Z Probe");
const char *const kLegendAutoLevel = QT_TRANSLATE_NOOP("QObject", "Auto Leveling");
const char *const kSizeLabel = QT_TRANSLATE_NOOP("QObject", "%1 x %2 mm");

// Picture units of the rotary module: 106 wide, 233 tall, Y down.
constexpr double kPictureWidth = 106;
// drawRotaryPicture() stretches these units onto the picture box separately in X and Y. The paths
// from kFrame to kReverseCentre and the line coordinates there share this system.
constexpr double kPictureHeight = 233;

// The module in picture units: the frame at the left edge, two jaws and the chuck body.
// Any drawing within these boxes serves; the block of the reverse jaws is the real outline.
const char *const kFrame = "M-0.74 52.4H10.54V181.54H-0.74Z";
// Both boxes run the same way round, so it takes the odd-even rule chosen in buildSet() to turn
// the inner one into a hole.
const char *const kJawNear = "M30 150H104.5V210H30Z M40 160h20v40h-20Z";
const char *const kJawFar = "M30 23H104.5V83H30Z M40 33h20v40h-20Z";
const char *const kCentre = "M30 106H104V128H30Z";
const char *const kBody = "M10.6 56.6H60C66 56.6 72.4 63 72.4 69V165C72.4 171 66 177.4 60 177.4H10.6Z";
const char *const kReverseJawNear = "M30 160H104.5V220H30Z M40 170h20v40h-20Z";
const char *const kReverseJawFar = "M30 13H104.5V73H30Z M40 23h20v40h-20Z";
const char *const kReverseBlock = "M105.667 106V128.815H67.2421V121.61H45.6288V112.004H67.2421V106H105.667Z";
const char *const kReverseCentre = "M31.2 106H105.7V128.7H31.2Z M50 110h10v14h-10Z";
// Uses its own units, 194 tall; drawRotaryPicture() scales it to the height of the rotary zone.
const char *const kLongBody = "M0 0H106.55V43.3H0Z M0 43.8H106.55V51.05H0Z M0 51.5H106.55V83.8H81.55V110.2"
                              "H106.55V142.45H0Z M0 142.9H106.55V150.4H0Z M0 150.7H106.55V194H0Z"
                              "M106.9 0H114.6V194H106.9Z M115.1 0H115.3V194H115.1Z";

struct OutlinePath
{
    QPainterPath path;
    QColor fill;
};

// The order is the paint order: the body comes last and covers parts of the jaws, which start at X
// 30 while the body reaches 72.4.
std::vector<OutlinePath> buildSet(bool reverse)
{
    const QColor frame(80, 80, 82);
    const QColor part(97, 98, 100);
    std::vector<OutlinePath> set;
    const auto add = [&](const char *data, const QColor &colour, Qt::FillRule rule) {
        QPainterPath path = DiagramRenderer::parseSvgPath(data);
        path.setFillRule(rule);
        set.push_back({path, colour});
    };
    add(kFrame, frame, Qt::WindingFill);
    if (reverse) {
        add(kReverseJawNear, part, Qt::OddEvenFill);
        add(kReverseJawFar, part, Qt::OddEvenFill);
        add(kReverseBlock, QColor(55, 55, 55), Qt::WindingFill);
        add(kReverseCentre, part, Qt::OddEvenFill);
    } else {
        add(kJawNear, part, Qt::OddEvenFill);
        add(kJawFar, part, Qt::OddEvenFill);
        add(kCentre, part, Qt::OddEvenFill);
    }
    add(kBody, frame, Qt::WindingFill);
    return set;
}

// Only one set is held at a time; the other is parsed anew when asked for.
const std::vector<OutlinePath> &outlineSet(bool reverse)
{
    // A call with the other argument replaces the contents behind the returned reference, so a
    // caller must finish with one set before asking for the other. The start value -1 matches
    // neither kind and forces the first build.
    static std::vector<OutlinePath> held;
    static int heldKind = -1;
    if (heldKind != int(reverse)) {
        held = buildSet(reverse);
        heldKind = int(reverse);
    }
    return held;
}

const QPainterPath &longBodyPath()
{
    static const QPainterPath path = [] {
        QPainterPath p = DiagramRenderer::parseSvgPath(kLongBody);
        p.setFillRule(Qt::OddEvenFill);
        return p;
    }();
    return path;
}

bool positive(const QRectF &r)
{
    return r.width() > 0 && r.height() > 0;
}

void unite(QRectF &bounds, const QRectF &r)
{
    if (!positive(r))
        return;
    bounds = bounds.isNull() ? r : bounds.united(r);
}

// unite() ignores rectangles without area, so a bare point would not widen the view; the tiny size
// makes it count.
QRectF pointRect(const QPointF &p)
{
    return QRectF(p, QSizeF(0.001, 0.001));
}

bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max({1.0, std::abs(a), std::abs(b)});
}

void drawDotted(QPainter &painter, const DiagramMapping &m, const QRectF &mm, const QColor &fill)
{
    if (!positive(mm))
        return;
    const QRectF px = m.mapRect(mm);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRect(px);
    // Dots sit 10 mm apart and are left out when that is under 4 pixels, so below a scale of 0.4.
    if (10 * m.scale >= 4 && DiagramRenderer::kDot.alpha() > 0) {
        painter.setClipRect(px, Qt::IntersectClip);
        painter.setBrush(DiagramRenderer::kDot);
        const double r = std::max(0.6, std::min(1.2, 0.8 * m.scale));
        // Both edges get dots: a width of 340 mm gives i from 0 to 34, and the 0.01 keeps the last
        // column when the width comes out a hair short.
        for (int i = 0; 10.0 * i <= mm.width() + 0.01; ++i)
            for (int j = 0; 10.0 * j <= mm.height() + 0.01; ++j)
                painter.drawEllipse(m.map(QPointF(mm.left() + 10.0 * i, mm.y() + 10.0 * j)), r, r);
        // Half of the outline's stroke lies outside px and would be cut by the clip. restore()
        // brings back the caller's clip.
        painter.setClipping(false);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(px);
    painter.restore();
}

void drawScrew(QPainter &painter, const QPointF &c, double r, const QColor &cross)
{
    if (r < 1.5)
        return;
    painter.setBrush(DiagramRenderer::kScrew);
    painter.drawEllipse(c, r, r);
    static const double pts[][2] = {{5, -3.333},   {1.667, -0.001}, {5.001, 3.333}, {3.335, 5},
                                    {0, 1.666},    {-3.333, 5},     {-5, 3.333},    {-1.667, -0.001},
                                    {-4.999, -3.333}, {-3.332, -5}, {0, -1.668},    {3.333, -5}};
    // The corners are given for a radius of 9 and scaled from there, so the cross reaches 5/9 of
    // the radius on each axis.
    QPolygonF poly;
    for (const auto &p : pts)
        poly << c + QPointF(p[0], p[1]) * (r / 9);
    painter.setBrush(cross);
    painter.drawPolygon(poly);
}

} // namespace

// bounds.left() lands on x0 and the smallest Y on y0, the lower pixel edge; the subtraction flips
// Y. With scale 2, y0 500 and bounds starting at Y -10, Y 40 lands on 400.
QPointF DiagramMapping::map(const QPointF &mm) const
{
    if (!(scale > 0))
        return QPointF(0, 0);
    return QPointF(x0 + (mm.x() - bounds.left()) * scale, y0 - (mm.y() - bounds.y()) * scale);
}

QRectF DiagramMapping::mapRect(const QRectF &mm) const
{
    if (!(scale > 0))
        return QRectF();
    return QRectF(map(mm.topLeft()), map(mm.bottomRight())).normalized();
}

DiagramMapping DiagramRenderer::mapping(const DiagramState &s, const QRectF &rect)
{
    QRectF b;
    if (s.workAreaPresent)
        unite(b, s.workArea);
    if (!s.rotaryMode && s.anchorsVisible) {
        // With width 15, length 100 and the anchor at (15, 15) the square runs from (0, 0) to
        // (100, 100). drawAnchor() takes the same smaller value, so view and drawing agree.
        const double m = std::min(s.anchorWidth, s.anchorLength);
        unite(b, QRectF(s.anchor1 - QPointF(m, m), QSizeF(s.anchorLength, s.anchorLength)));
        if (s.secondAnchorVisible)
            unite(b, QRectF(s.anchor2 - QPointF(m, m), QSizeF(s.anchorLength, s.anchorLength)));
    }
    if (s.rotaryMode && s.rotaryPictureVisible) {
        unite(b, s.rotaryZone);
        unite(b, s.pictureBox);
    }
    if (s.stock.visible)
        unite(b, s.stock.rect);
    if (s.toolpathAreaVisible) {
        unite(b, s.toolpathRect);
        if (s.targetRequested)
            unite(b, s.targetRect);
    }
    if (s.workOriginVisible)
        unite(b, pointRect(s.workOrigin));
    if (s.zProbeVisible && !s.rotaryMode)
        unite(b, pointRect(s.zProbePoint));
    // With nothing to show, a 340 by 240 mm area at the origin is used, so the divisions below
    // have a real size.
    if (!positive(b))
        b = QRectF(b.isNull() ? QPointF(0, 0) : b.normalized().topLeft(), QSizeF(340, 240));
    // The margin is 4% of the longer side and at least 2 mm: 340 by 240 gets 13.6 on each side and
    // becomes 367.2 by 267.2. In 734.4 by 600 pixels the scale is then the smaller of 2 and about
    // 2.25, so 2.
    const double grow = std::max(2.0, 0.04 * std::max(b.width(), b.height()));
    b.adjust(-grow, -grow, grow, grow);

    DiagramMapping m;
    m.bounds = b;
    m.scale = std::min(rect.width() / b.width(), rect.height() / b.height());
    m.x0 = rect.left() + (rect.width() - b.width() * m.scale) / 2;
    // y0 is the lower edge of the centred picture, because map() counts upwards from it: in that
    // example top + 32.8 + 534.4.
    m.y0 = rect.top() + (rect.height() - b.height() * m.scale) / 2 + b.height() * m.scale;
    return m;
}

// Cuts the warning strip with the toolpath frame and, when requested, the target frame, so the
// list holds at most two areas and is empty while the toolpath is hidden.
std::vector<QRectF> DiagramRenderer::warningAreas(const DiagramState &s)
{
    std::vector<QRectF> list;
    if (!s.workAreaPresent || !positive(s.warningStrip) || !s.toolpathAreaVisible)
        return list;
    const auto take = [&](const QRectF &area) {
        const QRectF r = s.warningStrip.intersected(area.normalized());
        if (!(r.width() > 1e-9 && r.height() > 1e-9))
            return;
        // When toolpath and target coincide, the same area would be listed twice and its
        // translucent fill painted twice, making it stronger.
        for (const QRectF &k : list)
            if (nearlyEqual(k.x(), r.x()) && nearlyEqual(k.y(), r.y())
                && nearlyEqual(k.width(), r.width()) && nearlyEqual(k.height(), r.height()))
                return;
        list.push_back(r);
    };
    take(s.toolpathRect);
    if (s.targetRequested)
        take(s.targetRect);
    return list;
}

// Row order here is the order on screen. Mode 1 lists rows even for hidden items, apart from auto
// levelling on a rotary job; mode 2 forces just the target row; with other values the rows follow
// what is visible. The warning row needs a real overlap in every mode.
std::vector<const char *> DiagramRenderer::legendRows(const DiagramState &s)
{
    std::vector<const char *> rows;
    if (!warningAreas(s).empty())
        rows.push_back(kLegendWarning);
    if (s.legendMode == 1 || s.toolpathAreaVisible)
        rows.push_back(kLegendToolpath);
    if (s.legendMode == 1 || s.legendMode == 2 || (s.toolpathAreaVisible && s.targetRequested))
        rows.push_back(kLegendTarget);
    if (s.legendMode == 1 || s.workOriginVisible)
        rows.push_back(kLegendWorkOrigin);
    if (s.legendMode == 1 || s.zProbeVisible)
        rows.push_back(kLegendZProbe);
    if ((s.legendMode == 1 && !s.rotaryMode) || s.autoLevelVisible)
        rows.push_back(kLegendAutoLevel);
    return rows;
}

// A pixmap supplied with the stock wins over the key; a null result tells paint() to fill the
// shape with a colour.
QPixmap DiagramRenderer::stockPixmap(const StockOverlay &stock)
{
    if (!stock.pixmap.isNull())
        return stock.pixmap;
    if (stock.imageKey.isEmpty())
        return QPixmap();
    const auto found = stockImages.constFind(stock.imageKey);
    if (found != stockImages.constEnd())
        return *found;
    // Cached even when the load fails, so a missing image is looked up once.
    const QPixmap loaded(QStringLiteral(":/images/ControlImage/Stock/%1.png").arg(stock.imageKey));
    stockImages.insert(stock.imageKey, loaded);
    return loaded;
}

namespace {

// Joins the two arms, given in pixels, into an L. Each is laid out as if 203 long and 36 thick,
// and one under 2 pixels in either direction is left out; with both left out the path is empty and
// drawAnchor() stops.
QPainterPath anchorShape(const QRectF &h, const QRectF &v)
{
    QPainterPath shape;
    if (h.width() >= 2 && h.height() >= 2) {
        const double u = h.width() / 203;
        // The smaller of the two scales keeps the notch round and inside the arm. An arm of 406 by
        // 72 pixels gives u = 2 and r = 22, with the notch centred 194 pixels from the left end.
        const double r = 11 * std::min(u, h.height() / 36);
        QPainterPath p;
        p.moveTo(h.bottomLeft());
        p.lineTo(h.bottomRight());
        p.lineTo(h.topRight());
        p.lineTo(h.left() + 97 * u + r, h.top());
        // Qt counts angles counter-clockwise, so -180 from the right passes the lowest point and
        // cuts the half circle into the arm; +180 would bulge outwards.
        p.arcTo(QRectF(h.left() + 97 * u - r, h.top() - r, 2 * r, 2 * r), 0, -180);
        p.lineTo(h.topLeft());
        p.closeSubpath();
        shape = shape.united(p);
    }
    if (v.width() >= 2 && v.height() >= 2) {
        const double w = v.height() / 203;
        const double r = 11 * std::min(v.width() / 36, w);
        QPainterPath p;
        p.moveTo(v.bottomLeft());
        p.lineTo(v.topLeft());
        p.lineTo(v.topRight());
        p.lineTo(v.right(), v.top() + 97 * w - r);
        p.arcTo(QRectF(v.right() - r, v.top() + 97 * w - r, 2 * r, 2 * r), 90, 180);
        p.lineTo(v.bottomRight());
        p.closeSubpath();
        shape = shape.united(p);
    }
    return shape;
}

void drawAnchor(QPainter &painter, const DiagramMapping &m, const DiagramState &s, const QPointF &a,
                bool dimmed)
{
    const double mm = std::min(s.anchorWidth, s.anchorLength);
    const double l = s.anchorLength;
    const QRectF h = m.mapRect(QRectF(a - QPointF(mm, mm), QSizeF(l, mm)));
    const QRectF v = m.mapRect(QRectF(a - QPointF(mm, mm), QSizeF(mm, l)));
    const QPainterPath shape = anchorShape(h, v);
    if (shape.isEmpty())
        return;
    painter.save();
    if (dimmed)
        painter.setOpacity(DiagramRenderer::kDimOpacity);
    painter.setPen(Qt::NoPen);
    painter.fillPath(shape, DiagramRenderer::kAnchor);
    const double ua = h.width() / 203;
    const double rh = 9 * std::min(ua, h.height() / 36);
    drawScrew(painter, QPointF(h.left() + 65 * ua, h.center().y()), rh, DiagramRenderer::kWorkAreaFill);
    drawScrew(painter, QPointF(h.left() + 174 * ua, h.center().y()), rh, DiagramRenderer::kWorkAreaFill);
    // Counted from the upper, free end: 29 of 203 from there is 174 from the corner, the same
    // place as the outer screw of the other arm.
    drawScrew(painter, QPointF(v.center().x(), v.top() + 29 * v.height() / 203),
              9 * std::min(v.width() / 36, v.height() / 203), DiagramRenderer::kWorkAreaFill);
    painter.restore();
}

void drawRotaryPicture(QPainter &painter, const DiagramMapping &m, const DiagramState &s)
{
    const QRectF box = m.mapRect(s.pictureBox);
    if (!positive(s.pictureBox) || box.width() < 0.5 || box.height() < 0.5)
        return;
    painter.save();
    if (s.workAreaPresent) {
        const QRectF work = m.mapRect(s.workArea);
        const double top = std::min(box.top(), work.top());
        const double height = std::max(1.0, std::max(box.bottom(), work.bottom()) - top);
        // Cuts off what sticks out left of the work area; 1e6 leaves the right side open, and the
        // height covers the picture box and the work area together.
        painter.setClipRect(QRectF(work.left(), top, 1e6, height), Qt::IntersectClip);
    }
    painter.translate(box.topLeft());
    painter.scale(box.width() / kPictureWidth, box.height() / kPictureHeight);
    // Picture units count down from the box's upper edge, which is bottom() here since Y points up
    // in millimetres.
    const double boxTop = s.pictureBox.bottom();
    const double perUnit = kPictureHeight / s.pictureBox.height();
    if (s.longBody && s.rotaryZone.height() > 0) {
        // b and d are the zone's upper edge and height in picture units. A box 116.5 mm high has 2
        // units per mm, so a zone 97 mm high that starts 10 mm below the box's upper edge gives b
        // = 20 and d = 194, a scale of 1.
        const double b = (boxTop - s.rotaryZone.bottom()) * perUnit;
        const double d = (boxTop - s.rotaryZone.top()) * perUnit - b;
        if (d > 1) {
            painter.save();
            // Places X 106.469 of the long body on the frame's left edge at -0.74; the clip below
            // ends at the same X and hides the strips beyond.
            painter.translate(-0.74 - d / 194 * 106.469, b);
            painter.scale(d / 194, d / 194);
            painter.setClipRect(QRectF(-1, -1, 107.469, 196), Qt::IntersectClip);
            QPen pen(QColor(51, 52, 54), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            // A cosmetic pen stays 1 pixel wide although the painter is scaled, and possibly by
            // different amounts in X and Y.
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.setBrush(QColor(80, 80, 82));
            painter.drawPath(longBodyPath());
            painter.restore();
        }
    }
    QPen outline(QColor(26, 26, 26), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    outline.setCosmetic(true);
    painter.setPen(outline);
    for (const OutlinePath &p : outlineSet(s.outlineVariant == 0)) {
        painter.setBrush(p.fill);
        painter.drawPath(p.path);
    }
    // e is the left end of the frame. Without the long body the frame is stretched to the zone's
    // left edge: a box 53 mm wide has 2 units per mm, so a zone starting 20 mm further left gives
    // e = -40.
    double e = -0.74;
    if (!s.longBody && s.rotaryZone.width() > 0)
        e = std::min(-0.74, (s.rotaryZone.left() - s.pictureBox.left()) * kPictureWidth
                                / s.pictureBox.width());
    if (e < -0.74) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(80, 80, 82));
        // Reaches 1.5 units past the frame's own left edge to paint over its outline, so the join
        // does not show; 52.4 and 129.14 repeat the top and height of kFrame.
        painter.drawRect(QRectF(e, 52.4, -0.74 - e + 1.5, 129.14));
    }
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // Redrawn after the fill above, which covers edges of the frame. The count passed to
    // drawLines() must match the array.
    const QLineF lines[] = {{e, 52.4, 9.3, 52.4},     {e, 62.05, 10.54, 62.05},
                            {e, 171.52, 10.54, 171.52}, {e, 181.54, 9.3, 181.54},
                            {e, 52.4, e, 181.54},     {31.2, 85.5764, 43.25, 85.5764}};
    painter.drawLines(lines, 6);
    painter.restore();
}

// paint() calls this twice: the fill goes beneath the job frames, the outline on top of
// everything, legend included.
void drawWarnings(QPainter &painter, const DiagramMapping &m, const DiagramState &s, bool fill)
{
    for (const QRectF &r : DiagramRenderer::warningAreas(s)) {
        painter.save();
        if (fill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DiagramRenderer::kWarningFill);
        } else {
            painter.setPen(QPen(DiagramRenderer::kWarningOutline, 2.5, Qt::SolidLine, Qt::SquareCap,
                                Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRect(m.mapRect(r));
        painter.restore();
    }
}

void drawFrame(QPainter &painter, const DiagramMapping &m, const DiagramState &s, const QRectF &mm,
               bool dashed)
{
    const QRectF r = mm.normalized();
    // Skips a frame with no extent at all; one that is flat in a single direction still shows as a
    // line.
    if (r.width() <= 0 && r.height() <= 0)
        return;
    const double width = s.scanMargin ? (s.rotaryMode ? 3.5 : 2.5) : 1.5;
    painter.setPen(QPen(DiagramRenderer::kToolpath, width, dashed ? Qt::DashLine : Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m.mapRect(r));
}

void drawMarker(QPainter &painter, const QPointF &at, QColor colour, double r)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    QColor halo = colour;
    halo.setAlpha(70);
    painter.setBrush(halo);
    painter.drawEllipse(at, 1.7 * r, 1.7 * r);
    painter.setBrush(colour);
    painter.drawEllipse(at, r, r);
    painter.restore();
}

void drawLegend(QPainter &painter, const QRectF &rect, const DiagramState &s)
{
    if (rect.width() < 200 || rect.height() < 120)
        return;
    const std::vector<const char *> rows = DiagramRenderer::legendRows(s);
    if (rows.empty())
        return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    std::vector<QString> texts;
    double w = 0;
    for (const char *row : rows) {
        texts.push_back(QCoreApplication::translate("QObject", row));
        w = std::max(w, metrics.horizontalAdvance(texts.back()));
    }
    const int n = int(rows.size());
    // The width is 10 padding, 10 glyph, 6 gap, the longest text and 10 padding. Rows are 12 high
    // with 6 between them, so three rows give 36 + 12 + 20 = 68; the 18 used below is one row with
    // its gap.
    const QRectF box(rect.left() + 10, rect.top() + 10, w + 36, 12.0 * n + 6.0 * (n - 1) + 20);
    // A legend that would stick out of the rectangle is left out entirely, not cut.
    if (!rect.contains(box)) {
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(DiagramRenderer::kLegendBox);
    painter.drawRoundedRect(box, 8, 8);
    for (int k = 0; k < n; ++k) {
        const QRectF glyph(box.left() + 10, box.top() + 10 + 18 * k + 1, 10, 10);
        const char *row = rows[std::size_t(k)];
        const QColor colour = row == kLegendWarning      ? DiagramRenderer::kWarningSwatch
                              : row == kLegendWorkOrigin ? DiagramRenderer::kWorkOrigin
                              : row == kLegendZProbe     ? DiagramRenderer::kZProbe
                              : row == kLegendAutoLevel  ? DiagramRenderer::kAutoLevel
                                                         : DiagramRenderer::kToolpath;
        if (row == kLegendWarning || row == kLegendToolpath) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            // Moves in by half the pen width, so the stroke stays within the 10 pixel glyph.
            painter.drawRect(glyph.adjusted(0.75, 0.75, -0.75, -0.75));
        } else if (row == kLegendTarget) {
            painter.setPen(Qt::NoPen);
            const QRectF g = glyph.adjusted(0.5, 0.5, -0.5, -0.5);
            const double t = 1.8;
            const QRectF marks[] = {
                {g.left(), g.top(), t, t}, {g.right() - t, g.top(), t, t},
                {g.left(), g.bottom() - t, t, t}, {g.right() - t, g.bottom() - t, t, t},
                {g.center().x() - 1.5, g.top(), 3, t}, {g.center().x() - 1.5, g.bottom() - t, 3, t},
                {g.left(), g.center().y() - 1.5, t, 3}, {g.right() - t, g.center().y() - 1.5, t, 3}};
            for (const QRectF &mark : marks)
                painter.fillRect(mark, colour);
        } else if (row == kLegendAutoLevel) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            for (double dx : {2.5, 5.0, 7.5})
                for (double dy : {2.5, 5.0, 7.5})
                    painter.drawEllipse(glyph.topLeft() + QPointF(dx, dy), 1.1, 1.1);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(glyph.center(), 5, 5);
        }
        painter.setPen(DiagramRenderer::kText);
        painter.drawText(QRectF(box.left() + 26, box.top() + 10 + 18 * k, w, 12),
                         Qt::AlignLeft | Qt::AlignVCenter, texts[std::size_t(k)]);
    }
    painter.restore();
}

void drawSizeLabel(QPainter &painter, const QRectF &rect, const DiagramState &s)
{
    if (!s.workAreaPresent || !(s.workArea.width() > 0) || rect.height() < 90)
        return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(DiagramRenderer::kText);
    const QString text = QCoreApplication::translate("QObject", kSizeLabel)
                             .arg(s.workArea.width(), 0, 'f', 1)
                             .arg(s.workArea.height(), 0, 'f', 1);
    // Kept 12 pixels from the right and lower edges, with bottomInset raising it further.
    painter.drawText(rect.adjusted(0, 0, -12, -12 - s.bottomInset), Qt::AlignRight | Qt::AlignBottom,
                     text);
    painter.restore();
}

} // namespace

// The painter is saved on entry and restored at the end, so changes to pen, brush and clip do not
// reach the caller. An empty rectangle draws nothing.
void DiagramRenderer::paint(QPainter &painter, const QRectF &rect, const DiagramState &s)
{
    if (!positive(rect))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect, kPageBackground);
    QPainterPath panel;
    panel.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    painter.fillPath(panel, kPanel);
    // Keeps the drawing inside the rounded corners. ReplaceClip drops any clip the caller had set,
    // until restore().
    painter.setClipPath(panel, Qt::ReplaceClip);

    const DiagramMapping m = mapping(s, rect);
    if (m.scale > 0) {
        if (s.workAreaPresent)
            drawDotted(painter, m, s.workArea, kWorkAreaFill);
        if (!s.rotaryMode) {
            if (s.workAreaPresent && s.anchorsVisible && s.anchorWidth > 0 && s.anchorLength > 0) {
                // The anchor not in use is dimmed; a value other than 1 or 2 dims neither.
                drawAnchor(painter, m, s, s.anchor1, s.activeAnchor == 2);
                if (s.secondAnchorVisible)
                    drawAnchor(painter, m, s, s.anchor2, s.activeAnchor == 1);
            }
        } else if (s.rotaryPictureVisible) {
            drawDotted(painter, m, s.rotaryZone, kRotaryZoneFill);
        }
        if (s.stock.visible && positive(s.stock.rect)) {
            QRectF r = m.mapRect(s.stock.rect);
            r.setWidth(std::max(1.0, r.width()));
            r.setHeight(std::max(1.0, r.height()));
            QPainterPath shape;
            if (s.stock.shape == 1)
                shape.addEllipse(r);
            else
                shape.addRect(r);
            painter.save();
            const QPixmap image = stockPixmap(s.stock);
            const QPen pen(kStockOutline, 1);
            if (image.isNull()) {
                painter.setPen(pen);
                painter.setBrush(s.stock.fillColor.isValid() ? s.stock.fillColor : kStockFill);
                painter.drawPath(shape);
            } else {
                painter.setClipPath(shape, Qt::IntersectClip);
                if (s.stock.tiled) {
                    painter.fillRect(r, QBrush(image));
                } else {
                    // Scales the image to cover the whole shape and lets the clip cut the rest:
                    // 100 by 50 on 200 by 200 pixels becomes 400 by 200 and loses 100 on each
                    // side.
                    const QSize size(std::max(1, int(std::lround(r.width()))),
                                     std::max(1, int(std::lround(r.height()))));
                    const QPixmap scaled =
                        image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                    painter.drawPixmap(r.center() - QPointF(scaled.width(), scaled.height()) / 2, scaled);
                }
                painter.setClipping(false);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(shape);
            }
            painter.restore();
        }
        if (s.rotaryMode && s.rotaryPictureVisible)
            drawRotaryPicture(painter, m, s);
        drawWarnings(painter, m, s, true);
        if (s.toolpathAreaVisible) {
            drawFrame(painter, m, s, s.toolpathRect, false);
            if (s.targetRequested)
                drawFrame(painter, m, s, s.targetRect, true);
        }
        if (s.autoLevelVisible && s.toolpathAreaVisible && positive(s.toolpathRect.normalized())) {
            const QRectF t = s.toolpathRect.normalized();
            const int c = std::min(s.autoLevelColumns, DiagramState::kMaxAutoLevelCount);
            const int r = std::min(s.autoLevelRows, DiagramState::kMaxAutoLevelCount);
            // Points reach both edges: 5 columns across 100 mm stand 25 mm apart. Below two the
            // step is 0, which avoids dividing by zero, and the loops still run once and put the
            // point on the left or lower edge.
            const double sx = c >= 2 ? t.width() / (c - 1) : 0;
            const double sy = r >= 2 ? t.height() / (r - 1) : 0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(kAutoLevel);
            for (int i = 0; i < std::max(c, 1); ++i)
                for (int j = 0; j < std::max(r, 1); ++j)
                    painter.drawEllipse(m.map(QPointF(t.left() + i * sx, t.y() + j * sy)), 3, 3);
        }
        if (s.workOriginVisible)
            drawMarker(painter, m.map(s.workOrigin), kWorkOrigin, 6);
        if (s.zProbeVisible)
            drawMarker(painter, m.map(s.zProbePoint), kZProbe, 5.5);
    }
    // Label and legend are placed in rect itself, not through the mapping, and drawn without the
    // panel clip, which is set again for the warning outlines.
    painter.setClipping(false);
    if (s.sizeLabelVisible)
        drawSizeLabel(painter, rect, s);
    if (s.legendVisible)
        drawLegend(painter, rect, s);
    if (m.scale > 0) {
        painter.setClipPath(panel, Qt::ReplaceClip);
        drawWarnings(painter, m, s, false);
    }
    painter.restore();
}

// Reads the M, L, H, V, C, S and Z commands in absolute and relative form. Input it cannot read
// ends the parsing, and what was read up to there is returned; null gives an empty path.
QPainterPath DiagramRenderer::parseSvgPath(const char *data)
{
    QPainterPath path;
    if (!data)
        return path;
    const char *p = data;
    QPointF current;
    QPointF start;
    QPointF lastControl;
    bool open = false;
    char command = 0;
    char previous = 0;
    const auto skip = [&] {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ',')
            ++p;
    };
    // Advances past a number only when one was read. from_chars() does not accept a leading plus,
    // so that is stepped over, and it stops at the first character that cannot belong, so
    // H10.54V181.54 needs no spaces.
    const auto number = [&](double &out) {
        skip();
        // from_chars reads the C locale's decimal point whatever the program's locale is.
        const char *first = *p == '+' ? p + 1 : p;
        const char *last = first + std::strlen(first);
        const auto result = std::from_chars(first, last, out);
        if (result.ec != std::errc() || result.ptr == first)
            return false;
        p = result.ptr;
        return true;
    };
    for (;;) {
        skip();
        if (!*p)
            break;
        const char c = *p;
        // A letter sets the command; a number in its place repeats the last one, as in L1 2 3 4.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (!std::strchr("MLHVCSZmlhvcsz", c))
                break;
            command = c;
            ++p;
        } else if (command == 0 || command == 'Z' || command == 'z') {
            break; // a number where a letter is required
        }
        const bool rel = command >= 'a';
        const QPointF base = rel ? current : QPointF();
        double a = 0, b = 0, c2 = 0, d = 0, e = 0, f = 0;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so one case serves both
        // forms.
        switch (command | 0x20) {
        case 'm':
            if (!number(a) || !number(b))
                goto done;
            if (open)
                path.closeSubpath();
            current = base + QPointF(a, b);
            start = current;
            path.moveTo(current);
            open = true;
            // Further pairs after a move are lines, so M0 0 10 0 draws from the origin to (10, 0).
            command = rel ? 'l' : 'L';
            previous = 'm';
            continue;
        case 'l':
            if (!number(a) || !number(b))
                goto done;
            current = base + QPointF(a, b);
            path.lineTo(current);
            break;
        case 'h':
            if (!number(a))
                goto done;
            current.setX(rel ? current.x() + a : a);
            path.lineTo(current);
            break;
        case 'v':
            if (!number(a))
                goto done;
            current.setY(rel ? current.y() + a : a);
            path.lineTo(current);
            break;
        case 'c':
            if (!number(a) || !number(b) || !number(c2) || !number(d) || !number(e) || !number(f))
                goto done;
            lastControl = base + QPointF(c2, d);
            current = base + QPointF(e, f);
            path.cubicTo(base + QPointF(a, b), lastControl, current);
            previous = 'c';
            continue;
        case 's': {
            if (!number(a) || !number(b) || !number(c2) || !number(d))
                goto done;
            // S continues smoothly by mirroring the last control point about the current point: at
            // (10, 0) with the last control at (8, 3) the new one is (12, -3). Without a curve
            // just before it, the current point is used.
            const QPointF first = previous == 'c' ? current * 2 - lastControl : current;
            lastControl = base + QPointF(a, b);
            const QPointF end = base + QPointF(c2, d);
            path.cubicTo(first, lastControl, end);
            current = end;
            previous = 'c';
            continue;
        }
        case 'z':
            path.closeSubpath();
            current = start;
            open = false;
            break;
        default:
            goto done;
        }
        // Reached by the commands that leave the switch with break; it stops a later S from
        // mirroring an outdated control point.
        previous = command | 0x20;
    }
done:
    if (open)
        path.closeSubpath();
    return path;
}
