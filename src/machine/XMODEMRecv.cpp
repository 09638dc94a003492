/*
 * Runs a download as a loop over received frames, with the machine speaking first. Its MD5, its
 * file view and then the data packets move m_transferState forward, and each accepted step is
 * answered with the request for the next one. recvDownloadPacket filters out other traffic and
 * leaves the frame in m_lastCommand and m_lastPayload. The last request is remembered so that it
 * can be repeated; stray frames count as strikes, repeated requests as retries, and too many
 * retries without progress end the download. Data goes to the output as it arrives and into a
 * running MD5 that is compared at the end.
 */
#include "XMODEM.h"

#include "internal/Log.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRegularExpression>

#include <iostream>
#include <ostream>

namespace {

const char kMsgRecvStart[] = "XMODEM::recv start, mode: %1, md5: %2";
const char kMsgRx[] = "[XMODEM::recv RX]";
const char kMsgRecvAlarm[] = "recv: alarm info received during transfer";
const char kMsgRecvCanceledByMachine[] = "recv: transmission canceled by machine.";
const char kMsgMachineResponse[] = "recv: machine response: ";
const char kMsgDeviceRetry[] = "recv: device sent RETRY, resending last request";
const char kMsgToView[] = "XMODEM: WAIT_MD5 -> WAIT_FILE_VIEW";
const char kMsgZeroTotal[] =
    "Device reported total_packet=0, will request DATA anyway to let device report error";
const char kMsgToData[] = "XMODEM: WAIT_FILE_VIEW -> READ_FILE_DATA, total_packet=%1, packet_size=%2";
const char kMsgWriteFailed[] = "recv: stream write failed at seq=%1";
const char kMsgComplete[] = "Transmission complete, %1 bytes\n";
const char kMsgRecvSuccess[] = "XMODEM::recv success, total bytes: %1";
const char kMsgRetriesUsed[] = "recv: retry_count reached %1, aborting.";
const char kMsgRecvLinkLost[] = "recv: link closed, aborting.";
const char kMsgMd5Mismatch[] = "recv: MD5 mismatch, machine %1, received data %2";
const char kMsgOnlyOtherFrames[] = "recv: no transfer frame within %1s, only other traffic";
const char kMsgAckReceived[] = "Cached download cancellation acknowledged by machine.";
const char kMsgNoAck[] = "No cancellation acknowledgement received for cached download.";

// The machine's cancel text when it could not open the requested file.
const char kOpenFailedPrefix[] = "Error: failed to open file [";
// Limits the hex part of a log line only; the text part shows the whole payload.
constexpr int kRxHexBytes = 64;

// The machine's MD5 text, when it is one a digest can be checked against.
bool isMd5Text(const QByteArray &text)
{
    // Built once and kept, as a pattern is costly to compile. For text that does not match, such
    // as an empty payload, recv finishes without comparing digests.
    static const QRegularExpression hexDigest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return hexDigest.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

void XMODEM::logReceivedFrame() const
{
    QString hex;
    const QByteArray head = m_lastPayload.left(kRxHexBytes);
    // The cast matters where char is signed: a byte 0xAA has to print as aa, not as a negative
    // number.
    for (char byte : head)
        hex += QStringLiteral("%1 ").arg(static_cast<quint8>(byte), 2, 16, QLatin1Char('0'));
    qCDebug(lcMachineTransfer).noquote()
        << kMsgRx << QStringLiteral("cmdType=0x%1").arg(m_lastCommand, 2, 16, QLatin1Char('0'))
        << QStringLiteral("payload.size=%1").arg(m_lastPayload.size())
        << QStringLiteral("text=") + QString::fromUtf8(m_lastPayload)
        << QStringLiteral("hex=") + hex;
}

// One time-out spans all frames passed over: with 10 s and a status report after 4 s, the next
// recvPacket gets 6 s. A machine that sends nothing but reports therefore still runs into the
// limit.
bool XMODEM::recvDownloadPacket(double timeoutSeconds)
{
    const auto start = now();
    for (;;) {
        const double left = timeoutSeconds - secondsSince(start);
        if (left <= 0) {
            qCDebug(lcMachineTransfer).noquote()
                << QString::fromLatin1(kMsgOnlyOtherFrames).arg(timeoutSeconds, 0, 'f', 6);
            return false;
        }
        // A failed receive is not repeated here; recv decides between a lost link and asking
        // again.
        if (!recvPacket(left))
            return false;
        // Unlike isTransferFrame this has no upper bound: a command above FILE_RETRY gets through
        // and recv counts it as a stray frame.
        if (m_lastCommand >= quint8(MachinePacketType::FILE_MD5)
            || m_lastCommand == quint8(MachinePacketType::ALARM_INFO))
            return true;
        // Logs only the frames passed over, since recv logs those it is given.
        logReceivedFrame();
    }
}

// Used after a FILE_CANCEL for a file the caller already holds. Frames still under way are read
// and dropped until FILE_CANCEL or FILE_END comes. The result changes only the log, as recv
// reports DOWNLOAD_SAME_MD5 either way.
void XMODEM::waitForCancelAcknowledgement(double timeoutSeconds)
{
    const auto start = now();
    // A cancel request ends the wait early, but the flag is not cleared here; the next recv does
    // that.
    while (!cancelRequested()) {
        const double left = timeoutSeconds - secondsSince(start);
        if (left <= 0 || !recvPacket(left))
            break;
        if (m_lastCommand == quint8(MachinePacketType::FILE_CANCEL)
            || m_lastCommand == quint8(MachinePacketType::FILE_END)) {
            qCInfo(lcMachineTransfer).noquote() << kMsgAckReceived;
            return;
        }
    }
    qCWarning(lcMachineTransfer).noquote() << kMsgNoAck;
}

// retryCount must be at least 1, because with 0 the check at the end of the loop fails the
// download on its first pass. Packets are written as they come, so after any outcome but success
// out may hold part of a file, which is left to the caller.
TransState XMODEM::recv(std::ostream &out, const QString &md5, int retryCount,
                        double timeoutSeconds, double retryDelaySeconds,
                        const ProgressCallback &progress)
{
    m_transferState = WAIT_MD5;
    // Drops a request left over from before; one that arrives from here on is honoured.
    m_cancel.store(false);
    m_linkLost = false;
    m_emptyReads = 0;
    m_machineResponse.clear();
    qCInfo(lcMachineTransfer).noquote() << QString::fromLatin1(kMsgRecvStart)
                                               .arg(m_mode, md5.isEmpty() ? QStringLiteral("empty")
                                                                          : md5);

    const QByteArray md5Bytes = md5.toUtf8();
    // Until a request has gone out, a FILE_RETRY from the machine is answered with an empty
    // FILE_MD5.
    MachinePacketType lastSentCommand = MachinePacketType::FILE_MD5;
    QByteArray lastSentPayload;
    // strikes counts unexpected frames in a row, retries the requests repeated since the last
    // progress; only retries can end the download.
    int strikes = 0;
    int retries = 0;
    qint32 total = 0;
    int packetSize = 0;
    qint32 expected = 0;
    qint64 bytesWritten = 0;
    QByteArray machineMd5;
    QCryptographicHash received(QCryptographicHash::Md5);

    auto sendLast = [&](MachinePacketType command, const QByteArray &payload) {
        lastSentCommand = command;
        lastSentPayload = payload;
        sendPacket(command, payload);
    };
    // Records the request to repeat; sends it once the machine missed it often enough.
    auto strike = [&](MachinePacketType command, const QByteArray &payload, bool resetStrikes) {
        // With retryCount 3 and resetStrikes, two stray frames pass in silence, the third repeats
        // the request and counting starts again, so the ninth ends the download. Without
        // resetStrikes the third, fourth and fifth each send, and the fifth ends it.
        ++strikes;
        // Recorded even when nothing is sent yet, so that a FILE_RETRY from the machine is
        // answered with what the current state needs.
        lastSentCommand = command;
        lastSentPayload = payload;
        if (strikes >= retryCount) {
            sendPacket(command, payload);
            ++retries;
            if (resetStrikes)
                strikes = 0;
        }
    };

    if (cancelRequested())
        return cancelTransfer(DOWNLOAD_CANCELED_BY_USER);

    for (;;) {
        if (!recvDownloadPacket(timeoutSeconds)) {
            // Nothing is sent on this path, neither FILE_RETRY nor FILE_CANCEL, as the link is
            // down.
            if (m_linkLost) {
                qCCritical(lcMachineTransfer).noquote() << kMsgRecvLinkLost;
                m_transferState = WAIT_MD5;
                return DOWNLOAD_FAILED;
            }
            ++strikes;
            // Silence and damaged frames both end here and ask the machine to repeat itself; with
            // retryCount 3 the third in a row ends the download.
            sendLast(MachinePacketType::FILE_RETRY, {});
            ++retries;
            strikes = 0;
        } else {
            logReceivedFrame();
            const quint8 command = m_lastCommand;
            // Copied because the members change with the next recvPacket, which
            // waitForCancelAcknowledgement may call before this pass is over.
            const QByteArray payload = m_lastPayload;
            if (command == quint8(MachinePacketType::ALARM_INFO)) {
                qCInfo(lcMachineTransfer).noquote() << kMsgRecvAlarm;
                m_machineResponse = QString::fromUtf8(payload);
                sendPacket(MachinePacketType::FILE_CANCEL, {});
                return DOWNLOAD_ALARM;
            }
            if (command == quint8(MachinePacketType::FILE_CANCEL)) {
                m_machineResponse = QString::fromUtf8(payload);
                // The open error counts as such only before the MD5 has arrived; the same text
                // later is an ordinary cancel by the machine.
                const TransState outcome =
                    m_transferState == WAIT_MD5
                            && m_machineResponse.startsWith(QLatin1String(kOpenFailedPrefix))
                        ? DOWNLOAD_OPEN_FAILED
                        : DOWNLOAD_CANCELED_BY_MACHINE;
                qCInfo(lcMachineTransfer).noquote() << kMsgRecvCanceledByMachine;
                if (!m_machineResponse.isEmpty())
                    qCWarning(lcMachineTransfer).noquote() << kMsgMachineResponse + m_machineResponse;
                m_transferState = WAIT_MD5;
                return outcome;
            }
            if (command == quint8(MachinePacketType::FILE_RETRY)) {
                qCInfo(lcMachineTransfer).noquote() << kMsgDeviceRetry;
                // While waiting for the view this repeats an empty FILE_VIEW, during the data part
                // the FILE_DATA with the number still expected.
                sendPacket(lastSentCommand, lastSentPayload);
            } else if (command >= quint8(MachinePacketType::FILE_MD5)) {
                switch (m_transferState) {
                case WAIT_MD5:
                    if (command == quint8(MachinePacketType::FILE_MD5)) {
                        strikes = 0;
                        // The bytes are compared as they stand, so a digest in other letter case
                        // counts as different and the file is downloaded.
                        if (!md5Bytes.isEmpty() && md5Bytes == payload) {
                            sendPacket(MachinePacketType::FILE_CANCEL, {});
                            waitForCancelAcknowledgement(timeoutSeconds);
                            return DOWNLOAD_SAME_MD5;
                        }
                        // Kept for the comparison after the last packet.
                        machineMd5 = payload;
                        sendLast(MachinePacketType::FILE_VIEW, {});
                        m_transferState = WAIT_FILE_VIEW;
                        qCInfo(lcMachineTransfer).noquote() << kMsgToView;
                        retries = 0;
                    } else {
                        // The strikes stay: every further stray frame asks again.
                        strike(MachinePacketType::FILE_MD5, {}, false);
                    }
                    break;
                case WAIT_FILE_VIEW:
                    // Six bytes are the packet count and the packet size; a shorter view is
                    // treated like a stray frame, which also keeps the reads below inside the
                    // payload.
                    if (command == quint8(MachinePacketType::FILE_VIEW) && payload.size() >= 6) {
                        total = int32At(payload, 0);
                        // 20 00 gives 8192. The value goes to the log and the progress callback
                        // only; how much is written follows from each payload.
                        packetSize = (static_cast<quint8>(payload.at(4)) << 8)
                                     | static_cast<quint8>(payload.at(5));
                        // Packets are numbered from 1, so the number of the last one equals the
                        // total. A total of 0 is never matched, and such a download cannot end in
                        // success.
                        expected = 1;
                        if (total <= 0)
                            qCWarning(lcMachineTransfer).noquote() << kMsgZeroTotal;
                        if (!isWifi())
                            pause(m_timing.firstRequestPause);
                        sendLast(MachinePacketType::FILE_DATA, int32Bytes(expected));
                        m_transferState = READ_FILE_DATA;
                        qCInfo(lcMachineTransfer).noquote()
                            << QString::fromLatin1(kMsgToData).arg(total).arg(packetSize);
                        strikes = 0;
                        retries = 0;
                    } else {
                        strike(MachinePacketType::FILE_VIEW, {}, true);
                    }
                    break;
                case READ_FILE_DATA:
                    if (command == quint8(MachinePacketType::FILE_DATA) && payload.size() >= 4) {
                        const qint32 seq = int32At(payload, 0);
                        // A packet sent twice lands here: if 4 comes again while 5 is expected,
                        // nothing is written and the strike records the request for 5.
                        if (seq != expected) {
                            strike(MachinePacketType::FILE_DATA, int32Bytes(expected), true);
                            break;
                        }
                        const QByteArray data = payload.mid(4);
                        // A packet without data brings neither an answer nor a strike. The loop
                        // waits again, and silence there leads to FILE_RETRY.
                        if (data.isEmpty())
                            break;
                        bytesWritten += data.size();
                        out.write(data.constData(), data.size());
                        if (out.fail()) {
                            qCCritical(lcMachineTransfer).noquote()
                                << QString::fromLatin1(kMsgWriteFailed).arg(seqText(seq));
                            sendPacket(MachinePacketType::FILE_CANCEL, {});
                            m_transferState = WAIT_MD5;
                            return DOWNLOAD_FAILED;
                        }
                        // Fed only after a successful write and in sequence order, so the digest
                        // covers exactly the bytes handed to out.
                        received.addData(data);
                        // Runs on the transfer's thread, before the next request goes out, so a
                        // slow callback slows the download.
                        if (progress)
                            progress(packetSize, seq, total, 0);
                        strikes = 0;
                        retries = 0;
                        if (seq == total) {
                            m_transferState = WAIT_MD5;
                            // The frames' CRCs guard each packet; the machine's MD5
                            // is the only guard of the whole file.
                            const QByteArray digest = received.result().toHex();
                            // toHex yields lower-case digits, so the machine's text is lowered to
                            // match.
                            if (isMd5Text(machineMd5) && digest != machineMd5.toLower()) {
                                qCCritical(lcMachineTransfer).noquote()
                                    << QString::fromLatin1(kMsgMd5Mismatch)
                                           .arg(QString::fromLatin1(machineMd5),
                                                QString::fromLatin1(digest));
                                // The machine gets FILE_CANCEL in place of FILE_END, although
                                // every packet has arrived and been written.
                                sendPacket(MachinePacketType::FILE_CANCEL, {});
                                return DOWNLOAD_FAILED;
                            }
                            sendPacket(MachinePacketType::FILE_END, {});
                            std::cout << QString::fromLatin1(kMsgComplete)
                                             .arg(bytesWritten)
                                             .toStdString()
                                      << std::flush;
                            qCInfo(lcMachineTransfer).noquote()
                                << QString::fromLatin1(kMsgRecvSuccess).arg(bytesWritten);
                            return DOWNLOAD_SUCCESS;
                        }
                        ++expected;
                        // One packet is under way at a time: the next is asked for only once this
                        // one has been written.
                        sendLast(MachinePacketType::FILE_DATA, int32Bytes(expected));
                    } else {
                        // Reached by another command, such as a late FILE_VIEW, or by a data frame
                        // too short to hold a sequence number.
                        strike(MachinePacketType::FILE_DATA, int32Bytes(expected), true);
                    }
                    break;
                }
            }
        }

        // Stands behind both branches, so silence and stray frames share one limit. Accepted
        // frames have set retries back to 0 by then.
        if (retries >= retryCount) {
            sendPacket(MachinePacketType::FILE_CANCEL, {});
            qCCritical(lcMachineTransfer).noquote()
                << QString::fromLatin1(kMsgRetriesUsed).arg(retryCount);
            m_transferState = WAIT_MD5;
            return DOWNLOAD_FAILED;
        }
        // Slept after good packets too: with 0.1 s, a file of 1000 packets takes about 100 s
        // longer. Fractions of a millisecond are cut off.
        if (retryDelaySeconds > 0)
            pause(std::chrono::milliseconds(static_cast<qint64>(retryDelaySeconds * 1000)));
        // Checked once per pass, after the answer has gone out, so FILE_CANCEL follows the last
        // request.
        if (cancelRequested())
            return cancelTransfer(DOWNLOAD_CANCELED_BY_USER);
    }
}
