#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One run of equal entries of a machining timeline: the G-code line executed from its first to
// its last second.
struct LineTimeRun
{
    qint32 line = 0;
    qint32 firstSecond = 0;
    qint32 lastSecond = 0;
};

// The program time a running job has done, estimated from the line the machine reports and
// the wall time scaled by the feed override. It jumps to the start of each newly reached line
// and never runs past the end of the line being executed. A value type; GUI thread.
struct MachiningProgressEstimate
{
    std::vector<LineTimeRun> runs;
    qint32 totalSeconds = 0;
    float elapsedSeconds = 0;
    qint64 lastUpdateMs = 0;
    qint32 lastLine = 0;
    qint32 highestRunLine = 0;

    void reset();
    bool isValid() const { return totalSeconds >= 1 && !runs.empty(); }
    // The first call after a reset only starts the clock.
    void update(qint64 nowMs, bool running, int currentLine, float feedOverridePercent);
    float progressFraction() const;
    int remainingSeconds(float feedOverridePercent) const;
};

// Rebuilds the runs from a timeline of one line per second and resets the estimate.
void buildTimelineRuns(MachiningProgressEstimate &estimate, const std::vector<int> &timeline);

// "1h02m05s", "1m05s", "7s"; negative counts as 0.
QString formatDuration(float seconds);
// Whole minutes rounded up: "1h00m", "2m"; "0" for none.
QString formatRemainingTime(int seconds);
