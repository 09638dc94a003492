/*
 * Joins the transfer engine to a fake peer in memory and runs both on simulated time. A frame the
 * engine writes goes straight into the peer, whose answers land in one queue that the engine's
 * next reads drain. The simulated clock moves when a read finds that queue empty or the engine
 * pauses, so nothing really sleeps. Status reports enter the same queue once the clock reaches
 * them, and an idle hook lets a second thread cancel the engine in the middle of a read.
 */
#include "TransferHarness.h"

#include "MachineTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using fenrik::test::kIdleStatus;

// What a read on a dropped link costs.
constexpr std::chrono::milliseconds kDroppedReadTime{1};

} // namespace

MemoryTransferLink::MemoryTransferLink()
    : m_peer([this](const QByteArray &bytes) { m_toProgram.append(bytes); })
{
    m_peer.setOnDisconnect([this] { m_closed = true; });
}

FakeTransferPeer &MemoryTransferLink::peer()
{
    return m_peer;
}

XMODEM::ReadFunction MemoryTransferLink::reader()
{
    return [this](int count, double timeoutSeconds) { return read(count, timeoutSeconds); };
}

XMODEM::WriteFunction MemoryTransferLink::writer()
{
    // After the peer disconnects, a frame is neither recorded nor delivered, so written() ends
    // with the last frame sent before the drop.
    return [this](const QByteArray &frame) {
        if (m_closed)
            return;
        m_written.append(frame);
        m_peer.feed(frame);
    };
}

XMODEM::Clock MemoryTransferLink::clock()
{
    using Clock = std::chrono::steady_clock;
    return {[this] { return Clock::time_point(Clock::duration(m_elapsed.load())); },
            [this](std::chrono::milliseconds duration) {
                m_elapsed += std::chrono::duration_cast<Clock::duration>(duration).count();
            }};
}

std::unique_ptr<XMODEM> MemoryTransferLink::engine(const QString &mode)
{
    auto engine = std::make_unique<XMODEM>(reader(), writer(), mode);
    engine->setClock(clock());
    return engine;
}

const QByteArray &MemoryTransferLink::written() const
{
    return m_written;
}

void MemoryTransferLink::setReadChunk(int bytes)
{
    m_readChunk = bytes;
}

void MemoryTransferLink::setOnIdleRead(std::function<void()> onIdle)
{
    m_onIdle = std::move(onIdle);
}

void MemoryTransferLink::setPeerRepeatsWhenIdle(bool repeat)
{
    m_repeatWhenIdle = repeat;
}

void MemoryTransferLink::queueForProgram(const QByteArray &bytes)
{
    m_toProgram.append(bytes);
}

int MemoryTransferLink::idleReads() const
{
    return m_idleReads;
}

// Reports fall at 0, period, 2 x period and so on: 250 ms with a limit of 3 gives 0, 250 and 500
// ms. The count of reports already sent is kept, so the limit covers the link's whole life.
void MemoryTransferLink::setStatusReports(std::chrono::milliseconds period, int limit)
{
    m_reportPeriod = period;
    m_nextReport = {};
    m_reportLimit = limit;
}

int MemoryTransferLink::statusReports() const
{
    return m_reports;
}

qint64 MemoryTransferLink::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count();
}

std::chrono::steady_clock::duration MemoryTransferLink::elapsed() const
{
    return std::chrono::steady_clock::duration(m_elapsed.load());
}

void MemoryTransferLink::queueDueReports()
{
    if (m_reportPeriod.count() <= 0 || m_closed)
        return;
    // Catches up on every report that has come due: with a 250 ms period, a first read at 600 ms
    // queues those of 0, 250 and 500 ms together.
    while (m_reports < m_reportLimit && m_nextReport <= elapsed()) {
        m_toProgram.append(MachineFrame::build(MachinePacketType::STATUS, kIdleStatus));
        ++m_reports;
        m_nextReport += m_reportPeriod;
    }
}

QByteArray MemoryTransferLink::read(int count, double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    queueDueReports();
    // The idle hook and the peer's repeat come before any time passes, since either may fill the
    // queue or close the link; the checks below therefore look again.
    if (m_toProgram.isEmpty() && !m_closed) {
        ++m_idleReads;
        if (m_onIdle)
            m_onIdle();
        if (m_repeatWhenIdle)
            m_peer.machineTimeout();
    }
    if (m_toProgram.isEmpty() && !m_closed && m_reportPeriod.count() > 0
        && m_reports < m_reportLimit
        && m_nextReport - elapsed()
               <= std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(timeoutSeconds))) {
        // The wait ends with the next status report.
        m_elapsed = m_nextReport.count();
        queueDueReports();
    }
    if (m_toProgram.isEmpty()) {
        // A quiet link makes the reader wait out its time-out; a dropped one
        // answers at once, which still takes a moment. Rounded up: a read that
        // moved the clock by nothing could be asked again for ever.
        const std::chrono::duration<double> wait =
            m_closed ? kDroppedReadTime : std::chrono::duration<double>(timeoutSeconds);
        if (wait.count() > 0)
            m_elapsed += std::chrono::ceil<Clock::duration>(wait).count();
        return {};
    }
    int take = std::min(count, m_toProgram.size());
    if (m_readChunk > 0)
        take = std::min(take, m_readChunk);
    const QByteArray bytes = m_toProgram.left(take);
    m_toProgram.remove(0, take);
    return bytes;
}

IdleCanceller::IdleCanceller(MemoryTransferLink &link, std::function<void()> cancel)
    : m_link(link)
{
    // Once set, m_cancelled stays set, so only the first idle read is held and later ones pass
    // straight through.
    m_link.setOnIdleRead([this] {
        m_waiting = true;
        while (!m_cancelled)
            std::this_thread::yield();
    });
    m_thread = std::thread([this, cancel = std::move(cancel)] {
        while (!m_waiting && !m_abandoned)
            std::this_thread::yield();
        if (m_waiting)
            cancel();
        m_cancelled = true;
    });
}

IdleCanceller::~IdleCanceller()
{
    // Frees a thread still waiting for an idle read, as join() would otherwise hang. The hook is
    // cleared last because it captures this object, which is about to go.
    m_abandoned = true;
    m_thread.join();
    m_link.setOnIdleRead({});
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

QList<Packet> framesOf(const QByteArray &bytes)
{
    QList<Packet> packets;
    int at = 0;
    while (at + 4 <= bytes.size()) {
        // Bytes 2 and 3 hold the payload length, high byte first, and 6 more bytes surround the
        // payload: 0x00 0x85 means 133, a frame of 139 bytes. The casts stop a byte of 0x80 or
        // more from being read as negative.
        const int length = (static_cast<quint8>(bytes.at(at + 2)) << 8)
                           | static_cast<quint8>(bytes.at(at + 3));
        Packet packet;
        EXPECT_TRUE(MachineFrame::parse(bytes.mid(at, length + 6), packet.command, packet.payload));
        packets.append(packet);
        at += length + 6;
    }
    return packets;
}
