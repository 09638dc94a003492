#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

// What the machine does around a job besides cutting: trace the XY margin, probe Z and level
// the bed on a grid, for the bounds of the loaded program. Built when a job or one of these
// actions starts, carried by value in signals, never stored.
struct OperationRunConfig
{
    double dXMin = 0;
    double dYMin = 0;
    double dXMax = 0;
    double dYMax = 0;
    // The Z-probe point from the path origin (dXMin, dYMin).
    double dZProbeOffsetX = 0;
    double dZProbeOffsetY = 0;
    bool bAutoZProbe = false;
    // 1 work origin, 2 path origin: the user's choice, kept for the summaries only.
    qint32 nZProbeOriginRef = 1;
    bool bFourAxis = false;
    bool bAutoLeveling = false;
    qint32 nXPoints = 5;
    qint32 nYPoints = 5;
    double dClearanceHeight = 5.0;
    bool bScanMargin = false;

    // Stores a Z-probe point given from the work origin (reference 1) or from the path
    // origin (any other reference) as the offset from the path origin.
    void setZProbePoint(int reference, double x, double y);
};

Q_DECLARE_METATYPE(OperationRunConfig)

namespace jobui {

// Work size of the machine, X and Y, in mm.
struct WorkSize
{
    double x = 0;
    double y = 0;
};

constexpr int kMaxLevelingPoints = 99;

// The one "M495 ..." line of a run configuration, "buffer " in front when queued before the
// job. Numbers in fixed notation with 3 decimals (never an exponent). None when a value is
// not finite, the program's bounds leave the work size, the Z-probe point lies outside the
// program's bounds, or the levelling grid has fewer than 2 or more than kMaxLevelingPoints
// points along an axis or no positive height.
std::optional<QString> runConfigCommand(const OperationRunConfig &config, bool bBuffer,
                                        const WorkSize &workSize);

} // namespace jobui

namespace jobui {

// Largest probe height and tool diameter the XYZ probe cycle is asked for, in mm.
constexpr double kMaxProbeHeightMm = 100.0;
constexpr double kMaxProbeToolDiameterMm = 50.0;

// "M495.3 H%1 D%2" with 3 decimals; none unless both are finite, positive and at most the
// limits above.
std::optional<QString> xyzProbeCommand(double height, double diameter);

} // namespace jobui
