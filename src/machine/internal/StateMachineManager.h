#pragma once

#include "../ModuleBase.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <set>
#include <utility>

// Receiving end of the machine link: buffers the bytes read from the link,
// cuts frames out of them, skips noise, and routes each packet by its command
// byte. Status reports go to the process-wide CNCStateManager; every packet
// kind is announced by a signal. Lives on the machine controller's I/O thread:
// the buffer is unguarded and all signals come from that thread.
class StateMachineManager : public ModuleBase
{
    Q_OBJECT

public:
    // The largest LEN waited for (a file data packet). A header announcing more
    // may be noise, and waiting for it would stall every later packet: it is
    // held while the scan goes on behind it, and its frame is taken if it
    // arrives whole and valid before the scan finds a frame behind the header.
    static constexpr int MAX_FRAME_LENGTH = 8200;
    // The most bytes ever held for frames still arriving: one frame of the
    // largest LEN the 16-bit field can announce (64 KiB + 5).
    static constexpr int MAX_HELD_SIZE = 0xFFFF + 6;

    explicit StateMachineManager(QObject *parent = nullptr);
    ~StateMachineManager() override;

    void initialize() override;
    // Logs only; the buffer is kept. See clearReceiveBuffer().
    void reset();
    void cleanup() override;

    // Drops every buffered byte. Call when a link is (re)opened, so that a
    // frame cut short by the old link is not completed with the new link's bytes.
    void clearReceiveBuffer();
    // Bytes received and not yet consumed, those held for a long frame
    // included; always below MAX_HELD_SIZE after feedData().
    int bufferedSize() const;

    // Appends a chunk read from the link and handles every complete frame in it.
    void feedData(const QByteArray &bytes);
    // Consumes at most one frame or one piece of noise; false when the buffer
    // must wait for more bytes.
    bool processNextFrame();
    void handlePacket(quint8 command, const QByteArray &payload);

signals:
    void statusPacketReceived(QByteArray data);
    void diagnosePacketReceived(QByteArray data);
    void normalInfoReceived(QByteArray data);
    void fileDataReceived(QByteArray data);
    void loadInfoReceived(QByteArray data);
    void loadFinished(QByteArray data);
    void loadError(QByteArray data);
    void sigAlarmInfo(QString alarmMessage);
    void sigSuppressAutoReconnect();
    void sigQueryInfo(QString queryDataMessage);

private:
    void skipToHeader();
    bool takeLongFrame();
    void dropLongHeaders();
    int heldFrom() const;
    void compactBuffer();

    // Consumed bytes stay in front of readOffset until compaction, so skipping
    // noise never moves the rest of the buffer byte by byte.
    QByteArray receiveBuffer;
    int readOffset = 0;
    int minFrameSize = 9;
    // Stream position of receiveBuffer[0]; positions survive compaction.
    qint64 bufferStart = 0;
    // Held headers announcing more than MAX_FRAME_LENGTH, as the stream
    // positions (end of frame, start) so that the frame ending first is judged
    // first, and their starts alone, the first of which is held from. At most
    // one per two bytes of a largest frame.
    std::set<std::pair<qint64, qint64>> longHeaders;
    std::set<qint64> longHeaderStarts;
};
