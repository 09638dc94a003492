#pragma once

#include "../GcodeWriter.h"

#include <platform/Job.h>

#include <cstddef>

namespace gcode::detail {

// Counts the moves (or pixels) a writer handles inside one toolpath and asks the job's Stop at
// every kMoves-th, throwing JobCancelled: a toolpath of millions of moves is heard within a few
// milliseconds of text, and the count costs next to nothing. The job is taken when made: a
// writer on a helper (whose state has no job) never asks. Writer's thread only.
class StopAsk
{
public:
    static constexpr std::size_t kMoves = std::size_t(1) << 14;

    explicit StopAsk(const GcodeWriter &w) : m_job(w.job) {}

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
        if (m_job)
            m_job->throwIfCancelled();
    }

private:
    const JobContext *m_job;
    std::size_t m_count = 0;
};

} // namespace gcode::detail
