/*
 * Turns the regions found by workpiece recognition into the pixel, code and label of each probe
 * start point that fits one probe type, and a chosen point into a machine target.
 * buildRecognitionResult() checks the input, runs a ViewBuilder for each of the two camera views
 * and keeps one of them, then adds the message lines. A point's code ties the parts together:
 * addPoints() assigns it by probe type and corner or axis, and positionOf() maps it back to a name
 * and an XY offset. machineTarget() is called later on a single point and decides whether its
 * coordinates are good enough to move to.
 */
#include "MachineRecognition.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

// Must equal the literal context in the QT_TRANSLATE_NOOP marks: the marks file the strings under
// it, and a lookup under another context would return the English source.
const char *const kRecognitionContext = "Probe3DTaskManager";
constexpr double kStartOffset = 5.0;
constexpr double kStartHeight = 30.0;
// Each corner is compared with P1 only, so two other corners may differ from each other by up to
// 0.02 and still pass.
constexpr double kCornerZTolerance = 0.01;

// Looks the text up at call time, so a stored label keeps the language that was active when it was
// built.
QString recognitionText(const char *source)
{
    return QCoreApplication::translate(kRecognitionContext, source);
}

const char *const kFailed = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Workpiece recognition failed.");
const char *const kUnsupportedType = QT_TRANSLATE_NOOP("Probe3DTaskManager", "Unsupported recognition probe type.");
const char *const kNoImage
    = QT_TRANSLATE_NOOP("Probe3DTaskManager", "The algorithm did not return a valid recognition image.");
const char *const kNoCoordinates = QT_TRANSLATE_NOOP(
    "Probe3DTaskManager", "The selected recognition point has no verified machine X, Y and Z coordinates.");

// Filled by chained arg() calls in this order: kind, workpiece, feature, position name.
const char *const kPointLabel = QT_TRANSLATE_NOOP("Probe3DTaskManager", "%1 / Workpiece %2 / Feature %3 / %4");

// Name of a start position in its untranslated form, and the XY offset that machineTarget() adds
// to the machine coordinates of the point.
struct StartPosition
{
    const char *text;
    double dx;
    double dy;
};

// Indexed by code modulo the boss/pocket pair: corners 0..3 and 4..7, axes 8..10 and 11..13.
const StartPosition kCornerPositions[4] = {
    {QT_TRANSLATE_NOOP("Probe3DTaskManager", "Top-Left"), +kStartOffset, -kStartOffset},
    {QT_TRANSLATE_NOOP("Probe3DTaskManager", "Top-Right"), -kStartOffset, -kStartOffset},
    {QT_TRANSLATE_NOOP("Probe3DTaskManager", "Bottom-Left"), +kStartOffset, +kStartOffset},
    {QT_TRANSLATE_NOOP("Probe3DTaskManager", "Bottom-Right"), -kStartOffset, +kStartOffset},
};
// Zero offsets: an axis probe starts straight above the centre, whichever axis it measures.
const StartPosition kAxisPositions[3] = {
    {QT_TRANSLATE_NOOP("Probe3DTaskManager", "X&Y Axis"), 0, 0},
    {QT_TRANSLATE_NOOP("Probe3DTaskManager", "X Axis"), 0, 0},
    {QT_TRANSLATE_NOOP("Probe3DTaskManager", "Y Axis"), 0, 0},
};

// Code 6 gives 6 % 4 = 2, Bottom-Left; code 12 gives (12 - 8) % 3 = 1, X Axis. Codes outside 0 to
// 13 give nullptr. add() uses the result without a test because addPoints() hands out only codes
// in that range.
const StartPosition *positionOf(int code)
{
    if (code >= 0 && code < 8)
        return &kCornerPositions[code % 4];
    if (code >= 8 && code < 14)
        return &kAxisPositions[(code - 8) % 3];
    return nullptr;
}

bool isFinite(double v) { return std::isfinite(v); }

// The upper bounds are exclusive: in an image 640 wide, x = 639.5 is inside and x = 640 is not.
bool inImage(const MachineRecognitionPixel &p, const QImage &image)
{
    return p.valid && isFinite(p.x) && isFinite(p.y) && p.x >= 0 && p.x < image.width() && p.y >= 0
           && p.y < image.height();
}

// One non-finite coordinate rejects the whole outline, since a polygon with a point left out would
// show a wrong shape.
bool usableOutline(const QVector<QPointF> &outline)
{
    if (outline.size() < 2)
        return false;
    for (const QPointF &p : outline)
        if (!isFinite(p.x()) || !isFinite(p.y()))
            return false;
    return true;
}

// Common form for pixel and machine coordinates, so that one intersection routine serves both.
struct DiagonalPoint
{
    double x;
    double y;
    bool valid;
};

// Where the diagonals p0-p2 and p1-p3 cross, strictly inside both.
std::optional<QPointF> diagonalIntersection(const DiagonalPoint (&p)[4])
{
    for (const DiagonalPoint &q : p)
        if (!q.valid || !isFinite(q.x) || !isFinite(q.y))
            return std::nullopt;
    // Zero when the diagonals are parallel or one has no length; the test below then avoids
    // dividing by it. For the square (0,0), (10,0), (10,10), (0,10) it is 10 * 10 - (-10) * 10 =
    // 200.
    const double det = (p[3].y - p[1].y) * (p[2].x - p[0].x) - (p[3].x - p[1].x) * (p[2].y - p[0].y);
    if (!isFinite(det) || std::abs(det) < 1e-9)
        return std::nullopt;
    // t is the fraction along p0-p2 and u the fraction along p1-p3. In the square above both are
    // 100 / 200 = 0.5, which gives the centre (5,5).
    const double t = ((p[1].x - p[0].x) * (p[3].y - p[1].y) - (p[1].y - p[0].y) * (p[3].x - p[1].x)) / det;
    const double u = ((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x)) / det;
    // A crossing at or beyond an end means that the four points don't form a convex quadrilateral
    // in the order p0 to p3.
    if (!isFinite(t) || !isFinite(u) || t <= 0 || t >= 1 || u <= 0 || u >= 1)
        return std::nullopt;
    return QPointF(p[0].x + t * (p[2].x - p[0].x), p[0].y + t * (p[2].y - p[0].y));
}

std::optional<QPointF> pixelCentre(const MachineRecognitionRegionPoint *const (&c)[4], int view)
{
    DiagonalPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {c[i]->pixel[view].x, c[i]->pixel[view].y, c[i]->pixel[view].valid};
    return diagonalIntersection(p);
}

// P1..P4 of a rectangle named exactly once each, else none.
bool cornersOf(const MachineRecognitionRegion &region, const MachineRecognitionRegionPoint *(&corners)[4])
{
    // Exactly four points, together with the duplicate test below, guarantee that no entry of
    // corners is left null on success.
    if (region.shape != MachineRecognitionRegion::Rectangle || region.points.size() != 4)
        return false;
    for (auto &c : corners)
        c = nullptr;
    for (const MachineRecognitionRegionPoint &point : region.points) {
        int index = -1;
        for (int i = 0; i < 4; ++i)
            if (point.name == QStringLiteral("P%1").arg(i + 1))
                index = i;
        // Refuses a name other than P1 to P4 and a name seen before.
        if (index < 0 || corners[index])
            return false;
        // Points into the region's own vector, so corners is valid only while the region lives
        // unchanged.
        corners[index] = &point;
    }
    return true;
}

// Builds the result for one view entirely in its constructor; the caller then takes the public
// result member. It expects a probe type that has already been range-checked, because addPoints()
// treats whatever is left over as PocketCentre.
class ViewBuilder
{
public:
    ViewBuilder(const MachineRecognitionRegions &regions, int probeType, int view)
        : m_type(probeType)
        , m_view(view)
    {
        result.status = regions.status;
        result.view = view;
        result.captureTableY = regions.captureTableY[view];
        result.image = regions.image[view];
        // With no image or no workpiece the result keeps its status and image but has no points or
        // outlines.
        if (result.image.isNull() || regions.status == MachineRecognitionRegions::NoWorkpiece)
            return;
        // Pocket types draw on grooves only, boss types on protrusions and normal regions, so
        // outlines of the other kind aren't shown either.
        const bool pocket = probeType == PocketCorner || probeType == PocketCentre;
        if (pocket) {
            addRegions(regions.groove, recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Groove")));
        } else {
            addRegions(regions.protrusion, recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Protrusion")));
            addRegions(regions.normal, recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Normal")));
        }
        // These regions are drawn for each probe type but never yield a selectable point.
        for (const MachineRecognitionRegion &region : regions.unconfirmed)
            if (usableOutline(region.outline[view]))
                result.outlines.append({region.outline[view], true});
    }

    MachineRecognitionResult result;

private:
    void addRegions(const QVector<MachineRecognitionRegion> &list, const QString &kind)
    {
        for (const MachineRecognitionRegion &region : list) {
            // The outline is added even when addPoints() then finds nothing usable in the region.
            if (usableOutline(region.outline[m_view]))
                result.outlines.append({region.outline[m_view], region.unconfirmed});
            addPoints(region, kind);
        }
    }

    void addPoints(const MachineRecognitionRegion &region, const QString &kind)
    {
        if (region.unconfirmed)
            return;
        const QImage &image = result.image;
        const bool corner = m_type == BossCorner || m_type == PocketCorner;
        // First code of the probe type's block; the corner or axis number is added to it. The
        // blocks must agree with recognitionPointAdmitted() and positionOf().
        const int codeBase = m_type == BossCorner ? 0 : m_type == PocketCorner ? 4 : m_type == BossCentre ? 8 : 11;

        if (region.shape == MachineRecognitionRegion::Rectangle) {
            const MachineRecognitionRegionPoint *c[4];
            if (!cornersOf(region, c))
                return;
            // One corner outside this view drops the whole region, not just that corner.
            for (const auto *p : c)
                if (!inImage(p->pixel[m_view], image))
                    return;
            // Needed for corner types too, where the centre itself isn't used: it rejects corners
            // that are out of order or collapsed.
            if (!pixelCentre(c, m_view))
                return;
            if (corner) {
                // Corner order on screen: P1 top-left, P2 top-right, P3 bottom-right, P4 bottom-left.
                const int codeOffset[4] = {0, 1, 3, 2};
                // For PocketCorner, P4 gets 4 + 2 = 6, Bottom-Left, and P3 gets 4 + 3 = 7,
                // Bottom-Right.
                for (int i = 0; i < 4; ++i)
                    add(region, kind, *c[i], codeBase + codeOffset[i], false, std::nullopt);
                return;
            }
            // Starts as a copy of P1; the name, both pixels, the machine position and the measured
            // Z are all replaced below, so nothing of P1 is passed off as the centre.
            MachineRecognitionRegionPoint centre = *c[0];
            centre.name = QStringLiteral("center");
            for (int v = 0; v < 2; ++v) {
                const std::optional<QPointF> px = pixelCentre(c, v);
                centre.pixel[v] = px ? MachineRecognitionPixel{px->x(), px->y(), true} : MachineRecognitionPixel{};
            }
            DiagonalPoint machine[4];
            for (int i = 0; i < 4; ++i)
                machine[i] = {c[i]->machineX, c[i]->machineY, c[i]->machineValid};
            // The crossing of the diagonals, unlike the mean of the corners, is kept under
            // perspective, so the pixel centre and the machine centre mark the same spot. Without
            // a machine crossing the point is still listed, but machineTarget() refuses it.
            const std::optional<QPointF> xy = diagonalIntersection(machine);
            centre.machineX = xy ? xy->x() : 0;
            centre.machineY = xy ? xy->y() : 0;
            centre.machineValid = xy.has_value();
            // No height was measured at the centre itself; the corner average travels separately
            // in cornerAverageZ.
            centre.measuredZ.reset();
            if (!inImage(centre.pixel[m_view], image))
                return;
            std::optional<double> averageZ;
            // Once false it stays false. Corner heights 10.000, 10.004, 10.008 and 9.996 are level
            // and average 10.002; a corner at 10.020 leaves the average empty, and the centre then
            // has no Z.
            bool level = c[0]->measuredZ && isFinite(*c[0]->measuredZ);
            double sum = 0;
            for (const auto *p : c) {
                level = level && p->measuredZ && isFinite(*p->measuredZ)
                        && std::abs(*p->measuredZ - *c[0]->measuredZ) <= kCornerZTolerance;
                if (level)
                    sum += *p->measuredZ;
            }
            if (level)
                averageZ = sum / 4;
            // Three points on the same pixel, one each for X&Y, X and Y.
            for (int i = 0; i < 3; ++i)
                add(region, kind, centre, codeBase + i, true, averageZ);
            return;
        }
        // A circle has no corners, so it serves centre types only. It brings its own centre point,
        // whose measured Z is kept as it is.
        if (region.shape == MachineRecognitionRegion::Circle && !corner) {
            if (region.points.size() != 1 || region.points[0].name != QLatin1String("center"))
                return;
            const MachineRecognitionRegionPoint &centre = region.points[0];
            if (!inImage(centre.pixel[m_view], image))
                return;
            for (int i = 0; i < 3; ++i)
                add(region, kind, centre, codeBase + i, false, std::nullopt);
        }
    }

    void add(const MachineRecognitionRegion &region, const QString &kind, const MachineRecognitionRegionPoint &source,
             int code, bool rectangleCentre, std::optional<double> cornerAverageZ)
    {
        MachineRecognitionPoint point;
        point.pixel = QPointF(source.pixel[m_view].x, source.pixel[m_view].y);
        point.code = code;
        point.label = recognitionText(kPointLabel)
                          .arg(kind)
                          .arg(region.workpiece)
                          .arg(region.feature)
                          .arg(recognitionText(positionOf(code)->text));
        point.workpiece = region.workpiece;
        point.feature = region.feature;
        point.category = region.category;
        point.pointName = source.name;
        point.machineX = source.machineX;
        point.machineY = source.machineY;
        point.machineValid = source.machineValid;
        point.measuredZ = source.measuredZ;
        point.cornerAverageZ = cornerAverageZ;
        point.regionFlag1 = region.flag1;
        point.regionUnconfirmed = region.unconfirmed;
        point.regionFlag3 = region.flag3;
        point.reason = region.reason;
        point.referenceSurface = region.referenceSurface;
        point.height = region.height;
        point.rectangleCentre = rectangleCentre;
        result.points.append(point);
    }

    int m_type;
    int m_view;
};

} // namespace

QString recognitionPointLabel(int code)
{
    const StartPosition *position = positionOf(code);
    return position ? recognitionText(position->text) : QString();
}

// Mirrors the code blocks that addPoints() assigns; change both together.
bool recognitionPointAdmitted(int probeType, int code)
{
    switch (probeType) {
    case BossCorner:
        return code >= 0 && code <= 3;
    case PocketCorner:
        return code >= 4 && code <= 7;
    case BossCentre:
        return code >= 8 && code <= 10;
    case PocketCentre:
        return code >= 11 && code <= 13;
    default:
        return false;
    }
}

MachineRecognitionResult buildRecognitionResult(const MachineRecognitionRegions &regions, int probeType)
{
    MachineRecognitionResult result;
    result.status = regions.status;
    result.error = regions.error;
    // Any error text counts as a failure, whatever the status says, and a failure without text
    // gets a general one.
    if (regions.status == MachineRecognitionRegions::Failed || !regions.error.isEmpty()) {
        result.status = MachineRecognitionRegions::Failed;
        if (result.error.isEmpty())
            result.error = recognitionText(kFailed);
        return result;
    }
    // Relies on the four probe types being consecutive, 3 to 6.
    if (probeType < BossCorner || probeType > PocketCentre) {
        result.status = MachineRecognitionRegions::Failed;
        result.error = recognitionText(kUnsupportedType);
        return result;
    }
    MachineRecognitionResult view0 = ViewBuilder(regions, probeType, 0).result;
    MachineRecognitionResult view1 = ViewBuilder(regions, probeType, 1).result;
    // View 1 wins only if view 0 has no image or view 1 has strictly more points: 4 against 8
    // picks view 1, 8 against 8 keeps view 0. Points of the two views are never mixed, as their
    // pixels belong to different images.
    if (view0.image.isNull() || (!view1.image.isNull() && view1.points.size() > view0.points.size()))
        view0 = std::move(view1);
    if (view0.image.isNull()) {
        result.status = MachineRecognitionRegions::Failed;
        result.error = recognitionText(kNoImage);
        return result;
    }
    // Overwrites the status and error set above; nothing is lost, since the status is copied again
    // by the builder and the error is known to be empty here.
    result = std::move(view0);

    QStringList lines;
    if (regions.status == MachineRecognitionRegions::NoWorkpiece)
        lines << recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager", "No workpiece was detected."));
    else if (regions.status == MachineRecognitionRegions::SomeUnconfirmed)
        lines << recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager",
                                        "Some regions could not be confirmed. Only confirmed points can be selected."));
    else
        lines << recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Workpiece recognition completed."));
    // Counts the points of the chosen view. Skipped for NoWorkpiece, where the first line already
    // explains the empty list.
    if (result.points.isEmpty() && regions.status != MachineRecognitionRegions::NoWorkpiece)
        lines << recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager", "No confirmed points match the selected probe type."));
    for (const MachineRecognitionRegion &region : regions.unconfirmed)
        lines << recognitionText(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Unconfirmed / Workpiece %1 / Feature %2: %3"))
                     .arg(region.workpiece)
                     .arg(region.feature)
                     .arg(region.reason);
    result.message = lines.join(QLatin1Char('\n'));
    return result;
}

// Leaves *xy and *z untouched on failure; error may be null. regionFlag1 doesn't block the move,
// while ownFlag, regionUnconfirmed and regionFlag3 do.
bool MachineRecognitionPoint::machineTarget(QPointF *xy, double *z, QString *error) const
{
    if (error)
        error->clear();
    // A height measured at the point itself takes precedence over the corner average.
    const std::optional<double> pointZ = measuredZ ? measuredZ : cornerAverageZ;
    const bool qualifies = xy && z && !ownFlag && !regionUnconfirmed && !regionFlag3 && machineValid && pointZ
                           && isFinite(machineX) && isFinite(machineY) && isFinite(*pointZ);
    if (!qualifies) {
        if (error)
            *error = recognitionText(kNoCoordinates);
        return false;
    }
    // Code 1 (Top-Right) at machine (100, 200) with Z 12 gives the target (95, 195) and Z 42.
    const StartPosition *position = positionOf(code);
    if (!position) {
        if (error)
            *error = recognitionText(kUnsupportedType);
        return false;
    }
    *xy = QPointF(machineX + position->dx, machineY + position->dy);
    *z = *pointZ + kStartHeight;
    return true;
}
