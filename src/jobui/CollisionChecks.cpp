/*
 * Compares a job's bounds, shifted by its work origin, with the chuck and with a band along one
 * edge of the work area. It also turns the chuck limit into offsets for the rotary origin. The
 * chuck functions share one chuck position, so check and offset agree.
 */
#include "internal/CollisionChecks.h"

#include <algorithm>

namespace jobui {

namespace {

constexpr double kEpsilon = 1e-9;

double fourAxisOriginX(const MachineGeometry &g)
{
    return g.anchor1X + g.rotationOffsetX;
}

} // namespace

double chuckX(const MachineGeometry &g)
{
    return g.anchor1X - g.anchorWidth + g.modelValueB;
}

bool chuckRisk(const QRectF &bounds, bool fourAxis, const QPointF &origin, const MachineGeometry &g)
{
    if (!fourAxis || !(bounds.left() < bounds.right()))
        return false;
    return chuckX(g) + kChuckClearanceMm > bounds.left() + origin.x() + kEpsilon;
}

// Solves the chuckRisk() comparison for the offset that puts the left edge exactly on the
// clearance limit, a position kEpsilon there keeps from counting as a risk.
double minimumChuckOffset(const QRectF &bounds, const MachineGeometry &g)
{
    return chuckX(g) + kChuckClearanceMm - bounds.left() - fourAxisOriginX(g);
}

double jawEndOffset(double insertionDepth, const MachineGeometry &g)
{
    return chuckX(g) + kJawLengthMm - insertionDepth - fourAxisOriginX(g);
}

QRectF toolRackWarningArea(const CNCStatus &status)
{
    const MachineGeometry &g = status.geometry;
    if (status.info.modelCode != qint32(MachineModel::V3KATC) || !(g.worksizeX > 0) || !(g.worksizeY > 0))
        return QRectF();
    const QRectF work(g.anchor1X - g.anchorWidth, g.anchor1Y - g.anchorWidth, g.worksizeX, g.worksizeY);
    // bottom() is the largest Y here, so the band lies along the far edge.
    const double depth = std::min(kToolRackBandMm, g.worksizeY);
    return QRectF(work.left(), work.bottom() - depth, work.width(), depth);
}

bool toolRackRisk(const CNCStatus &status, const QRectF &bounds, bool fourAxis, const QPointF &origin)
{
    const QRectF band = toolRackWarningArea(status);
    if (band.isEmpty() || !(bounds.left() < bounds.right()) || !(bounds.top() < bounds.bottom()))
        return false;
    const double spanY = bounds.height();
    // A rotary job is centred on the origin in Y: a 40 mm span at Y 100 covers 80 to 120.
    const double y = fourAxis ? origin.y() - spanY / 2 : origin.y() + bounds.top();
    const QRectF path(origin.x() + bounds.left(), y, bounds.width(), spanY);
    const QRectF overlap = band.intersected(path);
    return overlap.width() > kEpsilon && overlap.height() > kEpsilon;
}

} // namespace jobui
