#pragma once

#include "FakeTransferPeer.h"
#include "MachineTestSupport.h"

#include <machine/MachineFrame.h>
#include <machine/XMODEM.h>

#include <support/LogCapture.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Short names the transfer tests use.
using PT = MachinePacketType;
using Fault = FakeTransferPeer::Fault;
using Packet = FakeTransferPeer::Packet;
using fenrik::test::kMachineCategories;
using fenrik::test::LogCapture;

// One call of the engine's progress callback.
struct ProgressCall
{
    int packetSize, sequence, total, reserved;
};

// An in-memory byte link between the transfer engine and a FakeTransferPeer,
// with the engine's clock. Writes reach the peer at once, on the engine's
// thread; reads take what the peer answered. A read that finds nothing
// waits out its time-out, as the real streams do, but on the link's own
// clock: it moves the clock on by the time-out instead of sleeping, so
// silences cost no time and time-outs fall the same way on every run. A read
// on a dropped link costs a millisecond.
class MemoryTransferLink
{
public:
    MemoryTransferLink();

    FakeTransferPeer &peer();
    XMODEM::ReadFunction reader();
    XMODEM::WriteFunction writer();
    // Time that only the link's idle reads and the engine's pauses move.
    XMODEM::Clock clock();
    // An engine on this link and its clock.
    std::unique_ptr<XMODEM> engine(const QString &mode);

    // Bytes the program wrote, as frames, in order.
    const QByteArray &written() const;
    // Reads hand out at most this many bytes, to exercise partial reads.
    void setReadChunk(int bytes);
    // Called from a read that found nothing, before it waits (e.g. to cancel).
    void setOnIdleRead(std::function<void()> onIdle);
    // A read that finds nothing lets the peer repeat its last frame, as a
    // machine does after its own time-out.
    void setPeerRepeatsWhenIdle(bool repeat);
    // Bytes queued for the program's next reads, ahead of anything the peer sends.
    void queueForProgram(const QByteArray &bytes);
    int idleReads() const;
    // The machine sends a status report every period of link time, from
    // time 0, whatever the transfer peer does (silent or not), until it has
    // sent limit of them. A read that finds nothing waits for the next
    // report when it falls within its time-out.
    void setStatusReports(std::chrono::milliseconds period, int limit = 100000);
    int statusReports() const;
    // Milliseconds of the link's time since it was made.
    qint64 elapsedMs() const;

private:
    QByteArray read(int count, double timeoutSeconds);
    // Queues the status reports due by now, behind what is already queued.
    void queueDueReports();
    std::chrono::steady_clock::duration elapsed() const;

    FakeTransferPeer m_peer;
    QByteArray m_toProgram;
    QByteArray m_written;
    int m_readChunk = 0;
    int m_idleReads = 0;
    bool m_repeatWhenIdle = false;
    bool m_closed = false;
    std::function<void()> m_onIdle;
    std::chrono::steady_clock::duration m_reportPeriod{0};
    std::chrono::steady_clock::duration m_nextReport{0};
    int m_reportLimit = 0;
    int m_reports = 0;
    // Read by the engine's thread; moved by it alone.
    std::atomic<std::chrono::steady_clock::duration::rep> m_elapsed{0};
};

// Runs cancel on a thread of its own once the engine waits in a read of the
// link, and holds the engine in that read until cancel has run: a cancel
// from another thread that always comes while the engine waits.
class IdleCanceller
{
public:
    IdleCanceller(MemoryTransferLink &link, std::function<void()> cancel);
    // Joins the thread; without an idle read by then, cancel never runs.
    ~IdleCanceller();
    IdleCanceller(const IdleCanceller &) = delete;
    IdleCanceller &operator=(const IdleCanceller &) = delete;

private:
    MemoryTransferLink &m_link;
    std::atomic<bool> m_waiting{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_abandoned{false};
    std::thread m_thread;
};

// Bytes from a seeded generator, the same on every run.
QByteArray randomBytes(int size, quint32 seed);
// Splits what the program wrote into its frames; a frame that does not parse
// fails the test.
QList<Packet> framesOf(const QByteArray &bytes);
