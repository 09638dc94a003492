#pragma once

#include "MachineFrame.h"
#include "TransState.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>

// Packet file transfer over any byte stream: the machine-driven request/answer
// protocol of the FILE_* frames. An upload (send) serves the machine's view and
// packet requests; a download (recv) asks the machine for them.
//
// A transfer runs on the caller's thread and blocks it; the read and write
// functions are only called there. requestCancel() may be called from any thread.
class XMODEM
{
public:
    // Returns at most count bytes, or nothing when no byte came within the time-out.
    using ReadFunction = std::function<QByteArray(int count, double timeoutSeconds)>;
    // Writes one whole frame.
    using WriteFunction = std::function<void(const QByteArray &frame)>;
    // Whether the link still stands; asked when a read found nothing.
    using LinkStateFunction = std::function<bool()>;
    // Called after each data packet; the last argument is always 0.
    using ProgressCallback =
        std::function<void(int packetSize, int sequence, int totalPackets, int reserved)>;

    // Receiver state of the frame being read.
    enum RecvState { WAIT_HEADER = 0, READ_LENGTH = 1, READ_DATA = 2, CHECK_FOOTER = 3 };
    // Progress of a download.
    enum TransferState { WAIT_MD5 = 0, WAIT_FILE_VIEW = 1, READ_FILE_DATA = 2 };

    // Pauses and the silence limit of an upload. The defaults are what the
    // machines need; tests shorten them.
    struct Timing
    {
        // After every packet written, outside MODE_WIFI.
        std::chrono::milliseconds packetPause{50};
        // Before the first data request of a download, outside MODE_WIFI.
        std::chrono::milliseconds firstRequestPause{20};
        // After every receive pass of a download the file transfers run.
        std::chrono::milliseconds receivePause{100};
        // An upload gives up after this long without a frame of the transfer
        // from the machine; other frames (status reports) do not count.
        double silenceLimitSeconds = 9.0;
    };

    // Where the engine reads the time and how it pauses. Unless set: the
    // steady clock and a sleep of the transfer's thread. Tests put in a clock
    // that their link moves forward instead of waiting.
    struct Clock
    {
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> sleep;
    };

    static constexpr int MAX_FRAME_LENGTH = 8200;

    // The modes: the link a transfer runs over.
    static constexpr char MODE_WIFI[] = "wifiMode";
    static constexpr char MODE_USB[] = "USBMode";
    static constexpr char MODE_SERIAL[] = "SerialPortMode";

    // mode is MODE_WIFI, MODE_USB or MODE_SERIAL; it fixes the upload packet
    // size and the pacing. Any other text makes send() refuse.
    XMODEM(ReadFunction read, WriteFunction write, QString mode);

    // Uploads file (read from its start, binary) which the machine will check
    // against md5. timeoutSeconds scales the wait for each machine request.
    TransState send(std::istream &file, const QString &md5, double timeoutSeconds,
                    const ProgressCallback &progress = {});
    // Downloads into out (opened binary by the caller). md5 is that of a copy the
    // caller already holds (empty for none): the same MD5 on the machine skips
    // the download. retryCount bounds silent or unexpected answers in a row;
    // retryDelaySeconds is slept after every receive pass.
    TransState recv(std::ostream &out, const QString &md5, int retryCount, double timeoutSeconds,
                    double retryDelaySeconds, const ProgressCallback &progress = {});

    // Safe from any thread; the running transfer ends with its cancelled outcome.
    void requestCancel();
    // Text of the machine's FILE_CANCEL in the last download, or of the alarm that ended the
    // last transfer; read after send() or recv().
    QString machineResponse() const;

    void setTiming(const Timing &timing);
    Timing timing() const;
    // Set before a transfer, not during one.
    void setClock(Clock clock);
    // Set before a transfer: once the link is down, the transfer fails at once
    // instead of waiting out its time-outs on reads that cannot succeed.
    // Unless set, the link counts as standing.
    void setLinkState(LinkStateFunction isOpen);

    // Upload packet size of a mode, 0 for an unknown one.
    static int packetSizeForMode(const QString &mode);

private:
    void sendPacket(MachinePacketType command, const QByteArray &payload);
    bool recvPacket(double timeoutSeconds);
    // recvPacket for a download: frames the download ignores (status reports
    // and other traffic below FILE_MD5, the alarm aside) are passed over and
    // do not extend the wait; false when no other frame came in time.
    bool recvDownloadPacket(double timeoutSeconds);
    // The machine's side of the exchange, FILE_MD5 to FILE_RETRY, and its
    // alarm, which ends a transfer: the frames that show a transfer lives.
    static bool isTransferFrame(quint8 command);
    // m_read, noting a lost link. On a standing link a read that finds
    // nothing takes its time-out or at least a short pause, so that no
    // caller's loop spins.
    QByteArray readLink(int count, double timeoutSeconds);
    void logEmptyRead(const char *message);
    QByteArray calcViewData(std::istream &file, int &totalPackets, int packetSize);

    static QByteArray int32Bytes(qint32 value);
    static qint32 int32At(const QByteArray &bytes, int offset);
    std::chrono::steady_clock::time_point now() const;
    double secondsSince(std::chrono::steady_clock::time_point start) const;
    // A sequence number as the machine's unsigned 32-bit number, for the log.
    static QString seqText(qint64 sequence);

    bool isWifi() const;
    bool cancelRequested() const;
    void pause(std::chrono::milliseconds duration) const;
    TransState cancelTransfer(TransState outcome);
    void waitForCancelAcknowledgement(double timeoutSeconds);
    void logReceivedFrame() const;

    ReadFunction m_read;
    WriteFunction m_write;
    LinkStateFunction m_linkOpen;
    QString m_mode;
    Timing m_timing;
    Clock m_clock;
    std::atomic<bool> m_cancel{false};
    // A read found the link down; the running transfer ends.
    bool m_linkLost = false;
    // Reads in a row that found nothing, to thin out their log lines.
    quint64 m_emptyReads = 0;
    QString m_machineResponse;

    RecvState m_recvState = WAIT_HEADER;
    QByteArray m_frameBody;
    QByteArray m_headerWindow;
    QByteArray m_footerWindow;
    int m_remaining = 0;
    quint16 m_expectedLength = 0;

    TransferState m_transferState = WAIT_MD5;
    quint8 m_lastCommand = 0;
    QByteArray m_lastPayload;
};
