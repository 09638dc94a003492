/*
 * Compresses a timeline of one line number per second into runs and turns the machine's reported
 * line into elapsed time, progress and remaining time. buildTimelineRuns must fill the runs and
 * total first; update then runs on each status tick and moves elapsedSeconds, which
 * progressFraction and remainingSeconds read without changing it. The two format functions turn
 * seconds into short texts and share no state with the estimate.
 */
#include "MachiningProgressEstimate.h"

#include <algorithm>
#include <cmath>

namespace {

// A stopped or absurd override still lets the estimate move, at 1 %.
double speedFactor(float overridePercent)
{
    // The result is at least 0.01, so remainingSeconds can divide by it; NaN and infinity take
    // this branch too.
    if (!std::isfinite(overridePercent) || overridePercent < 1)
        return 0.01;
    return overridePercent / 100.0;
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

void MachiningProgressEstimate::reset()
{
    elapsedSeconds = 0;
    lastUpdateMs = 0;
    lastLine = 0;
    highestRunLine = 0;
}

void MachiningProgressEstimate::update(qint64 nowMs, bool running, int currentLine, float feedOverridePercent)
{
    // The clock moves on even when no timeline is loaded, so time that passed before then is not
    // added later. Zero marks a clock that has not started.
    const qint64 previous = lastUpdateMs;
    lastUpdateMs = nowMs;
    if (previous == 0)
        return;
    const double dt = double(nowMs - previous) / 1000.0;
    if (totalSeconds <= 0 || runs.empty())
        return;
    // The last run whose line is at most the current one; the first when the line lies before all.
    auto it = std::upper_bound(runs.begin(), runs.end(), currentLine,
                               [](int line, const LineTimeRun &run) { return line < run.line; });
    const LineTimeRun &run = it == runs.begin() ? runs.front() : *std::prev(it);
    if (currentLine != lastLine) {
        if (run.line > highestRunLine) {
            elapsedSeconds = std::max(elapsedSeconds, float(run.firstSecond));
            highestRunLine = run.line;
        }
        lastLine = currentLine;
    }
    if (running)
        elapsedSeconds += float(dt * speedFactor(feedOverridePercent));
    // The limit applies while paused as well, and an earlier line pulls the estimate back to the
    // end of that line's run.
    elapsedSeconds = std::clamp(elapsedSeconds, 0.0f, float(std::max(run.lastSecond, 0)));
}

float MachiningProgressEstimate::progressFraction() const
{
    if (totalSeconds <= 0)
        return 0;
    return std::clamp(elapsedSeconds / float(totalSeconds), 0.0f, 1.0f);
}

int MachiningProgressEstimate::remainingSeconds(float feedOverridePercent) const
{
    if (totalSeconds <= 0)
        return 0;
    const double left = std::max(double(totalSeconds) - double(elapsedSeconds), 0.0);
    // With 30 s of program left, an override of 50 % gives 60 s.
    return int(std::floor(left / speedFactor(feedOverridePercent)));
}

void buildTimelineRuns(MachiningProgressEstimate &estimate, const std::vector<int> &timeline)
{
    estimate.reset();
    estimate.runs.clear();
    estimate.totalSeconds = 0;
    if (timeline.empty())
        return;
    estimate.totalSeconds = qint32(timeline.size());
    qint32 first = 0;
    for (qint32 i = 1; i <= estimate.totalSeconds; ++i) {
        if (i == estimate.totalSeconds || timeline[std::size_t(i)] != timeline[std::size_t(first)]) {
            estimate.runs.push_back(LineTimeRun{timeline[std::size_t(first)], first, i - 1});
            first = i;
        }
    }
}

QString formatDuration(float seconds)
{
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    const qint64 r = s % 60;
    if (h > 0)
        return QStringLiteral("%1h%2m%3s").arg(h).arg(twoDigits(m), twoDigits(r));
    if (m > 0)
        return QStringLiteral("%1m%2s").arg(m).arg(twoDigits(r));
    return QStringLiteral("%1s").arg(r);
}

QString formatRemainingTime(int seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0");
    // Widened before adding 59 so the largest int cannot overflow. 3541 s rounds up to 60 minutes
    // and shows as "1h00m".
    const qint64 minutes = (qint64(seconds) + 59) / 60;
    const qint64 hours = minutes / 60;
    if (hours > 0)
        return QStringLiteral("%1h%2m").arg(hours).arg(twoDigits(minutes - 60 * hours));
    return QStringLiteral("%1m").arg(minutes);
}
