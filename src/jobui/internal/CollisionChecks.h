#pragma once

#include <machine/CNCStatus.h>

#include <QPointF>
#include <QRectF>

// Collision risks of a work origin: the rotary chuck of a four-axis job and the warning band
// in front of the tool rack. Pure geometry on the program's bounds (work coordinates, taken
// when the program loaded) and the machine's coordinates; no program means no risk.
namespace jobui {

constexpr double kChuckClearanceMm = 45.0;
constexpr double kJawLengthMm = 42.0;
constexpr double kToolRackBandMm = 50.0;

// X of the chuck face: anchor 1 X - anchor width + the model's chuck offset
// (MachineGeometry::modelValueB).
double chuckX(const MachineGeometry &g);

// Whether the program, put at that machine origin, starts closer than kChuckClearanceMm to
// the chuck. Only four-axis programs; exactly the clearance is clear.
bool chuckRisk(const QRectF &bounds, bool fourAxis, const QPointF &origin, const MachineGeometry &g);
// Smallest X offset from the four-axis origin that keeps the program clear of the chuck.
double minimumChuckOffset(const QRectF &bounds, const MachineGeometry &g);
// X offset from the four-axis origin of the jaw end for that insertion depth.
double jawEndOffset(double insertionDepth, const MachineGeometry &g);

// The band at the large-Y edge of the work area, on the machine with the tool rack only.
QRectF toolRackWarningArea(const CNCStatus &status);
bool toolRackRisk(const CNCStatus &status, const QRectF &bounds, bool fourAxis, const QPointF &origin);

} // namespace jobui
