#include "Job.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

class Job::Context : public JobContext
{
public:
    explicit Context(Job *owner) : m_owner(owner) {}

    bool cancelled() const override { return m_cancel.load(std::memory_order_relaxed); }
    bool stopRequested() const override { return m_cancel.load(std::memory_order_relaxed); }

    void progress(double fraction, const QString &stage) override
    {
        if (!std::isfinite(fraction))
            fraction = 0.0;
        fraction = std::clamp(fraction, 0.0, 1.0);
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fraction = fraction;
            m_stage = stage;
            post = !m_reportQueued;
            m_reportQueued = true;
        }
        // One report in the owner's queue at a time: a fast loop cannot flood it, and the
        // owner always sees the latest value.
        if (post)
            QMetaObject::invokeMethod(m_owner, [owner = m_owner] { owner->deliverProgress(); },
                                      Qt::QueuedConnection);
    }

    void requestCancel() { m_cancel.store(true); }

    std::pair<double, QString> takeProgress()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reportQueued = false;
        return {m_fraction, m_stage};
    }

private:
    Job *m_owner;
    std::atomic<bool> m_cancel{false};
    std::mutex m_mutex;
    double m_fraction = 0.0;
    QString m_stage;
    bool m_reportQueued = false;
};

Job::Job(QObject *parent) : QObject(parent) {}

Job::~Job()
{
    cancel();
    join();
}

bool Job::launch(std::function<void(JobContext &)> work,
                 std::function<void(bool, const QString &)> ended)
{
    if (m_running.load())
        return false;
    m_context = std::make_shared<Context>(this);
    m_running.store(true);
    auto context = m_context;
    m_thread = std::thread([this, context, work = std::move(work), ended = std::move(ended)] {
        bool cancelled = false;
        QString error;
        try {
            work(*context);
            cancelled = context->cancelled();
        } catch (const JobCancelled &) {
            cancelled = true;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            if (error.isEmpty())
                error = QStringLiteral("unknown error");
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        // The owner joins this thread before it dies, so it is alive here; a call queued to
        // an owner that is being destroyed is dropped with it.
        // A cancel the owner made while this result was on its way wins: until it arrives
        // the job showed as running, so Stop was taken, and the owner must not get a value
        // it was told it would not.
        QMetaObject::invokeMethod(
            this,
            [this, context, ended, cancelled, error] {
                join();
                m_running.store(false);
                ended(cancelled || context->cancelled(), error);
                emit finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void Job::cancel()
{
    if (m_context)
        m_context->requestCancel();
}

bool Job::cancelRequested() const
{
    return m_context && m_context->cancelled();
}

bool Job::isRunning() const
{
    return m_running.load();
}

void Job::join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void Job::deliverProgress()
{
    if (!m_context)
        return;
    const auto [fraction, stage] = m_context->takeProgress();
    emit progressed(fraction, stage);
}
