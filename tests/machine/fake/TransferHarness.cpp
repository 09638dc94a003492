#include "TransferHarness.h"

#include <QRandomGenerator>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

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
    return [this](const QByteArray &frame) {
        if (m_closed)
            return;
        m_written.append(frame);
        m_peer.feed(frame);
    };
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

QByteArray MemoryTransferLink::read(int count, double timeoutSeconds)
{
    if (m_toProgram.isEmpty() && !m_closed) {
        ++m_idleReads;
        if (m_onIdle)
            m_onIdle();
        if (m_repeatWhenIdle)
            m_peer.machineTimeout();
    }
    if (m_toProgram.isEmpty()) {
        // A dropped link answers at once; a quiet one makes the reader wait.
        if (!m_closed && timeoutSeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(timeoutSeconds));
        return {};
    }
    int take = std::min(count, m_toProgram.size());
    if (m_readChunk > 0)
        take = std::min(take, m_readChunk);
    const QByteArray bytes = m_toProgram.left(take);
    m_toProgram.remove(0, take);
    return bytes;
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
        const int length = (static_cast<quint8>(bytes.at(at + 2)) << 8)
                           | static_cast<quint8>(bytes.at(at + 3));
        Packet packet;
        EXPECT_TRUE(MachineFrame::parse(bytes.mid(at, length + 6), packet.command, packet.payload));
        packets.append(packet);
        at += length + 6;
    }
    return packets;
}
