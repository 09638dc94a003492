#include "FakeMachine.h"

#include "MachineTestSupport.h"

#include <support/Wait.h>

#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cmath>

const QByteArray FakeMachine::DEFAULT_STATUS = fenrik::test::kIdleStatus;

namespace {

constexpr int kMaxFrameLength = 8200;

bool inTransferRange(quint8 command)
{
    return command >= static_cast<quint8>(MachinePacketType::FILE_COMMAND)
           && command <= static_cast<quint8>(MachinePacketType::FILE_QUERY);
}

} // namespace

// Everything that touches sockets, the pty or the transfer peer; lives on the
// fake's own thread.
class FakeMachineLink : public QObject
{
public:
    FakeMachineLink()
        : m_peer([this](const QByteArray &bytes) { writeToLink(bytes); })
    {
        m_peer.setOnDisconnect([this] { dropLink(); });
    }

    quint16 listenTcp(quint16 port)
    {
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                if (m_socket)
                    m_socket->abort();
                attach(socket);
                QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                 &QObject::deleteLater);
            }
        });
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return 0;
        return m_server->serverPort();
    }

    bool openSerial(const QString &path)
    {
        auto *serial = new QSerialPort(this);
        serial->setPortName(path);
        if (!serial->open(QIODevice::ReadWrite)) {
            delete serial;
            return false;
        }
        attach(serial);
        return true;
    }

    void dropLink()
    {
        if (auto *socket = qobject_cast<QTcpSocket *>(m_device.data()))
            socket->disconnectFromHost();
        else if (m_device)
            m_device->close();
        m_device = nullptr;
        m_socket = nullptr;
    }

    void writeToLink(const QByteArray &bytes)
    {
        if (!m_device || bytes.isEmpty())
            return;
        m_device->write(bytes);
        if (auto *serial = qobject_cast<QSerialPort *>(m_device.data()))
            serial->flush();
    }

    void reply(MachinePacketType command, const QByteArray &payload)
    {
        if (!m_noise.isEmpty())
            writeToLink(m_noise);
        writeToLink(MachineFrame::build(command, payload));
    }

    FakeTransferPeer m_peer;
    mutable QMutex m_mutex; // guards the records below, read from the test thread
    QList<FakeMachine::Frame> m_frames;
    QByteArray m_bytes;
    int m_connections = 0;

    QByteArray m_status = FakeMachine::DEFAULT_STATUS;
    FakeMachine::Position m_position; // guarded by m_mutex
    bool m_relative = false;
    QMap<QByteArray, QList<QByteArray>> m_replies;
    QByteArray m_noise;
    bool m_silent = false;
    int m_dropAfter = -1;
    QPointer<QIODevice> m_device;
    QPointer<QTcpSocket> m_socket;

private:
    void attach(QIODevice *device)
    {
        m_device = device;
        m_socket = qobject_cast<QTcpSocket *>(device);
        m_inbox.clear();
        {
            QMutexLocker lock(&m_mutex);
            ++m_connections;
        }
        QObject::connect(device, &QIODevice::readyRead, this, [this, device] {
            if (device == m_device)
                onBytes(device->readAll());
        });
    }

    void onBytes(const QByteArray &bytes)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_bytes += bytes;
        }
        m_inbox += bytes;
        while (takeFrame()) {
        }
    }

    // Cuts one frame (or one byte of noise) off the inbox; false when more
    // bytes are needed.
    bool takeFrame()
    {
        const int start = m_inbox.indexOf(QByteArray("\x86\x68", 2));
        if (start < 0) {
            // Keep a trailing 0x86: it may be the first half of a header.
            m_inbox = m_inbox.endsWith('\x86') ? QByteArray("\x86", 1) : QByteArray();
            return false;
        }
        m_inbox.remove(0, start);
        if (m_inbox.size() < 4)
            return false;
        const int length = (static_cast<quint8>(m_inbox.at(2)) << 8)
                           | static_cast<quint8>(m_inbox.at(3));
        if (length < 3 || length > kMaxFrameLength) {
            m_inbox.remove(0, 1);
            return true;
        }
        const int total = length + 6;
        if (m_inbox.size() < total)
            return false;
        const QByteArray frame = m_inbox.left(total);
        quint8 command = 0;
        QByteArray payload;
        if (!MachineFrame::parse(frame, command, payload)) {
            m_inbox.remove(0, 1);
            return true;
        }
        m_inbox.remove(0, total);
        handle(frame, command, payload);
        return true;
    }

    void handle(const QByteArray &frame, quint8 command, const QByteArray &payload)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_frames.append({command, payload});
        }
        if (m_dropAfter > 0 && --m_dropAfter == 0) {
            m_dropAfter = -1;
            dropLink();
            return;
        }
        if (m_silent)
            return;
        if (inTransferRange(command)) {
            m_peer.feed(frame);
            return;
        }
        if (command == static_cast<quint8>(MachinePacketType::REALTIME)) {
            if (payload == "?")
                reply(MachinePacketType::STATUS, m_status);
            return;
        }
        if (command == static_cast<quint8>(MachinePacketType::COMMAND)) {
            track(payload);
            const QList<QByteArray> replies =
                m_replies.value(payload, QList<QByteArray>{QByteArrayLiteral("ok")});
            for (const QByteArray &text : replies)
                reply(MachinePacketType::NORMAL_INFO, text);
        }
    }

    // Moves the kept position as the line would move the machine.
    void track(const QByteArray &payload)
    {
        QByteArray line = payload.trimmed().toUpper();
        const bool jog = line.startsWith("$J=");
        if (jog)
            line = line.mid(3);
        bool relative = m_relative;
        bool moves = jog;
        double target[3] = {std::nan(""), std::nan(""), std::nan("")};
        int at = 0;
        while (at < line.size()) {
            const char letter = line.at(at++);
            int end = at;
            while (end < line.size() && (QChar::fromLatin1(line.at(end)).isDigit()
                                         || line.at(end) == '.' || line.at(end) == '-'
                                         || line.at(end) == '+'))
                ++end;
            bool ok = false;
            const double value = line.mid(at, end - at).toDouble(&ok);
            at = end;
            if (!ok)
                continue;
            if (letter == 'G') {
                if (value == 0 || value == 1)
                    moves = true;
                else if (value == 90)
                    relative = false;
                else if (value == 91)
                    relative = true;
            } else if (letter >= 'X' && letter <= 'Z') {
                target[letter - 'X'] = value;
            }
        }
        if (!jog)
            m_relative = relative;
        if (!moves)
            return;
        QMutexLocker lock(&m_mutex);
        double *axes[3] = {&m_position.x, &m_position.y, &m_position.z};
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isnan(target[axis]))
                *axes[axis] = relative ? *axes[axis] + target[axis] : target[axis];
        }
    }

    QPointer<QTcpServer> m_server;
    QByteArray m_inbox;
};

FakeMachine::FakeMachine()
    : m_thread(std::make_unique<QThread>())
    , m_link(new FakeMachineLink)
{
    m_thread->setObjectName(QStringLiteral("FakeMachine"));
    m_link->moveToThread(m_thread.get());
    m_thread->start();
}

FakeMachine::~FakeMachine()
{
    QMetaObject::invokeMethod(
        m_link, [link = m_link] { delete link; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

template <typename Body>
auto FakeMachine::call(Body body) const -> decltype(body())
{
    if constexpr (std::is_void_v<decltype(body())>) {
        QMetaObject::invokeMethod(m_link, body, Qt::BlockingQueuedConnection);
    } else {
        decltype(body()) result{};
        QMetaObject::invokeMethod(
            m_link, [&result, &body] { result = body(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

quint16 FakeMachine::listenTcp(quint16 port)
{
    return call([this, port] { return m_link->listenTcp(port); });
}

bool FakeMachine::openSerial(const QString &devicePath)
{
    return call([this, &devicePath] { return m_link->openSerial(devicePath); });
}

void FakeMachine::setStatusReport(const QByteArray &text)
{
    call([this, &text] { m_link->m_status = text; });
}

void FakeMachine::setConsoleReplies(const QByteArray &line, const QList<QByteArray> &replies)
{
    call([this, &line, &replies] { m_link->m_replies.insert(line, replies); });
}

void FakeMachine::setNoiseBeforeReplies(const QByteArray &noise)
{
    call([this, &noise] { m_link->m_noise = noise; });
}

void FakeMachine::setSilent(bool silent)
{
    call([this, silent] { m_link->m_silent = silent; });
}

void FakeMachine::dropAfterFrames(int frames)
{
    if (frames <= 0) {
        dropLink();
        return;
    }
    call([this, frames] { m_link->m_dropAfter = frames; });
}

void FakeMachine::dropLink()
{
    call([this] { m_link->dropLink(); });
}

void FakeMachine::sendRaw(const QByteArray &bytes)
{
    call([this, &bytes] { m_link->writeToLink(bytes); });
}

void FakeMachine::sendThenDrop(const QByteArray &bytes)
{
    call([this, &bytes] {
        m_link->writeToLink(bytes);
        m_link->dropLink();
    });
}

void FakeMachine::sendFrame(MachinePacketType command, const QByteArray &payload)
{
    sendRaw(MachineFrame::build(command, payload));
}

void FakeMachine::addFile(const QString &path, const QByteArray &content)
{
    call([this, &path, &content] { m_link->m_peer.addFile(path, content); });
}

QByteArray FakeMachine::file(const QString &path) const
{
    return call([this, &path] { return m_link->m_peer.file(path); });
}

bool FakeMachine::hasFile(const QString &path) const
{
    return call([this, &path] { return m_link->m_peer.hasFile(path); });
}

void FakeMachine::setTransferPacketSize(int size)
{
    call([this, size] { m_link->m_peer.setPacketSize(size); });
}

void FakeMachine::addTransferFault(const FakeTransferPeer::FaultRule &rule)
{
    call([this, &rule] { m_link->m_peer.addFault(rule); });
}

QList<FakeMachine::Frame> FakeMachine::receivedFrames() const
{
    QMutexLocker lock(&m_link->m_mutex);
    return m_link->m_frames;
}

FakeMachine::Position FakeMachine::position() const
{
    QMutexLocker lock(&m_link->m_mutex);
    return m_link->m_position;
}

QByteArray FakeMachine::receivedBytes() const
{
    QMutexLocker lock(&m_link->m_mutex);
    return m_link->m_bytes;
}

int FakeMachine::connectionCount() const
{
    QMutexLocker lock(&m_link->m_mutex);
    return m_link->m_connections;
}

bool FakeMachine::hasClient() const
{
    return call([this] { return !m_link->m_device.isNull(); });
}

bool FakeMachine::waitForFrames(int count, int timeoutMs) const
{
    return fenrik::test::waitUntil([this, count] { return receivedFrames().size() >= count; },
                                   timeoutMs);
}

bool FakeMachine::waitForReceivedBytes(int count, int timeoutMs) const
{
    return fenrik::test::waitUntil([this, count] { return receivedBytes().size() >= count; },
                                   timeoutMs);
}

bool FakeMachine::waitForConnections(int count, int timeoutMs) const
{
    return fenrik::test::waitUntil([this, count] { return connectionCount() >= count; },
                                   timeoutMs);
}
