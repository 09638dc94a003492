#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

// Long work off the GUI thread. The owner takes a snapshot of what the work needs on its own
// thread, starts a Job with it, and gets the work's value back on its own thread, where it may
// touch widgets and GL again. The work sees a JobContext: it checks cancelled() at its loop
// heads and reports progress, which reaches the owner coalesced (never more than one report
// waits in the owner's event queue).

// Thrown by JobContext::throwIfCancelled; a Job reports it as cancelled, not as an error.
class JobCancelled : public std::runtime_error
{
public:
    JobCancelled() : std::runtime_error("cancelled") {}
};

// What the work of a job sees. Any thread.
class JobContext
{
public:
    virtual ~JobContext() = default;
    virtual bool cancelled() const = 0;
    // Whether Stop was asked, read without counting as an ask: for a wait that must wake on
    // Stop while how often the work asks stays as it was. A context that cannot tell says no.
    virtual bool stopRequested() const { return false; }
    // fraction 0..1 of the whole work (clamped); stage names what runs now (may stay empty).
    virtual void progress(double fraction, const QString &stage = QString()) = 0;

    void throwIfCancelled() const
    {
        if (cancelled())
            throw JobCancelled();
    }
};

// The context of work run inline, as a synchronous call does: progress goes unseen, and the
// work stops once another thread sets cancelRequested.
class InlineJobContext : public JobContext
{
public:
    std::atomic<bool> cancelRequested{false};

    bool cancelled() const override { return cancelRequested.load(); }
    bool stopRequested() const override { return cancelRequested.load(); }
    void progress(double, const QString & = QString()) override {}
};

// One part of a larger job: its progress 0..1 lands in [from, to] of the whole, with the
// whole's cancel. Any thread, as the whole's.
class JobPart : public JobContext
{
public:
    JobPart(JobContext &whole, double from, double to) : m_whole(whole), m_from(from), m_to(to) {}

    bool cancelled() const override { return m_whole.cancelled(); }
    bool stopRequested() const override { return m_whole.stopRequested(); }
    void progress(double fraction, const QString &stage = QString()) override
    {
        fraction = fraction >= 0.0 ? (fraction <= 1.0 ? fraction : 1.0) : 0.0;
        m_whole.progress(m_from + (m_to - m_from) * fraction, stage);
    }

private:
    JobContext &m_whole;
    double m_from;
    double m_to;
};

// How a job ended, as its owner receives it.
template <typename T>
struct JobResult
{
    std::optional<T> value; // set when the work returned
    bool cancelled = false; // the work stopped on request (JobCancelled or a cancel seen)
    QString error;          // the English text of what the work threw, else empty
    bool ok() const { return value.has_value(); }
};

// Runs one piece of work at a time on a thread of its own. Lives on its owner's thread; the
// signals and the done callback arrive there. The destructor asks the work to stop and joins
// the thread, so nothing the work was given may die before the Job. Not copyable.
class Job : public QObject
{
    Q_OBJECT

public:
    explicit Job(QObject *parent = nullptr);
    ~Job() override;
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;

    // Starts work on a worker thread; false (and nothing started) while earlier work still
    // runs. done runs on this object's thread once the work has ended, unless the Job is
    // destroyed first.
    template <typename T>
    bool start(std::function<T(JobContext &)> work, std::function<void(JobResult<T>)> done)
    {
        auto result = std::make_shared<JobResult<T>>();
        return launch(
            [work = std::move(work), result](JobContext &context) {
                result->value.emplace(work(context));
            },
            [done = std::move(done), result](bool cancelled, const QString &error) {
                result->cancelled = cancelled;
                result->error = error;
                if (cancelled || !error.isEmpty())
                    result->value.reset();
                if (done)
                    done(std::move(*result));
            });
    }

    // Asks the running work to stop; it ends at its next check, and work that has already
    // returned but not yet been handed back arrives as cancelled. Owner's thread.
    void cancel();
    // Whether the work started last was asked to stop.
    bool cancelRequested() const;
    bool isRunning() const;

Q_SIGNALS:
    // Coalesced progress of the running work, on this object's thread.
    void progressed(double fraction, const QString &stage);
    // After the done callback of the work that ended.
    void finished();

private:
    class Context;
    bool launch(std::function<void(JobContext &)> work,
                std::function<void(bool, const QString &)> ended);
    void deliverProgress();
    void join();

    std::shared_ptr<Context> m_context;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
