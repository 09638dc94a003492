/*
 * Turns an anchor code and an offset into a machine point, and compares that point with the origin
 * the machine reports. Codes from outside pass through the table lookup before they become an enum
 * value; the rest is arithmetic on the status passed in, with no state kept.
 */
#include "WorkOriginAnchors.h"

#include <QCoreApplication>

#include <cmath>

namespace jobui {

const AnchorEntry kWorkOriginAnchors[4] = {
    {WorkOriginAnchor::Anchor1, QT_TRANSLATE_NOOP("WorkOriginAnchors", "Anchor1")},
    {WorkOriginAnchor::Anchor2, QT_TRANSLATE_NOOP("WorkOriginAnchors", "Anchor2")},
    {WorkOriginAnchor::CurrentPosition, QT_TRANSLATE_NOOP("WorkOriginAnchors", "Current Position")},
    {WorkOriginAnchor::FourAxis, QT_TRANSLATE_NOOP("WorkOriginAnchors", "Headstock")},
};

std::optional<WorkOriginAnchor> anchorFromCode(int code)
{
    // Searching the table instead of casting rejects codes such as 0 or 5, which would otherwise
    // become invalid enum values.
    for (const AnchorEntry &entry : kWorkOriginAnchors) {
        if (int(entry.anchor) == code)
            return entry.anchor;
    }
    return std::nullopt;
}

int anchorCode(WorkOriginAnchor anchor)
{
    return int(anchor);
}

QString anchorName(WorkOriginAnchor anchor)
{
    for (const AnchorEntry &entry : kWorkOriginAnchors) {
        if (entry.anchor == anchor)
            return QCoreApplication::translate("WorkOriginAnchors", entry.name);
    }
    return QString();
}

QPointF anchorBasePoint(WorkOriginAnchor anchor, const CNCStatus &status)
{
    const MachineGeometry &g = status.geometry;
    const QPointF anchor1(g.anchor1X, g.anchor1Y);
    switch (anchor) {
    case WorkOriginAnchor::Anchor1:
        return anchor1;
    case WorkOriginAnchor::Anchor2:
        // With anchor 1 at (10, 20) and an offset of (5, 0), anchor 2 is (15, 20).
        return anchor1 + QPointF(g.anchor2OffsetX, g.anchor2OffsetY);
    case WorkOriginAnchor::CurrentPosition:
        return QPointF(status.machinePos.x, status.machinePos.y);
    case WorkOriginAnchor::FourAxis:
        return anchor1 + QPointF(g.rotationOffsetX, g.rotationOffsetY);
    }
    return anchor1;
}

std::optional<QPointF> workOriginTarget(int code, double x, double y, const CNCStatus &status)
{
    const auto anchor = anchorFromCode(code);
    if (!anchor || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const QPointF target = anchorBasePoint(*anchor, status) + QPointF(x, y);
    // Finite offsets are not enough: the geometry or position may be non-finite, or the sum may
    // overflow.
    if (!std::isfinite(target.x()) || !std::isfinite(target.y()))
        return std::nullopt;
    return target;
}

QPointF currentWorkOrigin(const CNCStatus &status)
{
    // A machine X of -100 with a work X of 20 puts the origin at -120.
    return QPointF(status.machinePos.x - status.workPos.x, status.machinePos.y - status.workPos.y);
}

bool originReached(const QPointF &target, const CNCStatus &status)
{
    const QPointF current = currentWorkOrigin(status);
    // Each axis is tested alone: 0.001 mm off passes, 0.002 mm fails.
    return std::abs(current.x() - target.x()) <= kOriginToleranceMm
           && std::abs(current.y() - target.y()) <= kOriginToleranceMm;
}

} // namespace jobui
