#pragma once

#include "Job.h"

#include <cstddef>

// Counts units of work (points, moves, edges) and asks the job's Stop once every Stride of
// them: a loop of millions of units is heard within a stride, and the count costs next to
// nothing. Without a job it never asks. One made by reading() only reads stopRequested(), for
// a helper thread that must not count as asking the job. The thread it was made for only.
template <std::size_t Stride>
class StrideStop
{
public:
    static constexpr std::size_t kStride = Stride;

    explicit StrideStop(const JobContext *job = nullptr) : m_job(job) {}
    static StrideStop reading(const JobContext *job)
    {
        StrideStop stop(job);
        stop.m_readOnly = true;
        return stop;
    }

    const JobContext *job() const { return m_job; }
    // A fresh count of another stride that asks (or only reads) the same job the same way: for
    // work this loop hands a stretch to, on the same thread.
    template <std::size_t Other>
    StrideStop<Other> alike() const
    {
        StrideStop<Other> stop(m_job);
        stop.m_readOnly = m_readOnly;
        return stop;
    }

    // Counts units done and asks once a stride is full.
    void done(std::size_t units = 1)
    {
        if (!m_job)
            return;
        m_count += units;
        if (m_count < Stride)
            return;
        m_count = 0;
        now();
    }
    // Asks at once, as between the passes of a loop.
    void now() const
    {
        if (!m_job)
            return;
        if (!m_readOnly)
            m_job->throwIfCancelled();
        else if (m_job->stopRequested())
            throw JobCancelled();
    }

private:
    template <std::size_t>
    friend class StrideStop;

    const JobContext *m_job;
    bool m_readOnly = false;
    std::size_t m_count = 0;
};
