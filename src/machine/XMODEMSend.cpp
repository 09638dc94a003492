#include "XMODEM.h"

#include "internal/Log.h"

#include <istream>
#include <vector>

namespace {

const char kMsgInvalidMode[] = "Invalid mode: ";
const char kMsgSendStart[] = "XMODEM::send start, mode: %1, MD5: %2";
const char kMsgNoResponse[] = "send: no response for 9s, aborting.";
const char kMsgSendLinkLost[] = "send: link closed, aborting.";
const char kMsgSendAlarm[] = "send: alarm info received during transfer";
const char kMsgMd5Echo[] = "Received MD5 echo from device (acknowledgment), ignoring";
const char kMsgSendSuccess[] = "Transmission successful (FILE end flag received).";
const char kMsgSendCanceledByMachine[] = "send: transmission canceled by machine.";
const char kMsgRetry[] = "Received RETRY, resending last command";
const char kMsgIgnoringLow[] = "Ignoring command < FILE_MD5";
const char kMsgViewAfterDone[] =
    "Upload already completed, device re-requested VIEW, sending FILE_END (%1/3)";
const char kMsgViewAfterDoneAbort[] =
    "send: sent FILE_END 3 times after completion, device keeps requesting VIEW";
const char kMsgViewAgain[] = "Device re-requested VIEW, resending VIEW data (packetno=%1, lastseq=%2)";
const char kMsgViewSent[] = "VIEW sent, total packets=%1, waiting for device DATA request";
const char kMsgDataBeforeView[] = "DATA received before VIEW, calculating file info and sending VIEW";
const char kMsgViewSentEarly[] =
    "VIEW sent (DATA-before-VIEW), total packets=%1, waiting for device DATA request";
const char kMsgDuplicateInitial[] = "Duplicate request for seq=%1 in initial state, ignoring";
const char kMsgAllSentEnd[] = "All packets sent (seq=%1 > packetno=%2), sending FILE_END (%3/3)";
const char kMsgEndNoConfirm[] = "send: sent FILE_END 3 times without device confirmation";
const char kMsgReadFailed[] = "send: stream read failed at seq=%1";
const char kMsgReadNothing[] = "send: failed to read packet %1 from file";
const char kMsgAllSent[] = "All %1 packets sent, waiting for FILE_END";
const char kMsgInvalidSeq[] = "Device requested invalid seq <= 0: %1";
const char kMsgJumpEnd[] = "Device requests seq=%1 > packetno=%2, sending FILE_END (%3/3)";
const char kMsgJumpEndAbort[] = "send: sent FILE_END 3 times, aborting";
const char kMsgSeekFailed[] = "send: seekg failed at seq=%1";
const char kMsgResent[] = "Re-sent packet seq=%1 (jump/resume), bytes=%2";

// The machine may ask beyond the last packet this often in a row.
constexpr int kMaxFileEndAnswers = 3;

enum class ReadResult { Ok, Failed, Empty };

// Reads up to size bytes from the current position; a short read at the end of
// the file is fine.
ReadResult readChunk(std::istream &file, int size, QByteArray &out)
{
    std::vector<char> buffer(static_cast<std::size_t>(size));
    file.read(buffer.data(), size);
    const std::streamsize got = file.gcount();
    if (file.bad() || (file.fail() && !file.eof()))
        return ReadResult::Failed;
    if (got <= 0)
        return ReadResult::Empty;
    out = QByteArray(buffer.data(), static_cast<int>(got));
    return ReadResult::Ok;
}

} // namespace

TransState XMODEM::send(std::istream &file, const QString &md5, double timeoutSeconds,
                        const ProgressCallback &progress)
{
    m_cancel.store(false);
    m_transferState = WAIT_MD5;
    m_linkLost = false;
    m_emptyReads = 0;
    m_machineResponse.clear();

    const int packetSize = packetSizeForMode(m_mode);
    if (packetSize == 0) {
        qCCritical(lcMachineTransfer).noquote() << kMsgInvalidMode + m_mode;
        return UPLOAD_FAILED;
    }
    qCInfo(lcMachineTransfer).noquote() << QString::fromLatin1(kMsgSendStart).arg(m_mode, md5);

    const QByteArray md5Bytes = md5.toUtf8();
    MachinePacketType lastSentCommand = MachinePacketType::FILE_MD5;
    QByteArray lastSentPayload = md5Bytes;
    sendPacket(MachinePacketType::FILE_MD5, md5Bytes);

    QByteArray view;
    QByteArray lastDataPacket;
    int total = 0;
    qint32 lastSeq = 0;
    int fileEndCount = 0;
    bool completed = false;
    auto lastFrameTime = now();

    auto silentTooLong = [&] {
        return secondsSince(lastFrameTime) > m_timing.silenceLimitSeconds;
    };
    auto failSilent = [this] {
        sendPacket(MachinePacketType::FILE_CANCEL, {});
        qCCritical(lcMachineTransfer).noquote() << kMsgNoResponse;
        return UPLOAD_FAILED;
    };
    auto fail = [this]() {
        sendPacket(MachinePacketType::FILE_CANCEL, {});
        return UPLOAD_FAILED;
    };
    // Makes and sends the view; false when the file cannot be measured.
    auto sendView = [&](const char *logText) {
        view = calcViewData(file, total, packetSize);
        if (view.isEmpty())
            return false;
        sendPacket(MachinePacketType::FILE_VIEW, view);
        lastSentCommand = MachinePacketType::FILE_VIEW;
        lastSentPayload = view;
        qCInfo(lcMachineTransfer).noquote() << QString::fromLatin1(logText).arg(total);
        return true;
    };
    auto sendData = [&](qint32 seq, const QByteArray &data) {
        QByteArray packet = int32Bytes(seq);
        packet.append(data);
        sendPacket(MachinePacketType::FILE_DATA, packet);
        lastSentCommand = MachinePacketType::FILE_DATA;
        lastSentPayload = packet;
        lastDataPacket = packet;
        lastSeq = seq;
        fileEndCount = 0;
        if (progress)
            progress(packetSize, seq, total, 0);
    };
    // Answers a request beyond the last packet; false once the machine asked too often.
    auto answerBeyondEnd = [&](const QString &logText) {
        if (fileEndCount >= kMaxFileEndAnswers)
            return false;
        ++fileEndCount;
        qCInfo(lcMachineTransfer).noquote() << logText.arg(fileEndCount);
        sendPacket(MachinePacketType::FILE_END, {});
        return true;
    };

    if (cancelRequested())
        return cancelTransfer(UPLOAD_CANCELED_BY_USER);

    for (;;) {
        if (!recvPacket(8 * timeoutSeconds)) {
            if (m_linkLost) {
                qCCritical(lcMachineTransfer).noquote() << kMsgSendLinkLost;
                return UPLOAD_FAILED;
            }
            if (silentTooLong())
                return failSilent();
        } else {
            const quint8 command = m_lastCommand;
            // Only the machine's part of the exchange shows that the upload
            // lives; status reports and other traffic keep coming from a
            // machine that has dropped the transfer.
            if (isTransferFrame(command))
                lastFrameTime = now();
            const QByteArray payload = m_lastPayload;
            switch (command) {
            case quint8(MachinePacketType::ALARM_INFO):
                qCInfo(lcMachineTransfer).noquote() << kMsgSendAlarm;
                m_machineResponse = QString::fromUtf8(payload);
                sendPacket(MachinePacketType::FILE_CANCEL, {});
                return UPLOAD_ALARM;
            case quint8(MachinePacketType::FILE_MD5):
                qCInfo(lcMachineTransfer).noquote() << kMsgMd5Echo;
                sendPacket(MachinePacketType::FILE_MD5, md5Bytes);
                break;
            case quint8(MachinePacketType::FILE_VIEW):
                if (completed) {
                    if (fileEndCount >= kMaxFileEndAnswers) {
                        qCCritical(lcMachineTransfer).noquote() << kMsgViewAfterDoneAbort;
                        return fail();
                    }
                    ++fileEndCount;
                    qCInfo(lcMachineTransfer).noquote()
                        << QString::fromLatin1(kMsgViewAfterDone).arg(fileEndCount);
                    sendPacket(MachinePacketType::FILE_END, {});
                } else if (total > 0) {
                    qCInfo(lcMachineTransfer).noquote()
                        << QString::fromLatin1(kMsgViewAgain).arg(total).arg(seqText(lastSeq));
                    sendPacket(MachinePacketType::FILE_VIEW, view);
                } else if (!sendView(kMsgViewSent)) {
                    return fail();
                }
                break;
            case quint8(MachinePacketType::FILE_DATA): {
                if (total <= 0) {
                    qCInfo(lcMachineTransfer).noquote() << kMsgDataBeforeView;
                    if (!sendView(kMsgViewSentEarly))
                        return fail();
                    break;
                }
                if (payload.size() < 4)
                    break;
                const qint32 seq = int32At(payload, 0);
                if (seq == lastSeq) {
                    if (lastSeq > 0) {
                        sendPacket(MachinePacketType::FILE_DATA, lastDataPacket);
                        fileEndCount = 0;
                    } else {
                        qCDebug(lcMachineTransfer).noquote()
                            << QString::fromLatin1(kMsgDuplicateInitial).arg(seqText(seq));
                    }
                } else if (qint64{seq} == qint64{lastSeq} + 1) {
                    if (seq > total) {
                        const QString text = QString::fromLatin1(kMsgAllSentEnd)
                                                 .arg(seqText(seq), QString::number(total));
                        if (!answerBeyondEnd(text)) {
                            qCCritical(lcMachineTransfer).noquote() << kMsgEndNoConfirm;
                            return fail();
                        }
                        break;
                    }
                    QByteArray data;
                    switch (readChunk(file, packetSize, data)) {
                    case ReadResult::Failed:
                        qCCritical(lcMachineTransfer).noquote()
                            << QString::fromLatin1(kMsgReadFailed).arg(seqText(seq));
                        return fail();
                    case ReadResult::Empty:
                        qCCritical(lcMachineTransfer).noquote()
                            << QString::fromLatin1(kMsgReadNothing).arg(seqText(seq));
                        return fail();
                    case ReadResult::Ok:
                        break;
                    }
                    sendData(seq, data);
                    if (seq >= total) {
                        completed = true;
                        qCInfo(lcMachineTransfer).noquote()
                            << QString::fromLatin1(kMsgAllSent).arg(total);
                    }
                } else if (seq <= 0) {
                    qCCritical(lcMachineTransfer).noquote()
                        << QString::fromLatin1(kMsgInvalidSeq).arg(seqText(seq));
                    return fail();
                } else if (seq > total) {
                    const QString text = QString::fromLatin1(kMsgJumpEnd)
                                             .arg(seqText(seq), QString::number(total));
                    if (!answerBeyondEnd(text)) {
                        qCCritical(lcMachineTransfer).noquote() << kMsgJumpEndAbort;
                        return fail();
                    }
                } else {
                    file.clear();
                    // 64-bit: the offset of a late packet passes 2 GiB long before
                    // the sequence number overflows.
                    file.seekg(std::streamoff{(qint64{seq} - 1) * packetSize}, std::ios::beg);
                    if (file.fail()) {
                        qCCritical(lcMachineTransfer).noquote()
                            << QString::fromLatin1(kMsgSeekFailed).arg(seqText(seq));
                        return fail();
                    }
                    QByteArray data;
                    if (readChunk(file, packetSize, data) != ReadResult::Ok)
                        return fail();
                    sendData(seq, data);
                    qCInfo(lcMachineTransfer).noquote()
                        << QString::fromLatin1(kMsgResent).arg(seqText(seq)).arg(data.size());
                }
                break;
            }
            case quint8(MachinePacketType::FILE_END):
                qCInfo(lcMachineTransfer).noquote() << kMsgSendSuccess;
                return UPLOAD_SUCCESS;
            case quint8(MachinePacketType::FILE_CANCEL):
                qCInfo(lcMachineTransfer).noquote() << kMsgSendCanceledByMachine;
                sendPacket(MachinePacketType::FILE_CANCEL, {});
                return UPLOAD_CANCELED_BY_MACHINE;
            case quint8(MachinePacketType::FILE_RETRY):
                qCInfo(lcMachineTransfer).noquote() << kMsgRetry;
                sendPacket(lastSentCommand, lastSentPayload);
                break;
            default:
                if (command < quint8(MachinePacketType::FILE_MD5))
                    qCDebug(lcMachineTransfer).noquote() << kMsgIgnoringLow;
                if (silentTooLong())
                    return failSilent();
                break;
            }
        }

        if (cancelRequested())
            return cancelTransfer(UPLOAD_CANCELED_BY_USER);
    }
}
