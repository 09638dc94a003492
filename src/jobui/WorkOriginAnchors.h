#pragma once

#include <machine/CNCStatus.h>

#include <QPointF>
#include <QString>

#include <optional>

// The base points a work origin is set from. These codes travel in signals between the job
// page, its dialogs and the monitor panel; this table is their only home, because a code
// read as another base point moves the work origin.
namespace jobui {

enum class WorkOriginAnchor : int
{
    Anchor1 = 1,
    Anchor2 = 2,
    CurrentPosition = 3,
    FourAxis = 4,
};

struct AnchorEntry
{
    WorkOriginAnchor anchor;
    // Untranslated name for the summaries; tr() context "WorkOriginAnchors".
    const char *name;
};

// In code order.
extern const AnchorEntry kWorkOriginAnchors[4];

// The anchor of a signal's code; none for any other code.
std::optional<WorkOriginAnchor> anchorFromCode(int code);
int anchorCode(WorkOriginAnchor anchor);
QString anchorName(WorkOriginAnchor anchor);

// Machine coordinates of the base point: anchor 1 from the machine geometry, anchor 2 and
// the four-axis origin as offsets from it, the current position from the status.
QPointF anchorBasePoint(WorkOriginAnchor anchor, const CNCStatus &status);

// The machine point a work origin of (code, x, y) lands on; none for an unknown code or a
// non-finite result.
std::optional<QPointF> workOriginTarget(int code, double x, double y, const CNCStatus &status);

// The machine's current work origin, MPos - WPos, in X and Y.
QPointF currentWorkOrigin(const CNCStatus &status);

// Whether the machine reports the origin it was asked for. Reports round to 1 um, so a
// difference within kOriginToleranceMm is the same point.
constexpr double kOriginToleranceMm = 0.0015;
bool originReached(const QPointF &target, const CNCStatus &status);

} // namespace jobui
