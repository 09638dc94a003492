#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

// Holds what a later start or a link hands to the running program (a project to open, a
// sign-in, a web page's model) until the program is at rest: no modal box, dialog or progress
// shown, no nested event loop running (a box waiting for its answer, a calculation letting
// events through, a wait for a machine) and no busy check true. Work run inside one of those
// would close the project whose records the waiting code goes on with. GUI thread only.
class HandOverGate : public QObject
{
    Q_OBJECT

public:
    // How often held work looks again whether the program is at rest.
    static constexpr int kPollMs = 50;

    explicit HandOverGate(QObject *parent = nullptr);
    ~HandOverGate() override;

    // The depth of event delivery on the GUI thread, as the application object counts it (1
    // while one event of the top-level loop is handled). Unset: only nested QEventLoops and
    // modal widgets are seen.
    void setDepthSource(std::function<int()> depth);
    // Held work also waits while `busy` is true (the window reading a project, ...).
    void addBusyCheck(std::function<bool()> busy);

    // Runs `work` once the program is at rest: never inside this call, and in the order posted.
    void post(std::function<void()> work);
    int heldCount() const { return static_cast<int>(m_works.size()); }

signals:
    // Work is held because the program is busy; once per wait. The window may come forward so
    // the user sees what keeps it.
    void held();

private:
    void poll();
    // As seen from the gate's own timer event.
    bool atRest() const;

    std::function<int()> m_depth;
    std::vector<std::function<bool()>> m_busyChecks;
    std::deque<std::function<void()>> m_works;
    QTimer m_timer;
    bool m_bHeldTold = false;
    // A work runs: a poll from a loop inside it never starts the next.
    bool m_bRunning = false;
};
