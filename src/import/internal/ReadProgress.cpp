#include "internal/ReadProgress.h"

#include <cmath>

namespace {

// Where each stage begins in a file's share of the work.
double stageStart(int n)
{
    switch (n) {
    case 1:
        return 0.02;
    case 2:
    case 3:
        return kReadShare;
    case 4:
        return 0.75;
    case 5:
        return 1.0;
    default:
        return -1.0;
    }
}

} // namespace

void ReadProgress::stage(int n)
{
    if (stages)
        stages(n);
    // Stage 4 comes again for every drawn object of a drawing: its share
    // is reported by the loop that emits it.
    const double start = stageStart(n);
    if (start >= 0.0 && start > reported)
        progress(start);
}

void ReadProgress::progress(double fraction)
{
    if (!std::isfinite(fraction))
        return;
    // Half a percent: a dialog shows no finer steps.
    if (reported >= 0.0 && std::fabs(fraction - reported) < 0.005)
        return;
    reported = fraction;
    job.progress(fraction);
}
