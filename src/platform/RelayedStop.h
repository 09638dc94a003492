#pragma once

// The job of the thread that started a piece of work, asked from the threads working for it
// one at a time: once it has said stop (or a failure has), it says so without being asked
// again, so how often the job is asked does not hang on which thread took which piece, and
// progress reported under the same lock reaches the job from one caller. Any thread.

#include "Job.h"

#include <mutex>

class RelayedStop : public JobContext
{
public:
    // job null: only a stop told here stops.
    explicit RelayedStop(JobContext *job) : job_(job) {}

    bool cancelled() const override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!stopped_ && job_) {
            // A job that fails when asked is asked no more, as one that said stop.
            try {
                stopped_ = job_->cancelled();
            } catch (...) {
                stopped_ = true;
                throw;
            }
        }
        return stopped_;
    }
    // A stop heard or told, or the job's Stop read without asking it (the next ask hears it).
    bool stopRequested() const override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stopped_ || (job_ && job_->stopRequested());
    }
    void progress(double, const QString &) override {}

    void stop()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    // Whether a stop was heard or told, without asking the job.
    bool stopped() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }
    // Runs a report, which may ask the job itself, unless a stop was heard.
    template <typename Report> void report(const Report &work)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_)
            throw JobCancelled();
        try {
            work();
        } catch (...) {
            stopped_ = true;
            throw;
        }
    }

private:
    JobContext *job_;
    mutable std::mutex mutex_;
    mutable bool stopped_ = false;
};
