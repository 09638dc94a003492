#pragma once

#include "FakeFirmware.h"
#include "FakeMachineFaults.h"
#include "FakeSdCard.h"
#include "FakeTransferPeer.h"

#include <machine/MachineFrame.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class QThread;
class FakeMachineLink;

// A machine for stream tests: speaks the framed wire protocol over loopback
// TCP (as the Wi-Fi link) or over one end of a pty pair (as the serial link).
// It runs on a thread of its own, so a test thread blocked in a stream call
// still gets answers. All public functions are safe from the test thread.
//
// Where a machine's behaviour is open it does the simplest fitting thing:
// - a REALTIME "?" is answered with one STATUS frame carrying the status text
//   (by default an idle machine's, which names its model as every real report does);
//   other real-time characters are taken silently;
// - a COMMAND line is answered with its scripted NORMAL_INFO replies, "ok"
//   when none is scripted;
// - with enableFirmware it stands in for a whole machine (FakeFirmware): reports,
//   console and programs come from there, scripted replies still go first;
// - frames 0xB0..0xB7 go to a FakeTransferPeer, which runs file transfers;
// - bytes that do not form a valid frame are skipped one at a time until a
//   frame header lines up again, as the program's own receiver does;
// - one TCP client at a time: a new one replaces the old; with a pty open as well,
//   the link is the end that spoke last.
class FakeMachine
{
public:
    struct Frame
    {
        quint8 command = 0;
        QByteArray payload;
    };

    FakeMachine();
    ~FakeMachine();
    FakeMachine(const FakeMachine &) = delete;
    FakeMachine &operator=(const FakeMachine &) = delete;

    // Listens on 127.0.0.1; returns the port, 0 on failure. port 0 picks one.
    quint16 listenTcp(quint16 port = 0);
    // Opens the machine's end of a pty pair.
    bool openSerial(const QString &devicePath);
    // Opens a pty of its own and returns the path of the end the program opens as its
    // serial port; empty on failure.
    QString openPty();
    // TCP clients of other users are turned away (by the kernel's socket tables).
    void setOwnUserOnly(bool ownUserOnly);

    // Stands in for a whole machine from now on; see FakeFirmware.
    void enableFirmware(const FakeFirmware::Settings &settings);
    // Keeps the SD card in `folder` with these limits; false, with a reason, when the folder
    // cannot be used. Files added before stay behind.
    bool useSdFolder(const QString &folder, const FakeSdCard::Limits &limits, QString *error);
    void setFaults(const FakeMachineFaults &faults);
    // Off: frames and bytes received are not kept for the accessors below, so a machine that
    // runs for hours holds only its card.
    void setRecording(bool recording);
    void setStatusReport(const QByteArray &text);
    void setConsoleReplies(const QByteArray &line, const QList<QByteArray> &replies);
    // Noise written before every reply frame.
    void setNoiseBeforeReplies(const QByteArray &noise);
    // Takes frames but answers nothing.
    void setSilent(bool silent);
    // Drops the link after that many more frames have been received.
    void dropAfterFrames(int frames);
    // Drops the link now (closes the client socket or the pty end).
    void dropLink();
    void sendRaw(const QByteArray &bytes);
    // Sends bytes and drops the link right behind them, in one step of the
    // fake's thread: a machine that closes as soon as its last frames are out.
    void sendThenDrop(const QByteArray &bytes);
    void sendFrame(MachinePacketType command, const QByteArray &payload);

    void addFile(const QString &path, const QByteArray &content);
    QByteArray file(const QString &path) const;
    bool hasFile(const QString &path) const;
    void setTransferPacketSize(int size);
    void addTransferFault(const FakeTransferPeer::FaultRule &rule);

    QList<Frame> receivedFrames() const;
    QByteArray receivedBytes() const;
    int connectionCount() const;
    bool hasClient() const;
    // Runs the caller's event loop until the condition holds or timeoutMs passes.
    bool waitForFrames(int count, int timeoutMs = 10000) const;
    bool waitForReceivedBytes(int count, int timeoutMs = 10000) const;
    bool waitForConnections(int count, int timeoutMs = 10000) const;

    // Where the machine would stand, in machine coordinates, after the motion
    // lines it took: G0..G3 (also G00..G03, arcs to their end), axis words in the motion
    // mode in force, and "$J=" jogs,
    // in G90 or G91, G20 or G21, G53 and the work offsets of G92, G10 L2/L20
    // and G54..G59; the modes of a jog hold for that jog only. Starts at 0.
    struct Position
    {
        double x = 0;
        double y = 0;
        double z = 0;
    };
    Position position() const;

    static const QByteArray DEFAULT_STATUS;
    // The garbage the noise fault writes before each reply.
    static const QByteArray NOISE;

private:
    template <typename Body>
    auto call(Body body) const -> decltype(body());

    std::unique_ptr<QThread> m_thread;
    FakeMachineLink *m_link = nullptr;
};
