/*
 * Plays the machine's end of a connection over TCP, a serial device or a pty, and lets a test
 * script, disturb and inspect it. FakeMachineLink does the work on a thread of its own, and
 * FakeMachine passes settings and actions to it with blocking calls, so they have taken effect on
 * return. Received bytes are cut into frames, and each frame goes to the transfer peer, the
 * optional firmware or the scripted replies. Answers leave through out(), where delay and
 * corruption apply. Recorded frames, bytes, the connection count and the position are read
 * directly by the test thread under a mutex.
 */
#include "FakeMachine.h"

#include "MachineTestSupport.h"
#include "PtyMaster.h"

#include <platform/LoopbackPeer.h>

#include <support/Wait.h>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

const QByteArray FakeMachine::DEFAULT_STATUS = fenrik::test::kIdleStatus;
// Both header bytes occur here, but not side by side, so a reader that took 0x86 alone for the
// start of a frame would be misled.
const QByteArray FakeMachine::NOISE = QByteArray("\x13\x37\x86noise\x68\x55", 10);

namespace {

constexpr int kMaxFrameLength = 8200;

// Relies on the numeric order of the packet types: any code between these two counts as a transfer
// command.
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
    // The timer is a child of the link so that moveToThread takes it along; a QTimer has to be
    // started on the thread it lives in.
    FakeMachineLink()
        : m_peer([this](const QByteArray &bytes) { out(bytes); })
        , m_delay(new QTimer(this))
    {
        m_peer.setOnDisconnect([this] { dropLink(); });
        m_delay->setSingleShot(true);
        QObject::connect(m_delay, &QTimer::timeout, this, [this] { flushDelayed(); });
    }

    // Returns the port really bound, which matters when 0 was passed to let the system choose; 0
    // as a result means that listening failed.
    quint16 listenTcp(quint16 port)
    {
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                // A connection refused here is not attached, so it neither replaces the present
                // client nor raises the connection count.
                if (m_ownUserOnly && !LoopbackPeer::isOwnUser(*socket)) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                // There is one client at a time: the newest takes over and the one before it is
                // cut off.
                if (m_socket)
                    m_socket->abort();
                attach(socket);
                // The socket deletes itself once disconnected, and the QPointers to it then turn
                // null, which is how hasClient notices that a client has left.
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
        // On failure the device attached before, if any, stays in use.
        if (!serial->open(QIODevice::ReadWrite)) {
            delete serial;
            return false;
        }
        attach(serial);
        return true;
    }

    QString openPty()
    {
        auto *pty = new PtyMaster(this);
        if (!pty->openPty()) {
            delete pty;
            return {};
        }
        // Remembered apart from m_device, so the pty is still accepted as a source of bytes after
        // a TCP client has become the current device.
        m_pty = pty;
        attach(pty);
        return pty->slavePath();
    }

    void enableFirmware(const FakeFirmware::Settings &settings)
    {
        // The firmware answers through reply(), so noise, delay and corruption touch its packets
        // as well. Its move function updates the position kept here and hands back the result as
        // text.
        m_firmware = std::make_unique<FakeFirmware>(
            settings, m_peer.card(),
            [this](MachinePacketType type, const QByteArray &payload) { reply(type, payload); },
            [this, unit = settings.reportInches ? 25.4 : 1.0](const QByteArray &line) {
                // Has to finish before the lock below is taken: track() locks the same mutex,
                // which is not recursive.
                track(line);
                QMutexLocker lock(&m_mutex);
                const double machine[3] = {m_position.x, m_position.y, m_position.z};
                FakeFirmware::Where where;
                // Positions and offsets go out in the report units, as the machine keeps them
                // in millimetres.
                const auto number = [unit](double millimetres) {
                    // A position of 25.4 mm is written as "25.400" in millimetres and as "1.0000"
                    // in inches.
                    return QByteArray::number(millimetres / unit, 'f', unit == 1.0 ? 3 : 4);
                };
                for (int axis = 0; axis < 3; ++axis) {
                    const char *comma = axis ? "," : "";
                    where.machine += comma + number(machine[axis]);
                    where.work += comma + number(machine[axis] - workOffset(axis));
                }
                where.modes = "[GC:G" + QByteArray::number(m_motion / 10) + " G"
                              + QByteArray::number(54 + m_system) + " G"
                              + QByteArray::number(m_plane / 10) + (m_inch ? " G20" : " G21")
                              + (m_relative ? " G91" : " G90") + " G94 M5 M9 T0 F0 S0]";
                const auto triple = [&number](const double *values) {
                    QByteArray text;
                    for (int axis = 0; axis < 3; ++axis)
                        text += (axis ? "," : "") + number(values[axis]);
                    return text;
                };
                for (int n = 0; n < 6; ++n)
                    where.offsets << "[G" + QByteArray::number(54 + n) + ":" + triple(m_systems[n]) + "]";
                where.offsets << "[G92:" + triple(m_g92) + "]" << "[TLO:0.000]";
                return where;
            },
            this);
        // Seeding happens once, at this point; useSdFolder does not repeat it.
        m_firmware->seedCard();
        m_peer.setOnUploadStored([this](const QString &path) {
            if (m_firmware)
                m_firmware->uploadStored(path);
        });
    }

    // Settings are not all replaced by a second call. The silent flag, the link faults and the
    // refusal of uploads take the new values, but noise and a pending drop are only ever switched
    // on here, and transfer rules add to those already set.
    void setFaults(const FakeMachineFaults &faults)
    {
        m_faults = faults;
        m_silent = faults.silent;
        if (faults.dropAfterFrames > 0)
            m_dropAfter = faults.dropAfterFrames;
        if (faults.noise)
            m_noise = FakeMachine::NOISE;
        m_peer.setRefuseUploads(faults.refuseUpload);
        for (const FakeTransferPeer::FaultRule &rule : faults.transfer)
            m_peer.addFault(rule);
    }

    // Every byte the machine sends on its own goes here: the faults of the link apply.
    void out(const QByteArray &bytes)
    {
        // Chunks shorter than 9 bytes, the size of the smallest frame takeFrame accepts, are
        // neither counted nor changed. With corruptEvery at 3, the 3rd, 6th and 9th counted chunks
        // get one flipped bit.
        QByteArray data = bytes;
        // The CRC sits in front of the two footer bytes that end every chunk sent.
        if (m_faults.corruptEvery > 0 && data.size() >= 9
            && ++m_framesOut % m_faults.corruptEvery == 0)
            data[data.size() - 3] = static_cast<char>(data.at(data.size() - 3) ^ 0x01);
        if (m_faults.slowReplyMs <= 0) {
            writeToLink(data);
            return;
        }
        // Each chunk has its own deadline, so a burst is shifted as a whole and not stretched:
        // with 200 ms, chunks queued at 0 and 10 leave at about 200 and 210. The single timer
        // follows the oldest entry, and the queue keeps the order.
        m_delayed.append({QDeadlineTimer(m_faults.slowReplyMs), data});
        if (!m_delay->isActive())
            m_delay->start(int(m_delayed.first().due.remainingTime()));
    }

    void flushDelayed()
    {
        while (!m_delayed.isEmpty() && m_delayed.first().due.hasExpired())
            writeToLink(m_delayed.takeFirst().bytes);
        // Also covers a timer that fires a little early: the first entry has not expired yet, so
        // the timer is set again for the rest.
        if (!m_delayed.isEmpty())
            m_delay->start(int(m_delayed.first().due.remainingTime()));
    }

    void dropLink()
    {
        // disconnectFromHost sends what is still buffered before it closes, which sendThenDrop
        // depends on; abort would throw those bytes away.
        if (auto *socket = qobject_cast<QTcpSocket *>(m_device.data()))
            socket->disconnectFromHost();
        else if (m_device)
            m_device->close();
        m_device = nullptr;
        m_socket = nullptr;
    }

    // The last step for all outgoing bytes. Bytes sent while no device is attached are discarded.
    void writeToLink(const QByteArray &bytes)
    {
        if (!m_device || bytes.isEmpty())
            return;
        m_device->write(bytes);
        if (auto *serial = qobject_cast<QSerialPort *>(m_device.data()))
            serial->flush();
    }

    // Noise and frame form one chunk, so they are delayed together, and the CRC is still found by
    // counting from the end.
    void reply(MachinePacketType command, const QByteArray &payload)
    {
        out(m_noise + MachineFrame::build(command, payload));
    }

    FakeTransferPeer m_peer;
    // After the peer: it works on the peer's card.
    std::unique_ptr<FakeFirmware> m_firmware;
    FakeMachineFaults m_faults;
    bool m_ownUserOnly = false;
    bool m_recording = true;
    mutable QMutex m_mutex; // guards the records below, read from the test thread
    QList<FakeMachine::Frame> m_frames;
    QByteArray m_bytes;
    int m_connections = 0;

    QByteArray m_status = FakeMachine::DEFAULT_STATUS;
    FakeMachine::Position m_position; // guarded by m_mutex
    bool m_relative = false;
    bool m_inch = false;
    // Index of the active work offset: 0 for G54 up to 5 for G59.
    int m_system = 0;
    // G code times ten.
    int m_motion = 0;
    int m_plane = 170;
    // One row for each of G54 to G59 and one column per axis, in millimetres whatever units the
    // line used.
    double m_systems[6][3] = {};
    double m_g92[3] = {};
    // The key is the exact payload of the command, so case and spaces count in the match.
    QMap<QByteArray, QList<QByteArray>> m_replies;
    QByteArray m_noise;
    bool m_silent = false;
    // Frames left until the link drops; -1 means that no drop is pending.
    int m_dropAfter = -1;
    QPointer<QIODevice> m_device;
    QPointer<QTcpSocket> m_socket;
    QPointer<PtyMaster> m_pty;

private:
    struct Delayed
    {
        QDeadlineTimer due;
        QByteArray bytes;
    };

    void attach(QIODevice *device)
    {
        m_device = device;
        m_socket = qobject_cast<QTcpSocket *>(device);
        // Half a frame from the previous device must not be joined to the first bytes of the new
        // one.
        m_inbox.clear();
        {
            QMutexLocker lock(&m_mutex);
            ++m_connections;
        }
        QObject::connect(device, &QIODevice::readyRead, this, [this, device] {
            // A client replaced since may still have bytes on the way: not this link's.
            const bool current = device == m_device;
            // Several devices can stay connected to this handler. Bytes from the pty or the latest
            // socket make that device current again, so answers go to whichever of the two spoke
            // last; bytes from other replaced devices are ignored.
            if (!current && device != m_pty.data() && device != m_socket.data())
                return;
            if (!current) {
                m_device = device;
                m_inbox.clear();
            }
            onBytes(device->readAll());
        });
    }

    void onBytes(const QByteArray &bytes)
    {
        if (m_recording) {
            QMutexLocker lock(&m_mutex);
            m_bytes += bytes;
        }
        m_inbox += bytes;
        // One read may hold several frames or only part of one. Each call that returns true has
        // removed at least one byte, so the loop comes to an end.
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
        // A header found by chance inside noise is followed by a random length. Without the upper
        // limit, 0xFFFF would keep the inbox waiting for 65541 bytes. Dropping one byte breaks the
        // false header, and the search goes on behind it.
        if (length < 3 || length > kMaxFrameLength) {
            m_inbox.remove(0, 1);
            return true;
        }
        // The length leaves out six bytes: header and length field in front, footer behind. A
        // length of 4 therefore means a frame of 10 bytes.
        const int total = length + 6;
        if (m_inbox.size() < total)
            return false;
        const QByteArray frame = m_inbox.left(total);
        quint8 command = 0;
        QByteArray payload;
        // Only one byte is dropped and not the whole stretch, since a real frame may begin inside
        // the rejected one.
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
        // Recorded before the drop and silence tests, so a test also sees the frames that got no
        // answer.
        if (m_recording) {
            QMutexLocker lock(&m_mutex);
            m_frames.append({command, payload});
        }
        // The frame that brings the count to zero gets no answer: with 3, two frames are handled
        // and the third cuts the link.
        if (m_dropAfter > 0 && --m_dropAfter == 0) {
            m_dropAfter = -1;
            dropLink();
            return;
        }
        if (m_silent)
            return;
        // This type lies inside the transfer range, so it has to be picked out before the test
        // below sends it to the peer.
        if (m_firmware && command == static_cast<quint8>(MachinePacketType::FILE_QUERY)) {
            reply(MachinePacketType::FILE_QUERY, m_firmware->runningFile());
            return;
        }
        if (inTransferRange(command)) {
            m_peer.feed(frame);
            return;
        }
        if (command == static_cast<quint8>(MachinePacketType::REALTIME)) {
            // A status query is answered by the firmware if there is one, else with the fixed text
            // of setStatusReport. Other realtime characters get no reply here.
            if (payload == "?") {
                if (!m_faults.dropStatus)
                    reply(MachinePacketType::STATUS,
                          m_firmware ? m_firmware->statusReport() : m_status);
            } else if (m_firmware && payload.size() == 1) {
                m_firmware->realtime(payload.at(0));
            }
            return;
        }
        if (command == static_cast<quint8>(MachinePacketType::COMMAND)) {
            // A scripted line takes precedence over the firmware, so a test can override single
            // commands and leave the rest to it.
            const auto scripted = m_replies.constFind(payload);
            if (m_firmware && scripted == m_replies.constEnd()) {
                m_firmware->command(payload);
                return;
            }
            track(payload);
            // An unscripted line gets a single "ok"; a line scripted with an empty list gets no
            // answer at all.
            const QList<QByteArray> replies = scripted == m_replies.constEnd()
                                                  ? QList<QByteArray>{QByteArrayLiteral("ok")}
                                                  : *scripted;
            for (const QByteArray &text : replies)
                reply(MachinePacketType::NORMAL_INFO, text);
        }
    }

    // The active system and G92 add up, and machine position = work position + this sum.
    double workOffset(int axis) const { return m_systems[m_system][axis] + m_g92[axis]; }

    // Moves the kept position as the line would move the machine: G0..G3 (arcs to their end),
    // axis words in the motion mode in force, and "$J=" jogs in G90/G91, G20/G21 and G53, with
    // the work offsets of G92, G92.1, G10 L2/L20 and G54..G59. The modes of a jog hold for that
    // jog only; G28, G30 and G43.1 move nothing here.
    void track(const QByteArray &payload)
    {
        QByteArray line = payload.trimmed().toUpper();
        const int comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        // Comments in parentheses go wherever they stand; one that is never closed takes the rest
        // of the line with it.
        for (int open = line.indexOf('('); open >= 0; open = line.indexOf('(')) {
            const int close = line.indexOf(')', open);
            line.remove(open, close < 0 ? line.size() - open : close - open + 1);
        }
        line.replace(' ', QByteArray());
        const bool jog = line.startsWith("$J=");
        if (jog)
            line = line.mid(3);
        // Working copies: a jog changes only these, and other lines write them back after parsing.
        bool relative = m_relative;
        bool inch = m_inch;
        bool moves = jog;
        bool machineFrame = false;
        // Set by codes whose axis words are not a motion target, so "G28 X0" is not taken for a
        // move to X0.
        bool claimed = false;
        int nonModal = 0; // 920, 921, 100
        double words[26];
        bool given[26] = {};
        // NaN marks an axis that the line does not name; zero could not, as it is a valid target.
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
            // A letter without a readable number is skipped. The position has already moved on by
            // at least one character, so the loop cannot stall.
            if (!ok || letter < 'A' || letter > 'Z')
                continue;
            if (letter == 'G') {
                // Codes are compared as tenths in whole numbers, so G92.1 becomes 921 and G1 (10)
                // stays apart from G10 (100). Rounding is needed because 92.1 has no exact binary
                // form.
                const int g = int(std::lround(value * 10));
                if (g == 0 || g == 10 || g == 20 || g == 30) {
                    moves = true;
                    if (!jog)
                        m_motion = g;
                } else if (g == 170 || g == 180 || g == 190)
                    m_plane = g;
                else if (g == 280 || g == 281 || g == 300 || g == 301 || g == 431 || g == 40)
                    claimed = true;
                else if (g == 900)
                    relative = false;
                else if (g == 910)
                    relative = true;
                else if (g == 200)
                    inch = true;
                else if (g == 210)
                    inch = false;
                else if (g == 530)
                    machineFrame = true;
                else if (g >= 540 && g <= 590 && g % 10 == 0 && !jog)
                    m_system = (g - 540) / 10;
                else if (g == 920 || g == 921 || g == 100)
                    nonModal = g;
            } else {
                // The array starts uninitialised, so an entry may be read only where its flag in
                // given is set.
                words[letter - 'A'] = value;
                given[letter - 'A'] = true;
                // Targets are turned into millimetres as they are read: after G20, X2 becomes
                // 50.8.
                if (letter >= 'X' && letter <= 'Z')
                    target[letter - 'X'] = value * (inch ? 25.4 : 1.0);
            }
        }
        if (!jog) {
            m_relative = relative;
            m_inch = inch;
        }
        // Needed from here on because the test thread reads the position; the modes parsed above
        // are used on the link's thread only.
        QMutexLocker lock(&m_mutex);
        double *axes[3] = {&m_position.x, &m_position.y, &m_position.z};
        // Clearing the G92 offset leaves the machine position alone; only the work position
        // shifts.
        if (nonModal == 921) {
            std::fill(std::begin(m_g92), std::end(m_g92), 0.0);
            return;
        }
        if (nonModal == 920 || nonModal == 100) {
            const int l = given['L' - 'A'] ? int(words['L' - 'A']) : 0;
            const int p = given['P' - 'A'] ? int(words['P' - 'A']) : 0;
            // P0 or no P means the active system, P1 to P6 mean G54 to G59, and larger numbers are
            // held at G59.
            const int system = p == 0 ? m_system : std::clamp(p - 1, 0, 5);
            for (int axis = 0; axis < 3; ++axis) {
                if (std::isnan(target[axis]))
                    continue;
                // The offset is chosen so that the present position reads as the given value. At
                // machine X 100 with a G54 offset of 30, "G92 X10" stores 100 - 10 - 30 = 60, and
                // the work position becomes 100 - 90 = 10. L20 solves the same sum for the work
                // system, while L2 stores the value as it is.
                if (nonModal == 920)
                    m_g92[axis] = *axes[axis] - target[axis] - m_systems[m_system][axis];
                else if (l == 2)
                    m_systems[system][axis] = target[axis];
                else if (l == 20)
                    m_systems[system][axis] = *axes[axis] - target[axis] - m_g92[axis];
            }
            // The axis words have been used up as offsets and must not move the machine as well.
            return;
        }
        const bool axisWords = !std::isnan(target[0]) || !std::isnan(target[1]) || !std::isnan(target[2]);
        // A bare "X10" goes on in the mode in force and moves, while a line with modes only, or
        // with axis words claimed by another code, stops here.
        if (!moves && !(axisWords && !claimed))
            return;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::isnan(target[axis]))
                continue;
            // G53 is tested first, so it wins over G91 and leaves the offsets out. An absolute
            // target gets the offset added: work X10 with an offset of 30 is machine X40.
            if (machineFrame)
                *axes[axis] = target[axis];
            else if (relative)
                *axes[axis] += target[axis];
            else
                *axes[axis] = target[axis] + workOffset(axis);
        }
    }

    QPointer<QTcpServer> m_server;
    QByteArray m_inbox;
    QTimer *m_delay;
    QList<Delayed> m_delayed;
    qint64 m_framesOut = 0;
};

FakeMachine::FakeMachine()
    : m_thread(std::make_unique<QThread>())
    , m_link(new FakeMachineLink)
{
    m_thread->setObjectName(QStringLiteral("FakeMachine"));
    // Possible only because the link has no parent. Its children move with it, and devices opened
    // later are created on the new thread.
    m_link->moveToThread(m_thread.get());
    m_thread->start();
}

FakeMachine::~FakeMachine()
{
    // Sockets and timers have to be destroyed on the thread they live in. The call blocks until
    // that is done, and only then may the thread's event loop end.
    QMetaObject::invokeMethod(
        m_link, [link = m_link] { delete link; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

// Runs the body on the link's thread and waits for it, which is why callers may capture their
// arguments by reference. It must not be used from that thread itself, where the blocking call
// would wait for itself forever.
template <typename Body>
auto FakeMachine::call(Body body) const -> decltype(body())
{
    if constexpr (std::is_void_v<decltype(body())>) {
        QMetaObject::invokeMethod(m_link, body, Qt::BlockingQueuedConnection);
    } else {
        // The result is created first and assigned on the other thread, so a returned type needs a
        // default constructor.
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

QString FakeMachine::openPty()
{
    return call([this] { return m_link->openPty(); });
}

void FakeMachine::setOwnUserOnly(bool ownUserOnly)
{
    call([this, ownUserOnly] { m_link->m_ownUserOnly = ownUserOnly; });
}

void FakeMachine::enableFirmware(const FakeFirmware::Settings &settings)
{
    call([this, &settings] { m_link->enableFirmware(settings); });
}

bool FakeMachine::useSdFolder(const QString &folder, const FakeSdCard::Limits &limits,
                              QString *error)
{
    return call([this, &folder, &limits, error] {
        // The limits are set first, so they are in place when the folder is opened.
        m_link->m_peer.card().setLimits(limits);
        return m_link->m_peer.card().openFolder(folder, error);
    });
}

void FakeMachine::setFaults(const FakeMachineFaults &faults)
{
    call([this, &faults] { m_link->setFaults(faults); });
}

void FakeMachine::setRecording(bool recording)
{
    call([this, recording] {
        m_link->m_recording = recording;
        m_link->m_peer.setRecording(recording);
        QMutexLocker lock(&m_link->m_mutex);
        // Switching recording off also discards what was collected; the connection count and the
        // position are kept.
        if (!recording) {
            m_link->m_frames.clear();
            m_link->m_bytes.clear();
        }
    });
}

void FakeMachine::setStatusReport(const QByteArray &text)
{
    call([this, &text] { m_link->m_status = text; });
}

void FakeMachine::setConsoleReplies(const QByteArray &line, const QList<QByteArray> &replies)
{
    // A second call for the same line replaces the earlier replies.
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
    // The countdown in handle() only works on positive numbers, so zero or less means dropping at
    // once.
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

// Goes straight to the device, past noise, delay and corruption, so the bytes arrive as given.
// sendFrame uses this way too.
void FakeMachine::sendRaw(const QByteArray &bytes)
{
    call([this, &bytes] { m_link->writeToLink(bytes); });
}

void FakeMachine::sendThenDrop(const QByteArray &bytes)
{
    // Both steps share one call, so the link's thread handles no incoming frame between them.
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
    // Takes only the mutex and hands out a copy, so polling does not have to wait for the link's
    // event loop.
    QMutexLocker lock(&m_link->m_mutex);
    return m_link->m_frames;
}

FakeMachine::Position FakeMachine::position() const
{
    QMutexLocker lock(&m_link->m_mutex);
    // In machine coordinates and millimetres, even when the firmware reports inches.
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
    // Counts each device ever attached and never goes down when one leaves.
    return m_link->m_connections;
}

bool FakeMachine::hasClient() const
{
    // An open serial device or pty counts as a client too, whether or not anyone is at its other
    // end.
    return call([this] { return !m_link->m_device.isNull(); });
}

bool FakeMachine::waitForFrames(int count, int timeoutMs) const
{
    // The count is the total recorded so far, not the number of new frames. With recording off it
    // stays at zero, and the wait runs into its timeout.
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
    // To wait for a reconnect, ask for one more than the present connectionCount.
    return fenrik::test::waitUntil([this, count] { return connectionCount() >= count; },
                                   timeoutMs);
}
