#include "LinkClock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <utility>

namespace {

class SystemTimer : public LinkTimer
{
public:
    SystemTimer(bool singleShot, std::function<void()> onTimeout)
    {
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onTimeout));
    }

    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock : public LinkClock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    std::unique_ptr<LinkTimer> createTimer(bool singleShot,
                                           std::function<void()> onTimeout) override
    {
        return std::make_unique<SystemTimer>(singleShot, std::move(onTimeout));
    }

    void singleShot(int ms, QObject *context, std::function<void()> callback) override
    {
        QTimer::singleShot(ms, context, std::move(callback));
    }
};

} // namespace

LinkTimer::~LinkTimer() = default;

LinkClock::~LinkClock() = default;

std::unique_ptr<LinkClock> LinkClock::system()
{
    return std::make_unique<SystemClock>();
}
