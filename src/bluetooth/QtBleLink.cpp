/*
 * Gives blocking calls on top of Qt's signal-driven LE classes. Most calls start an operation,
 * then sit in waitFor() until a signal or a state change shows the outcome. connectTo() has to
 * succeed first, then subscribe(), which creates the service objects that writeRequest() and
 * unsubscribe() look up; without one they do nothing. disconnectLink() tears all of this down and
 * is also the clean-up for failed connects, reconnects and the destructor.
 */
#include "QtBleLink.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QEventLoop>
#include <QLowEnergyController>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

// Runs loop until done() holds or the time is up; false on time-out.
bool waitFor(const std::function<bool()> &done, QObject *source, int timeoutMs)
{
    // A condition that already holds returns at once, without running any events.
    if (done())
        return true;
    // The local loop keeps delivering other events of this thread, so handlers and timers can run
    // in the middle of a caller's wait.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    // Checking every 10 ms lets done() test plain flags or states, with no signal needed for each
    // condition.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (source)
        QObject::connect(source, &QObject::destroyed, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(timeoutMs);
    loop.exec();
    return done();
}

} // namespace

struct QtBleLink::State
{
    std::unique_ptr<QLowEnergyController> controller;
    // Keyed by the UUID text given to subscribe(). The controller is their parent, but
    // disconnectLink() deletes them first.
    QMap<QString, QLowEnergyService *> services;
    QString error;
    bool discovered = false;
    // Set during disconnectLink(), so that a wanted disconnect is not reported as a drop.
    bool closing = false;
    std::function<void()> onDropped;
};

QtBleLink::QtBleLink() : d(std::make_unique<State>()) {}

QtBleLink::~QtBleLink()
{
    disconnectLink();
}

bool QtBleLink::connectTo(const QString &address, QString &error)
{
    // Besides closing an old link, this clears the error and the discovered flag, which would
    // otherwise end the wait below at once.
    disconnectLink();
    // The address alone is enough here; no scan result is carried over.
    const QBluetoothDeviceInfo device(QBluetoothAddress(address), QString(),
                                      QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    d->controller.reset(QLowEnergyController::createCentral(device));
    QLowEnergyController *c = d->controller.get();
    // The controller is also the context object of these connections, so they end with it and
    // never use a deleted pointer.
    QObject::connect(c, QOverload<QLowEnergyController::Error>::of(&QLowEnergyController::error), c,
                     [this, c](QLowEnergyController::Error) { d->error = c->errorString(); });
    QObject::connect(c, &QLowEnergyController::discoveryFinished, c, [this] { d->discovered = true; });
    // Connecting is only the first half: this starts the service discovery whose end sets the flag
    // waited for below.
    QObject::connect(c, &QLowEnergyController::connected, c, [c] { c->discoverServices(); });
    QObject::connect(c, &QLowEnergyController::disconnected, c, [this] {
        // A link lost before discovery is done is left to connectTo() to report as a failed
        // connect; the handler hears only of later, unplanned losses.
        if (!d->closing && d->discovered && d->onDropped)
            d->onDropped();
    });
    c->connectToDevice();
    const bool ok = waitFor([this] { return d->discovered || !d->error.isEmpty(); }, c, kTimeoutMs);
    // The state is checked as well, since the link can go down again after discovery has set its
    // flag.
    if (!ok || !d->error.isEmpty() || c->state() != QLowEnergyController::DiscoveredState) {
        // Copied out before disconnectLink() clears the stored error.
        error = d->error.isEmpty() ? QStringLiteral("time-out") : d->error;
        disconnectLink();
        return false;
    }
    return true;
}

bool QtBleLink::isConnected() const
{
    // Also true while connecting or discovering, not just once the services are known.
    return d->controller && d->controller->state() != QLowEnergyController::UnconnectedState
           && d->controller->state() != QLowEnergyController::ClosingState;
}

bool QtBleLink::subscribe(const char *service, const char *characteristic, NotifyHandler handler,
                          QString &error)
{
    if (!isConnected()) {
        error = QStringLiteral("not connected");
        return false;
    }
    const QString key = QString::fromLatin1(service);
    // A service seen before is reused, so its details are not discovered again for a second
    // characteristic.
    QLowEnergyService *s = d->services.value(key);
    if (!s) {
        s = d->controller->createServiceObject(QBluetoothUuid(key), d->controller.get());
        if (!s) {
            error = QStringLiteral("service not found");
            return false;
        }
        d->services.insert(key, s);
        s->discoverDetails();
        // The wait ends on success or error alike; the state test after it tells which.
        if (!waitFor([s] { return s->state() == QLowEnergyService::ServiceDiscovered
                                  || s->error() != QLowEnergyService::NoError; },
                     s, kTimeoutMs)
            || s->state() != QLowEnergyService::ServiceDiscovered) {
            error = QStringLiteral("service details not found");
            return false;
        }
    }
    const QLowEnergyCharacteristic c = s->characteristic(QBluetoothUuid(QString::fromLatin1(characteristic)));
    const QLowEnergyDescriptor cccd =
        c.descriptor(QBluetoothUuid::ClientCharacteristicConfiguration);
    if (!c.isValid() || !cccd.isValid()) {
        error = QStringLiteral("characteristic not found");
        return false;
    }
    // The service signals changes of all its characteristics through one signal, so the handler
    // gets only those with this UUID.
    const QBluetoothUuid wanted = c.uuid();
    QObject::connect(s, &QLowEnergyService::characteristicChanged, s,
                     [handler, wanted](const QLowEnergyCharacteristic &changed, const QByteArray &value) {
                         if (changed.uuid() == wanted && handler)
                             handler(value);
                     });
    // The value is little-endian with bit 0 for notifications. The call returns without waiting
    // for the device to confirm the write.
    s->writeDescriptor(cccd, QByteArray::fromHex("0100"));
    return true;
}

void QtBleLink::unsubscribe(const char *service, const char *characteristic)
{
    QLowEnergyService *s = d->services.value(QString::fromLatin1(service));
    if (!s || !isConnected())
        return;
    const QLowEnergyCharacteristic c = s->characteristic(QBluetoothUuid(QString::fromLatin1(characteristic)));
    const QLowEnergyDescriptor cccd = c.descriptor(QBluetoothUuid::ClientCharacteristicConfiguration);
    if (cccd.isValid())
        s->writeDescriptor(cccd, QByteArray::fromHex("0000"));
    QObject::disconnect(s, &QLowEnergyService::characteristicChanged, nullptr, nullptr);
}

bool QtBleLink::writeRequest(const char *service, const char *characteristic, const QByteArray &data)
{
    QLowEnergyService *s = d->services.value(QString::fromLatin1(service));
    if (!s || !isConnected())
        return false;
    const QLowEnergyCharacteristic c = s->characteristic(QBluetoothUuid(QString::fromLatin1(characteristic)));
    if (!c.isValid())
        return false;
    bool written = false;
    bool failed = false;
    // Connected before the write starts, so that a quick answer is not missed.
    const auto done = QObject::connect(s, &QLowEnergyService::characteristicWritten, s,
                                       [&](const QLowEnergyCharacteristic &, const QByteArray &) { written = true; });
    const auto err = QObject::connect(s, QOverload<QLowEnergyService::ServiceError>::of(&QLowEnergyService::error), s,
                                      [&](QLowEnergyService::ServiceError) { failed = true; });
    s->writeCharacteristic(c, data, QLowEnergyService::WriteWithResponse);
    waitFor([&] { return written || failed; }, s, kTimeoutMs);
    // Both lambdas refer to local variables by reference, so they have to be disconnected before
    // this function returns.
    QObject::disconnect(done);
    QObject::disconnect(err);
    // After a time-out neither flag is set, which gives false.
    return written && !failed;
}

bool QtBleLink::disconnectLink()
{
    d->closing = true;
    // Services go before the controller: as its children they would be deleted with it, and the
    // pointers in the map would then be deleted twice.
    qDeleteAll(d->services);
    d->services.clear();
    if (d->controller) {
        d->controller->disconnectFromDevice();
        d->controller.reset();
    }
    d->closing = false;
    d->discovered = false;
    d->error.clear();
    return true;
}

QStringList QtBleLink::serviceUuids() const
{
    QStringList uuids;
    if (!d->controller)
        return uuids;
    for (const QBluetoothUuid &uuid : d->controller->services())
        uuids << uuid.toString(QUuid::WithoutBraces).toLower();
    return uuids;
}

void QtBleLink::setDisconnectHandler(std::function<void()> handler)
{
    d->onDropped = std::move(handler);
}
