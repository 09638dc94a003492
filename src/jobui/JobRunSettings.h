#pragma once

#include <machine/CNCStatus.h>

#include <QRectF>

// What the user chose for the next job: work origin, machining-area scan, levelling and the
// Z probe. One process-wide record, in memory only. GUI thread only.
namespace jobui {

// The loaded program as the settings need it: its XY bounds in work coordinates, taken once
// when the load finished, and the stock of its header (0 when not given).
struct JobProgram
{
    QRectF bounds;
    double stockLength = 0;
    double stockWidth = 0;
    double stockHeight = 0;
};

// Points of a levelling grid along a span: 5 for no span, else the first of 3, 5, 9, 15 that
// keeps span / count within kLevelingMaxPitchMm, else 15.
int levelingPointCount(double span);
constexpr double kLevelingMaxPitchMm = 30.0;
constexpr int kDefaultLevelingPoints = 5;
constexpr int kDefaultClearanceHeight = 5;

struct JobRunSettings
{
    bool fourAxis = false;
    // A jobui::WorkOriginAnchor code.
    int originReference = 0;
    double originOffsetX = 0;
    double originOffsetY = 0;
    bool autoLeveling = false;
    int levelingPointsX = 0;
    int levelingPointsY = 0;
    int clearanceHeight = 0;
    bool scanMargin = false;
    bool autoZProbe = false;
    // 1 work origin, 2 path origin.
    int zProbeReference = 0;
    double zProbeOffsetX = 0;
    double zProbeOffsetY = 0;

    // Fresh settings for a new job, with the machine's current origin as the origin.
    void initForJob(bool isFourAxis, const JobProgram &program, const CNCStatus &status);
    // Counts and height of 0 or less become the defaults; never on for a four-axis job.
    void setLeveling(bool enabled, int nx, int ny, int height);
    void setScanMargin(bool enabled) { scanMargin = enabled; }
    void setOrigin(int reference, double x, double y);
    void setZProbe(bool enabled, int reference, double x, double y);
};

JobRunSettings &jobRunSettings();

} // namespace jobui
