#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One Bluetooth LE peripheral as the program uses it: connect, subscribe to a notify
// characteristic, write with response, disconnect. The platform backend implements it over
// the system's Bluetooth stack; tests put a fake peer behind it. Notifications may arrive on
// any thread. Calls block their caller until the stack answered.
class BleLink
{
public:
    using NotifyHandler = std::function<void(const QByteArray &)>;

    virtual ~BleLink() = default;
    // False with error set when the link did not come up.
    virtual bool connectTo(const QString &address, QString &error) = 0;
    virtual bool isConnected() const = 0;
    virtual bool subscribe(const char *service, const char *characteristic,
                           NotifyHandler handler, QString &error) = 0;
    virtual void unsubscribe(const char *service, const char *characteristic) = 0;
    virtual bool writeRequest(const char *service, const char *characteristic,
                              const QByteArray &data) = 0;
    virtual bool disconnectLink() = 0;
};
