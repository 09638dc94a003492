/*
 * Keeps a top view of the machine bed up to date and paints it with the loaded program, its
 * progress and the tool on top. Setters and machine status store what is asked for, then the
 * recompute methods derive the rectangles, points and visible flags of the shared state that
 * DiagramRenderer reads. Their order matters: whether the origin is inside the bed and where the
 * job lies must be known before the Z probe and the visibility are worked out. Painting caches the
 * program in a base image and a progress image, redrawn when size, mapping, offset or program
 * change.
 */
#include "MachineDiagramWidget.h"

#include <gcode/reader/CNC.h>
#include <gcode/reader/MachineVariableTable.h>
#include <machine/CNCStateManager.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

const QColor MachineDiagramWidget::kBedColour = DiagramRenderer::kWorkAreaFill;
const QColor MachineDiagramWidget::kPendingColour(0x9a, 0xa5, 0xb1);
const QColor MachineDiagramWidget::kDoneColour(0xf0, 0x8a, 0x24);
const QColor MachineDiagramWidget::kToolColour(0xff, 0xff, 0xff);

namespace {

constexpr int kMargin = 12;
constexpr int kLegendHeight = 22;
// The rotary module picture: 106 x 233 units at 9/22 mm per unit.
constexpr double kPictureBoxWidth = 43.36363636363637;
constexpr double kPictureBoxHeight = 95.31818181818183;
constexpr double kPictureBoxHalfHeight = 47.659090909090914;
constexpr double kQ7ZoneHeight = 52;
constexpr double kZoneHeight = 102.5;
constexpr double kWarningStripDepth = 50;

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool q7Family(const QString &model)
{
    return model == QLatin1String("Q7") || model == QLatin1String("Q7Pro");
}

} // namespace

MachineDiagramWidget::MachineDiagramWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MachineDiagramWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_TranslucentBackground);
    CNCStateManager &manager = CNCStateManager::instance();
    connect(&manager, &CNCStateManager::sigConfigLoaded, this, &MachineDiagramWidget::updateFromStatus);
    connect(&manager, &CNCStateManager::sendMachineType, this, [this](int) { updateFromStatus(); });
    // The signals report later changes only, so the current status is read once here.
    updateFromStatus();
}

MachineDiagramWidget::~MachineDiagramWidget() = default;

QSize MachineDiagramWidget::sizeHint() const
{
    return QSize(540, 376);
}

QSize MachineDiagramWidget::minimumSizeHint() const
{
    return QSize(200, 150);
}

QRectF MachineDiagramWidget::warningStripRect(const MachineGeometry &c, int model)
{
    // Written as !(x > 0) so that a NaN size is rejected together with zero and negative ones.
    if (model != int(MachineModel::V3KATC) || !(c.worksizeX > 0) || !(c.worksizeY > 0))
        return QRectF();
    // Y points up, so the strip lies at the high-Y end of the bed. With anchor1Y 20, anchorWidth
    // 15 and worksizeY 300 the bed runs from 5 to 305 and the strip from 255 to 305. A bed
    // shallower than the strip is covered whole.
    const double h = std::min(kWarningStripDepth, c.worksizeY);
    const double left = c.anchor1X - c.anchorWidth;
    const double top = c.anchor1Y - c.anchorWidth + c.worksizeY;
    return QRectF(left, top - h, c.worksizeX, h);
}

void MachineDiagramWidget::applyConfig(const MachineGeometry &c, bool rotary)
{
    // The config and the rotary flag go in first because layoutRotary() and recomputeZProbe() read
    // them. The inside test has to wait for the new work area, and the visibility for the inside
    // test.
    config = c;
    state.rotaryMode = rotary;
    state.anchor1 = QPointF(c.anchor1X, c.anchor1Y);
    state.anchor2 = state.anchor1 + QPointF(c.anchor2OffsetX, c.anchor2OffsetY);
    state.anchorWidth = c.anchorWidth;
    state.anchorLength = c.anchorLength;
    state.anchorsVisible = !rotary;
    state.workAreaPresent = c.worksizeX > 0 && c.worksizeY > 0;
    // The anchor point is the inner corner of the fixture; the area starts at its outer one.
    state.workArea = QRectF(c.anchor1X - c.anchorWidth, c.anchor1Y - c.anchorWidth, c.worksizeX,
                            c.worksizeY);
    state.warningStrip = warningStripRect(c, modelEnum);
    layoutRotary();
    originInside = inside(state.workOrigin);
    recomputeZProbe();
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::layoutRotary()
{
    // Start from the defaults of a fresh state, so that leaving rotary mode keeps no zone or
    // picture from before. The variant is the exception: it comes from the caller's last request.
    const DiagramState initial;
    state.rotaryPictureVisible = initial.rotaryPictureVisible;
    state.rotaryZone = initial.rotaryZone;
    state.pictureBox = initial.pictureBox;
    state.longBody = initial.longBody;
    state.outlineVariant = requestedVariant;
    if (!state.rotaryMode)
        return;
    const double axisY = rotaryAxisY();
    const double headX = rotaryHeadX();
    const double zoneHeight = q7Family(modelText) ? kQ7ZoneHeight : kZoneHeight;
    // The zone is centred on the rotary axis, reaching 26 mm to either side for the Q7 family and
    // 51.25 mm otherwise. A negative bed width is drawn as zero.
    state.rotaryZone = QRectF(config.anchor1X - config.anchorWidth, axisY - zoneHeight / 2,
                              std::max(config.worksizeX, 0.0), zoneHeight);
    // The picture is placed by its right edge, which lies kRotaryHeadBodyWidth beyond the head's
    // X, and its middle sits on the axis.
    state.pictureBox = QRectF(headX + kRotaryHeadBodyWidth - kPictureBoxWidth,
                              axisY - kPictureBoxHalfHeight, kPictureBoxWidth, kPictureBoxHeight);
    state.longBody = config.modelValueB > 10;
    state.rotaryPictureVisible = state.pictureBox.width() > 0;
}

bool MachineDiagramWidget::inside(const QPointF &p) const
{
    // Without a known bed nothing can be judged outside, so items are not hidden for that reason.
    if (!state.workAreaPresent)
        return true;
    // The margin keeps an origin lying on the edge, or just past it, from counting as outside. A
    // NaN coordinate fails the comparisons and counts as outside.
    const QRectF grown = state.workArea.adjusted(-kInsideMargin, -kInsideMargin, kInsideMargin,
                                                 kInsideMargin);
    return p.x() >= grown.left() && p.x() <= grown.right() && p.y() >= grown.top()
           && p.y() <= grown.bottom();
}

void MachineDiagramWidget::recomputeJobAreas()
{
    // Moves the job's bounds from work coordinates to a base point on the bed. In rotary mode the
    // job is centred on the base in Y: bounds of 0 to 40 at base Y 100 become 80 to 120, where the
    // flat bed gives 100 to 140.
    const auto place = [this](const QPointF &base) {
        QRectF r = jobBounds.translated(base);
        if (state.rotaryMode)
            r.moveTop(base.y() - jobBounds.height() / 2);
        return r;
    };
    // A placement point moves just the toolpath area, as a preview; the target area and relative
    // stock stay at the work origin.
    const QPointF base = placementActive ? placementPoint : state.workOrigin;
    state.toolpathRect = jobBoundsValid ? place(base) : QRectF();
    state.targetRect = state.targetRequested && jobBoundsValid ? place(state.workOrigin) : QRectF();
    state.stock.rect = stockIsRelative ? relativeStock.translated(state.workOrigin) : absoluteStock;
}

void MachineDiagramWidget::recomputeZProbe()
{
    if (state.rotaryMode) {
        // The lowest bit of the option word selects the distance by which the probe point lies
        // left of the rotary reference point.
        const double d = (variantWord & 1) ? 7 : 3;
        state.zProbePoint = QPointF(config.anchor1X + config.rotationOffsetX - d,
                                    config.anchor1Y + config.rotationOffsetY);
    } else if (zProbeFollowsJob) {
        // With Y upwards, topLeft() of a normalised rectangle is the corner of smallest X and
        // smallest Y. It is taken from toolpathRect, so recomputeJobAreas() has to run before this
        // when the bounds or the origin change.
        state.zProbePoint = jobBoundsValid ? state.toolpathRect.normalized().topLeft() : state.workOrigin;
    }
}

// Combines what callers asked for with what can be shown. The requests are kept apart from the
// visible flags, so an item hidden because the origin left the bed comes back when the origin
// returns. originInside must be up to date.
void MachineDiagramWidget::recomputeVisibility()
{
    state.workOriginVisible = originRequested && originInside;
    state.toolpathAreaVisible = toolpathRequested && jobBoundsValid
                                && (originInside || (placementActive && inside(placementPoint)));
    // Stock in absolute coordinates does not depend on the origin, so just relative stock is
    // hidden when the origin is outside.
    state.stock.visible = stockRequested && !(stockIsRelative && !originInside);
    state.zProbeVisible = zProbeRequested && (state.rotaryMode || !zProbeFollowsJob || originInside);
}

// Each step uses results of the ones before: the probe may take its point from the job area, and
// the visibility needs the inside test.
void MachineDiagramWidget::followOrigin(const QPointF &origin)
{
    state.workOrigin = origin;
    originInside = inside(origin);
    recomputeJobAreas();
    recomputeZProbe();
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::updateFromStatus()
{
    const CNCStatus status = CNCStateManager::instance().machineStatus();
    // These three come before applyConfig(), which uses them for the probe distance, the rotary
    // zone height and the warning strip.
    variantWord = status.info.modelOptions;
    modelText = QString::fromUtf8(status.info.modelName);
    modelEnum = status.info.modelCode;
    applyConfig(status.geometry, state.rotaryMode);
    // Each status refresh sets this from the model name, replacing a value given through
    // setSecondAnchorVisible().
    const bool second = !q7Family(modelText);
    if (second != state.secondAnchorVisible) {
        state.secondAnchorVisible = second;
        update();
    }
    // The origin is the machine position minus the work position: machine X 150 with work X 30
    // puts it at 120.
    if (trackOrigin)
        followOrigin(QPointF(status.machinePos.x - status.workPos.x,
                             status.machinePos.y - status.workPos.y));
    MachineVariableTable &vars = gcode::CNC::vars();
    const double ymax = vars.value("ymax");
    const double xmax = vars.value("xmax");
    const double ymin = vars.value("ymin");
    const double xmin = vars.value("xmin");
    // Both spans must be positive, so a program that moves along one axis only is treated as
    // having no area.
    if (xmax > xmin && ymax > ymin) {
        jobBounds = QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
        jobBoundsValid = true;
        recomputeJobAreas();
    } else if (jobBoundsValid || toolpathRequested) {
        // Losing the bounds also withdraws the toolpath, target and placement requests; a later
        // program shows its areas only after they are requested again.
        jobBoundsValid = toolpathRequested = state.targetRequested = placementActive = false;
        jobBounds = state.toolpathRect = state.targetRect = QRectF();
    } else {
        return;
    }
    recomputeZProbe();
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::updateWorkOrigin(const CNCStatus &status)
{
    if (!trackOrigin)
        return;
    followOrigin(QPointF(status.machinePos.x - status.workPos.x, status.machinePos.y - status.workPos.y));
}

void MachineDiagramWidget::setTrackMachineOrigin(bool track)
{
    trackOrigin = track;
}

void MachineDiagramWidget::setRotaryMode(bool rotary)
{
    if (rotary == state.rotaryMode) {
        update();
        return;
    }
    // The stored geometry is reused, so switching modes needs no new machine status.
    applyConfig(config, rotary);
}

void MachineDiagramWidget::setOutlineVariant(int variant)
{
    if (variant == requestedVariant && variant == state.outlineVariant)
        return;
    // Outside rotary mode the variant is only remembered; layoutRotary() picks it up when the mode
    // is switched on.
    requestedVariant = variant;
    if (state.rotaryMode) {
        layoutRotary();
        update();
    }
}

void MachineDiagramWidget::setSecondAnchorVisible(bool visible)
{
    if (visible == state.secondAnchorVisible)
        return;
    state.secondAnchorVisible = visible;
    update();
}

void MachineDiagramWidget::setActiveAnchor(int anchor)
{
    const int value = anchor == 1 || anchor == 2 ? anchor : 0;
    if (value == state.activeAnchor)
        return;
    state.activeAnchor = value;
    update();
}

void MachineDiagramWidget::setWorkOrigin(const QPointF &point, bool requested)
{
    // Stored before followOrigin(), whose visibility step reads it. While tracking is on, the next
    // status update replaces the point.
    originRequested = requested;
    followOrigin(point);
}

void MachineDiagramWidget::setWorkOriginVisible(bool visible)
{
    if (visible == originRequested)
        return;
    originRequested = visible;
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setPlacementPoint(const QPointF &point)
{
    placementActive = true;
    placementPoint = point;
    recomputeJobAreas();
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::clearPlacementPoint()
{
    if (!placementActive)
        return;
    placementActive = false;
    recomputeJobAreas();
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setToolpathAreaVisible(bool visible)
{
    if (visible == toolpathRequested)
        return;
    toolpathRequested = visible;
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setTargetAreaVisible(bool visible)
{
    if (visible != state.targetRequested) {
        state.targetRequested = visible;
        recomputeJobAreas();
        recomputeVisibility();
        update();
    } else if (visible) {
        // Asking again for an area that is already requested refreshes its rectangle.
        recomputeJobAreas();
        update();
    }
}

void MachineDiagramWidget::setScanMargin(bool emphasised)
{
    if (emphasised == state.scanMargin)
        return;
    state.scanMargin = emphasised;
    update();
}

void MachineDiagramWidget::setStock(const StockOverlay &stock)
{
    state.stock = stock;
    // The incoming visible flag is only a request; recomputeVisibility() writes the flag that is
    // painted. Stock without a positive size is never requested.
    stockRequested = stock.visible && stock.rect.width() > 0 && stock.rect.height() > 0;
    stockIsRelative = false;
    absoluteStock = stock.rect;
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setStockRelative(const StockOverlay &stock)
{
    state.stock = stock;
    stockRequested = stock.visible && stock.rect.width() > 0 && stock.rect.height() > 0;
    stockIsRelative = stockRequested;
    relativeStock = stock.rect;
    // The copied rectangle is still relative here, and this step moves it to the origin: X 0 to
    // 100 with the origin at 120 becomes 120 to 220.
    recomputeJobAreas();
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::clearStockOverlay()
{
    if (!stockRequested)
        return;
    state.stock = StockOverlay();
    stockRequested = stockIsRelative = false;
    relativeStock = absoluteStock = QRectF();
    update();
}

void MachineDiagramWidget::setZProbePoint(const QPointF &point, bool requested)
{
    // An explicit point ends the following of the job until setZProbeFollowsJob() is called again.
    zProbeFollowsJob = false;
    zProbeRequested = requested;
    state.zProbePoint = point;
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setZProbeVisible(bool visible)
{
    if (visible == zProbeRequested)
        return;
    zProbeRequested = visible;
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setZProbeFollowsJob()
{
    zProbeFollowsJob = true;
    recomputeZProbe();
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setAutoLevelVisible(bool visible)
{
    if (visible == state.autoLevelVisible)
        return;
    state.autoLevelVisible = visible;
    update();
}

void MachineDiagramWidget::setAutoLevelGrid(int columns, int rows)
{
    // Keeps each count from 1 to kMaxAutoLevelCount: 0 becomes 1 and 250 becomes 100.
    const auto count = [](int n) { return std::clamp(n, 1, DiagramState::kMaxAutoLevelCount); };
    state.autoLevelColumns = count(columns);
    state.autoLevelRows = count(rows);
    update();
}

void MachineDiagramWidget::setLegendVisible(bool visible)
{
    if (visible == state.legendVisible)
        return;
    state.legendVisible = visible;
    update();
}

void MachineDiagramWidget::setLegendMode(int mode)
{
    if (mode == state.legendMode)
        return;
    state.legendMode = mode;
    update();
}

void MachineDiagramWidget::setSizeLabelVisible(bool visible)
{
    if (visible == state.sizeLabelVisible)
        return;
    state.sizeLabelVisible = visible;
    update();
}

double MachineDiagramWidget::rotaryAxisY() const
{
    return config.anchor1Y + config.rotationOffsetY;
}

double MachineDiagramWidget::rotaryHeadX() const
{
    // Measured from the bed's left edge: anchor1X 20, anchorWidth 15 and modelValueB 40 give 45.
    return config.anchor1X - config.anchorWidth + config.modelValueB;
}

void MachineDiagramWidget::setTravelArea(const QRectF &newArea)
{
    const QRectF normal = newArea.normalized();
    // NaN would pass isEmpty(), since its comparisons with 0 are false, so the corners are tested
    // as well. A rejected area leaves the previous one in place.
    if (!finitePoint(normal.topLeft()) || !finitePoint(normal.bottomRight()) || normal.isEmpty())
        return;
    state.workArea = normal;
    state.workAreaPresent = true;
    originInside = inside(state.workOrigin);
    recomputeVisibility();
    update();
}

void MachineDiagramWidget::setToolPosition(const QPointF &machine)
{
    if (!finitePoint(machine) || machine == tool)
        return;
    tool = machine;
    update();
}

void MachineDiagramWidget::setWorkOffset(const QPointF &newOffset)
{
    if (!finitePoint(newOffset) || newOffset == offset)
        return;
    // The cached layers remember the offset they were drawn with, so the next paint notices the
    // change and redraws them.
    offset = newOffset;
    update();
}

void MachineDiagramWidget::setProgram(std::vector<Segment> segments, const QRectF &bounds)
{
    program = std::move(segments);
    // The done moves must form a prefix.
    std::stable_sort(program.begin(), program.end(),
                     [](const Segment &a, const Segment &b) { return a.line < b.line; });
    programBounds = bounds;
    doneLine = 0;
    // The layer check compares size, offset and transform but not the moves, so a new program has
    // to invalidate the layers itself.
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
    doneLine = line;
    update();
}

QTransform MachineDiagramWidget::machineToPixel(const QSize &size) const
{
    const DiagramMapping m = DiagramRenderer::mapping(state, QRectF(QPointF(0, 0), QSizeF(size)));
    if (!(m.scale > 0))
        return QTransform(0, 0, 0, 0, 0, 0);
    // x0 + (x - left) s, y0 - (y - bottom) s
    return QTransform(m.scale, 0, 0, -m.scale, m.x0 - m.bounds.left() * m.scale,
                      m.y0 + m.bounds.y() * m.scale);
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
        // Rapid moves are left out. Each drawn move starts with its own moveTo(), so no line
        // bridges the gap they leave.
        if (s.rapid)
            continue;
        path.moveTo(t.map(s.from + offset));
        path.lineTo(t.map(s.to + offset));
    }
    painter.drawPath(path);
}

void MachineDiagramWidget::refreshLayers(const QSize &size, const QTransform &t) const
{
    // Moves are in program order, so the done ones are a prefix.
    const auto doneEnd = std::size_t(
        std::upper_bound(program.begin(), program.end(), doneLine,
                         [](int line, const Segment &s) { return line < s.line; })
        - program.begin());
    const bool same = layersValid && baseLayer.size() == size && layerOffset == offset
                      && layerTransform == t;
    if (!same) {
        baseLayer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before anything is drawn on it.
        baseLayer.fill(Qt::transparent);
        QPainter painter(&baseLayer);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!program.empty()) {
            // Extents first, so that the moves on its edges stay visible.
            if (programBounds.isValid()) {
                painter.setPen(QPen(QColor(0xc4, 0xcb, 0xd3), 1, Qt::DashLine));
                painter.drawRect(t.mapRect(programBounds.translated(offset)));
            }
            painter.setPen(QPen(kPendingColour, 1.2));
            // The whole program goes in with the pending colour, done moves too; the done layer
            // covers those with a wider line.
            drawSegments(painter, t, 0, program.size());
        }
        layerDone = 0;
    }
    // Strokes cannot be taken back out of the image, so when progress goes backwards the layer is
    // emptied and drawn again from the first move.
    if (!same || doneEnd < layerDone) {
        doneLayer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        doneLayer.fill(Qt::transparent);
        layerDone = 0;
    }
    // Only newly done moves are added: going from 40 to 55 draws moves 40 to 54, which keeps the
    // cost of a progress step small.
    if (doneEnd > layerDone) {
        QPainter painter(&doneLayer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kDoneColour, 1.8));
        drawSegments(painter, t, layerDone, doneEnd);
        layerDone = doneEnd;
    }
    layerOffset = offset;
    layerTransform = t;
    layersValid = true;
}

void MachineDiagramWidget::render(QPainter &painter, const QSize &size) const
{
    // An empty size would give null images, which QPainter cannot draw on.
    if (size.isEmpty())
        return;
    // The size label keeps clear of the program legend along the bottom.
    DiagramState shown = state;
    shown.bottomInset = program.empty() ? 0 : kLegendHeight;
    renderer.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), shown);
    const QTransform t = machineToPixel(size);
    refreshLayers(size, t);
    painter.save();
    // Drawn from bottom to top: the pending program, the done moves, then the tool cross, so the
    // tool stays visible.
    painter.drawImage(0, 0, baseLayer);
    painter.drawImage(0, 0, doneLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tool position is already in machine coordinates, so the work offset is not added as it
    // is for the moves.
    const QPointF p = t.map(tool);
    painter.setPen(QPen(kToolColour, 2));
    painter.drawLine(p - QPointF(8, 0), p + QPointF(8, 0));
    painter.drawLine(p - QPointF(0, 8), p + QPointF(0, 8));
    painter.drawEllipse(p, 4, 4);

    if (!program.empty()) {
        // The program's colours along the bottom edge.
        const int y = size.height() - kLegendHeight / 2 - 2;
        int x = kMargin;
        // Draws one swatch with its text and moves x on for the next. A text 30 pixels wide takes
        // x from 12 to 12 + 18 + 30 + 16 = 76.
        const auto entry = [&](const QColor &colour, const QString &text) {
            painter.fillRect(QRectF(x, y - 5, 14, 10), colour);
            x += 18;
            painter.setPen(DiagramRenderer::kText);
            const QRect box(x, y - 9, 200, 18);
            QRect used;
            // Reports the rectangle the text really took, so the spacing follows the translated
            // words and the font.
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text, &used);
            x += used.width() + 16;
        };
        entry(kToolColour, tr("Tool"));
        entry(kPendingColour, tr("Program"));
        entry(kDoneColour, tr("Done"));
    }
    painter.restore();
}

void MachineDiagramWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    render(painter, size());
}
