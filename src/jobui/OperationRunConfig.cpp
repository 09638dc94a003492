/*
 * Turns a run configuration, or the height and diameter of an XYZ probe, into the text of one
 * machine command, or into no command when a value is unfit. setZProbePoint first brings the probe
 * point into the path-origin form that runConfigCommand checks and prints. Checks come before any
 * text is built, so a caller never gets a partial line.
 */
#include "OperationRunConfig.h"

#include <cmath>
#include <initializer_list>

// Needs dXMin and dYMin to be set already, since they are subtracted here. With a lower corner of
// (10, 5), point (20, 15) from the work origin is stored as (10, 10).
void OperationRunConfig::setZProbePoint(int reference, double x, double y)
{
    nZProbeOriginRef = reference == 1 ? 1 : 2;
    dZProbeOffsetX = reference == 1 ? x - dXMin : x;
    dZProbeOffsetY = reference == 1 ? y - dYMin : y;
}

namespace jobui {

namespace {

QString fixed(double value)
{
    // -0.000 would read as a different number in a log; the machine takes it as 0 either way.
    const QString text = QString::asprintf("%.3f", value);
    return text == QLatin1String("-0.000") ? QStringLiteral("0.000") : text;
}

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> runConfigCommand(const OperationRunConfig &c, bool bBuffer,
                                        const WorkSize &workSize)
{
    // Goes first because comparisons with NaN are false, so a NaN bound would slip through the
    // range checks below.
    if (!allFinite({c.dXMin, c.dYMin, c.dXMax, c.dYMax, c.dZProbeOffsetX, c.dZProbeOffsetY,
                    c.dClearanceHeight}))
        return std::nullopt;
    if (c.dXMax < c.dXMin || c.dYMax < c.dYMin)
        return std::nullopt;
    // The whole program, not only its lower corner, has to fit the work size.
    for (double x : {c.dXMin, c.dXMax}) {
        if (std::abs(x) > workSize.x)
            return std::nullopt;
    }
    for (double y : {c.dYMin, c.dYMax}) {
        if (std::abs(y) > workSize.y)
            return std::nullopt;
    }
    const double spanX = c.dXMax - c.dXMin;
    const double spanY = c.dYMax - c.dYMin;
    // The offsets matter only when they will be printed. Four-axis and levelling runs send a fixed
    // O0 instead, so a stale offset does not reject them.
    const bool probeAtPoint = c.bAutoZProbe && !c.bFourAxis && !c.bAutoLeveling;
    if (probeAtPoint
        && (c.dZProbeOffsetX < 0 || c.dZProbeOffsetX > spanX || c.dZProbeOffsetY < 0
            || c.dZProbeOffsetY > spanY))
        return std::nullopt;
    if (c.bAutoLeveling
        && (c.nXPoints < 2 || c.nYPoints < 2 || c.nXPoints > kMaxLevelingPoints
            || c.nYPoints > kMaxLevelingPoints || !(c.dClearanceHeight > 0)))
        return std::nullopt;

    QString text = bBuffer ? QStringLiteral("buffer ") : QString();
    text += QStringLiteral("M495 X") + fixed(c.dXMin) + QLatin1Char('Y') + fixed(c.dYMin);
    if (c.bScanMargin)
        text += QLatin1Char('C') + fixed(c.dXMax) + QLatin1Char('D') + fixed(c.dYMax);
    if (c.bAutoZProbe && c.bFourAxis)
        text += QStringLiteral("O0");
    else if (c.bAutoZProbe && c.bAutoLeveling)
        text += QStringLiteral("O0F0");
    else if (c.bAutoZProbe)
        text += QLatin1Char('O') + fixed(c.dZProbeOffsetX) + QLatin1Char('F') + fixed(c.dZProbeOffsetY);
    else if (c.bFourAxis)
        text += QStringLiteral("R0");
    // For bounds (10, 5) to (60, 35) with probe and default grid, the line reads M495
    // X10.000Y5.000O0F0A50.000B30.000I5J5H5.000.
    if (c.bAutoLeveling) {
        text += QLatin1Char('A') + fixed(spanX) + QLatin1Char('B') + fixed(spanY) + QLatin1Char('I')
                + QString::number(c.nXPoints) + QLatin1Char('J') + QString::number(c.nYPoints)
                + QLatin1Char('H') + fixed(c.dClearanceHeight);
    }
    // Added to every four-axis line, and otherwise only when no extra action was chosen.
    if (c.bFourAxis || !(c.bScanMargin || c.bAutoZProbe || c.bAutoLeveling))
        text += QStringLiteral("P1");
    return text;
}

} // namespace jobui

namespace jobui {

std::optional<QString> xyzProbeCommand(double height, double diameter)
{
    // Written as negated ranges so that NaN, which fails every comparison, is rejected too.
    if (!(height > 0 && height <= kMaxProbeHeightMm) || !(diameter > 0 && diameter <= kMaxProbeToolDiameterMm))
        return std::nullopt;
    return QStringLiteral("M495.3 H") + fixed(height) + QStringLiteral(" D") + fixed(diameter);
}

} // namespace jobui
