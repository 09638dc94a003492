// The firmware upgrade: numbered packets, each acknowledged; the device's
// CRC-32 must equal ours before applying; whatever follows the apply command
// stays unconfirmed until the operator has checked the device.
#include "RftSession.h"

#include "internal/RftTexts.h"

#include <stdexcept>

using rft::text::hex2;
using rft::text::refuse;
using rft::text::t;
using rft::text::what;

namespace {

const QString kIdle = QStringLiteral("idle");
const QString kBeginning = QStringLiteral("beginning");
const QString kUploading = QStringLiteral("uploading");
const QString kVerifyingState = QStringLiteral("verifying");
const QString kReady = QStringLiteral("ready");
const QString kApplying = QStringLiteral("applying");
const QString kApplicationUnknown = QStringLiteral("applicationUnknown");
const QString kRecoveryRequired = QStringLiteral("recoveryRequired");
const QString kCancelling = QStringLiteral("cancelling");

} // namespace

int RftSession::UpgradePercent() const
{
    return image.isEmpty() ? 0 : int(qint64(bytesWritten) * 100 / image.size());
}

void RftSession::ReportUpgradeProgress(const QString &message)
{
    emit OtaProgressChanged(message, UpgradePercent());
    emit StateChanged();
}

void RftSession::SendUpgrade(RftUpgradeOperation op, const QByteArray &rest)
{
    QByteArray body;
    body.append(char(op));
    body.append(rest);
    SendRequest(quint8(RftCommand::FirmwareUpgrade), body, kRequestTimeoutMs, 0);
}

void RftSession::StartFirmwareUpgrade(const QByteArray &newImage)
{
    try {
        if (!connected || IsUpgradeActive() || IsBusy() || lightingRequestId != 0)
            refuse(rft::text::kUpgradeNotReady);
        expectedVersion = RftCodec::CheckFirmwareImage(newImage);
        upgradeDevice = identity;
        image = newImage;
        imageCrc = RftCodec::Crc32(image);
        nextSequence = 1;
        bytesWritten = 0;
        chunkSize = RftCodec::kMaxUpgradeChunk;
        upgradeSessionOpen = false;
        cancelRequested = false;
        upgradeState = kBeginning;
        QByteArray rest;
        RftCodec::AppendU32(rest, quint32(image.size()));
        RftCodec::AppendU32(rest, imageCrc);
        SendUpgrade(RftUpgradeOperation::Begin, rest);
        ReportUpgradeProgress(t(rft::text::kUpgradeBegin) + expectedVersion);
    } catch (const std::exception &error) {
        Log(what(error));
        if (!connected)
            upgradeState = kIdle;
    }
    emit StateChanged();
}

void RftSession::ContinueUpgrade()
{
    if (cancelRequested) {
        upgradeState = kCancelling;
        SendUpgrade(RftUpgradeOperation::Cancel);
    } else if (bytesWritten == image.size()) {
        upgradeState = kVerifyingState;
        SendUpgrade(RftUpgradeOperation::Verify);
        emit OtaProgressChanged(t(rft::text::kVerifying), UpgradePercent());
        emit StateChanged();
    } else {
        upgradeState = kUploading;
        QByteArray rest;
        RftCodec::AppendU32(rest, quint32(nextSequence));
        rest.append(image.mid(bytesWritten, chunkSize));
        SendUpgrade(RftUpgradeOperation::Data, rest);
    }
}

void RftSession::FailUpgrade(const QString &message, bool unconfirmed)
{
    upgradeState = (upgradeState == kApplying || upgradeState == kApplicationUnknown) ? kApplicationUnknown
                                                                                      : kRecoveryRequired;
    emit OtaProgressChanged(unconfirmed ? message + t(rft::text::kUnconfirmed) : message, UpgradePercent());
    emit StateChanged();
}

void RftSession::HandleUpgradeResponse(const RftMessage &message)
{
    const quint8 op = pending.body.isEmpty() ? 0 : quint8(pending.body[0]);
    const QByteArray &body = message.body;
    if (message.status == 0 && (body.isEmpty() || quint8(body[0]) != op)) {
        Log(t(rft::text::kOpMismatch));
        return;
    }
    if (message.status != 0 && !body.isEmpty() && quint8(body[0]) != op) {
        Log(t(rft::text::kOpMismatchError));
        return;
    }
    if (message.status == quint16(RftStatus::Busy) && op != quint8(RftUpgradeOperation::Apply)
        && pending.attempt < kMaxUpgradeResends) {
        pending.deadline = clock() + kBusyRetryDelayMs;
        return;
    }
    const RftPendingRequest request = pending;
    ClearPending();
    const QString statusLine = t(rft::text::kUpgradePrefix) + RftCodec::StatusText(message.status);
    if (message.status == 0) {
        HandleUpgradeSuccess(message, request);
    } else if (message.status == quint16(RftStatus::SequenceError) && op == quint8(RftUpgradeOperation::Data)) {
        QString text = statusLine;
        if (body.size() == 5)
            text += t(rft::text::kSequenceDetail).arg(RftCodec::ReadU32(body, 1)).arg(nextSequence).arg(bytesWritten);
        FailUpgrade(text, false);
    } else if (op == quint8(RftUpgradeOperation::QueryStatus)) {
        Log(statusLine);
        if (upgradeState == kReady)
            FailUpgrade(t(rft::text::kStatusQueryFailed), false);
    } else if (op == quint8(RftUpgradeOperation::Begin) && !upgradeSessionOpen) {
        upgradeState = kIdle;
        image.clear();
        ReportUpgradeProgress(statusLine + t(rft::text::kNoUpgradeSession));
    } else {
        FailUpgrade(statusLine, false);
    }
}

void RftSession::HandleUpgradeSuccess(const RftMessage &message, const RftPendingRequest &request)
{
    const QByteArray &body = message.body;
    const quint8 op = quint8(body[0]);
    try {
        switch (RftUpgradeOperation(op)) {
        case RftUpgradeOperation::Begin: {
            if (body.size() != 7)
                refuse(rft::text::kBeginReplyBad);
            const int packet = RftCodec::ReadU16(body, 1);
            if (packet < 1 || packet > RftCodec::kMaxUpgradeChunk || RftCodec::ReadU32(body, 3) != 1)
                refuse(rft::text::kBeginReplyBad);
            chunkSize = packet;
            upgradeSessionOpen = true;
            ContinueUpgrade();
            break;
        }
        case RftUpgradeOperation::Data:
            if (body.size() != 5 || RftCodec::ReadU32(body, 1) != quint32(nextSequence) + 1)
                refuse(rft::text::kDataReplyBad);
            bytesWritten += request.body.size() - 5;
            nextSequence += 1;
            ReportUpgradeProgress(t(rft::text::kWritten).arg(bytesWritten).arg(image.size()));
            ContinueUpgrade();
            break;
        case RftUpgradeOperation::Verify:
            if (body.size() != 5 || RftCodec::ReadU32(body, 1) != imageCrc)
                refuse(rft::text::kCrcMismatch);
            upgradeState = kReady;
            emit OtaProgressChanged(t(rft::text::kVerifyPassed), UpgradePercent());
            emit StateChanged();
            if (cancelRequested)
                ContinueUpgrade();
            break;
        case RftUpgradeOperation::Apply:
            if (body.size() != 1)
                refuse(rft::text::kApplyReplyBad);
            emit OtaProgressChanged(t(rft::text::kApplySubmitted), UpgradePercent());
            emit StateChanged();
            break;
        case RftUpgradeOperation::Cancel:
            if (body.size() != 1)
                refuse(rft::text::kCancelReplyBad);
            upgradeState = kIdle;
            upgradeSessionOpen = false;
            cancelRequested = false;
            image.clear();
            emit OtaProgressChanged(t(rft::text::kCancelled), UpgradePercent());
            emit StateChanged();
            break;
        case RftUpgradeOperation::QueryStatus: {
            if (body.size() != 16)
                refuse(rft::text::kStatusSizeBad);
            const quint8 stage = quint8(body[1]);
            const quint32 written = RftCodec::ReadU32(body, 2);
            const quint32 total = RftCodec::ReadU32(body, 6);
            const quint32 next = RftCodec::ReadU32(body, 10);
            const quint16 lastError = RftCodec::ReadU16(body, 14);
            if (stage > quint8(RftUpgradeStage::Failed) || written > total
                || total > quint32(RftCodec::kMaxImageSize))
                refuse(rft::text::kStatusFieldsBad);
            if (upgradeState == kReady
                && (stage != quint8(RftUpgradeStage::Verified) || written != quint32(bytesWritten)
                    || total != quint32(image.size()) || next != quint32(nextSequence)))
                refuse(rft::text::kStatusMismatch);
            ReportUpgradeProgress(t(rft::text::kStatusLine)
                                      .arg(RftCodec::UpgradeStageName(stage))
                                      .arg(stage)
                                      .arg(written)
                                      .arg(total)
                                      .arg(next)
                                      .arg(RftCodec::StatusText(lastError)));
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &error) {
        if (op == quint8(RftUpgradeOperation::QueryStatus) && upgradeState == kIdle)
            Log(what(error));
        else
            FailUpgrade(what(error), true);
    }
}

void RftSession::HandleUpgradeExpiry(const RftPendingRequest &expired)
{
    const quint8 op = expired.body.isEmpty() ? 0 : quint8(expired.body[0]);
    if (op == quint8(RftUpgradeOperation::Apply)) {
        FailUpgrade(t(rft::text::kApplyUnknown), true);
    } else if (expired.attempt < kMaxUpgradeResends) {
        try {
            SendRequest(expired.command, expired.body, kRequestTimeoutMs, expired.attempt + 1);
            ReportUpgradeProgress(t(rft::text::kRetry) + QString::number(expired.attempt + 1)
                                  + t(rft::text::kRetrySuffix));
        } catch (const std::exception &error) {
            FailUpgrade(what(error), true);
        }
    } else if (op == quint8(RftUpgradeOperation::QueryStatus) && !upgradeSessionOpen && upgradeState == kIdle) {
        Log(t(rft::text::kStatusQueryExpired));
    } else if (cancelRequested && upgradeSessionOpen && op != quint8(RftUpgradeOperation::Cancel)) {
        try {
            upgradeState = kCancelling;
            SendUpgrade(RftUpgradeOperation::Cancel);
            emit OtaProgressChanged(t(rft::text::kCancelAfterExpiry), UpgradePercent());
            emit StateChanged();
        } catch (const std::exception &error) {
            FailUpgrade(what(error), true);
        }
    } else {
        FailUpgrade(t(rft::text::kUpgradeTimeout), true);
    }
}

void RftSession::ApplyFirmware()
{
    try {
        if (upgradeState != kReady || !upgradeSessionOpen)
            refuse(rft::text::kVerifyFirst);
        SendUpgrade(RftUpgradeOperation::Apply);
        upgradeState = kApplying;
        emit StateChanged();
    } catch (const std::exception &error) {
        Log(what(error));
    }
}

void RftSession::CancelUpgrade()
{
    try {
        if (upgradeState == kApplying || upgradeState == kApplicationUnknown)
            refuse(rft::text::kApplySent);
        if (!upgradeSessionOpen && upgradeState != kBeginning && upgradeState != kRecoveryRequired)
            refuse(rft::text::kNothingToCancel);
        cancelRequested = true;
        emit OtaProgressChanged(t(rft::text::kCancelRequested), UpgradePercent());
        emit StateChanged();
        if (IsBusy())
            return;
        upgradeState = kCancelling;
        SendUpgrade(RftUpgradeOperation::Cancel);
    } catch (const std::exception &error) {
        Log(what(error));
    }
}

void RftSession::QueryUpgradeStatus()
{
    try {
        SendUpgrade(RftUpgradeOperation::QueryStatus);
    } catch (const std::exception &error) {
        Log(what(error));
    }
}

void RftSession::ConfirmUpgradeResult()
{
    if (!connected || IsBusy() || upgradeState != kApplicationUnknown || deviceInfo.isEmpty()) {
        Log(t(rft::text::kReconnectFirst));
        return;
    }
    Log(t(rft::text::kOperatorConfirmed) + expectedVersion + t(rft::text::kDevice) + upgradeDevice
        + t(rft::text::kCurrentResult) + deviceInfo + t(rft::text::kDevice) + identity);
    upgradeState = kIdle;
    upgradeSessionOpen = false;
    image.clear();
    expectedVersion.clear();
    upgradeDevice.clear();
    emit StateChanged();
}
