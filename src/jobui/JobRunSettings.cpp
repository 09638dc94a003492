/*
 * Holds the choices for the next job and derives their starting values from the machine's current
 * origin and the program's size. initForJob() overwrites every field; the setters then change one
 * group at a time, two of them relying on the fourAxis flag it stored.
 */
#include "JobRunSettings.h"

#include "WorkOriginAnchors.h"

namespace jobui {

int levelingPointCount(double span)
{
    if (!(span > 0))
        return kDefaultLevelingPoints;
    for (int count : {3, 5, 9, 15}) {
        // A span of 100 gives 33.3 mm with 3 points and 20 mm with 5, so 5 is returned.
        if (span / count <= kLevelingMaxPitchMm)
            return count;
    }
    return 15;
}

void JobRunSettings::initForJob(bool isFourAxis, const JobProgram &program, const CNCStatus &status)
{
    fourAxis = isFourAxis;
    scanMargin = false;
    const QPointF origin = currentWorkOrigin(status);
    const MachineGeometry &g = status.geometry;
    if (fourAxis) {
        originReference = anchorCode(WorkOriginAnchor::FourAxis);
        // The X offset counts from anchor 1 plus the rotation offset: origin 120, anchor 20 and
        // rotation offset 30 give 70.
        originOffsetX = origin.x() - g.anchor1X - g.rotationOffsetX;
        originOffsetY = 0;
    } else {
        originReference = anchorCode(WorkOriginAnchor::Anchor1);
        originOffsetX = origin.x() - g.anchor1X;
        originOffsetY = origin.y() - g.anchor1Y;
    }
    const double spanX = program.bounds.width();
    const double spanY = program.bounds.height();
    levelingPointsX = kDefaultLevelingPoints;
    levelingPointsY = kDefaultLevelingPoints;
    clearanceHeight = kDefaultClearanceHeight;
    autoLeveling = false;
    if (!fourAxis) {
        if (spanX > 0 && spanY > 0) {
            levelingPointsX = levelingPointCount(spanX);
            levelingPointsY = levelingPointCount(spanY);
        }
        // Thin stock, or stock of unknown size, is worth levelling.
        autoLeveling = program.stockHeight > 0
                       && (!(program.stockLength > 0) || !(program.stockWidth > 0)
                           || program.stockHeight < 3);
    }
    autoZProbe = autoLeveling;
    zProbeReference = 2;
    // Half of each span, counted from the path origin: a span of 80 gives 40.
    zProbeOffsetX = spanX > 0 ? spanX / 2 : 0;
    zProbeOffsetY = spanY > 0 ? spanY / 2 : 0;
}

void JobRunSettings::setLeveling(bool enabled, int nx, int ny, int height)
{
    autoLeveling = enabled && !fourAxis;
    levelingPointsX = nx > 0 ? nx : kDefaultLevelingPoints;
    levelingPointsY = ny > 0 ? ny : kDefaultLevelingPoints;
    clearanceHeight = height > 0 ? height : kDefaultClearanceHeight;
}

void JobRunSettings::setOrigin(int reference, double x, double y)
{
    originReference = reference;
    originOffsetX = x;
    originOffsetY = fourAxis ? 0 : y;
}

void JobRunSettings::setZProbe(bool enabled, int reference, double x, double y)
{
    autoZProbe = enabled;
    zProbeReference = reference == 1 ? 1 : 2;
    zProbeOffsetX = x;
    zProbeOffsetY = y;
}

JobRunSettings &jobRunSettings()
{
    static JobRunSettings settings;
    return settings;
}

} // namespace jobui
