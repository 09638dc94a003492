#include "RftBlufi.h"

#include "RftBlufiWorker.h"
#include "internal/RftBlufiTexts.h"

#include <bluetooth/BleRuntime.h>

#include <QThread>

RftBlufi::RftBlufi(QObject *parent) : QObject(parent)
{
    connect(this, &RftBlufi::Scan, this, [this] {
        EnsureWorker();
        Invoke("Scan");
    });
    connect(this, &RftBlufi::ConnectDevice, this, [this](const QString &address) {
        EnsureWorker();
        RftBlufiWorker *target = worker;
        const QString copy = address;
        QMetaObject::invokeMethod(target, [target, copy] { target->ConnectDevice(copy); },
                                  Qt::QueuedConnection);
    });
    connect(this, &RftBlufi::DisconnectDevice, this, [this] { Invoke("DisconnectDevice"); });
    connect(this, &RftBlufi::Provision, this, [this](const QString &ssid, const QString &password) {
        if (!worker)
            return;
        RftBlufiWorker *target = worker;
        const QString name = ssid;
        const QString secret = password;
        QMetaObject::invokeMethod(target, [target, name, secret] { target->Provision(name, secret); },
                                  Qt::QueuedConnection);
    });
    connect(this, &RftBlufi::ScanWifi, this, [this] { Invoke("ScanWifi"); });
    connect(this, &RftBlufi::QueryWifiState, this, [this] { Invoke("QueryWifiState"); });
    connect(this, &RftBlufi::DisconnectWifi, this, [this] {
        if (worker)
            Invoke("DisconnectWifi");
        else
            emit LogMessage(QString::fromUtf8(rft::blufi_text::kNeedLinkAndSecured));
    });
}

RftBlufi::~RftBlufi()
{
    if (!worker || !BleRuntime::isRunning() || !BleRuntime::canReach(worker))
        return;
    // Nothing the worker still emits may reach a facade that is going.
    disconnect(worker, nullptr, this, nullptr);
    RftBlufiWorker *target = worker;
    worker = nullptr;
    // The call may land in a nested event loop of a link call still on the worker's stack,
    // so the worker goes once that call has returned.
    const auto close = [target] {
        target->DisconnectDevice();
        target->deleteLater();
    };
    if (target->thread() == QThread::currentThread())
        close();
    else
        QMetaObject::invokeMethod(target, close, Qt::BlockingQueuedConnection);
}

void RftBlufi::Invoke(const char *slot)
{
    if (worker)
        QMetaObject::invokeMethod(worker, slot, Qt::QueuedConnection);
}

void RftBlufi::EnsureWorker()
{
    if (worker)
        return;
    QThread *bleThread = BleRuntime::ensureStarted();
    worker = new RftBlufiWorker();
    worker->moveToThread(bleThread);
    connect(worker, &RftBlufiWorker::DeviceFound, this, &RftBlufi::DeviceFound);
    connect(worker, &RftBlufiWorker::LogMessage, this, &RftBlufi::LogMessage);
    connect(worker, &RftBlufiWorker::StateChanged, this, &RftBlufi::StateChanged);
    connect(worker, &RftBlufiWorker::WifiListReceived, this, &RftBlufi::WifiListReceived);
}
