#pragma once

#include "../GcodeWriter.h"

#include <platform/Job.h>

#include <cstddef>

namespace gcode::detail {

// Counts the moves (or pixels) a writer handles inside one toolpath and asks the job's Stop at
// every kMoves-th, throwing JobCancelled: a toolpath of millions of moves is heard within a few
// milliseconds of text, and the count costs next to nothing. The job is taken when made: a
// writer on a helper (whose state has no job) never asks, unless made by onHelper, which only
// looks whether Stop was asked. The thread it was made for only.
class StopAsk
{
public:
    static constexpr std::size_t kMoves = std::size_t(1) << 14;

    explicit StopAsk(const GcodeWriter &w) : m_job(w.job) {}
    // For text written ahead on a helper for the writer of job (null for none).
    static StopAsk onHelper(const JobContext *job) { return StopAsk(job, true); }

    void operator()()
    {
        if (++m_count < kMoves)
            return;
        m_count = 0;
        now();
    }
    // Asks at once, as between the passes of a writer.
    void now() const
    {
        if (!m_job)
            return;
        if (!m_onHelper)
            m_job->throwIfCancelled();
        else if (m_job->stopRequested())
            throw JobCancelled();
    }

private:
    StopAsk(const JobContext *job, bool onHelper) : m_job(job), m_onHelper(onHelper) {}

    const JobContext *m_job;
    bool m_onHelper = false;
    std::size_t m_count = 0;
};

} // namespace gcode::detail
