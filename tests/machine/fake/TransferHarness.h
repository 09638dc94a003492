#pragma once

#include "FakeTransferPeer.h"
#include "MachineTestSupport.h"
#include "MessageCapture.h"

#include <machine/MachineFrame.h>
#include <machine/XMODEM.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Short names the transfer tests use.
using PT = MachinePacketType;
using Fault = FakeTransferPeer::Fault;
using Packet = FakeTransferPeer::Packet;

// One call of the engine's progress callback.
struct ProgressCall
{
    int packetSize, sequence, total, reserved;
};

// An in-memory byte link between the transfer engine and a FakeTransferPeer.
// Writes reach the peer at once, on the engine's thread; reads take what the
// peer answered. A read that finds nothing waits out its time-out, as the real
// streams do, so silence costs the (short) time-outs the test chose.
class MemoryTransferLink
{
public:
    MemoryTransferLink();

    FakeTransferPeer &peer();
    XMODEM::ReadFunction reader();
    XMODEM::WriteFunction writer();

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

private:
    QByteArray read(int count, double timeoutSeconds);

    FakeTransferPeer m_peer;
    QByteArray m_toProgram;
    QByteArray m_written;
    int m_readChunk = 0;
    int m_idleReads = 0;
    bool m_repeatWhenIdle = false;
    bool m_closed = false;
    std::function<void()> m_onIdle;
};

// Bytes from a seeded generator, the same on every run.
QByteArray randomBytes(int size, quint32 seed);
// Splits what the program wrote into its frames; a frame that does not parse
// fails the test.
QList<Packet> framesOf(const QByteArray &bytes);
