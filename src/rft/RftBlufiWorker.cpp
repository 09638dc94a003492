#include "RftBlufiWorker.h"

#include "RftCodec.h"
#include "internal/RftBlufiLinkCall.h"
#include "internal/RftBlufiTexts.h"

#include <bluetooth/BleLink.h>
#include <bluetooth/BluetoothDeviceScanner.h>
#include <bluetooth/BlufiCryptoContext.h>
#include <bluetooth/BlufiFrame.h>
#include <bluetooth/QtBleLink.h>

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTimer>

#include <iterator>
#include <utility>
#include <stdexcept>

namespace T = rft::blufi_text;

namespace {

RftBlufiWorker::LinkFactory &blufiLinkFactory()
{
    static RftBlufiWorker::LinkFactory factory;
    return factory;
}

constexpr quint8 kBlufiSecurityMode = 0x03;
constexpr quint8 kBlufiStationMode = 0x01;
constexpr quint8 kBlufiDisconnectStation = 0x10;
constexpr quint8 kBlufiAck = 0x00;
constexpr quint8 kBlufiWifiStateReport = 0x3D;
constexpr quint8 kBlufiWifiListReport = 0x45;
constexpr quint8 kBlufiErrorReport = 0x49;

} // namespace

// The link's callbacks post to the worker through this; the destructor closes it first.
struct RftBlufiWorker::CallbackGate
{
    QMutex mutex;
    RftBlufiWorker *worker = nullptr;
};

bool RftBlufiWorker::Defer(std::function<void()> call)
{
    if (linkCalls == 0)
        return false;
    deferred.append(std::move(call));
    return true;
}

void RftBlufiWorker::RunDeferred()
{
    const QList<std::function<void()>> calls = std::exchange(deferred, {});
    for (const std::function<void()> &call : calls)
        call();
}

void RftBlufiWorker::setLinkFactory(LinkFactory factory)
{
    blufiLinkFactory() = std::move(factory);
}

RftBlufiWorker::RftBlufiWorker() : QObject(nullptr), gate(std::make_shared<CallbackGate>())
{
    gate->worker = this;
}

RftBlufiWorker::~RftBlufiWorker()
{
    {
        QMutexLocker lock(&gate->mutex);
        gate->worker = nullptr;
    }
    sendQueue.clear();
    reassembly.clear();
    ReleaseCrypto();
    peripheral.reset();
}

QString RftBlufiWorker::DeviceErrorName(int code)
{
    if (code >= 0 && code < int(std::size(T::kDeviceErrorNames)))
        return T::t(T::kDeviceErrorNames[code]);
    return T::t(T::kUnknownDeviceError);
}

QString RftBlufiWorker::UserErrorText(const char *what)
{
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    const QString text = QString::fromUtf8(what ? what : "");
    return text.contains(han) ? text : T::t(T::kGenericFailure);
}

void RftBlufiWorker::EnsureScanner()
{
    if (scanner)
        return;
    scanner = new BluetoothDeviceScanner(BluetoothDeviceScanner::RftTag, this);
    scanner->setupOnBleThread();
    connect(scanner, &BluetoothDeviceScanner::deviceDiscovered, this, &RftBlufiWorker::DeviceFound);
    connect(scanner, &BluetoothDeviceScanner::ScanBlocked, this,
            [this](const QString &reason) { emit LogMessage(reason); });
    sendTimer = new QTimer(this);
    sendTimer->setObjectName(QStringLiteral("rftBlufiSendTimer"));
    sendTimer->setInterval(kSendIntervalMs);
    connect(sendTimer, &QTimer::timeout, this, &RftBlufiWorker::SendNextFrame);
    timeoutTimer = new QTimer(this);
    timeoutTimer->setObjectName(QStringLiteral("rftBlufiTimeoutTimer"));
    timeoutTimer->setSingleShot(true);
    connect(timeoutTimer, &QTimer::timeout, this, &RftBlufiWorker::OnTimeout);
}

void RftBlufiWorker::Scan()
{
    if (Defer([this] { Scan(); }))
        return;
    EnsureScanner();
    if (connected) {
        emit LogMessage(T::t(T::kScanWhileConnected));
        return;
    }
    scanner->startScanning(kScanMs);
}

void RftBlufiWorker::ConnectDevice(QString address)
{
    if (Defer([this, address] { ConnectDevice(address); }))
        return;
    EnsureScanner();
    DisconnectDevice();
    if (connected) {
        emit LogMessage(T::t(T::kOldLinkStuck));
        return;
    }
    scanner->stopScanning();
    if (!BluetoothDeviceScanner::findCachedPeripheral(address, true)) {
        emit LogMessage(T::t(T::kPickScanned));
        return;
    }
    const quint64 ours = ++generation;
    try {
        peripheral = blufiLinkFactory() ? blufiLinkFactory()() : std::make_unique<QtBleLink>();
        if (!peripheral)
            T::refuse(T::kConnectFailed);
        QString error;
        {
            LinkCall call(this);
            peripheral->connectTo(address, error);
        }
        connected = peripheral->isConnected();
        if (!connected)
            T::refuse(T::kConnectFailed);
        if (!peripheral->serviceUuids().contains(QLatin1String(Blufi::kServiceUuid)))
            T::refuse(T::kNoService);
        const std::shared_ptr<CallbackGate> callbacks = gate;
        peripheral->setDisconnectHandler([callbacks, ours] {
            QMutexLocker lock(&callbacks->mutex);
            if (RftBlufiWorker *worker = callbacks->worker)
                QMetaObject::invokeMethod(
                    worker, [worker, ours] { worker->OnPeripheralDisconnected(ours); },
                    Qt::QueuedConnection);
        });
        QString subscribeError;
        bool subscribed = false;
        {
            LinkCall call(this);
            subscribed = peripheral->subscribe(
                Blufi::kServiceUuid, Blufi::kNotifyUuid,
                [callbacks, ours](const QByteArray &bytes) {
                    const QByteArray copy(bytes.constData(), bytes.size());
                    QMutexLocker lock(&callbacks->mutex);
                    if (RftBlufiWorker *worker = callbacks->worker)
                        QMetaObject::invokeMethod(
                            worker, [worker, copy, ours] { worker->OnNotification(copy, ours); },
                            Qt::QueuedConnection);
                },
                subscribeError);
        }
        if (!subscribed)
            throw std::runtime_error(subscribeError.toStdString());
        ReleaseCrypto();
        crypto = std::make_unique<BlufiCryptoContext>();
        secured = false;
        wifiConnected = false;
        wifiDisconnectPending = false;
        sendSequence = 0;
        lastReceivedSequence = -1;
        reassembly.clear();
        fragmentType = -1;
        fragmentRemaining = -1;
        emit StateChanged(T::t(T::kStateNegotiating), false);
        StartTimeout(kNegotiationTimeoutMs);
        StartNegotiation();
    } catch (const std::exception &error) {
        FailAndDisconnect(UserErrorText(error.what()));
    } catch (...) {
        FailAndDisconnect(T::t(T::kGenericFailure));
    }
}

void RftBlufiWorker::StartNegotiation()
{
    const QByteArray prime = crypto->primeBytes();
    const QByteArray generator = crypto->generatorBytes();
    QByteArray own;
    if (!crypto->makePublicValue(own) || own.isEmpty())
        T::refuse(T::kPublicKeyFailed);
    QByteArray block;
    for (const QByteArray *part : std::initializer_list<const QByteArray *>{&prime, &generator, &own}) {
        block.append(char(part->size() >> 8)).append(char(part->size() & 0xFF));
        block.append(*part);
    }
    QByteArray announce(1, '\0');
    announce.append(char(block.size() >> 8)).append(char(block.size() & 0xFF));
    SendFrame(Blufi::kNegotiationData, announce, false, false);
    SendFrame(Blufi::kNegotiationData, QByteArray(1, '\x01') + block, false, false);
}

void RftBlufiWorker::HandleMessage(quint8 type, const QByteArray &message)
{
    emit LogMessage(T::t(T::kReassembled).arg(FrameTypeName(type)).arg(message.size()));
    switch (type) {
    case kBlufiAck:
        if (message.size() != 1)
            T::refuse(T::kAckBad);
        return;
    case Blufi::kNegotiationData:
        if (secured || !crypto || !crypto->deriveSharedKey(message))
            T::refuse(T::kNegotiationFailed);
        SendFrame(Blufi::kSetSecurityMode, QByteArray(1, char(kBlufiSecurityMode)),
                  false, true);
        secured = true;
        timeoutTimer->stop();
        emit StateChanged(T::t(T::kStateSecured), true);
        return;
    case kBlufiWifiStateReport:
        HandleWifiState(message);
        return;
    case kBlufiWifiListReport:
        HandleWifiList(message);
        return;
    case kBlufiErrorReport: {
        if (message.size() != 1)
            T::refuse(T::kErrorReportBad);
        const quint8 code = quint8(message.at(0));
        const QString text = T::t(T::kDeviceError)
                                 .arg(DeviceErrorName(code))
                                 .arg(code, 2, 16, QLatin1Char('0'));
        throw std::runtime_error(text.toStdString());
    }
    default:
        return;
    }
}

void RftBlufiWorker::HandleWifiState(const QByteArray &message)
{
    if (message.size() < 3 || quint8(message.at(0)) != 1 || quint8(message.at(1)) > 2)
        T::refuse(T::kStatusBad);
    for (int at = 3; at < message.size();) {
        if (message.size() - at < 2 || at + 2 + quint8(message.at(at + 1)) > message.size())
            T::refuse(T::kStatusExtensionBad);
        at += 2 + quint8(message.at(at + 1));
    }
    const int state = quint8(message.at(1));
    wifiConnected = state == 0;
    if (state != 2)
        timeoutTimer->stop();
    if (wifiDisconnectPending) {
        const QString text = T::t(T::kStatusAfterDisconnect[state]);
        emit StateChanged(text, secured);
        emit LogMessage(T::t(T::kAfterDisconnectLog).arg(text).arg(state));
    } else {
        emit StateChanged(T::t(T::kStatusText[state]), secured);
        emit LogMessage(T::t(T::kResultLog).arg(T::t(T::kStatusShort[state])).arg(state));
    }
}

void RftBlufiWorker::HandleWifiList(const QByteArray &message)
{
    QStringList networks;
    for (int at = 0; at < message.size();) {
        const int length = quint8(message.at(at));
        if (length == 0 || at + 1 + length > message.size())
            T::refuse(T::kListBad);
        networks << QString::fromUtf8(message.constData() + at + 2, length - 1);
        at += 1 + length;
    }
    timeoutTimer->stop();
    emit LogMessage(T::t(T::kListReceived).arg(networks.size()));
    emit WifiListReceived(networks);
}

void RftBlufiWorker::RunCommand(bool allowed, const char *refusal, const std::function<void()> &body)
{
    try {
        if (!allowed)
            T::refuse(refusal);
        body();
    } catch (const std::exception &error) {
        emit LogMessage(UserErrorText(error.what()));
    }
}

void RftBlufiWorker::Provision(QString ssid, QString password)
{
    if (Defer([this, ssid, password] { Provision(ssid, password); }))
        return;
    RunCommand(secured, T::kNeedSecured, [&] {
        RftCodec::EncodeWifiCredentials(ssid, password);
        wifiConnected = false;
        wifiDisconnectPending = false;
        SendFrame(Blufi::kStationSsid, ssid.toUtf8(), true, true);
        SendFrame(Blufi::kStationPassword, password.toUtf8(), true, true);
        SendFrame(Blufi::kConnectStation, QByteArray(), false, true);
        SendFrame(Blufi::kSetOperationMode, QByteArray(1, char(kBlufiStationMode)), false, true);
        StartTimeout(kProvisionTimeoutMs);
        emit StateChanged(T::t(T::kStateProvisioning), true);
    });
}

void RftBlufiWorker::ScanWifi()
{
    if (Defer([this] { ScanWifi(); }))
        return;
    RunCommand(secured, T::kNeedSecured, [this] {
        SendFrame(Blufi::kRequestWifiList, QByteArray(), false, true);
        StartTimeout(kWifiListTimeoutMs);
    });
}

void RftBlufiWorker::QueryWifiState()
{
    if (Defer([this] { QueryWifiState(); }))
        return;
    RunCommand(secured, T::kNeedSecured,
               [this] { SendFrame(Blufi::kQueryWifiState, QByteArray(), false, true); });
}

void RftBlufiWorker::DisconnectWifi()
{
    if (Defer([this] { DisconnectWifi(); }))
        return;
    RunCommand(connected && secured, T::kNeedLinkAndSecured, [this] {
        SendFrame(kBlufiDisconnectStation, QByteArray(), false, true);
        wifiConnected = false;
        wifiDisconnectPending = true;
        emit LogMessage(T::t(T::kWifiDisconnectAsked));
        emit StateChanged(T::t(T::kStateWifiDisconnectAsked), true);
    });
}

void RftBlufiWorker::StopTimers()
{
    sendQueue.clear();
    if (sendTimer)
        sendTimer->stop();
    if (timeoutTimer)
        timeoutTimer->stop();
}

void RftBlufiWorker::StartTimeout(int ms)
{
    if (timeoutTimer)
        timeoutTimer->start(ms);
}

void RftBlufiWorker::ReleaseCrypto()
{
    if (crypto)
        crypto->release();
    crypto.reset();
}

void RftBlufiWorker::DisconnectDevice()
{
    if (Defer([this] { DisconnectDevice(); }))
        return;
    const bool wasConnected = connected;
    bool failed = false;
    ++generation;
    StopTimers();
    if (connected && peripheral) {
        try {
            const quint8 sequence = sendSequence++;
            QByteArray close(4, '\0');
            close[0] = char(Blufi::kCloseConnection);
            close[2] = char(sequence);
            WriteFrame(close);
            emit LogMessage(FrameLogText(T::t(T::kDirectionSend), Blufi::kCloseConnection, sequence, 0));
        } catch (...) {
            emit LogMessage(T::t(T::kCloseSendFailed));
        }
        try {
            LinkCall call(this);
            peripheral->unsubscribe(Blufi::kServiceUuid, Blufi::kNotifyUuid);
        } catch (...) {
            emit LogMessage(T::t(T::kUnsubscribeFailed));
        }
        try {
            LinkCall call(this);
            if (!peripheral->disconnectLink())
                failed = true;
        } catch (...) {
            failed = true;
        }
        if (failed)
            emit LogMessage(T::t(T::kDisconnectFailed));
    }
    connected = failed;
    secured = false;
    wifiDisconnectPending = false;
    ReleaseCrypto();
    reassembly.clear();
    fragmentType = -1;
    fragmentRemaining = -1;
    if (wasConnected)
        emit StateChanged(T::t(failed ? T::kStateDisconnectUnconfirmed : T::kStateDisconnected), false);
}

void RftBlufiWorker::OnPeripheralDisconnected(quint64 forGeneration)
{
    if (Defer([this, forGeneration] { OnPeripheralDisconnected(forGeneration); }))
        return;
    if (forGeneration != generation)
        return;
    connected = false;
    secured = false;
    StopTimers();
    emit StateChanged(T::t(wifiConnected ? T::kStateDroppedAfterSuccess : T::kStateDroppedUnconfirmed),
                      false);
}

void RftBlufiWorker::OnTimeout()
{
    if (Defer([this] { OnTimeout(); }))
        return;
    emit StateChanged(T::t(T::kStateTimeout), secured);
    emit LogMessage(T::t(T::kTimeoutHint));
}

void RftBlufiWorker::FailAndDisconnect(const QString &text)
{
    emit LogMessage(T::t(T::kFailPrefix) + text);
    DisconnectDevice();
}
