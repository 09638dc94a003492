#pragma once

// Stop read inside the medial axis: a large drawing spends seconds in its loops, so the job is
// asked every kStride units of work (an edge, a sample, a contour point) rather than only
// between groups.

#include <platform/Job.h>

#include <cstddef>

namespace toolpath::vcarve {

class StopReader
{
public:
    // Units of work between two asks: well under a millisecond of the loops it is read in.
    static constexpr std::size_t kStride = 4096;

    explicit StopReader(const JobContext *job) : m_job(job) {}

    // JobCancelled once the job is stopped; nothing without a job.
    void ask() const
    {
        if (m_job)
            m_job->throwIfCancelled();
    }
    // The job whose Stop a library call of `units` (points, segments) runs aside with, from
    // `aside` units on; none below, where the call ends sooner than a thread would start.
    const JobContext *jobFor(std::size_t units, std::size_t aside) const
    {
        return units >= aside ? m_job : nullptr;
    }
    // Counts units of work done and asks once a stride is full.
    void done(std::size_t units = 1)
    {
        if (!m_job)
            return;
        m_pending += units;
        if (m_pending >= kStride) {
            m_pending = 0;
            m_job->throwIfCancelled();
        }
    }

private:
    const JobContext *m_job = nullptr;
    std::size_t m_pending = 0;
};

} // namespace toolpath::vcarve
