#pragma once

// What work running ahead on helper threads reads for a Stop: the job's, read without asking
// it, or a flag its owner sets once the results will not be taken (an error or a Stop left
// them), so that the owner's end does not wait for work done to no use. Any thread.

#include "Job.h"

#include <atomic>

class DroppedStop : public JobContext
{
public:
    explicit DroppedStop(const JobContext *job) : m_job(job) {}
    bool cancelled() const override { return stopRequested(); }
    bool stopRequested() const override
    {
        return (m_dropped && m_dropped->load(std::memory_order_relaxed)) ||
               (m_job && m_job->stopRequested());
    }
    void progress(double, const QString & = QString()) override {}

    // The flag, which outlives this object's readers; set before the first work is added, as
    // the readers read it unguarded.
    void watch(const std::atomic<bool> &dropped) { m_dropped = &dropped; }

private:
    const JobContext *m_job;
    const std::atomic<bool> *m_dropped = nullptr;
};
