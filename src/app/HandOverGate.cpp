#include "internal/HandOverGate.h"

#include "internal/Log.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

HandOverGate::HandOverGate(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &HandOverGate::poll);
}

HandOverGate::~HandOverGate() = default;

void HandOverGate::setDepthSource(std::function<int()> depth)
{
    m_depth = std::move(depth);
}

void HandOverGate::addBusyCheck(std::function<bool()> busy)
{
    if (busy)
        m_busyChecks.push_back(std::move(busy));
}

void HandOverGate::post(std::function<void()> work)
{
    if (!work)
        return;
    m_works.push_back(std::move(work));
    // The first look comes at once from the loop, not from inside whatever posted.
    if (!m_timer.isActive()) {
        m_timer.start();
        QTimer::singleShot(0, this, &HandOverGate::poll);
    }
}

bool HandOverGate::atRest() const
{
    // Our own timer event is one level; more means it was delivered by a loop that some
    // handler runs (a box's exec, processEvents in a calculation).
    if (m_depth && m_depth() > 1)
        return false;
    // The program's own loop is level 1; a test's body may run none.
    if (QThread::currentThread()->loopLevel() > 1)
        return false;
    if (QApplication::activeModalWidget())
        return false;
    for (const auto &busy : m_busyChecks)
        if (busy())
            return false;
    return true;
}

void HandOverGate::poll()
{
    if (m_bRunning)
        return;
    while (!m_works.empty()) {
        if (!atRest()) {
            if (!m_bHeldTold) {
                m_bHeldTold = true;
                qCInfo(lcAppStartup)
                    << "hand-over held until the window is at rest;" << m_works.size() << "waiting";
                emit held();
            }
            return;
        }
        std::function<void()> work = std::move(m_works.front());
        m_works.pop_front();
        // A work may post more or open boxes of its own: the next one looks again.
        m_bRunning = true;
        work();
        m_bRunning = false;
    }
    m_bHeldTold = false;
    m_timer.stop();
}
