// "test slice z"'s Stop in the simulation's last stretch: once the surface is made the stock's
// corners are still copied out, a share of the run on a large stock.
#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <diagnostics/workbench/internal/WorkbenchSliceZ.h>

#include "../../stocksim/GeneratedPrograms.h"

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using workbench::SliceZStretch;

// Answers "go on" until it is armed, then for `left` more questions, then "stopped".
class StopAfterAsks : public JobContext
{
public:
    int left = 0;
    bool armed = false;
    bool stopped = false;
    int toldAfterStop = 0;

    bool cancelled() const override
    {
        auto *self = const_cast<StopAfterAsks *>(this);
        if (self->armed && !self->stopped && self->left-- <= 0)
            self->stopped = true;
        return stopped;
    }
    void progress(double, const QString & = QString()) override {}
};

// The surface done, Stop comes a few asks later: wherever it lands, through the stock's
// corners, the run ends at the ask it lands before and nothing more is told.
TEST(SliceZStop, StopInTheLastStretchEndsTheRun)
{
    FinalResultOptions options;
    // About two million triangles: the corners take a good many asks.
    options.cellSize = 0.05f;
    const std::string program = stocksimtest::combinedProgram();
    for (const int later : {1, 2, 3, 4, 5, 8}) {
        SCOPED_TRACE(later);
        StopAfterAsks job;
        job.left = later;
        const auto follower = [&job](SliceZStretch which, double done) {
            if (job.stopped)
                ++job.toldAfterStop;
            if (which == SliceZStretch::Meshing && done >= 1.0)
                job.armed = true;
        };
        bool ended = false;
        try {
            workbench::simulateSliceZ(program, options, job, follower);
        } catch (const JobCancelled &) {
            ended = true;
        }
        EXPECT_TRUE(job.stopped) << "the run ended before Stop was asked again";
        EXPECT_TRUE(ended) << "the run went on to its end after the Stop";
        EXPECT_EQ(job.toldAfterStop, 0);
    }
}

} // namespace
