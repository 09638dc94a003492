#include "RftSession.h"

#include "internal/Log.h"
#include "internal/RftTexts.h"

#include <stdexcept>

using rft::text::hex2;
using rft::text::refuse;
using rft::text::t;
using rft::text::what;

RftSession::RftSession(QObject *parent, Clock clockSource) : QObject(parent), clock(std::move(clockSource))
{
    if (!clock) {
        elapsed.start();
        clock = [this] { return elapsed.elapsed(); };
    }
    tickTimer.setInterval(kTickMs);
    tickTimer.start();
    connect(&tickTimer, &QTimer::timeout, this, &RftSession::OnTick);
    connect(&transport, &RftTransport::BytesReceived, this, &RftSession::OnBytesReceived);
    connect(&transport, &RftTransport::Opened, this, &RftSession::OnOpened);
    connect(&transport, &RftTransport::Closed, this, &RftSession::OnClosed);
    connect(&transport, &RftTransport::ErrorOccurred, this, &RftSession::OnTransportError);
    discoveryTimer.setSingleShot(true);
    connect(&discoveryTimer, &QTimer::timeout, this, &RftSession::FinishDiscovery);
    connect(&discoverySocket, &QUdpSocket::readyRead, this, &RftSession::ReadDiscoveryDatagrams);
}

quint16 RftSession::NextRequestId()
{
    quint16 next = quint16(lastRequestId + 1);
    while (next == 0 || next == lightingRequestId)
        ++next;
    lastRequestId = next;
    return next;
}

void RftSession::ResetReader()
{
    frameReader.buffer.clear();
    frameReader.discarded = 0;
}

void RftSession::SendRequest(quint8 command, const QByteArray &body, int timeoutMs, int attempt)
{
    if (!connected || IsBusy())
        refuse(rft::text::kNotReady);
    const quint16 id = NextRequestId();
    ClearPending();
    pending.requestId = id;
    pending.command = command;
    pending.body = body;
    pending.deadline = clock() + timeoutMs;
    pending.attempt = attempt;
    const QByteArray frame = RftCodec::BuildRequest(command, id, body);
    QString data;
    if (command == quint8(RftCommand::ProvisionWifi))
        data = t(rft::text::kCredentialsHidden);
    else if (command == quint8(RftCommand::FirmwareUpgrade) && !body.isEmpty()
             && quint8(body[0]) == quint8(RftUpgradeOperation::Data))
        data = t(rft::text::kFirmwareOmitted);
    else
        data = QString::fromLatin1(frame.toHex(' ').toUpper());
    Log(t(rft::text::kSendLine)
            .arg(RftCodec::CommandName(command), hex2(command), RftCodec::MessageTypeName(0), QString::number(id),
                 RftCodec::DescribeBody(command, 0, 0, body), data));
    emit transport.Write(frame);
    emit StateChanged();
}

void RftSession::SendCommand(quint8 command, const QByteArray &body)
{
    try {
        CheckAndSendCommand(command, body);
    } catch (const std::exception &error) {
        Log(what(error));
    }
}

void RftSession::CheckAndSendCommand(quint8 command, const QByteArray &body)
{
    const auto is = [command](RftCommand c) { return command == quint8(c); };
    if (is(RftCommand::WriteSerial) || is(RftCommand::FirmwareUpgrade))
        refuse(rft::text::kDedicatedFlow);
    if (IsUpgradeActive() && !is(RftCommand::GetDeviceInfo))
        refuse(rft::text::kUpgradeActive);
    if (lightingRequestId != 0) {
        if (!is(RftCommand::StopLighting) && !is(RftCommand::GetDeviceInfo))
            refuse(rft::text::kLightingActive);
    } else {
        if (is(RftCommand::ProvisionWifi) && !wired)
            refuse(rft::text::kWiredOnly);
        if (is(RftCommand::StartLighting) && (body.isEmpty() || body.size() > RftCodec::kMaxTagCodeBytes))
            refuse(rft::text::kTagCodeBad);
        if (is(RftCommand::SetRfPower) && (body.size() != 1 || quint8(body[0]) > RftCodec::kMaxRfPower))
            refuse(rft::text::kPowerBad);
        if (is(RftCommand::SetBand) && (body.size() != 1 || quint8(body[0]) < 1 || quint8(body[0]) > 3))
            refuse(rft::text::kBandBad);
    }
    const int timeout = is(RftCommand::Inventory)       ? kInventoryTimeoutMs
                        : is(RftCommand::ProvisionWifi) ? kProvisionTimeoutMs
                                                        : kRequestTimeoutMs;
    SendRequest(command, body, timeout, 0);
}

void RftSession::OnBytesReceived(const QByteArray &bytes)
{
    if (!connected)
        return;
    const qint32 before = frameReader.discarded;
    const QList<RftMessage> messages = frameReader.Feed(bytes);
    if (frameReader.discarded != before)
        Log(t(rft::text::kDiscardedBytes));
    for (const RftMessage &message : messages)
        HandleMessage(message);
}

void RftSession::HandleMessage(const RftMessage &message)
{
    Log(t(rft::text::kReceiveLine)
            .arg(RftCodec::CommandName(message.command), hex2(message.command),
                 RftCodec::MessageTypeName(message.type), QString::number(message.type),
                 QString::number(message.requestId), RftCodec::StatusText(message.status),
                 QStringLiteral("%1").arg(message.status, 4, 16, QLatin1Char('0')),
                 RftCodec::DescribeBody(message.command, message.type, message.status, message.body)));
    if (message.type == quint8(RftMessageType::Event)) {
        HandleButtonStopEvent(message);
        return;
    }
    if (!IsBusy() || message.requestId != pending.requestId || message.command != pending.command) {
        Log(t(rft::text::kLateResponse));
        return;
    }
    if (message.type == quint8(RftMessageType::Accepted)) {
        if (message.command != quint8(RftCommand::Inventory) || message.status != quint16(RftStatus::Accepted)
            || !message.body.isEmpty())
            Log(t(rft::text::kBadAcceptance));
        return;
    }
    if (message.type != quint8(RftMessageType::Response))
        return;
    if (message.command == quint8(RftCommand::FirmwareUpgrade)) {
        HandleUpgradeResponse(message);
        emit StateChanged();
        return;
    }
    if (message.status != quint16(RftStatus::Ok)) {
        ClearPending();
        serialCandidate.clear();
        serialConfirmReady = false;
        Log(t(rft::text::kRequestFailed)
                .arg(RftCodec::CommandName(message.command), RftCodec::StatusText(message.status)));
        if (message.command == quint8(RftCommand::WriteSerial))
            SendCommand(quint8(RftCommand::GetDeviceInfo), {});
        emit StateChanged();
        return;
    }
    if (message.command == quint8(RftCommand::Inventory) || message.command == quint8(RftCommand::QueryTagCache)) {
        HandleInventoryPacket(message);
        return;
    }
    const RftPendingRequest request = pending;
    ClearPending();
    HandleResponse(message, request);
}

void RftSession::OnTick()
{
    if (!IsBusy() || clock() < pending.deadline)
        return;
    const RftPendingRequest expired = pending;
    ClearPending();
    ResetReader();
    if (expired.command == quint8(RftCommand::FirmwareUpgrade)) {
        HandleUpgradeExpiry(expired);
    } else {
        Log(t(rft::text::kRequestExpired).arg(expired.requestId).arg(RftCodec::CommandName(expired.command)));
        if (expired.command == quint8(RftCommand::WriteSerial)) {
            SendCommand(quint8(RftCommand::GetDeviceInfo), {});
        } else if (expired.command == quint8(RftCommand::StartLighting)) {
            lightingRequestId = expired.requestId;
            lightingEpc = expired.body;
            emit LedStateChanged(RftCodec::HexCode(lightingEpc), t(rft::text::kLightingUnconfirmed));
        }
        serialCandidate.clear();
        serialConfirmReady = false;
    }
    emit StateChanged();
}

void RftSession::OnOpened(const QString &openedIdentity, bool usb)
{
    ResetReader();
    ClearPending();
    connected = true;
    wired = usb;
    identity = openedIdentity;
    deviceInfo.clear();
    serialCandidate.clear();
    Log(t(rft::text::kConnected) + identity);
    qCInfo(lcRft).noquote() << "Reader connected:" << identity << (usb ? "(USB)" : "(TCP)");
    emit StateChanged();
    SendCommand(quint8(RftCommand::GetDeviceInfo), {});
}

void RftSession::OnClosed()
{
    const bool wasConnected = connected;
    if (IsBusy())
        Log(t(rft::text::kClosedPending));
    if (lightingRequestId != 0)
        emit LedStateChanged(RftCodec::HexCode(lightingEpc), t(rft::text::kClosedLighting));
    if (upgradeState == QLatin1String("applying") || upgradeState == QLatin1String("applicationUnknown")) {
        upgradeState = QStringLiteral("applicationUnknown");
    } else {
        upgradeState = QStringLiteral("idle");
        image.clear();
    }
    connected = false;
    wired = false;
    ClearPending();
    ResetReader();
    lightingRequestId = 0;
    lightingEpc.clear();
    serialCandidate.clear();
    serialConfirmReady = false;
    upgradeSessionOpen = false;
    cancelRequested = false;
    Log(t(rft::text::kClosedNoResume));
    if (wasConnected)
        qCInfo(lcRft).noquote() << "Reader closed:" << identity;
    emit StateChanged();
}

void RftSession::OnTransportError(const QString &message)
{
    Log(t(rft::text::kCommError) + message);
    qCWarning(lcRft).noquote() << "Reader transport error:" << identity << message;
}
