// What the session does with the answers to the ordinary device commands, the
// tag lighting, the first serial write and the network discovery.
#include "RftSession.h"

#include "internal/RftTexts.h"

#include <QHostAddress>
#include <QNetworkDatagram>

#include <stdexcept>

using rft::text::hex2;
using rft::text::refuse;
using rft::text::t;
using rft::text::what;

namespace {

bool hasItem(const QString &info, const QString &item)
{
    return info.split(QLatin1Char(','), Qt::KeepEmptyParts).contains(item);
}

} // namespace

void RftSession::HandleInventoryPacket(const RftMessage &message)
{
    QStringList codes;
    QString error;
    const bool complete = pending.assembler.AddPacket(message.body, codes, error);
    if (!error.isEmpty()) {
        ClearPending();
        Log(error);
    } else if (complete) {
        const bool cache = pending.command == quint8(RftCommand::QueryTagCache);
        ClearPending();
        emit InventoryReady(codes, cache);
    }
    emit StateChanged();
}

void RftSession::HandleResponse(const RftMessage &message, const RftPendingRequest &request)
{
    try {
        switch (RftCommand(message.command)) {
        case RftCommand::StartLighting:
            lightingRequestId = message.requestId;
            lightingEpc = request.body;
            if (!message.body.isEmpty()) {
                emit LedStateChanged(RftCodec::HexCode(lightingEpc), t(rft::text::kLightingUnconfirmed));
                refuse(rft::text::kStartBodyBad);
            }
            emit LedStateChanged(RftCodec::HexCode(lightingEpc), t(rft::text::kLightingStarted));
            break;
        case RftCommand::StopLighting:
            if (!message.body.isEmpty())
                refuse(rft::text::kStopBodyBad);
            emit LedStateChanged(RftCodec::HexCode(lightingEpc), t(rft::text::kLightingStopped));
            lightingRequestId = 0;
            lightingEpc.clear();
            break;
        case RftCommand::SetRfPower:
        case RftCommand::GetRfPower:
            if (message.body.size() != 1 || quint8(message.body[0]) > RftCodec::kMaxRfPower)
                refuse(rft::text::kPowerReplyBad);
            emit PowerChanged(quint8(message.body[0]));
            break;
        case RftCommand::SetBand:
        case RftCommand::GetBand:
            if (message.body.size() != 1)
                refuse(rft::text::kBandReplyBad);
            emit RegionChanged(quint8(message.body[0]));
            break;
        case RftCommand::GetDeviceInfo:
            HandleDeviceInfo(message);
            break;
        case RftCommand::ProvisionWifi: {
            const QString ip = QString::fromLatin1(message.body);
            const QHostAddress address(ip);
            if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
                refuse(rft::text::kWifiReplyBad);
            emit WifiReady(ip);
            break;
        }
        case RftCommand::WriteSerial:
            if (!message.body.isEmpty())
                refuse(rft::text::kSerialReplyBad);
            Log(t(rft::text::kSerialAccepted));
            SendCommand(quint8(RftCommand::GetDeviceInfo), {});
            break;
        default:
            refuse(rft::text::kUnsupportedReply);
        }
    } catch (const std::exception &error) {
        Log(what(error));
    }
    emit StateChanged();
}

void RftSession::HandleDeviceInfo(const RftMessage &message)
{
    deviceInfo = QString::fromUtf8(message.body);
    emit DeviceInfoChanged(deviceInfo);
    if (!serialWritten.isEmpty()) {
        const bool found = hasItem(deviceInfo, QStringLiteral("sn=") + serialWritten);
        Log(t(rft::text::kReadBack)
                .arg(t(found ? rft::text::kMatch : rft::text::kMismatch), serialWritten, serialTargetDevice,
                     deviceInfo, identity));
        if (found && identity == serialTargetDevice) {
            serialWritten.clear();
            serialTargetDevice.clear();
        }
    }
    if (!serialCandidate.isEmpty()) {
        if (!hasItem(deviceInfo, QStringLiteral("sn=null"))) {
            serialCandidate.clear();
            refuse(rft::text::kSerialPrecheck);
        }
        serialConfirmReady = true;
        emit SnConfirmationRequested(serialCandidate, identity);
    }
    if (!expectedVersion.isEmpty() && upgradeState == QLatin1String("applicationUnknown"))
        Log(t(rft::text::kExpectedVersion) + expectedVersion + t(rft::text::kDevice) + upgradeDevice
            + t(rft::text::kCurrentResult) + deviceInfo + t(rft::text::kDevice) + identity
            + t(rft::text::kCheckIdentity));
}

void RftSession::HandleButtonStopEvent(const RftMessage &message)
{
    const QByteArray &body = message.body;
    const bool valid = message.command == quint8(RftCommand::ButtonStopEvent) && message.status == 0
                       && lightingRequestId != 0 && message.requestId == lightingRequestId && !body.isEmpty()
                       && quint8(body[0]) == lightingEpc.size() && body.mid(1) == lightingEpc;
    if (!valid) {
        Log(t(rft::text::kBadEvent));
        return;
    }
    emit LedStateChanged(RftCodec::HexCode(lightingEpc), t(rft::text::kLightingKeyStopped));
    lightingRequestId = 0;
    lightingEpc.clear();
    emit StateChanged();
}

void RftSession::BeginSerialWrite(const QString &serial)
{
    try {
        RftCodec::EncodeSerial(serial);
        if (IsUpgradeActive() || lightingRequestId != 0 || IsBusy())
            refuse(rft::text::kFinishFirst);
        serialCandidate = serial;
        serialConfirmReady = false;
        SendRequest(quint8(RftCommand::GetDeviceInfo), {}, kRequestTimeoutMs, 0);
    } catch (const std::exception &error) {
        serialCandidate.clear();
        Log(what(error));
    }
}

void RftSession::ConfirmSerialWrite()
{
    try {
        if (!serialConfirmReady || serialCandidate.isEmpty() || IsBusy() || !connected)
            refuse(rft::text::kPrecheckStale);
        serialWritten = serialCandidate;
        serialTargetDevice = identity;
        serialConfirmReady = false;
        SendRequest(quint8(RftCommand::WriteSerial), RftCodec::EncodeSerial(serialWritten), kRequestTimeoutMs, 0);
        serialCandidate.clear();
    } catch (const std::exception &error) {
        Log(what(error));
    }
}

void RftSession::StartDiscovery()
{
    discoverySocket.close();
    if (discoverySocket.bind(QHostAddress::AnyIPv4, discoveryPort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        discoveryTimer.start(kDiscoveryWindowMs);
        Log(t(rft::text::kDiscoveryListening));
    } else {
        Log(t(rft::text::kDiscoveryBindFailed));
    }
}

void RftSession::ReadDiscoveryDatagrams()
{
    while (discoverySocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = discoverySocket.receiveDatagram();
        RftCodec::DiscoveredDevice device;
        if (RftCodec::ParseDiscoveryDatagram(datagram.data(), device))
            emit DeviceDiscovered(device.name, device.ip, device.port, device.busy);
    }
}

void RftSession::FinishDiscovery()
{
    discoverySocket.close();
    Log(t(rft::text::kDiscoveryDone));
}
