#pragma once

#include "ImportResult.h"

#include <platform/Job.h>

// What a reader reports while it runs, and how it learns that it should
// stop: the stage numbers to their listener, the share of the file done to
// the job. Any thread that reads; progress() may also come from threads a
// library starts for the reader, one at a time.
class ReadProgress
{
public:
    ReadProgress(JobContext &context, const ImportStages &stageListener)
        : job(context), stages(stageListener)
    {
    }

    // Tells the listener and moves the share to where the stage begins.
    void stage(int n);
    // Share of the file done, 0..1; reports that only move by a little are
    // left out, so loops may call this on every turn.
    void progress(double fraction);
    // progress() within the part [from, to] of the file.
    void progress(double from, double to, double fraction) { progress(from + (to - from) * fraction); }
    bool cancelled() const { return job.cancelled(); }
    // Throws JobCancelled once the job was asked to stop.
    void check() const { job.throwIfCancelled(); }

    JobContext &job;

private:
    const ImportStages &stages;
    double reported = -1.0;
};

// Where the reading of a file ends in its share of the work: the rest turns
// what was read into nodes.
constexpr double kReadShare = 0.7;
