#pragma once

#include "FakeSdCard.h"

#include <machine/MachineFrame.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <limits>

// The machine's side of the packet file transfer, for tests. Bytes in through
// feed(), bytes out through the output function: it knows no transport, so the
// same peer serves in-memory links, loopback TCP and a pty.
//
// It answers the file command (0xB0, "upload <path>" / "download <path>") and
// then drives the FILE_* exchange the way the program expects a machine to.
// Where the machine's behaviour is open it does the simplest thing that fits:
// - upload: asks for the view right after the MD5, then packets 1..N in order;
//   after the last one compares the MD5 of what arrived with the program's MD5
//   and answers FILE_END, or FILE_CANCEL "Error: MD5 mismatch". A path ending in
//   ".lz" is an lzpack container: the peer unpacks it, checks the MD5 of the
//   content and keeps only the content, under the path without ".lz".
// - download: sends the file's MD5 (lowercase hex) at once, the view when asked,
//   any packet 1..N when asked; a request outside 1..N, or packet 1 of an empty
//   file, is answered with FILE_CANCEL "Error: invalid packet request".
// - a missing file is refused with FILE_CANCEL "Error: failed to open file [<path>]".
// - files live on a FakeSdCard; an upload the card cannot hold (its view is larger than a
//   file may be, or the card refuses it) is refused with FILE_CANCEL "Error: <reason>".
// - FILE_RETRY resends its last frame; FILE_CANCEL from the program ends the
//   transfer and, in a download, is acknowledged with an empty FILE_CANCEL.
// - it never repeats a request on its own unless machineTimeout() is called.
// Not thread-safe: feed it from one thread.
class FakeTransferPeer
{
public:
    using Output = std::function<void(const QByteArray &bytes)>;

    enum class Fault {
        DropFrame,      // the matching frame is not sent
        CorruptCrc,     // the matching frame goes out with one CRC bit flipped
        GoSilent,       // from the matching frame on nothing is sent or answered
        Disconnect,     // half of the matching frame goes out, then the link drops
        AskResend,      // the matching frame from the program is answered with FILE_RETRY
        BadMd5,         // the matching FILE_MD5 carries a digest of other data
        Alarm,          // alarm information goes out instead of the matching frame
        MachineCancel,  // FILE_CANCEL with a text goes out instead of the matching frame
        NoiseBefore,    // garbage bytes precede the matching frame
        StatusBefore,   // a status report frame precedes the matching frame
    };

    static constexpr qint32 ANY_SEQUENCE = -1;

    // Fires on the first frames matching command (and, for FILE_DATA, the
    // sequence number at the start of the payload). AskResend looks at frames
    // from the program; every other fault at frames the peer sends.
    struct FaultRule
    {
        Fault fault;
        MachinePacketType command;
        qint32 sequence = ANY_SEQUENCE;
        int times = 1;
        QByteArray text = {}; // MachineCancel's payload
    };

    struct Packet
    {
        quint8 command = 0;
        QByteArray payload;
    };

    explicit FakeTransferPeer(Output output);

    void addFile(const QString &path, const QByteArray &content);
    bool hasFile(const QString &path) const;
    QByteArray file(const QString &path) const;
    FakeSdCard &card() { return m_card; }
    const FakeSdCard &card() const { return m_card; }

    // Packet size of the views the peer gives in downloads.
    void setPacketSize(int size);
    // Upload: echo the program's MD5 once before asking for the view.
    void setEchoMd5(bool echo);
    // Download: acknowledge the program's FILE_CANCEL (on by default).
    void setAcknowledgeCancel(bool acknowledge);
    void addFault(const FaultRule &rule);
    // Every upload command is answered at once with FILE_CANCEL carrying `text`; an empty
    // text takes uploads again.
    void setRefuseUploads(const QByteArray &text);
    // Called with the machine path of each upload kept on the card (the path the program
    // named, ".lz" included).
    void setOnUploadStored(std::function<void(const QString &path)> onStored);
    // Off: the packets in and out are not kept for receivedPackets and sentPackets, so a
    // peer that runs for hours holds only its card.
    void setRecording(bool recording);

    // Bytes from the program, in any chunking.
    void feed(const QByteArray &bytes);
    // The machine's own time-out: repeats its last frame unless silent or gone.
    void machineTimeout();
    // Sends one frame at once (a status report, an alarm, noise frames).
    void inject(MachinePacketType command, const QByteArray &payload);

    void setOnDisconnect(std::function<void()> onDisconnect);
    bool isDisconnected() const;
    bool isSilent() const;

    const QList<Packet> &receivedPackets() const;
    const QList<Packet> &sentPackets() const;
    int receivedCount(MachinePacketType command) const;
    // Data requests the peer sent in an upload, by sequence number, in order.
    QList<qint32> requestedSequences() const;
    int completedDownloads() const;
    int programCancels() const;

    static QByteArray md5Hex(const QByteArray &data);
    // The bytes an lzpack container holds; false when it is not a whole, valid one or
    // unpacks to more than maxBytes.
    static bool unpackContainer(const QByteArray &container, QByteArray &content,
                                qint64 maxBytes = std::numeric_limits<int>::max());
    static QByteArray fileCommand(const QString &verb, const QString &path);

private:
    enum class State { Idle, UploadWaitMd5, UploadWaitView, UploadReceiving, DownloadWaitView,
                       DownloadSending };

    void handlePacket(const Packet &packet);
    void handleUpload(const Packet &packet);
    void handleDownload(const Packet &packet);
    void startTransfer(const QByteArray &commandText);
    void send(MachinePacketType command, const QByteArray &payload);
    void write(const QByteArray &bytes);
    bool takeFault(Fault fault, quint8 command, const QByteArray &payload, FaultRule *matched);
    bool takeAnyOutgoingFault(quint8 command, const QByteArray &payload, FaultRule &matched);

    Output m_output;
    std::function<void()> m_onDisconnect;
    std::function<void(const QString &)> m_onStored;
    FakeSdCard m_card;
    QByteArray m_refuseUploads;
    QList<FaultRule> m_faults;
    QList<Packet> m_received;
    QList<Packet> m_sent;
    QByteArray m_inbox;
    QByteArray m_lastFrame;

    State m_state = State::Idle;
    QString m_path;
    int m_packetSize = 8192;
    bool m_echoMd5 = false;
    bool m_echoed = false;
    bool m_acknowledgeCancel = true;
    bool m_silent = false;
    bool m_disconnected = false;
    bool m_recording = true;

    QByteArray m_expectedMd5;
    QByteArray m_upload;
    qint64 m_totalPackets = 0;
    qint32 m_expectedSequence = 0;
    QByteArray m_download;
    int m_completedDownloads = 0;
    int m_programCancels = 0;
};
